// The log-in road's senders and handlers, byte for byte, over a loopback connection.

#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "platform/winmsg.h"
#include "shell/core/frameglobals.h"
#include "tests/net/loopback.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Calls the handler directly on the test's thread, then flushes what it queued and returns what
// the peer gets within the short read time. An empty result means that nothing was sent in that
// time, so cases that expect silence wait it out.
Bytes Dispatch(ConnectedClient& c, const Bytes& payload)
{
    DispatchServerMessage(payload.data(), int(payload.size()));
    c.client.FlushSend();
    return c.peer.ReadAvailable(60);
}

// Polls a condition until it holds or the time is up. The condition is tested before the clock, so
// one that already holds succeeds even with a time of 0. It runs many times and should have no
// side effects.
template <class F> bool WaitFor(F done, int ms = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each case prepares the account, calls one sender and compares the frame at the peer with a
// payload written out by hand. The same payload is then checked against the message catalogue, so
// the sender, the test and the table have to agree.
TEST(LogInRoad, SendersBuildTheirRequestsByteForByte)
{
    struct Case {
        const char* name;
        std::function<void(CTestNetHost&)> setUp;
        std::function<int()> send;
        Bytes expected;  // payload; empty: nothing is sent
    };
    // Returns a reference, so the set-up functions change the host's own account and not a copy.
    auto account = [](CTestNetHost& h) -> CAccountInfo& { return h.Account(); };
    // In the migration requests the second argument fills bits 0 and 1 of the last byte, and the
    // four after it are the flags 0x04, 0x08, 0x10 and 0x20. So (9, 2, 0, 1, 0, 1) gives 2 + 8 +
    // 32 = 0x2A, and (9, 0, 0, 1, 1, 0) gives 8 + 16 = 0x18. The cases where nothing is sent have
    // an empty payload, which differs from a message of the header alone.
    const Case cases[] = {
        {"log-in carries the login id, the name and the password",
         [&](CTestNetHost& h) { account(h).m_dwLoginId = 0x11223344; },
         [] { return SendLoginMsg(); },
         Payload(1100, 0x11223344, Body().Text("demo", 20).Text("demo-pass", 20))},
        {"log-in with an empty password sends nothing", [&](CTestNetHost& h) { account(h).ClearPassword(); },
         [] { return SendLoginMsg(); }, {}},
        {"log-in with an empty name sends nothing", [&](CTestNetHost& h) { account(h).m_szAccount[0] = 0; },
         [] { return SendLoginMsg(); }, {}},
        {"version", nullptr, [] { return SendVersionMsg(1, 193); }, Payload(1109, 0, Body().U8(1).U8(1).U8(193))},
        {"force log-in",
         [&](CTestNetHost& h) {
             account(h).m_dwLoginId = 77;
             account(h).m_dwLoginTicket = 0xCAFEBABE;
             account(h).m_nServerIndex = 8;
         },
         [] { return SendForceLoginMsg(); }, Payload(2104, 77, Body().U32(0xCAFEBABE).U8(8))},
        {"force log-in in the development setup sends and stores server 0",
         [&](CTestNetHost& h) {
             h.Config().m_bDevelop = 1;
             account(h).m_nServerIndex = 8;
         },
         [] { return SendForceLoginMsg(); }, Payload(2104, 0, Body().U32(0).U8(0))},
        {"game-server log-in", nullptr, [] { return SendGameServerLoginMsg(0x01020304); },
         Payload(2105, 0, Body().U32(0x01020304))},
        {"game-server enter",
         [&](CTestNetHost& h) {
             account(h).m_dwLoginTicket = 5;
             account(h).m_dwJoinValue1 = 6;
             account(h).m_dwJoinValue2 = 7;
         },
         [] { return SendGameServerEnterMsg(); }, Payload(2200, 0, Body().U32(5).U32(6).U32(7))},
        {"migration stage 1", nullptr, [] { return SendMigrationRequestMsg(9, 1, 1, 1, 0, 0); },
         Payload(2106, 0, Body().U32(9).U8(0x0D))},
        {"migration stage 2", nullptr, [] { return SendMigrationRequestMsg(9, 2, 1, 1, 0, 0); },
         Payload(2106, 0, Body().U32(9).U8(0x0E))},
        {"migration stage 3", nullptr, [] { return SendMigrationRequestMsg(9, 3, 1, 1, 0, 0); },
         Payload(2106, 0, Body().U32(9).U8(0x0F))},
        {"migration stage 0 after a hop", nullptr, [] { return SendMigrationRequestMsg(9, 0, 0, 1, 1, 0); },
         Payload(2106, 0, Body().U32(9).U8(0x18))},
        {"migration back to the server list", nullptr, [] { return SendMigrationRequestMsg(9, 1, 0, 1, 0, 0); },
         Payload(2106, 0, Body().U32(9).U8(0x09))},
        {"migration from the system menu", nullptr, [] { return SendMigrationRequestMsg(9, 2, 0, 1, 0, 1); },
         Payload(2106, 0, Body().U32(9).U8(0x2A))},
        {"disconnect", nullptr, [] { return SendDisconnectMsg(0); }, Payload(2110, 0, Body().U16(0))},
        {"select character: the selected slot's region and map, its id in the header",
         [&](CTestNetHost& h) {
             // Slot 2 is m_aSlots[1], as slots count from 1. A sender that used the number as an
             // index would read another slot and send a different id.
             account(h).m_bySelectedSlot = 2;
             account(h).m_aSlots[1] = CharacterSlot{};
             account(h).m_aSlots[1].dwCharacterId = 4242;
             account(h).m_aSlots[1].byRegion = 1;
             account(h).m_aSlots[1].byMap = 3;
         },
         [] { return SendSelectCharacterMsg(); }, Payload(1102, 4242, Body().U8(1).U8(3))},
        {"join game",
         [&](CTestNetHost& h) {
             account(h).m_bySelectedSlot = 1;
             account(h).m_aSlots[0].dwCharacterId = 99;
             account(h).m_aSlots[0].byRegion = 0;
             account(h).m_aSlots[0].byMap = 2;
             account(h).m_dwJoinValue1 = 0xA1;
             account(h).m_dwJoinValue2 = 0xB2;
         },
         [] { return JoinGame(); },
         Payload(1106, 99, Body().U32(99).Text("demo", 80).U8(0).U8(2).U32(0xA1).U32(0xB2))},
        {"migration join game: the own character",
         [&](CTestNetHost& h) {
             h.m_bOwnPlayer = 1;
             h.m_dwOwnPlayerId = 0x5005;
             account(h).m_byRegion = 1;
             account(h).m_byMap = 4;
         },
         [] { return SendMigrationJoinGameMsg(); },
         Payload(1293, 0x5005, Body().U32(0x5005).Text("demo", 20).U8(1).U8(4))},
        {"keep-alive on the main thread", [&](CTestNetHost& h) { h.m_bOwnPlayer = 1; h.m_dwOwnPlayerId = 0x77; },
         [] { return SendAliveMsg(); }, Payload(1296, 0x77)},
        // The object update clears the teleport flag and sends at once: the state as it is now counts.
        {"character keep-alive on the main thread",
         [&](CTestNetHost& h) { h.m_bOwnPlayer = 1; h.m_dwOwnPlayerId = 0x77; account(h).m_byPendingTeleport = 0; },
         [] { return SendCharacterAliveMsg(); }, Payload(10029, 0x77, Body().U32(0x77))},
        {"character keep-alive while a teleport is pending sends nothing",
         [&](CTestNetHost& h) { h.m_bOwnPlayer = 1; account(h).m_byPendingTeleport = 1; },
         [] { return SendCharacterAliveMsg(); }, {}},
        {"character keep-alive without the own player sends nothing", nullptr, [] { return SendCharacterAliveMsg(); },
         {}},
        {"no selected slot: id 0", [&](CTestNetHost& h) { account(h).m_bySelectedSlot = 0; },
         [] { return SendDisconnectMsg(0); }, Payload(2110, 0, Body().U16(0))},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A new connection for each case, so neither account values nor unsent bytes carry over.
        ConnectedClient c;
        ASSERT_TRUE(c.ok);
        if (tc.setUp) tc.setUp(c.host);
        // The senders report 1 for a request made and 0 for none, and the bytes at the peer have
        // to agree with that.
        EXPECT_EQ(tc.send(), tc.expected.empty() ? 0 : 1);
        c.client.FlushSend();
        const Bytes got = c.peer.ReadAvailable(60);
        EXPECT_EQ(got, tc.expected.empty() ? Bytes{} : Frame(tc.expected));
        if (!tc.expected.empty()) {
            // The code is in bytes 2 and 3, low byte first: 1100 is 0x044C and travels as 4C 04.
            // The size in the catalogue includes the 8-byte header, so the version request counts
            // 11.
            const MsgCatalogueEntry* e = FindClientRequest(int16_t(tc.expected[2] | tc.expected[3] << 8));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->nSize, int(tc.expected.size())) << "the catalogue agrees";
        }
    }
}

