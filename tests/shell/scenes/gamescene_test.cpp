/*
 * Checks the world scene from its small decision functions up to whole frames. Attack, pick-up,
 * cursor and view-distance rules are plain functions fed with tables of inputs. The zoom and frame
 * tests build a scene over stand-alone objects that it reaches through global pointers, so those
 * pointers are set before the scene is used and cleared once the scene's block has ended. The last
 * test writes sample data, runs three frames on a device under the test clock, reads the back
 * buffer, and then checks the mouse hit test with Alt held.
 */
#include "shell/scenes/GameScene.h"

#include "shell/gfx/Camera.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "world/items/ItemTable.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "tests/support/artifacts.h"
#include "tests/world/map/sample_map_fixture.h"
#include "tools/writers/model_writers.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

TEST(GameSceneClicks, AttackDecisionTable)
{
    struct Case {
        const char* name;
        AttackClick click;
        AttackDecision expect;
    };
    // Starts from a default AttackClick, so a row names just what differs from it. The "adjacent"
    // row edits nothing and expects Attack: the defaults must therefore stay a permitted click on
    // a reachable target, or the other rows change their meaning.
    auto click = [](auto&& edit) {
        AttackClick c;
        edit(c);
        return c;
    };
    // Several rows fix which condition wins. With no path, 3 steps left still give Nothing. Weapon
    // kind 10 attacks at 5 cells although 4 steps are left; at 6 cells it takes one step, and with
    // Shift at 9 cells it stays put.
    const Case cases[] = {
        {"town map", click([](AttackClick& c) { c.bCombatAllowed = false; }), AttackDecision::TownRefusal},
        {"target gone", click([](AttackClick& c) { c.bExists = false; }), AttackDecision::Nothing},
        {"not targetable clears the locks", click([](AttackClick& c) { c.bTargetable = false; }), AttackDecision::ClearLocks},
        {"no path", click([](AttackClick& c) { c.bPathFound = false; c.nStepsLeft = 3; }), AttackDecision::Nothing},
        {"adjacent", click([](AttackClick&) {}), AttackDecision::Attack},
        {"walk to it", click([](AttackClick& c) { c.nStepsLeft = 4; }), AttackDecision::TakePath},
        {"already walking there", click([](AttackClick& c) { c.nStepsLeft = 4; c.bLastStepIsPathEnd = true; }),
         AttackDecision::Nothing},
        {"shift holds the place", click([](AttackClick& c) { c.nStepsLeft = 4; c.bShift = true; }), AttackDecision::TooFar},
        {"projectile in range", click([](AttackClick& c) { c.nStepsLeft = 4; c.nWeaponKind = 10; c.nCellDistance = 5; }),
         AttackDecision::Attack},
        {"projectile approaches a step", click([](AttackClick& c) { c.nStepsLeft = 4; c.nWeaponKind = 10; c.nCellDistance = 6; }),
         AttackDecision::TakeFirstStep},
        {"projectile with shift", click([](AttackClick& c) {
             c.nStepsLeft = 4; c.nWeaponKind = 10; c.nCellDistance = 9; c.bShift = true; }),
         AttackDecision::TooFar},
    };
    for (const Case& c : cases) EXPECT_EQ(DecideAttack(c.click), c.expect) << c.name;
}

TEST(GameSceneClicks, PickUpIsRequestedOncePerTwoSeconds)
{
    // Just 100 ms have passed since time 0 here, yet the request goes out because item 40 differs
    // from the last item, 0. For the same item the gap must exceed 2000 ms: 3000 - 1000 is
    // refused, 3001 - 1000 passes.
    EXPECT_TRUE(ShouldRequestPickUp(0, 0, 40, 100));
    EXPECT_FALSE(ShouldRequestPickUp(40, 1000, 40, 3000)) << "2000 ms is still the same press";
    EXPECT_TRUE(ShouldRequestPickUp(40, 1000, 40, 3001));
    EXPECT_TRUE(ShouldRequestPickUp(40, 1000, 41, 1001)) << "another item at once";
}

