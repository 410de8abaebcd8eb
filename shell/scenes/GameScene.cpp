/*
 * Runs the in-world frame: an update advances the world, draws it, then sets the cursor and
 * repeats held mouse actions. Drawing resets and settles the mouse's hover id and kind, which the
 * hover label and cursor read, so the cursor step has to follow it. Choices that need only plain
 * values, such as the attack outcome, cursor shape and view step, are free functions that take
 * their input as arguments. Much of the state sits in globals that may be null; the player pointer
 * is tested once at the start of a frame or key press, and the steps below rely on that.
 */
#include "shell/scenes/GameScene.h"

#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "fx/skill/SkillEffectList.h"
#include "net/characterdata.h"
#include "net/nethost.h"
#include "platform/d3ddevice.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Frustum.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/hud/MessageBox.h"
#include "ui/UIRoomMng.h"
#include "ui/UIWndMng.h"
#include "world/items/Damage.h"
#include "world/items/ItemTable.h"
#include "world/map/Light.h"
#include "world/map/MapObjectManager.h"
#include "world/map/SkillTable.h"
#include "world/map/Terrain.h"
#include "world/map/Weather.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OverheadText.h"
#include "world/objects/WorldClear.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int VK_TAB_KEY = 9, VK_ENTER_KEY = 13, VK_ESC_KEY = 27, VK_B_KEY = 66;
constexpr int VK_ADD_KEY = 107, VK_SUBTRACT_KEY = 109, VK_F11_KEY = 122, VK_F12_KEY = 123, VK_GRAVE_KEY = 192;
constexpr int UI_SOUND_CLICK = 7;

// The high bit says the key is down at this moment; the low bit, a press since an earlier call, is
// masked off.
bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

IDirect3DDevice7* Device() { return g_pGraphics ? g_pGraphics->GetDevice() : nullptr; }

// True only when g_pMouse exists, so a caller that sees true may use the pointer without testing
// it again.
bool Busy() { return g_pMouse && g_pMouse->m_bBusy; }

}  // namespace

// The order of the tests is the rule: the map's ban comes before the target is even looked at, and
// a target that exists but can't be attacked clears the locks instead of doing nothing.
AttackDecision DecideAttack(const AttackClick& c)
{
    if (!c.bCombatAllowed) return AttackDecision::TownRefusal;
    if (!c.bExists) return AttackDecision::Nothing;
    if (!c.bTargetable) return AttackDecision::ClearLocks;
    if (!c.bPathFound) return AttackDecision::Nothing;
    if (c.nStepsLeft <= 0) return AttackDecision::Attack;
    // A projectile needs only the distance, strictly below PROJECTILE_RANGE, however many steps
    // are left. Out of range, Shift means stand still, so it yields TooFar; without Shift the
    // player takes one step and can be judged again from there.
    if (c.nWeaponKind == PROJECTILE_WEAPON_KIND) {
        if (c.nCellDistance < PROJECTILE_RANGE) return AttackDecision::Attack;
        return c.bShift ? AttackDecision::TooFar : AttackDecision::TakeFirstStep;
    }
    if (c.bLastStepIsPathEnd) return AttackDecision::Nothing;
    return c.bShift ? AttackDecision::TooFar : AttackDecision::TakePath;
}

bool ShouldRequestPickUp(DWORD dwLastId, DWORD dwLastTime, DWORD dwId, DWORD dwNow)
{
    // Only the same item within the interval is held back; another id passes at once. The unsigned
    // difference survives a tick wrap: last 0xFFFFFFF0 and now 0x10 give 32 ms.
    return !(dwId == dwLastId && dwNow - dwLastTime <= PICKUP_REPEAT_MS);
}

