/*
 * Turns server messages about the own character into changes of its values and calls on the world,
 * and builds the requests that go back. Incoming handlers check the payload length, mostly through
 * ValuesFor, then write into the OwnCharacterValues that World() hands out.
 * Receive_TS_CharacterData has to come first, since it creates the own player and handlers that
 * use ValuesFor ignore their message until those values exist. The world behind World() can be
 * swapped with SetOwnCharacterWorld. Outgoing messages are built with CMsgBuilder, and most pass
 * through Queue.
 */
#include "net/characterdata.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/payloadreader.h"
#include "shell/config/accountinfo.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "world/items/ItemInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

IOwnCharacterWorld s_NoWorld;
// Points at the built-in s_NoWorld until a real world is set, so World() can be called without a
// null check.
IOwnCharacterWorld* s_pWorld = &s_NoWorld;
DWORD s_dwLastAttackMode = 0;
// A flag of its own, because a last time of 0 could not be told from a message sent at frame time
// 0.
bool s_bAttackModeSent = false;

IOwnCharacterWorld& World() { return *s_pWorld; }

// Takes up to two integers; arguments the format does not use are ignored. Text beyond 159
// characters is cut off.
void Debug(const char* pszFormat, int a = 0, int b = 0)
{
    char sz[160];
    std::snprintf(sz, sizeof sz, pszFormat, a, b);
    World().DebugLine(sz);
}

// Answers 0 without posting when there is no client or the builder reports a failure.
int Queue(const CMsgBuilder& msg) { return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size()) : 0; }

// The values of a message that is long enough and arrives while the own player exists.
OwnCharacterValues* ValuesFor(CPayloadReader& r, size_t nSize, const char* pszName)
{
    // The player check comes before the length check, so a message without an own player is
    // dropped silently, while a short one is logged.
    OwnCharacterValues* pValues = World().Values();
    if (!pValues) return nullptr;
    if (!r.Covers(0, nSize)) {
        WriteLog(nullptr, 1, "%s: message too short, ignored\n", pszName);
        return nullptr;
    }
    return pValues;
}

// The combat block of the stats and the recovery messages: maximum hit points, the first damage
// range, defence, hit and dodge ratings and three resistances, from nAt on.
void ReadCombatBlock(CPayloadReader& r, size_t nAt, OwnCharacterValues& v)
{
    // Only the maximum is set here; both callers fill sHp from it afterwards. With nAt = 8 the
    // last resistance is at 8 + 12 + 4 = 24, which is why the stats message needs 25 bytes.
    v.sHpMax = r.I16At(nAt);
    v.aDamage[0].wMin = uint16_t(r.I16At(nAt + 2));
    v.aDamage[0].wMax = uint16_t(r.I16At(nAt + 4));
    v.wDefence = uint16_t(r.I16At(nAt + 6));
    v.wHitRating = uint16_t(r.I16At(nAt + 8));
    v.wDodge = uint16_t(r.I16At(nAt + 10));
    // The resistances are one byte each at every second byte and go to entries 1 to 3; entry 0
    // keeps its value.
    for (size_t i = 0; i < 3; ++i) v.abyResist[i + 1] = r.U8At(nAt + 12 + 2 * i);
}

// Reads four ranges of 4 bytes, maximum before minimum, the opposite order to ReadCombatBlock.
// From 19 on they fill bytes 19 to 34, so the resistances of the character data follow at 35.
void ReadDamageRanges(CPayloadReader& r, size_t nAt, OwnCharacterValues& v)
{
    for (int i = 0; i < 4; ++i) {
        v.aDamage[i].wMax = r.U16At(nAt + size_t(4 * i));
        v.aDamage[i].wMin = r.U16At(nAt + size_t(4 * i) + 2);
    }
}

