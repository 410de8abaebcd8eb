#pragma once
// The client as a second process driven through tools/inject-client (text, keys, mouse, shots),
// and the 24-bit screenshots it saves, for the end-to-end scene tests.

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/net/testserverprocess.h"
#include "tools/writers/config_sample.h"

#include <gtest/gtest.h>

extern char** environ;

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
    // A left click: the move, the press and the release each get their own frames.
    void Click(int x, int y)
    {
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
        for (const char* what : {"move", "down", "up"}) Command(what + at);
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

inline std::string WaitForScreenShot(const std::string& dir, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/ScreenShot", ec))
            if (e.path().extension() == ".bmp" && std::filesystem::file_size(e.path(), ec) > 54) {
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
    // The mean brightness (0-765) of a rectangle.
    int MeanBrightness(int x0, int y0, int x1, int y1) const
    {
        long sum = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) sum += Brightness(x, y);
        return all ? int(sum / all) : 0;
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


// The sample data laid out in dir with a "General.cfg" that points at the test server's ports.
inline bool PrepareSampleRun(const std::string& dir, const CTestServerProcess& server)
{
    const std::string maker = std::string(QUELMAR_TEST_BINARY_DIR) + "/tools/make-sample-data/quelmar_make_sample_data";
    if (std::system((maker + " " + dir).c_str()) != 0) return false;
    GeneralCfgData cfg = SampleGeneralCfg();
    cfg.loginPort = server.LoginPort();
    cfg.worldPort = server.WorldPort();
    return WriteGeneralCfg(dir + "/General.cfg", cfg);
}

// A screenshot of the client kept as the artifact pszName and loaded into screen; false without one.
inline bool TakeShotArtifact(CClientProcess& client, const std::string& dir, const char* pszName, SCREEN& screen)
{
    client.Command("shot");
    const std::string shot = WaitForScreenShot(dir, 10000);
    if (shot.empty()) return false;
    const std::filesystem::path artifacts = std::filesystem::path(QUELMAR_TEST_BINARY_DIR) / "test-artifacts";
    std::error_code ec;
    std::filesystem::create_directories(artifacts, ec);
    std::filesystem::copy_file(shot, artifacts / pszName, std::filesystem::copy_options::overwrite_existing, ec);
    const bool bLoaded = screen.Load(shot);
    std::filesystem::remove(shot, ec);
    return bLoaded;
}

// The demo account's log-in typed on the log-in screen; false when the character list does not come.
inline bool LogInAsDemo(CClientProcess& client, CTestServerProcess& server)
{
    if (!server.WaitLine("SEND login TSMSG_VERSION_RESULT", 20000)) return false;
    client.Command("text demo");
    client.Command("key 9");  // Tab
    client.Command("text demo");
    client.Command("key 13");  // Enter
    if (!server.WaitLine("SEND world TSMSG_CHARACTER_LIST", 20000)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the list's scene comes up
    return true;
}

// Enter on the character list (Alpha is selected first); false when the server does not place it.
inline bool StartFirstCharacter(CClientProcess& client, CTestServerProcess& server)
{
    client.Command("key 13");
    return server.WaitLine("WORLD placed 5001", 20000);
}

// Both steps above.
inline bool StartFirstCharacterAsDemo(CClientProcess& client, CTestServerProcess& server)
{
    return LogInAsDemo(client, server) && StartFirstCharacter(client, server);
}

// Shots every second until the field shows past the loading screen (with the status bar when
// asked), at most 15 s; the last shot stays in screen and as the artifact.
inline bool WaitForField(CClientProcess& client, const std::string& dir, const char* pszShot, SCREEN& screen,
                         bool bStatusBar)
{
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (!TakeShotArtifact(client, dir, pszShot, screen)) return false;
        if (screen.LitShare(0, 150, 1024, 768) > 0.8 && (!bStatusBar || screen.LitShare(10, 10, 290, 140) > 0.3))
            return true;
    }
    return false;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}
