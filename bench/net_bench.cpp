#include <benchmark/benchmark.h>

#include "net/msgcatalogue.h"
#include "net/socketclient.h"

#include <chrono>
#include <cstring>
#include <vector>

// The receive path of every server message: 1,000,000 small frames cut out of one buffer in
// receive-sized pieces, queued, drained and dispatched; read against a plain memcpy of the same
// bytes in the same pieces (the counter "x_memcpy" is the ratio, measured in this process).

namespace {

constexpr int FRAME_COUNT = 1000000;
constexpr size_t FRAMES_PER_RECEIVE = 900;  // under the 1000 receive buffers a drain can hold

class CDispatchingClient : public DT_CClientIOCPEx {
public:
    CDispatchingClient() { Init(nullptr); }
    void OnReceivePacket(const BYTE* p, int n, int, int) override { DispatchServerMessage(p, n); }
};

// 13-byte frames of TSMSG_JOIN_INFO's size class: header and a short body of a code whose
// handler is not built yet (so the cost measured is the framing and the dispatch).
const std::vector<uint8_t>& Stream(size_t* pnFrameSize)
{
    static std::vector<uint8_t> stream;
    static size_t nFrame = 0;
    if (stream.empty()) {
        // '#', frame length 17, then the payload: size 12, code, id 0, four body bytes.
        const uint8_t frame[] = {'#', 17, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
        std::vector<uint8_t> f(frame, frame + sizeof(frame));
        f[7] = uint8_t(TSMSG_FRIEND_ONLINE_RESULT);
        f[8] = uint8_t(TSMSG_FRIEND_ONLINE_RESULT >> 8);
        nFrame = f.size();
        stream.reserve(nFrame * FRAME_COUNT);
        for (int i = 0; i < FRAME_COUNT; ++i) stream.insert(stream.end(), f.begin(), f.end());
    }
    *pnFrameSize = nFrame;
    return stream;
}

void CopyInPieces(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, size_t nPiece)
{
    for (size_t at = 0; at < src.size(); at += nPiece)
        std::memcpy(dst.data() + at, src.data() + at, std::min(nPiece, src.size() - at));
}

double MemcpySeconds(const std::vector<uint8_t>& src, size_t nPiece)
{
    std::vector<uint8_t> dst(src.size());
    CopyInPieces(src, dst, nPiece);  // warm
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        CopyInPieces(src, dst, nPiece);
        benchmark::DoNotOptimize(dst.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 5;
}

void BM_Net_FrameAndDispatch(benchmark::State& state)
{
    size_t nFrame = 0;
    const std::vector<uint8_t>& stream = Stream(&nFrame);
    const size_t nPiece = nFrame * FRAMES_PER_RECEIVE;
    CDispatchingClient client;
    double dSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t at = 0; at < stream.size(); at += nPiece) {
            client.DeliverReceived(stream.data() + at, int(std::min(nPiece, stream.size() - at)));
            client.ProcessReceived();
        }
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double dPerRun = dSeconds / double(state.iterations());
    state.counters["x_memcpy"] = dPerRun / MemcpySeconds(stream, nPiece);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * FRAME_COUNT);
}
BENCHMARK(BM_Net_FrameAndDispatch)->Unit(benchmark::kMillisecond);

void BM_Net_MemcpyBaseline(benchmark::State& state)
{
    size_t nFrame = 0;
    const std::vector<uint8_t>& stream = Stream(&nFrame);
    std::vector<uint8_t> dst(stream.size());
    for (auto _ : state) {
        CopyInPieces(stream, dst, nFrame * FRAMES_PER_RECEIVE);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_Net_MemcpyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