// The item list of the character data: equipment, inventory cells and skills, each checked
// against what it indexes.
void ReadOwnItems(const BYTE* pPayload, int nLength)
{
    // The item list starts right behind the fixed part of the character data.
    CItemInterface list(pPayload + CHARACTER_DATA_SIZE, nLength - CHARACTER_DATA_SIZE);
    if (!list.ReadHeader()) return;
    int nKind = 0, nList = 0;
    while (const BYTE* pRecord = list.GetNextItem(&nKind, &nList)) {
        const ItemListRecord item = CItemInterface::ReadItem(pRecord, nKind, nList);
        if (item.IsIgnoredPosition()) continue;
        // Records of list 2 get the lowest flag bit set on top of the flags they carry.
        const uint32_t dwFlags = nList == ITEMLIST_LIST2 ? (item.m_dwFlags | 1) : item.m_dwFlags;
        const int nIndex = item.Index();
        if (item.IsInventory()) {
            if (nIndex >= OWN_INVENTORY_CELLS) {
                Debug("inventory cell %d out of range\n", nIndex);
                continue;
            }
            World().SetInventoryItem(nIndex, item.m_wCode, item.m_bCount, dwFlags, item.m_wValue1, item.m_wValue2);
        } else {
            if (nIndex >= OWN_EQUIP_SLOTS) {
                Debug("equipment slot %d out of range\n", nIndex);
                continue;
            }
            World().EquipOwn(nIndex, item.m_wCode, dwFlags, 1);
        }
    }
    for (int nType : {ITEMLIST_RECORD_LIST3, ITEMLIST_RECORD_LIST4}) {
        // The two skill lists have records of different sizes, so the size must be chosen together
        // with the list type.
        const int nSize = nType == ITEMLIST_RECORD_LIST3 ? ITEMLIST_LIST3_RECORD_SIZE : ITEMLIST_LIST4_RECORD_SIZE;
        while (const BYTE* pRecord = list.GetNextRecord(nSize, nType)) {
            const ItemListSkill skill = CItemInterface::ReadSkill(pRecord, nType);
            if (!World().SetSkill(skill.m_nIndex, skill.m_nLevel, skill.m_dwValue))
                Debug("skill %d outside the skill table\n", skill.m_nIndex);
        }
    }
}

const CharacterSlot* SelectedSlot()
{
    if (!g_pAccountInfo) return nullptr;
    // The selected slot counts from 1, so slot 1 is entry 0, and a value of 0 gives -1 and
    // therefore no slot.
    const int nSlot = g_pAccountInfo->m_bySelectedSlot - 1;
    return nSlot >= 0 && nSlot < ACCOUNT_SLOT_COUNT ? &g_pAccountInfo->m_aSlots[nSlot] : nullptr;
}

// The messages that replace one value: where it is and how wide.
enum class Field : uint8_t { U8, U16, I16 };
// One row per message. eField must match the width of the member pfnTarget returns, since
// StoreValue writes through an untyped pointer. nSize is the offset plus that width: 8 + 2 = 10
// for a 16-bit value, 8 + 1 = 9 for a byte.
struct ValueMessage {
    int16_t nCode;
    int nSize;
    size_t nOffset;
    Field eField;
    void* (*pfnTarget)(OwnCharacterValues&);
};

template <size_t N> void* Resist(OwnCharacterValues& v) { return &v.abyResist[N]; }
void* Defence(OwnCharacterValues& v) { return &v.wDefence; }
void* Dodge(OwnCharacterValues& v) { return &v.wDodge; }
void* HitRating(OwnCharacterValues& v) { return &v.wHitRating; }
void* Hp(OwnCharacterValues& v) { return &v.sHp; }

constexpr ValueMessage kValueMessages[] = {
    {TSMSG_DEFENCE_RATING, 10, 8, Field::U16, Defence},
    {TSMSG_EVASION_RATING, 10, 8, Field::U16, Dodge},
    {TSMSG_RESISTANCE_1, 9, 8, Field::U8, Resist<1>},
    {TSMSG_RESISTANCE_2, 9, 8, Field::U8, Resist<2>},
    {TSMSG_RESISTANCE_3, 9, 8, Field::U8, Resist<3>},
    {TSMSG_CHARACTER_HP, 10, 8, Field::I16, Hp},
    {TSMSG_HIT_RATING, 10, 8, Field::I16, HitRating},
};

