/*
 * Decides whether the own player may use or learn a skill and, when a use is allowed, casts it,
 * starts a walk toward the target or does nothing. UseSkill is the entry: it runs CheckUse, sorts
 * by target kind and hands on to one of the UseOn methods, which end in Cast, SetUserPath or
 * SetTargetAction on the host. The records come from LoadFromBytes and carry the player's level
 * and experience in their last bytes, so a reload forgets both. Paying mana and gaining experience
 * are separate calls; no use path here makes them.
 */
#include "world/map/SkillTable.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "world/map/PathFinder.h"
#include "world/map/StepList.h"
#include "world/map/Terrain.h"
#include "world/objects/WorldObject.h"

#include <algorithm>
#include <cstring>
#include <iterator>

CSkillTable* g_pSkillTable = nullptr;

namespace {

constexpr DWORD STATE_REACHES_PLAYERS = 0x8;
constexpr DWORD STATUS_BLOCKS_BLESSING = 512 | 1024 | 2048 | 4096;
constexpr int BLESSING_SKILLS[] = {88, 98, 108, 118};

// The mastery skill of weapon kinds 0-13, and the masteries each class trains.
constexpr int MASTERY_OF_WEAPON[] = {9, 0, 1, 2, 3, 4, 5, 4, 6, 7, 8, SKILL_NUMBER_NONE, 0, 3};
// Row by class number, 0-2. The -1 fills the shorter row; GetMasterySkill never returns a negative
// number, so it matches no mastery.
constexpr int CLASS_MASTERIES[3][7] = {
    {1, 0, 3, 5, 4, 6, 9},
    {1, 0, 2, 3, 5, 8, 9},
    {1, 7, 13, 10, 11, 12, -1},
};

CSkillHost s_DefaultHost;
// Never null: SetSkillHost turns null into the default host, so the rules call through it
// unchecked.
CSkillHost* s_pHost = &s_DefaultHost;

// Weapon kinds 12 and 13 count as kinds 1 and 4 for a skill's weapon rule.
int WeaponForSkills(int nKind)
{
    return nKind == 12 ? 1 : nKind == 13 ? 4 : nKind;
}

bool IsBlessing(int nSkill)
{
    return std::find(std::begin(BLESSING_SKILLS), std::end(BLESSING_SKILLS), nSkill) != std::end(BLESSING_SKILLS);
}

void NotifyLine(int nLine, COLORREF crColor)
{
    s_pHost->Notify(MessageLine(nLine), crColor);
}

int PackCell(int nX, int nY)
{
    // The row goes in the high 16 bits, the column in the low 16. The mask keeps a negative column
    // from spilling into the row. Cell (3, 5) packs to 5 x 65536 + 3 = 327683.
    return int(uint32_t(nY) << 16 | (uint32_t(nX) & 0xFFFF));
}

}  // namespace

void SkillData::SetExperience(uint32_t dwExp)
{
    for (int i = 0; i < 4; ++i) m_abyData[424 + i] = uint8_t(dwExp >> (8 * i));
}

// ---- host -------------------------------------------------------------------------------------

int CSkillHost::IsSkillAllowedHere()
{
    if (!g_pConfig || !g_pAccountInfo) return 0;
    const MapInfo* pMap = g_pConfig->GetMapInfo(g_pAccountInfo->m_byRegion, g_pAccountInfo->m_byMap);
    return pMap && pMap->byCombatAllowed ? 1 : 0;
}

int CSkillHost::FindPath(CStepList* pOut, int nStartX, int nStartY, int nGoalX, int nGoalY, int nMode, int bAround)
{
    return g_pPathFinder ? g_pPathFinder->FindPath(pOut, nStartX, nStartY, nGoalX, nGoalY, nMode, bAround) : 0;
}

void CSkillHost::Notify(const char* pszText, COLORREF)
{
    // Until the chat windows exist the refusal goes to the log.
    WriteLog(nullptr, 1, "skill: %s\n", pszText ? pszText : "");
}

CSkillHost* GetSkillHost()
{
    return s_pHost;
}

