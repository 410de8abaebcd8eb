/*
 * Starts the server with fork and execv, its standard output tied to a pipe. A reader thread turns
 * that output into lines, which the waiting and copying methods share with it under one mutex. The
 * constructor blocks until the three LISTEN lines have given the ports or the waits run out, so
 * Ok() must be asked before a port is used.
 */
#pragma once
// Runs tools/test-server as a child process on free ports and collects its log lines.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTestServerProcess {
public:
    explicit CTestServerProcess(std::vector<std::string> args)
    {
        const std::string exe =
            (std::filesystem::path(QUELMAR_TEST_BINARY_DIR) / "tools/test-server/quelmar_test_server").string();
        args.insert(args.begin(), {exe, "--login-port", "0", "--world-port", "0", "--game-port", "0"});
        int fds[2];
        // Without a pipe nothing is started: the ports stay 0, Ok() is false and the destructor
        // has nothing to stop.
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            // Reached only if execv fails; _exit keeps the child from running the exit handlers it
            // copied from the test.
            _exit(127);
        }
        // The parent must drop its write end, or the reader would never see end of file and the
        // join would hang.
        close(fds[1]);
        m_reader = std::thread([this, fd = fds[0]] {
            FILE* f = fdopen(fd, "r");
            char line[70000];
            while (f && std::fgets(line, sizeof(line), f)) {
                std::string s(line);
                if (!s.empty() && s.back() == '\n') s.pop_back();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back(s);
                m_cv.notify_all();
            }
            if (f) std::fclose(f);
        });
        m_nLoginPort = Port("LISTEN login ");
        m_nWorldPort = Port("LISTEN world ");
        m_nGamePort = Port("LISTEN game ");
    }
    ~CTestServerProcess()
    {
        // The test also matters for a failed fork: kill with -1 would signal every process it may
        // reach.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        // Joined after the child is gone, since its exit closes the pipe and ends the read loop.
        if (m_reader.joinable()) m_reader.join();
    }
    bool Ok() const { return m_nLoginPort > 0 && m_nWorldPort > 0 && m_nGamePort > 0; }
    int LoginPort() const { return m_nLoginPort; }
    int WorldPort() const { return m_nWorldPort; }
    int GamePort() const { return m_nGamePort; }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Waits for a line that starts with the prefix.
    bool WaitLine(const std::string& prefix, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate searches all lines so far, so a line logged before the call counts too.
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const std::string& l : m_lines)
                if (l.rfind(prefix, 0) == 0) return true;
            return false;
        });
    }

private:
    int Port(const std::string& prefix)
    {
        if (!WaitLine(prefix)) return 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        // "LISTEN login 4001" with the prefix "LISTEN login " gives 4001.
        for (const std::string& l : m_lines)
            if (l.rfind(prefix, 0) == 0) return std::stoi(l.substr(prefix.size()));
        return 0;
    }

    pid_t m_pid = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
    int m_nLoginPort = 0, m_nWorldPort = 0, m_nGamePort = 0;
};
