/*
 * Drives the log-in screen from form to server list: input handlers start requests, and Update,
 * run once per frame, checks box and log-in state before it steps the effects and draws. The
 * handlers and Update share a waiting flag and two send clocks, while the account object carries
 * the server's answer as a result byte that Update polls. ShowServerList swaps the form's controls
 * for the list, and the return button swaps them back. The list works on table entries computed
 * from a selected group and server, and its drawing, hit test and keys rely on the same bounds. An
 * open message box or notice takes input before anything else.
 */
#include "shell/scenes/LoginScene.h"
#include "shell/scenes/PreGameScene.h"

#include "fx/engine/MapObjectEffect.h"
#include "fx/point/PointEffect.h"
#include "net/loginroad.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/app/Startup.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneModel.h"
#include "shell/hud/ControlManager.h"
#include "shell/hud/MessageBox.h"
#include "world/items/ItemTable.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <cstring>
#include <string>

// Every row must be filled: the array has a fixed size, so a missing row would be zeroed and
// become a second id 0 with a null name. The Option and Account pair shares x 63 and the LogIn and
// Exit pair x 824. Connect and SReturn touch, since 402 + 108 = 510, and they alone have no
// disabled picture.
const LOGINBUTTONDEF g_aLoginButtons[LOGIN_BUTTON_COUNT] = {
    {LOGIN_BUTTON_OPTION, "Option", 63, 538, 138, 34, 1},
    {LOGIN_BUTTON_ACCOUNT, "Account", 63, 616, 138, 34, 1},
    {LOGIN_BUTTON_LOGIN, "LogIn", 824, 538, 138, 34, 1},
    {LOGIN_BUTTON_EXIT, "Exit", 824, 616, 138, 34, 1},
    {LOGIN_BUTTON_CONNECT, "Connect", 402, 466, 108, 35, 0},
    {LOGIN_BUTTON_SRETURN, "SReturn", 510, 466, 108, 35, 0},
};

