#pragma once
// A real TCP server on the loopback address that plays the servers' side of the log-in road: a
// log-in server, a world server and a game server on three listeners, an account table of its own,
// each account's characters (listed, created with the refusals of a taken name or slot, deleted;
// kept for the run) and the refusals. Every frame a client sends is checked against the message
// catalogue and logged (never the password).

#include "net/loginroad.h"
#include "tools/test-server/testworld.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TestServerAccount {
    std::string name;
    std::string password;
    bool bInUse = false;  // another connection of the account exists: a forced log-in is asked for
};

// A character of an account, as the world server keeps it for the run.
struct TestServerCharacter {
    uint32_t dwId = 0;
    std::string name;
    uint8_t region = 0, map = 0, slot = 0, cls = 0, kind = 0, level = 1;
    std::vector<std::pair<uint16_t, uint8_t>> items;  // item code, equipment slot
};

struct TestServerOptions {
    int nLoginPort = LOGIN_SERVER_PORT;
    int nWorldPort = WORLD_SERVER_PORT;
    int nGamePort = 0;  // 0: any free port, announced in TSMSG_GAME_SERVER_ADDRESS
    int nVersionMajor = 1;
    int nVersionMinor = 193;
    bool bGroupClosed = false;
    int nServerCount = 1;  // loads reported in TSMSG_SERVER_LOAD
    std::vector<TestServerAccount> accounts;
    // Every account starts with the first this many of Alpha (slot 0) and Beta (slot 1).
    int nStartCharacters = 2;
};

class CTestServer {
public:
    // The log sink gets one line per event ("RECV login TSMSG_VERSION ok 0b00...").
    explicit CTestServer(TestServerOptions options, std::function<void(const std::string&)> log);
    ~CTestServer();
    CTestServer(const CTestServer&) = delete;
    CTestServer& operator=(const CTestServer&) = delete;

    // Binds the three listeners; false when one cannot be bound.
    bool Start();
    int GetLoginPort() const { return m_anPort[0]; }
    int GetWorldPort() const { return m_anPort[1]; }
    int GetGamePort() const { return m_anPort[2]; }
    // Serves until Stop (from another thread or a signal handler) or for at most nMs when >= 0.
    void Run(int nMs = -1);
    void Stop();

    // Values the server hands out.
    static constexpr uint32_t LOGIN_ID = 0x1D000001;
    static constexpr uint32_t LOGIN_TICKET = 0x7E000001;
    static constexpr uint32_t JOIN_VALUE_1 = 0x0A0B0C0D;
    static constexpr uint32_t JOIN_VALUE_2 = 0x01020304;
    static constexpr uint32_t FIRST_CHARACTER_ID = 5001;

private:
    enum Role { ROLE_LOGIN, ROLE_WORLD, ROLE_GAME };
    struct Session;

    void Accept(int nRole);
    void OnReadable(Session& s);
    void OnFrame(Session& s, const std::vector<uint8_t>& payload);
    bool Check(Session& s, const std::vector<uint8_t>& payload, std::string& why);
    void Send(Session& s, const std::vector<uint8_t>& payload);
    void Hello(Session& s, uint8_t byStep);
    void HandleLogin(Session& s, const std::vector<uint8_t>& payload);
    void HandleMigration(Session& s, uint8_t byValue);
    const TestServerAccount* FindAccount(const std::string& name) const;
    // The logged-in account's characters, made on first use.
    std::vector<TestServerCharacter>& Characters();
    void SendCharacterList(Session& s);
    void HandleCreate(Session& s, const std::vector<uint8_t>& payload);
    void HandleDelete(Session& s, const std::vector<uint8_t>& payload);
    void Log(const std::string& line) { m_log(line); }
    void TickWorld();
    static constexpr int WORLD_TICK_MS = 200;

    TestServerOptions m_options;
    std::function<void(const std::string&)> m_log;
    int m_anListen[3] = {-1, -1, -1};
    int m_anPort[3] = {0, 0, 0};
    int m_anWake[2] = {-1, -1};
    std::vector<std::unique_ptr<Session>> m_sessions;
    uint32_t m_dwNextHelloId = 0x4E110001;
    std::string m_loggedInAccount;
    std::unique_ptr<CTestWorld> m_pWorld;  // the game server's world, made by the join
    std::map<std::string, std::vector<TestServerCharacter>> m_characters;
    uint32_t m_dwNextCharacterId = FIRST_CHARACTER_ID + 2;
};
