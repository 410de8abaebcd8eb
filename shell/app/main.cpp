// Process entry: the crash reporter is installed before anything else runs, then the command line
// (the arguments joined by blanks, as the launcher wrote it) goes to WinMain.

#include "platform/window.h"
#include "shell/app/CrashReporter.h"
#include "shell/app/WinMain.h"

#include <string>

namespace {
CCrashReporter s_CrashReporter;
}

int main(int argc, char** argv)
{
    std::string strCommandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) strCommandLine += ' ';
        strCommandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, strCommandLine.c_str(), SW_SHOWNORMAL);
}
