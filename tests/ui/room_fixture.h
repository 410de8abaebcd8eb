#pragma once
// The rooms' tests: the UI root built from the sample skins, the own player "Me" (id 1) and two
// other players, a camera looking at them, the room manager, a message box and a network client
// whose queued requests the test reads back.

#include "net/msgcatalogue.h"
#include "platform/clock.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/hud/MessageBox.h"
#include "tests/net/netbytes.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/sentrequests.h"
#include "tests/support/uipass.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/ui_messages.h"
#include "tools/writers/room_skins.h"
#include "ui/HeldItem.h"
#include "ui/UIRoomMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <string>
#include <vector>

class RoomFixture : public UIFixture {
protected:
    static constexpr uint32_t OWN_ID = 1;
    void SetUp() override
    {
        UIFixture::SetUp();
        ASSERT_TRUE(m_Gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
        m_pDevice = g_pGraphics->GetDevice();
        ASSERT_NE(m_pDevice, nullptr);
        SetUpUIPass(m_pDevice, m_Camera);
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        ASSERT_TRUE(skinfile::WriteRoomSkins("."));
        FlushPathCache();
        SetTestClock(100000);
        g_dwFrameTime = GetTickCount();
        ResetHeldItem();
        g_pObjectManager = &m_Objects;
        g_pMyPlayer = new CMyPlayer(OWN_ID, 3, 4, 0, "Me");
        g_pMyPlayer->m_Values.byLevel = 20;
        g_pMyPlayer->m_Values.dwGold = 1000;
        m_Objects.CreatePlayer(20, 5, 3, 1, "Wanderer");
        m_Objects.CreatePlayer(21, 5, 3, 0, "Runner");
        m_Objects.CreatePlayer(22, 2, 6, 0, "Third");
        g_pCamera = &m_Camera;
        m_Camera.SetView(m_pDevice, D3DVECTOR{300.0f, 900.0f, -700.0f}, D3DVECTOR{300.0f, 0.0f, 250.0f});
        g_pMessageBox = &m_Box;
        g_pUIRoomMng = &m_Rooms;
        m_Root.Init();
    }
    void TearDown() override
    {
        m_Rooms.DeleteAll();
        g_pUIRoomMng = nullptr;
        g_pMessageBox = nullptr;
        g_pCamera = nullptr;
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        m_Objects.ClearPlayers();
        g_pObjectManager = nullptr;
        ResetHeldItem();
        ClearTestClock();
        m_Gfx.Close();
        UIFixture::TearDown();
    }
    // The requests queued since the last call, as payloads.
    std::vector<Bytes> Sent() { return m_Sent.Take(); }
    static int Code(const Bytes& p) { return p.size() >= 4 ? int16_t(p[2] | p[3] << 8) : -1; }
    std::vector<int> SentCodes()
    {
        std::vector<int> codes;
        for (const Bytes& p : Sent()) codes.push_back(Code(p));
        return codes;
    }
    static void Deliver(void (*pfnHandler)(const BYTE*, int), const Bytes& payload)
    {
        pfnHandler(payload.data(), int(payload.size()));
    }
    void Advance(DWORD ms)
    {
        AdvanceTestClock(ms);
        g_dwFrameTime = GetTickCount();
    }
    // A board's centre on the screen.
    static POINT BoardPoint(const IRoom& room)
    {
        int x = 0, y = 0;
        room.GetScreenPos(&x, &y);
        return POINT{x, y - ROOM_BOARD_HEIGHT * room.m_nLevel + ROOM_BOARD_HEIGHT / 2};
    }
    // One frame as the world scene draws it: the boards in the world view, the windows in the
    // framing view; saved as an artifact when named.
    void RenderFrame(const char* pszShot)
    {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
        m_pDevice->BeginScene();
        m_Rooms.Render();
        m_pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
        m_Camera.ApplyPreset(m_pDevice, 1);
        m_pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFFFF);
        m_Root.Render();
        m_Camera.ApplyPreset(m_pDevice, 0);
        m_pDevice->EndScene();
        if (pszShot) SaveSurfaceArtifact(m_Gfx.Back(), pszShot);
    }
    // The inventory window laid out over the own player's items as they stand.
    void BindInventory()
    {
        m_Root.m_Inventory.m_pItems = g_pMyPlayer->m_aInventory;
        m_Root.m_Inventory.m_bBound = 1;
        m_Root.m_Inventory.ClearGrid();
        m_Root.m_Inventory.RebuildGrid();
    }
    bool LogHas(const std::string& text) const
    {
        for (const UIChatLine& l : m_Root.m_SysChat.m_log)
            if (l.text == text) return true;
        return false;
    }

    CScopedMessageTable m_Messages;
    GraphicsFixture m_Gfx;
    IDirect3DDevice7* m_pDevice = nullptr;
    CObjectManager m_Objects;
    CCamera m_Camera;
    CMessageBox m_Box;
    CSentRequests m_Sent;
    CUIRoomMng m_Rooms;
};
