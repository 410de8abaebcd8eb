/*
 * Hands messages straight to the window procedure and compares what reaches the current scene with
 * a table. A recording scene turns each call into one line of text, its name followed by its
 * numbers, and appends it to g_calls, which is emptied before each message. Each row thus checks
 * the unpacking of wParam and lParam, the handler chosen and the value returned. The last test
 * checks the size limits of the window by calling their handler directly.
 */
#include "tests/shell/app/app_fixture.h"

#include "shell/scenes/Scene.h"

#include <string>

namespace {

std::vector<std::string> g_calls;

// Notes every operation the window procedure hands it, with its arguments.
class CInputScene : public CScene {
public:
    CInputScene() : CScene(SCENE_LOGIN) {}
    int Update() override { return SCENE_LOGIN; }
    // The control comes before the code in the note: a wParam of low word 7 and high word 3 with
    // lParam 99 gives "command 7 99 3".
    void OnCommand(HWND, int nId, LPARAM lControl, int nCode) override { Note("command", nId, int(lControl), nCode); }
    void OnMove(HWND, int nX, int nY) override { Note("move", nX, nY); }
    void OnSize(HWND, WPARAM w, int nCx, int nCy) override { Note("size", int(w), nCx, nCy); }
    void OnMouseMove(HWND, int nX, int nY, WPARAM w) override { Note("mousemove", nX, nY, int(w)); }
    // n tells single from double clicks: the table expects 0 here and 1 in OnLButtonDblClk.
    void OnLButtonDown(HWND, int n, int nX, int nY, WPARAM w) override { Note("ldown", n, nX, nY, int(w)); }
    void OnLButtonUp(HWND, int nX, int nY, WPARAM w) override { Note("lup", nX, nY, int(w)); }
    void OnLButtonDblClk(HWND, int n, int nX, int nY, WPARAM w) override { Note("ldbl", n, nX, nY, int(w)); }
    void OnRButtonDown(HWND, int n, int nX, int nY, WPARAM w) override { Note("rdown", n, nX, nY, int(w)); }
    void OnRButtonUp(HWND, int nX, int nY, WPARAM w) override { Note("rup", nX, nY, int(w)); }
    void OnKeyDown(HWND, WPARAM vk, int n, int nRepeat, UINT nFlags) override
    {
        Note("key", int(vk), n, nRepeat, int(nFlags));
    }
    LRESULT OnMouseWheel(HWND, UINT nWheel) override
    {
        Note("wheel", int(nWheel));
        // An otherwise unused value, so the table can prove that the wheel's result comes from the
        // scene and is passed on.
        return 5;
    }

private:
    // The fold over the comma operator appends the arguments from left to right, so Note("move",
    // 10, 20) stores "move 10 20". Callers cast to int first, so the numbers are printed as signed
    // values.
    template <class... Args>
    static void Note(const char* pszName, Args... args)
    {
        std::string s = pszName;
        ((s += " " + std::to_string(args)), ...);
        g_calls.push_back(s);
    }
};

struct DISPATCHCASE {
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
    const char* pszCall;  // null: nothing reaches the scene
    LRESULT lResult;
};

// In the mouse move row WORD(-5) is 65531 and must come out as -5 again. In the key row the high
// word 0x401C is 16412 and the low word 3 is the repeat count. For WM_ERASEBKGND the 1 tells
// Windows that the background needs no erasing.
const DISPATCHCASE kDispatchCases[] = {
    {WM_MOVE, 0, MAKELPARAM(10, 20), "move 10 20", 0},
    {WM_SIZE, 2, MAKELPARAM(1024, 768), "size 2 1024 768", 0},
    {WM_COMMAND, MAKEWPARAM(7, 3), 99, "command 7 99 3", 0},
    // Coordinates are the signed words of lParam.
    {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(-5), 300), "mousemove -5 300 1", 0},
    {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2), "ldown 0 1 2 1", 0},
    {WM_LBUTTONUP, 0, MAKELPARAM(1, 2), "lup 1 2 0", 0},
    {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4), "ldbl 1 3 4 1", 0},
    {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6), "rdown 0 5 6 2", 0},
    {WM_RBUTTONUP, 0, MAKELPARAM(5, 6), "rup 5 6 0", 0},
    // The repeat count is the signed low word, the flags the high word.
    {WM_KEYDOWN, VK_RETURN, MAKELPARAM(3, 0x401C), "key 13 1 3 16412", 0},
    // Towards the user the wheel arrives as 65536 minus the delta, never negative.
    {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0, "wheel 65416", 5},
    {WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0, "wheel 240", 5},
    {WM_ERASEBKGND, 0, 0, nullptr, 1},
    {WM_PAINT, 0, 0, nullptr, 0},
};

}  // namespace

TEST_F(AppTest, WindowMessagesReachTheSceneWithTheirArguments)
{
    g_pCurrentScene = new CInputScene;
    for (const DISPATCHCASE& c : kDispatchCases) {
        g_calls.clear();
        // Called directly and not through the queue, so the result can be checked and no other
        // message adds to g_calls.
        const LRESULT lResult = WndProc(m_hWnd, c.nMsg, c.wParam, c.lParam);
        SCOPED_TRACE(c.nMsg);
        EXPECT_EQ(lResult, c.lResult);
        if (c.pszCall)
            EXPECT_EQ(g_calls, std::vector<std::string>{c.pszCall});
        else
            EXPECT_TRUE(g_calls.empty());
    }
    // Without a scene nothing reaches any scene code.
    ChangeScene(-1);
    g_calls.clear();
    WndProc(m_hWnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(AppTest, TrackingSizeIsTheClientAreaPlusTheFrame)
{
    // Zeroed first, so the sizes found below must have been written by the handler.
    MINMAXINFO info{};
    OnGetMinMaxInfo(m_hWnd, &info);
    // The border counts on both sides, the caption once. With a border of 4 and a caption of 23
    // the window would be 1032 by 799. Equal minimum and maximum keep the user from resizing it.
    const LONG nWidth = 1024 + 2 * GetSystemMetrics(SM_CXFRAME);
    const LONG nHeight = 768 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(info.ptMinTrackSize.x, nWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, nHeight);
    EXPECT_EQ(info.ptMaxTrackSize.x, nWidth);
    EXPECT_EQ(info.ptMaxTrackSize.y, nHeight);
}
