/*
 * Reads two line-based text files and two binary tables into CConfig, answers lookups on them and
 * draws the notice it holds. Load takes the general, option, creature and map files in that order,
 * and only the map file decides its result. The text loaders share ForEachCfgLine, which hands
 * each line to a callback as fields. The binary loaders read into locals and install them only
 * when the whole table was there. Lookups return null or 0 for an index outside the tables.
 * PutsHan derives the notice's blinking from the frame time that SetNotice stored.
 */
#include "shell/config/config.h"

#include "net/loginroad.h"
#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include <strings.h>

CConfig* g_pConfig = nullptr;

namespace {

constexpr int CFG_MAX_FIELDS = 5;
// Counts the newline too when the line has one.
constexpr size_t CFG_MAX_LINE = 255;
constexpr size_t FONT_FACE_MAX = 40;
constexpr size_t SERVER_NAME_MAX = 20;
// A screen font is at most this many pixels high or wide; larger sizes overflow the text layer.
constexpr int FONT_SIZE_MAX = 256;
// Volumes are tenths of the full volume.
constexpr int OPTION_VOLUME_MAX = 10;

// Fields beyond nFields are empty strings, so a handler may read aField[1] or aField[2] without
// checking the count. pSection points at a local of ForEachCfgLine and is good only during the
// callback.
struct CfgLine {
    const std::string* pSection;
    std::string aField[CFG_MAX_FIELDS];
    int nFields;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Splits one line into fields ending at '=', ',' or the line end; blanks before a field are
// skipped, blanks inside or after it belong to it.
int SplitFields(const std::string& line, std::string (&fields)[CFG_MAX_FIELDS])
{
    int n = 0;
    size_t pos = 0;
    while (n < CFG_MAX_FIELDS && pos < line.size()) {
        // The first field keeps its leading blanks, so an indented key does not match its name.
        if (n > 0)
            while (pos < line.size() && IsBlank(line[pos])) ++pos;
        size_t end = line.find_first_of("=,", pos);
        if (end == std::string::npos) end = line.size();
        fields[n++] = line.substr(pos, end - pos);
        // Steps over the separator. "Face= 12, 6" gives "Face", "12" and "6"; "Face=" gives one
        // field, because pos has then reached the line's end. Text behind a fifth field's
        // separator is dropped.
        pos = end + 1;
    }
    return n;
}

// Walks a configuration text the way the files were always read: at most 255 characters a line
// (a longer line goes on as the next one), '/' lines and empty lines skipped, "[NAME]" starting
// a section, any other line handed over as fields of the current section.
void ForEachCfgLine(const std::vector<uint8_t>& data, const std::function<void(const CfgLine&)>& fn)
{
    std::string section;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t len = 0;
        bool bEnded = false;
        // A line of 255 characters plus newline fills one pass without its newline; the next pass
        // finds the newline alone, and that empty line is skipped.
        while (pos + len < data.size() && len < CFG_MAX_LINE) {
            if (data[pos + len++] == '\n') {
                bEnded = true;
                break;
            }
        }
        std::string line(reinterpret_cast<const char*>(data.data() + pos), len);
        // Advances by the raw length before the trimming below, which shortens only the copy.
        pos += len;
        // The newline is the last byte taken, so exactly that one goes; a piece cut at 255 bytes
        // has none to remove.
        if (bEnded) line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The files are text: a NUL ends the line.
        line.resize(strnlen(line.c_str(), line.size()));

        if (line.empty() || line[0] == '/') continue;
        if (line[0] == '[') {
            size_t close = line.find(']', 1);
            // "[NAME]" has its bracket at 5, so 4 characters from 1 are taken; without a closing
            // bracket the rest of the line is the name. Lines before the first header belong to
            // the empty section.
            section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            continue;
        }
        CfgLine cfg{&section, {}, 0};
        cfg.nFields = SplitFields(line, cfg.aField);
        fn(cfg);
    }
}

// A decimal integer as the files write them: optional sign, then digits; no digits is 0.
int ParseInt(const std::string& text)
{
    // Parsing stops at the first character that is no digit, so "12px" is 12 and "px" is 0.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) bNegative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Checked after every digit, so v stays far from overflowing. Large values stick at
        // INT_MAX, and the negated limit, -INT_MAX, still fits an int.
        if (v > INT_MAX) {
            v = INT_MAX;
            break;
        }
    }
    return int(bNegative ? -v : v);
}

