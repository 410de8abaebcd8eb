/*
 * Synthesises tones as 16-bit samples and writes samples as a PCM WAV file. MakeTone's output can
 * go straight to WriteWavFile, given the same rate and channel count in both calls.
 */
#include "tools/writers/wav_writer.h"

#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, uint16_t(v));
    Put16(out, uint16_t(v >> 16));
}
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
}  // namespace

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels)
{
    if (channels < 1 || channels > 2 || rate == 0) return false;
    // samples holds the values of all channels, interleaved, so its size is not multiplied by
    // channels again.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own eight bytes: 44 header bytes less 8 is 36.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return WriteWholeFile(path, out.data(), out.size());
}

std::vector<int16_t> MakeTone(const std::vector<ToneSegment>& segments, uint32_t rate, uint16_t channels)
{
    std::vector<int16_t> out;
    // Five milliseconds in samples, 220.5 at a rate of 44100.
    const double fade = 0.005 * rate;
    for (const ToneSegment& seg : segments) {
        // Rounds to the nearest sample; a negative duration gives none.
        const size_t n = size_t(std::max(0.0, seg.seconds) * rate + 0.5);
        for (size_t i = 0; i < n; ++i) {
            // Rises from 0 at the first sample and returns to 0 at the last, so segments join
            // without a jump.
            double edge = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
            double v = seg.hz > 0 ? std::sin(2.0 * M_PI * seg.hz * double(i) / rate) * seg.amplitude * edge : 0.0;
            // Clamping before scaling keeps amplitudes above 1 within int16_t.
            auto s = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
            for (uint16_t c = 0; c < channels; ++c) out.push_back(s);
        }
    }
    return out;
}
