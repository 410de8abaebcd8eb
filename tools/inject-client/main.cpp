// The client as a test drives it: run windowed in the current folder while a reader thread turns
// the lines of standard input into platform input.
//   text <utf-8>   committed text      key <vk>   a key pressed and released
//   shot           a screenshot at the end of the next frame
//   quit           WM_DESTROY to the main window
// The input ending (the test gone) quits as well.

#include "platform/inject.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/app/Startup.h"
#include "shell/app/WinMain.h"
#include "shell/app/frameglobals.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void RunInjector()
{
    char line[512];
    while (std::fgets(line, sizeof(line), stdin)) {
        std::string cmd(line);
        if (!cmd.empty() && cmd.back() == '\n') cmd.pop_back();
        if (cmd.rfind("text ", 0) == 0) {
            InjectText(cmd.c_str() + 5);
        } else if (cmd.rfind("key ", 0) == 0) {
            const int vk = std::atoi(cmd.c_str() + 4);
            InjectKey(vk, true);
            InjectKey(vk, false);
        } else if (cmd == "shot") {
            std::atomic_ref<int>(g_bScreenShotRequest).store(1);
        } else if (cmd == "quit") {
            break;
        }
    }
    if (HWND hWnd = std::atomic_ref<HWND>(g_hWnd).load()) PostMessage(hWnd, WM_DESTROY, 0, 0);
}

}  // namespace

int main()
{
    std::thread(RunInjector).detach();
    return WinMain(nullptr, nullptr, "_QUELMAR_WINDOWS", SW_SHOWNORMAL);
}
