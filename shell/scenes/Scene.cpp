/*
 * Holds the current scene and switches it. ChangeScene deletes the old scene and clears its
 * pointers first, then looks the type up in a table whose makers build the new scene and set its
 * per-type pointer. Old and new scene therefore never exist together, and a new scene's
 * constructor cannot read from the old one.
 */
#include "shell/scenes/Scene.h"

#include "shell/app/Startup.h"
#include "shell/config/config.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/scenes/CharSelectScene.h"
#include "shell/scenes/GameScene.h"
#include "shell/scenes/LoadingScene.h"
#include "shell/scenes/LoginScene.h"

#include <new>

CScene* g_pCurrentScene = nullptr;
CLoginScene* g_pLoginScene = nullptr;
CCharSelectScene* g_pCharSelectScene = nullptr;
CGameScene* g_pGameScene = nullptr;
CLoadingScene* g_pLoadingScene = nullptr;

namespace {

SceneFactoryFn s_pfnFactory = nullptr;

template <class T, T*& rpScene>
CScene* MakeScene()
{
    // A failed allocation gives null instead of throwing. The per-type pointer is set only after
    // the constructor has returned, so the constructor still sees it as null.
    T* pScene = new (std::nothrow) T();
    rpScene = pScene;
    return pScene;
}

struct SCENEMAKER {
    int nType;
    CScene* (*pfnMake)();
};

constexpr SCENEMAKER kSceneMakers[] = {
    {SCENE_LOGIN, MakeScene<CLoginScene, g_pLoginScene>},
    {SCENE_CHAR_SELECT, MakeScene<CCharSelectScene, g_pCharSelectScene>},
    {SCENE_GAME, MakeScene<CGameScene, g_pGameScene>},
};

}  // namespace

void CScene::OnMove(HWND, int, int)
{
    if (g_pGraphics && g_pGraphics->m_hWnd) g_pGraphics->UpdateWindowRect();
}

void SetSceneFactory(SceneFactoryFn pfnFactory)
{
    s_pfnFactory = pfnFactory;
}

int DeleteCurrentScene()
{
    const int bHad = g_pCurrentScene != nullptr;
    // The pointers are cleared after the delete, so the destructor can still reach its scene
    // through them.
    delete g_pCurrentScene;
    g_pCurrentScene = nullptr;
    g_pLoginScene = nullptr;
    g_pCharSelectScene = nullptr;
    g_pGameScene = nullptr;
    return bHad;
}

void ChangeScene(int nType)
{
    DeleteCurrentScene();
    if (nType == SCENE_QUIT) {
        RequestShutdown();
        return;
    }
    // SCENE_LOADING has no entry here, so asking for it ends with no current scene.
    for (const SCENEMAKER& maker : kSceneMakers) {
        if (maker.nType != nType) continue;
        g_pCurrentScene = s_pfnFactory ? s_pfnFactory(nType) : maker.pfnMake();
        // The fade is started only once the world scene really exists.
        if (nType == SCENE_GAME && g_pCurrentScene && g_pSceneLighting) g_pSceneLighting->StartScreenFade(0, 3);
        return;
    }
}

void DrawBlankScene()
{
    if (g_pGraphics) g_pGraphics->FillRect(g_pGraphics->GetBackBuffer(), nullptr, 0);
    if (g_pConfig) PutsHan(g_pConfig);
}
