#pragma once
// The scene interface and the scene switch. Exactly one scene is current: the frame calls its
// Update once per frame and the window procedure hands it the window's input.

#include "platform/wintypes.h"

enum SceneType : int {
    SCENE_LOGIN = 0,
    SCENE_CHAR_SELECT = 1,
    SCENE_GAME = 2,
    SCENE_LOADING = 3,
    SCENE_QUIT = 4,  // ChangeScene only: shuts the program down
};

class CScene {
public:
    explicit CScene(int nSceneType) : m_nSceneType(nSceneType) {}
    virtual ~CScene() = default;
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // One frame of the scene, drawing included (calls Render itself); returns the scene type.
    virtual int Update() = 0;
    virtual void Render() {}
    virtual void OnCommand(HWND /*hWnd*/, int /*nId*/, LPARAM /*lControl*/, int /*nCode*/) {}
    virtual void OnMove(HWND hWnd, int nX, int nY);
    virtual void OnSize(HWND /*hWnd*/, WPARAM /*wSizeType*/, int /*nCx*/, int /*nCy*/) {}
    virtual void OnMouseMove(HWND /*hWnd*/, int /*nX*/, int /*nY*/, WPARAM /*wKeys*/) {}
    virtual void OnLButtonDown(HWND /*hWnd*/, int /*nDblClk*/, int /*nX*/, int /*nY*/, WPARAM /*wKeys*/) {}
    virtual void OnLButtonUp(HWND /*hWnd*/, int /*nX*/, int /*nY*/, WPARAM /*wKeys*/) {}
    virtual void OnLButtonDblClk(HWND /*hWnd*/, int /*nDblClk*/, int /*nX*/, int /*nY*/, WPARAM /*wKeys*/) {}
    virtual void OnRButtonDown(HWND /*hWnd*/, int /*nDblClk*/, int /*nX*/, int /*nY*/, WPARAM /*wKeys*/) {}
    virtual void OnRButtonUp(HWND /*hWnd*/, int /*nX*/, int /*nY*/, WPARAM /*wKeys*/) {}
    virtual void OnKeyDown(HWND /*hWnd*/, WPARAM /*wVirtKey*/, int /*nDown*/, int /*nRepeat*/, UINT /*nFlags*/) {}
    virtual void OnReserved1(HWND, WPARAM, LPARAM, int, int) {}
    // The wheel word is the message's high word taken unsigned (0-65535).
    virtual LRESULT OnMouseWheel(HWND /*hWnd*/, UINT /*nWheel*/) { return 0; }
    virtual void OnReserved2(HWND, WPARAM, LPARAM, int) {}

    int m_nSceneType;
    BYTE m_byMessageBoxResult = 0;
};

class CLoginScene;
class CCharSelectScene;
class CGameScene;
class CLoadingScene;

extern CScene* g_pCurrentScene;
// The current scene as its own class while it is current, else null.
extern CLoginScene* g_pLoginScene;
extern CCharSelectScene* g_pCharSelectScene;
extern CGameScene* g_pGameScene;
// The loading screen is never current; its owners make and delete it.
extern CLoadingScene* g_pLoadingScene;

// Deletes the current scene and clears every per-type pointer; 1 when there was a scene.
int DeleteCurrentScene();

// Deletes the current scene and makes the requested one current (0 log-in, 1 character select,
// 2 world); 4 shuts the program down; any other type leaves no scene. A scene whose construction
// fails leaves no scene current.
void ChangeScene(int nType);

// Tests replace the construction of scenes 0-2; null puts the real scenes back. What it returns
// becomes g_pCurrentScene only (the per-type pointers stay null).
using SceneFactoryFn = CScene* (*)(int nType);
void SetSceneFactory(SceneFactoryFn pfnFactory);

// What the scenes that have no drawing of their own yet show: a black back buffer and the notice.
void DrawBlankScene();
