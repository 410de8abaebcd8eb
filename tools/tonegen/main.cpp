// Writes a WAV file of sine segments for the MP3 encoder (build-time sound fixtures and samples).
// usage: quelmar_tonegen out.wav rate channels hz:amplitude:seconds [hz:amplitude:seconds ...]

#include "tools/writers/wav_writer.h"

#include <cstdio>
#include <cstdlib>

// Exit code 2 means bad arguments, 1 a file that could not be written. All arguments are checked
// before the output is touched.
int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s out.wav rate channels hz:amplitude:seconds...\n", argv[0]);
        return 2;
    }
    const long rate = std::strtol(argv[2], nullptr, 10);
    const long channels = std::strtol(argv[3], nullptr, 10);
    // strtol returns 0 for text that is no number, so this range check refuses that too, and it
    // keeps the later casts from losing bits.
    if (rate < 8000 || rate > 192000 || channels < 1 || channels > 2) {
        std::fprintf(stderr, "bad rate or channel count\n");
        return 2;
    }
    std::vector<ToneSegment> segments;
    for (int i = 4; i < argc; ++i) {
        ToneSegment seg{};
        // All three fields must convert: "440:0.5:2" gives 440 Hz at amplitude 0.5 for 2 seconds,
        // while "440:0.5" converts two and is refused.
        if (std::sscanf(argv[i], "%lf:%lf:%lf", &seg.hz, &seg.amplitude, &seg.seconds) != 3 || seg.seconds <= 0 ||
            seg.seconds > 600) {
            std::fprintf(stderr, "bad segment '%s'\n", argv[i]);
            return 2;
        }
        segments.push_back(seg);
    }
    auto samples = MakeTone(segments, uint32_t(rate), uint16_t(channels));
    if (!WriteWavFile(argv[1], samples, uint32_t(rate), uint16_t(channels))) {
        std::fprintf(stderr, "can't write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