// The same hello with step 0 gets different answers depending on m_bHelloSeen, which the first one
// sets. That flag lasts across connections to other servers, which is how the client knows that it
// no longer has to give its version.
TEST(LogInRoad, TheFirstHelloSendsTheVersionEveryLaterOneLogsInToTheServer)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    c.host.Account().m_dwLoginTicket = 0x0BADF00D;
    c.host.Config().m_byVersionMinor = 193;
    EXPECT_EQ(Dispatch(c, Payload(1099, 1, Body().U8(0))), Frame(Payload(1109, 0, Body().U8(1).U8(1).U8(193))));
    EXPECT_EQ(c.host.Account().m_bHelloSeen, 1);
    // Taken before the dispatch, because the pause happens inside the handler, on the calling
    // thread.
    const auto t0 = std::chrono::steady_clock::now();
    // Two frames in this order: the log-in with the ticket, then the migration request of stage 0
    // after a change of server.
    EXPECT_EQ(Dispatch(c, Payload(1099, 1, Body().U8(0))),
              Cat({Frame(Payload(2105, 0, Body().U32(0x0BADF00D))), Frame(Payload(2106, 0, Body().U32(0x0BADF00D).U8(0x18)))}));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    c.host.Config().m_bDevelop = 1;
    // In the development setup the second frame is the game-server enter with the ticket and the
    // join values, which are still 0 here, in place of the migration request.
    EXPECT_EQ(Dispatch(c, Payload(1099, 1, Body().U8(0))),
              Cat({Frame(Payload(2105, 0, Body().U32(0x0BADF00D))), Frame(Payload(2200, 0, Body().U32(0x0BADF00D).U32(0).U32(0)))}));
}