// A number of a configuration line kept to [nMin, nMax]; a value outside is logged and clamped.
int ReadRange(const std::string& text, int nMin, int nMax, const char* pszWhat, const std::string& key)
{
    const int n = ParseInt(text);
    const int nClamped = std::clamp(n, nMin, nMax);
    if (nClamped != n)
        WriteLog(nullptr, 1, "Configuration: %s %d of %s is out of range, %d used.\n", pszWhat, n, key.c_str(), nClamped);
    return nClamped;
}

// Leading digits of text from pos as an unsigned value up to max; false without digits or above max.
bool ParseUnsigned(const std::string& text, size_t& pos, uint64_t max, uint64_t& out)
{
    // On success pos stands behind the last digit, where the caller goes on; after a failure it
    // may already have moved.
    size_t start = pos;
    out = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        out = out * 10 + uint64_t(text[pos++] - '0');
        // Testing inside the loop keeps a long run of digits from wrapping the 64-bit value and
        // passing as a small one.
        if (out > max) return false;
    }
    return pos > start;
}

// Copies at most nMax characters, cut to leave room for the terminator, and zeroes the rest of the
// buffer. nOutSize must be at least 1, or nOutSize - 1 wraps.
void CopyBounded(char* pOut, size_t nOutSize, const std::string& text, size_t nMax)
{
    size_t n = std::min(std::min(text.size(), nMax), nOutSize - 1);
    std::memcpy(pOut, text.data(), n);
    std::memset(pOut + n, 0, nOutSize - n);
}

// The array size sets the file layout: a field of N - 1 bytes is read into N, the extra byte being
// the terminator. Resizing such an array therefore shifts every later field of the record.
template <size_t N> void ReadName(CByteReader& r, char (&out)[N])
{
    static_assert(N > 1);
    CopyBounded(out, N, r.FixedString(N - 1), N - 1);
}

void ReadStepTimes(CByteReader& r, int (&times)[CONFIG_STEP_TIME_COUNT])
{
    for (int& t : times) t = r.I32();
}

// Reads a count and checks that that many records of recordSize can still be there.
bool ReadCount(CByteReader& r, size_t recordSize, uint32_t& count)
{
    // The count is checked before the caller resizes its vector by it, so a damaged count can't
    // demand more records than the file has bytes for. The product is taken in 64 bits, where a
    // large 32-bit count does not wrap.
    count = r.U32();
    return r.Ok() && uint64_t(count) * recordSize <= r.Remaining();
}

bool ReadFile(const char* pszName, std::vector<uint8_t>& data)
{
    // Load reuses one buffer for all its files, so the previous file's bytes must go first.
    data.clear();
    return ReadWholeFile(pszName, data);
}

}  // namespace

bool ParseServerAddress(const std::string& text, char (&szOut)[16])
{
    szOut[0] = 0;
    size_t pos = 0;
    uint64_t first = 0;
    if (!ParseUnsigned(text, pos, 0xFFFFFFFFu, first)) return false;
    uint32_t addr = 0;
    // A dot after the first number selects the dotted form, where that number is the top byte and
    // can't exceed 255.
    if (pos < text.size() && text[pos] == '.') {
        if (first > 255) return false;
        addr = uint32_t(first) << 24;
        // Shifts 16, 8 and 0 place the other three parts, each of which must bring its own dot;
        // "1.2.3" fails on the last round.
        for (int shift = 16; shift >= 0; shift -= 8) {
            uint64_t part = 0;
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
            if (!ParseUnsigned(text, pos, 255, part)) return false;
            addr |= uint32_t(part) << shift;
        }
    } else {
        addr = uint32_t(first);
    }
    // Only blanks may follow the number.
    for (; pos < text.size(); ++pos)
        if (!IsBlank(text[pos])) return false;
    snprintf(szOut, sizeof(szOut), "%u.%u.%u.%u", addr >> 24, (addr >> 16) & 0xFF, (addr >> 8) & 0xFF, addr & 0xFF);
    return true;
}