// Later rules overwrite earlier ones: hover kind first, then a pending action mode, then monster
// form. A transformed player therefore sees just the attack or normal shape, even while picking a
// target.
int ChooseCursorShape(const CursorInput& in)
{
    int nShape = CURSOR_NORMAL;
    if (!in.bUIPress) {
        switch (in.nHoverKind) {
        case 2: nShape = in.bPkMode ? CURSOR_ATTACK : CURSOR_NORMAL; break;
        case 3: nShape = CURSOR_NPC; break;
        case 4:
        case 9: nShape = CURSOR_ATTACK; break;
        case 5:
        case 6: nShape = CURSOR_MAP_OBJECT; break;
        case 7: nShape = CURSOR_GROUND_ITEM; break;
        default: break;
        }
    }
    if (in.nActionMode) nShape = CURSOR_PICK_TARGET;
    if (in.bMonsterForm)
        nShape = (in.nHoverKind == 2 || (in.nHoverKind == 4 && in.bShift)) ? CURSOR_ATTACK : CURSOR_NORMAL;
    return nShape;
}

int ViewDistanceStep(float fEyeHeight)
{
    // Truncation toward zero keeps heights less than 30 from the base at step 5. An eye 45 above
    // it gives -1.5, cut to -1, so step 6; 45 below gives step 4.
    return 5 - int(std::trunc((fEyeHeight - ZOOM_BASE_HEIGHT) * -0.033333335f));
}

// Screen rectangle of a land item's label, for hit tests in RenderObjects. It stays empty without
// a camera or graphics, and PointInRect then matches nothing.
RECT LandLabelRect(const LandItemLabel& label)
{
    RECT rc{0, 0, 0, 0};
    if (!g_pCamera || !g_pGraphics) return rc;
    float x = label.m_fX, y = label.m_fY;
    g_pCamera->WorldToScreen(&x, &y, label.m_fZ);
    // The label's height is its text's, measured with the label font as the label draws it.
    SIZE size{label.m_nWidth, 0};
    HDC hDC = nullptr;
    if (g_pGraphics->GetBackBufferDC(&hDC) && hDC) {
        if (HFONT hFont = g_pItemTable ? g_pItemTable->GetLabelFont() : nullptr) SelectObject(hDC, hFont);
        SIZE measured{0, 0};
        GetTextExtentPoint32A(hDC, label.m_szText, int(std::strlen(label.m_szText)), &measured);
        size.cy = measured.cy;
        g_pGraphics->ReleaseBackBufferDC(&hDC);
    }
    // Stacked labels rise 19 pixels each. With a point at (400, 300), width 60, text height 12 and
    // stack 1, the raise is 21 and the rectangle runs from (370, 255) to (430, 273).
    const int nRaise = 19 * label.m_nStack + 2;
    const int nLeft = int(x) - label.m_nWidth / 2;
    return RECT{nLeft, int(y) - size.cy - 12 - nRaise, nLeft + label.m_nWidth, int(y) - 6 - nRaise};
}

// Right and bottom edges are excluded, so rectangles that touch don't both claim a point.
bool PointInRect(const RECT& rc, int nX, int nY) { return nX >= rc.left && nX < rc.right && nY >= rc.top && nY < rc.bottom; }

// Missing config, terrain or map entry counts as combat not allowed.
bool IsCombatAllowedHere()
{
    if (!g_pConfig || !g_pTerrain) return false;
    const MapInfo* pInfo = g_pConfig->GetMapInfo(g_pTerrain->m_bRegion, g_pTerrain->m_bMap);
    return pInfo && pInfo->byCombatAllowed != 0;
}

void ChatNoticeBoth(const char* pszText, COLORREF crColor) { GetNetHost()->AddChatNotice(pszText, crColor); }

CGameScene::CGameScene() : CScene(SCENE_GAME)
{
    // The skill table outlives the scene: a later game scene reuses the loaded table and only
    // resets its levels.
    if (!g_pSkillTable) {
        g_pSkillTable = new CSkillTable();
        g_pSkillTable->Load();
    } else {
        g_pSkillTable->ResetLevels();
    }
    if (g_pGraphics) g_pGraphics->LoadImage("./UI/sys_help.dat", &m_pHelpPicture, nullptr, nullptr, 1, 1);
    if (IDirect3DDevice7* pDevice = Device()) {
        pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    }
    // This light is only prepared here; RenderHud puts it on the device as light 0.
    InitLight(&m_SceneLight, D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f, 1.0f);
    m_SceneLight.dcvAmbient = {0.3f, 0.3f, 0.3f, 1.0f};
    m_SceneLight.dcvDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    if (g_pConfig) g_pConfig->ClearNotice();
}