// Steps 1 and 2 of the hello on one connection. The cases build on each other: the scene type and
// the entry phase set for one still hold for the next.
TEST(LogInRoad, HelloStepsOneAndTwo)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    CAccountInfo& a = c.host.Account();
    a.m_dwLoginTicket = 3;
    a.m_dwJoinValue1 = 0x10;
    a.m_dwJoinValue2 = 0x20;
    c.host.AddServer("127.0.0.1");
    // The selected group 1 and server 2 reach the server as the single byte 8.
    c.host.Config().m_bySelectedGroup = 1;
    c.host.Config().m_bySelectedServer = 2;
    // The hello's header id comes back in the header of the answer, in place of the character's
    // id.
    EXPECT_EQ(Dispatch(c, Payload(1099, 0xFEED, Body().U8(1))),
              Frame(Payload(1200, 0xFEED, Body().U32(3).U8(8).U32(0x10).U32(0x20))));
    // Step 2 outside the world makes the account ready; in the world it does nothing.
    c.host.m_nSceneType = 1;
    EXPECT_TRUE(Dispatch(c, Payload(1099, 0, Body().U8(2))).empty());
    EXPECT_EQ(a.m_bReady, 1);
    // Cleared first, so a handler that sets it inside the world would be noticed.
    a.m_bReady = 0;
    c.host.m_nSceneType = 2;
    Dispatch(c, Payload(1099, 0, Body().U8(2)));
    EXPECT_EQ(a.m_bReady, 0);
    // After a map change the hello answers with the migration join.
    a.m_byWorldEntryPhase = 1;
    c.host.m_bOwnPlayer = 1;
    c.host.m_dwOwnPlayerId = 7;
    // The two clocks start with different values, so the check below shows that the handler copied
    // one to the other.
    g_dwFrameTime = 123456;
    g_dwRejoinTime = 0;
    // The scene is still the world, where step 2 did nothing a moment ago. The entry phase alone
    // makes the difference.
    EXPECT_EQ(Dispatch(c, Payload(1099, 0, Body().U8(2))),
              Frame(Payload(1293, 7, Body().U32(7).Text("demo", 20).U8(0).U8(0))));
    EXPECT_EQ(g_dwRejoinTime, 123456u) << "the rejoin is timed by the frame clock";
    EXPECT_TRUE(Dispatch(c, Payload(1099, 0, Body().U8(3))).empty()) << "other steps do nothing";
}

