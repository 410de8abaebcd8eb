// The updater handshake between two processes: the test is the updater, the client binary the
// other process.

#include "platform/window.h"
#include "shell/app/WinMain.h"
#include "shell/config/messagetable.h"
#include "tests/shell/app/client_process.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_received;

LRESULT UpdaterProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_COPYDATA) {
        const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_received.emplace_back(static_cast<const char*>(pData->lpData), pData->cbData);
        return 1;
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// Runs the client with one argument in a folder without data, pumping this process's messages
// meanwhile; its exit code, or -1 when it did not end in time.
int RunClient(const std::string& strArgument, const std::string& strDir)
{
    const pid_t pid = SpawnClient(strArgument, strDir);
    return pid ? WaitForClient(pid, std::chrono::seconds(20), true) : -1;
}

// The updater's title is the client's fixed one, and a title is one per user on the machine: the
// handshake runs in a private network namespace when the system allows one, so a parallel run
// elsewhere cannot answer or take the query.
// Runs in a child process; failures are reported on stderr and by the exit code.
void RunHandshake()
{
    if (!EnterPrivateNamespace()) std::fprintf(stderr, "no private namespace; running in the shared one\n");
    int nFailures = 0;
    auto expect = [&](bool bOk, const std::string& what) {
        if (!bOk) {
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
            ++nFailures;
        }
    };
    expect(InitMessageTable(), "message table");
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, UpdaterProc, "QuelmarUpdaterTest", nullptr};
    RegisterClassEx(&wc);
    HWND hUpdater = CreateWindowEx(0, "QuelmarUpdaterTest", MessageLine(UPDATER_TITLE_LINE), WS_POPUP, 0, 0, 64, 64,
                                   nullptr, 0, nullptr);
    expect(hUpdater != nullptr, "updater window");
    CTempDir dir;

    struct VERSIONCASE {
        const char* pszArgument;
        std::vector<std::string> received;
    };
    // Anything but exactly "GETVERSION" starts the game, which ends here for want of its data.
    const VERSIONCASE cases[] = {
        {"GETVERSION", {"193 1"}},
        {"GETVERSION ", {}},
        {"getversion", {}},
        {"GETVERSION,", {}},
    };
    for (const VERSIONCASE& c : cases) {
        g_received.clear();
        const std::string name = std::string("argument \"") + c.pszArgument + "\"";
        expect(RunClient(c.pszArgument, dir.Path()) == 0, name + ": exit code 0");
        expect(g_received == c.received, name + ": " + std::to_string(g_received.size()) + " messages");
        for (const std::string& r : g_received) expect(r == "193 1", name + ": payload " + r);
    }
    // With no updater window the query still ends with 0.
    DestroyWindow(hUpdater);
    g_received.clear();
    expect(RunClient("GETVERSION", dir.Path()) == 0, "no updater: exit code 0");
    expect(g_received.empty(), "no updater: nothing received");
    ReleaseMessageTable();
    std::fflush(stderr);
    _exit(nFailures ? 1 : 0);
}

}  // namespace

TEST(GetVersion, TheUpdaterGetsExactlyTheVersionBytesAndTheClientExits)
{
    EXPECT_EXIT(RunHandshake(), ::testing::ExitedWithCode(0), "");
}
