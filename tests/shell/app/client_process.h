#pragma once
// The client binary as a second process: started in a folder with one argument and waited for,
// optionally pumping this process's own messages meanwhile; and a private network namespace for
// runs that must meet neither the machine's other windows (titles are one per user) nor its
// servers.

#include "platform/window.h"

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Where UNIX-domain names and the loopback live; false when the system allows no namespace.
inline bool EnterPrivateNamespace()
{
    const uid_t uid = getuid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    FILE* pMap = std::fopen("/proc/self/uid_map", "w");
    if (!pMap) return true;
    std::fprintf(pMap, "%u %u 1\n", unsigned(uid), unsigned(uid));
    std::fclose(pMap);
    return true;
}

// The client started in strDir with one argument; 0 when it could not be started.
inline pid_t SpawnClient(const std::string& strArgument, const std::string& strDir)
{
    const std::string exe = std::string(QUELMAR_TEST_BINARY_DIR) + "/quelmar";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, strDir.c_str());
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(strArgument.c_str()), nullptr};
    pid_t pid = 0;
    const int nError = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return nError ? 0 : pid;
}

// The client's exit code; -1 when a signal ended it or it did not end in time (it is killed then).
inline int WaitForClient(pid_t pid, std::chrono::milliseconds timeout, bool bPumpMessages)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int nStatus = 0;
    while (waitpid(pid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            return -1;
        }
        MSG msg;
        while (bPumpMessages && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}
