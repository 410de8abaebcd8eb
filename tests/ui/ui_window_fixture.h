#pragma once
// The world's windows on the real device with what they read: the message table, a configuration
// with a few monster kinds, UI fonts 0-3, the sample "btn.inf" as the root's button shapes and a
// test clock standing at kWindowTestStart.

#include "platform/clock.h"
#include "platform/cp949.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/UIFont.h"
#include "tests/ui/ui_device_fixture.h"

#include <cstring>
#include <string>

constexpr DWORD kWindowTestStart = 500000;

class UIWindowFixture : public UIDeviceFixture {
protected:
    void SetUp() override
    {
        UIDeviceFixture::SetUp();
        m_pSavedTable = g_pMessageTable;
        g_pMessageTable = nullptr;
        ASSERT_TRUE(InitMessageTable());
        m_pSavedConfig = g_pConfig;
        g_pConfig = &m_Config;
        for (const char* pszName : {"슬라임", "그린 스포어", "머쉬맨"}) {
            MonsterInfo info{};
            std::strncpy(info.szName[0], Cp949(pszName).c_str(), sizeof info.szName[0] - 1);
            m_Config.m_monsterKinds.push_back(info);
        }
        for (int i = 0; i < 4; ++i) CreateUIFont(i, UI_FONT_DESCRIPTIONS[i]);
        WriteSkin("btn.inf", skinfile::SampleButtonSkin());
        const RECT rc0{0, 0, 0, 0};
        m_Root.m_ButtonShapes.Create("", "btn.inf", 0, &rc0, nullptr);
        SetTestClock(kWindowTestStart);
        g_dwFrameTime = kWindowTestStart;
    }
    void TearDown() override
    {
        m_Root.m_TopLevel.clear();
        ClearTestClock();
        g_dwFrameTime = 0;
        g_pConfig = m_pSavedConfig;
        ReleaseMessageTable();
        g_pMessageTable = m_pSavedTable;
        UIDeviceFixture::TearDown();
    }
    // A member window of the root made from a sample skin of the size at (x, y), then OnCreate.
    void MakeWindow(CUIWnd& wnd, const char* pszSkin, int nWidth, int nHeight, int x, int y)
    {
        WriteSkin(pszSkin, skinfile::SampleWindowSkin(nWidth, nHeight));
        const RECT rc{x, y, 0, 0};
        wnd.Create("", pszSkin, UIS_VISIBLE, &rc, nullptr);
        wnd.OnCreate();
        wnd.Show(true);
    }
    static std::string K(const char* pszUtf8) { return Cp949(pszUtf8); }

    CConfig m_Config;
    CConfig* m_pSavedConfig = nullptr;
    CMessageTable* m_pSavedTable = nullptr;
};