// Finds the row for the code and overwrites the one member it names. A code without a row changes
// nothing.
void StoreValue(const BYTE* pPayload, int nLength, int16_t nCode)
{
    for (const ValueMessage& m : kValueMessages) {
        if (m.nCode != nCode) continue;
        CPayloadReader r(pPayload, nLength);
        OwnCharacterValues* v = ValuesFor(r, size_t(m.nSize), "value message");
        if (!v) return;
        void* p = m.pfnTarget(*v);
        if (m.eField == Field::U8) *static_cast<uint8_t*>(p) = r.U8At(m.nOffset);
        else if (m.eField == Field::U16) *static_cast<uint16_t*>(p) = r.U16At(m.nOffset);
        else *static_cast<int16_t*>(p) = r.I16At(m.nOffset);
        return;
    }
}

// Range r's message: maximum at 8, minimum at 10.
template <int N> void DamageRangeMessage(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (OwnCharacterValues* v = ValuesFor(r, 12, "damage range")) {
        v->aDamage[N].wMax = r.U16At(8);
        v->aDamage[N].wMin = uint16_t(r.I16At(10));
    }
}

// Copies the maxima, so new maxima must be stored before this is called.
void Refill(OwnCharacterValues& v)
{
    v.sHp = v.sHpMax;
    v.wMp = v.wMpMax;
}

}  // namespace

IOwnCharacterWorld* GetOwnCharacterWorld() { return s_pWorld; }
void SetOwnCharacterWorld(IOwnCharacterWorld* pWorld)
{
    // The pointer is kept without taking ownership, so the world must stay alive while it is set.
    // Null goes back to the empty world.
    s_pWorld = pWorld ? pWorld : &s_NoWorld;
    // Lets the first attack mode change in the new world go out without waiting for the repeat
    // time.
    s_bAttackModeSent = false;
}

// Derives both maxima from level, health and wisdom, so these must be stored first. With level 10,
// health 20 and wisdom 5, class 0 gets (20 + 10) * 4 - 4 = 116 hit points and 10 + 20 - 1 = 29
// magic points; class 2 gets 98 and 56. Other classes keep the maxima they have.
void ComputeGaugeMaxima(int nClass, OwnCharacterValues& v)
{
    const int L = v.byLevel, H = v.abyStats[STAT_HEALTH], W = v.abyStats[STAT_WISDOM];
    switch (nClass) {
    case 0:
        v.sHpMax = int16_t((H + L) * 4 - 4);
        v.wMpMax = uint16_t(L + W * 4 - 1);
        break;
    case 1:
        v.sHpMax = int16_t((L - 1) * 3 + H * 4);
        v.wMpMax = uint16_t(L + W * 4 - 1);
        break;
    case 2:
        v.sHpMax = int16_t((L + 2 * H) * 2 - 2);
        v.wMpMax = uint16_t((W + L) * 4 - 4);
        break;
    default:
        break;
    }
}

