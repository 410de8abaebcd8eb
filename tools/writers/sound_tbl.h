#pragma once
// Writer of "Sounds\Sound.tbl" (two tables of 30-byte sound names, each after a 16-bit count) and
// the sample sound set: a few short effect sounds and one music track, MP3 files encoded from
// tones at build time, laid out with a table that names them.

#include <cstdint>
#include <string>
#include <vector>

struct SoundTblData {
    std::vector<std::string> effects;
    std::vector<std::string> music;
};

std::vector<uint8_t> BuildSoundTbl(const SoundTblData& data);
bool WriteSoundTbl(const std::string& path, const SoundTblData& data);

// The sample table: 500 effect entries (every index the shell plays exists: 6 and 7 the message
// box, 482 the pre-game ambient loop, 484-492 the character previews; the rest a hit sound) and
// four music entries, one per sample map.
SoundTblData SampleSoundTbl();
// The MP3 files the sample table names, without the ".mp3".
const std::vector<std::string>& SampleSoundNames();
// Where the build put the sample MP3 files.
std::string SampleSoundSourceDir();
// Makes dir/Sounds with "Sound.tbl" and the sample MP3 files. false when a file is missing from
// the build or cannot be written.
bool WriteSampleSounds(const std::string& dir);
