#pragma once
// Every sound of the client: one-shot effects, effects placed on the map by cell (loudness and
// pan follow the distance from the listener), one looping music track, and a reserved channel
// for the pre-game scenes' ambient loop. Sounds are MP3 files in "Sounds" named by the two
// tables of "Sounds\Sound.tbl"; callers address them by table index. Volumes are scaled by the
// configured effect and music volumes, and a configured volume of 0 silences that kind entirely.

#include "platform/wintypes.h"
#include "shell/audio/SoundBackend.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int SOUND_CHANNEL_COUNT = 16;
constexpr int SOUND_RESERVED_CHANNEL = 15;
constexpr int SOUND_NAME_SIZE = 30;
constexpr int SOUND_VOLUME_MAX = 127;
constexpr int SOUND_PAN_MAX = 127;
constexpr int SOUND_PITCH_DEFAULT = 64;  // plays at (pitch + 1) / 64 of the file's rate
constexpr int SOUND_AUDIBLE_CELLS = 12;  // PlayAt is silent beyond this many cells in x

constexpr const char* SOUND_FOLDER = "Sounds";
constexpr const char* SOUND_TABLE_FORMAT = "%s\\Sound.tbl";
constexpr const char* SOUND_FILE_FORMAT = "%s\\%s.mp3";

enum SOUNDTABLE { SOUNDTABLE_EFFECT = 0, SOUNDTABLE_MUSIC = 1 };

class CSoundManager {
public:
    // pBackend null: the platform mixer.
    explicit CSoundManager(HWND hWnd, ISoundBackend* pBackend = nullptr);
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Starts the library and opens the 22050 Hz 16-bit stereo driver (none when it fails).
    void Startup();
    // Up to 16 sample handles; the first failure stops. Result: the channel count.
    int AllocateChannels();
    // Reads "Sounds\Sound.tbl"; 0 when it can't be opened or is cut short. A cut table is not kept;
    // an effect table read whole before a cut music table is.
    int LoadSoundTable();
    // The table reader on the file's bytes.
    int LoadSoundTable(const std::vector<uint8_t>& data);

    // Plays on the first finished channel among 0-14; table 1 is the music table, 0 the effect
    // table, any other value the music table with the effect volume. 1 when the sound started.
    int Play(int nIndex, int nLoops, int bReverb, int nVolume, int nPan, int nTable);
    // The same on channel 15, only when it exists and has finished.
    int PlayReservedChannel(int nIndex, int nLoops, int bReverb, int nVolume, int nPan, int nTable);
    int PlayEffect(int nIndex);
    int PlayReserved(int nIndex);
    int PlayMusic(int nTrack);
    // An effect at map cell (x, y) heard from the listener's cell.
    int PlayAt(int nIndex, int nX, int nY, int nListenerX, int nListenerY);
    void StopAll();
    // Ends what one allocated channel plays (the pre-game scenes' ambient loop on channel 15).
    void StopChannel(int nChannel);
    // Clamped to 0-127, then at least 1; stored and set on the channel. Result: the stored value.
    int SetVolume(int nChannel, int nVolume);
    void SetReverb(int nChannel, int bOn);
    // Stops and releases everything, closes the driver and shuts the library down. Safe to call
    // again; the destructor calls it.
    void Shutdown();

    int GetChannelCount() const { return m_nChannelCount; }
    HSAMPLE GetChannel(int nChannel) const;
    int GetEffectCount() const { return int(m_effectTable.size()); }
    int GetMusicCount() const { return int(m_musicTable.size()); }
    // The name of table entry nIndex (table 0 effects, any other the music); null outside the table.
    const char* GetSoundName(int nTable, int nIndex) const;

    HWND m_hWnd;
    HDIGDRIVER m_hDriver;
    HSAMPLE m_ahChannels[SOUND_CHANNEL_COUNT];
    int m_nChannelCount;
    int m_nVolume;
    int m_nPitch;
    std::vector<std::string> m_effectTable;
    std::vector<std::string> m_musicTable;

private:
    struct FILEDATA {
        void* pData = nullptr;
        int32_t nSize = 0;
    };

    // The volume factor, the table entry and the driver: false when the sound must not play.
    bool PrepareSound(int nIndex, int nVolume, int nTable, std::string* pPath, int* pnFinalVolume) const;
    int StartOnChannel(int nChannel, const std::string& path, int nLoops, int bReverb, int nVolume, int nPan);
    void FreeFileData(int nChannel);

    ISoundBackend* m_pBackend;
    bool m_bStarted;
    FILEDATA m_aFiles[SOUND_CHANNEL_COUNT];  // the MP3 file each channel plays from
};

extern CSoundManager* g_pSoundManager;
