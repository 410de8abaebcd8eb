/*
 * Runs the character selection screen: the account's characters stand as animated previews, one of
 * which can be selected, started or deleted, and a create mode builds a new character from gender,
 * class and name. Update runs once a frame, draws through Render, and hands over to the world when
 * the account info reports the join as ready. Mouse and Enter handlers change the selection, the
 * mode or the waiting state and send the requests. g_byCreateMode decides which panel is drawn and
 * which buttons act. Slot values count from 1, with 0 for none, while the account's slot array
 * counts from 0.
 */
#include "shell/scenes/CharSelectScene.h"

#include "fx/engine/MapObjectEffect.h"
#include "fx/point/PointEffect.h"
#include "net/characterlist.h"
#include "net/loginroad.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/app/Startup.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneModel.h"
#include "shell/hud/ControlManager.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/LoadingScene.h"
#include "shell/scenes/PreGameScene.h"
#include "world/items/ItemTable.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OtherPlayer.h"

#include <cstring>
#include <string>

BYTE g_byCreateMode = 0;
int g_nCreateGender = 0;
int g_nCreateClass = 0;

namespace {

constexpr const char* SCENE_MODEL_FILE = "Character.scn";
constexpr BYTE BOX_OK = 1;
constexpr BYTE BOX_YES_NO = 2;
constexpr int SOUND_AMBIENT = 482;
constexpr int SOUND_SELECT_BASE = 484;  // + the preview's model kind
constexpr int SOUND_PRESS = PREGAME_SOUND_PRESS;
constexpr int MARKER_TYPE = 11;
constexpr int NAME_FIELD_LIMIT = 20;
constexpr float CLOUD_STEP = 10.0f;
constexpr DWORD CLOUD_STEP_MS = 10;
constexpr DWORD FLICKER_STEP_MS = 50;
constexpr DWORD CLOUD_BLEND_FACTOR = 0xC8000000;
constexpr int FLICKER_LIGHT = 0;

// Stored as x, height, z and indexed by slot value minus 1. SetPosition takes x, z, height, so the
// last two are swapped at the call.
const D3DVECTOR PREVIEW_POSITIONS[ACCOUNT_SLOT_COUNT] = {
    {30.305f, 421.68f, 151.165f}, {-107.94f, 409.428f, 49.051f}, {141.631f, 409.428f, 70.026f}};
const D3DVECTOR CAMERA_EYE = {-160.4f, 684.743f, -875.0f};
const D3DVECTOR CAMERA_TARGET = {66.425f, 423.698f, 627.324f};
const D3DVECTOR CREATE_EYE = {1000, 135, -1200};
const D3DVECTOR CREATE_TARGET = {500, 145, -70};
const D3DVECTOR CREATE_POSITION = {884, 65, -420};
const D3DVECTOR WORLD_EYE = {1251, 255, -1688};
const D3DVECTOR WORLD_TARGET = {1137, 99, -1070};

struct BUTTONDEF {
    const char* pszName;
    int nX, nY;
    int bShown;
};
// The row number is the button id, so the rows must keep the order of the CHARSEL_BUTTON ids. The
// first four belong to selecting and start shown; the others appear in create mode.
constexpr BUTTONDEF kButtons[CHARSEL_BUTTON_COUNT] = {
    {"StartGame", 825, 455, 1}, {"Delete", 64, 533, 1},  {"New", 64, 455, 1},      {"Return", 825, 533, 1},
    {"Man", 373, 261, 0},       {"Woman", 512, 261, 0},  {"Class_W", 300, 401, 0}, {"Class_R", 439, 401, 0},
    {"Class_M", 578, 401, 0},   {"Confirm", 64, 472, 0}, {"Cancel", 64, 542, 0},
};
constexpr int BUTTON_WIDTH = 138;
constexpr int BUTTON_HEIGHT = 34;

// The default gear of each class shown on the create preview, and its equipment slots.
constexpr WORD kClassItems[3][4] = {
    {0x2DC1, 0x8101, 0xAF81, 0x1B40},
    {0x3D41, 0x9081, 0xBD81, 0xDFC0},
    {0x4CC1, 0xA001, 0xCB81, 0xC440},
};

// The animation of the preview's model each preview motion plays.
constexpr int kMotionAnimations[6] = {ANIM_IDLE, ANIM_IDLE2, ANIM_IDLE2, ANIM_IDLE2, ANIM_IDLE2, ANIM_IDLE};

// The constructor loads and the destructor releases through this one table, so a picture added
// here gets both.
constexpr PREGAMEPICTURE<CCharSelectScene> kPictures[] = {
    {&CCharSelectScene::m_pSelectPlane, ".\\Interface\\SelectPlane.dat"},
    {&CCharSelectScene::m_pCharacterPlane, ".\\Interface\\CharacterPlane.dat"},
    {&CCharSelectScene::m_pKindImage, ".\\Interface\\Kind_Human.dat"},
    {&CCharSelectScene::m_pTopFrame, ".\\Interface\\Frame_up.dat"},
    {&CCharSelectScene::m_pBottomFrame, ".\\Interface\\Frame_down.dat"},
};

// Null for slot value 0, a value out of range, missing account info or a slot without a character
// id. Callers use it as the test for a usable selection.
const CharacterSlot* SlotOf(int nSlotValue)
{
    if (!g_pAccountInfo || nSlotValue < 1 || nSlotValue > ACCOUNT_SLOT_COUNT) return nullptr;
    const CharacterSlot& slot = g_pAccountInfo->m_aSlots[nSlotValue - 1];
    return slot.dwCharacterId ? &slot : nullptr;
}

bool IsUnsafeNameByte(unsigned char c)
{
    // The control range must be tested first: strchr would also find the terminator for a zero
    // byte. Bytes above 0x7F pass here, and the second byte of a CP949 character is a letter or
    // above 0x80, so no Korean syllable is mistaken for one of these signs.
    return c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

void SetLights(IDirect3DDevice7* pDevice, std::initializer_list<std::pair<DWORD, BOOL>> lights)
{
    for (const auto& [nLight, bOn] : lights) pDevice->LightEnable(nLight, bOn);
}

}  // namespace

// Returns the message lines of the refusal's title and text, or {0, 0} for a good name. The order
// of the tests picks the message: "a b" gives 53 and 54, "a[b" gives 55 and 56, and "a[ b" also
// gives 55 and 56 because the bracket comes first.
NAMECHECK CheckNameText(const char* pszName)
{
    if (!pszName || !pszName[0]) return {59, 60};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p; ++p) {
        if (*p == ' ') return {53, 54};
        if (*p == '[' || *p == ']') return {55, 56};
    }
    // Bytes a file name may not hold are special characters too (the name names the character's
    // layout and list files).
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p; ++p)
        if (IsUnsafeNameByte(*p)) return {57, 58};
    // What is left must be ASCII or a complete Hangul syllable, U+AC00 to U+D7A3. A single jamo
    // such as U+3131 or a Chinese character converts well but is refused here.
    std::u16string wide;
    if (!Cp949ToUtf16(pszName, wide)) return {57, 58};
    for (char16_t c : wide)
        if (!(c < 0x80 || (c >= 0xAC00 && c <= 0xD7A3))) return {57, 58};
    return {0, 0};
}

