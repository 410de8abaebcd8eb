#include "platform/editcontrol.h"

#include "platform/cp949.h"
#include "platform/textmetrics.h"

#include <SDL.h>
#include "tests/support/fixedmetrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// The fixed-width stand-in metrics: 6 pixels per byte in the default font.
constexpr int BYTE_PX = CFixedTextMetrics::DEFAULT_HEIGHT / 2;

bool g_bShift = false;
bool FakeKeys(int vk) { return vk == VK_SHIFT && g_bShift; }

struct Box {
    CEditControl edit;
    explicit Box(DWORD style, int width = 200, int height = 36, int limit = 0) : edit(style, width, height)
    {
        edit.SetKeyStateSource(FakeKeys);
        g_bShift = false;
        if (limit) edit.Send(EM_LIMITTEXT, WPARAM(limit));
    }
    // Types code page 949 bytes as the input method hands them over: one WM_CHAR per byte.
    void Type(const std::string& cp)
    {
        for (char c : cp) edit.Send(WM_CHAR, uint8_t(c), 1);
    }
    void Key(int vk, bool shift = false)
    {
        g_bShift = shift;
        edit.Send(WM_KEYDOWN, WPARAM(vk), 1);
        g_bShift = false;
    }
    std::pair<DWORD, DWORD> Sel()
    {
        DWORD s = 0, e = 0;
        edit.Send(EM_GETSEL, WPARAM(&s), LPARAM(&e));
        return {s, e};
    }
    std::string Text() { return edit.Text(); }
};

std::string K(const char* utf8) { return Cp949(utf8); }
}

class EditControl : public ::testing::Test {
protected:
    CUseFixedMetrics m_fixed;
};

TEST_F(EditControl, ByteLimitRefusesADoubleByteCharacterThatDoesNotFit)
{
    struct Case {
        int limit;
        const char* typed;     // UTF-8
        const char* expected;  // UTF-8
    } cases[] = {
        {5, "ab가나c", "ab가c"},     // 나 needs bytes 5-6 of 5: refused whole; c fits
        {4, "ab가나", "ab가"},
        {3, "ab가", "ab"},            // never half of 가
        {2, "가a", "가"},
        {6, "가나다라", "가나다"},
        {1, "가a", "a"},
    };
    for (const Case& c : cases) {
        Box box(ES_AUTOHSCROLL, 200, 20, c.limit);
        box.Type(K(c.typed));
        EXPECT_EQ(box.Text(), K(c.expected)) << c.limit << " " << c.typed;
        EXPECT_LE(int(box.Text().size()), c.limit);
    }
}

TEST_F(EditControl, CaretAndSelectionStepOverDoubleByteCharacters)
{
    Box box(ES_AUTOHSCROLL);
    box.Type(K("a가b나"));  // bytes: a(0) 가(1-2) b(3) 나(4-5)
    box.Key(VK_HOME);
    const DWORD rightStops[] = {1, 3, 4, 6, 6};
    for (DWORD stop : rightStops) {
        box.Key(VK_RIGHT);
        EXPECT_EQ(box.Sel(), std::make_pair(stop, stop));
    }
    const DWORD leftStops[] = {4, 3, 1, 0, 0};
    for (DWORD stop : leftStops) {
        box.Key(VK_LEFT);
        EXPECT_EQ(box.Sel(), std::make_pair(stop, stop));
    }
    box.Key(VK_RIGHT);
    box.Key(VK_RIGHT, true);  // Shift+Right selects 가 whole
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(1), DWORD(3)));
    box.Key(VK_LEFT);  // collapses to the selection's start
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(1), DWORD(1)));
    box.Key(VK_DELETE);
    EXPECT_EQ(box.Text(), K("ab나"));
    box.Key(VK_END);
    box.Type("\b");
    EXPECT_EQ(box.Text(), K("ab"));
    // EM_SETSEL inside a character snaps to its start.
    box.edit.Send(WM_SETTEXT, 0, LPARAM(K("가나").c_str()));
    box.edit.Send(EM_SETSEL, 1, 3);
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(0), DWORD(2)));
    box.edit.Send(EM_SETSEL, 0, -1);
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(0), DWORD(4)));
    box.edit.Send(EM_SETSEL, WPARAM(-1), 0);  // deselect: the caret stays at the end
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(4), DWORD(4)));
}