CGameScene::~CGameScene()
{
    if (m_pHelpPicture) m_pHelpPicture->Release();
    m_pHelpPicture = nullptr;
    m_StatusBar.Release();
    delete g_pMyPlayer;
    // Update and OnKeyDown take a null player as "not in the world", so the pointer must not keep
    // the deleted address.
    g_pMyPlayer = nullptr;
    ClearServerObjects();
    if (g_pTerrain) g_pTerrain->Clear();
    if (g_pMessageBox) g_pMessageBox->Close();
    if (g_pSoundManager) g_pSoundManager->StopAll();
}

void CGameScene::EnterWorld()
{
    m_StatusBar.Load();
    m_Widgets.Create();
    EnterWorldUI(GetUIMainWindow(), g_pTerrain ? g_pTerrain->m_bRegion : 0, g_pTerrain ? g_pTerrain->m_bMap : 0);
}

// Uses g_pMyPlayer unchecked, so it may run only after Update has found a player.
void CGameScene::AdvanceWorld()
{
    if (g_pSceneLighting) {
        g_pSceneLighting->UpdateTransition();
        g_pSceneLighting->LightTerrain();
    }
    g_pMyPlayer->Update();
    if (g_pMapObjectManager) g_pMapObjectManager->Update();
    if (g_pFrustum) g_pFrustum->Update();
    if (g_pObjectManager) {
        g_pObjectManager->UpdateAll();
        g_pObjectManager->UpdateLightingAll();
    }
    if (g_pSkillEffectList) g_pSkillEffectList->UpdateAll();
    if (g_pMonsterEffectList) g_pMonsterEffectList->UpdateAll();
    if (g_pPointEffectList) g_pPointEffectList->UpdateAll();
    if (g_pLightList) g_pLightList->Update();
    if (g_pItemTable) g_pItemTable->UpdateLandItems();
    if (g_pWeather) g_pWeather->Update();
}

int CGameScene::Update()
{
    if (g_pMouse) g_pMouse->UpdatePickRay();
    // While busy, the frame is just the wait animation: the world stands still and the cursor and
    // held actions are left alone.
    if (Busy()) {
        g_pMouse->DrawWaitAnimation();
        return m_nSceneType;
    }
    if (!g_pMyPlayer) {
        // The list is emptied even with no player, so that entries don't carry over into the first
        // real frame.
        if (g_pRenderList) g_pRenderList->Reset();
        return m_nSceneType;
    }
    AdvanceWorld();
    Render();
    if (m_bShowHelp) DrawHelpOverlay();
    UpdateCursor();
    RepeatHeldActions();
    // Reset comes last because RenderObjects walks this list during Render.
    if (g_pRenderList) g_pRenderList->Reset();
    return m_nSceneType;
}

void CGameScene::UpdateCursor()
{
    // A held item id keeps the cursor as it is, and other changes wait out CURSOR_UPDATE_MS.
    if (!g_pMouse || g_pMouse->m_dwHeldId || g_dwFrameTime - g_pMouse->m_dwLastCursorUpdate <= CURSOR_UPDATE_MS) return;
    g_pMouse->m_dwLastCursorUpdate = g_dwFrameTime;
    CursorInput in;
    in.nHoverKind = g_pMouse->m_byHoverKind;
    in.bUIPress = g_pMouse->m_byUIPress != 0;
    in.bPkMode = (g_pMyPlayer->m_wState & STATE_PK_MODE) != 0;
    in.nActionMode = g_pMouse->m_nActionMode;
    in.bMonsterForm = g_pMyPlayer->IsTransformed();
    in.bShift = KeyDown(VK_SHIFT);
    // CURSOR_BLOCKED is left in place here; other code has to end it.
    if (g_pMouse->m_byShape != CURSOR_BLOCKED) g_pMouse->SetShape(ChooseCursorShape(in));
}