// An accepted version stores the header's id as the login id; a refused one leaves that id alone,
// clears the flag and opens one box.
TEST(LogInRoad, VersionResult)
{
    CTestNetHost host;
    const Bytes accepted = Payload(1110, 0x777, Body().U8(1));
    DispatchServerMessage(accepted.data(), int(accepted.size()));
    EXPECT_EQ(host.Account().m_dwLoginId, 0x777u);
    EXPECT_EQ(host.Config().m_bVersionAccepted, 1);
    EXPECT_TRUE(host.m_boxes.empty());
    // A different id from the first message, so storing it by mistake would show.
    const Bytes refused = Payload(1110, 0x888, Body().U8(0));
    DispatchServerMessage(refused.data(), int(refused.size()));
    EXPECT_EQ(host.Config().m_bVersionAccepted, 0);
    EXPECT_EQ(host.Account().m_dwLoginId, 0x777u);
    ASSERT_EQ(host.m_boxes.size(), 1u);
    EXPECT_EQ(host.m_boxes[0].title, "L321");
    EXPECT_EQ(host.m_boxes[0].text, "L322");
    EXPECT_EQ(host.m_boxes[0].nId1, 5);
}

TEST(LogInRoad, LoginErrorReasonsBecomeTheirBoxes)
{
    struct Case {
        int reason, title, text, id;
    };
    // Reason, title text, message text and box id. The id -1 marks reasons without a box, because
    // 0 is a real id: reason 1 opens L303 and L304 with id 0, while 4, 10 and 65535 open nothing.
    const Case cases[] = {{1, 303, 304, 0}, {2, 305, 306, 3}, {3, 307, 308, 0}, {5, 309, 310, 8}, {6, 311, 312, 4},
                          {7, 313, 314, 3}, {8, 315, 316, 11}, {9, 317, 318, 2}, {4, 0, 0, -1}, {10, 0, 0, -1},
                          {65535, 0, 0, -1}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.reason);
        // A new host for each reason, so that exactly one box can be expected.
        CTestNetHost host;
        const Bytes p = Payload(1101, 0, Body().U16(uint32_t(tc.reason)));
        DispatchServerMessage(p.data(), int(p.size()));
        if (tc.id < 0) {
            EXPECT_TRUE(host.m_boxes.empty());
            continue;
        }
        ASSERT_EQ(host.m_boxes.size(), 1u);
        EXPECT_EQ(host.m_boxes[0].nType, 1);
        EXPECT_EQ(host.m_boxes[0].title, "L" + std::to_string(tc.title));
        EXPECT_EQ(host.m_boxes[0].text, "L" + std::to_string(tc.text));
        EXPECT_EQ(host.m_boxes[0].nId1, tc.id);
    }
    CTestNetHost host;
    const Bytes wrong = Payload(1101, 0, Body().U16(0));
    DispatchServerMessage(wrong.data(), int(wrong.size()));
    EXPECT_EQ(host.Account().m_byLoginResult, 0) << "reason 0: the log-in scene shows its own box";
    EXPECT_TRUE(host.m_boxes.empty());
}

