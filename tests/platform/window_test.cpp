#include "platform/clock.h"
#include "platform/inject.h"
#include "platform/sdlwindow.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct RECEIVED {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<RECEIVED> g_received;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_DESTROY && GetParent(hwnd) == nullptr) PostQuitMessage(7);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterTestClass()
{
    WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, RecordingProc, "QuelmarTest", nullptr};
    RegisterClassEx(&wc);
}

// The main window of a test, destroyed at the end with whatever the test left behind.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClass();
        g_received.clear();
        m_hMain = CreateWindowEx(0, "QuelmarTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        ASSERT_NE(m_hMain, nullptr);
        Drain();
        g_received.clear();
    }
    void TearDown() override
    {
        if (IsWindow(m_hMain)) DestroyWindow(m_hMain);
        Drain();
        ClearTestClock();
    }
    // Dispatches everything queued; returns the WM_QUIT code seen, or -1.
    int Drain()
    {
        MSG msg;
        int quit = -1;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = int(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return quit;
    }
    std::vector<RECEIVED> Received(UINT message)
    {
        std::vector<RECEIVED> out;
        for (const RECEIVED& r : g_received)
            if (r.message == message) out.push_back(r);
        return out;
    }
    HWND m_hMain = nullptr;
};

}  // namespace

TEST_F(WindowTest, TopLevelWindowHasSdlWindowAndChildrenHaveNone)
{
    SDL_Window* sdl = GetSdlWindow(m_hMain);
    ASSERT_NE(sdl, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    HWND child = CreateWindowEx(0, "QuelmarTest", "", WS_CHILD, 0, 0, 200, 30, m_hMain, 0, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetSdlWindow(child), nullptr);
    EXPECT_EQ(GetSdlWindow(nullptr), nullptr);
}

TEST_F(WindowTest, PostMessageFromOtherThreadsArrivesInOrderPerThread)
{
    constexpr int PER_THREAD = 200;
    const UINT privateMessages[] = {0x464, 0x466, 3024};
    std::vector<std::thread> threads;
    for (UINT m : privateMessages)
        threads.emplace_back([this, m] {
            for (int i = 0; i < PER_THREAD; ++i)
                PostMessage(m_hMain, m, WPARAM(i), LPARAM(m));
        });
    for (auto& t : threads)
        t.join();
    Drain();
    for (UINT m : privateMessages) {
        std::vector<RECEIVED> got = Received(m);
        ASSERT_EQ(got.size(), size_t(PER_THREAD)) << m;
        for (int i = 0; i < PER_THREAD; ++i)
            EXPECT_EQ(got[size_t(i)].wParam, WPARAM(i));
    }
}

TEST_F(WindowTest, GetMessageWakesForAPostFromAnotherThreadAndEndsAtQuit)
{
    std::thread poster([this] {
        Sleep(30);
        PostMessage(m_hMain, 3024, 1, 2);
        PostQuitMessage(5);
    });
    MSG msg;
    std::vector<UINT> seen;
    BOOL r;
    while ((r = GetMessage(&msg, nullptr, 0, 0)) > 0)
        seen.push_back(msg.message);
    poster.join();
    EXPECT_EQ(r, FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 3024u);
}

TEST_F(WindowTest, WindowCloseSendsDestroyAndQuits)
{
    InjectWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(Drain(), 7);
    EXPECT_FALSE(IsWindow(m_hMain));
    EXPECT_EQ(Received(WM_DESTROY).size(), 1u);
}