TEST_F(EditControl, PasswordShowsOneStarPerByteAndNumberTakesDigitsOnly)
{
    Box password(ES_PASSWORD | ES_AUTOHSCROLL);
    password.Type(K("ab가"));
    EXPECT_EQ(password.edit.DisplayText(), "****");
    char buffer[16];
    EXPECT_EQ(password.edit.Send(WM_GETTEXT, sizeof buffer, LPARAM(buffer)), 4);
    EXPECT_EQ(std::string(buffer), K("ab가"));  // the owner reads the real text
    EXPECT_EQ(password.edit.Send(EM_GETPASSWORDCHAR), '*');

    Box number(ES_NUMBER | ES_AUTOHSCROLL, 200, 20, 12);
    number.Type("1a2-3" + K("가") + "4567890123456");
    EXPECT_EQ(number.Text(), "123456789012");
}

TEST_F(EditControl, SingleLineScrollsToKeepTheCaretVisible)
{
    // 60 pixels hold 10 bytes of the stand-in font.
    struct Case {
        int typed;
        int homeThenRights;  // -1: caret stays at the end
        int firstVisible;
    } cases[] = {
        {8, -1, 0}, {10, -1, 0}, {11, -1, 1}, {15, -1, 5}, {15, 0, 0}, {15, 3, 0}, {15, 12, 2},
    };
    for (const Case& c : cases) {
        Box box(ES_AUTOHSCROLL, 10 * BYTE_PX, 20);
        box.Type(std::string(size_t(c.typed), 'x'));
        if (c.homeThenRights >= 0) {
            box.Key(VK_HOME);
            for (int i = 0; i < c.homeThenRights; ++i) box.Key(VK_RIGHT);
        }
        EXPECT_EQ(box.edit.Send(EM_GETFIRSTVISIBLELINE), c.firstVisible) << c.typed << "/" << c.homeThenRights;
        EXPECT_EQ(LOWORD(uintptr_t(box.edit.Send(EM_CHARFROMPOS, 0, MAKELPARAM(0, 0)))), c.firstVisible);
    }
    // Deleting from the end pulls the hidden text back into view.
    Box box(ES_AUTOHSCROLL, 10 * BYTE_PX, 20);
    box.Type(std::string(15, 'x'));
    box.Type("\b\b\b");
    EXPECT_EQ(box.edit.Send(EM_GETFIRSTVISIBLELINE), 2);
    // Double-byte text scrolls by whole characters.
    Box korean(ES_AUTOHSCROLL, 5 * BYTE_PX, 20);
    korean.Type(K("가나다"));
    EXPECT_EQ(korean.edit.Send(EM_GETFIRSTVISIBLELINE), 2);
    // The font set with WM_SETFONT measures: twice the height, half the bytes in view.
    Box big(ES_AUTOHSCROLL, 10 * BYTE_PX, 30);
    big.edit.Send(WM_SETFONT, WPARAM(2 * CFixedTextMetrics::DEFAULT_HEIGHT), TRUE);
    big.Type(std::string(8, 'x'));
    EXPECT_EQ(big.edit.Send(EM_GETFIRSTVISIBLELINE), 3);
    // Without auto-scroll nothing moves.
    Box fixed(0, 10 * BYTE_PX, 20);
    fixed.Type(std::string(15, 'x'));
    EXPECT_EQ(fixed.edit.Send(EM_GETFIRSTVISIBLELINE), 0);
}

TEST_F(EditControl, MultiLineWrapsAtWordsAndAnswersLineQueries)
{
    Box box(ES_MULTILINE, 10 * BYTE_PX, 3 * CFixedTextMetrics::DEFAULT_HEIGHT);
    box.edit.Send(WM_SETTEXT, 0, LPARAM("hello world again\r\nabcdefghijklmnop\r\n"));
    // "hello " | "world " | "again" | "abcdefghij" | "klmnop" | ""
    struct Line {
        int index, length;
        const char* text;
    } lines[] = {{0, 6, "hello "}, {6, 6, "world "}, {12, 5, "again"}, {19, 10, "abcdefghij"}, {29, 6, "klmnop"}, {37, 0, ""}};
    ASSERT_EQ(box.edit.Send(EM_GETLINECOUNT), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(box.edit.Send(EM_LINEINDEX, WPARAM(i)), lines[i].index) << i;
        EXPECT_EQ(box.edit.Send(EM_LINELENGTH, WPARAM(lines[i].index)), lines[i].length) << i;
        EXPECT_EQ(box.edit.Send(EM_LINEFROMCHAR, WPARAM(lines[i].index)), i);
        char buffer[32] = {};
        WORD size = sizeof buffer;
        std::memcpy(buffer, &size, sizeof size);
        LRESULT n = box.edit.Send(EM_GETLINE, WPARAM(i), LPARAM(buffer));
        EXPECT_EQ(std::string(buffer, size_t(n)), lines[i].text) << i;
    }
    EXPECT_EQ(box.edit.Send(EM_LINEINDEX, 6), -1);
    EXPECT_EQ(HIWORD(uintptr_t(box.edit.Send(EM_CHARFROMPOS, 0, MAKELPARAM(2 * BYTE_PX, 13)))), 1);
    EXPECT_EQ(LOWORD(uintptr_t(box.edit.Send(EM_CHARFROMPOS, 0, MAKELPARAM(2 * BYTE_PX, 13)))), 8);

    // Up and Down keep the column; the view follows the caret three lines at a time.
    box.edit.Send(EM_SETSEL, 8, 8);
    box.Key(VK_DOWN);
    EXPECT_EQ(box.Sel().first, 14u);
    box.Key(VK_DOWN);
    EXPECT_EQ(box.Sel().first, 21u);
    EXPECT_EQ(box.edit.Send(EM_GETFIRSTVISIBLELINE), 1);
    box.Key(VK_UP, true);
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(14), DWORD(21)));
    box.Key(VK_END);
    EXPECT_EQ(box.Sel().first, 17u);

    // Double-byte characters are never split by the wrap.
    Box korean(ES_MULTILINE, 5 * BYTE_PX, 100);
    korean.edit.Send(WM_SETTEXT, 0, LPARAM(K("가나다라마").c_str()));
    EXPECT_EQ(korean.edit.Send(EM_GETLINECOUNT), 3);
    EXPECT_EQ(korean.edit.Send(EM_LINEINDEX, 1), 4);
    EXPECT_EQ(korean.edit.Send(EM_LINEINDEX, 2), 8);
}