namespace {

constexpr const char* SCENE_MODEL_FILE = "Account.scn";
constexpr BYTE BOX_OK = 1;
constexpr int SOUND_AMBIENT = 482;
constexpr int SOUND_PRESS = PREGAME_SOUND_PRESS;
// Lies outside the button ids 0 to 5, so the first real hover differs from it.
constexpr int NO_HOVER = 255;
constexpr int EDIT_FIRST_SIZE = 16;   // buffer and maximum of the first form
constexpr int EDIT_RETURN_SIZE = 20;  // after SReturn
constexpr int LIGHT_COUNT = 4;
constexpr int FLICKER_LIGHT = 3;
// Must equal the spacing of the cloud quads built in the constructor, because the scroll works
// with this width. At 10 units a step, one width takes 900 steps.
constexpr float CLOUD_WIDTH = 9000.0f;
constexpr float CLOUD_STEP = 10.0f;
constexpr DWORD CLOUD_STEP_MS = 10;
constexpr DWORD LOGO_STEP_MS = 30;
constexpr DWORD FLICKER_STEP_MS = 50;
constexpr int LOGO_ALPHA_HIGH = 219;
constexpr int LOGO_ALPHA_LOW = 130;  // alpha + step at or below this turns the pulse
// The alpha sits in the top byte: 0xC8 is 200 of 255. DrawLogo builds its own factor the same way
// with a shift by 24.
constexpr DWORD CLOUD_BLEND_FACTOR = 0xC8000000;

// Box result ids this scene acts on.
constexpr BYTE RESULT_FORCE_LOGIN = 9;

// One table serves both LoadPictures and ReleasePictures, so a picture added here is loaded and
// released without further code. The quad textures are not in it and are handled separately.
constexpr PREGAMEPICTURE<CLoginScene> kPictures[] = {
    {&CLoginScene::m_pAccountPanel, ".\\Interface\\Account.dat"},
    {&CLoginScene::m_pServerBoard, ".\\Interface\\Board.dat"},
    {&CLoginScene::m_pTopFrame, ".\\Interface\\Frame_up.dat"},
    {&CLoginScene::m_pBottomFrame, ".\\Interface\\Frame_down.dat"},
};
constexpr const char* kLogoTextures[2] = {".\\Interface\\Logo_left.dat", ".\\Interface\\Logo_right.dat"};
constexpr const char* kLogoCoverTextures[2] = {".\\Interface\\Logo2_left.dat", ".\\Interface\\Logo2_right.dat"};

// The scene's lights: three spots and the flickering point light at the torch.
struct LIGHTDEF {
    // Decides which of the following fields Direct3D uses: a point light ignores the direction,
    // falloff and both cone angles.
    D3DLIGHTTYPE type;
    D3DVECTOR position;
    D3DVECTOR direction;
    D3DCOLORVALUE diffuse;
    // Brightness at distance d is divided by a0 + a1 d + a2 d², so the three attenuations must not
    // all be 0. Theta and phi are the inner and outer cone angles in radians; theta may not exceed
    // phi, nor phi exceed pi.
    float fFalloff, fAttenuation0, fAttenuation1, fAttenuation2, fTheta, fPhi;
    float fRange;  // 0: the maximum InitLight gives
};
// The torch: the flickering light and both decoration effects stand there.
constexpr D3DVECTOR TORCH_POINT = {-990.1f, 0, -1870.4f};
const LIGHTDEF kLights[LIGHT_COUNT] = {
    {D3DLIGHT_SPOT, {-4731, 8194, 5658}, {0.1f, -6.9f, -3.97f}, {0.89f, 0.63f, 0.19f, 0}, 1, 1.27f, 0, 0, 0.5f, 3.1f, 0},
    {D3DLIGHT_SPOT, {-390, 320, -3010}, {0.2f, -0.5f, -0.1f}, {0.9f, 0.9f, 0.9f, 0}, 1, 0.5f, 0, 0, 0, 3.1f, 0},
    {D3DLIGHT_SPOT, {-3, 14032, -69}, {0, 0, 0.1f}, {0.8f, 0.8f, 0.8f, 0}, 2, 0.1f, 0, 0, 0.01f, 3.1f, 0},
    {D3DLIGHT_POINT, TORCH_POINT, {0, 0, 0}, {0.8f, 1.0f, 0.6f, 0}, 0, 0.7f, 3.47e-6f, 8.1e-6f, 0, 0, 985},
};

// The view runs almost straight along +z, from -3127 towards 3077, so a larger z on the cloud and
// logo quads means farther away.
const D3DVECTOR CAMERA_EYE = {-341, 167, -3127};
const D3DVECTOR CAMERA_TARGET = {-399, 424, 3077};

CMessageBox* Box() { return g_pMessageBox; }
// These are references to the helpers themselves, not wrappers; a change to a helper's parameters
// reaches the calls below directly.
constexpr auto& BoxOpen = PreGameBoxOpen;
constexpr auto& NoticeShown = PreGameNoticeShown;
constexpr auto& ClearNotice = PreGameClearNotice;
constexpr auto& SetNoticeLine = PreGameSetNoticeLine;
constexpr auto& PlaySound = PreGamePlaySound;
constexpr auto& Device = PreGameDevice;
constexpr auto& PostDestroy = PreGamePostDestroy;
constexpr auto& FocusMainWindow = PreGameFocusMainWindow;
constexpr auto& EditWindow = PreGameEditWindow;
constexpr auto& MakeQuad = PreGameMakeQuad;
constexpr auto& ReleaseSurface = PreGameReleaseSurface;
constexpr auto& ReadField = PreGameReadField;
constexpr auto& StepDue = PreGameStepDue;
// The server table's entries the list may show: the configured count, as far as the table holds.
int ServerCount()
{
    // An entry below this result is a valid index into m_servers, which the list code relies on
    // before it reads a row. Without a configuration the result is 0 and every such test fails.
    return g_pConfig ? std::min<int>(g_pConfig->m_wServerCount, int(g_pConfig->m_servers.size())) : 0;
}
int SelectedEntry()
{
    // Group 1 with server 3 gives 1 * 6 + 3 = 9. The result is not checked against the table, so a
    // caller compares it with ServerCount before indexing.
    return g_pConfig ? g_pConfig->m_bySelectedGroup * LOGIN_SERVER_ROWS + g_pConfig->m_bySelectedServer : -1;
}




void SetLightsEnabled(IDirect3DDevice7* pDevice, BOOL bOn)
{
    for (int i = 0; i < LIGHT_COUNT; ++i) pDevice->LightEnable(DWORD(i), bOn);
}

// Material 0, full ambient and the scene's lights off, for the unlit quads.
void BeginUnlitQuads(IDirect3DDevice7* pDevice)
{
    // Each call needs its EndUnlitQuads: left as they are here, the full ambient and dark lights
    // would carry over to the backdrop model of the next frame.
    PreGameSetBaseMaterial(pDevice);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFF);
    SetLightsEnabled(pDevice, FALSE);
    // The quads are in world space, whatever the backdrop left as the world transform.
    D3DMATRIX mIdentity;
    MatrixIdentity(&mIdentity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mIdentity);
}

void EndUnlitQuads(IDirect3DDevice7* pDevice)
{
    // Brings back the lights and the zero ambient that SetUpLights chose. The world transform
    // stays at identity.
    SetLightsEnabled(pDevice, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
}


}  // namespace

