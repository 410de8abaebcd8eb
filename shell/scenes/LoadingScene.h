#pragma once
// The loading screen: a picture and a small animation drawn and presented by a thread of its own
// while the main thread loads a map. It is never current; the code that changes the map makes it,
// lets Render start the thread, loads, calls Finish and deletes it.

#include "shell/scenes/Scene.h"

#include "platform/sync.h"

#include <atomic>

struct IDirectDrawSurface7;

constexpr int LOADING_FRAME_COUNT = 6;
constexpr int LOADING_BACKGROUND_COUNT = 5;
constexpr DWORD LOADING_FRAME_STEP_MS = 100;
// What a creator waits between done and the delete (the delete joins the thread besides).
constexpr DWORD LOADING_FINISH_WAIT_MS = 1000;

class CLoadingScene : public CScene {
public:
    CLoadingScene();
    // Stops and joins the drawing thread before the surfaces go.
    ~CLoadingScene() override;

    int Update() override { return m_nSceneType; }
    // Starts the drawing thread once.
    void Render() override;
    // The animation step, by timeGetTime: 0..5, 5, 4..0, 0, 1, ... one value per 100 ms.
    void StepFrame();
    // Sets done; the thread leaves its loop after the frame it is drawing.
    void Finish() { m_bDone.store(1); }
    // Joins the drawing thread (after Finish) and hands the display back to the main thread.
    void Join();
    // One loop of the thread: clear, background, frame, step, message box, present.
    void DrawFrame();

    static void ThreadProc(CLoadingScene* pScene);

    std::atomic<int> m_bDone{0};
    int m_nDirection = 0;  // 0 counting up, 1 counting down
    std::atomic<int> m_bThreadStarted{0};
    BYTE m_byFrame = 0;
    DWORD m_dwLastFrameStep = 0;
    int m_nBackground = 0;
    IDirectDrawSurface7* m_pBackground = nullptr;
    IDirectDrawSurface7* m_apFrames[LOADING_FRAME_COUNT] = {};

private:
    HANDLE m_hThread = nullptr;
    bool m_bThreaded = false;  // the display was handed to the thread
};

// The background picture files, by index.
const char* GetLoadingBackgroundFile(int nIndex);