void CGameScene::RepeatHeldActions()
{
    if (!g_pMouse) return;
    // Two separate triggers: a held button repeats after HELD_REPEAT_MS, while a locked target
    // calls the action on each frame, with no button or delay needed.
    if ((g_pMouse->m_bLButtonHeld && g_dwFrameTime - g_pMouse->m_dwLastLeftAction > HELD_REPEAT_MS) ||
        g_pMouse->m_dwLeftLockTarget)
        DoLeftAction();
    if ((g_pMouse->m_bRButtonHeld && g_dwFrameTime - g_pMouse->m_dwLastRightAction > HELD_REPEAT_MS) ||
        g_pMouse->m_dwRightLockTarget)
        DoRightAction();
}

void CGameScene::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice) return;
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (pDevice->BeginScene() == D3D_OK) {
        // With no fade, overhead text is drawn early, beneath the hover label and damage numbers.
        // During a fade it is drawn after the fade layer instead, so the fade doesn't cover it.
        const bool bNoFade = g_pSceneLighting && g_pSceneLighting->m_nScreenFadeMode == SF_OFF;
        if (g_pTerrain) g_pTerrain->Render(pDevice);
        if (g_pObjectManager) g_pObjectManager->RenderShadows();
        RenderObjects();
        if (g_pWeather) g_pWeather->Render();
        if (g_pUIRoomMng) g_pUIRoomMng->Render();
        if (bNoFade && g_pOverheadTextList) g_pOverheadTextList->Render();
        DrawHoverLabel();
        if (g_pDamageManager) {
            g_pDamageManager->BeginRender();
            g_pDamageManager->Render();
            g_pDamageManager->EndRender();
        }
        if (!bNoFade && g_pSceneLighting) {
            g_pSceneLighting->RenderScreenFade();
            if (g_pOverheadTextList) g_pOverheadTextList->Render();
        }
        RenderHud();
        if (g_pTerrain) g_pTerrain->RenderBanner();
        if (g_pMessageBox) g_pMessageBox->Render();
        pDevice->EndScene();
    }
    if (KeyDown(VK_MENU) && g_pItemTable) g_pItemTable->RenderLandItemLabels();
    if (g_bShowDebugInfo && g_pGraphics && g_pTerrain) {
        // Cells are numbered row by row: with a width of 256, cell 515 is X 3, Y 2. The minimum of
        // 1 prevents a division by zero when the width is 0.
        const int nCell = g_pTerrain->m_nPickedCell, nWidth = std::max(1, int(g_pTerrain->m_nCellWidth));
        g_pGraphics->PrintText(g_pGraphics->GetBackBuffer(), 202, 0, 0x00FF00, 0xFF0000, " [Pick Pos] X:%d  Y:%d ",
                               nCell % nWidth, nCell / nWidth);
    }
    if (g_pConfig) PutsHan(g_pConfig);
}

void CGameScene::RenderObjects()
{
    if (g_pRenderList && g_pRenderList->GetCount() > 0) {
        if (g_pMouse) {
            g_pMouse->m_dwHoverId = 0;
            g_pMouse->m_byHoverKind = 0;
        }
        // Two passes, so that each object has been hit-tested before the first one draws.
        for (int n = g_pRenderList->GetHead(); n >= 0; n = g_pRenderList->GetNext(n)) g_pRenderList->GetObject(n)->HitTest();
        for (int n = g_pRenderList->GetHead(); n >= 0; n = g_pRenderList->GetNext(n)) g_pRenderList->GetObject(n)->Render();
    }
    if (!g_pItemTable) return;
    CLandItemLabels& labels = g_pItemTable->m_LandItemLabels;
    labels.m_nHoveredId = LAND_LABEL_NO_HOVER;
    // Labels can be hovered only while Alt is held. The first match in list order wins and
    // replaces an object hit above, so the cursor treats the spot as a ground item (kind 7).
    if (!KeyDown(VK_MENU) || !g_pMouse) return;
    int nX = 0, nY = 0;
    g_pMouse->GetPosition(&nX, &nY);
    for (size_t i = 0; i < labels.GetCount(); ++i) {
        const LandItemLabel& label = labels.Get(i);
        if (!PointInRect(LandLabelRect(label), nX, nY)) continue;
        labels.m_nHoveredId = label.m_nItemId;
        g_pMouse->m_dwHoverId = DWORD(label.m_nItemId);
        g_pMouse->m_byHoverKind = 7;
        return;
    }
}

