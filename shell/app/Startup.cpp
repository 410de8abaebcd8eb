/*
 * Creates and destroys the client's global objects and decides when destruction may run.
 * InitApplication reads the command line, loads the configuration, opens the device, creates the
 * managers and starts the log-in connection; a failed configuration, display token or device makes
 * it return 0. ShutdownApplication takes everything down in an order of its own, not the reverse
 * of creation. The frame functions bracket one pass of the main loop, so that a shutdown requested
 * inside it waits for EndFrameStep instead of deleting objects still in use.
 */
#include "shell/app/Startup.h"

#include "fx/engine/EffectBank.h"
#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "fx/skill/SkillEffectList.h"
#include "net/gameclient.h"
#include "platform/random.h"
#include "platform/window.h"
#include "shell/app/KeyHook.h"
#include "shell/app/NetHost.h"
#include "shell/app/Trace.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Frustum.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/hud/ControlManager.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/Scene.h"
#include "ui/UIRoomMng.h"
#include "ui/UIWndMng.h"
#include "world/items/Damage.h"
#include "world/items/ItemTable.h"
#include "world/map/Light.h"
#include "world/map/PathFinder.h"
#include "world/map/SkillTable.h"
#include "world/map/Terrain.h"
#include "world/map/ViewRange.h"
#include "world/map/Weather.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OverheadText.h"

#include <cstring>
#include <ctime>
#include <new>
#include <string>

// Set at the very start of InitApplication, because the network host posts to it and
// RequestShutdown passes it on.
HWND g_hWnd = nullptr;
void* g_hInstance = nullptr;

namespace {

bool s_bRunning = false;
// The splash picture, on screen from the device's opening to the end of start-up.
IDirectDrawSurface7* s_pSplash = nullptr;
constexpr const char* SPLASH_IMAGE_FILE = "Interface\\Quelmar.dat";
// These two flags postpone a shutdown: the first marks an open frame, the second remembers a
// request made during it. They are plain bools without a lock, so the functions using them belong
// on one thread.
bool s_bInFrame = false;
bool s_bShutdownPending = false;

// A failed allocation leaves the pointer null; start-up goes on and every user checks it.
template <class T, class... Args>
T* Create(T*& rpObject, const char* pszName, Args&&... args)
{
    // The global is assigned after the constructor returns, so a constructor cannot reach its own
    // object through it. The trace line is written even when the allocation failed.
    rpObject = new (std::nothrow) T(std::forward<Args>(args)...);
    DevTrace(pszName);
    return rpObject;
}

// The pointer is cleared after the delete, so the object's destructor still sees the global set.
// Clearing it makes a second call do nothing, and an object that was never created leaves no trace
// line.
template <class T>
void Destroy(T*& rpObject, const char* pszName)
{
    if (!rpObject) return;
    delete rpObject;
    rpObject = nullptr;
    DevTrace(pszName);
}

bool IsTokenSeparator(char c)
{
    return c == ',' || c == '=' || c == '\n';
}

// Copies up to the next separator and returns the position after it, or the terminator itself at
// the end of the text, so a further call reads an empty token. An overlong token is cut to the
// buffer but still consumed whole, which keeps its tail out of the next token.
const char* ReadToken(const char* p, char (&szToken)[COMMAND_TOKEN_SIZE])
{
    size_t n = 0;
    for (; *p && !IsTokenSeparator(*p); ++p)
        if (n < COMMAND_TOKEN_SIZE - 1) szToken[n++] = *p;
    szToken[n] = 0;
    return *p ? p + 1 : p;
}

// The display flags of the first token; 0 for a token that names no display.
BYTE DisplayFlags(const char* pszToken)
{
    // The match is exact. Blanks are not separators, so one before or after the display word stays
    // in the token and makes it unknown.
    if (std::strcmp(pszToken, DISPLAY_TOKEN_WINDOWED) == 0) return GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER;
    if (std::strcmp(pszToken, DISPLAY_TOKEN_FULLSCREEN) == 0) return GF_FULLSCREEN | GF_3DDEVICE | GF_ZBUFFER;
    return 0;
}

// The device, then the splash (kept on screen until start-up ends). A device that reports a
// failure but has its surfaces goes on (a missing texture-size probe is such a failure); 0 only
// when there is no back buffer at all, for everything later draws on it.
int OpenGraphics(HWND hWnd, BYTE byFlags)
{
    if (!Create(g_pGraphics, "g_pGraphics", SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS, byFlags)) return 0;
    // Neither creation call below takes a window, so the handle has to be stored first.
    g_pGraphics->m_hWnd = hWnd;
    // Both run whatever the first answers: a refused display mode can still leave surfaces.
    if (!g_pGraphics->CreateDirectDraw()) WriteLog(nullptr, 1, "The graphics device could not be opened\n");
    if (!g_pGraphics->CreateSurfaces()) WriteLog(nullptr, 1, "The graphics surfaces could not all be made\n");
    if (!g_pGraphics->GetBackBuffer()) {
        WriteLog(nullptr, 1, "The graphics device could not be made\n");
        return 0;
    }
    g_pGraphics->FillRect(g_pGraphics->GetBackBuffer(), nullptr, 0);
    // The first configured font becomes the device's font; with an empty list the entry must not
    // be read.
    if (g_pConfig->m_nFontCount > 0) {
        const FontEntry& font = g_pConfig->m_aFonts[0];
        g_pGraphics->SetFont(font.szFace, font.nHeight, font.nWidth, 0);
    }
    g_pGraphics->UpdateWindowRect();
    s_pSplash = g_pGraphics->ShowSplash(SPLASH_IMAGE_FILE);
    return 1;
}

}  // namespace

