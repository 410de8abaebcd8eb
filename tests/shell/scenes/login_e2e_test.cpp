// The log-in screen end to end: the client runs in a process of its own on the sample data against
// the test server (free ports), a newcomer's input is injected through the platform (account,
// Tab, password, Enter), and the test server's log shows the log-in request byte for byte and the
// road through to the character list. The log-in screen is saved as an artifact and checked
// loosely.

#include "platform/window.h"
#include "platform/winmsg.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/tempdir.h"
#include "tools/test-server/testserver.h"
#include "tools/writers/config_sample.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class CClientProcess {
public:
    // The client binary with a command reader on its standard input (tools/inject-client), started
    // with posix_spawn: a fork of this multi-threaded process would inherit locks other threads hold.
    explicit CClientProcess(const std::string& dir)
    {
        int fds[2];
        // A socket pair rather than a pipe: a send to a client that died fails instead of raising
        // SIGPIPE in the test.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
        const std::string exe = std::string(QUELMAR_TEST_BINARY_DIR) + "/tools/inject-client/quelmar_inject_client";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        pid_t pid = 0;
        const int nError = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        if (nError) {
            close(fds[1]);
            return;
        }
        m_pid = pid;
        m_fd = fds[1];
    }
    ~CClientProcess()
    {
        if (m_fd >= 0) close(m_fd);
        if (m_pid > 0 && !m_bEnded) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Ok() const { return m_pid > 0 && m_fd >= 0; }
    void Command(const std::string& cmd)
    {
        const std::string line = cmd + "\n";
        ASSERT_EQ(send(m_fd, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
        // Each command gets its own frames, so a focus change lands before the next input.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // The exit status, or -1 when the process did not end in time.
    int Wait(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_bEnded = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_bEnded = false;
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

// What the test server logs for the demo account's log-in request: the header (size 48, code
// 1100, the login id), the name in its 20 bytes, the password field masked.
std::string ExpectedLoginLine()
{
    std::vector<uint8_t> head = {48, 0, 0x4C, 0x04};
    for (int i = 0; i < 4; ++i) head.push_back(uint8_t(CTestServer::LOGIN_ID >> (8 * i)));
    std::vector<uint8_t> name(20, 0);
    std::memcpy(name.data(), "demo", 4);
    std::string pw;
    for (int i = 0; i < 20; ++i) pw += "**";
    return "RECV login TSMSG_LOGIN ok " + Hex(head) + Hex(name) + pw;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string WaitForScreenShot(const std::string& dir, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir + "/ScreenShot", ec))
            if (e.path().extension() == ".bmp" && fs::file_size(e.path(), ec) > 54) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));  // written whole
                return e.path().string();
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// A 24-bit bottom-up BMP of the screen.
struct SCREEN {
    int nWidth = 0, nHeight = 0;
    std::vector<uint8_t> data;
    size_t nOffset = 0, nStride = 0;
    bool Load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
        auto u32 = [&](size_t at) { return uint32_t(data[at]) | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24; };
        nOffset = u32(10);
        nWidth = int(u32(18));
        nHeight = int(u32(22));
        nStride = (size_t(nWidth) * 3 + 3) & ~size_t(3);
        return data[28] == 24 && nOffset + nStride * size_t(nHeight) <= data.size();
    }
    int Brightness(int x, int y) const  // 0-765
    {
        const size_t at = nOffset + size_t(nHeight - 1 - y) * nStride + size_t(x) * 3;
        return data[at] + data[at + 1] + data[at + 2];
    }
    // The share of pixels of a rectangle brighter than a dark grey.
    double LitShare(int x0, int y0, int x1, int y1) const
    {
        int lit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) lit += Brightness(x, y) > 60;
        return all ? double(lit) / all : 0;
    }
};

}  // namespace

TEST(LoginEndToEnd, NewcomerTypesTheDemoAccountAndReachesTheCharacterList)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string maker = std::string(QUELMAR_TEST_BINARY_DIR) + "/tools/make-sample-data/quelmar_make_sample_data";
    ASSERT_EQ(std::system((maker + " " + dir.Path()).c_str()), 0);

    CTestServerProcess server({});
    ASSERT_TRUE(server.Ok());
    GeneralCfgData cfg = SampleGeneralCfg();
    cfg.loginPort = server.LoginPort();
    cfg.worldPort = server.WorldPort();
    ASSERT_TRUE(WriteGeneralCfg(dir / "General.cfg", cfg));

    CClientProcess client(dir.Path());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(server.WaitLine("SEND login TSMSG_VERSION_RESULT", 20000)) << "no version check";

    // The log-in screen as a newcomer sees it.
    client.Command("shot");
    const std::string shot = WaitForScreenShot(dir.Path(), 10000);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    const fs::path artifacts = fs::path(QUELMAR_TEST_BINARY_DIR) / "test-artifacts";
    std::error_code ec;
    fs::create_directories(artifacts, ec);
    fs::copy_file(shot, artifacts / "login_screen.bmp", fs::copy_options::overwrite_existing, ec);
    SCREEN screen;
    ASSERT_TRUE(screen.Load(shot));
    ASSERT_EQ(screen.nWidth, 1024);
    ASSERT_EQ(screen.nHeight, 768);
    EXPECT_GT(screen.LitShare(0, 0, 1024, 768), 0.05) << "the screen is black";
    // The frames of the two fields and the LogIn and Exit buttons are drawn.
    for (int y : {547, 604}) {
        EXPECT_GT(screen.LitShare(426, y, 614, y + 2), 0.9) << "field frame at y " << y;
        EXPECT_LT(screen.LitShare(440, y + 8, 480, y + 25), 0.2) << "field inside at y " << y;
    }
    EXPECT_GT(screen.LitShare(824, 538, 962, 572), 0.2) << "LogIn button";
    EXPECT_GT(screen.LitShare(824, 616, 962, 650), 0.2) << "Exit button";
    EXPECT_GT(screen.LitShare(0, 0, 1024, 83), 0.5) << "top frame";
    // Between the logo and the form the backdrop shows under the scene's own lights.
    EXPECT_GT(screen.LitShare(300, 300, 724, 421), 0.04) << "the backdrop is unlit";

    client.Command("text demo");
    client.Command("key " + std::to_string(VK_TAB));
    client.Command("text demo");
    client.Command("key " + std::to_string(VK_RETURN));

    ASSERT_TRUE(server.WaitLine("RECV login TSMSG_LOGIN", 10000)) << "no log-in request";
    EXPECT_TRUE(server.WaitLine("SEND world TSMSG_CHARACTER_LIST", 20000)) << "no character list";
    EXPECT_TRUE(server.WaitLine("SEND world TSMSG_JOIN_INFO", 5000));
    const std::vector<std::string> lines = server.Lines();
    EXPECT_TRUE(HasLine(lines, ExpectedLoginLine())) << ExpectedLoginLine();
    EXPECT_FALSE(HasLine(lines, "REFUSED"));
    for (const std::string& l : lines) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;

    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