// The kind selects which manager the id is looked up in; an id no longer found there simply draws
// nothing.
void CGameScene::DrawHoverLabel()
{
    if (!g_pMouse) return;
    const DWORD dwId = g_pMouse->m_dwHoverId;
    switch (g_pMouse->m_byHoverKind) {
    case 1: case 2: case 3: case 4: case 9:
        if (g_pObjectManager)
            if (CGameObject* pObject = g_pObjectManager->FindObject(int32_t(dwId))) pObject->DrawLabel();
        break;
    case 5: case 6:
        if (g_pMapObjectManager)
            if (CModelMapObject* pMapObject = g_pMapObjectManager->FindObject(g_pMouse->m_byHoverKind, dwId))
                pMapObject->DrawLabel();
        break;
    case 7:
        // With Alt held, Render draws the land item labels itself, so the single name is skipped.
        if (!KeyDown(VK_MENU) && g_pItemTable)
            if (CItem* pItem = g_pItemTable->FindLandItem(dwId)) pItem->LandItemNameDisplay();
        break;
    default: break;
    }
}

// Draws the interface with depth testing off and camera preset 1. Render has already checked the
// device. Depth test, world matrix and preset 0 are put back before the status bar, but the light
// and ambient changes are not undone here.
void CGameScene::RenderHud()
{
    IDirect3DDevice7* pDevice = Device();
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    if (g_pCamera) g_pCamera->ApplyPreset(pDevice, 1);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFF);
    pDevice->LightEnable(1, FALSE);
    pDevice->SetLight(0, &m_SceneLight);
    pDevice->LightEnable(0, TRUE);
    if (g_pUIWndMng) g_pUIWndMng->Render();
    m_Widgets.RenderAll();
    if (g_pUIParty) g_pUIParty->RenderFaces();
    // Seam: the current-skill icon and the guild mark are drawn here by their own work.
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    if (g_pCamera) g_pCamera->ApplyPreset(pDevice, 0);
    if (g_pUIWndMng && !g_pUIWndMng->m_bMainPanelShown) {
        // With the main panel hidden the reduced panel stands in; a dead character shows none.
        const StatusBarValues v = CStatusBar::OwnValues();
        if (v.bDeadWithoutForm)
            m_StatusBar.UpdateExperience(v, false);
        else
            m_StatusBar.RenderCompact(v);
    }
    m_StatusBar.Render();
}

// Update calls this after Render has ended the scene, so the picture lies over the finished frame.
// Esc clears the flag that shows it.
void CGameScene::DrawHelpOverlay()
{
    RECT rc{0, 0, 800, 600};
    if (g_pGraphics) g_pGraphics->BltFast(114, 84, m_pHelpPicture, &rc, 1);
}

void CGameScene::ApplyZoomStep()
{
    if (!g_pCamera) return;
    // The offset is derived from the eye's height over its target, so the eye must be moved before
    // this call. The view step below uses the eye's absolute height instead.
    g_pCamera->m_fZoomOffset = g_pCamera->m_vEye.y - g_pCamera->m_vTarget.y - ZOOM_BASE_HEIGHT;
    if (IDirect3DDevice7* pDevice = Device()) g_pCamera->Apply(pDevice);
    const int nStep = ViewDistanceStep(g_pCamera->m_vEye.y);
    // Terrain and map objects get the same step so that their view distances change together.
    if (g_pTerrain) g_pTerrain->m_bViewStep = uint8_t(nStep);
    if (g_pMapObjectManager) g_pMapObjectManager->m_bViewStep = uint8_t(nStep);
}