TEST_F(EditControl, SetTextBypassesTheLimitAndGetTextNeverSplitsACharacter)
{
    Box box(ES_AUTOHSCROLL, 200, 20, 4);
    box.edit.Send(WM_SETTEXT, 0, LPARAM(K("a가나다").c_str()));
    EXPECT_EQ(box.Text(), K("a가나다"));
    EXPECT_EQ(box.Sel(), std::make_pair(DWORD(0), DWORD(0)));  // caret at the start
    box.Type("z");  // over the limit: typing is refused, deleting still works
    EXPECT_EQ(box.Text(), K("a가나다"));
    box.Key(VK_DELETE);
    EXPECT_EQ(box.Text(), K("가나다"));
    struct Case {
        int size;
        const char* expected;
    } cases[] = {{1, ""}, {2, ""}, {3, "가"}, {4, "가"}, {5, "가나"}, {7, "가나다"}, {100, "가나다"}};
    for (const Case& c : cases) {
        char buffer[128];
        std::memset(buffer, 'Q', sizeof buffer);
        LRESULT n = box.edit.Send(WM_GETTEXT, WPARAM(c.size), LPARAM(buffer));
        EXPECT_EQ(std::string(buffer), K(c.expected)) << c.size;
        EXPECT_EQ(n, LRESULT(K(c.expected).size()));
    }
    EXPECT_EQ(box.edit.Send(WM_GETTEXTLENGTH), 6);
    EXPECT_EQ(box.edit.Send(EM_LINELENGTH), 6);
}

class EditClipboard : public ::testing::Test {
protected:
    CUseFixedMetrics m_fixed;
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(EditClipboard, PasteIsConvertedAndClippedToTheLimit)
{
    struct Case {
        DWORD style;
        int limit;
        const char* clipboard;  // UTF-8
        const char* expected;   // UTF-8
    } cases[] = {
        {ES_AUTOHSCROLL, 10, "안녕하세요 여러분", "안녕하세요"},
        {ES_AUTOHSCROLL, 9, "안녕하세요", "안녕하세"},  // the fifth syllable would need byte 10
        {ES_AUTOHSCROLL, 30, "first line\nsecond", "first line"},
        {ES_MULTILINE, 30, "a\nb", "a\r\nb"},
        {ES_NUMBER, 10, "12a", ""},
        {ES_NUMBER, 10, "1234", "1234"},
    };
    for (const Case& c : cases) {
        Box box(c.style, 200, 40, c.limit);
        ASSERT_EQ(SDL_SetClipboardText(c.clipboard), 0);
        box.Type("\x16");  // Ctrl+V
        EXPECT_EQ(box.Text(), K(c.expected)) << c.clipboard;
    }
    // Copying out of a password box is refused; a plain box copies its selection as UTF-8.
    SDL_SetClipboardText("unchanged");
    Box password(ES_PASSWORD);
    password.Type("secret");
    password.edit.Send(EM_SETSEL, 0, -1);
    password.edit.Send(WM_COPY);
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "unchanged");
    SDL_free(text);
    Box plain(ES_AUTOHSCROLL);
    plain.Type(K("한글"));
    plain.edit.Send(EM_SETSEL, 0, -1);
    plain.Type("\x03");
    text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "한글");
    SDL_free(text);
}