// Gives the lasting motion that follows a passing one once its animation has played out. A lasting
// motion gives itself, which makes it loop.
int SettledMotion(int nMotion)
{
    switch (nMotion) {
    case PREVIEW_STAND:
    case PREVIEW_DESELECT: return PREVIEW_STAND;
    case PREVIEW_HOVER:
    case PREVIEW_HOVERED: return PREVIEW_HOVERED;
    case PREVIEW_SELECT:
    case PREVIEW_SELECTED: return PREVIEW_SELECTED;
    default: return nMotion;
    }
}

// ---- construction -----------------------------------------------------------------------------

CCharSelectScene::CCharSelectScene() : CScene(SCENE_CHAR_SELECT)
{
    g_byCreateMode = 0;
    g_nCreateGender = 0;
    g_nCreateClass = 0;
    m_dwCreateClock = g_dwFrameTime;
    m_dwLastCloudStep = m_dwLastFlickerStep = g_dwFrameTime;
    // Filled here but not yet set on the device: DrawCreatePreview puts it in place of light 0
    // while it draws.
    InitLight(&m_SceneLight, D3DLIGHT_DIRECTIONAL, 0, 0, 0);
    m_SceneLight.dvDirection = {0, -1, 1};
    m_SceneLight.dcvAmbient = {0.6f, 0.6f, 0.6f, 0};
    m_SceneLight.dcvDiffuse = {1, 1, 1, 0};

    IDirect3DDevice7* pDevice = PreGameDevice();
    if (pDevice && g_pCamera) {
        g_pCamera->SetProjection(pDevice, 31.0f, 10.0f, 30000.0f);
        g_pCamera->SetView(pDevice, CAMERA_EYE, CAMERA_TARGET);
    }
    PreGameLoadPictures(*this, kPictures);
    if (pDevice) {
        const DeviceInfo* pInfo = GetDeviceInfo(-1);
        // Without device information the capabilities count as 0 and neither light is set up.
        const DWORD dwCaps = pInfo ? pInfo->ddDesc.dwVertexProcessingCaps : 0;
        if (dwCaps & D3DVTXPCAPS_POSITIONALLIGHTS) {
            D3DLIGHT7 light;
            InitLight(&light, D3DLIGHT_POINT, 56.967f, 553.7f, 7.582f);
            light.dvRange = 985;
            light.dvAttenuation0 = 0.7f;
            light.dvAttenuation1 = 3.47e-6f;
            light.dvAttenuation2 = 8.1e-6f;
            light.dcvDiffuse = {0.8f, 1.0f, 0.6f, 0};
            pDevice->SetLight(0, &light);
            pDevice->LightEnable(0, TRUE);
        }
        if (dwCaps & D3DVTXPCAPS_DIRECTIONALLIGHTS) {
            D3DLIGHT7 light;
            InitLight(&light, D3DLIGHT_DIRECTIONAL, 0, 0, 0);
            light.dvDirection = {0, -1, 1};
            light.dcvAmbient = {0.3f, 0.3f, 0.3f, 0};
            pDevice->SetLight(1, &light);
            // Light 1 starts switched off; DrawPreviews exchanges it with light 0 for the shadows.
            pDevice->LightEnable(1, FALSE);
        }
        pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
        pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x403030);
        // Point sampling holds for this scene; the destructor goes back to linear filtering.
        pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    }

    m_pSceneModel = new CSceneModel;
    if (!m_pSceneModel->Load(SCENE_MODEL_FILE)) WriteLog(nullptr, 1, "%s cannot be opened.\n", SCENE_MODEL_FILE);
    // The previews must have their places before the marker is set below, since PlaceMarker copies
    // the preview's position.
    ArrangeCharacters();
    for (int nId = 0; nId < CHARSEL_BUTTON_COUNT; ++nId) {
        const BUTTONDEF& def = kButtons[nId];
        PreGameAddButton(def.pszName, nId, def.nX, def.nY, BUTTON_WIDTH, BUTTON_HEIGHT, nId <= CHARSEL_BUTTON_NEW,
                         def.bShown);
    }
    EnableButtons();

    // Four quads side by side, each 4700 wide and starting where the one before ends: the first
    // runs from -3418 to 1282, the second from 1282 to 5982. The textures are loaded afterwards
    // because the assignment replaces the whole quad.
    for (int k = 0; k < 4; ++k)
        m_aCloudQuads[k] = PreGameMakeQuad(4700.0f * float(k) - 3418, 4700.0f * float(k) + 1282, 2538, -2162, 14000);
    PreGameLoadCloudTextures(m_aCloudQuads);
    m_pMapObjectEffect = new CMapObjectEffect;
    m_pMapObjectEffect->Init(10000, 30.305f, 325.68f, 10.165f);
    PreGameClearNotice();

    // The first filled slot starts selected.
    for (int nSlot = 1; nSlot <= ACCOUNT_SLOT_COUNT && !m_nSelectedSlot; ++nSlot)
        if (SlotOf(nSlot)) m_nSelectedSlot = nSlot;
    // With no filled slot the selection stays 0 and GetPreview returns null, so there is neither
    // marker nor greeting sound.
    if (CPlayer* pPreview = GetPreview(m_nSelectedSlot)) {
        SetMotion(pPreview, PREVIEW_SELECT);
        PlaceMarker();
        PreGamePlaySound(SOUND_SELECT_BASE + pPreview->m_bKind);
    }
    if (g_pSoundManager) g_pSoundManager->PlayReservedChannel(SOUND_AMBIENT, 0, 0, 45, 64, SOUNDTABLE_EFFECT);
}