TEST(GameSceneFrame, CursorShapeTable)
{
    struct Case {
        CursorInput in;
        int shape;
    };
    auto in = [](int kind, auto&& edit) {
        CursorInput c;
        c.nHoverKind = kind;
        edit(c);
        return c;
    };
    auto none = [](CursorInput&) {};
    // The monster form swaps the two kinds: 2 becomes the attack target and 4 the normal one,
    // unless Shift is held. A press on the UI and action mode 3 both win over what kind 4 would
    // show by itself.
    const Case cases[] = {
        {in(2, none), CURSOR_NORMAL},
        {in(2, [](CursorInput& c) { c.bPkMode = true; }), CURSOR_ATTACK},
        {in(3, none), CURSOR_NPC},
        {in(4, none), CURSOR_ATTACK},
        {in(9, none), CURSOR_ATTACK},
        {in(5, none), CURSOR_MAP_OBJECT},
        {in(7, none), CURSOR_GROUND_ITEM},
        {in(4, [](CursorInput& c) { c.bUIPress = true; }), CURSOR_NORMAL},
        {in(4, [](CursorInput& c) { c.nActionMode = 3; }), CURSOR_PICK_TARGET},
        {in(2, [](CursorInput& c) { c.bMonsterForm = true; }), CURSOR_ATTACK},
        {in(4, [](CursorInput& c) { c.bMonsterForm = true; }), CURSOR_NORMAL},
        {in(4, [](CursorInput& c) { c.bMonsterForm = true; c.bShift = true; }), CURSOR_ATTACK},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseCursorShape(c.in), c.shape) << "kind " << c.in.nHoverKind;
}

TEST(GameSceneFrame, ZoomStepsAndViewDistance)
{
    EXPECT_EQ(ViewDistanceStep(690), 6);
    EXPECT_EQ(ViewDistanceStep(630), 4);
    EXPECT_EQ(ViewDistanceStep(660), 5);
    CCamera camera;
    CTerrain terrain;
    g_pCamera = &camera;
    g_pTerrain = &terrain;
    {
        CGameScene scene;
        camera.m_vEye = {0, 660, 0};
        camera.m_vTarget = {0, 0, 0};
        // Called after the eye is placed by hand, before Zoom works from it. One zoom step moves
        // the eye by 30 and the offset is measured from 660: 690 gives 30, and 510 gives -150,
        // where a further zoom-in no longer moves the eye.
        scene.ApplyZoomStep();
        scene.Zoom(1);
        EXPECT_FLOAT_EQ(camera.m_vEye.y, 690);
        EXPECT_FLOAT_EQ(camera.m_fZoomOffset, 30);
        EXPECT_EQ(terrain.m_bViewStep, 6);
        scene.Zoom(-1);
        scene.Zoom(-1);
        EXPECT_FLOAT_EQ(camera.m_vEye.y, 630);
        EXPECT_EQ(terrain.m_bViewStep, 4);
        camera.m_vEye.y = 510;  // offset -150: a zoom-in changes nothing but recomputes
        scene.ApplyZoomStep();
        scene.Zoom(-1);
        EXPECT_FLOAT_EQ(camera.m_vEye.y, 510);
        EXPECT_FLOAT_EQ(camera.m_fZoomOffset, -150);
        EXPECT_EQ(terrain.m_bViewStep, ViewDistanceStep(510));
    }
    g_pCamera = nullptr;
    g_pTerrain = nullptr;
}

TEST(GameSceneFrame, WithoutTheOwnPlayerNothingIsDrawnAndTheRenderListIsEmptied)
{
    CRenderList list;
    g_pRenderList = &list;
    CWorldObject object;
    object.m_matWorld._43 = 100;
    list.Insert(&object);
    // Without this check the final count of 0 would also pass if Insert had added nothing.
    ASSERT_EQ(list.GetCount(), 1);
    {
        CGameScene scene;
        EXPECT_EQ(scene.Update(), SCENE_GAME);
    }
    EXPECT_EQ(list.GetCount(), 0);
    g_pRenderList = nullptr;
}

