// quelmar_test_server: the loopback servers of the log-in road, for the tests and for local runs.
//   --login-port N --world-port N --game-port N   (0: any free port; defaults 6114, 2000, 0)
//   --version MAJOR.MINOR                          the protocol version accepted (1.193)
//   --account NAME:PASSWORD[:inuse]                an account (repeatable; default demo:demo)
//   --group-closed                                 the first server group is not open
//   --servers N                                    servers in the load report (1)
//   --messy-inventory                              the own inventory overlaps, so the client sorts it
// Every event is one line on standard output; the process serves until it is interrupted. Lines on
// standard input push chat to the joined client: "notice <text>", "system <text>",
// "whisper <from> <text>" (UTF-8).

#include "tools/test-server/testserver.h"
#include "tools/test-server/world_chat.h"
#include "tools/test-server/world_inventory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

static CTestServer* s_pServer = nullptr;

static void OnSignal(int)
{
    if (s_pServer) s_pServer->Stop();
}

static bool ParseAccount(const std::string& text, TestServerAccount& out)
{
    const size_t a = text.find(':');
    if (a == std::string::npos || a == 0) return false;
    const size_t b = text.find(':', a + 1);
    out.name = text.substr(0, a);
    out.password = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    out.bInUse = b != std::string::npos && text.substr(b + 1) == "inuse";
    return !out.password.empty();
}

int main(int argc, char** argv)
{
    TestServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](int& out) {
            if (!value) return false;
            out = std::atoi(value);
            ++i;
            return true;
        };
        bool ok = true;
        if (arg == "--login-port") ok = number(options.nLoginPort);
        else if (arg == "--world-port") ok = number(options.nWorldPort);
        else if (arg == "--game-port") ok = number(options.nGamePort);
        else if (arg == "--servers") ok = number(options.nServerCount);
        else if (arg == "--group-closed") options.bGroupClosed = true;
        else if (arg == "--messy-inventory") CTestInventoryWorld::s_bMessy = true;
        else if (arg == "--version" && value) {
            ok = std::sscanf(value, "%d.%d", &options.nVersionMajor, &options.nVersionMinor) == 2;
            ++i;
        } else if (arg == "--account" && value) {
            TestServerAccount account;
            ok = ParseAccount(value, account);
            options.accounts.push_back(account);
            ++i;
        } else ok = false;
        if (!ok || options.nServerCount < 1 || options.nServerCount > 255) {
            std::fprintf(stderr, "quelmar_test_server: bad argument %s\n", arg.c_str());
            return 2;
        }
    }
    CTestServer server(options, [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    if (!server.Start()) return 1;
    s_pServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::thread([] {
        char szLine[512];
        while (std::fgets(szLine, sizeof szLine, stdin)) {
            std::string line(szLine);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (!line.empty()) CTestChatWorld::PushConsoleLine(line);
        }
    }).detach();
    server.Run();
    s_pServer = nullptr;
    return 0;
}
