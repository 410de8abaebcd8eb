#pragma once
// The world scene. For now it only clears the screen and draws the notice; the world update,
// drawing and input come with the scene's own work.

#include "shell/scenes/Scene.h"

class CGameScene : public CScene {
public:
    CGameScene() : CScene(SCENE_GAME) {}

    int Update() override
    {
        Render();
        return m_nSceneType;
    }
    void Render() override { DrawBlankScene(); }
};
