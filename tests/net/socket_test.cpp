// The socket client over real loopback sockets: connect, notice, close, peer close, pumps and the
// keep-alive threads.

#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "tests/net/loopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Drives the socket client against real loopback peers, with a test host standing in for the
// window that gets its posted messages. Connect only starts an attempt; the outcome comes as a
// posted notice that DeliverConnectNotice hands to the client, and only then can traffic flow.
// Received frames wait in a pool until ProcessReceived drains them, and outgoing ones wait in
// another until a pump sends them. Many tests therefore end by checking that Close gave the pool
// buffers back. Short sleeps give the other threads time to act.
int UnusedPort()
{
    CLoopbackPeer peer;  // bound, then closed: nothing listens there afterwards
    return peer.Port();
}

TEST(SocketClient, ConnectIsRefusedWhileConnectedAndWorksAgainAfterClose)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.client.Connect("127.0.0.1", c.peer.Port()), 0);
    EXPECT_EQ(c.client.Close(), 1);
    // Close reports 1 when it ended a connection and 0 when there was none, so a repeated call is
    // harmless.
    EXPECT_EQ(c.client.Close(), 0) << "closing while not connected does nothing";
    EXPECT_EQ(c.client.GetSocket(), -1);
    CLoopbackPeer second;
    ASSERT_EQ(c.client.Connect("127.0.0.1", second.Port()), 1);
    ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
    EXPECT_TRUE(second.Accept());
    EXPECT_TRUE(c.client.IsConnected());
}