void SetSkillHost(CSkillHost* pHost)
{
    // Only the pointer is kept, so a host must be taken out with null before it is destroyed.
    s_pHost = pHost ? pHost : &s_DefaultHost;
}

// ---- table ------------------------------------------------------------------------------------

int CSkillTable::Load(const char* pszFile)
{
    Release();
    std::vector<uint8_t> data;
    if (!pszFile || !ReadWholeFile(pszFile, data)) return 0;
    return LoadFromBytes(data);
}

int CSkillTable::LoadFromBytes(const std::vector<uint8_t>& data)
{
    Release();
    CByteReader reader(data.data(), data.size());
    const int16_t nCount = reader.I16();
    if (!reader.Ok() || !reader.ReadArray(nCount, m_records)) {
        m_records.clear();
        WriteLog(nullptr, 1, "%s: %d skills announced, the file holds fewer; no skills loaded\n", SKILL_DATA_FILE,
                 int(nCount));
        return 0;
    }
    // Set only once the records are in: IsValidSkill checks numbers against this count and
    // GetSkill then indexes m_records without another test.
    m_nCount = nCount;
    ResetLevels();
    return 1;
}

void CSkillTable::Release()
{
    m_records.clear();
    m_nCount = 0;
}

const SkillData* CSkillTable::GetSkill(int nSkill) const
{
    // The pointer leads into m_records and dies with the next Load or Release.
    return IsValidSkill(nSkill) ? &m_records[size_t(nSkill)] : nullptr;
}

void CSkillTable::ResetLevels()
{
    for (SkillData& record : m_records) {
        record.SetLevel(0);
        record.SetExperience(0);
    }
}

int CSkillTable::SetLevel(int nSkill, int nLevel)
{
    SkillData* pRecord = Record(nSkill);
    if (!pRecord || nLevel < 0 || nLevel > 255) {
        WriteLog(nullptr, 1, "skill %d level %d: not in the skill table, ignored\n", nSkill, nLevel);
        return 0;
    }
    pRecord->SetLevel(uint8_t(nLevel));
    return 1;
}

int CSkillTable::SetExperience(int nSkill, DWORD dwExp)
{
    SkillData* pRecord = Record(nSkill);
    if (!pRecord) {
        WriteLog(nullptr, 1, "skill %d experience: not in the skill table, ignored\n", nSkill);
        return 0;
    }
    pRecord->SetExperience(dwExp);
    return 1;
}

int CSkillTable::GetLevel(int nSkill) const
{
    const SkillData* pRecord = GetSkill(nSkill);
    // 0 stands for an unlearned skill and for a number outside the table alike; CheckLearn relies
    // on that for prerequisites.
    return pRecord ? pRecord->GetLevel() : 0;
}

DWORD CSkillTable::GetExperience(int nSkill) const
{
    const SkillData* pRecord = GetSkill(nSkill);
    return pRecord ? pRecord->GetExperience() : 0;
}

int CSkillTable::GetAnimation(int nSkill) const
{
    const SkillData* pRecord = GetSkill(nSkill);
    // 255 means no animation. Other values keep their low byte only, so 300 would give 44.
    if (!pRecord || pRecord->GetAnimation() == -1) return 255;
    return pRecord->GetAnimation() & 0xFF;
}

void CSkillTable::PayMana(int nSkill)
{
    const SkillData* pRecord = GetSkill(nSkill);
    SkillUser user;
    if (!pRecord || !s_pHost->GetUser(&user)) return;
    const WORD wCost = pRecord->GetManaCost(pRecord->GetLevel());
    // Mana that does not cover the cost is left alone; subtracting would wrap the unsigned value
    // to a huge one.
    if (user.wMana >= wCost) s_pHost->SetUserMana(WORD(user.wMana - wCost));
}

void CSkillTable::AddExperience(int nSkill)
{
    SkillData* pRecord = Record(nSkill);
    if (!pRecord) return;
    // One point per call up to the current level's limit: at a limit of 100, 99 becomes 100 and
    // then stays. Level 0 has limit 0, so an unlearned skill gains nothing. The level itself is
    // not raised here.
    const uint32_t dwLimit = pRecord->GetExperienceLimit(pRecord->GetLevel());
    if (pRecord->GetExperience() < dwLimit) pRecord->SetExperience(pRecord->GetExperience() + 1);
}

