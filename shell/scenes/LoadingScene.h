#pragma once
// The loading screen, drawn from its own thread during a map load and never current. Its owners
// make and delete it; the drawing and the thread come with the loading screen's own work.

#include "shell/scenes/Scene.h"

class CLoadingScene : public CScene {
public:
    CLoadingScene() : CScene(SCENE_LOADING) {}

    int Update() override { return m_nSceneType; }
};