CCharSelectScene::~CCharSelectScene()
{
    if (g_pSoundManager) g_pSoundManager->StopChannel(SOUND_RESERVED_CHANNEL);
    if (IDirect3DDevice7* pDevice = PreGameDevice()) {
        // DrawClouds leaves light 2 on at the end of a frame, so it is switched off here along
        // with light 1.
        SetLights(pDevice, {{1, FALSE}, {2, FALSE}});
        pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    }
    delete m_pSceneModel;
    if (g_pControlManager) {
        // The controls belong to the global control manager and would outlive the scene, so they
        // are removed by id. The name field goes too, as the scene can end in create mode.
        for (int nId = 0; nId < CHARSEL_BUTTON_COUNT; ++nId) g_pControlManager->RemoveButton(nId);
        g_pControlManager->RemoveEdit(CHARSEL_EDIT_NAME);
    }
    PreGameReleasePictures(*this, kPictures);
    for (LOGINQUAD& q : m_aCloudQuads) PreGameReleaseSurface(q.pTexture);
    RemoveSelectionMarker();
    PreGameDeleteEffect(m_pMapObjectEffect);
    if (g_pMessageBox) g_pMessageBox->Close();
    g_byCreateMode = 0;
}

// ---- previews ---------------------------------------------------------------------------------

CPlayer* CCharSelectScene::GetPreview(int nSlotValue)
{
    // The previews are players of the object manager with the slot value as their id. Null is a
    // normal result for an empty slot, and SetMotion accepts it.
    if (!g_pObjectManager || nSlotValue < 1 || nSlotValue > ACCOUNT_SLOT_COUNT) return nullptr;
    // Players of the object manager are always players.
    return static_cast<CPlayer*>(g_pObjectManager->FindPlayer(nSlotValue));
}

// Resets the scene's own state and leaves the motions of the previews as they are.
void CCharSelectScene::ClearSelection()
{
    m_nSelectedSlot = 0;
    m_nHoveredSlot = 0;
    RemoveSelectionMarker();
}

void CCharSelectScene::RemoveSelectionMarker()
{
    PreGameDeleteEffect(m_pMarker);
}

// Replaces the old marker. The position is read once, so the marker has to be placed again after a
// preview is moved, as ArrangeCharacters does. Without a selected preview the old marker still
// goes and no new one is made.
void CCharSelectScene::PlaceMarker()
{
    RemoveSelectionMarker();
    CPlayer* pPreview = GetPreview(m_nSelectedSlot);
    if (!pPreview) return;
    m_pMarker = new CPointEffect;
    m_pMarker->Init(MARKER_TYPE, pPreview->GetX(), pPreview->GetHeight(), pPreview->GetZ(), 0, 0, 0, 0);
}

// Puts the previews in their places and, if one is selected, starts its motion, marker and sound
// afresh. An empty slot keeps its place free; the others do not move up.
void CCharSelectScene::ArrangeCharacters()
{
    for (int nSlot = 1; nSlot <= ACCOUNT_SLOT_COUNT; ++nSlot)
        if (CPlayer* pPreview = GetPreview(nSlot)) {
            const D3DVECTOR& at = PREVIEW_POSITIONS[nSlot - 1];
            pPreview->SetPosition(at.x, at.z, at.y);
        }
    CPlayer* pSelected = GetPreview(m_nSelectedSlot);
    if (!pSelected) return;
    SetMotion(pSelected, PREVIEW_SELECT);
    PlaceMarker();
    PreGamePlaySound(SOUND_SELECT_BASE + pSelected->m_bKind);
}

