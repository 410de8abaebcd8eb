#pragma once
// RIFF WAVE files of 16-bit PCM: the input the MP3 encoder takes when sound fixtures and sample
// sounds are made.

#include <cstdint>
#include <string>
#include <vector>

// `samples` interleaved when channels is 2. False when the file can't be written.
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels);

// One tone segment: `hz` (0 for silence) at `amplitude` (0-1) for `seconds`.
struct ToneSegment {
    double hz;
    double amplitude;
    double seconds;
};
// Sine segments one after another, with a 5 ms fade at each segment edge so they do not click;
// stereo duplicates the signal into both channels.
std::vector<int16_t> MakeTone(const std::vector<ToneSegment>& segments, uint32_t rate, uint16_t channels);
