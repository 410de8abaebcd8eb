// Framing, packet buffers and pools: byte feeds cut into frames as the receive path cuts them.

#include "net/packet.h"
#include "net/socketclient.h"
#include "tests/net/netbytes.h"

#include <gtest/gtest.h>

namespace {

// Both callbacks write to the same list, so a test sees what the drain hands on whichever of them
// it uses. Feed passes its bytes in as one receive, which lets a test choose where a stream is
// cut.
class CRecordingClient : public DT_CClientIOCPEx {
public:
    CRecordingClient() { Init(nullptr); }
    void OnReceivePacket(const BYTE* p, int n, int, int) override { m_received.emplace_back(p, p + n); }
    void OnPacketNoSocket(const BYTE* p, int n, int, int) override { m_received.emplace_back(p, p + n); }
    int Feed(const Bytes& b) { return DeliverReceived(b.data(), static_cast<int>(b.size())); }
    std::vector<Bytes> m_received;
};

// The body repeats the low byte of the code, so frames differ in content. By default the payload
// is 8 + 3 = 11 bytes and its frame 16, with the marker and the 4-byte length in front.
Bytes Small(int16_t code, size_t bodyBytes = 3)
{
    return Payload(code, 7, Bytes(bodyBytes, uint8_t(code)));
}

Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

// A result of 0 means that the rest of that receive was thrown away; garbage before a marker and a
// frame cut short still give 1.
struct FeedCase {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<int> lastResults;       // OnReceived's result for each chunk
    std::vector<Bytes> dispatched;      // payloads handed on by the drain, in order
    DWORD fillAfter;                    // bytes waiting in the receive buffer at the end
};

std::vector<FeedCase> FeedCases()
{
    const Bytes a = Small(1201), b = Small(1104, 40), c = Small(2202, 8);
    const Bytes fa = Frame(a), fb = Frame(b), fc = Frame(c);
    // fb is 53 bytes with a 5-byte header, so the cuts at 1, 3 and 4 split the header and the one
    // at 5 falls right behind it.
    std::vector<FeedCase> cases = {
        {"two frames in one receive", {Cat({fa, fb})}, {1}, {a, b}, 0},
        {"one frame over three receives", {Slice(fb, 0, 3), Slice(fb, 3, 20), Slice(fb, 20, fb.size())},
         {1, 1, 1}, {b}, 0},
        {"header cut after the marker and three length bytes", {Cat({fa, Slice(fb, 0, 4)}), Slice(fb, 4, fb.size())},
         {1, 1}, {a, b}, 0},
        {"header cut right after the marker", {Cat({fa, Slice(fb, 0, 1)}), Slice(fb, 1, fb.size())}, {1, 1}, {a, b}, 0},
        {"whole header at the end, payload in the next receive", {Slice(fb, 0, 5), Slice(fb, 5, fb.size())}, {1, 1},
         {b}, 0},
        {"garbage before the marker is skipped", {Cat({Bytes{'x', 'y', 0}, fa})}, {1}, {a}, 0},
        {"garbage after a frame is dropped", {Cat({fa, Bytes{'x', 'y', 'z'}}), fc}, {0, 1}, {a, c}, 0},
        {"a frame of length 5 carries nothing and is not dispatched", {Cat({FrameWithLength(5, {}), fc})}, {1}, {c}, 0},
    };
    // The length counts the 5 header bytes, so 0, 1 and 4 are too small, and 30000 is one above
    // the largest, 29999. fb is lost with the bad frame because it came in the same receive; c
    // comes in the next one and arrives.
    for (uint32_t bad : {0u, 1u, 4u, 30000u, 0xFFFFFFFFu})
        cases.push_back({"bad length drops the rest of the receive", {Cat({FrameWithLength(bad, a), fb}), fc}, {0, 1},
                         {c}, 0});
    return cases;
}

TEST(Framing, ByteFeedsAreCutAsTheReceivePathCutsThem)
{
    for (const FeedCase& fc : FeedCases()) {
        SCOPED_TRACE(fc.name);
        CRecordingClient client;
        for (size_t i = 0; i < fc.chunks.size(); ++i) EXPECT_EQ(client.Feed(fc.chunks[i]), fc.lastResults[i]) << i;
        client.ProcessReceived();
        EXPECT_EQ(client.m_received, fc.dispatched);
        EXPECT_EQ(client.GetFill(), fc.fillAfter);
        EXPECT_EQ(client.GetReceivePool().GetFreeCount(), RECEIVE_POOL_SIZE) << "every buffer went back";
    }
}

TEST(Framing, CutHeaderWaitsAtTheStartOfTheReceiveBuffer)
{
    CRecordingClient client;
    const Bytes fa = Frame(Small(1201)), fb = Frame(Small(1104));
    client.Feed(Cat({fa, Slice(fb, 0, 4)}));
    // The 16 bytes of fa are used up and the 4 left over are moved to the front, so the read
    // position is 0 and the fill 4.
    EXPECT_EQ(client.GetReadPos(), 0u);
    ASSERT_EQ(client.GetFill(), 4u);
    client.Feed(Slice(fb, 4, 6));  // the header is whole now, the payload not yet
    client.Feed(Slice(fb, 6, fb.size()));
    client.ProcessReceived();
    ASSERT_EQ(client.m_received.size(), 2u);
    EXPECT_EQ(client.m_received[1], Small(1104));
}

TEST(Framing, PayloadLimitsOfBuildAndReceive)
{
    DT_CPacket packet;
    const Bytes largest(PACKET_MAX_PAYLOAD, 0x5A);
    EXPECT_EQ(packet.Build(3, 3, largest.data(), PACKET_MAX_PAYLOAD, 0), 1);
    // 29994 payload bytes and the 5 of the header; one byte more would make the length 30000.
    EXPECT_EQ(packet.m_dwFilled, 29999u);
    EXPECT_EQ(packet.GetPayloadLength(), 29994);
    const Bytes tooLarge(PACKET_MAX_PAYLOAD + 1, 0x5A);
    EXPECT_EQ(packet.Build(3, 3, tooLarge.data(), PACKET_MAX_PAYLOAD + 1, 0), 0);

    // The same limits hold on the receive side: a 29994-byte payload arrives, 29995 is a bad length.
    CRecordingClient client;
    EXPECT_EQ(client.Feed(Frame(largest)), 1);
    EXPECT_EQ(client.Feed(Frame(tooLarge)), 0);
    client.ProcessReceived();
    ASSERT_EQ(client.m_received.size(), 1u);
    EXPECT_EQ(client.m_received[0].size(), largest.size());
}

TEST(Framing, TheThreeHundredAndFirstRequestOfAFrameIsDropped)
{
    CRecordingClient client;
    const Bytes p = Small(1296, 0);
    // A request keeps its buffer until the flush, so 300 posts use up the pool and the next one
    // returns 0.
    for (int i = 0; i < SEND_POOL_SIZE; ++i) ASSERT_EQ(client.PostPacket(p.data(), int(p.size())), 1) << i;
    EXPECT_EQ(client.PostPacket(p.data(), int(p.size())), 0);
    EXPECT_EQ(client.GetSendPool().GetQueuedCount(), SEND_POOL_SIZE);
    // Without a socket the pump drops them all, and every buffer is free again.
    client.FlushSend();
    EXPECT_EQ(client.GetSendPool().GetFreeCount(), SEND_POOL_SIZE);
    EXPECT_EQ(client.PostPacket(p.data(), int(p.size())), 1);
}

TEST(Framing, AFullReceivePoolKeepsTheBytesUntilABufferIsFree)
{
    CRecordingClient client;
    Bytes stream;
    for (int i = 0; i <= RECEIVE_POOL_SIZE; ++i) stream = Cat({stream, Frame(Payload(int16_t(i), 0))});
    // These are 1001 frames of 13 bytes, an empty payload's 8 and the 5 of the header, against
    // 1000 buffers. Running out is not an error: the result is 1 and the last frame stays in the
    // receive buffer.
    EXPECT_EQ(client.Feed(stream), 1);
    EXPECT_EQ(client.GetReceivePool().GetQueuedCount(), RECEIVE_POOL_SIZE);
    EXPECT_EQ(client.GetUnread(), 13u);  // the 1001st frame waits
    client.ProcessReceived();
    EXPECT_EQ(client.m_received.size(), size_t(RECEIVE_POOL_SIZE));
    client.Feed({});  // the next receive appends nothing and the waiting frame is cut
    client.ProcessReceived();
    ASSERT_EQ(client.m_received.size(), size_t(RECEIVE_POOL_SIZE + 1));
    EXPECT_EQ(client.m_received.back(), Payload(int16_t(RECEIVE_POOL_SIZE), 0));
    // Byte 2 is the low byte of the code, which was the frame's number, so a lost or swapped frame
    // shows.
    for (int i = 0; i <= RECEIVE_POOL_SIZE; ++i) ASSERT_EQ(client.m_received[size_t(i)][2], uint8_t(i)) << "order";
}

TEST(PacketPool, FreeListAndQueueAreFirstInFirstOut)
{
    DT_CPacketPool pool;
    EXPECT_EQ(pool.Create(0), 0);
    EXPECT_EQ(pool.Create(-3), 0);
    ASSERT_EQ(pool.Create(3), 1);
    EXPECT_EQ(pool.TakeFree(), 0);
    EXPECT_EQ(pool.TakeFree(), 1);
    EXPECT_EQ(pool.TakeFree(), 2);
    EXPECT_EQ(pool.TakeFree(), -1);
    EXPECT_EQ(pool.Release(1), 1);
    // Otherwise the index would stand in the free list twice and two takers would share one
    // buffer.
    EXPECT_EQ(pool.Release(1), 0) << "a second release of one index is refused";
    EXPECT_EQ(pool.Release(0), 1);
    // 1 was released before 0 and comes back first; a stack would give 0.
    EXPECT_EQ(pool.TakeFree(), 1);
    EXPECT_EQ(pool.TakeFree(), 0);
    for (int bad : {-1, 3, 1000}) {
        EXPECT_EQ(pool.Get(bad), nullptr);
        EXPECT_EQ(pool.Release(bad), 0);
        EXPECT_EQ(pool.Queue(bad), 0);
    }
    // Both buffers are taken at this point. They come out in the order of the Queue calls, not of
    // their indices.
    EXPECT_EQ(pool.Queue(2), 1);
    EXPECT_EQ(pool.Queue(0), 1);
    EXPECT_EQ(pool.PopQueued(), pool.Get(2));
    EXPECT_EQ(pool.PopQueued(), pool.Get(0));
    EXPECT_EQ(pool.PopQueued(), nullptr);
}

TEST(PacketPool, RecycleResetsAndWipesASensitiveFrame)
{
    DT_CPacketPool pool;
    ASSERT_EQ(pool.Create(2), 1);
    const int n = pool.TakeFree();
    DT_CPacket* p = pool.Get(n);
    const char secret[] = "hunter2";
    ASSERT_EQ(p->Build(1, 1, secret, sizeof(secret), n), 1);
    p->m_bWipeOnReset = 1;
    EXPECT_EQ(pool.Recycle(p), 1);
    EXPECT_EQ(p->m_nPoolIndex, -1);
    EXPECT_EQ(p->m_dwFrameLength, 0u);
    // The secret's 8 bytes with its NUL and the 5 header bytes before them must be 0, 13 in all;
    // resetting the length alone would leave the text in the buffer.
    for (size_t i = 0; i < sizeof(secret) + 5; ++i) EXPECT_EQ(p->m_abyData[i], 0) << i;
    DT_CPacket outside;
    // A packet that is not one of the pool's is refused and does not raise the free count above 2.
    EXPECT_EQ(pool.Recycle(&outside), 0);
    EXPECT_EQ(pool.GetFreeCount(), 2);
}

}  // namespace