void Receive_TS_CharacterData(const BYTE* pPayload, int nLength)
{
    // Existing values mean the character data was already taken; a second copy must not create the
    // player again.
    if (World().Values()) {
        WriteLog(nullptr, 1, "Receive_TS_CharacterData 메시지 중복\n");
        return;
    }
    CPayloadReader r(pPayload, nLength);
    const CharacterSlot* pSlot = SelectedSlot();
    // Length and slot are checked before the world is touched, so a refused message creates
    // nothing.
    if (!r.Covers(0, CHARACTER_DATA_SIZE) || !pSlot) {
        WriteLog(nullptr, 1, "Receive_TS_CharacterData: message too short or no slot selected, ignored\n");
        return;
    }
    // Kept in a local because pSlot points into the slot table that is cleared below, and the
    // class is needed again for the gauge maxima.
    const int nClass = pSlot->byClass;
    // Class and kind become one number with three kinds to a class: class 2 with kind 1 gives 7.
    if (!World().CreateOwnPlayer(pSlot->dwCharacterId, r.U16At(39), r.U16At(41), nClass * 3 + pSlot->byKind,
                                 pSlot->szName))
        return;
    World().BeginWorldLighting(g_pAccountInfo->m_byWorldTime & 7, 10);
    World().CreateWeather();
    // Relies on Values() being non-null once CreateOwnPlayer has succeeded.
    OwnCharacterValues& v = *World().Values();
    v.byLevel = pSlot->byLevel;
    // From here on pSlot reads zeros, so whatever is needed from the slot must be copied above.
    std::memset(g_pAccountInfo->m_aSlots, 0, sizeof g_pAccountInfo->m_aSlots);

    v.dwKept9 = r.U32At(9);
    v.wDodge = uint16_t(r.I16At(13));
    v.wDefence = uint16_t(r.I16At(15));
    v.wHitRating = uint16_t(r.I16At(17));
    ReadDamageRanges(r, 19, v);
    for (int i = 0; i < 4; ++i) v.abyResist[i] = r.U8At(size_t(35 + i));
    v.dwExp = r.U32At(43);
    v.sKept47 = r.I16At(47);
    v.sHp = int16_t(r.U16At(51));
    v.wMp = uint16_t(r.I16At(55));
    for (int i = 0; i < 6; ++i) v.abyStats[i] = r.U8At(size_t(57 + i));
    v.sBonus = r.I16At(64);
    for (int i = 0; i < 3; ++i) v.abyKept66[i] = r.U8At(size_t(66 + i));
    v.dwGold = r.U32At(69);
    v.sKept74 = r.I16At(74);
    v.Guild = ReadGuildBlock(r, 76);
    // Must follow the level and the stats read above, from which the maxima are computed.
    ComputeGaugeMaxima(nClass, v);
    if (nLength > CHARACTER_DATA_SIZE) ReadOwnItems(pPayload, nLength);
    // Comes last, so that the values, items and skills are in place when the world is entered.
    World().EnterWorld();
}

void Receive_TS_DefenceRating(const BYTE* p, int n) { StoreValue(p, n, TSMSG_DEFENCE_RATING); }
void Receive_TS_EvasionRating(const BYTE* p, int n) { StoreValue(p, n, TSMSG_EVASION_RATING); }
void Receive_TS_Resistance1(const BYTE* p, int n) { StoreValue(p, n, TSMSG_RESISTANCE_1); }
void Receive_TS_Resistance2(const BYTE* p, int n) { StoreValue(p, n, TSMSG_RESISTANCE_2); }
void Receive_TS_Resistance3(const BYTE* p, int n) { StoreValue(p, n, TSMSG_RESISTANCE_3); }
void Receive_TS_CharacterHp(const BYTE* p, int n) { StoreValue(p, n, TSMSG_CHARACTER_HP); }
void Receive_TS_HitRating(const BYTE* p, int n) { StoreValue(p, n, TSMSG_HIT_RATING); }
// The messages count ranges from 1, the array from 0.
void Receive_TS_DamageRange1(const BYTE* p, int n) { DamageRangeMessage<0>(p, n); }
void Receive_TS_DamageRange2(const BYTE* p, int n) { DamageRangeMessage<1>(p, n); }
void Receive_TS_DamageRange3(const BYTE* p, int n) { DamageRangeMessage<2>(p, n); }
void Receive_TS_DamageRange4(const BYTE* p, int n) { DamageRangeMessage<3>(p, n); }

void Receive_TS_CharacterGauges(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (OwnCharacterValues* v = ValuesFor(r, 12, "TSMSG_CHARACTER_GAUGES")) {
        v->sHp = r.I16At(8);
        v->wMp = r.U16At(10);
    }
}

void Receive_TS_ExpGain(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Adds to the total, unlike the level-up message, which replaces it.
    if (OwnCharacterValues* v = ValuesFor(r, 10, "TSMSG_EXP_GAIN")) v->dwExp += r.U16At(8);
}

// The message brings the new experience total, maxima and ratings but no level, so the level is
// counted up here and 5 bonus points are added.
void Receive_TS_LevelUp(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    OwnCharacterValues* v = ValuesFor(r, 20, "TSMSG_LEVEL_UP");
    if (!v) return;
    v->dwExp = r.U32At(8);
    ++v->byLevel;
    v->sBonus = int16_t(v->sBonus + 5);
    v->sHpMax = r.I16At(12);
    v->wMpMax = uint16_t(r.I16At(14));
    v->wHitRating = uint16_t(r.I16At(16));
    v->wDodge = uint16_t(r.I16At(18));
    // Has to follow the new maxima, or the gauges would be filled to the old ones.
    Refill(*v);
    World().ReplaceLevelUpEffect();
    World().ShowStatButtons();
}

