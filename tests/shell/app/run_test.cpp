// The client as scripts/run starts it, on the sample-data maker's folder: the window opens, frames
// run until the window is closed through the platform, and the shutdown runs in its order.

#include "tests/shell/app/app_fixture.h"

#include "platform/cp949.h"
#include "platform/files.h"
#include "platform/inject.h"
#include "shell/core/log.h"
#include "tests/shell/app/client_process.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_nFrames{0};

// Runs on the main thread inside WinMain's loop.
void RecordRunTrace(const char* pszStep)
{
    g_traceLog.emplace_back(pszStep);
    if (std::string(pszStep) == "scene") ++g_nFrames;
}

bool MakeSampleData(const std::string& strDir)
{
    const std::string tool = std::string(QUELMAR_TEST_BINARY_DIR) + "/tools/make-sample-data/quelmar_make_sample_data";
    return std::system((tool + " " + strDir).c_str()) == 0;
}

std::string ReadLog()
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(LOG_FILE_NAME, bytes);
    return std::string(bytes.begin(), bytes.end());
}

template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(ClientRun, FramesRunUntilTheWindowIsClosedThenEverythingShutsDownInOrder)
{
    CTempDir dir(true);
    ASSERT_TRUE(MakeSampleData(dir.Path() + "/data"));
    std::filesystem::current_path(dir.Path() + "/data");
    FlushPathCache();
    g_traceLog.clear();
    SetTraceSink(RecordRunTrace);

    // The desktop's part: let frames run, take the focus away, then close the window.
    bool bFramesRan = false, bLogged = false;
    int nFramesWhileInactive = -1;
    std::thread desktop([&] {
        bFramesRan = WaitFor([] { return g_nFrames >= 5; }, std::chrono::seconds(30));
        InjectWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        bLogged = WaitFor([] { return ReadLog().find(Cp949("포커스를 잃었다.")) != std::string::npos; },
                          std::chrono::seconds(10));
        const int nBefore = g_nFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        nFramesWhileInactive = g_nFrames - nBefore;
        InjectWindowEvent(SDL_WINDOWEVENT_CLOSE);
    });
    const int nExitCode = WinMain(nullptr, nullptr, "_QUELMAR_WINDOWS", SW_SHOWNORMAL);
    desktop.join();
    SetTraceSink(nullptr);

    EXPECT_EQ(nExitCode, 0);
    EXPECT_TRUE(bFramesRan);
    EXPECT_TRUE(bLogged);
    EXPECT_EQ(nFramesWhileInactive, 0) << "no frame runs while the application is inactive";
    const std::vector<std::string>& trace = g_traceLog;
    ASSERT_GE(trace.size(), kStartupOrder.size());
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + long(kStartupOrder.size())), kStartupOrder);
    // The shutdown, with the objects that only the world makes left out.
    std::vector<std::string> shutdown;
    for (const std::string& step : kShutdownOrder)
        if (step != "delete g_pUIWndMng" && step != "delete g_pMyPlayer" && step != "delete g_pSkillTable")
            shutdown.push_back(step);
    const auto first = std::find(trace.begin(), trace.end(), "delete g_pKeyHook");
    EXPECT_EQ(std::vector<std::string>(first, trace.end()), shutdown);
    EXPECT_GE(std::count(trace.begin(), first, "present"), 5);
    // The log line is dated and ends in CR-LF.
    EXPECT_NE(ReadLog().find(" -> " + Cp949("포커스를 잃었다.") + "\r\n"), std::string::npos);
    std::filesystem::current_path(dir.Path());
}

namespace {

// Runs in a child process (in its own network namespace, so the client's window title and its
// connection meet nothing else on the machine); failures go to stderr and the exit code.
void RunTheBinaryAndStopIt(const std::string& strDir)
{
    if (!EnterPrivateNamespace()) std::fprintf(stderr, "no private namespace; running in the shared one\n");
    int nFailures = 0;
    const pid_t pid = SpawnClient("_QUELMAR_WINDOWS", strDir);
    if (!pid) _exit(2);
    // The keep-alive threads start once the window and the display are up; a termination request
    // then arrives as the desktop's quit and closes the window.
    const bool bUp = WaitFor(
        [pid] {
            std::error_code ec;
            const auto tasks = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
            return !ec && std::distance(tasks, std::filesystem::directory_iterator()) >= 3;
        },
        std::chrono::seconds(30));
    if (!bUp) {
        std::fprintf(stderr, "FAILED: the client did not come up\n");
        ++nFailures;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    const int nExit = WaitForClient(pid, std::chrono::seconds(30), false);
    if (nExit != 0) {
        std::fprintf(stderr, "FAILED: exit code %d\n", nExit);
        ++nFailures;
    }
    std::fflush(stderr);
    _exit(nFailures ? 1 : 0);
}

}  // namespace

TEST(ClientRun, TheProgramStartsOnTheSampleDataAndAQuitRequestEndsItWithCodeZero)
{
    CTempDir dir;
    ASSERT_TRUE(MakeSampleData(dir.Path()));
    EXPECT_EXIT(RunTheBinaryAndStopIt(dir.Path()), ::testing::ExitedWithCode(0), "");
    // A crash would have left its report next to the executable; a clean run leaves the folder's
    // log without a complaint about the data.
    std::vector<uint8_t> log;
    ReadWholeFile(dir / LOG_FILE_NAME, log);
    EXPECT_EQ(std::string(log.begin(), log.end()), "");
}