// Starts a motion from its first frame. A null preview or a motion out of range is ignored, so
// callers can pass GetPreview's result unchecked. The upper bound relies on PREVIEW_DESELECT being
// the last motion, and kMotionAnimations needs an entry for each.
void CCharSelectScene::SetMotion(CPlayer* pPreview, int nMotion)
{
    if (!pPreview || nMotion < 0 || nMotion > PREVIEW_DESELECT) return;
    if (pPreview->m_bCurFrame != 0 || pPreview->m_bPendingAction != nMotion) {
        const int nAnimation = kMotionAnimations[nMotion];
        // Several motions share an animation, so the skin cache is switched when the animation
        // itself differs and not at each change of motion.
        if (nAnimation != pPreview->m_wAnimationId) {
            pPreview->m_SkinCache.SelectAnimation(nAnimation);
            pPreview->m_wAnimationId = uint16_t(nAnimation);
        }
    }
    pPreview->m_bCurFrame = 0;
    // A preview does no action of its own: its pending-action byte carries the preview motion.
    pPreview->m_bPendingAction = uint8_t(nMotion);
    // AnimatePreview counts frames from this time, so it must be reset together with the frame.
    pPreview->m_dwAnimationStart = g_dwFrameTime;
}

void CCharSelectScene::SettleMotion(CPlayer* pPreview)
{
    SetMotion(pPreview, SettledMotion(pPreview->m_bPendingAction));
}

void CCharSelectScene::AnimatePreview(CPlayer* pPreview)
{
    // Queued before the clip is looked at, so a preview without a usable clip is still put on the
    // list, just not animated.
    if (g_pRenderList) g_pRenderList->Insert(pPreview);
    const CharacterModel* pModel = pPreview->GetModel();
    const AnimationClip* pClip = pModel ? pModel->GetClip(pPreview->m_wAnimationId) : nullptr;
    if (!pClip || !pClip->m_bFrameCount || !pClip->m_dwDuration) return;
    // A clip of 1000 ms and 30 frames gives 33 ms a frame, so frame 30 is reached after 990 ms and
    // the motion settles. The minimum of 1 keeps the next division valid when a clip has more
    // frames than milliseconds.
    const DWORD dwFrameMs = std::max<DWORD>(1, pClip->m_dwDuration / pClip->m_bFrameCount);
    DWORD dwFrame = (g_dwFrameTime - pPreview->m_dwAnimationStart) / dwFrameMs;
    if (dwFrame >= pClip->m_bFrameCount) {
        SettleMotion(pPreview);
        dwFrame = 0;
    }
    // After settling, m_bCurFrame is already 0, so the test for a missing frame alone decides
    // whether the skin is built.
    if (dwFrame != pPreview->m_bCurFrame || pPreview->m_SkinCache.IsFrameMissing(int(dwFrame))) {
        pPreview->m_bCurFrame = uint8_t(dwFrame);
        pPreview->BuildSkinFrame();
    }
}

// Updates the hover motions, then animates and queues the previews. Hovering is skipped in create
// mode, but the animation goes on there because the previews are still drawn behind the panel.
void CCharSelectScene::UpdatePreviews()
{
    if (!g_byCreateMode && g_pMouse) {
        for (int nSlot = 1; nSlot <= ACCOUNT_SLOT_COUNT; ++nSlot) {
            CPlayer* pPreview = GetPreview(nSlot);
            // The selected preview keeps its own motion and takes no part in hovering.
            if (!pPreview || nSlot == m_nSelectedSlot) continue;
            const bool bHit = CObjectManager::HitTestBox(pPreview->m_vWorldBox) != 0;
            if (bHit && nSlot != m_nHoveredSlot) {
                // With nothing hovered before, the slot is 0, GetPreview gives null and SetMotion
                // does nothing.
                SetMotion(GetPreview(m_nHoveredSlot), PREVIEW_STAND);
                SetMotion(pPreview, PREVIEW_HOVER);
                m_nHoveredSlot = nSlot;
            } else if (!bHit && nSlot == m_nHoveredSlot) {
                SetMotion(pPreview, PREVIEW_STAND);
                m_nHoveredSlot = 0;
            }
        }
    }
    for (int nSlot = 1; nSlot <= ACCOUNT_SLOT_COUNT; ++nSlot)
        if (CPlayer* pPreview = GetPreview(nSlot)) AnimatePreview(pPreview);
}

// Draws the shadows first and the figures over them. The shadows are blended without a depth test
// under light 1 instead of light 0; depth test and lights are then put back for the render list,
// which UpdatePreviews must have filled earlier in the frame.
void CCharSelectScene::DrawPreviews()
{
    IDirect3DDevice7* pDevice = PreGameDevice();
    if (!pDevice) return;
    PreGameSetBaseMaterial(pDevice);
    SetLights(pDevice, {{0, FALSE}, {1, TRUE}});
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    pDevice->SetTexture(0, nullptr);
    for (int nSlot = 1; nSlot <= ACCOUNT_SLOT_COUNT; ++nSlot)
        if (CPlayer* pPreview = GetPreview(nSlot)) pPreview->RenderShadow();
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
    SetLights(pDevice, {{0, TRUE}, {1, FALSE}});
    PreGameDrawRenderList();
}