int MapSet::GetWarpCount(int nMap) const
{
    if (nMap < 0 || size_t(nMap) >= m_warps.size()) return 0;
    return int(m_warps[size_t(nMap)].size());
}

CConfig::CConfig()
    : m_fEffectVolume(1.0f), m_fMusicVolume(1.0f), m_fGamma(1.0f), m_byBackCursor(0), m_aFonts{}, m_nFontCount(0),
      m_anCharacterStepTime{}, m_anMonsterStepTime{}, m_anNpcStepTime{}, m_byVersionMajor(1), m_byVersionMinor(193),
      m_bVersionAccepted(0), m_dwNoticeTime(0), m_szNotice{}, m_bDevelop(0), m_wServerCount(0), m_nUserLimit(0),
      m_bySelectedServer(0), m_bySelectedGroup(0), m_szLoginServerAddress{}, m_nLoginServerPort(LOGIN_SERVER_PORT),
      m_nWorldServerPort(WORLD_SERVER_PORT), m_szSignUpAddress{}, m_nServersFilled(0)
{
    // These defaults stay in force when the general file is absent or has no line for them.
    CopyBounded(m_szLoginServerAddress, sizeof(m_szLoginServerAddress), DEFAULT_LOGIN_SERVER_ADDRESS, 15);
    CopyBounded(m_szSignUpAddress, sizeof(m_szSignUpAddress), DEFAULT_SIGNUP_ADDRESS, sizeof(m_szSignUpAddress) - 1);
}

int CConfig::Load()
{
    std::vector<uint8_t> data;
    // An absent text or creature file is passed over and leaves the current values. LoadExtra's
    // result is not looked at either, so a client without creature kinds still loads.
    if (ReadFile(GENERAL_CFG_FILE, data)) LoadGeneral(data);
    if (ReadFile(OPTION_CFG_FILE, data)) LoadOption(data);
    if (ReadFile(EXTRA_MCN_FILE, data)) LoadExtra(data);
    if (!ReadFile(MAP_INFO_FILE, data)) {
        WriteLog(nullptr, 1, "%s cannot be opened.\n", MAP_INFO_FILE);
        return 0;
    }
    return LoadMapInfo(data);
}

void CConfig::Release()
{
    // Fonts, volumes, step times and addresses are kept; only the kinds, the servers and the maps
    // go. Pointers handed out by their lookups are invalid afterwards.
    ClearKindTables();
    m_servers.clear();
    m_wServerCount = 0;
    // This is the index of the next entry to fill in m_servers, so it must go back to 0 whenever
    // that list is replaced.
    m_nServersFilled = 0;
    for (MapSet& set : m_aMapSets) set = MapSet{};
}

// The step times are not part of this and survive it.
void CConfig::ClearKindTables()
{
    m_characterKinds.clear();
    m_monsterKinds.clear();
    m_npcKinds.clear();
}

