// Random and mutated frames into the framing and the dispatcher. Every payload sits at the very end
// of a readable page followed by an inaccessible one, so a handler that reads past its frame faults
// in any build, not only under AddressSanitizer.

#include "net/msgcatalogue.h"
#include "net/socketclient.h"
#include "platform/random.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "tests/support/guardedbuffer.h"
#include "tests/support/mutate.h"

#include <gtest/gtest.h>

namespace {

std::vector<int16_t> ServerCodes()
{
    std::vector<int16_t> codes;
    for (int i = 0; i < g_nMsgCatalogueCount; ++i)
        if (g_aMsgCatalogue[i].eDirection == MSGDIR_SERVER_TO_CLIENT) codes.push_back(g_aMsgCatalogue[i].nCode);
    return codes;
}

// Valid messages of the log-in road, the seeds of the mutations.
std::vector<Bytes> Seeds()
{
    return {
        Payload(1099, 1, Body().U8(1)),
        Payload(1110, 2, Body().U8(1)),
        Payload(1101, 0, Body().U16(5)),
        Payload(1201, 3, Body().U32(4).U8(0).U8(1).U8(3).U8(1).U8(1).U8(0)),
        Payload(2201, 0, Body().U32(100).U32(0).U32(1).U32(2)),
        Payload(2202, 0, Body().U32(1).U32(2)),
        Payload(2107, 0, Body().U8(5)),
        Payload(1103, 0, Body().Text("10.0.0.1", 20).U16(99)),
        Payload(10005, 0, Body().Text("10.0.0.1", 20).U16(99)),
        Payload(2105, 0, Body().U16(522)),
    };
}

void Mutate(Bytes& b)
{
    const int nKind = Rand() % (MUTATE_BYTE_KINDS + 1);
    if (nKind < MUTATE_BYTE_KINDS)
        MutateBytes(b, nKind);
    else if (b.size() > 8)  // extreme counts and lengths in the body
        b[8 + size_t(Rand()) % (b.size() - 8)] = Rand() % 2 ? 0xFF : 0;
}

class CFuzzEnvironment {
public:
    CFuzzEnvironment()
    {
        SRand(20261219);
        m_host.AddServer("127.0.0.1");
    }
    // The handlers must not move connections or sleep during a fuzz run: no client, no hello seen.
    void BeforeEach() { m_host.Account().m_bHelloSeen = 0; }

private:
    CTestNetHost m_host;
};

TEST(NetFuzz, TheGuardPageCatchesAReadPastTheEnd)
{
    CGuardedBuffer buffer(64);
    const BYTE* p = buffer.Place(Bytes(16, 1));
    EXPECT_EQ(p[15], 1);
    EXPECT_DEATH({ volatile BYTE b = p[16]; (void)b; }, "");
}

TEST(NetFuzz, RandomAndMutatedPayloadsIntoTheDispatcher)
{
    CFuzzEnvironment env;
    CGuardedBuffer buffer(PACKET_DATA_SIZE);
    const std::vector<int16_t> codes = ServerCodes();
    const std::vector<Bytes> seeds = Seeds();
    int nDispatched = 0;
    for (int i = 0; i < 30000; ++i) {
        Bytes b;
        if (i % 2) {
            b = seeds[size_t(i / 2) % seeds.size()];
            Mutate(b);
            Mutate(b);
        } else {
            // Any server code with a random body of 0-63 bytes, sometimes shorter than a header.
            const size_t n = size_t(Rand() % 72);
            for (size_t k = 0; k < n; ++k) b.push_back(uint8_t(Rand()));
            if (b.size() >= 4) {
                const int16_t code = codes[size_t(Rand()) % codes.size()];
                b[2] = uint8_t(code);
                b[3] = uint8_t(code >> 8);
            }
        }
        env.BeforeEach();
        if (DispatchServerMessage(buffer.Place(b), int(b.size()))) ++nDispatched;
    }
    EXPECT_GT(nDispatched, 10000) << "most payloads reach a handler";
}

class CDispatchingClient : public DT_CClientIOCPEx {
public:
    CDispatchingClient() { Init(nullptr); }
    void OnReceivePacket(const BYTE* p, int n, int, int) override
    {
        // The drain hands on a view into the pool buffer: give it to the handler at a guard page.
        const Bytes copy(p, p + n);
        DispatchServerMessage(m_guard.Place(copy), n);
        ++m_nFrames;
    }
    int m_nFrames = 0;

private:
    CGuardedBuffer m_guard{PACKET_DATA_SIZE};
};

TEST(NetFuzz, RandomByteStreamsThroughTheFramingAndTheDrain)
{
    CFuzzEnvironment env;
    CDispatchingClient client;
    const std::vector<Bytes> seeds = Seeds();
    for (int round = 0; round < 3000; ++round) {
        // A stream of frames, some broken (bad lengths, lost markers, garbage), fed in random cuts.
        Bytes stream;
        for (int f = 0, n = 1 + Rand() % 6; f < n; ++f) {
            Bytes p = seeds[size_t(Rand()) % seeds.size()];
            if (Rand() % 3 == 0) Mutate(p);
            Bytes frame = Frame(p);
            if (Rand() % 8 == 0) Mutate(frame);
            stream = Cat({stream, frame});
        }
        size_t at = 0;
        while (at < stream.size()) {
            const size_t n = std::min(stream.size() - at, size_t(1 + Rand() % 64));
            env.BeforeEach();
            client.DeliverReceived(stream.data() + at, int(n));
            at += n;
            client.ProcessReceived();
        }
        ASSERT_LE(client.GetFill(), DWORD(RECEIVE_BUFFER_SIZE - 1));
    }
    EXPECT_GT(client.m_nFrames, 3000);
    // Nothing leaks: once the stream is drained, every buffer but a partly filled one is free.
    EXPECT_GE(client.GetReceivePool().GetFreeCount(), RECEIVE_POOL_SIZE - 1);
}

}  // namespace
