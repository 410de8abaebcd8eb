#include "shell/audio/SoundManager.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/core/log.h"
#include "shell/config/config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CSoundManager* g_pSoundManager = nullptr;

namespace {

constexpr const char* kRedistDirectory = "redist\\WIN32";
constexpr UINT kPreferenceNumber = 40;
constexpr int32_t kPreferenceValue = 0x40000;
constexpr UINT kDriverRate = 22050;
constexpr int kDriverBits = 16;
constexpr int kDriverChannels = 2;

constexpr float kReverbRoom = 0.4f;
constexpr float kReverbDelay = 0.08f;
constexpr float kReverbLevel = 1.0f;

// PlayAt steps: 64 pan steps and 127 volume steps over 12 cells. The products are taken in double
// precision, so a sound on the listener's own cell plays at 126.
constexpr double kPanPerCell = 5.3333335f;
constexpr double kVolumePerCell = 10.583333f;

std::string Format(const char* pszFormat, const char* a, const char* b = nullptr)
{
    char sz[96];
    std::snprintf(sz, sizeof sz, pszFormat, a, b);
    return sz;
}

// Table names become paths under "Sounds"; one that climbs out of the folder or is absolute is
// not played.
bool IsSafeSoundName(const std::string& name)
{
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Reads one table: a 16-bit count, then that many 30-byte names. False when the file ends early.
bool ReadNameTable(CByteReader& reader, std::vector<std::string>& table)
{
    const uint16_t nCount = reader.U16();
    if (!reader.Ok() || !reader.Has(size_t(nCount) * SOUND_NAME_SIZE)) return false;
    table.reserve(nCount);
    for (uint16_t i = 0; i < nCount; ++i) {
        std::string name = reader.FixedString(SOUND_NAME_SIZE);
        if (!name.empty() && !IsSafeSoundName(name)) {
            WriteLog(nullptr, 1, "Sound.tbl: entry %u names a file outside the sound folder; it stays silent.\n",
                     unsigned(i));
            name.clear();  // the entry keeps its place so later indices stay right
        }
        table.push_back(std::move(name));
    }
    return true;
}

float ConfiguredVolume(int nTable)
{
    if (!g_pConfig) return 1.0f;
    return nTable == SOUNDTABLE_MUSIC ? g_pConfig->m_fMusicVolume : g_pConfig->m_fEffectVolume;
}

}  // namespace

CSoundManager::CSoundManager(HWND hWnd, ISoundBackend* pBackend)
    : m_hWnd(hWnd),
      m_hDriver(nullptr),
      m_ahChannels{},
      m_nChannelCount(0),
      m_nVolume(SOUND_VOLUME_MAX),
      m_nPitch(SOUND_PITCH_DEFAULT),
      m_pBackend(pBackend ? pBackend : PlatformSoundBackend()),
      m_bStarted(false)
{
}

CSoundManager::~CSoundManager()
{
    Shutdown();
}

void CSoundManager::Startup()
{
    if (m_bStarted) return;
    m_pBackend->SetRedistDirectory(kRedistDirectory);
    m_pBackend->ShutdownAtExit();
    m_pBackend->Startup();
    m_pBackend->SetPreference(kPreferenceNumber, kPreferenceValue);
    m_bStarted = true;
    m_hDriver = m_pBackend->OpenDigitalDriver(kDriverRate, kDriverBits, kDriverChannels, 0);
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) m_aFiles[i] = FILEDATA{};
}

int CSoundManager::AllocateChannels()
{
    if (!m_hDriver) return m_nChannelCount = 0;
    while (m_nChannelCount < SOUND_CHANNEL_COUNT) {
        HSAMPLE h = m_pBackend->AllocateSampleHandle(m_hDriver);
        if (!h) break;
        m_ahChannels[m_nChannelCount++] = h;
    }
    return m_nChannelCount;
}

int CSoundManager::LoadSoundTable()
{
    std::vector<uint8_t> data;
    if (!ReadWholeFile(Format(SOUND_TABLE_FORMAT, SOUND_FOLDER), data)) {
        m_effectTable.clear();
        m_musicTable.clear();
        return 0;
    }
    return LoadSoundTable(data);
}