void Receive_TS_DamageToSelf(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    OwnCharacterValues* v = ValuesFor(r, 10, "TSMSG_DAMAGE_TO_SELF");
    const uint16_t wDamage = r.U16At(8);
    // The lowest bit is the critical flag and the rest is the amount, so 0 and 1 both mean no
    // damage. A value of 51 is a critical hit of 25; with 20 hit points left the result is held at
    // 0.
    if (!v || wDamage <= 1) return;
    const int nAmount = wDamage >> 1;
    World().AddDamageNumber(nAmount, (wDamage & 1) ? NUMBER_FLAG_OWN_CRITICAL : 0);
    v->sHp = int16_t(std::max(0, v->sHp - nAmount));
    World().OnHit();
    if (!World().InMonsterForm()) World().AddTension(1);
}

void Receive_TS_MissToSelf(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (ValuesFor(r, 8, "TSMSG_MISS_TO_SELF")) World().AddDamageNumber(0, NUMBER_FLAG_MISS);
}

void Receive_TS_ClearEquipSlot(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Puts the empty item code into slot 5, the one slot this message is about.
    if (ValuesFor(r, 8, "TSMSG_CLEAR_EQUIP_SLOT")) World().EquipOwn(5, EMPTY_ITEM_CODE, 0, 0);
}

void Receive_TS_StatusFlags(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (ValuesFor(r, 12, "TSMSG_STATUS_FLAGS")) World().SetStatusFlags(r.U32At(8));
}

void Receive_TS_SkillExp(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 14)) return;
    const int nIndex = r.U16At(8);
    // The message carries an index and a value but no level, so -1 is passed in the level's place.
    if (!World().SetSkill(nIndex, -1, r.U32At(10))) Debug("skill %d outside the skill table\n", nIndex);
}

void Receive_TS_SkillLevelUp(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 14)) return;
    const int nIndex = r.U16At(8);
    if (!World().SkillLevelUp(nIndex, r.U32At(10))) Debug("skill %d outside the skill table\n", nIndex);
}

void Receive_TS_StatusNotice(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (r.Covers(0, 10)) World().AddStatusNotice(r.U16At(8));
}

void Receive_TS_CharacterDeath(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (OwnCharacterValues* v = ValuesFor(r, 9, "TSMSG_CHARACTER_DEATH")) {
        World().SetTension(0);
        // Tension and hit points are cleared before OwnDeath, so the world already sees the dead
        // state there.
        v->sHp = 0;
        World().OwnDeath(r.U8At(8));
    }
}

void Receive_TS_PermitLogout(const BYTE*, int)
{
    WriteLog(nullptr, 1, "로그아웃 허가메시지를 받고 종료한다.\n");
    World().Quit();
}

void Receive_TS_CombatStats(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    OwnCharacterValues* v = ValuesFor(r, 25, "TSMSG_COMBAT_STATS");
    if (!v) return;
    ReadCombatBlock(r, 8, *v);
    // The message carries no current gauges: magic points drop to 0 and hit points start at the
    // maximum just read.
    v->wMp = 0;
    v->sHp = v->sHpMax;
}

void Receive_TS_UserSelfInfectionMsg(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (ValuesFor(r, 14, "TSMSG_USER_SELF_INFECTION_MSG")) World().Infected(r.U32At(8), r.I16At(12));
}

void Receive_TS_UserSelfRecoveryInfectionMsg(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    OwnCharacterValues* v = ValuesFor(r, 35, "TSMSG_USER_SELF_RECOVERY_INFECTION_MSG");
    if (!v) return;
    v->dwGold = r.U32At(8);
    v->dwExp = r.U32At(12);
    ReadCombatBlock(r, 16, *v);
    World().SetTension(0);
    // Must come after ReadCombatBlock, which stores the maximum copied here.
    v->sHp = v->sHpMax;
    World().RecoveredFromInfection(r.U8At(34));
}