void CCharSelectScene::DrawClouds()
{
    // Scrolling follows the clock and not the frame rate, and goes on even when there is no device
    // to draw with.
    if (PreGameStepDue(&m_dwLastCloudStep, CLOUD_STEP_MS)) {
        PreGameScrollClouds({m_aCloudQuads, m_fCloudWidth, &m_fCloudScroll, &m_nFirstCloud, &m_nEndCloud}, CLOUD_STEP);
    }
    IDirect3DDevice7* pDevice = PreGameDevice();
    if (!pDevice) return;
    PreGameSetBaseMaterial(pDevice);
    SetLights(pDevice, {{0, FALSE}, {2, FALSE}});
    // With lights 0 and 2 off, full white ambient lights the clouds evenly. The scene's 0x403030
    // has to come back afterwards, or everything drawn later would be too bright.
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFF);
    if (g_pCamera) pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_pCamera->m_matSpare);
    // Source alpha with a destination factor of one adds the clouds to the picture, so they
    // brighten what is behind them and do not cover it.
    g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, CLOUD_BLEND_FACTOR);
    PreGameDrawQuads(m_aCloudQuads, 4, m_nFirstCloud, m_nEndCloud, m_awStripIndices);
    g_pGraphics->EndAlphaBlend();
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x403030);
    SetLights(pDevice, {{0, TRUE}, {2, TRUE}});
}

// The value and its change are members because the flicker carries on from one step to the next.
// It works on light 0, the one that lights the previews.
void CCharSelectScene::FlickerLight()
{
    if (PreGameStepDue(&m_dwLastFlickerStep, FLICKER_STEP_MS))
        PreGameFlicker(FLICKER_LIGHT, &m_fFlickerValue, &m_fFlickerChange);
}

void CCharSelectScene::BuildCreatePreview()
{
    // The kind holds both choices: classes 0 to 2 for a man, 3 to 5 for a woman, so a woman of
    // class 2 is kind 5. Comparing the kind is therefore enough to notice a change of either.
    const int nKind = g_nCreateGender ? g_nCreateClass + 3 : g_nCreateClass;
    if (!m_pCreatePreview || m_pCreatePreview->m_bKind != nKind) {
        // The create preview is no object of the object manager: the scene owns it.
        m_pCreatePreview = std::make_unique<COtherPlayer>(0, 0, 0, uint8_t(nKind), "");
        m_pCreatePreview->m_bClass = uint8_t(g_nCreateClass);
        m_pCreatePreview->SetPosition(CREATE_POSITION.x, CREATE_POSITION.z, CREATE_POSITION.y);
        m_dwCreateClock = g_dwFrameTime;
        for (WORD wCode : kClassItems[g_nCreateClass]) {
            ItemData data{};
            data.m_wCode = wCode;
            data.m_dwCount = 1;
            CItem item(data);
            const int nCategory = GetItemCategory(wCode);
            // The weapon goes to the right hand, other items to the slot their code gives. A
            // negative slot means the item has no place and is left out.
            const int nSlot = nCategory == ITEM_CAT_WEAPON ? EQUIP_RIGHT_HAND : GetArmourSlot(wCode);
            if (nSlot >= 0) m_pCreatePreview->EquipItem(&item, nSlot, 1);
        }
    }
    const CharacterModel* pModel = m_pCreatePreview->GetModel();
    const AnimationClip* pClip = pModel ? pModel->GetClip(ANIM_IDLE) : nullptr;
    if (pClip && pClip->m_bFrameCount && pClip->m_dwDuration) {
        const DWORD dwFrameMs = std::max<DWORD>(1, pClip->m_dwDuration / pClip->m_bFrameCount);
        // The remainder makes the idle animation loop: at 33 ms a frame and 30 frames, 1000 ms
        // gives frame 30, which wraps to 0. Without a usable clip the last frame stays.
        m_byCreateFrame = BYTE((g_dwFrameTime - m_dwCreateClock) / dwFrameMs % pClip->m_bFrameCount);
    }
    if (m_byCreateFrame != m_pCreatePreview->m_bCurFrame ||
        m_pCreatePreview->m_SkinCache.IsFrameMissing(m_pCreatePreview->m_bCurFrame)) {
        m_pCreatePreview->m_bCurFrame = m_byCreateFrame;
        m_pCreatePreview->BuildSkinFrame();
    }
}

// Draws the create preview with its own light and camera on top of the finished scene and panel,
// then puts the old light 0 and the scene's camera back, since the next frame expects both.
void CCharSelectScene::DrawCreatePreview()
{
    IDirect3DDevice7* pDevice = PreGameDevice();
    if (!pDevice || !m_pCreatePreview || !g_pCamera) return;
    D3DLIGHT7 previous{};
    pDevice->GetLight(0, &previous);
    pDevice->SetLight(0, &m_SceneLight);
    g_pCamera->SetView(pDevice, CREATE_EYE, CREATE_TARGET);
    // The depths left by the scene were made with another view and could hide the figure, so they
    // are cleared; the colours stay.
    pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_pCreatePreview->Render();
    g_pCamera->SetView(pDevice, CAMERA_EYE, CAMERA_TARGET);
    pDevice->SetLight(0, &previous);
}

// ---- frame ------------------------------------------------------------------------------------

void CCharSelectScene::EnableButtons()
{
    // Create mode shows other buttons, so these three are left alone there.
    if (!g_pControlManager || g_byCreateMode) return;
    const int nCount = CountFilledSlots();
    const int bSelected = SlotOf(m_nSelectedSlot) != nullptr;
    g_pControlManager->SetButtonDisabled(CHARSEL_BUTTON_NEW, nCount >= ACCOUNT_SLOT_COUNT);
    // Start and Delete need a selection while some slots are empty. With all slots filled they
    // stay enabled even without one, which is why StartGame and the Delete case look up the slot
    // themselves.
    g_pControlManager->SetButtonDisabled(CHARSEL_BUTTON_START, nCount == 0 || (nCount < ACCOUNT_SLOT_COUNT && !bSelected));
    g_pControlManager->SetButtonDisabled(CHARSEL_BUTTON_DELETE, nCount == 0 || (nCount < ACCOUNT_SLOT_COUNT && !bSelected));
}

