#pragma once
// The client's window and a recorder of the developer trace, for the start-up, shutdown and frame
// tests. The game's own window procedure runs.

#include "platform/clock.h"
#include "platform/window.h"
#include "shell/app/Startup.h"
#include "shell/app/Trace.h"
#include "shell/app/WinMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<std::string> g_traceLog;

inline void RecordTrace(const char* pszStep)
{
    g_traceLog.emplace_back(pszStep);
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, WndProc, WINDOW_CLASS_NAME, nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, WINDOW_CLASS_NAME, WINDOW_TITLE, WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        g_hWnd = m_hWnd;
        Drain();
        g_traceLog.clear();
        SetTraceSink(RecordTrace);
    }
    void TearDown() override
    {
        SetTraceSink(nullptr);
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        Drain();
        ClearTestClock();
    }
    // Dispatches everything queued; the WM_QUIT code seen, or -1.
    int Drain()
    {
        MSG msg;
        int nQuit = -1;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                nQuit = int(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return nQuit;
    }
    std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> out;
        out.swap(g_traceLog);
        return out;
    }
    HWND m_hWnd = nullptr;
};