// The answer to a log-in leads three ways: on to the next stage, to the question about an account
// in use, and from that question through the forced log-in back to the same next stage.
TEST(LogInRoad, LoginOkStoresTheAccountAndGoesOn)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    // After the ticket come the server index 7, then 1 for an account that is free, then the
    // number of group states and the states 1, 0, 1.
    const Bytes alone = Payload(1201, 0x42, Body().U32(0xABCD).U8(7).U8(1).U8(3).U8(1).U8(0).U8(1));
    // The reply already carries the new ticket, so the handler has to store it before it sends.
    EXPECT_EQ(Dispatch(c, alone), Frame(Payload(2106, 0, Body().U32(0xABCD).U8(0x0D))));
    CAccountInfo& a = c.host.Account();
    EXPECT_EQ(a.m_dwLoginTicket, 0xABCDu);
    EXPECT_EQ(a.m_nServerIndex, 7);
    EXPECT_EQ(a.m_dwLoginId, 0x42u);
    EXPECT_EQ(a.m_serverGroupStates, (std::vector<BYTE>{1, 0, 1}));
    // The account in use asks whether to drop the other connection; nothing is sent.
    const Bytes inUse = Payload(1201, 0x42, Body().U32(0xABCD).U8(0).U8(0).U8(0));
    // The ticket, index and login id are stored even here, because the forced log-in below sends
    // them.
    EXPECT_TRUE(Dispatch(c, inUse).empty());
    ASSERT_EQ(c.host.m_boxes.size(), 1u);
    EXPECT_EQ(c.host.m_boxes[0].nType, 2);
    EXPECT_EQ(c.host.m_boxes[0].title, "L323");
    EXPECT_EQ(c.host.m_boxes[0].text, "L324");
    EXPECT_EQ(c.host.m_boxes[0].nId1, 9);
    EXPECT_EQ(c.host.m_boxes[0].nId2, 10);
    EXPECT_TRUE(a.m_serverGroupStates.empty()) << "an empty list replaces the old one";
    // "Yes": the forced log-in, answered by the proceed message.
    EXPECT_EQ(SendForceLoginMsg(), 1);
    c.client.FlushSend();
    EXPECT_EQ(c.peer.ReadAvailable(60), Frame(Payload(2104, 0x42, Body().U32(0xABCD).U8(0))));
    // The proceed message has no body, so the migration request takes its ticket from the account.
    EXPECT_EQ(Dispatch(c, Payload(2103, 0)), Frame(Payload(2106, 0, Body().U32(0xABCD).U8(0x0D))));
}

TEST(LogInRoad, ALoginOkWithFewerStatesThanItAnnouncesKeepsWhatIsThere)
{
    CTestNetHost host;
    // The count says 200 but two states follow. The handler has to stop at the end of the message
    // and keep those two.
    const Bytes cut = Payload(1201, 1, Body().U32(1).U8(0).U8(0).U8(200).U8(1).U8(1));
    DispatchServerMessage(cut.data(), int(cut.size()));
    EXPECT_EQ(host.Account().m_serverGroupStates, (std::vector<BYTE>{1, 1}));
    const Bytes header = Payload(1201, 1, Body().U32(1).U8(0));  // too short for its own fields
    // A value the message doesn't carry. If the handler stored anything from a message cut off
    // before its fixed fields end, it would be overwritten.
    host.Account().m_dwLoginTicket = 55;
    DispatchServerMessage(header.data(), int(header.size()));
    EXPECT_EQ(host.Account().m_dwLoginTicket, 55u);
}