void CConfig::LoadGeneral(const std::vector<uint8_t>& data)
{
    ForEachCfgLine(data, [this](const CfgLine& line) {
        const std::string& section = *line.pSection;
        const std::string& key = line.aField[0];
        if (section == "FONT_INFO") {
            // Font lines beyond the array's room are ignored.
            if (m_nFontCount >= CONFIG_MAX_FONTS) return;
            FontEntry& font = m_aFonts[m_nFontCount++];
            CopyBounded(font.szFace, sizeof(font.szFace), key, FONT_FACE_MAX);
            // A size of 0 (the face's own) and a negative height (the character's rather than the
            // cell's) keep their meaning: only the magnitude is bounded.
            font.nHeight = ReadRange(line.aField[1], -FONT_SIZE_MAX, FONT_SIZE_MAX, "font height", key);
            font.nWidth = ReadRange(line.aField[2], -FONT_SIZE_MAX, FONT_SIZE_MAX, "font width", key);
        } else if (section == "SERVER_INFO") {
            if (key == "COUNT") {
                // COUNT has to precede the server lines, as it creates the entries they fill. A
                // second COUNT drops the servers read so far and starts over.
                int n = ParseInt(line.aField[1]);
                // Clamped before narrowing: 70000 becomes 65535, where a bare cast to WORD would
                // give 4464.
                m_wServerCount = WORD(std::clamp(n, 0, 0xFFFF));
                m_servers.assign(m_wServerCount, ServerEntry{});
                m_nServersFilled = 0;
                return;
            }
            // Servers beyond COUNT are ignored, and so is every server line when no COUNT came
            // before it.
            if (m_nServersFilled >= int(m_servers.size())) return;
            ServerEntry& server = m_servers[size_t(m_nServersFilled++)];
            CopyBounded(server.szName, sizeof(server.szName), key, SERVER_NAME_MAX);
            server.nUserCount = SERVER_USER_COUNT_UNKNOWN;
            // The entry keeps its place (servers are addressed by group and index) even when its
            // address is unusable; it then has no address to connect to.
            if (!ParseServerAddress(line.aField[1], server.szAddress))
                WriteLog(nullptr, 1, "%s: server %s has no valid address.\n", GENERAL_CFG_FILE, server.szName);
        } else if (section == "LOGIN_SERVER" && key == "ADDRESS") {
            // Parsed into a local because ParseServerAddress empties its output first; an invalid
            // line thus leaves the address in force untouched.
            char szAddress[16];
            if (ParseServerAddress(line.aField[1], szAddress))
                std::memcpy(m_szLoginServerAddress, szAddress, sizeof(szAddress));
            else
                WriteLog(nullptr, 1, "%s: the log-in server address is not valid.\n", GENERAL_CFG_FILE);
        } else if (section == "LOGIN_SERVER" && (key == "PORT" || key == "WORLD_PORT")) {
            const int nPort = ParseInt(line.aField[1]);
            // Text without digits parses as 0 and is refused here together with real zeros, so the
            // earlier port stays.
            if (nPort > 0 && nPort <= 0xFFFF)
                (key == "PORT" ? m_nLoginServerPort : m_nWorldServerPort) = nPort;
            else
                WriteLog(nullptr, 1, "%s: %s is not a port.\n", GENERAL_CFG_FILE, key.c_str());
        } else if (section == "SIGNUP_PAGE" && key == "ADDRESS") {
            CopyBounded(m_szSignUpAddress, sizeof(m_szSignUpAddress), line.aField[1], sizeof(m_szSignUpAddress) - 1);
        }
    });
}

void CConfig::LoadOption(const std::vector<uint8_t>& data)
{
    ForEachCfgLine(data, [this](const CfgLine& line) {
        const std::string& section = *line.pSection;
        const std::string& key = line.aField[0];
        int value = ParseInt(line.aField[1]);
        if (section == "OPTION_VOLUME" && (key == "BGM" || key == "EFF")) {
            // 7 gives 0.7; 15 is logged, held to 10 and gives 1.0.
            const int nTenths = ReadRange(line.aField[1], 0, OPTION_VOLUME_MAX, "volume", key);
            (key == "BGM" ? m_fMusicVolume : m_fEffectVolume) = float(nTenths) * 0.1f;
        } else if (section == "OPTION_HANDLE") {
            // Gamma is in tenths too, so 12 gives 1.2, but it is not held to a range.
            if (key == "GAMMA") m_fGamma = float(value) * 0.1f;
            else if (key == "BACKCURSOR") m_byBackCursor = BYTE(value);
        }
    });
}

