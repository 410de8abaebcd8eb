// A box's text may be a password: the control zeroes it when it is replaced and when the control
// goes, so none of it stays behind in the control's storage.

#include "platform/editcontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr char kSecret[] = "hunter2secret";  // short enough to live inside the object

class EditControlWipeTest : public ::testing::Test {
protected:
    CEditControl* Make()
    {
        return new (m_storage) CEditControl(ES_AUTOHSCROLL, 200, 30);
    }
    bool Holds(const char* psz) const
    {
        const unsigned char* end = m_storage + sizeof m_storage;
        return std::search(m_storage, end, psz, psz + std::strlen(psz)) != end;
    }
    alignas(CEditControl) unsigned char m_storage[sizeof(CEditControl)] = {};
};

TEST_F(EditControlWipeTest, ReplacedOrDestroyedTextLeavesNoBytes)
{
    CEditControl* c = Make();
    c->Send(WM_SETTEXT, 0, LPARAM(kSecret));
    ASSERT_TRUE(Holds(kSecret));  // the check looks where the text is
    c->Send(WM_SETTEXT, 0, LPARAM("x"));
    EXPECT_FALSE(Holds("secret"));
    EXPECT_EQ(c->Text(), "x");

    for (const char* p = kSecret; *p; ++p) c->Send(WM_CHAR, WPARAM(uint8_t(*p)));
    EXPECT_EQ(c->Text(), kSecret + std::string("x"));  // typed before the "x"
    c->~CEditControl();
    EXPECT_FALSE(Holds("secret"));
}

}  // namespace