// The three step clocks start at the current frame time, so time spent before this scene existed
// does not count as an overdue step. The member values describe the form, not the server list,
// with no request under way.
CLoginScene::CLoginScene()
    : CScene(SCENE_LOGIN), m_pSceneModel(nullptr), m_nLogoAlpha(200), m_nLogoAlphaStep(2), m_byServerListMode(0),
      m_bWaiting(0), m_dwRequestStart(0), m_dwLastSend(0), m_bResendAllowed(0), m_pAccountPanel(nullptr),
      m_pServerBoard(nullptr), m_pTopFrame(nullptr), m_pBottomFrame(nullptr), m_awStripIndices{0, 1, 2, 3},
      m_aCloudQuads{}, m_fCloudWidth(CLOUD_WIDTH), m_fCloudScroll(0), m_nFirstCloud(0), m_nEndCloud(4),
      m_aLogoQuads{}, m_aLogoCoverQuads{}, m_pMapObjectEffect(nullptr), m_pPointEffect(nullptr),
      m_nLastHoveredButton(NO_HOVER), m_dwLastCloudStep(g_dwFrameTime), m_dwLastLogoStep(g_dwFrameTime),
      m_dwLastFlickerStep(g_dwFrameTime),
      m_fFlickerValue(0.6f), m_fFlickerChange(0.05f)
{
    // A result of 1 left from an earlier log-in would make the first Update leave for character
    // selection at once.
    if (g_pAccountInfo) g_pAccountInfo->m_byLoginResult = LOGIN_RESULT_NONE;

    if (g_pControlManager) {
        AddEdits(EDIT_FIRST_SIZE, EDIT_FIRST_SIZE);
        for (const LOGINBUTTONDEF& def : g_aLoginButtons)
            PreGameAddButton(def.pszName, def.nId, def.nX, def.nY, def.nWidth, def.nHeight, def.bDisabledPicture,
                             def.nId < LOGIN_BUTTON_CONNECT);
        // The Option button is drawn but refuses clicks, which is why OnLButtonUp has no case for
        // it.
        g_pControlManager->SetButtonDisabled(LOGIN_BUTTON_OPTION, 1);
    }

    m_pSceneModel = new CSceneModel;
    LoadPictures();
    if (!m_pSceneModel->Load(SCENE_MODEL_FILE)) WriteLog(nullptr, 1, "%s cannot be opened.\n", SCENE_MODEL_FILE);

    if (IDirect3DDevice7* pDevice = Device()) {
        if (g_pCamera) {
            g_pCamera->SetProjection(pDevice, 57.0f, 10.0f, 30000.0f);
            g_pCamera->SetView(pDevice, CAMERA_EYE, CAMERA_TARGET);
        }
        SetUpLights();
    }

    m_pMapObjectEffect = new CMapObjectEffect;
    m_pMapObjectEffect->Init(10000, TORCH_POINT.x, -40.0f, TORCH_POINT.z);
    m_pPointEffect = new CPointEffect;
    m_pPointEffect->Init(12, TORCH_POINT.x, 60.0f, TORCH_POINT.z, 0, 0, 0, 0);

    const float afCloudY[2] = {11215.564f, 2215.564f};
    // The four quads join edge to edge: k = 0 spans x -13500 to -4500, k = 1 -4500 to 4500, and k
    // = 3 ends at 22500. A gap would show as a seam while they scroll.
    for (int k = 0; k < 4; ++k) {
        m_aCloudQuads[k] = MakeQuad(9000.0f * float(k) - 13500, 9000.0f * float(k) - 4500, afCloudY[0], afCloudY[1], 14000);
    }
    for (int k = 0; k < 2; ++k) {
        m_aLogoQuads[k] = MakeQuad(7000.0f * float(k) - 7500, 7000.0f * float(k) - 500, 7500, 500, 13500);
        // The cover has the same corners as the logo half behind it but lies one unit nearer the
        // camera, so the two do not share a depth.
        m_aLogoCoverQuads[k] = MakeQuad(7000.0f * float(k) - 7500, 7000.0f * float(k) - 500, 7500, 500, 13499);
    }
    if (g_pGraphics) {
        PreGameLoadCloudTextures(m_aCloudQuads);
        for (int k = 0; k < 2; ++k) {
            g_pGraphics->LoadKeyedTexture(kLogoTextures[k], &m_aLogoQuads[k].pTexture);
            g_pGraphics->LoadKeyedTexture(kLogoCoverTextures[k], &m_aLogoCoverQuads[k].pTexture);
        }
    }

    ClearNotice();
    if (g_pSoundManager) g_pSoundManager->PlayReservedChannel(SOUND_AMBIENT, 0, 0, 55, 90, SOUNDTABLE_EFFECT);
    if (HWND hEdit = EditWindow(LOGIN_EDIT_ACCOUNT)) SetFocus(hEdit);
    // Restarts the hello time-out that Update checks; an old start time would bring up its box
    // straight away.
    if (g_pAccountInfo) g_pAccountInfo->m_dwHelloWaitStart = g_dwFrameTime;
}

CLoginScene::~CLoginScene()
{
    if (g_pSoundManager) g_pSoundManager->StopChannel(SOUND_RESERVED_CHANNEL);
    if (IDirect3DDevice7* pDevice = Device()) {
        for (DWORD i : {0u, 1u, 3u}) pDevice->LightEnable(i, FALSE);
    }
    PreGameDeleteEffect(m_pMapObjectEffect);
    PreGameDeleteEffect(m_pPointEffect);
    delete m_pSceneModel;
    if (g_pControlManager) {
        // ShowServerList may already have removed both fields, so this call has to cope with an id
        // that is no longer there.
        g_pControlManager->RemoveEdit(LOGIN_EDIT_ACCOUNT);
        g_pControlManager->RemoveEdit(LOGIN_EDIT_PASSWORD);
        for (const LOGINBUTTONDEF& def : g_aLoginButtons) g_pControlManager->RemoveButton(def.nId);
    }
    ReleasePictures();
    if (g_pMessageBox) g_pMessageBox->Close();
    // Whatever the road does next, this scene no longer sends the password.
    if (g_pAccountInfo) g_pAccountInfo->ClearPassword();
}