// Replaces the values with those of the message. Current hit and magic points are taken from it
// too and not refilled, and only the first four of the six stats are replaced.
void Receive_TS_StatReallocation(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    OwnCharacterValues* v = ValuesFor(r, 81, "TSMSG_STAT_REALLOCATION");
    if (!v) return;
    v->wDodge = uint16_t(r.I16At(21));
    v->wDefence = uint16_t(r.I16At(23));
    v->wHitRating = uint16_t(r.I16At(25));
    ReadDamageRanges(r, 27, *v);
    for (int i = 0; i < 4; ++i) v->abyResist[i] = r.U8At(size_t(43 + i));
    v->sHpMax = r.I16At(57);
    v->sHp = r.I16At(59);
    v->wMpMax = uint16_t(r.I16At(61));
    v->wMp = uint16_t(r.I16At(63));
    for (int i = 0; i < 4; ++i) v->abyStats[i] = r.U8At(size_t(65 + i));
    v->sBonus = r.I16At(72);
    v->dwGold = r.U32At(77);
    // The buttons are shown only while points are left to spend.
    if (v->sBonus > 0) World().ShowStatButtons();
    // 능력치 보정이 완료되었습니다. (code page 949, as every text the chat shows)
    World().ChatNotice("\xB4\xC9\xB7\xC2\xC4\xA1 \xBA\xB8\xC1\xA4\xC0\xCC \xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.",
                       0xFCFA79);
}

void Receive_TS_WorldTime(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 12)) return;
    BYTE aby[4];
    for (int i = 0; i < 4; ++i) aby[i] = r.U8At(size_t(8 + i));
    // Stored even before the own player exists, because Receive_TS_CharacterData takes the first
    // world lighting from this byte.
    if (g_pAccountInfo) g_pAccountInfo->m_byWorldTime = aby[0];
    World().WorldTime(aby);
}

int SendStatRaiseMsg(int nStat)
{
    CMsgBuilder msg(TSMSG_REQUEST_STAT_RAISE, GetRequestId());
    msg.U8(uint8_t(nStat)).U8(1);
    return Queue(msg);
}

int SendRevivalMsg()
{
    if (g_pAccountInfo) g_pAccountInfo->m_byWorldEntryPhase = 1;
    CMsgBuilder msg(TSMSG_REQUEST_REVIVAL, GetRequestId());
    return Queue(msg);
}

int SendRevivePlayerMsg(DWORD dwPlayerId, int nPotionPosition)
{
    CMsgBuilder msg(TSMSG_REQUEST_REVIVE_PLAYER, GetRequestId());
    msg.U32(dwPlayerId).U8(uint8_t(nPotionPosition));
    // Sent with SendPacketNow, where the other requests here go through Queue and PostPacket.
    return g_pNetClient && msg.Ok() ? g_pNetClient->SendPacketNow(msg.Data(), msg.Size()) : 0;
}

int SendStatReallocationMsg(DWORD dwParameter)
{
    CMsgBuilder msg(TSMSG_STAT_REALLOCATION, GetRequestId());
    msg.U32(World().OwnPlayerId()).U32(dwParameter);
    return Queue(msg);
}

int SendAttackModeMsg()
{
    // Drops a repeat inside the waiting time before the mode is toggled, so the local mode does
    // not change without a message being built. The unsigned difference stays right when the frame
    // clock wraps past zero.
    if (s_bAttackModeSent && g_dwFrameTime - s_dwLastAttackMode < ATTACK_MODE_REPEAT_MS) return 0;
    const int nBit = World().ToggleAttackMode();
    // A negative answer means there is nothing to send. The time is not stamped, so the next call
    // may try again at once.
    if (nBit < 0) return 0;
    s_bAttackModeSent = true;
    s_dwLastAttackMode = g_dwFrameTime;
    CMsgBuilder msg(TSMSG_ATTACK_MODE, GetRequestId());
    msg.U8(uint8_t(nBit));
    return Queue(msg);
}