void CSkillTable::AddUseExperience()
{
    const int nSkill = s_pHost->GetCurrentSkill();
    const SkillData* pRecord = GetSkill(nSkill);
    if (!pRecord) {
        WriteLog(nullptr, 1, "skill %d in use is not in the skill table\n", nSkill);
        return;
    }
    if (pRecord->GetLinkedSkill() != SKILL_NUMBER_NONE) AddExperience(pRecord->GetLinkedSkill());
    AddExperience(nSkill);
}

int CSkillTable::GetMasterySkill(int nWeaponKind)
{
    return nWeaponKind >= 0 && nWeaponKind < int(std::size(MASTERY_OF_WEAPON)) ? MASTERY_OF_WEAPON[nWeaponKind]
                                                                               : SKILL_NUMBER_NONE;
}

bool CSkillTable::IsClassMastery(int nClass, int nSkill)
{
    if (nClass < 0 || nClass >= int(std::size(CLASS_MASTERIES)) || nSkill == SKILL_NUMBER_NONE) return false;
    const int* pList = CLASS_MASTERIES[nClass];
    return std::find(pList, pList + std::size(CLASS_MASTERIES[0]), nSkill) != pList + std::size(CLASS_MASTERIES[0]);
}

void CSkillTable::AddMasteryExperience()
{
    SkillUser user;
    if (!s_pHost->GetUser(&user)) return;
    // The weapon in hand picks the mastery and the class must train it. Weapon kind 1 gives skill
    // 0, which is in the lists of classes 0 and 1 but not 2, so class 2 earns nothing with it.
    const int nSkill = GetMasterySkill(user.nWeaponKind);
    const SkillData* pRecord = GetSkill(nSkill);
    if (!pRecord || !IsClassMastery(user.nClass, nSkill)) return;
    if (pRecord->GetLevel() < pRecord->GetMaxLevel()) AddExperience(nSkill);
}

void CSkillTable::NotifyThrottled(int nLine, COLORREF crColor)
{
    // The flag lets the first message through whatever the clock says. Later ones need more than
    // 1000 ms since the last one shown; suppressed ones do not restart the wait. The unsigned
    // difference stays right when the clock wraps.
    if (m_bUseMessageShown && g_dwFrameTime - m_dwLastUseMessage <= SKILL_MESSAGE_GAP_MS) return;
    m_bUseMessageShown = true;
    m_dwLastUseMessage = g_dwFrameTime;
    NotifyLine(nLine, crColor);
}

// Tests level, mana, weapon and map in that order and stops at the first failure, so one message
// at most is shown. A refusal by the map has none. No mana is taken.
int CSkillTable::CheckUse(int nSkill)
{
    const SkillData* pRecord = GetSkill(nSkill);
    SkillUser user;
    if (!pRecord || !s_pHost->GetUser(&user)) return 0;
    const int nLevel = pRecord->GetLevel();
    if (nLevel == 0) {
        NotifyThrottled(273, SKILL_COLOR_LEVEL);
        return 0;
    }
    if (user.wMana < pRecord->GetManaCost(nLevel)) {
        NotifyThrottled(274, SKILL_COLOR_REFUSED);
        return 0;
    }
    const int nWeapon = pRecord->GetWeaponKind();
    if (nWeapon != SKILL_NUMBER_NONE && nWeapon != WeaponForSkills(user.nWeaponKind)) {
        NotifyLine(275, SKILL_COLOR_REFUSED);
        return 0;
    }
    return s_pHost->IsSkillAllowedHere();
}

