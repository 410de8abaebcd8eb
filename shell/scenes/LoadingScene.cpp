/*
 * Draws a random background with a bouncing animation from a worker thread, so the picture keeps
 * moving while the creating thread is busy. The constructor loads the surfaces, the first Render
 * starts the thread, and the thread draws until the done flag is set. Destruction sets the end,
 * waits for the thread and only then releases the surfaces it drew from.
 */
#include "shell/scenes/LoadingScene.h"

#include "platform/clock.h"
#include "platform/ddraw.h"
#include "platform/d3ddevice.h"
#include "platform/random.h"
#include "platform/sync.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/hud/MessageBox.h"

#include <cstdio>

namespace {

const char* const kBackgrounds[LOADING_BACKGROUND_COUNT] = {
    ".\\Interface\\statuedoor.dat", ".\\Interface\\monster.dat", ".\\Interface\\mummy.dat",
    ".\\Interface\\ad.dat", ".\\Interface\\hauling.dat",
};

void LoadPicture(const char* pszFile, IDirectDrawSurface7** ppSurface)
{
    // Without graphics the surface pointer is left as it was.
    if (g_pGraphics) g_pGraphics->LoadImage(pszFile, ppSurface, nullptr, nullptr, 1, 1);
}

void ReleaseSurface(IDirectDrawSurface7*& pSurface)
{
    if (pSurface) pSurface->Release();
    pSurface = nullptr;
}

}  // namespace

const char* GetLoadingBackgroundFile(int nIndex)
{
    return nIndex >= 0 && nIndex < LOADING_BACKGROUND_COUNT ? kBackgrounds[nIndex] : nullptr;
}

CLoadingScene::CLoadingScene() : CScene(SCENE_LOADING)
{
    if (g_pMouse) g_pMouse->m_bShow = 0;
    m_nBackground = Rand() % LOADING_BACKGROUND_COUNT;
    LoadPicture(kBackgrounds[m_nBackground], &m_pBackground);
    for (int i = 0; i < LOADING_FRAME_COUNT; ++i) {
        char szFile[64];
        std::snprintf(szFile, sizeof szFile, ".\\Interface\\Loading%d.dat", i);
        LoadPicture(szFile, &m_apFrames[i]);
    }
    if (g_pMouse) g_pMouse->m_bLButtonHeld = 0;
}

CLoadingScene::~CLoadingScene()
{
    // A creator that never said done still must not free what the thread draws.
    Finish();
    Join();
    ReleaseSurface(m_pBackground);
    for (IDirectDrawSurface7*& p : m_apFrames) ReleaseSurface(p);
}

void CLoadingScene::Render()
{
    // The handle stays set after the thread has ended, so later calls do not start a second one.
    if (m_bThreadStarted.load() || m_hThread) return;
    IDirectDraw7* pDirectDraw = g_pGraphics ? g_pGraphics->GetDirectDraw() : nullptr;
    if (pDirectDraw) {
        BeginThreadedDrawing(pDirectDraw);
        m_bThreaded = true;
    }
    // Set before the thread exists; set afterwards, it could overwrite the 0 of a thread that had
    // already finished.
    m_bThreadStarted.store(1);
    m_hThread = CreateThread([this] { ThreadProc(this); });
}

void CLoadingScene::Join()
{
    // Handle and flag are reset, so a second call does nothing. Threaded drawing ends only after
    // the wait, when the thread draws no more.
    if (m_hThread) {
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_bThreaded && g_pGraphics && g_pGraphics->GetDirectDraw()) EndThreadedDrawing(g_pGraphics->GetDirectDraw());
    m_bThreaded = false;
}

void CLoadingScene::StepFrame()
{
    const DWORD dwNow = timeGetTime();
    // The unsigned difference stays right when timeGetTime wraps around.
    if (dwNow - m_dwLastFrameStep <= LOADING_FRAME_STEP_MS) return;
    if (m_nDirection) {
        // At either end one step only turns the direction, so the first and last frames stay for
        // two steps.
        if (m_byFrame > 0) --m_byFrame;
        else m_nDirection = 0;
    } else {
        if (m_byFrame >= LOADING_FRAME_COUNT - 1) m_nDirection = 1;
        else ++m_byFrame;
    }
    m_dwLastFrameStep = dwNow;
}

void CLoadingScene::DrawFrame()
{
    g_pGraphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    RECT rcBack{0, 0, 1023, 767};
    g_pGraphics->BltFast(0, 0, m_pBackground, &rcBack, 0);
    RECT rcFrame{0, 0, 109, 615};
    g_pGraphics->BltFast(118, 73, m_apFrames[m_byFrame], &rcFrame, 0);
    StepFrame();
    if (g_pMessageBox) g_pMessageBox->Render();
    g_pGraphics->Present();
}

void CLoadingScene::ThreadProc(CLoadingScene* pScene)
{
    if (!pScene) return;
    while (g_pGraphics && g_pGraphics->GetDevice()) {
        pScene->DrawFrame();
        // Tested after drawing, so at least one frame appears even if loading is already done.
        if (pScene->m_bDone.load()) break;
    }
    pScene->m_bThreadStarted.store(0);
    // Called from the worker itself, because the context belongs to the thread that drew.
    if (g_pGraphics && g_pGraphics->GetDirectDraw()) ReleaseThreadContext(g_pGraphics->GetDirectDraw());
}