// The text "abc, def" gives "abc" and "def": blanks are skipped in front of the second token only.
// A null command line gives two empty tokens, and text after a second separator is ignored.
void SplitCommandLine(const char* pszCommandLine, char (&szFirst)[COMMAND_TOKEN_SIZE],
                      char (&szSecond)[COMMAND_TOKEN_SIZE])
{
    std::memset(szFirst, 0, sizeof(szFirst));
    std::memset(szSecond, 0, sizeof(szSecond));
    const char* p = ReadToken(pszCommandLine ? pszCommandLine : "", szFirst);
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    ReadToken(p, szSecond);
}

// After a failed step, the objects made so far stay in their globals, except that an unknown
// display token also deletes the configuration. Since Destroy skips null pointers,
// ShutdownApplication can cope with a partial set.
int InitApplication(HWND hWnd, const char* pszCommandLine, int nCmdShow)
{
    g_hWnd = hWnd;
    InstallShellNetHost();
    InstallShellWorldHost();

    char szDisplay[COMMAND_TOKEN_SIZE];
    char szSetup[COMMAND_TOKEN_SIZE];
    SplitCommandLine(pszCommandLine, szDisplay, szSetup);

    // The configuration comes first because the font, the server address and the version below are
    // read from it; past this line g_pConfig is not null.
    if (!Create(g_pConfig, "g_pConfig") || !g_pConfig->Load()) return 0;
    // Applied after Load, so that loading cannot overwrite the development version.
    if (std::strcmp(szSetup, DEVELOP_TOKEN) == 0) {
        g_pConfig->m_bDevelop = 1;
        g_pConfig->m_byVersionMajor = DEVELOP_VERSION_MAJOR;
        g_pConfig->m_byVersionMinor = DEVELOP_VERSION_MINOR;
    }
    ShowWindow(hWnd, nCmdShow);
    // COM, the common controls and the rich-edit library need no start-up on this platform.
    SRand(uint32_t(std::time(nullptr)));

    // The result is not checked: start-up goes on without the hook.
    if (Create(g_pKeyHook, "g_pKeyHook")) g_pKeyHook->Install(g_hInstance);

    const BYTE byFlags = DisplayFlags(szDisplay);
    if (!byFlags) {
        g_pConfig->Release();
        Destroy(g_pConfig, "delete g_pConfig");
        return 0;
    }
    if (!OpenGraphics(hWnd, byFlags)) return 0;

    if (Create(g_pMouse, "g_pMouse")) {
        g_pMouse->SetShape(0);
        g_pMouse->SetLimits(SCREEN_WIDTH, SCREEN_HEIGHT);
        g_pMouse->m_bShow = 1;
    }
    Create(g_pCamera, "g_pCamera");
    if (Create(g_pItemTable, "g_pItemTable")) g_pItemTable->Load();
    InitDirect3DState();
    DevTrace("device state");

    Create(g_pTerrain, "g_pTerrain");
    if (Create(g_pObjectManager, "g_pObjectManager")) g_pObjectManager->LoadModels();
    Create(g_pOverheadTextList, "g_pOverheadTextList");
    Create(g_pNetClient, "g_pNetClient", 1);
    Create(g_pPathFinder, "g_pPathFinder");
    Create(g_pViewRange, "g_pViewRange");
    if (Create(g_pControlManager, "g_pControlManager")) {
        g_pControlManager->m_hInstance = g_hInstance;
        g_pControlManager->m_hWnd = hWnd;
    }
    Create(g_pRenderList, "g_pRenderList");
    Create(g_pMessageBox, "g_pMessageBox");
    Create(g_pAccountInfo, "g_pAccountInfo");

    // By now the message box and the account data have been created, so a reply to this connection
    // finds them if their allocation succeeded. Sockets are started and the window handed over
    // before the connection is attempted.
    if (g_pNetClient) {
        g_pNetClient->StartWinSock();
        g_pNetClient->Start(hWnd);
        g_pNetClient->Connect(g_pConfig->m_szLoginServerAddress, g_pConfig->m_nLoginServerPort);
        DevTrace("connect");
    }
    SetConnectStage(0, 3);

    Create(g_pEffectBank, "g_pEffectBank");
    Create(g_pSkillEffectList, "g_pSkillEffectList");
    Create(g_pPointEffectList, "g_pPointEffectList");
    Create(g_pSceneLighting, "g_pSceneLighting");
    Create(g_pMonsterEffectList, "g_pMonsterEffectList");
    Create(g_pFrustum, "g_pFrustum");
    Create(g_pLightTemplates, "g_pLightTemplates");
    Create(g_pLightList, "g_pLightList");
    Create(g_pDamageManager, "g_pDamageManager");
    Create(g_pWeather, "g_pWeather");
    if (Create(g_pSoundManager, "g_pSoundManager", hWnd)) {
        g_pSoundManager->Startup();
        g_pSoundManager->AllocateChannels();
        g_pSoundManager->LoadSoundTable();
        g_pSoundManager->PlayMusic(0);
    }
    Create(g_pUIRoomMng, "g_pUIRoomMng");

    // Start-up's hold on the surface ends here, well before ShutdownApplication deletes the
    // graphics object; the pointer is cleared so that it cannot be used again.
    if (s_pSplash) {
        s_pSplash->Release();
        s_pSplash = nullptr;
    }
    s_bRunning = true;
    return 1;
}