// The server loads are bounded twice, by the servers in the table and by the values in the
// message.
TEST(LogInRoad, ServerLoadAndJoinInfo)
{
    CTestNetHost host;
    host.AddServer("10.0.0.1");
    host.AddServer("10.0.0.2");
    // The limit 500 comes first and the loads start at the third value. There are three loads for
    // two servers, so the 30 has nowhere to go.
    const Bytes load = Payload(2201, 0, Body().U32(500).U32(0).U32(10).U32(20).U32(30));
    DispatchServerMessage(load.data(), int(load.size()));
    EXPECT_EQ(host.Config().m_nUserLimit, 500);
    EXPECT_EQ(host.Config().m_servers[0].nUserCount, 10);
    EXPECT_EQ(host.Config().m_servers[1].nUserCount, 20);
    // One load for two servers: the first is updated and the second keeps its 20.
    const Bytes shortLoad = Payload(2201, 0, Body().U32(600).U32(0).U32(11));
    DispatchServerMessage(shortLoad.data(), int(shortLoad.size()));
    EXPECT_EQ(host.Config().m_servers[0].nUserCount, 11);
    EXPECT_EQ(host.Config().m_servers[1].nUserCount, 20) << "no load beyond the message";
    const Bytes join = Payload(2202, 0, Body().U32(0x1111).U32(0x2222));
    DispatchServerMessage(join.data(), int(join.size()));
    EXPECT_EQ(host.Account().m_dwJoinValue1, 0x1111u);
    EXPECT_EQ(host.Account().m_dwJoinValue2, 0x2222u);
}

