#pragma once
// The skill table: the records of "SkillData_TS.smc" with the own character's learned level and
// experience per skill, and the rules of using and learning a skill. What the rules ask of the
// world (the own player, the target, the path, the chat channels) goes through a CSkillHost, so
// the rules stand apart from the objects that carry them out.

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CStepList;

constexpr const char* SKILL_DATA_FILE = "SkillData_TS.smc";
constexpr size_t SKILL_RECORD_SIZE = 428;
constexpr int SKILL_NUMBER_NONE = 255;
constexpr int SKILL_ACTION = 9;           // the action a skill starts with
constexpr int SKILL_GROUND_KIND = 8;      // the target kind of a skill aimed at a cell
constexpr DWORD SKILL_MESSAGE_GAP_MS = 1000;
constexpr COLORREF SKILL_COLOR_LEVEL = 0x101FF;
constexpr COLORREF SKILL_COLOR_REFUSED = 0xBAFF;
constexpr size_t SKILL_NAME_SIZE = 21;
constexpr int SKILL_DAMAGE_LEVELS = 16;  // levels 0-15 have damage ranges
constexpr size_t SKILL_DAMAGE_OFFSET = 122;

// Damage elements of a level's ranges.
enum SkillElement { SKILL_PHYSICAL, SKILL_FIRE, SKILL_ICE, SKILL_LIGHTNING, SKILL_ELEMENT_COUNT };

// Target flags of a record.
constexpr uint8_t SKILL_TARGET_MONSTERS = 0x1;
constexpr uint8_t SKILL_TARGET_PLAYERS = 0x2;
constexpr uint8_t SKILL_TARGET_SELF = 0x4;

// One 428-byte record as the file has it; the fields the client reads are at fixed offsets, and the
// level-dependent ones are read only inside the record.
struct SkillData {
    uint8_t m_abyData[SKILL_RECORD_SIZE];

    // The name, char[21] at the record's start, read only that far.
    void GetName(char (&szName)[SKILL_NAME_SIZE + 1]) const
    {
        size_t n = 0;
        while (n < SKILL_NAME_SIZE && m_abyData[n]) ++n;
        for (size_t i = 0; i < n; ++i) szName[i] = char(m_abyData[i]);
        szName[n] = 0;
    }
    // The damage range of a level and element: 16 bytes per level from byte 122, each element's
    // minimum and maximum as u16; 0 for a level without one.
    uint16_t GetDamage(int nLevel, int nElement, int bMax) const
    {
        if (nLevel < 0 || nLevel >= SKILL_DAMAGE_LEVELS || nElement < 0 || nElement >= SKILL_ELEMENT_COUNT) return 0;
        return U16(SKILL_DAMAGE_OFFSET + 16 * size_t(nLevel) + 4 * size_t(nElement) + (bMax ? 2 : 0));
    }
    // Whether the skill book lets the skill be dragged to the quick-slot bar.
    bool IsUsable() const { return m_abyData[117] != 0; }
    int16_t GetAnimation() const { return int16_t(U16(21)); }
    uint8_t GetMaxLevel() const { return m_abyData[24]; }
    uint8_t GetRange() const { return m_abyData[25]; }
    uint8_t GetActionValue() const { return m_abyData[26]; }
    uint8_t GetWindowValue() const { return m_abyData[117]; }
    uint8_t GetLinkedSkill() const { return m_abyData[118]; }
    uint8_t GetWeaponKind() const { return m_abyData[119]; }
    uint8_t GetTargetMode() const { return m_abyData[121]; }  // 1: a map cell
    uint8_t GetRequiredLevel() const { return m_abyData[410]; }
    uint16_t GetPrerequisite(int i) const { return U16(i ? 414 : 411); }
    uint8_t GetPrerequisiteLevel(int i) const { return m_abyData[i ? 416 : 413]; }
    uint8_t GetTargetFlags() const { return m_abyData[417]; }
    uint8_t GetClassMask() const { return m_abyData[418]; }
    uint16_t GetReuseDelay() const { return U16(419); }
    uint8_t GetCastValue() const { return m_abyData[421]; }
    // Experience needed at level L (L >= 1); a skill not learned has no limit of its own and gains
    // nothing.
    uint32_t GetExperienceLimit(int nLevel) const { return nLevel >= 1 ? U32(23 + 4 * size_t(nLevel)) : 0; }
    uint16_t GetManaCost(int nLevel) const { return U16(85 + 2 * size_t(nLevel)); }
    // Run-time state of the own character.
    uint8_t GetLevel() const { return m_abyData[423]; }
    void SetLevel(uint8_t byLevel) { m_abyData[423] = byLevel; }
    uint32_t GetExperience() const { return U32(424); }
    void SetExperience(uint32_t dwExp);

private:
    uint16_t U16(size_t n) const { return n + 2 <= SKILL_RECORD_SIZE ? uint16_t(m_abyData[n] | m_abyData[n + 1] << 8) : 0; }
    uint32_t U32(size_t n) const
    {
        return n + 4 <= SKILL_RECORD_SIZE ? uint32_t(U16(n)) | uint32_t(U16(n + 2)) << 16 : 0;
    }
};
static_assert(sizeof(SkillData) == SKILL_RECORD_SIZE);

