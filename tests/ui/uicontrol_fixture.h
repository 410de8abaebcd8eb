#pragma once
// The edit boxes and the chat log on a real device: a hidden game window, the graphics device in
// 5-6-5, UI font 0, a test clock with the frame time, and an owner window that records the keys
// and characters its controls hand it.

#include "platform/clock.h"
#include "platform/ime.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/UIFont.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/messagepump.h"
#include "ui/UIWnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace uitest {

constexpr DWORD kStartTick = 200000;

// A top-level window that keeps every key and character event of its controls.
class CRecordingOwner : public CUIWnd {
public:
    struct EVENT {
        char cKind;  // 'K' key, 'C' character
        CUIWnd* pSender;
        int nCode;
        bool operator==(const EVENT&) const = default;
    };
    // Unlinked, so no root list is needed; placed at (x, y) with the size.
    void Make(int nX, int nY, int nWidth, int nHeight)
    {
        const RECT rc{nX, nY, nWidth, nHeight};
        CreateFromImage("", "none.dat", UIS_UNLINKED_OWNER, &rc, nullptr);
        SetBounds(nX, nY, nWidth, nHeight);
    }
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override { m_vEvents.push_back({'K', pSender, nVirtualKey}); }
    void OnChar(CUIWnd* pSender, int nChar) override { m_vEvents.push_back({'C', pSender, nChar}); }

    static constexpr DWORD UIS_UNLINKED_OWNER = 0x1 | 0x2;
    std::vector<EVENT> m_vEvents;
};

}  // namespace uitest

class UIControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
        SetTestClock(uitest::kStartTick);
        g_dwFrameTime = GetTickCount();
        CreateUIFont(0, UI_FONT_DESCRIPTIONS[0]);
        ImeResetMode();
        Drain();
    }
    void TearDown() override
    {
        DeleteUIFonts();
        Drain();
        m_gfx.Close();
        ClearTestClock();
        ImeResetMode();
        g_dwFrameTime = 0;
    }

    static void Drain() { PumpMessages(); }
    static void Press(int vk) { PressKey(vk); }
    static void Type(const char* pszUtf8) { TypeText(pszUtf8); }
    HWND Main() const { return m_gfx.m_hWnd; }

    void ClearBack() { g_pGraphics->FillRect(m_gfx.Back(), nullptr, 0); }
    std::vector<WORD> BackPixels() { return GraphicsFixture::Pixels(m_gfx.Back()); }
    static WORD At(const std::vector<WORD>& px, int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; }
    // The pixels of a screen rectangle, row by row.
    std::vector<WORD> Cut(const RECT& rc)
    {
        const std::vector<WORD> px = BackPixels();
        std::vector<WORD> out;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) out.push_back(At(px, x, y));
        return out;
    }

    GraphicsFixture m_gfx;
};