// The permit with action 0 and the modifier goes on only if the first group state is open. An
// empty list counts as closed, and the development setup shows its server list whatever the states
// say.
TEST(LogInRoad, FirstPermitChecksTheServerGroup)
{
    struct Case {
        const char* name;
        std::vector<BYTE> states;
        bool develop;
        bool sends;
    };
    const Case cases[] = {
        {"open", {1, 1}, false, true},
        {"closed", {0, 1}, false, false},
        {"no states at all", {}, false, false},
        {"development setup shows the server list", {0}, true, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        ConnectedClient c;
        ASSERT_TRUE(c.ok);
        c.host.Account().SetServerGroupStates(tc.states.data(), tc.states.size());
        c.host.Account().m_dwLoginTicket = 12;
        // Values other than 0 here and for the group below, so the check after an open group shows
        // that the handler resets both.
        c.host.Account().m_nServerIndex = 9;
        c.host.Config().m_bDevelop = tc.develop;
        c.host.Config().m_bySelectedGroup = 3;
        // The value 4 is the modifier bit with action 0 in the two low bits.
        const Bytes got = Dispatch(c, Payload(2107, 0, Body().U8(4)));
        if (tc.sends) {
            // Stage 2 asks for the next server, and the selection goes back to the first group and
            // server.
            EXPECT_EQ(got, Frame(Payload(2106, 0, Body().U32(12).U8(0x0E))));
            EXPECT_EQ(c.host.Account().m_nServerIndex, 0);
            EXPECT_EQ(c.host.Config().m_bySelectedGroup, 0);
            EXPECT_STREQ(c.host.Config().m_szNotice, "L319");
            EXPECT_EQ(c.host.m_nStage, 1);
            EXPECT_EQ(c.host.m_nStep, 0);
            continue;
        }
        // Both ways of stopping send nothing and leave the road at stage 0, step 1. They differ in
        // what they show: a server list or a box.
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(c.host.m_nStage, 0);
        EXPECT_EQ(c.host.m_nStep, 1);
        if (tc.develop) {
            EXPECT_EQ(c.host.m_serverLists, std::vector<int>{1});
            continue;
        }
        ASSERT_EQ(c.host.m_boxes.size(), 1u);
        EXPECT_EQ(c.host.m_boxes[0].title, Cp949("접속 에러"));
        EXPECT_EQ(c.host.m_boxes[0].text, Cp949("서버군이 오픈되지 않았습니다.\rf\n잠시후 다시 시도해 주십시요."));
        EXPECT_EQ(c.host.m_boxes[0].nId1, 3);
    }
}

TEST(LogInRoad, PermitZeroWithoutModifierEndsTheProgram)
{
    // No connection is needed: the handler only posts a message, and the test reads it from the
    // host's queue.
    CTestNetHost host;
    const Bytes p = Payload(2107, 0, Body().U8(0));
    DispatchServerMessage(p.data(), int(p.size()));
    PostedMessage m{};
    ASSERT_TRUE(host.WaitPosted(m, 100));
    EXPECT_EQ(m.nMsg, WM_DESTROY);
}

// The permits that move the connection: what is sent before the close, and where it goes.
TEST(LogInRoad, PermitsMoveTheConnection)
{
    struct Case {
        const char* name;
        BYTE permit;
        bool sendsDisconnect;
        const char* target;  // "world", "game", "login"
        int stage, step;
        int scene;  // -1 none
    };
    // The two low bits of the permit are the action and 4 is the modifier: 5 is action 1 with it,
    // 2 is action 2 without it, 7 is action 3 with it. Action 2 goes to a different server
    // depending on the modifier, action 3 to the same one either way.
    const Case cases[] = {
        {"action 1 with the modifier: the selected world server", 5, true, "world", 1, 0, -1},
        {"action 2 with the modifier: the game server", 6, true, "game", 2, 1, -1},
        {"action 2 without: back to the log-in server", 2, true, "login", 0, 1, -1},
        {"action 3: the world server of the character list", 3, false, "world", 1, 2, 1},
        {"action 3 with the modifier", 7, false, "world", 1, 2, 1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        ConnectedClient c;
        ASSERT_TRUE(c.ok);
        // Each possible target listens on a port of its own, so the peer that gets the connection
        // shows where the client went.
        CLoopbackPeer world, game, login;
        c.host.AddServer("127.0.0.1");
        c.host.m_nWorldPort = world.Port();
        c.host.m_nLoginPort = login.Port();
        std::strcpy(c.host.Account().m_szGameServerAddress, "127.0.0.1");
        c.host.Account().m_wGameServerPort = WORD(game.Port());
        // Set beforehand, so the cases that enter a scene can show that it is cleared.
        c.host.Account().m_bReady = 1;
        // Read from the old peer: the disconnect has to be flushed before the connection closes,
        // or it would be lost with it.
        const Bytes sent = Dispatch(c, Payload(2107, 0, Body().U8(tc.permit)));
        EXPECT_EQ(sent, tc.sendsDisconnect ? Frame(Payload(2110, 0, Body().U16(0))) : Bytes{});
        // The handler only starts the connect. Its result arrives as a notice that has to be
        // delivered before the client counts as connected.
        ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
        CLoopbackPeer& target = std::string(tc.target) == "world" ? world : std::string(tc.target) == "game" ? game : login;
        EXPECT_TRUE(target.Accept(1000));
        EXPECT_TRUE(c.client.IsConnected());
        EXPECT_EQ(c.host.m_nStage, tc.stage);
        EXPECT_EQ(c.host.m_nStep, tc.step);
        if (tc.scene >= 0) {
            EXPECT_EQ(c.host.m_scenes, std::vector<int>{tc.scene});
            EXPECT_STREQ(c.host.Config().m_szNotice, "L320");
            EXPECT_EQ(c.host.Account().m_bReady, 0);
        }
    }
}

// A handler that moves the connection empties the receive queue: frames behind it in the same drain
// belong to the old server and are never handled.
TEST(LogInRoad, FramesBehindAMigrationInTheSameDrainAreDropped)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    CLoopbackPeer next;
    const Bytes prepare = Payload(10005, 0, Body().Text("127.0.0.1", 20).U16(uint32_t(next.Port())));
    const Bytes join = Payload(2202, 0, Body().U32(0x1111).U32(0x2222));
    // Both frames go out in one send, the join info right behind the message that moves the
    // client.
    ASSERT_TRUE(c.peer.Send(Cat({Frame(prepare), Frame(join)})));
    // Waits until both frames are queued. Draining earlier could handle the first one alone, and
    // the test would pass without a second frame to drop.
    ASSERT_TRUE(WaitFor([&] { return c.client.GetReceivePool().GetQueuedCount() == 2; }));
    c.client.ProcessReceived();
    EXPECT_EQ(c.host.Account().m_wGameServerPort, next.Port());
    EXPECT_EQ(c.host.Account().m_dwJoinValue1, 0u) << "the frame behind the migration was dropped";
    // The dropped frame has to give its buffer back, or each migration would make the pool
    // smaller.
    EXPECT_EQ(c.client.GetReceivePool().GetFreeCount(), RECEIVE_POOL_SIZE);
    ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
    EXPECT_TRUE(next.Accept(1000));
}

TEST(LogInRoad, AWorldServerOutsideTheTableFailsLikeAConnect)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    c.host.AddServer("127.0.0.1");
    // Group 40 lies far outside a table with one server. The handler has to notice this before it
    // reads an address.
    c.host.Config().m_bySelectedGroup = 40;
    Dispatch(c, Payload(2107, 0, Body().U8(3)));
    PostedMessage m{};
    ASSERT_TRUE(c.host.WaitPosted(m, 200));
    // The same message as after a failed connect, so the program deals with both in one way. The
    // old connection is closed by then.
    EXPECT_EQ(m.nMsg, WM_RECONNECT);
    EXPECT_FALSE(c.client.IsConnected());
    EXPECT_EQ(c.client.GetSocket(), -1);
}

