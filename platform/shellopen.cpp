// Opening a web address with the desktop's opener: the address is one argument of the opener,
// never a shell command line. QUELMAR_OPENER names another opener (tests, odd desktops).

#include "platform/window.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

BOOL ShellOpen(const char* url)
{
    // A leading '-' would make the address an option of the opener.
    if (!url || !*url || *url == '-') {
        std::fprintf(stderr, "window: refused to open the address \"%s\"\n", url ? url : "");
        return FALSE;
    }
    const char* opener = std::getenv("QUELMAR_OPENER");
    if (!opener || !*opener) opener = "xdg-open";
    char* argv[] = {const_cast<char*>(opener), const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "window: could not start %s\n", opener);
        return FALSE;
    }
    // The opener is reaped in the background; the game does not wait for the browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return TRUE;
}
