#pragma once
// Window tests without a device: a temporary working directory holding "UI" skins, and a bare UI
// root (g_pUIWndMng) whose top-level list and layout file the windows use.

#include "platform/files.h"
#include "tests/support/tempdir.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIWndMng.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FlushPathCache();
        std::filesystem::create_directories("UI");
        g_pUIWndMng = &m_Root;
    }
    void TearDown() override
    {
        g_pUIWndMng = nullptr;
        FlushPathCache();
    }
    static void WriteSkin(const std::string& name, const skinfile::Skin& skin)
    {
        ASSERT_TRUE(skinfile::WriteInf("UI/" + name, skin));
        FlushPathCache();
    }

    CTempDir m_Dir{true};
    CUIWndMng m_Root;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
