// The log-in road end to end against the test server: the handlers drive the client from the
// log-in server through the world server's character list to the game server's join.

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "platform/bytereader.h"
#include "platform/cp949.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "tests/net/testserverprocess.h"
#include "tests/net/testroad.h"
#include "tools/test-server/testserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

// The values the test server hands to the client. The client has to store them and send them back
// in later requests, so they appear again in the expected frames below.
constexpr uint32_t LOGIN_ID = 0x1D000001;
constexpr uint32_t TICKET = 0x7E000001;
constexpr uint32_t JOIN1 = 0x0A0B0C0D, JOIN2 = 0x01020304;

// Builds the line the server logs for a well-formed request: the server's role, the message name,
// "ok" and the payload in hex. The header is part of the hex, so a wrong id in it fails the
// comparison too.
std::string Expect(const char* role, const char* name, const Bytes& payload)
{
    return std::string(role) + " " + name + " ok " + Hex(payload);
}

// Only four calls come from the test: connect, log in, select a character and join. Everything
// between them is sent by the handlers as answers arrive, so each wait names the state that the
// next call depends on.
TEST(LogInRoadEndToEnd, FromTheLogInServerToTheGameServersJoin)
{
    Road road({"--account", "demo:secret1"});
    ASSERT_TRUE(road.server.Ok());
    CAccountInfo& account = road.host.Account();

    ASSERT_EQ(ConnectToLoginServer(), 1);
    // The version result also brings the login id that heads the log-in message, so logging in
    // before it arrives would send a wrong header.
    ASSERT_TRUE(road.RunUntil([&] { return road.host.Config().m_bVersionAccepted == 1; }));
    EXPECT_EQ(account.m_dwLoginId, LOGIN_ID);

    ASSERT_EQ(SendLoginMsg(), 1);
    // One log-in runs through two servers: the handlers answer the log-in server, move the
    // connection to the world server and log in there until the join values arrive.
    ASSERT_TRUE(road.RunUntil([&] { return road.Received(TSMSG_JOIN_INFO); }));
    EXPECT_EQ(road.host.m_scenes, std::vector<int>{1}) << "character select before the list arrives";
    EXPECT_TRUE(road.Received(TSMSG_CHARACTER_LIST));
    EXPECT_EQ(account.m_dwLoginTicket, TICKET);
    EXPECT_EQ(account.m_dwJoinValue1, JOIN1);
    EXPECT_EQ(account.m_dwJoinValue2, JOIN2);
    EXPECT_EQ(road.host.Config().m_servers[0].nUserCount, 10);
    EXPECT_EQ(road.host.m_nStage, 1);
    EXPECT_EQ(road.host.m_nStep, 2);

    ASSERT_TRUE(road.ReadCharacterList());
    // Slots count from 1 and 0 means none selected, so slot 1 is m_aSlots[0]. From here on its
    // character id goes into the header of the requests.
    account.m_bySelectedSlot = 1;
    ASSERT_EQ(account.m_aSlots[0].dwCharacterId, 5001u);

    ASSERT_EQ(SendSelectCharacterMsg(), 1);
    // The ready flag is set by the game server's second hello step, after the client has moved
    // there and sent its join values. JoinGame has to wait for it.
    ASSERT_TRUE(road.RunUntil([&] { return account.m_bReady == 1; }));
    EXPECT_EQ(road.host.m_nStage, 2);
    EXPECT_EQ(road.host.m_nStep, 1);
    EXPECT_EQ(account.m_wGameServerPort, road.server.GamePort());
    ASSERT_EQ(JoinGame(), 1);
    ASSERT_TRUE(road.RunUntil([&] { return road.Logged("JOINED demo 5001"); }));

    // Every frame the client sent, byte for byte, in order (the password is never in the log).
    uint32_t dwHello = 0;
    for (const std::string& l : road.server.Lines())
        if (l.rfind("SEND game TSMSG_PERMIT_CONNECT ", 0) == 0) {
            // The hex is the last word of the line. Digits 8 to 15 are header bytes 4 to 7, the id
            // in little-endian order, so the pairs are joined backwards: 0D0C0B0A reads as
            // 0x0A0B0C0D. The client has to return this id in its TSMSG_JOIN_SERVER header.
            const std::string hex = l.substr(l.rfind(' ') + 1);
            dwHello = uint32_t(std::stoul(hex.substr(14, 2) + hex.substr(12, 2) + hex.substr(10, 2) + hex.substr(8, 2),
                                          nullptr, 16));
            // The first hello is enough, since the client connects to the game server once on this
            // road.
            break;
        }
    // The password field starts after the 8-byte header and the 20-byte name, at byte 28. In hex
    // that is digit 56, and its 20 bytes take 40 digits, which the server's log shows as
    // asterisks. The text put there first only has to fill the field.
    std::string login = Hex(Payload(1100, LOGIN_ID, Body().Text("demo", 20).Text("", 20)));
    login.replace(56, 40, std::string(40, '*'));
    // The last byte of a migration request holds the stage in its two low bits and flags above
    // them: 0x0D, 0x0E and 0x0F are stages 1, 2 and 3 with the same flags, 0x18 is stage 0 after a
    // change of server. The header id stays 0 until a character is selected, then becomes 5001,
    // except where the message carries the login id or the hello's id.
    const std::vector<std::string> expected = {
        Expect("login", "TSMSG_VERSION", Payload(1109, 0, Body().U8(1).U8(1).U8(193))),
        "login TSMSG_LOGIN ok " + login,
        Expect("login", "TSMSG_MIGRATION_REQUEST", Payload(2106, 0, Body().U32(TICKET).U8(0x0D))),
        Expect("login", "TSMSG_MIGRATION_REQUEST", Payload(2106, 0, Body().U32(TICKET).U8(0x0E))),
        Expect("world", "TSMSG_GAME_SERVER_LOGIN", Payload(2105, 0, Body().U32(TICKET))),
        Expect("world", "TSMSG_MIGRATION_REQUEST", Payload(2106, 0, Body().U32(TICKET).U8(0x18))),
        Expect("world", "TSMSG_SELECT_CHARACTER", Payload(1102, 5001, Body().U8(0).U8(1))),
        Expect("world", "TSMSG_MIGRATION_REQUEST", Payload(2106, 5001, Body().U32(TICKET).U8(0x0F))),
        Expect("world", "TSMSG_DISCONNECT", Payload(2110, 5001, Body().U16(0))),
        Expect("game", "TSMSG_GAME_SERVER_LOGIN", Payload(2105, 5001, Body().U32(TICKET))),
        Expect("game", "TSMSG_MIGRATION_REQUEST", Payload(2106, 5001, Body().U32(TICKET).U8(0x18))),
        Expect("game", "TSMSG_JOIN_SERVER", Payload(1200, dwHello, Body().U32(TICKET).U8(0).U32(JOIN1).U32(JOIN2))),
        Expect("game", "TSMSG_JOIN_GAME",
               Payload(1106, 5001, Body().U32(5001).Text("demo", 80).U8(0).U8(1).U32(JOIN1).U32(JOIN2))),
    };
    // Comparing whole lists also catches an extra, missing or reordered request, not only wrong
    // bytes.
    EXPECT_EQ(road.Requests(), expected);
    for (const std::string& l : road.server.Lines()) {
        EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
        EXPECT_EQ(l.find("secret1"), std::string::npos) << l;
    }
    EXPECT_EQ(road.nReconnects, 0);
}

