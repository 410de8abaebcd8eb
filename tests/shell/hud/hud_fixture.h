#pragma once
// The pre-game controls on a real device: a hidden game window whose procedure records the keys
// and characters it receives, the graphics device in 5-6-5, the cursor, the control manager, the
// message-box and button pictures in a fresh working directory, a test clock, and a sound
// manager over the recording backend when a test asks for one.

#include "platform/clock.h"
#include "platform/ime.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "shell/core/frameglobals.h"
#include "shell/audio/SoundManager.h"
#include "shell/hud/ControlManager.h"
#include "tests/shell/audio/recordingsoundbackend.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/messagepump.h"
#include "tools/writers/hud_images.h"
#include "tools/writers/sound_tbl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hudtest {

struct RECEIVED {
    UINT nMsg;
    WPARAM wParam;
};

inline std::vector<RECEIVED>& ParentLog()
{
    static std::vector<RECEIVED> log;
    return log;
}

inline LRESULT RecordingParentProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_KEYDOWN || nMsg == WM_KEYUP || nMsg == WM_CHAR) ParentLog().push_back({nMsg, wParam});
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

constexpr DWORD kStartTick = 100000;

}  // namespace hudtest

class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteHudSample(m_dir.Path()));
        ASSERT_TRUE(m_gfx.Open(EPixelFormat::R5G6B5));
        SetWindowLongPtr(m_gfx.m_hWnd, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&hudtest::RecordingParentProc));
        SetTestClock(hudtest::kStartTick);
        g_dwFrameTime = GetTickCount();
        g_pMouse = new CMouse();
        g_pMouse->SetLimits(1024, 768);
        g_pControlManager = new CControlManager;
        g_pControlManager->m_hWnd = m_gfx.m_hWnd;
        ImeResetMode();
        Drain();
        hudtest::ParentLog().clear();
    }
    void TearDown() override
    {
        delete g_pControlManager;
        g_pControlManager = nullptr;
        if (m_pSound && g_pSoundManager == m_pSound.get()) g_pSoundManager = nullptr;
        m_pSound.reset();
        InjectMouseButton(SDL_BUTTON_LEFT, false, 0, 0);
        Drain();
        m_gfx.Close();
        ClearTestClock();
        ImeResetMode();
        g_dwFrameTime = 0;
    }

    static void Drain() { PumpMessages(); }
    static void Press(int vk) { PressKey(vk); }
    static void Type(const char* pszUtf8) { TypeText(pszUtf8); }
    // n syllables of 가 through the input method: composed, then committed.
    static void TypeHangul(int n)
    {
        for (int i = 0; i < n; ++i) {
            InjectTextEditing("ㄱ");
            InjectTextEditing("가");
            InjectText("가");
        }
        Drain();
    }
    // The cursor at (x, y) with the left button down or up.
    static void Mouse(int nX, int nY, bool bLeftDown)
    {
        g_pMouse->SetPosition(nX, nY);
        InjectMouseButton(SDL_BUTTON_LEFT, bLeftDown, nX, nY);
        Drain();
    }
    static std::vector<hudtest::RECEIVED> Received(UINT nMsg)
    {
        std::vector<hudtest::RECEIVED> out;
        for (const hudtest::RECEIVED& r : hudtest::ParentLog())
            if (r.nMsg == nMsg) out.push_back(r);
        return out;
    }

    // A sound manager over the recording backend with every effect index 0-9 playable.
    CRecordingSoundBackend& StartSound()
    {
        SoundTblData table;
        for (int i = 0; i < 10; ++i) {
            table.effects.push_back("Effect" + std::to_string(i));
            m_backend.m_files["Sounds\\Effect" + std::to_string(i) + ".mp3"] = {0xFF, 0xFB, 0x90, 0x00};
        }
        m_pSound = std::make_unique<CSoundManager>(nullptr, &m_backend);
        m_pSound->Startup();
        m_pSound->AllocateChannels();
        EXPECT_EQ(m_pSound->LoadSoundTable(BuildSoundTbl(table)), 1);
        g_pSoundManager = m_pSound.get();
        return m_backend;
    }
    // The effects played since the last call, by table index.
    std::vector<int> TakePlayed()
    {
        std::vector<int> out;
        for (const CRecordingSoundBackend::PLAY& p : m_backend.m_plays)
            out.push_back(std::stoi(p.name.substr(p.name.find("Effect") + 6)));
        m_backend.m_plays.clear();
        for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) m_backend.Finish(i);
        return out;
    }

    std::vector<WORD> BackPixels() { return GraphicsFixture::Pixels(m_gfx.Back()); }
    static WORD At(const std::vector<WORD>& px, int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; }

    CTempDir m_dir{true};
    GraphicsFixture m_gfx;
    CRecordingSoundBackend m_backend;
    std::unique_ptr<CSoundManager> m_pSound;
};