// Both fields get the same buffer size and maximum: 16 on first entry and 20 after a return from
// the server list. SetLoginFormControls removes them when the form is hidden, so whoever shows the
// form again must call this too.
void CLoginScene::AddEdits(int nBufferSize, int nMaximum)
{
    if (!g_pControlManager) return;
    g_pControlManager->AddEdit(LOGIN_EDIT_ACCOUNT, WORD(nBufferSize), nMaximum, 426, 547, 188, 33, 495, 558, 1);
    g_pControlManager->AddEdit(LOGIN_EDIT_PASSWORD, WORD(nBufferSize), nMaximum, 426, 604, 188, 33, 495, 616, 1);
}

void CLoginScene::SetUpLights()
{
    IDirect3DDevice7* pDevice = Device();
    const DeviceInfo* pInfo = GetDeviceInfo(-1);
    // A device that cannot do positional lights leaves here before any state is set, so the
    // lighting, ambient and filter settings below are skipped as well.
    if (!pDevice || !pInfo || !(pInfo->ddDesc.dwVertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS)) return;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const LIGHTDEF& def = kLights[i];
        D3DLIGHT7 light;
        // Has to come first, since it fills the whole structure; the lines after it replace single
        // fields, and the range only where the table gives one.
        InitLight(&light, def.type, def.position.x, def.position.y, def.position.z);
        light.dvDirection = def.direction;
        light.dcvDiffuse = def.diffuse;
        light.dvFalloff = def.fFalloff;
        light.dvAttenuation0 = def.fAttenuation0;
        light.dvAttenuation1 = def.fAttenuation1;
        light.dvAttenuation2 = def.fAttenuation2;
        light.dvTheta = def.fTheta;
        light.dvPhi = def.fPhi;
        if (def.fRange > 0) light.dvRange = def.fRange;
        pDevice->SetLight(DWORD(i), &light);
        pDevice->LightEnable(DWORD(i), TRUE);
    }
    pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
}

void CLoginScene::LoadPictures()
{
    PreGameLoadPictures(*this, kPictures);
}

void CLoginScene::ReleasePictures()
{
    PreGameReleasePictures(*this, kPictures);
    // The constructor loads these textures straight into the quads, outside the picture table, so
    // they need their own release.
    for (LOGINQUAD& q : m_aCloudQuads) ReleaseSurface(q.pTexture);
    for (LOGINQUAD& q : m_aLogoQuads) ReleaseSurface(q.pTexture);
    for (LOGINQUAD& q : m_aLogoCoverQuads) ReleaseSurface(q.pTexture);
}

// ---- frame ------------------------------------------------------------------------------------

int CLoginScene::Update()
{
    if (g_pMouse) g_pMouse->UpdatePickRay();
    CAccountInfo* pAccount = g_pAccountInfo;
    if (BoxOpen()) {
        // While a box is open the clocks are held at the present and the wait is cancelled, so no
        // time-out or resend fires behind it. The branch also holds back a successful log-in until
        // the box is closed.
        m_dwLastSend = m_dwRequestStart = g_dwFrameTime;
        m_bWaiting = 0;
    } else if (pAccount && pAccount->m_byLoginResult == 1) {
        FocusMainWindow();
        ChangeScene(SCENE_CHAR_SELECT);
        return 0;  // this scene is gone
    }

    if (!m_byServerListMode && pAccount) {
        // The unsigned subtraction stays right when the millisecond counter wraps. Both clocks
        // start together on a request, but only this one is left alone by a resend, so repeated
        // sends cannot postpone the time-out.
        if (m_bWaiting && g_dwFrameTime - m_dwRequestStart > LOGIN_REQUEST_TIMEOUT_MS) {
            m_bWaiting = 0;
            ClearNotice();
            pAccount->ClearPassword();
            ShowBox(1, 2, 0);
        }
        // BoxOpen is asked again because the time-out just above may have opened a box in this
        // same frame. With resending allowed, a request repeats after more than 5 seconds each
        // time until 20 seconds have passed. ActOnBoxResult allows it after a forced log-in.
        if (!BoxOpen() && g_dwFrameTime - m_dwLastSend > LOGIN_RESEND_MS && m_bWaiting && m_bResendAllowed) {
            m_dwLastSend = g_dwFrameTime;
            SendLoginMsg();
        }
        if (!BoxOpen() && pAccount->m_byLoginResult == 0) {
            ClearNotice();
            m_bWaiting = 0;
            // Resetting the result consumes the refusal; otherwise the box would return as soon as
            // the player closed it.
            pAccount->m_byLoginResult = LOGIN_RESULT_NONE;
            pAccount->ClearPassword();
            ShowBox(3, 4, 0);
        }
        if (!pAccount->m_bHelloSeen && g_dwFrameTime - pAccount->m_dwHelloWaitStart > LOGIN_HELLO_TIMEOUT_MS) {
            // Restarting the clock keeps this from firing again on the next frame. The box carries
            // result 3, which ActOnBoxResult answers by closing the program, while the two boxes
            // above carry 0 and change nothing.
            pAccount->m_dwHelloWaitStart = g_dwFrameTime;
            ShowBox(5, 6, 3);
        }
    }

    if (m_pMapObjectEffect) m_pMapObjectEffect->Update();
    if (m_pPointEffect) m_pPointEffect->Update();
    Render();
    return m_nSceneType;
}