TEST(LogInRoad, GameServerAddressIsUsedOnlyWithinItsField)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    c.host.Account().m_dwLoginTicket = 21;
    // Twenty bytes without a NUL, then the port.
    const Bytes p = Payload(1103, 0, Body().Text("127.000.000.001xxxxx", 20).U16(4567));
    EXPECT_EQ(Dispatch(c, p), Frame(Payload(2106, 0, Body().U32(21).U8(0x0F))));
    // The field holds 20 characters: 15 of the address and five x. The stored text keeps 19 and
    // ends with a NUL, so one x is lost and nothing is read from the port behind it.
    EXPECT_EQ(std::string(c.host.Account().m_szGameServerAddress), "127.000.000.001xxxx");
    EXPECT_EQ(c.host.Account().m_wGameServerPort, 4567);
    // A shorter address over a longer one, where the end of the old text must not remain behind
    // the new NUL.
    const Bytes ok = Payload(1103, 0, Body().Text("10.1.2.3", 20).U16(2001));
    Dispatch(c, ok);
    EXPECT_STREQ(c.host.Account().m_szGameServerAddress, "10.1.2.3");
}

// The move between game servers from inside the world. It takes its address and port from the
// message itself, and the stored ones change with it.
TEST(LogInRoad, MigrationPrepareMovesToTheNewGameServer)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    CLoopbackPeer next;
    c.host.m_nSceneType = 2;
    // The old game server gets no disconnect message, unlike a move by permit 5 or 6.
    EXPECT_TRUE(Dispatch(c, Payload(10005, 0, Body().Text("127.0.0.1", 20).U16(uint32_t(next.Port())))).empty());
    ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
    EXPECT_TRUE(next.Accept(1000));
    EXPECT_STREQ(c.host.Account().m_szGameServerAddress, "127.0.0.1");
    EXPECT_EQ(c.host.Account().m_wGameServerPort, next.Port());
    EXPECT_EQ(c.host.m_nStage, 2);
    // Step 2 and not 1, which is where a permit leaves a client on its way to the game server.
    EXPECT_EQ(c.host.m_nStep, 2);
}

}  // namespace