int CSkillTable::CheckLearn(int nSkill)
{
    const SkillData* pRecord = GetSkill(nSkill);
    SkillUser user;
    if (!pRecord || !s_pHost->GetUser(&user)) return 0;
    const int nLine = [&] {
        // The mask has one bit per class, hence the 0-7 bound. With mask 5 class 2 passes (5 >> 2
        // is 1) and class 1 fails (5 >> 1 is 2, low bit 0).
        if (user.nClass < 0 || user.nClass > 7 || !(pRecord->GetClassMask() >> user.nClass & 1)) return 276;
        if (user.nLevel < pRecord->GetRequiredLevel()) return 277;
        for (int i = 0; i < 2; ++i) {
            const int nNeeded = pRecord->GetPrerequisite(i);
            // A prerequisite outside the table can never be met.
            if (nNeeded != SKILL_NUMBER_NONE && GetLevel(nNeeded) < pRecord->GetPrerequisiteLevel(i))
                return 278 + i;
        }
        if (pRecord->GetLevel() > 0) return 280;
        return 0;
    }();
    if (!nLine) return 1;
    NotifyLine(nLine, SKILL_COLOR_REFUSED);
    return 0;
}

// Checks neither mana nor range; the UseOn methods settle range first and UseSkill has run
// CheckUse.
void CSkillTable::Cast(DWORD dwTargetId, int nTargetType, int nSkill)
{
    const SkillData* pRecord = GetSkill(nSkill);
    if (!pRecord) return;
    const int nLevel = pRecord->GetLevel();
    if (pRecord->GetTargetMode() == 1) {
        int nX = 0, nY = 0;
        SkillTarget target;
        // A skill aimed at a cell takes the target object's cell if it is found, else the picked
        // one; UseOnGround passes no target and so gets the picked cell.
        if (dwTargetId && nTargetType && s_pHost->FindTarget(dwTargetId, nTargetType, &target)) {
            nX = target.nCellX;
            nY = target.nCellY;
        } else if (!s_pHost->GetPickedCell(&nX, &nY)) {
            return;
        }
        // The packed cell travels in the target id's place; SKILL_GROUND_KIND marks it as such.
        s_pHost->Attack(DWORD(PackCell(nX, nY)), SKILL_GROUND_KIND, SKILL_ACTION, nSkill, nLevel);
        return;
    }
    if ((nTargetType == OT_MY_PLAYER || nTargetType == OT_OTHER_PLAYER) && IsBlessing(nSkill)) {
        SkillTarget target;
        if (s_pHost->FindTarget(dwTargetId, nTargetType, &target) && target.bAlive &&
            (target.dwStatus & STATUS_BLOCKS_BLESSING))
            return;
    }
    s_pHost->Attack(dwTargetId, nTargetType, SKILL_ACTION, nSkill, nLevel);
}

int CSkillTable::UseOnGround(const SkillData& skill, int nSkill, const SkillUser& user)
{
    int nX = 0, nY = 0;
    if (!s_pHost->GetPickedCell(&nX, &nY)) return 1;
    // Distance is the larger of the two axis differences, so range 3 covers a 7 x 7 square around
    // the player.
    if (GetCellDistance(user.nCellX, user.nCellY, nX, nY) <= skill.GetRange()) {
        Cast(0, 0, nSkill);
        return 1;
    }
    if (s_pHost->IsShiftHeld()) {
        NotifyLine(272, SKILL_COLOR_REFUSED);
        return 0;
    }
    CStepList path;
    path.Create(PATH_STATIC_STEPS);
    if (s_pHost->FindPath(&path, user.nCellX, user.nCellY, nX, nY, 1, 0) && path.HasSteps()) {
        path.Begin();
        s_pHost->SetUserPath(path);
    }
    return 1;
}

int CSkillTable::UseOnMapObject(int nSkill, DWORD dwTargetId, const SkillUser& user)
{
    int nX = 0, nY = 0;
    if (!s_pHost->GetMapObjectCell(dwTargetId, &nX, &nY)) return 1;
    if (user.nStepX == nX && user.nStepY == nY) return 1;
    CStepList path;
    path.Create(PATH_STATIC_STEPS);
    s_pHost->FindPath(&path, user.nCellX, user.nCellY, nX, nY, 1, 0);
    // Drops the object's own cell so the walk ends beside it. A neighbouring object gives one
    // step, the pop empties the list, and the action is set at once.
    path.Pop();
    if (!path.HasSteps()) {
        s_pHost->SetTargetAction(dwTargetId, SKILL_ACTION, nSkill, GetLevel(nSkill));
        return 1;
    }
    const PathStep* pLast = path.Last();
    if (pLast && pLast->m_sX == user.nStepX && pLast->m_sY == user.nStepY) return 1;
    path.Begin();
    s_pHost->SetUserPath(path);
    return 1;
}