int CConfig::LoadExtra(const std::vector<uint8_t>& data)
{
    // The old kinds go before anything is read, so a failed load leaves none, while the step times
    // keep their earlier values until the end.
    ClearKindTables();
    CByteReader r(data.data(), data.size());
    std::vector<MonsterInfo> monsters;
    std::vector<CharacterKindInfo> characters;
    std::vector<NpcKindInfo> npcs;
    int anMonsterSteps[CONFIG_STEP_TIME_COUNT] = {};
    int anCharacterSteps[CONFIG_STEP_TIME_COUNT] = {};
    int anNpcSteps[CONFIG_STEP_TIME_COUNT] = {};

    uint32_t count = 0;
    // The file holds monsters, characters and NPCs in this order, each as a count, its records and
    // a block of step times. A failed stage skips the later ones through bOk.
    bool bOk = ReadCount(r, MONSTER_INFO_SIZE, count);
    if (bOk) {
        monsters.resize(count);
        for (MonsterInfo& m : monsters) {
            // The reads follow the record's byte order in the file and can't be rearranged.
            m.byLarge = r.U8();
            m.byStepTimeIndex = r.U8();
            m.wLabelHeight = r.U16();
            for (auto& name : m.szName) ReadName(r, name);
            ReadName(r, m.szModel);
            for (float& f : m.afScale) f = r.F32();
            for (float& f : m.afScaleTop) f = r.F32();
        }
        ReadStepTimes(r, anMonsterSteps);
        // The single reads above are not checked; ReadCount tests the reader's state before it
        // accepts the next count.
        bOk = ReadCount(r, CHARACTER_KIND_INFO_SIZE, count);
    }
    if (bOk) {
        characters.resize(count);
        for (CharacterKindInfo& c : characters) {
            c.byUnused = r.U8();
            c.byStepTimeIndex = r.U8();
            c.wLabelHeight = r.U16();
            ReadName(r, c.szModel);
        }
        ReadStepTimes(r, anCharacterSteps);
        bOk = ReadCount(r, NPC_KIND_INFO_SIZE, count);
    }
    if (bOk) {
        npcs.resize(count);
        for (NpcKindInfo& n : npcs) {
            n.byUnused = r.U8();
            n.wLabelHeight = r.U16();
            ReadName(r, n.szModel);
        }
        ReadStepTimes(r, anNpcSteps);
        // No further count follows the last table, so the reader is asked directly whether the
        // step times were complete.
        bOk = r.Ok();
    }
    if (!bOk) {
        WriteLog(nullptr, 1, "%s ends before its tables: no creature kinds loaded.\n", EXTRA_MCN_FILE);
        return 0;
    }
    // From here nothing can fail, so the three tables and their step times change together.
    m_monsterKinds = std::move(monsters);
    m_characterKinds = std::move(characters);
    m_npcKinds = std::move(npcs);
    std::memcpy(m_anMonsterStepTime, anMonsterSteps, sizeof(anMonsterSteps));
    std::memcpy(m_anCharacterStepTime, anCharacterSteps, sizeof(anCharacterSteps));
    std::memcpy(m_anNpcStepTime, anNpcSteps, sizeof(anNpcSteps));
    return 1;
}

