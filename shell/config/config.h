#pragma once
// The client's own settings and start-up data tables: "General.cfg" (fonts, servers),
// "Option.cfg" (volumes, gamma, cursor), "Extra_TS.mcn" (creature kinds) and
// "MapInfoFile_TS.mif" (maps and warps), plus the run-time connection state and the notice.

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int CONFIG_MAX_FONTS = 256;
constexpr int CONFIG_STEP_TIME_COUNT = 16;
constexpr int CONFIG_MAP_SET_COUNT = 2;
constexpr int CONFIG_SERVERS_PER_GROUP = 6;
constexpr int CONFIG_NOTICE_SIZE = 260;
// A server counts as full until the server-load message reports its real user count.
constexpr int SERVER_USER_COUNT_UNKNOWN = 0x1FFFFFFF;
constexpr const char* DEFAULT_LOGIN_SERVER_ADDRESS = "127.0.0.1";
constexpr int CONFIG_WEB_ADDRESS_SIZE = 256;
constexpr const char* DEFAULT_SIGNUP_ADDRESS = "https://www.quelmar.example/signup";

constexpr const char* GENERAL_CFG_FILE = "General.cfg";
constexpr const char* OPTION_CFG_FILE = "Option.cfg";
constexpr const char* EXTRA_MCN_FILE = "Extra_TS.mcn";
constexpr const char* MAP_INFO_FILE = "MapInfoFile_TS.mif";

// Record sizes in the binary files.
constexpr size_t MONSTER_INFO_SIZE = 143;
constexpr size_t CHARACTER_KIND_INFO_SIZE = 14;
constexpr size_t NPC_KIND_INFO_SIZE = 13;
// A map record's fixed fields (names, music, lighting, weather, combat flag, two values and the
// warp count) take 54 bytes; its warps follow.
constexpr size_t MAP_INFO_SIZE = 54;
constexpr size_t WARP_INFO_SIZE = 7;

// Fixed-size names of the files are kept one byte longer, so a name that fills its field is
// still whole and terminated.
struct FontEntry {
    char szFace[41];
    int nHeight;
    int nWidth;
};

struct ServerEntry {
    char szName[21];
    char szAddress[16];  // dotted IPv4; empty when the configured address was not valid
    int nUserCount = SERVER_USER_COUNT_UNKNOWN;  // full until the server reports its load
};

constexpr int MONSTER_GRADE_COUNT = 5;

struct MonsterInfo {
    BYTE byLarge;           // occupies its cell and the four orthogonal neighbours
    BYTE byStepTimeIndex;   // into the monster step times
    WORD wLabelHeight;      // world units above the feet for labels and overhead texts
    char szName[MONSTER_GRADE_COUNT][22];  // ordinary grade, then grades 1-4
    char szModel[11];       // "Monster\<name>.mon"
    float afScale[3];       // grades 1-3
    float afScaleTop[3];    // grade 4
};

struct CharacterKindInfo {
    BYTE byUnused;
    BYTE byStepTimeIndex;   // walking; running uses the entry two lower
    WORD wLabelHeight;
    char szModel[11];       // "Character\<name>.cha"; empty loads no model
};

struct NpcKindInfo {
    BYTE byUnused;
    WORD wLabelHeight;
    char szModel[11];       // ".npc" model
};

struct MapInfo {
    char szBaseName[11];
    char szDisplayName[31];
    WORD wMusic;
    BYTE byLighting;        // 0 keep, else scene-lighting preset + 1
    BYTE byWeather;         // 0 none, 1 spores, 2 rain
    BYTE byCombatAllowed;   // 0: a town
    int nValue1;
    int nValue2;
};

struct WarpInfo {
    BYTE byTargetRegion;
    BYTE byTargetMap;
    WORD wTargetCellX;
    WORD wTargetCellY;
    BYTE byEnabled;
};

// The maps of one region with the warp list of each map.
struct MapSet {
    std::vector<MapInfo> m_maps;
    std::vector<std::vector<WarpInfo>> m_warps;  // m_warps[map][warp number - 1]

    int GetMapCount() const { return int(m_maps.size()); }
    int GetWarpCount(int nMap) const;
};

class CConfig {
public:
    CConfig();
    ~CConfig() = default;
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

    // Reads the four files from the working directory. 0 when "MapInfoFile_TS.mif" is missing or
    // damaged (start-up cannot go on); the other three are optional.
    int Load();
    void Release();