// The own player as the rules see it.
struct SkillUser {
    int nClass = 0;
    int nLevel = 0;
    WORD wMana = 0;
    int nWeaponKind = 0;
    DWORD dwState = 0;      // state flags; 0x8 lets a skill reach other players
    DWORD dwObjectId = 0;
    int nCellX = 0, nCellY = 0;
    int nStepX = 0, nStepY = 0;  // the cell the player is stepping onto (its cell when standing)
};

// A skill's target object as the rules see it.
struct SkillTarget {
    int nCellX = 0, nCellY = 0;
    int bAlive = 1;
    DWORD dwStatus = 0;  // status bits
    int bLarge = 0;      // a large monster kind
};

// What the rules ask of the world. The default host answers with nothing (no own player), so a
// skill is refused until the world installs its own.
class CSkillHost {
public:
    virtual ~CSkillHost() = default;
    // 0 without an own player.
    virtual int GetUser(SkillUser* /*pUser*/) { return 0; }
    virtual void SetUserMana(WORD /*wMana*/) {}
    // The skill the own player is using now (its current skill id).
    virtual int GetCurrentSkill() { return -1; }
    // 0 when no object has the id (and type).
    virtual int FindTarget(DWORD /*dwId*/, int /*nType*/, SkillTarget* /*pTarget*/) { return 0; }
    // The cell the mouse picked on the terrain; 0 without one.
    virtual int GetPickedCell(int* /*pnX*/, int* /*pnY*/) { return 0; }
    virtual int IsShiftHeld() { return 0; }
    // The map's combat-allowed flag (region and map of the account).
    virtual int IsSkillAllowedHere();
    // CPlayer::Attack (own player, target, kind, action, skill, level, 0).
    virtual void Attack(DWORD /*dwTarget*/, int /*nKind*/, int /*nAction*/, int /*nSkill*/, int /*nLevel*/) {}
    virtual void SetTargetAction(DWORD /*dwTarget*/, int /*nAction*/, int /*nSkill*/, int /*nLevel*/) {}
    virtual int FindPath(CStepList* pOut, int nStartX, int nStartY, int nGoalX, int nGoalY, int nMode, int bAround);
    // The path becomes the own player's (read cursor 1) and the player walks it.
    virtual void SetUserPath(const CStepList& /*path*/) {}
    // A refusal on the chat log and as a system message.
    virtual void Notify(const char* pszText, COLORREF crColor);
    // The hovered map object's cell (target types 5 and 6); 0 without one.
    virtual int GetMapObjectCell(DWORD /*dwId*/, int* /*pnX*/, int* /*pnY*/) { return 0; }
};

CSkillHost* GetSkillHost();
// Installs a host (null restores the default); the caller keeps ownership.
void SetSkillHost(CSkillHost* pHost);

class CSkillTable {
public:
    CSkillTable() = default;
    ~CSkillTable() { Release(); }
    CSkillTable(const CSkillTable&) = delete;
    CSkillTable& operator=(const CSkillTable&) = delete;

    // 1, or 0 when the file does not open or is damaged (the table stays empty).
    int Load(const char* pszFile = SKILL_DATA_FILE);
    int LoadFromBytes(const std::vector<uint8_t>& data);
    void Release();

    int GetCount() const { return m_nCount; }
    // Every skill number from the server, the layout file or a window is checked here first.
    bool IsValidSkill(int nSkill) const { return nSkill >= 0 && nSkill < m_nCount; }
    // Null for a number outside the table.
    const SkillData* GetSkill(int nSkill) const;

    void ResetLevels();
    // The server's skill messages; 0 (with a log line) for a number outside the table.
    int SetLevel(int nSkill, int nLevel);
    int SetExperience(int nSkill, DWORD dwExp);
    int GetLevel(int nSkill) const;
    DWORD GetExperience(int nSkill) const;

    int GetAnimation(int nSkill) const;
    void PayMana(int nSkill);
    void AddUseExperience();
    void AddMasteryExperience();

    int CheckUse(int nSkill);
    int CheckLearn(int nSkill);
    void Cast(DWORD dwTargetId, int nTargetType, int nSkill);
    int UseSkill(int nSkill, DWORD dwTargetId, int nTargetType);

    // The mastery skill of a weapon kind (SKILL_NUMBER_NONE for none or a kind outside 0-13), and whether
    // a class may train it.
    static int GetMasterySkill(int nWeaponKind);
    static bool IsClassMastery(int nClass, int nSkill);

private:
    SkillData* Record(int nSkill) { return IsValidSkill(nSkill) ? &m_records[size_t(nSkill)] : nullptr; }
    void AddExperience(int nSkill);
    // Refusals of the use check share one clock.
    void NotifyThrottled(int nLine, COLORREF crColor);
    int UseOnObject(const SkillData& skill, int nSkill, DWORD dwTargetId, int nTargetType, const SkillUser& user);
    int UseOnMapObject(int nSkill, DWORD dwTargetId, const SkillUser& user);
    int UseOnGround(const SkillData& skill, int nSkill, const SkillUser& user);

    short m_nCount = 0;
    std::vector<SkillData> m_records;
    DWORD m_dwLastUseMessage = 0;
    bool m_bUseMessageShown = false;
};

extern CSkillTable* g_pSkillTable;