void CGameScene::Zoom(int nDirection)
{
    if (!g_pCamera) return;
    const float fOffset = g_pCamera->m_fZoomOffset;
    // The limit is tested on the offset after the step; a step that would pass it is dropped
    // whole, not shortened. Height and depth change by equal amounts, moving the eye along a
    // 45-degree line: negative comes nearer, positive goes away.
    if (nDirection < 0 && fOffset - ZOOM_STEP >= ZOOM_MIN) {
        g_pCamera->m_vEye.y -= ZOOM_STEP;
        g_pCamera->m_vEye.z += ZOOM_STEP;
    } else if (nDirection > 0 && fOffset + ZOOM_STEP <= ZOOM_MAX) {
        g_pCamera->m_vEye.y += ZOOM_STEP;
        g_pCamera->m_vEye.z -= ZOOM_STEP;
    }
    ApplyZoomStep();
}

void CGameScene::OnKeyDown(HWND hWnd, WPARAM wVirtKey, int nDown, int nRepeat, UINT nFlags)
{
    if (g_bScreenShotRequest || Busy() || !g_pMyPlayer) return;
    const int nKey = int(wVirtKey);
    // An open message box swallows the keyboard: Enter closes it and keeps its result, and other
    // keys are dropped before they reach the game or the UI. Result 2 ends the program through a
    // posted WM_DESTROY.
    if (g_pMessageBox && g_pMessageBox->IsVisible()) {
        if (nKey != VK_ENTER_KEY) return;
        if (g_pSoundManager) g_pSoundManager->PlayEffect(UI_SOUND_CLICK);
        m_byMessageBoxResult = BYTE(g_pMessageBox->Close());
        if (m_byMessageBoxResult == 2) GetNetHost()->PostWindowMessage(WM_DESTROY, 0, 0);
        return;
    }
    switch (nKey) {
    case VK_TAB_KEY: g_pMyPlayer->m_wState ^= GOSTATE_RUNNING; break;
    case VK_ESC_KEY: m_bShowHelp = 0; break;
    case VK_B_KEY: SendAttackModeMsg(); break;
    case VK_ADD_KEY:
        Zoom(-1);
        if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
        break;
    case VK_SUBTRACT_KEY:
        Zoom(1);
        if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
        break;
    case VK_F11_KEY:
        if (g_pUIWndMng) g_pUIWndMng->m_SysChat.SaveLog();
        break;
    case VK_F12_KEY: g_bScreenShotRequest = 1; break;
    case VK_GRAVE_KEY: m_Widgets.m_TensionBtn.OnLButtonUp(0, 0); break;
    default: break;
    }
    // Keys handled in the switch are passed on as well, so a UI binding on one of them would act
    // in addition.
    if (g_pUIWndMng) g_pUIWndMng->OnKeyDown(nKey);
    (void)hWnd, (void)nDown, (void)nRepeat, (void)nFlags;
}

LRESULT CGameScene::OnMouseWheel(HWND, UINT nWheel)
{
    if (Busy()) return 0;
    // The delta is expected in the low 16 bits and is signed: 0xFF88 becomes -120 and zooms out,
    // 120 zooms in.
    const int16_t sDelta = int16_t(nWheel & 0xFFFF);
    if (g_pUIWndMng) {
        g_pUIWndMng->OnMouseWheel(sDelta);
        // The UI gets the wheel first; if the hovered window scrolls with it, the camera stays
        // put.
        if (g_pUIWndMng->HoveredScrollsWithWheel()) return 0;
    }
    Zoom(sDelta <= 0 ? 1 : -1);
    if (g_pFrustum) g_pFrustum->UpdateFromView();
    if (g_pTerrain) g_pTerrain->UpdateVisibleArea();
    return 0;
}