TEST(SocketClient, AConnectWhereNothingListensPostsOneReconnect)
{
    CTestNetHost host;
    DT_CGameClient client;
    client.Start(host.Window());
    // Returns 1 although nothing listens: the call reports that the attempt began, and the refusal
    // arrives later in the notice.
    ASSERT_EQ(client.Connect("127.0.0.1", UnusedPort()), 1);
    int result = -1;
    ASSERT_TRUE(DeliverConnectNotice(host, client, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(client.GetSocket(), -1);
    EXPECT_FALSE(client.IsConnected());
    PostedMessage m{};
    ASSERT_TRUE(host.WaitPosted(m, 500));
    EXPECT_EQ(m.nMsg, WM_RECONNECT);
    // Waits a further 200 ms, since a second reconnect could be posted after the first was taken.
    EXPECT_FALSE(host.WaitPosted(m, 200)) << "one reconnect only";
}

// A second connect before the first one's notice is handled: the first socket's notice, whatever
// its outcome, must not be taken for the second, and a notice once connected changes nothing.
TEST(SocketClient, ANoticeCountsOnlyForTheSocketItNamesAndOnlyBeforeTheConnection)
{
    struct Case {
        const char* what;
        bool bFirstListens, bSecondListens;
    };
    const Case cases[] = {
        {"a success left over, the second refused", true, false},
        {"a refusal left over, the second accepted", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestNetHost host;
        DT_CGameClient client;
        g_pNetClient = &client;
        client.Start(host.Window());
        // Both peers listen in both cases; a refusal comes from choosing UnusedPort instead. That
        // leaves first available for the later connect at the end of the refused case.
        CLoopbackPeer first, second;
        const int nFirstPort = c.bFirstListens ? first.Port() : UnusedPort();
        const int nSecondPort = c.bSecondListens ? second.Port() : UnusedPort();
        ASSERT_EQ(client.Connect("127.0.0.1", nFirstPort), 1);
        const SOCKET hFirst = client.GetSocket();
        PostedMessage firstNotice{};
        // Takes the notice off the host's queue without handing it to the client. It is delivered
        // further down, after the second connect has replaced the socket.
        ASSERT_TRUE(host.WaitPosted(firstNotice));
        ASSERT_EQ(firstNotice.nMsg, WM_SOCKET_NOTIFY);
        ASSERT_EQ(SOCKET(firstNotice.wParam), hFirst);
        // Accepted because no notice has been handled yet, so the client does not count as
        // connected.
        ASSERT_EQ(client.Connect("127.0.0.1", nSecondPort), 1);
        const SOCKET hSecond = client.GetSocket();
        ASSERT_NE(hSecond, hFirst);

        // The stale notice must change nothing whichever way it went: a success would mark the
        // pending second socket as connected, and a refusal would give it up and post a reconnect.
        EXPECT_EQ(client.OnSocketEvent(firstNotice.wParam, firstNotice.lParam), 0);
        EXPECT_FALSE(client.IsConnected()) << "the first socket's notice was taken for the second";
        EXPECT_EQ(client.GetSocket(), hSecond);
        int nResult = -1;
        ASSERT_TRUE(DeliverConnectNotice(host, client, &nResult));
        EXPECT_EQ(nResult, c.bSecondListens ? 1 : 0);
        EXPECT_EQ(bool(client.IsConnected()), c.bSecondListens);
        PostedMessage m{};
        int nReconnects = 0;
        while (host.WaitPosted(m, 200)) nReconnects += m.nMsg == WM_RECONNECT;
        EXPECT_EQ(nReconnects, c.bSecondListens ? 0 : 1);
        if (!c.bSecondListens) {
            EXPECT_EQ(client.GetSocket(), INVALID_SOCKET);
            EXPECT_EQ(client.Connect("127.0.0.1", first.Port()), 1) << "a later connect is not refused";
        } else {
            ASSERT_TRUE(second.Accept());
            // An error notice for the live socket once connected closes nothing under the I/O thread.
            EXPECT_EQ(client.OnSocketEvent(WPARAM(hSecond), WSAMAKESELECTREPLY(FD_CONNECT, WSAECONNREFUSED)), 0);
            EXPECT_TRUE(client.IsConnected());
            EXPECT_EQ(client.GetSocket(), hSecond);
            EXPECT_FALSE(host.WaitPosted(m, 100));
            ASSERT_TRUE(second.Send(Frame(Payload(1297, 7))));
            const Bytes p = Payload(TSMSG_ALIVE, 0);
            // Proves the connection still works and is not merely flagged as open. The frame has
            // 13 bytes: 8 of payload header and 5 of framing.
            EXPECT_EQ(client.SendPacketNow(p.data(), int(p.size())), 1);
            EXPECT_EQ(second.Read(13), Frame(p));
        }
        client.Close();
        EXPECT_EQ(client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE);
        // The client is local to this round, so the global pointer is cleared before the object
        // goes away.
        g_pNetClient = nullptr;
    }
}

TEST(SocketClient, AddressesThatAreNotDottedIPv4AreRefused)
{
    CTestNetHost host;
    DT_CGameClient client;
    client.Start(host.Window());
    // Covers an empty text, a host name, a missing part, a part above 255 and a trailing blank.
    // Each is refused before a socket exists, so no notice is to be expected.
    for (const char* address : {"", "localhost", "1.2.3", "256.1.1.1", "1.2.3.4 "})
        EXPECT_EQ(client.Connect(address, 2000), 0) << address;
    EXPECT_EQ(client.GetSocket(), -1);
}

TEST(SocketClient, PeerCloseShowsTheDisconnectBoxOnce)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        ConnectedClient c;
        ASSERT_TRUE(c.ok);
        c.host.m_nSceneType = WORLD_SCENE_TYPE;
        reset ? c.peer.Reset() : c.peer.CloseClient();
        ASSERT_TRUE(c.DrainUntil([&] { return !c.host.m_boxes.empty(); }));
        // More drains after the box is up, since a closed state that was reported on each drain
        // would add a box each time.
        for (int i = 0; i < 20; ++i) c.client.ProcessReceived();
        ASSERT_EQ(c.host.m_boxes.size(), 1u);
        EXPECT_EQ(c.host.m_boxes[0].title, Cp949("접속 끊김"));
        EXPECT_EQ(c.host.m_boxes[0].text, Cp949("서버와의 접속이 끊겼습니다."));
        EXPECT_EQ(c.host.m_boxes[0].nType, 1);
        EXPECT_EQ(c.host.m_boxes[0].nId1, 2);
        EXPECT_EQ(c.client.GetSocket(), -1);
        EXPECT_TRUE(c.client.IsConnected()) << "the flag stays until Close";
        const Bytes p = Payload(TSMSG_ALIVE, 0);
        // Reports success although the socket is gone. The frame is dropped, and its buffer must
        // return to the pool or repeated keep-alives would use the pool up.
        EXPECT_EQ(c.client.SendPacketNow(p.data(), int(p.size())), 1);
        EXPECT_EQ(c.client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE) << "sends without a socket are dropped";
        EXPECT_EQ(c.client.Close(), 1);
    }
}

TEST(SocketClient, OwnCloseShowsNoBox)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    c.client.Close();
    c.peer.CloseClient();
    // Gives the peer's close about 40 ms to arrive late and be mistaken for a lost connection.
    for (int i = 0; i < 20; ++i) {
        c.client.ProcessReceived();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(c.host.m_boxes.empty());
}

TEST(SocketClient, FramesAreHandledInArrivalOrder)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    // Login errors make boxes whose lines tell the order.
    const Bytes f5 = Frame(Payload(TSMSG_LOGIN_ERROR, 0, Body().U16(5)));
    const Bytes f6 = Frame(Payload(TSMSG_LOGIN_ERROR, 0, Body().U16(6)));
    const Bytes f7 = Frame(Payload(TSMSG_LOGIN_ERROR, 0, Body().U16(7)));
    // Two whole frames and the first 3 bytes of a third go out together, so the receiver has to
    // split one read and keep a remainder.
    ASSERT_TRUE(c.peer.Send(Cat({f5, f6, Bytes(f7.begin(), f7.begin() + 3)})));
    // Lets the first part be received on its own; without the pause both sends could arrive as one
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(c.peer.Send(Bytes(f7.begin() + 3, f7.end())));
    ASSERT_TRUE(c.DrainUntil([&] { return c.host.m_boxes.size() == 3; }));
    // The line number is 300 plus twice the error code, so codes 5, 6 and 7 give L310, L312 and
    // L314.
    EXPECT_EQ(c.host.m_boxes[0].text, "L310");
    EXPECT_EQ(c.host.m_boxes[1].text, "L312");
    EXPECT_EQ(c.host.m_boxes[2].text, "L314");
}