int CConfig::LoadMapInfo(const std::vector<uint8_t>& data)
{
    // Unlike the locals below, the installed sets are emptied at once: after a failed load there
    // are no maps, not the old ones.
    for (MapSet& set : m_aMapSets) set = MapSet{};
    CByteReader r(data.data(), data.size());
    uint32_t nSets = r.U32();
    MapSet sets[CONFIG_MAP_SET_COUNT];
    bool bOk = r.Ok();
    // Only the regions the client knows are read; further sets are never looked at.
    for (uint32_t s = 0; bOk && s < nSets && s < uint32_t(CONFIG_MAP_SET_COUNT); ++s) {
        uint32_t nMaps = 0;
        // Tests only the fixed part of the maps; the warps, whose number varies by map, are tested
        // one map at a time below.
        if (!ReadCount(r, MAP_INFO_SIZE, nMaps)) {
            bOk = false;
            break;
        }
        MapSet& set = sets[s];
        set.m_maps.resize(nMaps);
        // Kept as long as m_maps, with an empty list for a map without warps, so one map index
        // serves both.
        set.m_warps.resize(nMaps);
        for (uint32_t m = 0; bOk && m < nMaps; ++m) {
            MapInfo& info = set.m_maps[m];
            ReadName(r, info.szBaseName);
            ReadName(r, info.szDisplayName);
            info.wMusic = r.U16();
            info.byLighting = r.U8();
            info.byWeather = r.U8();
            info.byCombatAllowed = r.U8();
            info.nValue1 = r.I32();
            info.nValue2 = r.I32();
            uint32_t nWarps = r.U8();
            // The reader's state comes first, since a warp count from a failed read means nothing.
            // One byte allows up to 255 warps.
            if (!r.Ok() || uint64_t(nWarps) * WARP_INFO_SIZE > r.Remaining()) {
                bOk = false;
                break;
            }
            set.m_warps[m].resize(nWarps);
            for (WarpInfo& w : set.m_warps[m]) {
                w.byTargetRegion = r.U8();
                w.byTargetMap = r.U8();
                w.wTargetCellX = r.U16();
                w.wTargetCellY = r.U16();
                w.byEnabled = r.U8();
            }
            // A failed read ends both loops through their bOk conditions.
            bOk = r.Ok();
        }
    }
    if (!bOk) {
        WriteLog(nullptr, 1, "%s ends before its maps.\n", MAP_INFO_FILE);
        return 0;
    }
    // Regions the file did not bring are installed as empty sets, for which GetMapInfo gives null.
    for (int s = 0; s < CONFIG_MAP_SET_COUNT; ++s) m_aMapSets[s] = std::move(sets[s]);
    return 1;
}

void CConfig::SetNotice(const char* pszText)
{
    CopyBounded(m_szNotice, sizeof(m_szNotice), pszText ? pszText : "", sizeof(m_szNotice) - 1);
    // Restarts the blink cycle that IsNoticeVisible counts from this time.
    m_dwNoticeTime = g_dwFrameTime;
}

void CConfig::ClearNotice()
{
    std::memset(m_szNotice, 0, sizeof(m_szNotice));
}

// The result points into the table, so it must not be kept across LoadExtra or Release.
const MonsterInfo* CConfig::GetMonsterInfo(int nKind) const
{
    return nKind >= 0 && size_t(nKind) < m_monsterKinds.size() ? &m_monsterKinds[size_t(nKind)] : nullptr;
}

const CharacterKindInfo* CConfig::GetCharacterKindInfo(int nKind) const
{
    return nKind >= 0 && size_t(nKind) < m_characterKinds.size() ? &m_characterKinds[size_t(nKind)] : nullptr;
}

const NpcKindInfo* CConfig::GetNpcKindInfo(int nKind) const
{
    return nKind >= 0 && size_t(nKind) < m_npcKinds.size() ? &m_npcKinds[size_t(nKind)] : nullptr;
}

const ServerEntry* CConfig::GetServerEntry(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_servers.size() ? &m_servers[size_t(nIndex)] : nullptr;
}

const MapInfo* CConfig::GetMapInfo(int nRegion, int nMap) const
{
    if (nRegion < 0 || nRegion >= CONFIG_MAP_SET_COUNT) return nullptr;
    const MapSet& set = m_aMapSets[nRegion];
    // The map count is that of the region asked for, so the same nMap may exist in one region and
    // be null in another.
    return nMap >= 0 && nMap < set.GetMapCount() ? &set.m_maps[size_t(nMap)] : nullptr;
}

const WarpInfo* CConfig::GetWarpInfo(int nRegion, int nMap, int nWarp) const
{
    if (!GetMapInfo(nRegion, nMap)) return nullptr;
    // GetMapInfo has checked both indices, and m_warps is as long as m_maps, so no further test is
    // needed.
    const auto& warps = m_aMapSets[nRegion].m_warps[size_t(nMap)];
    // Warps are numbered from 1: warp 1 is element 0, and 0 gives null.
    return nWarp >= 1 && size_t(nWarp) <= warps.size() ? &warps[size_t(nWarp - 1)] : nullptr;
}