int CCharSelectScene::Update()
{
    // Without an answer the wait ends after CHARSEL_WAIT_MS; dropping the notice lets clicks and
    // Enter through again.
    if (m_bWaiting && g_dwFrameTime - m_dwWaitStart > CHARSEL_WAIT_MS) {
        m_bWaiting = 0;
        PreGameClearNotice();
    }
    if (!g_byCreateMode) {
        EnableButtons();
        // The name field belongs to create mode. Checking each frame also removes it when
        // g_byCreateMode was cleared by something other than SetCreateMode.
        if (g_pControlManager && g_pControlManager->FindEdit(CHARSEL_EDIT_NAME))
            g_pControlManager->RemoveEdit(CHARSEL_EDIT_NAME);
    }
    // The pick ray is brought up to date before Render, because the previews are hit-tested in
    // there.
    if (g_pMouse) g_pMouse->UpdatePickRay();
    if (m_pMapObjectEffect) m_pMapObjectEffect->Update();
    if (m_pMarker) m_pMarker->Update();
    Render();
    if (!g_pAccountInfo || !g_pAccountInfo->m_bReady) return 1;

    // The game server accepted the join: into the world. ChangeScene deletes this scene, so
    // nothing of it is touched after that.
    if (IDirect3DDevice7* pDevice = PreGameDevice()) {
        if (g_pCamera) {
            g_pCamera->SetProjection(pDevice, 45.0f, 10.0f, 3000.0f);
            g_pCamera->SetView(pDevice, WORLD_EYE, WORLD_TARGET);
        }
        // DrawClouds switched light 2 on in the frame just drawn; it must not carry over into the
        // world.
        pDevice->LightEnable(2, FALSE);
    }
    JoinGame();
    g_pLoadingScene = new CLoadingScene;
    g_pLoadingScene->Render();
    ChangeScene(SCENE_GAME);
    if (g_pMyPlayer) g_pMyPlayer->SetCell(0, 0);
    if (g_pTerrain) g_pTerrain->ChangeMap(g_pAccountInfo->m_byRegion, g_pAccountInfo->m_byMap);
    g_pLoadingScene->Finish();
    Sleep(LOADING_FINISH_WAIT_MS);
    delete g_pLoadingScene;
    g_pLoadingScene = nullptr;
    // Cleared at the end, or the next visit to this scene would go straight into the world.
    g_pAccountInfo->m_bReady = 0;
    return 1;
}

// Draws from back to front: scene model, previews and clouds in 3-D, then the panel, its text or
// the create preview, and the frames last. UpdatePreviews comes before DrawPreviews because it
// fills the list that the latter draws. If BeginScene fails, the previews are not updated either.
void CCharSelectScene::Render()
{
    IDirect3DDevice7* pDevice = PreGameDevice();
    if (!pDevice) return;
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (SUCCEEDED(pDevice->BeginScene())) {
        if (m_pSceneModel) m_pSceneModel->Render();
        UpdatePreviews();
        DrawPreviews();
        DrawClouds();
        FlickerLight();
        IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer();
        if (g_byCreateMode) {
            RECT rcPlane = {0, 0, 1023, 617};
            g_pGraphics->BltFast(0, 76, m_pCharacterPlane, &rcPlane, 1);
            RECT rcKind = {0, 0, 138, 34};
            g_pGraphics->BltFast(439, 329, m_pKindImage, &rcKind, 0);
            // The panel was copied before this, so the figure stands in front of it.
            BuildCreatePreview();
            DrawCreatePreview();
        } else {
            RECT rcPlane = {0, 0, 1023, 346};
            g_pGraphics->BltFast(0, 338, m_pSelectPlane, &rcPlane, 1);
            if (const CharacterSlot* pSlot = SlotOf(m_nSelectedSlot)) {
                // A region without a name, or a map without an entry below, leaves its field empty
                // but keeps the line.
                const char* pszRegion = pSlot->byRegion < REGION_NAME_COUNT ? g_pszRegionNames[pSlot->byRegion] : "";
                const MapInfo* pMap = g_pConfig ? g_pConfig->GetMapInfo(pSlot->byRegion, pSlot->byMap) : nullptr;
                g_pGraphics->PrintText(pBack, 420, 595, 0xFFFFFF, PRINTTEXT_TRANSPARENT, MessageLine(49), pSlot->szName);
                g_pGraphics->PrintText(pBack, 420, 615, 0xFFFFFF, PRINTTEXT_TRANSPARENT, MessageLine(50),
                                       int(pSlot->byLevel));
                g_pGraphics->PrintText(pBack, 420, 635, 0xFFFFFF, PRINTTEXT_TRANSPARENT, MessageLine(51), pszRegion);
                g_pGraphics->PrintText(pBack, 420, 655, 0xFFFFFF, PRINTTEXT_TRANSPARENT, MessageLine(52),
                                       pMap ? pMap->szDisplayName : "");
            }
        }
        PreGameDrawOverlay(m_pTopFrame, m_pBottomFrame);
        pDevice->EndScene();
    }
    if (g_pConfig) PutsHan(g_pConfig);
}

// ---- input ------------------------------------------------------------------------------------

void CCharSelectScene::ShowBox(int nType, int nTitleLine, const char* pszText, BYTE byId1, BYTE byId2)
{
    // The two ids are the results the box can give back; they arrive in ActOnBoxResult.
    if (g_pMessageBox) g_pMessageBox->Show(nType, MessageLine(nTitleLine), pszText, byId1, byId2);
}