// Runs the road against servers set up to refuse it at different points, and checks both that the
// client shows the right reaction and that it goes no further.
TEST(LogInRoadEndToEnd, EachRefusalProducesItsBox)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* password;
        // Polled while the road runs, so it has to describe a state that stays true once reached.
        std::function<bool(Road&)> refused;
    };
    // A wrong password opens no box here: the result 0 is left for the log-in scene to show. The
    // version case starts a server that expects 1.100 while the client reports 193, so it ends
    // before any log-in.
    const Case cases[] = {
        {"wrong password", {"--account", "demo:secret1"}, "wrong",
         [](Road& r) { return r.host.Account().m_byLoginResult == 0; }},
        {"version mismatch", {"--version", "1.100"}, "secret1",
         [](Road& r) {
             return r.host.m_boxes.size() == 1 && r.host.m_boxes[0].title == "L321" && r.host.m_boxes[0].text == "L322" &&
                    r.host.m_boxes[0].nId1 == 5 && r.host.Config().m_bVersionAccepted == 0;
         }},
        {"account in use", {"--account", "demo:secret1:inuse"}, "secret1",
         [](Road& r) {
             return r.host.m_boxes.size() == 1 && r.host.m_boxes[0].nType == 2 && r.host.m_boxes[0].title == "L323" &&
                    r.host.m_boxes[0].nId1 == 9 && r.host.m_boxes[0].nId2 == 10;
         }},
        {"server group closed", {"--account", "demo:secret1", "--group-closed"}, "secret1",
         [](Road& r) {
             return r.host.m_boxes.size() == 1 && r.host.m_boxes[0].title == Cp949("접속 에러") && r.host.m_boxes[0].nId1 == 3;
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A new server and client for each case, so boxes and scenes of one refusal can't count
        // for the next.
        Road road(tc.args, tc.password);
        ASSERT_TRUE(road.server.Ok());
        ASSERT_EQ(ConnectToLoginServer(), 1);
        // This waits for the server's log rather than for the accepted flag, because in the
        // version case that flag stays 0 and the wait would run out.
        ASSERT_TRUE(road.RunUntil([&] { return road.Logged("SEND login TSMSG_VERSION_RESULT"); }));
        // A condition that is never true keeps the road running for the whole time. The server has
        // logged its send, but the client may still have to receive and handle it before the flag
        // below means anything.
        road.RunUntil([] { return false; }, 50);
        if (road.host.Config().m_bVersionAccepted) {
            ASSERT_EQ(SendLoginMsg(), 1);
        }
        EXPECT_TRUE(road.RunUntil([&] { return tc.refused(road); }, 2000));
        // Gives a client that wrongly went on the time to reach a scene, so the empty list below
        // proves something.
        road.RunUntil([] { return false; }, 100);
        EXPECT_TRUE(road.host.m_scenes.empty()) << "the road stops at the refusal";
        for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    }
}

// An account in use stops the road at a question. The test checks that waiting sends nothing and
// that the forced log-in then leads to the character list as a normal one does.
TEST(LogInRoadEndToEnd, AForcedLogInGoesOnToTheServerList)
{
    Road road({"--account", "demo:secret1:inuse"});
    ASSERT_TRUE(road.server.Ok());
    ASSERT_EQ(ConnectToLoginServer(), 1);
    ASSERT_TRUE(road.RunUntil([&] { return road.host.Config().m_bVersionAccepted == 1; }));
    ASSERT_EQ(SendLoginMsg(), 1);
    // The box is the sign that the log-in was answered; the ticket the forced log-in needs came in
    // that same answer.
    ASSERT_TRUE(road.RunUntil([&] { return !road.host.m_boxes.empty(); }));
    // "No" sends nothing further.
    road.RunUntil([] { return false; }, 100);
    const size_t nBefore = road.Requests().size();
    // The version and the log-in, nothing more.
    EXPECT_EQ(nBefore, 2u);
    // "Yes" sends the forced log-in; the server's answer goes on with the road.
    ASSERT_EQ(SendForceLoginMsg(), 1);
    ASSERT_TRUE(road.RunUntil([&] { return road.host.m_scenes == std::vector<int>{1}; }));
    const std::vector<std::string> requests = road.Requests();
    ASSERT_GE(requests.size(), 3u);
    // The forced log-in carries the login id in its header and the ticket with the server index 0
    // in its body. It is the third request, right behind the two counted above.
    EXPECT_EQ(requests[2], Expect("login", "TSMSG_FORCE_LOGIN", Payload(2104, LOGIN_ID, Body().U32(TICKET).U8(0))));
}

// The character-select scene's return to the server list: the world server sends the client back
// to the log-in server, which offers the servers again, and the road runs on to a new list.
TEST(LogInRoadEndToEnd, BackFromTheCharacterListToTheServerListAndOnAgain)
{
    Road road({"--account", "demo:secret1"});
    ASSERT_TRUE(road.server.Ok());
    ASSERT_EQ(ConnectToLoginServer(), 1);
    ASSERT_TRUE(road.RunUntil([&] { return road.host.Config().m_bVersionAccepted == 1; }));
    ASSERT_EQ(SendLoginMsg(), 1);
    ASSERT_TRUE(road.RunUntil([&] { return road.Received(TSMSG_JOIN_INFO); }));
    // The list of received codes still holds the first join info. Without clearing it, the next
    // wait would be satisfied at once, before the client had gone anywhere.
    road.client.m_received.clear();
    // Stage 1 without the flag 0x04 gives 0x09, where the way forward sends 0x0D. That difference
    // is what asks for the server list instead of the next server.
    ASSERT_EQ(SendMigrationRequestMsg(TICKET, 1, 0, 1, 0, 0), 1);
    // The time is longer than elsewhere because the road crosses two connections, and each hello
    // after the first is answered only after a pause of at least a second.
    ASSERT_TRUE(road.RunUntil([&] { return road.Received(TSMSG_JOIN_INFO); }, 8000));
    // Character select is entered once on the way in and once more after the return.
    EXPECT_EQ(road.host.m_scenes, (std::vector<int>{1, 1}));
    EXPECT_EQ(road.host.m_nStage, 1);
    EXPECT_EQ(road.host.m_nStep, 2);
    const std::vector<std::string> requests = road.Requests();
    // The list selected the first character: its id heads every later request.
    const uint32_t ID = CTestServer::FIRST_CHARACTER_ID;
    // The way back and on again: leave the world server, log in to the log-in server with the
    // ticket instead of the password, pick the server again and log in to the world server. No
    // version message is repeated, since only the first hello asks for it.
    const std::vector<std::string> back = {
        Expect("world", "TSMSG_MIGRATION_REQUEST", Payload(2106, ID, Body().U32(TICKET).U8(0x09))),
        Expect("world", "TSMSG_DISCONNECT", Payload(2110, ID, Body().U16(0))),
        Expect("login", "TSMSG_GAME_SERVER_LOGIN", Payload(2105, ID, Body().U32(TICKET))),
        Expect("login", "TSMSG_MIGRATION_REQUEST", Payload(2106, ID, Body().U32(TICKET).U8(0x18))),
        Expect("login", "TSMSG_MIGRATION_REQUEST", Payload(2106, ID, Body().U32(TICKET).U8(0x0E))),
        Expect("world", "TSMSG_GAME_SERVER_LOGIN", Payload(2105, ID, Body().U32(TICKET))),
        Expect("world", "TSMSG_MIGRATION_REQUEST", Payload(2106, ID, Body().U32(TICKET).U8(0x18))),
    };
    ASSERT_GE(requests.size(), back.size());
    // Only the tail is compared, since the requests of the first pass come before it. The size
    // check above keeps the iterator inside the list.
    EXPECT_EQ(std::vector<std::string>(requests.end() - long(back.size()), requests.end()), back);
    for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    EXPECT_EQ(road.nReconnects, 0);
}

// The test server's checks: frames that break their catalogue layout are logged as BAD, with why.
TEST(TestServer, FramesThatBreakTheirLayoutAreLoggedAsBad)
{
    struct Case {
        const char* name;
        Bytes payload;
        const char* why;
    };
    Bytes lyingSize = Payload(TSMSG_ALIVE, 0);
    // Only the low byte of the size field changes. The payload stays at 8 bytes, so the field and
    // the real length disagree.
    lyingSize[0] = 9;
    // Offsets count from the start of the payload, header included: the name is at 8 and the
    // password at 8 + 20 = 28. The string with the inner NUL is given its length 4, as it would
    // otherwise end at "pw". The version needs 8 + 3 bytes, so two body bytes make 10.
    const Case cases[] = {
        {"size field that is not the payload's", lyingSize, "size field 9 in a payload of 8"},
        {"request of the wrong size", Payload(TSMSG_VERSION, 0, Body().U8(1).U8(1)), "size 10, the layout says 11"},
        {"server code", Payload(TSMSG_LOGIN_OK, 0, Body().U32(0)), "not a client request"},
        {"name without its NUL", Payload(TSMSG_LOGIN, LOGIN_ID, Body().Text(std::string(20, 'a'), 20).Text("pw", 20)),
         "account name at offset 8"},
        {"bytes after the NUL", Payload(TSMSG_LOGIN, LOGIN_ID, Body().Text("demo", 20).Text(std::string("pw\0x", 4), 20)),
         "password at offset 28"},
        {"untabled migration stage", Payload(TSMSG_MIGRATION_REQUEST, 0, Body().U32(TICKET).U8(0x0C)),
         "stage and flags at offset 12"},
        {"version marker", Payload(TSMSG_VERSION, 0, Body().U8(2).U8(1).U8(193)), "version marker at offset 8"},
    };
    CTestServerProcess server({});
    ASSERT_TRUE(server.Ok());
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(uint16_t(server.LoginPort()));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
    for (const Case& c : cases) {
        const Bytes f = Frame(c.payload);
        ASSERT_EQ(write(fd, f.data(), f.size()), ssize_t(f.size()));
    }
    std::vector<std::string> bad;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The server logs in its own time, so its lines are polled for up to five seconds. A server
    // that logs too few lines ends the loop by the clock and fails the count below.
    while (bad.size() < std::size(cases) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Lines() returns the earlier lines again on each pass, so the list is rebuilt; adding to
        // it would count the first lines several times.
        bad.clear();
        for (const std::string& l : server.Lines())
            if (l.rfind("RECV login ", 0) == 0) bad.push_back(l);
    }
    close(fd);
    // Stops here on a wrong count, since the loop below uses one index for both lists.
    ASSERT_EQ(bad.size(), std::size(cases));
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // One connection keeps the order of the frames, so line i belongs to case i.
        EXPECT_NE(bad[i].find(std::string("BAD ") + cases[i].why), std::string::npos) << bad[i];
    }
    // 70 77 is "pw" in hex, the password of the two log-in frames above.
    for (const std::string& l : bad) EXPECT_EQ(l.find("7077"), std::string::npos) << "the password is not logged";
}

}  // namespace