void CLoginScene::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice) return;
    pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (SUCCEEDED(pDevice->BeginScene())) {
        // The order matters: the model is drawn with the scene's lights on, then the clouds and
        // logo blend over it, and the flat panels are copied on top last.
        if (m_pSceneModel) m_pSceneModel->Render();
        DrawRenderList();
        DrawClouds();
        DrawLogo();
        FlickerLight();

        IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer();
        if (!m_byServerListMode) {
            RECT rcPanel = {0, 0, 1023, 346};
            g_pGraphics->BltFast(0, 421, m_pAccountPanel, &rcPanel, 1);
        } else {
            RECT rcBoard = {0, 0, 263, 244};
            g_pGraphics->BltFast(380, 262, m_pServerBoard, &rcBoard, 1);
            for (int nRow = 0; nRow < LOGIN_SERVER_ROWS; ++nRow) {
                const int nEntry = GetRowEntry(nRow);
                // Entries of a group are consecutive, so the first row without one ends the list.
                if (nEntry < 0) break;
                const int nY = LOGIN_ROW_TEXT_Y + LOGIN_ROW_HEIGHT * nRow;
                if (nEntry == SelectedEntry()) {
                    RECT rcHighlight = {0, 245, 190, 264};
                    // The strip starts 4 pixels above the text, at the top of the row's clickable
                    // area: row 2 has its text at 353 and both the strip and the hit area at 349.
                    g_pGraphics->BltFast(415, nY - 4, m_pServerBoard, &rcHighlight, 1);
                }
                // The name is passed as an argument rather than as the format, so a percent sign
                // in it is printed as it stands.
                g_pGraphics->PrintText(pBack, LOGIN_ROW_TEXT_X, nY, GetServerRowColor(nEntry), PRINTTEXT_TRANSPARENT, "%s",
                                       g_pConfig->m_servers[size_t(nEntry)].szName);
            }
        }
        PreGameDrawOverlay(m_pTopFrame, m_pBottomFrame);
        pDevice->EndScene();
    }
    if (g_pConfig) PutsHan(g_pConfig);
}

void CLoginScene::DrawRenderList()
{
    PreGameDrawRenderList();
}

void CLoginScene::DrawQuads(LOGINQUAD* pQuads, int nCount, int nFirst, int nEnd)
{
    PreGameDrawQuads(pQuads, nCount, nFirst, nEnd, m_awStripIndices);
}

void CLoginScene::DrawClouds()
{
    // At most one step is taken per drawn frame, so a slow frame rate slows the clouds instead of
    // making them jump.
    if (StepDue(&m_dwLastCloudStep, CLOUD_STEP_MS)) {
        PreGameScrollClouds({m_aCloudQuads, m_fCloudWidth, &m_fCloudScroll, &m_nFirstCloud, &m_nEndCloud}, CLOUD_STEP);
    }
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice) return;
    BeginUnlitQuads(pDevice);
    // A destination factor of one adds the clouds to what is already drawn: they can brighten the
    // backdrop but never darken it.
    g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, CLOUD_BLEND_FACTOR);
    DrawQuads(m_aCloudQuads, 4, m_nFirstCloud, m_nEndCloud);
    EndUnlitQuads(pDevice);
    g_pGraphics->EndAlphaBlend();
}

void CLoginScene::DrawLogo()
{
    IDirect3DDevice7* pDevice = Device();
    if (pDevice) BeginUnlitQuads(pDevice);
    if (StepDue(&m_dwLastLogoStep, LOGO_STEP_MS)) {
        const int nNext = m_nLogoAlpha + m_nLogoAlphaStep;
        // The turn is decided before the step, so the limit is never crossed. From 218 the next
        // value would be 220, above 219, so the step becomes -2 and the alpha 216; from 132 it
        // would be 130, so the alpha rises to 134. The pulse therefore stays within 132 to 218.
        if (nNext > LOGO_ALPHA_HIGH || nNext <= LOGO_ALPHA_LOW) m_nLogoAlphaStep = short(-m_nLogoAlphaStep);
        m_nLogoAlpha += m_nLogoAlphaStep;
    }
    if (!pDevice) return;
    g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, DWORD(m_nLogoAlpha) << 24);
    DrawQuads(m_aLogoQuads, 2, 0, 2);
    g_pGraphics->EndAlphaBlend();
    // Drawn after blending has ended, so the cover keeps its own look while the logo behind it
    // pulses.
    DrawQuads(m_aLogoCoverQuads, 2, 0, 2);
    EndUnlitQuads(pDevice);
}

void CLoginScene::FlickerLight()
{
    if (StepDue(&m_dwLastFlickerStep, FLICKER_STEP_MS)) PreGameFlicker(FLICKER_LIGHT, &m_fFlickerValue, &m_fFlickerChange);
}

// ---- server list ------------------------------------------------------------------------------