// The running flag drops first, so code called during the teardown already sees the application as
// stopped. The window argument is not used.
void ShutdownApplication(HWND)
{
    s_bRunning = false;
    s_bShutdownPending = false;
    // CoUninitialize: nothing was started.
    if (g_pKeyHook) g_pKeyHook->Remove();
    // Clearing the pointer also tells the crash reporter's destructor that there is no hook left
    // to remove.
    Destroy(g_pKeyHook, "delete g_pKeyHook");
    if (DeleteCurrentScene()) DevTrace("delete g_pCurrentScene");
    Destroy(g_pMessageBox, "delete g_pMessageBox");
    Destroy(g_pViewRange, "delete g_pViewRange");
    Destroy(g_pControlManager, "delete g_pControlManager");
    // Only the connection ends here. The client object is deleted further down, so destructors
    // running in between still find a valid g_pNetClient.
    if (g_pNetClient) {
        g_pNetClient->Disconnect();
        DevTrace("disconnect");
    }
    // The UI root goes first of the rest: its windows save their layouts under the character's and
    // the server's names as they are destroyed, so the own player and the configuration must
    // still exist.
    Destroy(g_pUIWndMng, "delete g_pUIWndMng");
    Destroy(g_pCamera, "delete g_pCamera");
    Destroy(g_pMouse, "delete g_pMouse");
    Destroy(g_pMyPlayer, "delete g_pMyPlayer");
    Destroy(g_pObjectManager, "delete g_pObjectManager");
    // From here on the null pointer makes the network host and the crash report fall back to their
    // built-in defaults.
    Destroy(g_pConfig, "delete g_pConfig");
    Destroy(g_pGraphics, "delete g_pGraphics");
    Destroy(g_pTerrain, "delete g_pTerrain");
    Destroy(g_pNetClient, "delete g_pNetClient");
    Destroy(g_pPathFinder, "delete g_pPathFinder");
    Destroy(g_pRenderList, "delete g_pRenderList");
    Destroy(g_pItemTable, "delete g_pItemTable");
    Destroy(g_pEffectBank, "delete g_pEffectBank");
    Destroy(g_pSkillEffectList, "delete g_pSkillEffectList");
    Destroy(g_pPointEffectList, "delete g_pPointEffectList");
    Destroy(g_pMonsterEffectList, "delete g_pMonsterEffectList");
    Destroy(g_pFrustum, "delete g_pFrustum");
    Destroy(g_pSceneLighting, "delete g_pSceneLighting");
    Destroy(g_pLightTemplates, "delete g_pLightTemplates");
    Destroy(g_pLightList, "delete g_pLightList");
    Destroy(g_pSoundManager, "delete g_pSoundManager");
    Destroy(g_pAccountInfo, "delete g_pAccountInfo");
    Destroy(g_pDamageManager, "delete g_pDamageManager");
    Destroy(g_pSkillTable, "delete g_pSkillTable");
    Destroy(g_pWeather, "delete g_pWeather");
    Destroy(g_pUIRoomMng, "delete g_pUIRoomMng");
    Destroy(g_pOverheadTextList, "delete g_pOverheadTextList");
    ShowCursor(TRUE);
    // This only queues the quit message; the message loop ends when it reads it, after this
    // function has returned.
    PostQuitMessage(0);
    DevTrace("quit");
}

// Outside a frame the teardown is finished when this returns; inside one it has merely been noted,
// and repeated requests lead to a single shutdown.
void RequestShutdown()
{
    if (s_bInFrame) {
        s_bShutdownPending = true;
        return;
    }
    ShutdownApplication(g_hWnd);
}

void BeginFrame()
{
    s_bInFrame = true;
}

// True means that the global objects have been deleted, so the caller must leave the frame without
// touching them. The frame is already closed then, and EndFrame is not needed.
bool EndFrameStep()
{
    if (!s_bShutdownPending) return false;
    s_bInFrame = false;
    ShutdownApplication(g_hWnd);
    return true;
}

// Does not look at the pending flag: a request made after the frame's last EndFrameStep waits for
// the next call of it.
void EndFrame()
{
    s_bInFrame = false;
}

// False until InitApplication has succeeded, and again from the first statement of
// ShutdownApplication.
bool IsApplicationRunning()
{
    return s_bRunning;
}
