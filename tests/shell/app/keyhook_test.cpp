/*
 * Injects keystrokes through the platform and judges the keyboard hook by what still arrives at an
 * ordinary window. The window procedure stores the virtual key of every key-down in g_keysSeen;
 * KeyReaches injects a combination, empties that list, pumps the queue and searches it. The same
 * table runs with the hook installed and again after its removal, so a key missing only in the
 * first pass was withheld by the hook.
 */
#include "shell/app/KeyHook.h"

#include "platform/inject.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_keysSeen;

LRESULT KeyRecordingProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // With Alt held, Windows reports a key as WM_SYSKEYDOWN instead of WM_KEYDOWN, so Alt+A and an
    // unhooked Alt+Tab would be missed if only WM_KEYDOWN were recorded.
    if (nMsg == WM_KEYDOWN || nMsg == WM_SYSKEYDOWN) g_keysSeen.push_back(int(wParam));
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

class KeyHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, KeyRecordingProc, "QuelmarKeyHookTest", nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, "QuelmarKeyHookTest", "", WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        Drain();
        g_keysSeen.clear();
    }
    void TearDown() override
    {
        // The result is ignored because a test may have removed the hook already, and Remove then
        // answers KEYHOOK_E_POINTER.
        m_hook.Remove();
        DestroyWindow(m_hWnd);
        Drain();
    }
    static void Drain()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Presses the key with the modifiers held; true when the key reached the window.
    static bool KeyReaches(std::vector<SDL_Scancode> held, SDL_Scancode key, int nVirtKey)
    {
        for (SDL_Scancode s : held) InjectScancode(s, true);
        InjectScancode(key, true);
        InjectScancode(key, false);
        for (SDL_Scancode s : held) InjectScancode(s, false);
        // The injected keys wait in the queue until Drain dispatches them, so clearing here drops
        // older records and loses none of this press. Held modifiers are recorded as well, which
        // is why the list is searched for nVirtKey and not compared whole.
        g_keysSeen.clear();
        Drain();
        return std::find(g_keysSeen.begin(), g_keysSeen.end(), nVirtKey) != g_keysSeen.end();
    }
    HWND m_hWnd = nullptr;
    CKeyHook m_hook;
};

struct KEYCASE {
    const char* pszName;
    std::vector<SDL_Scancode> held;
    SDL_Scancode key;
    int nVirtKey;
    bool bSwallowed;
};

const KEYCASE kKeyCases[] = {
    {"Alt+Tab", {SDL_SCANCODE_LALT}, SDL_SCANCODE_TAB, VK_TAB, true},
    {"right Alt+Tab", {SDL_SCANCODE_RALT}, SDL_SCANCODE_TAB, VK_TAB, true},
    {"Alt+Esc", {SDL_SCANCODE_LALT}, SDL_SCANCODE_ESCAPE, VK_ESCAPE, true},
    {"left Ctrl+Esc", {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_ESCAPE, VK_ESCAPE, true},
    {"right Ctrl+Esc", {SDL_SCANCODE_RCTRL}, SDL_SCANCODE_ESCAPE, VK_ESCAPE, true},
    {"left Windows", {}, SDL_SCANCODE_LGUI, VK_LWIN, true},
    {"right Windows", {}, SDL_SCANCODE_RGUI, VK_RWIN, true},
    {"Menu", {}, SDL_SCANCODE_APPLICATION, VK_APPS, true},
    {"Tab", {}, SDL_SCANCODE_TAB, VK_TAB, false},
    {"Esc", {}, SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {"Ctrl+Tab", {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_TAB, VK_TAB, false},
    {"Shift+Esc", {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {"Alt+A", {SDL_SCANCODE_LALT}, SDL_SCANCODE_A, 'A', false},
};

}  // namespace

TEST_F(KeyHookTest, SwallowsTheSystemKeysOnlyWhileInstalled)
{
    ASSERT_EQ(m_hook.Install(nullptr), KEYHOOK_S_OK);
    for (const KEYCASE& c : kKeyCases)
        EXPECT_EQ(KeyReaches(c.held, c.key, c.nVirtKey), !c.bSwallowed) << c.pszName;
    ASSERT_EQ(m_hook.Remove(), KEYHOOK_S_OK);
    for (const KEYCASE& c : kKeyCases) EXPECT_TRUE(KeyReaches(c.held, c.key, c.nVirtKey)) << c.pszName << " unhooked";
}

TEST_F(KeyHookTest, SecondInstallFailsAndKeepsTheFirstHook)
{
    // Remove without an installed hook gives KEYHOOK_E_POINTER, both before the first Install and
    // after a successful Remove.
    EXPECT_EQ(m_hook.Remove(), KEYHOOK_E_POINTER);
    ASSERT_EQ(m_hook.Install(nullptr), KEYHOOK_S_OK);
    CKeyHook second;
    EXPECT_EQ(second.Install(nullptr), KEYHOOK_E_FAIL);
    EXPECT_FALSE(KeyReaches({SDL_SCANCODE_LALT}, SDL_SCANCODE_TAB, VK_TAB));
    EXPECT_EQ(m_hook.Remove(), KEYHOOK_S_OK);
    EXPECT_EQ(m_hook.Remove(), KEYHOOK_E_POINTER);
}