void CLoginScene::ShowServerList(int bSend)
{
    ClearNotice();
    if (g_pAccountInfo) {
        g_pAccountInfo->m_byLoginResult = LOGIN_RESULT_NONE;
        // The log-in is answered: nothing sends the password any more.
        g_pAccountInfo->ClearPassword();
    }
    m_byServerListMode = 1;
    m_bWaiting = 0;
    if (g_pConfig && g_pAccountInfo) {
        // The server index comes from the log-in answer: a group without servers to show, or a
        // server the group does not list, falls back to the first row that exists.
        const int nIndex = std::max(g_pAccountInfo->m_nServerIndex, 0);
        // With a count of 10, index 8 gives group 1, server 2 and is kept. Index 11 gives group 1,
        // server 5, but entry 11 does not exist, so server 1 is taken. Index 14 gives group 2,
        // whose first entry 13 is out of range, so the choice falls back to group 0, server 1.
        int nGroup = nIndex / LOGIN_SERVER_ROWS;
        int nServer = nIndex % LOGIN_SERVER_ROWS;
        if (nGroup * LOGIN_SERVER_ROWS + 1 >= ServerCount()) nGroup = nServer = 0;
        if (nServer == 0 || nGroup * LOGIN_SERVER_ROWS + nServer >= ServerCount()) nServer = 1;
        g_pConfig->m_bySelectedGroup = BYTE(nGroup);
        g_pConfig->m_bySelectedServer = BYTE(nServer);
    }
    SetLoginFormControls(0);
    FocusMainWindow();
    if (bSend) {
        SendGameServerEnterMsg();
        // Until a new count arrives, GetServerRowColor shows such a server as closed.
        if (g_pConfig)
            for (ServerEntry& server : g_pConfig->m_servers) server.nUserCount = SERVER_USER_COUNT_UNKNOWN;
    }
}

void CLoginScene::SetLoginFormControls(int bShown)
{
    if (!g_pControlManager) return;
    for (int nId = LOGIN_BUTTON_OPTION; nId < LOGIN_BUTTON_COUNT; ++nId) {
        const int bForm = nId < LOGIN_BUTTON_CONNECT;
        // The flag must be exactly 0 or 1, because it is compared with another 0 or 1. With 1, ids
        // 0 to 3 are switched on and 4 and 5 off; with 0 it is the reverse.
        g_pControlManager->SetButtonState(nId, bForm == bShown, 0);
        if (bForm) g_pControlManager->SetButtonClicked(nId, 0);
    }
    if (bShown) return;
    g_pControlManager->RemoveEdit(LOGIN_EDIT_ACCOUNT);
    g_pControlManager->RemoveEdit(LOGIN_EDIT_PASSWORD);
}

int CLoginScene::GetRowEntry(int nRow) const
{
    if (!g_pConfig || nRow < 0 || nRow >= LOGIN_SERVER_ROWS) return -1;
    // The + 1 skips the group's own multiple of 6. In group 1 with a count of 10, rows 0 to 2 give
    // 7, 8 and 9, and row 3 gives 10, which is out of range and returns -1.
    const int nEntry = g_pConfig->m_bySelectedGroup * LOGIN_SERVER_ROWS + nRow + 1;
    return nEntry < ServerCount() ? nEntry : -1;
}

COLORREF CLoginScene::GetServerRowColor(int nIndex) const
{
    if (nIndex < 0 || nIndex >= ServerCount()) return SERVER_ROW_CLOSED;
    const ServerEntry& server = g_pConfig->m_servers[size_t(nIndex)];
    const BYTE byState = g_pAccountInfo ? g_pAccountInfo->GetServerGroupState(nIndex) : 0;
    // Closed and full are decided before the selection, so a selected server turns green only if
    // it is neither. The highlight strip in Render still marks it.
    if (server.nUserCount == SERVER_USER_COUNT_UNKNOWN || byState == 0) return SERVER_ROW_CLOSED;
    if (server.nUserCount == g_pConfig->m_nUserLimit) return SERVER_ROW_FULL;
    return nIndex == SelectedEntry() ? SERVER_ROW_SELECTED : SERVER_ROW_OPEN;
}

int CLoginScene::IsSelectedServerOpen() const
{
    if (!g_pConfig || !g_pAccountInfo) return 0;
    // Only a server the list shows can be chosen.
    const int nEntry = SelectedEntry();
    const int nServer = g_pConfig->m_bySelectedServer;
    // Tested before the table is indexed below, since the selection can name a server that does
    // not exist, for instance when the list is empty.
    if (nServer < 1 || nServer > LOGIN_SERVER_ROWS || nEntry >= ServerCount()) return 0;
    return g_pAccountInfo->GetServerGroupState(nEntry) == 1 &&
           g_pConfig->m_servers[size_t(nEntry)].nUserCount < g_pConfig->m_nUserLimit;
}

int CLoginScene::HitServerRow(int nX, int nY) const
{
    // Only rows that show a server can be hit. Row 1 covers y 321 to 338, and the pixels 311 to
    // 320 between it and row 0 belong to neither.
    for (int nRow = 0; nRow < LOGIN_SERVER_ROWS && GetRowEntry(nRow) >= 0; ++nRow) {
        const int nTop = LOGIN_ROW_HIT.top + LOGIN_ROW_HEIGHT * nRow;
        const int nBottom = LOGIN_ROW_HIT.bottom + LOGIN_ROW_HEIGHT * nRow;
        if (nX >= LOGIN_ROW_HIT.left && nX < LOGIN_ROW_HIT.right && nY >= nTop && nY < nBottom) return nRow;
    }
    return -1;
}

