// Process entry. Until the game's WinMain takes over, "_QUELMAR_WINDOWS" opens the game window
// and runs an empty frame loop in the game's shape until the window is closed.

#include "platform/clock.h"
#include "platform/sdlwindow.h"
#include "platform/window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>

namespace {

LRESULT FrameLoopWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int RunEmptyFrameLoop()
{
    WNDCLASSEX wc{sizeof(WNDCLASSEX), CS_DBLCLKS, FrameLoopWndProc, "Quelmar", "Quelmar.ico"};
    if (!RegisterClassEx(&wc)) return 0;
    int x = (GetSystemMetrics(SM_CXSCREEN) - 1024) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - 768) / 2;
    HWND hwnd = CreateWindowEx(0, "Quelmar", "Quelmar", WS_POPUP, x, y, 1024, 768, nullptr, 0, nullptr);
    if (!hwnd) return 0;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SDL_Window* window = GetSdlWindow(hwnd);
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) std::fprintf(stderr, "quelmar: no GL context: %s\n", SDL_GetError());

    MSG msg{};
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (gl && GetSdlWindow(hwnd)) {
            glClearColor(0.f, 0.f, 0.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
        }
        Sleep(5);  // no busy spin while there is nothing to draw
    }
    if (gl) SDL_GL_DeleteContext(gl);
    return int(msg.wParam);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    if (commandLine == "_QUELMAR_WINDOWS") return RunEmptyFrameLoop();
    std::fprintf(stderr, "usage: quelmar _QUELMAR_WINDOWS\n");
    return 0;
}