// The world frame on the real device: the sample map with the own player, other players and
// monsters, drawn through the render list (the picture is saved for a person to look at).
TEST(GameSceneFrame, DrawsTheSampleMapWithItsObjects)
{
    CSampleMapOnDevice map;
    ASSERT_TRUE(map.Open());
    ASSERT_TRUE(modelfiles::WriteSampleModels("."));
    // The model files were written after the map was opened, so cached path lookups are dropped
    // before LoadModels searches for them.
    FlushPathCache();
    CConfig config;
    ASSERT_EQ(config.LoadExtra(BuildExtraMcn(SampleExtraMcn())), 1);
    ASSERT_EQ(config.LoadMapInfo(BuildMapInfoMif(SampleMapInfoMif())), 1);
    g_pConfig = &config;
    g_pCamera = new CCamera();
    InitDirect3DState();
    CRenderList list;
    g_pRenderList = &list;
    CSceneLighting lighting;
    lighting.SetCurrent(1);
    g_pSceneLighting = &lighting;
    CObjectManager objects;
    g_pObjectManager = &objects;
    objects.LoadModels();
    // The clock is fixed first and the frame time read from it, so both agree. The frame loop
    // keeps that order: advance by 20 ms, copy to g_dwFrameTime, then update.
    SetTestClock(50000);
    g_dwFrameTime = GetTickCount();
    {
        CGameScene scene;
        g_pMyPlayer = new CMyPlayer(1, 3, 4, 0, "Me");
        g_pMyPlayer->SetTilePosition(3, 4);
        map.m_Terrain.UpdateVisibleArea();
        objects.CreatePlayer(20, 5, 3, 1, "Wanderer");
        objects.CreatePlayer(21, 2, 5, 4, "Runner");
        objects.CreateMonster(30, 5, 5, 0, 1, 1, 0, 0);
        for (int i = 0; i < 3; ++i) {
            AdvanceTestClock(20);
            g_dwFrameTime = GetTickCount();
            EXPECT_EQ(scene.Update(), SCENE_GAME);
        }
        EXPECT_EQ(list.GetCount(), 0) << "the list is emptied after the frame";
        SaveSurfaceArtifact(g_pGraphics->GetBackBuffer(), "world_frame.ppm");
        std::vector<uint32_t> rgba;
        ASSERT_TRUE(g_pGraphics->GetBackBuffer()->ReadRgba(rgba));
        size_t nLit = 0;
        // The mask drops the top byte, so a black pixel with a set alpha byte still counts as
        // dark.
        for (uint32_t v : rgba) nLit += (v & 0xFFFFFF) != 0;
        EXPECT_GT(nLit, rgba.size() / 2) << "the terrain fills the screen";

        // While Alt is held the ground-item label under the mouse wins over the objects' hit tests.
        CItemTable items;
        g_pItemTable = &items;
        g_pMouse = new CMouse();
        // The label lies on cell 5, 5, where monster 30 was created, so the label and an object
        // compete for the same mouse position.
        items.m_LandItemLabels.Add(77, " Gold ", CellCenterX(5), 0.0f, CellCenterZ(5), 5, 5);
        const RECT rc = LandLabelRect(items.m_LandItemLabels.Get(0));
        ASSERT_LT(rc.left, rc.right);
        ASSERT_LT(rc.top, rc.bottom);
        g_pMouse->SetPosition((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        InjectKey(VK_MENU, true);
        MSG msg;
        // Empties the queue so that the injected Alt press has been taken in before the next frame
        // asks for the key. The release below is handled the same way, or Alt would still count as
        // held in later tests.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        AdvanceTestClock(20);
        g_dwFrameTime = GetTickCount();
        scene.Update();
        EXPECT_EQ(g_pMouse->m_byHoverKind, 7);
        EXPECT_EQ(g_pMouse->m_dwHoverId, 77u);
        EXPECT_EQ(items.m_LandItemLabels.m_nHoveredId, 77);
        InjectKey(VK_MENU, false);
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        items.ClearLandItems();
        g_pItemTable = nullptr;
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
    }
    // The remaining objects go while the manager, list and lighting pointers are still set; the
    // pointers to this function's locals are cleared afterwards, so no later test meets a dead
    // address.
    objects.ClearPlayers();
    objects.ClearMonsters();
    g_pObjectManager = nullptr;
    g_pRenderList = nullptr;
    g_pSceneLighting = nullptr;
    delete g_pCamera;
    g_pCamera = nullptr;
    g_pConfig = nullptr;
    ClearTestClock();
}