void CLoginScene::SelectServer(int nServer)
{
    if (g_pConfig) g_pConfig->m_bySelectedServer = BYTE(nServer);
}

void CLoginScene::ConnectSelectedServer(int nNoticeLine)
{
    if (!g_pConfig || !g_pAccountInfo) return;
    SetNoticeLine(nNoticeLine);
    // Stores the table entry and not the row number: the third row of group 1 is stored as 9.
    g_pAccountInfo->m_nServerIndex = SelectedEntry();
    SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 2, 1, 1, 0, 0);
    SetConnectStage(1, 0);
}

// ---- input ------------------------------------------------------------------------------------

void CLoginScene::ShowBox(int nTitleLine, int nTextLine, BYTE byResult)
{
    if (g_pMessageBox) g_pMessageBox->Show(BOX_OK, MessageLine(nTitleLine), MessageLine(nTextLine), byResult, 0);
}

void CLoginScene::ActOnBoxResult(BYTE byResult, int bByEnter)
{
    // Kept after the box is gone: the log-in and exit actions look at the last result to decide
    // whether they may run.
    m_byMessageBoxResult = byResult;
    switch (byResult) {
    case 2:
    case 3:
    case 5:
    case 10:
        PostDestroy();
        break;
    case RESULT_FORCE_LOGIN:
        SetNoticeLine(bByEnter ? 15 : 7);
        SendForceLoginMsg();
        // A forced log-in is a new request, so it gets the full time-out and its own resend
        // interval. Enter and mouse differ only in the notice line shown.
        m_dwRequestStart = m_dwLastSend = g_dwFrameTime;
        m_bWaiting = 1;
        m_bResendAllowed = 1;
        break;
    default:
        break;
    }
}

void CLoginScene::TryLogIn(int nAccountTitle, int nAccountText, int nPasswordTitle, int nPasswordText,
                           int nNoticeLine)
{
    CAccountInfo* pAccount = g_pAccountInfo;
    if (!pAccount) return;
    ReadField(LOGIN_EDIT_ACCOUNT, pAccount->m_szAccount, ACCOUNT_NAME_SIZE);
    if (!pAccount->m_szAccount[0]) return ShowBox(nAccountTitle, nAccountText, 0);
    char szPassword[ACCOUNT_NAME_SIZE];
    ReadField(LOGIN_EDIT_PASSWORD, szPassword, ACCOUNT_NAME_SIZE);
    pAccount->SetPassword(szPassword);
    // Wipes the stack copy before any of the exits below; a plain memset on a buffer that is not
    // read again may be dropped by the compiler.
    SecureZero(szPassword, sizeof(szPassword));
    if (!pAccount->m_szPassword[0]) return ShowBox(nPasswordTitle, nPasswordText, 0);
    SendLoginMsg();
    SetNoticeLine(nNoticeLine);
    // Blocks a second log-in from either the button or Enter until an answer, a time-out or a box
    // clears it.
    m_bWaiting = 1;
    m_dwRequestStart = m_dwLastSend = g_dwFrameTime;
}

void CLoginScene::OnMouseMove(HWND, int nX, int nY, WPARAM)
{
    PreGameMouseMove(nX, nY, &m_nLastHoveredButton);
}

void CLoginScene::OnLButtonDown(HWND, int, int nX, int nY, WPARAM)
{
    if (!PreGameLButtonDown(nX, nY) || !m_byServerListMode) return;
    const int nRow = HitServerRow(nX, nY);
    if (nRow < 0) return;
    PlaySound(SOUND_PRESS);
    SelectServer(nRow + 1);
}