TEST(SocketClient, CloseDropsEveryQueuedFrameAndReturnsTheBuffers)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    const Bytes p = Payload(TSMSG_ALIVE, 0);
    // PostPacket queues without pumping, so the five frames are still waiting when Close runs.
    for (int i = 0; i < 5; ++i) c.client.PostPacket(p.data(), int(p.size()));
    // A partly received frame holds a receive buffer.
    const Bytes f = Frame(Payload(TSMSG_LOGIN_ERROR, 0, Body().U16(5)));
    c.peer.Send(Bytes(f.begin(), f.begin() + 8));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(c.client.Close(), 1);
    EXPECT_EQ(c.client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE);
    EXPECT_EQ(c.client.GetReceivePool().GetFreeCount(), RECEIVE_POOL_SIZE);
    EXPECT_TRUE(c.peer.ReadAvailable(100).empty());
}

// Records the header id of every frame handed on, in arrival order.
class CIdRecordingClient : public DT_CGameClient {
public:
    // Replaces the normal handling, so the frames are recorded instead of being dispatched as
    // messages.
    void OnReceivePacket(const BYTE* p, int n, int, int) override
    {
        // The id is little-endian in bytes 4 to 7, hence the length check. The top byte is widened
        // to unsigned before the shift, since shifting it by 24 as an int could reach the sign
        // bit.
        if (n >= 8) m_ids.push_back(uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24));
    }
    std::vector<uint32_t> m_ids;
};

