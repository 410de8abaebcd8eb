#pragma once
// The log-in scene. For now it only clears the screen and draws the notice; the account fields,
// buttons, server list and background come with the scene's own work.

#include "shell/scenes/Scene.h"

class CLoginScene : public CScene {
public:
    CLoginScene() : CScene(SCENE_LOGIN) {}

    int Update() override
    {
        Render();
        return m_nSceneType;
    }
    void Render() override { DrawBlankScene(); }
};