int CSoundManager::LoadSoundTable(const std::vector<uint8_t>& data)
{
    m_effectTable.clear();
    m_musicTable.clear();
    CByteReader reader(data.data(), data.size());
    if (!ReadNameTable(reader, m_effectTable)) {
        WriteLog(nullptr, 1, "Sound.tbl ends inside its effect table: no sounds loaded.\n");
        m_effectTable.clear();
        return 0;
    }
    if (ReadNameTable(reader, m_musicTable)) return 1;
    // The effect table was read whole and stays; of a cut music table nothing is trusted.
    WriteLog(nullptr, 1, "Sound.tbl ends inside its music table: %u effects kept, no music loaded.\n",
             unsigned(m_effectTable.size()));
    m_musicTable.clear();
    return 0;
}

const char* CSoundManager::GetSoundName(int nTable, int nIndex) const
{
    // Any table number but 0 names the music table.
    const std::vector<std::string>& table = nTable == SOUNDTABLE_EFFECT ? m_effectTable : m_musicTable;
    if (nIndex < 0 || size_t(nIndex) >= table.size()) return nullptr;
    return table[size_t(nIndex)].c_str();
}

HSAMPLE CSoundManager::GetChannel(int nChannel) const
{
    if (nChannel < 0 || nChannel >= SOUND_CHANNEL_COUNT) return nullptr;
    return m_ahChannels[nChannel];
}

int CSoundManager::Play(int nIndex, int nLoops, int bReverb, int nVolume, int nPan, int nTable)
{
    std::string path;
    int nFinalVolume = 0;
    if (!PrepareSound(nIndex, nVolume, nTable, &path, &nFinalVolume)) return 0;
    for (int i = 0; i <= m_nChannelCount - 2; ++i) {
        if (m_pBackend->SampleStatus(m_ahChannels[i]) == SMP_DONE)
            return StartOnChannel(i, path, nLoops, bReverb, nFinalVolume, nPan);
    }
    return 0;  // every channel busy: dropped
}

int CSoundManager::PlayReservedChannel(int nIndex, int nLoops, int bReverb, int nVolume, int nPan, int nTable)
{
    std::string path;
    int nFinalVolume = 0;
    if (!PrepareSound(nIndex, nVolume, nTable, &path, &nFinalVolume)) return 0;
    // With fewer than 16 handles there is no reserved channel and nothing plays on it.
    HSAMPLE h = GetChannel(SOUND_RESERVED_CHANNEL);
    if (!h || m_pBackend->SampleStatus(h) != SMP_DONE) return 0;
    return StartOnChannel(SOUND_RESERVED_CHANNEL, path, nLoops, bReverb, nFinalVolume, nPan);
}

bool CSoundManager::PrepareSound(int nIndex, int nVolume, int nTable, std::string* pPath, int* pnFinalVolume) const
{
    const float fFactor = ConfiguredVolume(nTable);
    if (fFactor == 0.0f) return false;  // that kind of sound is switched off
    const char* pszName = GetSoundName(nTable, nIndex);
    if (!pszName) {
        // Without tables every request is dropped; an index beyond a loaded table is a data fault.
        const bool bEffect = nTable == SOUNDTABLE_EFFECT;
        if (bEffect ? !m_effectTable.empty() : !m_musicTable.empty())
            WriteLog(nullptr, 1, "Sound.tbl: no %s sound %d.\n", bEffect ? "effect" : "music", nIndex);
        return false;
    }
    if (!*pszName || !m_hDriver) return false;
    // Taken into the channel's range before truncation (which the channel's clamp would give
    // anyway), so no factor overflows the integer; a negative one plays at the least volume.
    *pnFinalVolume = int(std::clamp(float(nVolume) * fFactor, 0.0f, float(SOUND_VOLUME_MAX)));
    *pPath = Format(SOUND_FILE_FORMAT, SOUND_FOLDER, pszName);
    return true;
}