int CSkillTable::UseOnObject(const SkillData& skill, int nSkill, DWORD dwTargetId, int nTargetType,
                             const SkillUser& user)
{
    SkillTarget target;
    if (!s_pHost->FindTarget(dwTargetId, nTargetType, &target)) return 1;
    // The own player needs no walk: its own cell is always in range.
    if (nTargetType == OT_MY_PLAYER) {
        Cast(dwTargetId, nTargetType, nSkill);
        return 1;
    }
    if (user.nStepX == target.nCellX && user.nStepY == target.nCellY) return 1;
    const int bLarge = nTargetType == OT_MONSTER && target.bLarge;
    CStepList path;
    path.Create(PATH_STATIC_STEPS);
    s_pHost->FindPath(&path, user.nCellX, user.nCellY, target.nCellX, target.nCellY, 1, bLarge);
    path.Pop();
    // A large monster loses one more cell: of six steps a normal target keeps five, a large one
    // four.
    if (bLarge) path.Pop();
    if (GetCellDistance(user.nCellX, user.nCellY, target.nCellX, target.nCellY) <= skill.GetRange()) {
        Cast(dwTargetId, nTargetType, nSkill);
        return 1;
    }
    const PathStep* pLast = path.HasSteps() ? path.Last() : nullptr;
    if (!pLast || (pLast->m_sX == user.nStepX && pLast->m_sY == user.nStepY)) return 1;
    if (s_pHost->IsShiftHeld()) {
        NotifyLine(271, SKILL_COLOR_REFUSED);
        return 0;
    }
    path.Begin();
    s_pHost->SetUserPath(path);
    return 1;
}

// Returns 0 for a refusal and 1 otherwise, also when the target kind does not suit the skill and
// nothing happens.
int CSkillTable::UseSkill(int nSkill, DWORD dwTargetId, int nTargetType)
{
    const SkillData* pRecord = GetSkill(nSkill);
    if (!pRecord) {
        WriteLog(nullptr, 1, "skill %d is not in the skill table\n", nSkill);
        return 0;
    }
    if (!CheckUse(nSkill)) return 0;
    SkillUser user;
    // CheckUse has just succeeded, which needs a user, so the result is not tested again.
    s_pHost->GetUser(&user);
    const uint8_t byFlags = pRecord->GetTargetFlags();
    switch (nTargetType) {
    case 0:
        if (pRecord->GetTargetMode() == 1) return UseOnGround(*pRecord, nSkill, user);
        // Without a target the skill falls back on the own player, and then the players flag
        // decides; clicking the own player asks for the self flag instead.
        if (!(byFlags & SKILL_TARGET_PLAYERS)) return 1;
        return UseOnObject(*pRecord, nSkill, user.dwObjectId, OT_MY_PLAYER, user);
    case OT_MY_PLAYER:
        if (!(byFlags & SKILL_TARGET_SELF)) return 1;
        break;
    case OT_OTHER_PLAYER:
        if (!(byFlags & SKILL_TARGET_PLAYERS) && !(user.dwState & STATE_REACHES_PLAYERS)) return 1;
        break;
    case OT_MONSTER:
    case OT_USER_MOB:
        if (!(byFlags & SKILL_TARGET_MONSTERS)) return 1;
        break;
    case OT_MAP_OBJECT:
    case OT_ANIMATED_MAP_OBJECT:
        return UseOnMapObject(nSkill, dwTargetId, user);
    default:
        return 1;
    }
    return UseOnObject(*pRecord, nSkill, dwTargetId, nTargetType, user);
}
