#pragma once
// One end-to-end session: a temp folder with the sample data, the test server on free ports, and
// the client in its own process driven through tools/inject-client. The steps (log in, start the
// first character, wait for the field), the injected input, the screenshots kept as artifacts and
// the server's log lines are here, so a scene test only says what it does and checks.

#include "platform/winmsg.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CClientSession {
public:
    // The server gets the extra arguments (switches such as "--messy-inventory").
    explicit CClientSession(std::vector<std::string> serverArgs = {}) : m_Server(std::move(serverArgs))
    {
        if (m_Dir.Path().empty() || !m_Server.Ok() || !PrepareSampleRun(m_Dir.Path(), m_Server)) return;
        m_Client.emplace(m_Dir.Path());
    }

    // Whether the folder, the server, the sample data and the client process all came up.
    ::testing::AssertionResult Started() const
    {
        if (m_Dir.Path().empty()) return ::testing::AssertionFailure() << "no temp folder";
        if (!m_Server.Ok()) return ::testing::AssertionFailure() << "no test server";
        if (!m_Client) return ::testing::AssertionFailure() << "no sample data";
        if (!m_Client->Ok()) return ::testing::AssertionFailure() << "no client process";
        return ::testing::AssertionSuccess();
    }

    CTestServerProcess& Server() { return m_Server; }
    CClientProcess& Client() { return *m_Client; }
    const std::string& Dir() const { return m_Dir.Path(); }
    const SCREEN& Screen() const { return m_Screen; }

    // --- the road into the world ---
    // The demo account typed on the log-in screen; true once the character list came.
    ::testing::AssertionResult LogIn() { return Step(LogInAsDemo(*m_Client, m_Server), "the log-in did not reach the character list"); }
    // Enter on the character list (Alpha is selected first) until the server placed it.
    ::testing::AssertionResult StartFirstCharacter()
    {
        return Step(::StartFirstCharacter(*m_Client, m_Server), "Alpha did not enter the world");
    }
    // Shots every second until the field shows (with the status bar when asked); the last shot is
    // kept as the artifact pszShot.
    ::testing::AssertionResult WaitForField(const char* pszShot, bool bStatusBar = false)
    {
        return Step(::WaitForField(*m_Client, m_Dir.Path(), pszShot, m_Screen, bStatusBar), "the field did not show");
    }
    // All three: log in, start Alpha, wait for the field.
    ::testing::AssertionResult EnterField(const char* pszShot, bool bStatusBar = false)
    {
        ::testing::AssertionResult r = LogIn();
        if (r) r = StartFirstCharacter();
        if (r) r = WaitForField(pszShot, bStatusBar);
        return r;
    }

    // A screenshot kept as the artifact pszName and loaded into Screen().
    ::testing::AssertionResult Shot(const char* pszName)
    {
        return Step(TakeShotArtifact(*m_Client, m_Dir.Path(), pszName, m_Screen), "no screenshot");
    }

    // --- injected input; each command gets its own frames ---
    void Key(int vk) { m_Client->Command("key " + std::to_string(vk)); }
    void Type(const std::string& utf8) { m_Client->Command("text " + utf8); }
    void Move(int x, int y) { m_Client->Command("move" + At(x, y)); }
    void Press(int x, int y) { m_Client->Command("down" + At(x, y)); }
    void Release(int x, int y) { m_Client->Command("up" + At(x, y)); }
    void Click(int x, int y) { m_Client->Click(x, y); }
    // Enter, a line in the chat's input, Enter.
    void Say(const std::string& utf8)
    {
        Key(VK_RETURN);
        Pause(300);
        Type(utf8);
        Pause(300);
        Key(VK_RETURN);
    }
    // A whisper through the chat's command; the test server's "Echo" takes its switches this way.
    void Whisper(const std::string& name, const std::string& utf8) { Say("/@ " + name + " " + utf8); }
    static void Pause(int nMs) { std::this_thread::sleep_for(std::chrono::milliseconds(nMs)); }

    // --- the server's log ---
    std::vector<std::string> Lines() { return m_Server.Lines(); }
    bool WaitLine(const std::string& prefix, int nMs = 10000) { return m_Server.WaitLine(prefix, nMs); }
    int CountLines(const std::string& prefix)
    {
        const std::vector<std::string> lines = m_Server.Lines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // Waits until at least n lines start with the prefix (a line that came again, not only once).
    bool WaitCount(const std::string& prefix, int n, int nMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
        while (CountLines(prefix) < n) {
            if (std::chrono::steady_clock::now() >= until) return false;
            Pause(50);
        }
        return true;
    }
    // Fails with every line of the server's log that says BAD (a request that did not fit).
    ::testing::AssertionResult NoBadLines()
    {
        std::string bad;
        for (const std::string& l : m_Server.Lines())
            if (l.find("BAD") != std::string::npos) bad += "\n  " + l;
        if (bad.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the server logged:" << bad;
    }

    // Quit through the input reader; the client must end with 0 within 15 s.
    ::testing::AssertionResult Quit()
    {
        m_Client->Command("quit");
        const int nStatus = m_Client->Wait(15000);
        if (nStatus == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the client ended with " << nStatus;
    }

private:
    static std::string At(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y); }
    static ::testing::AssertionResult Step(bool bOk, const char* pszFailure)
    {
        return bOk ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << pszFailure;
    }

    CTempDir m_Dir;
    CTestServerProcess m_Server;
    std::optional<CClientProcess> m_Client;
    SCREEN m_Screen;
};
