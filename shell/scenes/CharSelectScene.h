#pragma once
// The character-select scene. For now it only clears the screen and draws the notice; the
// previews, creation and the start-game request come with the scene's own work.

#include "shell/scenes/Scene.h"

class CCharSelectScene : public CScene {
public:
    CCharSelectScene() : CScene(SCENE_CHAR_SELECT) {}

    int Update() override
    {
        Render();
        return m_nSceneType;
    }
    void Render() override { DrawBlankScene(); }

    int m_bWaiting = 0;       // 1 while a start-game request is unanswered
    DWORD m_dwWaitStart = 0;
};