    // The readers of the single files, on their bytes. The text files never fail; the binary
    // readers return 0 for a file that ends before its counts say and then hold no tables.
    void LoadGeneral(const std::vector<uint8_t>& data);
    void LoadOption(const std::vector<uint8_t>& data);
    int LoadExtra(const std::vector<uint8_t>& data);
    int LoadMapInfo(const std::vector<uint8_t>& data);

    void SetNotice(const char* pszText);
    void ClearNotice();
    bool HasNotice() const { return m_szNotice[0] != 0; }

    // Table look-ups; null for an index outside the table.
    const MonsterInfo* GetMonsterInfo(int nKind) const;
    const CharacterKindInfo* GetCharacterKindInfo(int nKind) const;
    const NpcKindInfo* GetNpcKindInfo(int nKind) const;
    const ServerEntry* GetServerEntry(int nIndex) const;
    const MapInfo* GetMapInfo(int nRegion, int nMap) const;
    // nWarp is the 1-based warp number of the map's cell grid.
    const WarpInfo* GetWarpInfo(int nRegion, int nMap, int nWarp) const;
    // Step times; 0 for an index outside 0-15.
    int GetCharacterStepTime(int nIndex) const;
    int GetMonsterStepTime(int nIndex) const;

    int GetCharacterKindCount() const { return int(m_characterKinds.size()); }
    int GetMonsterKindCount() const { return int(m_monsterKinds.size()); }
    int GetNpcKindCount() const { return int(m_npcKinds.size()); }

    float m_fEffectVolume;
    float m_fMusicVolume;
    float m_fGamma;
    BYTE m_byBackCursor;
    FontEntry m_aFonts[CONFIG_MAX_FONTS];
    int m_nFontCount;
    int m_anCharacterStepTime[CONFIG_STEP_TIME_COUNT];
    int m_anMonsterStepTime[CONFIG_STEP_TIME_COUNT];
    int m_anNpcStepTime[CONFIG_STEP_TIME_COUNT];
    std::vector<CharacterKindInfo> m_characterKinds;
    std::vector<MonsterInfo> m_monsterKinds;
    std::vector<NpcKindInfo> m_npcKinds;
    BYTE m_byVersionMajor;
    BYTE m_byVersionMinor;
    int m_bVersionAccepted;
    DWORD m_dwNoticeTime;
    char m_szNotice[CONFIG_NOTICE_SIZE];
    int m_bDevelop;
    WORD m_wServerCount;
    int m_nUserLimit;
    std::vector<ServerEntry> m_servers;  // server s of group g is entry 6 g + s
    BYTE m_bySelectedServer;
    BYTE m_bySelectedGroup;
    MapSet m_aMapSets[CONFIG_MAP_SET_COUNT];  // indexed by region
    // The log-in server: [LOGIN_SERVER] ADDRESS= in "General.cfg", dotted or one decimal number.
    char m_szLoginServerAddress[16];
    // Its port and the port of the world servers of the table: PORT= and WORLD_PORT= of the same
    // section (LOGIN_SERVER_PORT and WORLD_SERVER_PORT unless a deployment, or a test on free ports,
    // says otherwise).
    int m_nLoginServerPort;
    int m_nWorldServerPort;
    // The account sign-up page the log-in scene's Account button opens: [SIGNUP_PAGE] ADDRESS=.
    char m_szSignUpAddress[CONFIG_WEB_ADDRESS_SIZE];

private:
    void ClearKindTables();
    int m_nServersFilled;
};

extern CConfig* g_pConfig;

// Parses an IPv4 address written as "a.b.c.d" or as one unsigned 32-bit decimal (first octet in
// the high byte) into dotted text. false for anything else.
bool ParseServerAddress(const std::string& text, char (&szOut)[16]);

// Only http and https addresses are handed to the desktop's opener.
bool IsWebAddress(const char* pszAddress);

// The notice blinks once a second: hidden for the first 201 ms of every second after it was set.
bool IsNoticeVisible(const CConfig& config, DWORD dwNow);
// The box around the notice text of the given extent, centred on the 1024 x 768 screen.
RECT GetNoticeBox(SIZE extent);

// Draws the notice of the configuration at g_dwFrameTime, blinking, in a box at the screen centre
// on the back buffer (white text in the device's font); every scene calls it after its drawing.
void PutsHan(CConfig* pConfig);
