// The client as a test drives it: run windowed in the current folder while the lines of standard
// input become platform input.
//   text <utf-8>   committed text      key <vk>   a key pressed and released
//   move <x> <y>   the mouse moved     down <x> <y>, up <x> <y>   the left button there
//   rdown <x> <y>, rup <x> <y>         the right button there
//   shot           a screenshot at the end of the next frame
//   fps            the frame rate (frames presented a second) printed on standard output
//   quit           WM_DESTROY to the main window
// The input ending (the test gone) quits as well. A reader thread only queues the lines; a timer
// on the main thread applies them, so the game's state is touched by its own thread alone.

#include "platform/inject.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/app/Startup.h"
#include "shell/app/WinMain.h"
#include "shell/core/frameglobals.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex s_mutex;
std::deque<std::string> s_commands;

void ReadCommands()
{
    char line[512];
    std::string cmd;
    do {
        cmd = std::fgets(line, sizeof(line), stdin) ? line : "quit";
        if (!cmd.empty() && cmd.back() == '\n') cmd.pop_back();
        std::lock_guard<std::mutex> lock(s_mutex);
        s_commands.push_back(cmd);
    } while (cmd != "quit");
}

void ApplyCommands(HWND, UINT, uintptr_t, DWORD)
{
    std::deque<std::string> commands;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        commands.swap(s_commands);
    }
    for (const std::string& cmd : commands) {
        if (cmd.rfind("text ", 0) == 0) {
            InjectText(cmd.c_str() + 5);
        } else if (cmd.rfind("key ", 0) == 0) {
            const int vk = std::atoi(cmd.c_str() + 4);
            InjectKey(vk, true);
            InjectKey(vk, false);
        } else if (cmd.rfind("move ", 0) == 0 || cmd.rfind("down ", 0) == 0 || cmd.rfind("up ", 0) == 0) {
            int x = 0, y = 0;
            if (std::sscanf(cmd.c_str() + cmd.find(' ') + 1, "%d %d", &x, &y) != 2) continue;
            if (cmd[0] == 'm')
                InjectMouseMove(x, y);
            else
                InjectMouseButton(SDL_BUTTON_LEFT, cmd[0] == 'd', x, y);
        } else if (cmd.rfind("rdown ", 0) == 0 || cmd.rfind("rup ", 0) == 0) {
            int x = 0, y = 0;
            if (std::sscanf(cmd.c_str() + cmd.find(' ') + 1, "%d %d", &x, &y) != 2) continue;
            InjectMouseButton(SDL_BUTTON_RIGHT, cmd[1] == 'd', x, y);
        } else if (cmd == "fps") {
            std::printf("fps %.1f\n", GetFramesPerSecond());
            std::fflush(stdout);
        } else if (cmd == "shot") {
            g_bScreenShotRequest = 1;
        } else if (cmd == "quit" && g_hWnd) {
            PostMessage(g_hWnd, WM_DESTROY, 0, 0);
        }
    }
}

}  // namespace

int main()
{
    SetTimer(nullptr, 0, 20, ApplyCommands);
    std::thread(ReadCommands).detach();
    return WinMain(nullptr, nullptr, "_QUELMAR_WINDOWS", SW_SHOWNORMAL);
}
