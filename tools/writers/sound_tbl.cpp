/*
 * Serialises the effect and music name tables and lays out a sample sound folder.
 * WriteSampleSounds copies the MP3 files listed by SampleSoundNames, then writes the table from
 * SampleSoundTbl. A name used in that table must also be in the list, or its file is not copied.
 */
#include "tools/writers/sound_tbl.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/textfile.h"

#include <filesystem>
#include <system_error>

#ifndef QUELMAR_SAMPLE_SOUND_DIR
// Used when the build defines no directory; being relative, it resolves against the working
// directory.
#define QUELMAR_SAMPLE_SOUND_DIR "sample-sounds"
#endif

namespace {

constexpr size_t kNameSize = 30;
constexpr int kSampleEffectCount = 500;
constexpr int kSampleMusicCount = 4;

// The count comes from the vector and must fit 16 bits.
void Table(CBinWriter& w, const std::vector<std::string>& names)
{
    w.U16(uint32_t(names.size()));
    for (const std::string& name : names) w.Name(name, kNameSize);
}

}  // namespace

std::vector<uint8_t> BuildSoundTbl(const SoundTblData& data)
{
    CBinWriter w;
    Table(w, data.effects);
    Table(w, data.music);
    return w.Take();
}

bool WriteSoundTbl(const std::string& path, const SoundTblData& data)
{
    return WriteBinaryFile(path, BuildSoundTbl(data));
}

SoundTblData SampleSoundTbl()
{
    SoundTblData d;
    // Every entry gets a name first, so the indices set below replace existing entries; the
    // highest, 492, needs a table of at least 493.
    d.effects.assign(kSampleEffectCount, "Hit");
    d.effects[6] = "Hover";
    d.effects[7] = "Click";
    d.effects[482] = "Ambient";
    for (int i = 484; i <= 492; ++i) d.effects[size_t(i)] = "Select";
    d.music.assign(kSampleMusicCount, "Theme");
    return d;
}

const std::vector<std::string>& SampleSoundNames()
{
    static const std::vector<std::string> s_names = {"Hit", "Hover", "Click", "Ambient", "Select", "Theme"};
    return s_names;
}

std::string SampleSoundSourceDir()
{
    return QUELMAR_SAMPLE_SOUND_DIR;
}

bool WriteSampleSounds(const std::string& dir)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dir) / "Sounds";
    std::error_code ec;
    // A folder that already exists leaves ec clear, so repeated runs work.
    fs::create_directories(folder, ec);
    if (ec) return false;
    for (const std::string& name : SampleSoundNames()) {
        fs::copy_file(fs::path(SampleSoundSourceDir()) / (name + ".mp3"), folder / (name + ".mp3"),
                      fs::copy_options::overwrite_existing, ec);
        // Stops at the first failed copy. Files copied before it stay, and the table is not
        // written in that run.
        if (ec) return false;
    }
    return WriteSoundTbl((folder / "Sound.tbl").string(), SampleSoundTbl());
}