TEST(SocketClient, AFullReceivePoolPausesReceivingAndLosesNothing)
{
    BasicConnectedClient<CIdRecordingClient> c;
    ASSERT_TRUE(c.ok);
    // Five times the frames the receive pool holds, and more bytes than the receive buffer, all in
    // before the first drain.
    constexpr uint32_t FRAMES = 5000;
    Bytes stream;
    for (uint32_t i = 0; i < FRAMES; ++i) {
        // The index travels as the header id, so a lost, repeated or misplaced frame shows in the
        // final comparison. At 13 bytes a frame the stream is 65000 bytes.
        const Bytes f = Frame(Payload(1297, i));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    ASSERT_GT(stream.size(), size_t(RECEIVE_BUFFER_SIZE));
    ASSERT_TRUE(c.peer.Send(stream));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pool is exactly full while most of the stream waits outside it. Each drain frees
    // buffers, and receiving has to resume from there by itself.
    EXPECT_EQ(c.client.GetReceivePool().GetQueuedCount(), RECEIVE_POOL_SIZE);
    ASSERT_TRUE(c.DrainUntil([&] { return c.client.m_ids.size() >= FRAMES; }, 10000));
    std::vector<uint32_t> expected(FRAMES);
    for (uint32_t i = 0; i < FRAMES; ++i) expected[i] = i;
    EXPECT_EQ(c.client.m_ids, expected);
    EXPECT_TRUE(c.host.m_boxes.empty()) << "a full pool is not a close";
    EXPECT_NE(c.client.GetSocket(), INVALID_SOCKET);
    // Receiving goes on as before.
    ASSERT_TRUE(c.peer.Send(Frame(Payload(1297, FRAMES))));
    ASSERT_TRUE(c.DrainUntil([&] { return c.client.m_ids.size() == FRAMES + 1; }));
    EXPECT_EQ(c.client.m_ids.back(), FRAMES);
}

// The keep-alive threads queue and pump while the main thread closes and reconnects.
TEST(SocketClient, SendsFromAnotherThreadNeverRaceACloseOrAReconnect)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    std::atomic<bool> bStop{false};
    std::thread sender([&] {
        const Bytes p = Payload(TSMSG_ALIVE, 0);
        while (!bStop) {
            // The result is ignored because the call can fall at any point of a close or a
            // connect.
            c.client.SendPacketNow(p.data(), int(p.size()));
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(c.client.Close(), 1);
        // This peer goes away at the end of the round while the client is still connected to it;
        // the next round, or the final Close, ends that connection.
        CLoopbackPeer next;
        ASSERT_EQ(c.client.Connect("127.0.0.1", next.Port()), 1);
        ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
        ASSERT_TRUE(next.Accept());
        c.client.ProcessReceived();
        c.client.FlushSend();
        // The first 13 bytes must be one whole frame, so the new connection cannot begin with the
        // rest of a frame cut off by the close.
        EXPECT_EQ(next.Read(13, 2000), Frame(Payload(TSMSG_ALIVE, 0))) << "the new connection carries frames";
    }
    bStop = true;
    // Joined before the last Close, since a sender still running could take a buffer after the
    // pool was drained and spoil the counts.
    sender.join();
    c.client.Close();
    EXPECT_EQ(c.client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE);
    EXPECT_EQ(c.client.GetReceivePool().GetFreeCount(), RECEIVE_POOL_SIZE);
}

// Holds the next sender between building its frame and queueing it, as a preemption would.
class CHeldSenderClient : public DT_CGameClient {
public:
    void HoldNextSend() { m_bHold = true; }
    // A future can be taken from a promise once, so this may be called once per client.
    void WaitHeld() { m_built.get_future().wait(); }
    void Release() { m_go.set_value(); }

protected:
    void OnPacketBuilt() override
    {
        // The exchange disarms the hold as it tests it, so one send blocks and later ones pass.
        // Setting m_built twice would throw, which is why each case makes its own client.
        if (!m_bHold.exchange(false)) return;
        m_built.set_value();
        m_goFuture.wait();
    }

private:
    std::atomic<bool> m_bHold{false};
    std::promise<void> m_built, m_go;
    // Initialized from m_go, so it must stay declared after it: members are constructed in
    // declaration order.
    std::future<void> m_goFuture = m_go.get_future();
};

// A keep-alive frame built for the old connection, or queued while there was none, is queued only
// after the close drained the queue and the next connect made a new socket: the new server must not
// get it.
TEST(SocketClient, AFrameQueuedForAnEarlierConnectionIsDroppedByThePump)
{
    enum Late { BUILT_BEFORE_CLOSE, QUEUED_WITHOUT_SOCKET };
    for (Late late : {BUILT_BEFORE_CLOSE, QUEUED_WITHOUT_SOCKET}) {
        SCOPED_TRACE(late);
        BasicConnectedClient<CHeldSenderClient> c;
        ASSERT_TRUE(c.ok);
        // Id 1 marks the stale frame and id 2 the fresh one; otherwise the two would be identical
        // and a leak could not be told from the expected frame.
        const Bytes stale = Payload(TSMSG_ALIVE, 1);
        std::thread keepAlive;
        if (late == BUILT_BEFORE_CLOSE) {
            c.client.HoldNextSend();
            keepAlive = std::thread([&] { c.client.SendPacketNow(stale.data(), int(stale.size())); });
            c.client.WaitHeld();
        }
        // Runs while the sender is still held, so the drain cannot find its frame. Close must not
        // wait for that sender either, because Release comes only after the reconnect.
        EXPECT_EQ(c.client.Close(), 1);
        if (late == QUEUED_WITHOUT_SOCKET) {
            EXPECT_EQ(c.client.PostPacket(stale.data(), int(stale.size())), 1);
        }
        CLoopbackPeer next;
        ASSERT_EQ(c.client.Connect("127.0.0.1", next.Port()), 1);
        ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
        ASSERT_TRUE(next.Accept());
        if (late == BUILT_BEFORE_CLOSE) {
            c.client.Release();
            keepAlive.join();  // its own pump ran on the new socket
        }
        // Pumps the new connection with the stale frame possibly still queued. It has to be
        // discarded here and its buffer returned, not sent.
        c.client.FlushSend();
        const Bytes fresh = Payload(TSMSG_ALIVE, 2);
        EXPECT_EQ(c.client.SendPacketNow(fresh.data(), int(fresh.size())), 1);
        EXPECT_EQ(next.ReadAvailable(200), Frame(fresh)) << "the new server's first bytes are its own frame";
        EXPECT_EQ(c.client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE);
    }
}

// Sends large frames to a peer that reads nothing until one stays in flight. A send that does not
// fit at once can still finish a moment later, while the kernel moves bytes on into the peer's
// buffer; the stall is real only once the send is still in flight after that has had time to happen.
bool SendUntilStalled(ConnectedClient& c, Bytes& expected)
{
    // A send in flight keeps its buffer out of the pool. The callers start with a full pool, so a
    // missing buffer after a flush means something is not yet sent.
    auto held = [&] { return c.client.GetSendPool().GetFreeCount() < SEND_POOL_SIZE; };
    for (int n = 0; n < 2000; ++n) {
        const Bytes p = Payload(TSMSG_CHAT, 0, Bytes(20000, uint8_t(n)));
        if (c.client.PostPacket(p.data(), int(p.size())) != 1) return false;
        // Recorded before the flush, so expected also holds the frame that ends up stalled.
        expected = Cat({expected, Frame(p)});
        c.client.FlushSend();
        if (!held()) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Pumps again so that a send finished in the meantime can give its buffer back; what is
        // still held after this is a real stall.
        c.client.FlushSend();
        if (held()) return true;
    }
    return false;
}

TEST(SocketClient, CloseGivesBackTheSendInFlight)
{
    ConnectedClient c(4096);
    ASSERT_TRUE(c.ok);
    Bytes expected;
    ASSERT_TRUE(SendUntilStalled(c, expected));
    const Bytes p = Payload(TSMSG_ALIVE, 0);
    // Puts a frame behind the stalled one, so Close has two kinds of buffer to return: one in
    // flight and one queued.
    c.client.PostPacket(p.data(), int(p.size()));
    EXPECT_EQ(c.client.Close(), 1);
    EXPECT_EQ(c.client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE);
    EXPECT_EQ(c.client.GetSendPool().GetQueuedCount(), 0);
    // The next connection starts with nothing in flight.
    CLoopbackPeer next;
    ASSERT_EQ(c.client.Connect("127.0.0.1", next.Port()), 1);
    ASSERT_TRUE(DeliverConnectNotice(c.host, c.client));
    ASSERT_TRUE(next.Accept());
    // If the old send still counted as in flight, this frame would wait behind it and never reach
    // the new peer.
    EXPECT_EQ(c.client.SendPacketNow(p.data(), int(p.size())), 1);
    EXPECT_EQ(next.Read(13), Frame(p));
}

TEST(SocketClient, ASendInFlightKeepsTheQueueInOrder)
{
    ConnectedClient c(4096);  // a peer with a small receive window that reads nothing yet
    ASSERT_TRUE(c.ok);
    auto held = [&] { return c.client.GetSendPool().GetFreeCount() < SEND_POOL_SIZE; };
    Bytes expected;
    ASSERT_TRUE(SendUntilStalled(c, expected)) << "no send stayed in flight";
    for (int i = 0; i < 10; ++i) {
        const Bytes p = Payload(TSMSG_ALIVE, uint32_t(i));
        c.client.PostPacket(p.data(), int(p.size()));
        expected = Cat({expected, Frame(p)});
    }
    c.client.FlushSend();
    // The stalled frame is no longer counted as queued, so exactly the ten small ones remain.
    // Sending one of them now would put it ahead of the stalled frame's remaining bytes.
    EXPECT_EQ(c.client.GetSendPool().GetQueuedCount(), 10) << "the pump left the rest queued";
    Bytes got;
    // Reads on its own thread because the main thread has to keep pumping: the peer's reading
    // makes room, and the pump then sends the next bytes.
    std::thread reader([&] { got = c.peer.Read(expected.size(), 10000); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (held() && std::chrono::steady_clock::now() < until) {
        c.client.FlushSend();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "bytes left in another order";
}

TEST(SocketClient, KeepAliveIsSilentOutsideTheWorldScene)
{
    SetTestClock(100000);
    // Held by pointer so that the client can be destroyed before the test clock is cleared at the
    // end.
    auto c = std::make_unique<ConnectedClient>();
    ASSERT_TRUE(c->ok);
    c->host.m_bOwnPlayer = 1;
    c->host.m_dwOwnPlayerId = 0x1234;
    auto sample = [&] { c->client.ProcessReceived(); };  // the frame's drain samples the state
    for (int scene : {-1, 0, 1}) {
        c->host.m_nSceneType = scene;
        sample();
        AdvanceTestClock(8000);
        // Each scene gets the full 8000 ms, enough for both kinds of keep-alive in the world
        // scene, and must still send nothing.
        EXPECT_TRUE(c->peer.ReadAvailable(120).empty()) << scene;
    }
    c->host.m_nSceneType = WORLD_SCENE_TYPE;
    sample();
    AdvanceTestClock(5000);
    EXPECT_EQ(c->peer.Read(13, 2000), Frame(Payload(TSMSG_ALIVE, 0x1234)));
    AdvanceTestClock(3000);  // 8000 since the last character keep-alive
    // 17 bytes: the 13 of an empty message plus the 4-byte id in the body.
    EXPECT_EQ(c->peer.Read(17, 2000), Frame(Payload(TSMSG_CHARACTER_ALIVE, 0x1234, Body().U32(0x1234))));
    // A pending teleport holds the character keep-alive back, not the other.
    c->host.Account().m_byPendingTeleport = 1;
    sample();
    AdvanceTestClock(8000);
    // The whole output must be this one frame. It shows that the character keep-alive was held
    // back and that the long step did not produce a second ordinary one.
    EXPECT_EQ(c->peer.ReadAvailable(150), Frame(Payload(TSMSG_ALIVE, 0x1234)));
    c.reset();
    ClearTestClock();
}

}  // namespace