int CConfig::GetCharacterStepTime(int nIndex) const
{
    return nIndex >= 0 && nIndex < CONFIG_STEP_TIME_COUNT ? m_anCharacterStepTime[nIndex] : 0;
}

int CConfig::GetMonsterStepTime(int nIndex) const
{
    return nIndex >= 0 && nIndex < CONFIG_STEP_TIME_COUNT ? m_anMonsterStepTime[nIndex] : 0;
}

bool IsWebAddress(const char* pszAddress)
{
    if (!pszAddress) return false;
    for (const char* pszScheme : {"http://", "https://"}) {
        const size_t n = std::strlen(pszScheme);
        // Upper and lower case count alike, and a scheme with nothing behind it is refused.
        // Reading at n is within the string because n characters have just matched.
        if (strncasecmp(pszAddress, pszScheme, n) == 0 && pszAddress[n]) return true;
    }
    return false;
}

bool IsNoticeVisible(const CConfig& config, DWORD dwNow)
{
    if (!config.HasNotice()) return false;
    // Hidden for the first 201 ms of each second and shown for the other 799: 1150 ms after
    // SetNotice the remainder 150 hides it, at 1201 it shows. The unsigned difference stays right
    // when the clock wraps past 0.
    return (dwNow - config.m_dwNoticeTime) % 1000 > 200;
}

// Centres the box on (512, 384) with 4 pixels added above and below the text. The right side takes
// what halving leaves over: a width of 101 gives 462 to 563, and a height of 17 gives 372 to 397.
RECT GetNoticeBox(SIZE extent)
{
    RECT rc;
    rc.left = 512 - extent.cx / 2;
    rc.right = 512 + (extent.cx - extent.cx / 2);
    rc.top = 384 - extent.cy / 2 - 4;
    rc.bottom = 384 - extent.cy / 2 + extent.cy + 4;
    return rc;
}

void PutsHan(CConfig* pConfig)
{
    if (!pConfig || !IsNoticeVisible(*pConfig, g_dwFrameTime) || !g_pGraphics) return;
    IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer();
    // A lost surface can't be drawn on, so the notice is left out for this frame.
    if (!pBack || pBack->IsLost() == DDERR_SURFACELOST) return;
    HDC hDC = nullptr;
    if (!g_pGraphics->GetBackBufferDC(&hDC)) {
        // One restore and one more attempt; if that fails too, nothing is held and the frame goes
        // without the notice.
        g_pGraphics->RestoreSurfaces();
        if (!g_pGraphics->GetBackBufferDC(&hDC)) return;
    }
    SetTextColor(hDC, 0xFFFFFF);
    SetBkMode(hDC, TRANSPARENT);
    // Without a font of its own the device context's current one is used, and hOldFont stays null
    // so that nothing is put back.
    HGDIOBJ hOldFont = g_pGraphics->m_hFont ? SelectObject(hDC, g_pGraphics->m_hFont) : nullptr;

    // The blanks on both sides are measured with the text, which keeps the box's edges clear of
    // the letters.
    std::string text = "  ";
    text += pConfig->m_szNotice;
    text += "  ";
    SIZE extent{};
    GetTextExtentPoint32A(hDC, text.c_str(), int(text.size()), &extent);
    RECT rc = GetNoticeBox(extent);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawTextA(hDC, text.c_str(), int(text.size()), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    DrawEdge(hDC, &rc, EDGE_RAISED, BF_BOTTOM | BF_RIGHT);
    DrawEdge(hDC, &rc, EDGE_BUMP, BF_TOP | BF_LEFT);

    if (hOldFont) SelectObject(hDC, hOldFont);
    // There must be no return between obtaining the context and this line, or the back buffer's
    // context would stay held.
    g_pGraphics->ReleaseBackBufferDC(&hDC);
}
