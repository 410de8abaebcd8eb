// The world scene and the UI root: the world entry builds the root, keys and the wheel reach it.

#include "shell/scenes/GameScene.h"

#include "shell/gfx/Camera.h"
#include "tests/support/tempdir.h"
#include "ui/UIWndMng.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

TEST(GameSceneUI, EnteringTheWorldBuildsTheRootAndKeysAndTheWheelReachIt)
{
    CTempDir dir(true);
    CCamera camera;
    CTerrain terrain;
    terrain.m_bRegion = 1;
    terrain.m_bMap = 2;
    g_pCamera = &camera;
    g_pTerrain = &terrain;
    g_pMyPlayer = new CMyPlayer(1, 0, 0, 0, "Hero");
    {
        CGameScene scene;
        scene.EnterWorld();
        CUIWndMng* pFirst = g_pUIWndMng;
        ASSERT_NE(pFirst, nullptr);
        EXPECT_STREQ(pFirst->m_szLayoutPath, ".\\UI_Hero().ini");
        scene.EnterWorld();  // a second entry replaces the root
        ASSERT_NE(g_pUIWndMng, nullptr);
        EXPECT_EQ(g_pUIWndMng->m_MiniMap.m_nWorld, 1);
        EXPECT_EQ(g_pUIWndMng->m_MiniMap.m_nArea, 2);
        EXPECT_TRUE(g_pUIWndMng->m_MainPanel.IsVisible());

        scene.OnKeyDown(nullptr, 'S', 1, 0, 0);
        EXPECT_TRUE(g_pUIWndMng->m_Status.IsVisible());

        // The wheel over a window that scrolls leaves the camera; elsewhere it zooms.
        camera.m_vEye = {0, 660, 0};
        camera.m_vTarget = {0, 0, 0};
        g_pUIWndMng->m_pHovered = &g_pUIWndMng->m_MiniMap;
        scene.OnMouseWheel(nullptr, UINT(uint16_t(-120)));
        EXPECT_FLOAT_EQ(camera.m_vEye.y, 660);
        g_pUIWndMng->m_pHovered = nullptr;
        scene.OnMouseWheel(nullptr, UINT(uint16_t(-120)));
        EXPECT_FLOAT_EQ(camera.m_vEye.y, 690);
    }
    delete g_pUIWndMng;
    g_pUIWndMng = nullptr;
    delete g_pMyPlayer;
    g_pMyPlayer = nullptr;
    g_pCamera = nullptr;
    g_pTerrain = nullptr;
}