void CLoginScene::OnLButtonUp(HWND, int nX, int nY, WPARAM)
{
    CControlManager* pControls = g_pControlManager;
    auto clearClicks = [] { PreGameClearClicks(LOGIN_BUTTON_COUNT); };
    // A press ignored here must not stay latched, or a later click on another button would act as
    // this one (the lowest latched id wins).
    if (NoticeShown()) return clearClicks();
    if (BoxOpen()) {
        clearClicks();
        ActOnBoxResult(BYTE(Box()->OnLButtonUp(nX, nY)), 0);
        return;
    }
    if (!pControls) return;
    // Letting go of the mouse away from all buttons cancels the press.
    if (pControls->GetHoveredButton() == -1) clearClicks();
    const BYTE byLast = m_byMessageBoxResult;
    switch (pControls->GetClickedButton()) {
    case LOGIN_BUTTON_LOGIN:
        // The log-in needs an accepted version, no pending request and a last box result outside 2
        // to 5.
        if (g_pConfig && g_pConfig->m_bVersionAccepted && !m_bWaiting && (byLast < 2 || byLast > 5))
            TryLogIn(8, 9, 10, 11, 12);
        break;
    case LOGIN_BUTTON_ACCOUNT:
        PostDestroy();
        if (g_pConfig) {
            // An address that fails this test is only logged and never handed to ShellOpen.
            if (IsWebAddress(g_pConfig->m_szSignUpAddress))
                ShellOpen(g_pConfig->m_szSignUpAddress);
            else
                WriteLog(nullptr, 1, "the sign-up page address is not a web address.\n");
        }
        break;
    case LOGIN_BUTTON_EXIT:
        // A last result of 0, 4 or above 5 sends the request, provided the hello was seen; 1, 2, 3
        // and 5 close the program directly, as does a missing hello.
        if (g_pAccountInfo && g_pAccountInfo->m_bHelloSeen && (byLast < 1 || byLast > 5 || byLast == 4))
            SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 0, 0, 1, 1, 0);
        else
            PostDestroy();
        break;
    case LOGIN_BUTTON_CONNECT:
        if (IsSelectedServerOpen()) ConnectSelectedServer(13);
        break;
    case LOGIN_BUTTON_SRETURN:
        Sleep(1000);
        if (g_pAccountInfo) SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 0, 0, 1, 1, 0);
        m_byServerListMode = 0;
        SetLoginFormControls(1);
        // Must follow the switch to the form and come before the name is restored: showing the
        // form does not recreate the fields, and SetWindowText needs the new window.
        AddEdits(EDIT_RETURN_SIZE, EDIT_RETURN_SIZE);
        // Only the account name comes back; the password is typed again.
        if (g_pAccountInfo)
            if (HWND hEdit = EditWindow(LOGIN_EDIT_ACCOUNT)) SetWindowText(hEdit, g_pAccountInfo->m_szAccount);
        break;
    default:
        break;
    }
    clearClicks();
}

void CLoginScene::OnLButtonDblClk(HWND, int, int nX, int nY, WPARAM)
{
    // The box takes the mouse first: a double click behind it picks no server.
    if (!m_byServerListMode || NoticeShown() || BoxOpen()) return;
    const int nRow = HitServerRow(nX, nY);
    if (nRow < 0) return;
    // Selecting comes first because the open test and the connection both read the stored
    // selection. On a closed server the row stays selected and nothing is sent.
    SelectServer(nRow + 1);
    if (!IsSelectedServerOpen()) return;
    PlaySound(SOUND_PRESS);
    ConnectSelectedServer(14);
}

void CLoginScene::OnKeyDown(HWND, WPARAM wVirtKey, int, int, UINT)
{
    const bool bEnter = wVirtKey == VK_RETURN;
    if (BoxOpen()) {
        // An open box swallows every key, and Enter closes it only when it is not a plain notice.
        if (!bEnter || NoticeShown()) return;
        PlaySound(SOUND_PRESS);
        ActOnBoxResult(BYTE(Box()->Close()), 1);
        return;
    }
    if (wVirtKey == VK_TAB) {
        const HWND hAccount = EditWindow(LOGIN_EDIT_ACCOUNT);
        // Tab goes to the password field only from the account field; from anywhere else it goes
        // to the account field.
        const HWND hNext = GetFocus() == hAccount && hAccount ? EditWindow(LOGIN_EDIT_PASSWORD) : hAccount;
        if (hNext) SetFocus(hNext);
        return;
    }
    if (bEnter) {
        if (NoticeShown()) return;
        if (!m_byServerListMode) {
            const BYTE byLast = m_byMessageBoxResult;
            if (g_pConfig && g_pConfig->m_bVersionAccepted && !m_bWaiting && byLast != 2 && byLast != 3) {
                PlaySound(SOUND_PRESS);
                TryLogIn(16, 17, 18, 19, 20);
            }
        } else if (IsSelectedServerOpen()) {
            PlaySound(SOUND_PRESS);
            ConnectSelectedServer(21);
        }
        return;
    }
    if (!m_byServerListMode || !g_pConfig) return;
    const int nGroup = g_pConfig->m_bySelectedGroup;
    const int nServer = g_pConfig->m_bySelectedServer;
    const int nCount = ServerCount();
    switch (wVirtKey) {
    case VK_UP:
        // Server numbers start at 1, so the selection stops there and does not pass into the group
        // before.
        if (nServer <= 1) return;
        SelectServer(nServer - 1);
        break;
    case VK_DOWN:
        // Stops at the group's sixth server or the table's last entry, whichever comes first. With
        // a count of 10 in group 1, server 2 (entry 8) may move down, but server 3 is entry 9, the
        // last one.
        if (6 * nGroup + nServer >= std::min(6 * nGroup + 6, nCount - 1)) return;
        SelectServer(nServer + 1);
        break;
    case VK_PRIOR:
        if (nGroup <= 0) return;
        g_pConfig->m_bySelectedGroup = BYTE(nGroup - 1);
        SelectServer(1);
        break;
    case VK_NEXT:
        // The next group needs at least its first entry, 6 (g + 1) + 1. From group 0 a count of 7
        // ends at entry 6 and stays, while a count of 8 has entry 7 and moves on. The selection
        // returns to server 1 because the new group may be shorter.
        if (6 * (nGroup + 1) >= nCount - 1) return;
        g_pConfig->m_bySelectedGroup = BYTE(nGroup + 1);
        SelectServer(1);
        break;
    default:
        return;
    }
    // Reached only when the selection moved; a key that had no effect has already returned
    // silently.
    PlaySound(SOUND_PRESS);
}