// Carries out a closed box's result. Results 2 and 3 end the program, but 3 and the deletion act
// on a mouse click and not on Enter, so pressing Enter on the deletion question closes it without
// deleting.
void CCharSelectScene::ActOnBoxResult(BYTE byResult, int bByEnter)
{
    m_byMessageBoxResult = byResult;
    if (byResult == 2 || (byResult == 3 && !bByEnter)) {
        PreGamePostDestroy();
    } else if (byResult == CHARSEL_RESULT_DELETE && !bByEnter && g_pAccountInfo) {
        const int nSlot = g_pAccountInfo->m_nDeletionSlot;
        // This slot counts from 0 and was stored when the question was asked, so the answer
        // applies to that character even if the selection has changed.
        if (nSlot >= 0 && nSlot < ACCOUNT_SLOT_COUNT)
            SendDeleteCharacterMsg(g_pAccountInfo->m_aSlots[nSlot].dwCharacterId);
    }
}

void CCharSelectScene::OnMouseMove(HWND, int nX, int nY, WPARAM)
{
    PreGameMouseMove(nX, nY, &m_nLastHoveredButton);
}

void CCharSelectScene::OnLButtonDown(HWND, int, int nX, int nY, WPARAM)
{
    PreGameLButtonDown(nX, nY);
}

// The old preview plays its deselect motion and settles into standing. Clicking the selected
// preview again gives it deselect and then select at once, so its motion starts over, without a
// new marker or sound.
void CCharSelectScene::SelectPreview(int nSlotValue)
{
    SetMotion(GetPreview(m_nSelectedSlot), PREVIEW_DESELECT);
    CPlayer* pPreview = GetPreview(nSlotValue);
    SetMotion(pPreview, PREVIEW_SELECT);
    if (nSlotValue != m_nSelectedSlot && pPreview) {
        m_nSelectedSlot = nSlotValue;
        PlaceMarker();
        PreGamePlaySound(SOUND_SELECT_BASE + pPreview->m_bKind);
    }
    m_nSelectedSlot = nSlotValue;
}

void CCharSelectScene::SetCreateMode(int bOn)
{
    g_byCreateMode = BYTE(bOn ? 1 : 0);
    CControlManager* pControls = g_pControlManager;
    if (pControls) {
        for (int nId = 0; nId < CHARSEL_BUTTON_COUNT; ++nId) {
            const int bCreateButton = nId >= CHARSEL_BUTTON_MAN;
            const int bHeld = bOn && (nId == CHARSEL_BUTTON_MAN || nId == CHARSEL_BUTTON_CLASS_W);
            // bCreateButton is 0 or 1 and is compared with bOn directly, so bOn must be exactly 0
            // or 1. A button is shown when its group matches the mode.
            pControls->SetButtonState(nId, bCreateButton == bOn, bHeld);
            pControls->SetButtonClicked(nId, 0);
        }
    }
    // Must match the two buttons held down above: man is gender 0 and Class_W is class 0.
    g_nCreateGender = 0;
    g_nCreateClass = 0;
    if (bOn) {
        // Dropping the old figure makes BuildCreatePreview start a new one with the default choice
        // and its animation at the beginning.
        m_pCreatePreview.reset();
        if (pControls && pControls->AddEdit(CHARSEL_EDIT_NAME, NAME_FIELD_LIMIT, NAME_FIELD_LIMIT, 395, 192, 221, 33,
                                            416, 206, 1))
            if (HWND hEdit = PreGameEditWindow(CHARSEL_EDIT_NAME)) SetFocus(hEdit);
        return;
    }
    if (pControls) pControls->RemoveEdit(CHARSEL_EDIT_NAME);
    PreGameFocusMainWindow();
}

int CCharSelectScene::CheckName()
{
    char szName[NAME_FIELD_LIMIT] = {};
    PreGameReadField(CHARSEL_EDIT_NAME, szName, sizeof(szName));
    const NAMECHECK check = CheckNameText(szName);
    // A refused name leaves create mode on with the field's text in place, so the player can
    // correct it.
    if (check.nTitleLine) {
        ShowBox(BOX_OK, check.nTitleLine, MessageLine(check.nTextLine), 0);
        return 0;
    }
    PreGameFocusMainWindow();
    // Finds the first empty slot, counted from 0: with slots 0 and 1 taken it stops at 2. Without
    // account info it stops at 0 at once.
    int nSlot = 0;
    while (nSlot < ACCOUNT_SLOT_COUNT && g_pAccountInfo && g_pAccountInfo->m_aSlots[nSlot].dwCharacterId) ++nSlot;
    if (nSlot == ACCOUNT_SLOT_COUNT) nSlot = 0;
    SendCreateCharacterMsg(g_nCreateGender, g_nCreateClass, 0, 0, nSlot, szName,
                           g_pAccountInfo ? g_pAccountInfo->m_dwLoginTicket : 0);
    // Must follow the message, because leaving create mode resets gender and class to 0.
    SetCreateMode(0);
    return 1;
}

// Asks the server to start the selected character. The message lines come from the caller, as the
// button and Enter use different ones. Nothing happens without a filled slot.
void CCharSelectScene::StartGame(int nRefusalTitle, int nRefusalText, int nNoticeLine)
{
    const CharacterSlot* pSlot = SlotOf(m_nSelectedSlot);
    if (!pSlot || !g_pAccountInfo) return;
    g_pAccountInfo->m_byRegion = pSlot->byRegion;
    g_pAccountInfo->m_byMap = pSlot->byMap;
    // The limit itself is refused: with a limit of 50, a value of 49 passes and 50 does not.
    if (pSlot->wStartValue >= g_pAccountInfo->m_wStartLimit) {
        ShowBox(BOX_OK, nRefusalTitle, MessageLine(nRefusalText), 6);
        return;
    }
    // Blocks a second request until the wait times out in Update or the scene ends.
    m_bWaiting = 1;
    m_dwWaitStart = g_dwFrameTime;
    PreGameSetNoticeLine(nNoticeLine);
    g_pAccountInfo->m_bySelectedSlot = BYTE(m_nSelectedSlot);
    SendSelectCharacterMsg();
}