int CSoundManager::StartOnChannel(int nChannel, const std::string& path, int nLoops, int bReverb, int nVolume,
                                  int nPan)
{
    HSAMPLE h = m_ahChannels[nChannel];
    FreeFileData(nChannel);
    const int32_t nSize = m_pBackend->FileSize(path.c_str());
    if (nSize > 0) {
        // The read's own count: the file may have changed since its size was taken.
        int32_t nRead = 0;
        m_aFiles[nChannel].pData = m_pBackend->ReadFile(path.c_str(), &nRead);
        m_aFiles[nChannel].nSize = m_aFiles[nChannel].pData ? std::max(nRead, 0) : 0;
    }
    m_pBackend->InitSample(h);
    if (!m_pBackend->SetNamedSampleFile(h, path.c_str(), m_aFiles[nChannel].pData, m_aFiles[nChannel].nSize)) {
        FreeFileData(nChannel);
        return 0;  // missing or undecodable file: dropped
    }
    SetReverb(nChannel, bReverb);
    m_pBackend->SetSamplePan(h, std::clamp(nPan, 0, SOUND_PAN_MAX));
    SetVolume(nChannel, nVolume);
    // The file's own rate is kept with the sample; it plays at (pitch + 1) / 64 of it.
    const int32_t nRate = m_pBackend->SamplePlaybackRate(h);
    m_pBackend->SetSampleUserData(h, 0, nRate);
    m_pBackend->SetSamplePlaybackRate(h, int32_t(int64_t(nRate) * (m_nPitch + 1) / 64));
    m_pBackend->SetSampleLoopCount(h, nLoops);
    m_pBackend->StartSample(h);
    return 1;
}

int CSoundManager::PlayEffect(int nIndex)
{
    return Play(nIndex, 1, 0, 64, 64, SOUNDTABLE_EFFECT);
}

int CSoundManager::PlayReserved(int nIndex)
{
    return PlayReservedChannel(nIndex, 1, 0, 64, 64, SOUNDTABLE_EFFECT);
}

int CSoundManager::PlayMusic(int nTrack)
{
    return Play(nTrack, 0, 0, 64, 64, SOUNDTABLE_MUSIC);
}

int CSoundManager::PlayAt(int nIndex, int nX, int nY, int nListenerX, int nListenerY)
{
    const int dx = nX - nListenerX;
    if (dx > SOUND_AUDIBLE_CELLS || dx < -SOUND_AUDIBLE_CELLS) return 0;
    const int nPan = dx < 0 ? int((dx + SOUND_AUDIBLE_CELLS) * kPanPerCell) : 64 + int(dx * kPanPerCell);
    const double dy = double(nY) - double(nListenerY);
    const double v = (SOUND_AUDIBLE_CELLS - std::sqrt(double(dx) * dx + dy * dy)) * kVolumePerCell;
    if (!(v > 0.0 && v < 128.0)) return 0;
    return Play(nIndex, 1, 0, int(v), nPan, SOUNDTABLE_EFFECT);
}

void CSoundManager::StopAll()
{
    for (int i = 0; i < m_nChannelCount; ++i) m_pBackend->EndSample(m_ahChannels[i]);
}

void CSoundManager::StopChannel(int nChannel)
{
    if (HSAMPLE hSample = GetChannel(nChannel)) m_pBackend->EndSample(hSample);
}

int CSoundManager::SetVolume(int nChannel, int nVolume)
{
    m_nVolume = std::max(std::clamp(nVolume, 0, SOUND_VOLUME_MAX), 1);
    m_pBackend->SetSampleVolume(GetChannel(nChannel), m_nVolume);
    return m_nVolume;
}

void CSoundManager::SetReverb(int nChannel, int bOn)
{
    if (bOn) m_pBackend->SetSampleReverb(GetChannel(nChannel), kReverbRoom, kReverbDelay, kReverbLevel);
    else m_pBackend->SetSampleReverb(GetChannel(nChannel), 0.0f, 0.0f, 0.0f);
}

void CSoundManager::FreeFileData(int nChannel)
{
    FILEDATA& file = m_aFiles[nChannel];
    if (file.pData) m_pBackend->FreeFileData(file.pData);
    file = FILEDATA{};
}

void CSoundManager::Shutdown()
{
    StopAll();
    for (int i = 0; i < m_nChannelCount; ++i) {
        m_pBackend->ReleaseSampleHandle(m_ahChannels[i]);
        m_ahChannels[i] = nullptr;
    }
    m_nChannelCount = 0;
    for (int i = 0; i < SOUND_CHANNEL_COUNT; ++i) FreeFileData(i);
    if (m_hDriver) {
        m_pBackend->CloseDigitalDriver(m_hDriver);
        m_hDriver = nullptr;
    }
    if (m_bStarted) {
        m_pBackend->Shutdown();
        m_bStarted = false;
    }
    m_effectTable.clear();
    m_musicTable.clear();
}