// Handles a release in order of priority: a notice swallows it, an open box takes it next, then
// the hovered preview and the buttons. The clicked marks are cleared on the way out, so one click
// acts once.
void CCharSelectScene::OnLButtonUp(HWND, int nX, int nY, WPARAM)
{
    CControlManager* pControls = g_pControlManager;
    auto clearClicks = [] { PreGameClearClicks(CHARSEL_BUTTON_COUNT); };
    if (PreGameNoticeShown()) return clearClicks();
    if (PreGameBoxOpen()) {
        clearClicks();
        ActOnBoxResult(BYTE(g_pMessageBox->OnLButtonUp(nX, nY)), 0);
        return;
    }
    if (!g_byCreateMode && m_nHoveredSlot) {
        SelectPreview(m_nHoveredSlot);
        // UpdatePreviews skips the selected slot and would not clear it as hovered. Left set, the
        // next preview to be hovered would put the selected one back to standing.
        m_nHoveredSlot = 0;
    }
    if (!pControls) return;
    // A button pressed but released away from the buttons must not act, so its click is dropped
    // before it is read.
    if (pControls->GetHoveredButton() == -1) clearClicks();
    const int nButton = pControls->GetClickedButton();
    if (!g_byCreateMode && !m_bWaiting) {
        switch (nButton) {
        case CHARSEL_BUTTON_START:
            StartGame(44, 45, 46);
            break;
        case CHARSEL_BUTTON_DELETE:
            if (const CharacterSlot* pSlot = SlotOf(m_nSelectedSlot)) {
                // Converted from the slot value to an array index, which ActOnBoxResult reads when
                // the question is answered.
                g_pAccountInfo->m_nDeletionSlot = m_nSelectedSlot - 1;
                char szText[256];
                std::snprintf(szText, sizeof(szText), MessageLine(47), pSlot->szName);
                ShowBox(BOX_YES_NO, 48, szText, CHARSEL_RESULT_DELETE, 0);
            }
            break;
        case CHARSEL_BUTTON_NEW:
            SetCreateMode(1);
            break;
        case CHARSEL_BUTTON_RETURN:
            if (g_pAccountInfo) SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 1, 0, 1, 0, 0);
            if (g_pObjectManager) g_pObjectManager->ClearPlayers();
            // The clicks are cleared before the change because the destructor removes the buttons,
            // and the return skips the common clearing at the end: no member may be used once the
            // scene is gone.
            clearClicks();
            ChangeScene(SCENE_LOGIN);  // deletes this scene
            if (g_pConfig && g_pConfig->m_bDevelop && g_pLoginScene) {
                g_pLoginScene->ShowServerList(0);
                for (ServerEntry& server : g_pConfig->m_servers) server.nUserCount = SERVER_USER_COUNT_UNKNOWN;
            }
            return;
        default:
            break;
        }
    } else if (g_byCreateMode) {
        switch (nButton) {
        case CHARSEL_BUTTON_MAN:
        case CHARSEL_BUTTON_WOMAN:
            g_nCreateGender = nButton - CHARSEL_BUTTON_MAN;
            // The two buttons act as a pair: the clicked one is held, the other let go.
            // BuildCreatePreview notices the new choice at the next frame.
            for (int nId : {CHARSEL_BUTTON_MAN, CHARSEL_BUTTON_WOMAN}) pControls->SetButtonState(nId, 1, nId == nButton);
            break;
        case CHARSEL_BUTTON_CLASS_W:
        case CHARSEL_BUTTON_CLASS_R:
        case CHARSEL_BUTTON_CLASS_M:
            g_nCreateClass = nButton - CHARSEL_BUTTON_CLASS_W;
            for (int nId = CHARSEL_BUTTON_CLASS_W; nId <= CHARSEL_BUTTON_CLASS_M; ++nId)
                pControls->SetButtonState(nId, 1, nId == nButton);
            break;
        case CHARSEL_BUTTON_CONFIRM:
            CheckName();
            break;
        case CHARSEL_BUTTON_CANCEL:
            SetCreateMode(0);
            break;
        default:
            break;
        }
    }
    clearClicks();
}

// Enter answers an open box first, then confirms the name in create mode, otherwise starts the
// selected character. An open box is answered even while a notice is shown or an answer is
// awaited; the rest is blocked then.
void CCharSelectScene::OnKeyDown(HWND, WPARAM wVirtKey, int, int, UINT)
{
    if (wVirtKey != VK_RETURN) return;
    if (PreGameBoxOpen()) {
        PreGamePlaySound(SOUND_PRESS);
        // The 1 marks the result as coming from Enter, which keeps ActOnBoxResult from deleting a
        // character.
        ActOnBoxResult(BYTE(g_pMessageBox->Close()), 1);
        return;
    }
    if (PreGameNoticeShown() || m_bWaiting) return;
    if (g_byCreateMode) {
        PreGamePlaySound(SOUND_PRESS);
        CheckName();
    } else if (SlotOf(m_nSelectedSlot)) {
        PreGamePlaySound(SOUND_PRESS);
        StartGame(41, 42, 43);
    }
}
