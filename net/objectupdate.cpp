/*
 * Walks a bundle of object sub-messages and turns each into calls on the installed world.
 * Receive_TS_ObjectUpdate steps an offset through the payload; HandleObjectUpdate finds the type
 * in a table, checks the least size and runs the handler, whose result is the distance to the next
 * sub-message. A handler must therefore return the full size even when it ignores the content, and
 * 0 only when the walk cannot go on. Handlers keep no state of their own: what is known of
 * players, monsters and items they ask of the world each time.
 */
#include "net/objectupdate.h"

#include "net/msgcatalogue.h"
#include "platform/clock.h"
#include "platform/random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

IObjectUpdateWorld s_NoWorld;
// Never null, because SetObjectUpdateWorld puts s_NoWorld back for a null argument;
// Receive_TS_ObjectUpdate dereferences it without a check.
IObjectUpdateWorld* s_pWorld = &s_NoWorld;

// The sub-message being handled: offsets are from its start, every read bounded by the payload.
struct Sub {
    CPayloadReader& r;
    size_t nAt;
    IObjectUpdateWorld& w;

    uint8_t U8(size_t n) { return r.U8At(nAt + n); }
    uint16_t U16(size_t n) { return r.U16At(nAt + n); }
    int16_t I16(size_t n) { return r.I16At(nAt + n); }
    uint32_t U32(size_t n) { return r.U32At(nAt + n); }
    // Bytes 0 and 1 are the length word and byte 2 the type, so the body starts at 3. Several
    // types carry their subject's id at 7 or later and must not use this.
    uint32_t Id() { return U32(3); }
    uint32_t WordId() { return U16(3); }
    bool Has(size_t n) const { return r.Covers(nAt, n); }
    std::string Text(size_t n, size_t nLen)
    {
        std::string s(nLen, '\0');
        for (size_t i = 0; i < nLen; ++i) s[i] = char(U8(n + i));
        return std::string(s.c_str());  // up to its first NUL
    }
    // A format may use at most two %u, since both arguments are passed as uint32_t; longer text is
    // cut to the buffer.
    void Debug(const char* pszFormat, uint32_t a = 0, uint32_t b = 0)
    {
        char sz[160];
        std::snprintf(sz, sizeof sz, pszFormat, a, b);
        w.DebugLine(sz);
    }
};

// A handler returns the size of its sub-message (what it skips or consumed); 0 ends the walk.
using HandlerFn = int (*)(Sub& s);

struct HandlerEntry {
    uint8_t byType;
    int nSize;  // the fixed size, or the least size of a self-described one
    HandlerFn pfn;
};

// Offsets (dx, dy) of the direction codes.
constexpr int kDirX[8] = {0, -1, -1, -1, 0, 1, 1, 1};
// Read in pairs with kDirX: code 0 is (0, -1), code 3 is (-1, 1), code 6 is (1, 0).
constexpr int kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

GuildBlock ReadGuild(Sub& s, size_t n) { return ReadGuildBlock(s.r, s.nAt + n); }

// A slot out of range drops this one item and the caller goes on with its next record. With bEquip
// 0 the given code and flags are ignored and the slot is emptied. Callers take the slot from a
// byte, so it is not negative.
void Equip(Sub& s, uint32_t id, uint16_t wCode, uint32_t dwFlags, int nSlot, int bEquip)
{
    if (nSlot >= ODT_EQUIP_SLOTS) {
        s.Debug("equipment slot %u out of range for %u\n", uint32_t(nSlot), id);
        return;
    }
    if (bEquip) s.w.EquipItem(id, wCode, dwFlags, nSlot, 1);
    else s.w.EquipItem(id, EMPTY_ITEM_CODE, 0, nSlot, 0);
}

// The item records after a player's fixed part: a of 3 bytes (code, slot), b of 7 (code, flags, slot).
void EquipRecords(Sub& s, uint32_t id, size_t n, int a, int b)
{
    // The offset runs on from the first loop into the second: with a = 2 and b = 1 the records
    // start at n, n + 3 and n + 6.
    for (int i = 0; i < a; ++i, n += 3) Equip(s, id, s.U16(n), 0, s.U8(n + 2), 1);
    for (int i = 0; i < b; ++i, n += 7) Equip(s, id, s.U16(n), s.U32(n + 2), s.U8(n + 6), 1);
}

// Callers read the coordinates as signed words, so IsTileValid can get negative ones; the debug
// line prints those as large unsigned numbers.
bool TileOk(Sub& s, int x, int y)
{
    if (s.w.IsTileValid(x, y)) return true;
    s.Debug("tile (%u, %u) outside the map\n", uint32_t(x), uint32_t(y));
    return false;
}

// ---- own character and other players ------------------------------------------------------

int OwnAppear(Sub& s)
{
    if (!s.w.OwnPlayerId()) {
        s.Debug("own character placed before its data, ignored\n");
        return 16;
    }
    s.w.PlaceOwnCharacter({s.Id(), s.U16(7), s.U16(9), s.U32(11), s.U8(15)});
    return 16;
}

// What types 11 and 21 share after the player is known or made: guild, items, status.
void PlayerBody(Sub& s, uint32_t id, int a, int b, size_t nItems)
{
    // The flags at 33 and the 27-byte guild block at 40 to 66 lie alike in both types; only the
    // start of the item records differs, hence nItems.
    s.w.SetGuild(id, ReadGuild(s, 40));
    EquipRecords(s, id, nItems, a, b);
    const uint32_t dwFlags = s.U32(33);
    s.w.SetPlayerStatus(id, dwFlags);
}

int UserAppear(Sub& s)
{
    // Byte 68 holds the sign's length in its low 7 bits and a room flag in its top bit. With n =
    // 5, a = 2 and b = 1 the size is 71 + 5 + 6 + 7 = 89.
    const int n = s.U8(68) & 0x7F, a = s.U8(69), b = s.U8(70);
    const int nSize = 71 + n + 3 * a + 7 * b;
    // The table has only checked the 71 fixed bytes, so the part sized by the counts is checked
    // here before anything is read or created.
    if (!s.Has(size_t(nSize))) return 0;
    const uint32_t id = s.Id();
    const int x = s.I16(29), y = s.I16(31);
    if (!TileOk(s, x, y)) return nSize;
    // A player who is already known is left as is; none of the fields in this message are applied
    // to him.
    if (id == s.w.OwnPlayerId() || s.w.FindPlayer(id)) return nSize;
    char szName[21];
    s.r.NameAt(s.nAt + 7, szName, 20);
    if (!s.w.CreatePlayer(id, x, y, s.U8(27) * 3 + s.U8(28), szName)) return nSize;
    // Bit 0 says whether the player is in monster form and the rest is the form number: 21 gives
    // form 10.
    const uint16_t wForm = s.U16(37);
    if (wForm & 1) s.w.BeginUserMobForm(id, wForm >> 1, s.U8(39));
    // A sign over the maximum gets no board, a shorter one is cut to ODT_SIGN_KEPT. The item
    // records still start after all n bytes, whatever was kept.
    if (n > ODT_ROOM_TITLE_MAX) {
        s.Debug("room sign of %u bytes, no board\n", uint32_t(n));
    } else if (n > 0 && !s.w.HasRoom(id)) {
        const std::string title = s.Text(71, size_t(std::min(n, ODT_SIGN_KEPT)));
        s.w.AddRoom(id, s.U8(67) != 0, (s.U8(68) & 0x80) != 0, title.c_str());
    }
    PlayerBody(s, id, a, b, size_t(71 + n));
    if (s.U32(33) & 1) s.w.SetDeadPose(id);
    s.w.RequestMemberHpOnce(id);
    return nSize;
}

// Has the same front as UserAppear but no sign, and its counts are at 37 and 38, so the items
// start at 67. A known player is moved and an unknown one created; both then get guild, items and
// status afresh.
int UserWarp(Sub& s)
{
    const int a = s.U8(37), b = s.U8(38);
    const int nSize = 67 + 3 * a + 7 * b;
    if (!s.Has(size_t(nSize))) return 0;
    const uint32_t id = s.Id();
    const int x = s.I16(29), y = s.I16(31);
    if (!TileOk(s, x, y)) return nSize;
    if (id == s.w.OwnPlayerId()) {
        s.Debug("Code 1087\n");
        return nSize;
    }
    if (s.w.FindPlayer(id)) {
        s.w.WarpPlayer(id, x, y);
    } else {
        char szName[21];
        s.r.NameAt(s.nAt + 7, szName, 20);
        if (!s.w.CreatePlayer(id, x, y, s.U8(27) * 3 + s.U8(28), szName)) return nSize;
    }
    PlayerBody(s, id, a, b, 67);
    // Bit 0 of the status flags means dead. A player without it is put into action 1, which also
    // takes a known player out of whatever he was doing.
    if (s.U32(33) & 1) s.w.SetDeadPose(id);
    else s.w.SetAction(id, 1, 1);
    s.w.RequestMemberHpOnce(id);
    if (s.U8(39) == 1) s.w.StartTeleportEffect(id);
    else s.w.ReplaceCharacterEffect(id, 0);
    return nSize;
}

// The packed path of types 12 and 18. Word 2 is read only when the sub-message's own length says
// it is there (20), so a count of 11 or more in a 16-byte move never reads the next sub-message.
int ApplyPath(Sub& s, int nKind, bool bLong)
{
    // Bit 0 is a flag handed on to the world and the rest is the step count: 13 means 6 steps with
    // the flag set.
    const uint8_t byMove = s.U8(7);
    int nCount = byMove >> 1;
    const int sx = s.U16(8), sy = s.U16(10);
    // The first word has room for 11 steps: ten groups of 3 bits and one of the 2 bits left over.
    if (!bLong && nCount > 11) {
        s.Debug("move of %u steps without its second word, cut to 11\n", uint32_t(nCount));
        nCount = 11;
    }
    nCount = std::min(nCount, ODT_MAX_PATH_STEPS);
    if (!s.w.IsTileValid(sx, sy)) {
        s.Debug("path start (%u, %u) outside the map\n", uint32_t(sx), uint32_t(sy));
        // The size is returned although the path is dropped, so the sub-messages behind it are
        // still handled.
        return bLong ? ODT_LONG_MOVE_SIZE : ODT_MOVE_SIZE;
    }
    const uint32_t dwWord1 = s.U32(12), dwWord2 = bLong ? s.U32(16) : 0;
    std::vector<PathStepData> steps;
    int x = sx, y = sy;
    for (int i = 0; i < nCount; ++i) {
        // Steps 0 to 10 come from the first word. Step 11 takes group 1 of the second word (11 %
        // 10) and step 19 group 9. Each call moves x and y on, so the order of steps matters and
        // each stored tile is the one reached after its step.
        const uint8_t byDir = i <= 10 ? DecodePathStep(dwWord1, i, &x, &y) : DecodePathStep(dwWord2, i % 10, &x, &y);
        steps.push_back({x, y, byDir});
    }
    s.w.ApplyObjectPath(s.Id(), nKind, byMove & 1, sx, sy, steps);
    return bLong ? ODT_LONG_MOVE_SIZE : ODT_MOVE_SIZE;
}

// Both conditions are needed: the length word must claim the long form and the payload must hold
// it. Otherwise the move is read, and stepped over, as a short one.
bool IsLongMove(Sub& s) { return s.U16(0) == ODT_LONG_MOVE_SIZE && s.Has(ODT_LONG_MOVE_SIZE); }

int PlayerMove(Sub& s)
{
    const bool bLong = IsLongMove(s);
    if (!s.w.FindPlayer(s.Id())) return bLong ? ODT_LONG_MOVE_SIZE : ODT_MOVE_SIZE;
    return ApplyPath(s, 0, bLong);
}

// Monsters and NPCs share this type, so the id decides: a monster is looked for first and passed
// as kind 1, an NPC as kind 2. PlayerMove uses kind 0.
int MonsterMove(Sub& s)
{
    const bool bLong = IsLongMove(s);
    const uint32_t id = s.Id();
    if (s.w.FindMonster(id)) {
        s.w.TouchMonster(id);
        return ApplyPath(s, 1, bLong);
    }
    if (s.w.FindNpc(id)) return ApplyPath(s, 2, bLong);
    s.Debug("move of unknown object %u\n", id);
    return bLong ? ODT_LONG_MOVE_SIZE : ODT_MOVE_SIZE;
}

int Chat(Sub& s)
{
    const int n = s.U8(7);
    // The table only ensures the 8 bytes up to the length byte; with n = 5 the whole sub-message
    // takes 13.
    if (!s.Has(size_t(8 + n))) return 0;
    if (s.w.FindObjectType(s.Id()) == OBJTYPE_NONE) return 8 + n;
    s.w.Speak(s.Id(), s.Text(8, size_t(n)).c_str());
    return 8 + n;
}

int UserAttack(Sub& s)
{
    const uint32_t id = s.Id();
    if (!s.w.FindPlayer(id)) return 13;
    const int nAction = s.U8(7) & 0x1F, nSkill = s.U8(8);
    uint32_t dwTarget = s.U32(9);
    int nKind = s.w.FindObjectType(dwTarget);
    // A ground skill is aimed at a cell. If the target is a known object, its cell is taken
    // instead; if not, the value is passed on as a packed cell already. The kind becomes
    // OBJTYPE_CELL in both cases.
    if (nAction == 9 && s.w.IsGroundSkill(nSkill)) {
        if (nKind != OBJTYPE_NONE) dwTarget = s.w.PackedCellOf(dwTarget);
        nKind = OBJTYPE_CELL;
    }
    s.w.PlayerAttack(id, dwTarget, nKind, nAction, nSkill, 0);
    return 13;
}

int UserSkill(Sub& s)
{
    const uint32_t id = s.Id(), dwTarget = s.U32(10);
    if (s.w.FindPlayer(id)) s.w.PlayerAttack(id, dwTarget, s.w.FindObjectType(dwTarget), 9, s.U8(8), s.U8(9));
    return 14;
}

// Laid out like UserSkill, but the dword at 10 is passed as a cell without looking for an object
// of that id.
int UserSkillAtPosition(Sub& s)
{
    const uint32_t id = s.Id();
    if (s.w.FindPlayer(id)) s.w.PlayerAttack(id, s.U32(10), OBJTYPE_CELL, 9, s.U8(8), s.U8(9));
    return 14;
}

int UserLogout(Sub& s)
{
    s.w.RemovePlayer(s.Id());
    return 7;
}

int UserEquip(Sub& s)
{
    if (s.w.FindPlayer(s.Id())) Equip(s, s.Id(), s.U16(7), 0, s.U8(9), s.U8(10));
    return 11;
}

int UserEquipEx(Sub& s)
{
    if (s.w.FindPlayer(s.Id())) Equip(s, s.Id(), s.U16(7), s.U32(9), s.U8(13), s.U8(14));
    return 15;
}

int UserUnequip(Sub& s)
{
    if (s.w.FindPlayer(s.Id())) Equip(s, s.Id(), EMPTY_ITEM_CODE, 0, s.U8(7), 0);
    return 8;
}

int AttackMode(Sub& s)
{
    const uint32_t id = s.Id();
    if (!s.w.FindPlayer(id)) return 8;
    s.w.SetAttackMode(id, s.U8(7) ? 1 : 0);
    if (s.w.IsTargetable(id)) s.w.SetAction(id, 1, 0);
    return 8;
}

int UserDeath(Sub& s)
{
    const uint32_t id = s.Id();
    if (!s.w.FindPlayer(id)) return 8;
    // A player in monster form dies by the variant in byte 7; for an ordinary one that byte is not
    // read and action 6 is played.
    if (s.w.IsInMonsterForm(id)) s.w.UserMobDie(id, s.U8(7));
    else s.w.SetAction(id, 6, 0);
    return 8;
}

// The effect and the size come from the table row: PlayerEffect<11, 7> replaces the player's
// effect with 11 and consumes 7 bytes. The size here must equal the one in that row.
template <int nType, int nSize> int PlayerEffect(Sub& s)
{
    if (s.w.FindPlayer(s.Id())) s.w.ReplaceCharacterEffect(s.Id(), nType);
    return nSize;
}

int UserTension(Sub& s)
{
    if (s.w.FindPlayer(s.Id())) s.w.StartTension(s.Id(), s.U8(7));
    return 8;
}

// ---- monsters and NPCs ----------------------------------------------------------------------

int NpcAppear(Sub& s)
{
    const int x = s.I16(9), y = s.I16(11);
    if (TileOk(s, x, y)) s.w.CreateNpc(s.Id(), x, y, s.U8(7));
    return 13;
}

int MonsterAppear(Sub& s)
{
    const int x = s.I16(11), y = s.I16(13);
    if (!s.w.MapAllowsMonsters() || !TileOk(s, x, y)) return 21;
    // Two packed bytes: 42 in the first gives mode 2 (low 2 bits) and level 10; 0x31 in the second
    // gives grade 1 (low 4 bits) and form 3.
    const uint8_t byModeLevel = s.U8(15), byGradeForm = s.U8(16);
    const int nGrade = byGradeForm & 0x0F;
    if (nGrade > 4) {
        s.Debug("monster grade %u, ignored\n", uint32_t(nGrade));
        return 21;
    }
    const uint32_t id = s.Id();
    s.w.CreateMonster(id, x, y, s.U8(7), byModeLevel & 3, byModeLevel >> 2, nGrade, byGradeForm >> 4);
    // Looked up again because the world may not have made the monster; the status is set only on
    // one that exists.
    if (s.w.FindMonster(id)) s.w.SetMonsterStatus(id, s.U32(17));
    return 21;
}

int MonsterDisappear(Sub& s)
{
    const uint32_t id = s.Id();
    if (!s.w.FindMonster(id)) return 8;
    const int nVariant = s.U8(7);
    if (nVariant > 3) s.Debug("death variant %u, ignored\n", uint32_t(nVariant));
    else s.w.MonsterDie(id, nVariant);
    s.w.TouchMonster(id);
    return 8;
}

int MonsterLevelUp(Sub& s)
{
    if (!s.w.FindMonster(s.Id())) return 8;
    s.w.MonsterLevelUp(s.Id());
    s.w.TouchMonster(s.Id());
    return 8;
}

// Serves players too, the own one included, and tries them before monsters. The flags come first,
// at 7, and the id after them, at 11.
int MonsterStatus(Sub& s)
{
    const uint32_t id = s.U32(11), dwFlags = s.U32(7);
    if (s.w.FindPlayer(id) || id == s.w.OwnPlayerId()) s.w.SetPlayerStatus(id, dwFlags);
    else if (s.w.FindMonster(id)) s.w.SetMonsterStatus(id, dwFlags);
    return 15;
}

int MonsterBurrow(Sub& s)
{
    if (s.w.FindMonster(s.Id())) s.w.SetMonsterForm(s.Id(), s.U8(7));
    return 8;
}

// ---- numbers --------------------------------------------------------------------------------

bool TakesNumbers(int nType)
{
    // The own player is left out, so Damage and NoDamage show nothing for him; his numbers come
    // through MonsterStrike.
    return nType == OBJTYPE_PLAYER || nType == OBJTYPE_MONSTER || nType == OBJTYPE_MONSTER_FORM;
}

void HitMotion(Sub& s, uint32_t id, int nType)
{
    s.w.OnHit(id);
    if (nType == OBJTYPE_MONSTER) s.w.TouchMonster(id);
}

int Damage(Sub& s)
{
    const uint32_t id = s.Id();
    const uint16_t wDamage = s.U16(7);
    const int nType = s.w.FindObjectType(id);
    // Bit 0 marks a critical hit and the rest is the amount: 203 is a critical 101. Values 0 and 1
    // both carry an amount of 0 and are dropped here.
    if (wDamage <= 1 || !TakesNumbers(nType)) return 10;
    const int nFlag = (wDamage & 1) ? NUMBER_FLAG_CRITICAL : NUMBER_FLAG_NORMAL;
    const std::vector<int> parts = SplitDamage(wDamage >> 1, s.U8(9), id);
    // The delay goes by the part's index, so a part of 0 shows no number but keeps its place in
    // time: with parts 2, 0 and 1 the last still waits two delays.
    for (size_t h = 0; h < parts.size(); ++h)
        if (parts[h] > 0) s.w.AddDamage(id, parts[h], nFlag, DWORD(h) * DAMAGE_HIT_DELAY_MS);
    HitMotion(s, id, nType);
    return 10;
}

// Types 32, 33 and 52: the monster plays its attack, whose hit frame shows the number; for an
// unknown monster the number is shown at once.
int MonsterStrike(Sub& s, uint16_t wPending, int nSize, uint8_t byType)
{
    const uint32_t id = s.Id();
    // Only the hit type has a damage word at 8, which pushes its target to 10.
    const uint32_t dwTarget = s.U32(byType == ODT_MONSTER_HIT ? 10 : 8);
    if (s.w.FindMonster(id)) {
        // The pending value goes along with the attack and nothing is shown here. Doing the steps
        // below as well would count the hit twice.
        s.w.MonsterAttack(id, s.U8(7), dwTarget, wPending);
        s.w.TouchMonster(id);
        return nSize;
    }
    const int nType = s.w.FindObjectType(dwTarget);
    const bool bPlayer = nType == OBJTYPE_OWN_PLAYER || nType == OBJTYPE_PLAYER;
    if (byType == ODT_MONSTER_HIT) {
        // 25 is a critical 12 and 24 a plain 12 with flag 0. Only a value of exactly 0 counts as a
        // miss.
        const int nFlag = (wPending & 1) ? NUMBER_FLAG_OWN_CRITICAL : wPending == 0 ? NUMBER_FLAG_MISS : 0;
        const int nAmount = wPending >> 1;
        if (bPlayer) s.w.AddDamage(dwTarget, nAmount, nFlag, 0);
        // Only the own player loses health here; another player just gets the number.
        if (nType == OBJTYPE_OWN_PLAYER) s.w.DamageOwnPlayer(nAmount);
    } else if (byType == ODT_MONSTER_MISS) {
        if (bPlayer) s.w.AddDamage(dwTarget, 0, NUMBER_FLAG_MISS, 0);
    } else if (bPlayer) {
        s.w.SetAction(dwTarget, 99, 0);
        s.w.AddDamage(dwTarget, 0, NUMBER_FLAG_BLOCK, 0);
    }
    // The burst is not limited to players: any target the world knows gets it, except on a block.
    if (byType != ODT_BLOCK && nType != OBJTYPE_NONE) s.w.AddHitBurst(dwTarget);
    return nSize;
}

int MonsterHit(Sub& s) { return MonsterStrike(s, s.U16(8), 14, ODT_MONSTER_HIT); }
int MonsterMiss(Sub& s) { return MonsterStrike(s, 0, 12, ODT_MONSTER_MISS); }
int Block(Sub& s) { return MonsterStrike(s, BLOCK_DAMAGE, 12, ODT_BLOCK); }

// Takes NPCs as well, which Damage does not.
int NoDamage(Sub& s)
{
    const uint32_t id = s.Id();
    const int nType = s.w.FindObjectType(id);
    if (TakesNumbers(nType) || nType == OBJTYPE_NPC) {
        s.w.AddDamage(id, 0, NUMBER_FLAG_MISS, 0);
        if (nType == OBJTYPE_MONSTER) s.w.TouchMonster(id);
    }
    return 7;
}

// ---- infection ------------------------------------------------------------------------------

int Infection(Sub& s)
{
    const uint32_t dwPlayer = s.U32(7), dwMonster = s.U32(11);
    const int nType = s.w.FindObjectType(dwPlayer);
    // Only a player can be infected; a monster or NPC of that id would take a player's actions.
    if (nType != OBJTYPE_PLAYER && nType != OBJTYPE_OWN_PLAYER) {
        s.Debug("infection of %u, which is no player\n", dwPlayer);
        return 17;
    }
    // A player already in monster form is left alone, so a repeated message does not start the
    // change again.
    if (s.w.IsInMonsterForm(dwPlayer)) return 17;
    // With the monster present the player plays action 6, the effect runs between the two and the
    // monster dies by variant 3; the form is not begun here. Without it there is nothing to play,
    // so the form in the word at 15 starts at once.
    if (s.w.FindMonster(dwMonster)) {
        s.w.SetAction(dwPlayer, 6, 0);
        s.w.AddMonsterEffect(10007, dwMonster, dwMonster, dwPlayer);
        s.w.MonsterDie(dwMonster, 3);
    } else {
        s.w.BeginUserMobForm(dwPlayer, s.I16(15), 0);
    }
    return 17;
}

int RecoveryInfection(Sub& s)
{
    const uint32_t id = s.U32(7);
    // The subject may be known as a monster-form object or as a player who is in that form; either
    // is enough. The form ends by death variant 3.
    if (s.w.FindObjectType(id) == OBJTYPE_MONSTER_FORM || (s.w.FindPlayer(id) && s.w.IsInMonsterForm(id)))
        s.w.UserMobDie(id, 3);
    return 12;
}

int UserMobEffect(Sub& s)
{
    const uint32_t id = s.U32(7);
    if (s.w.FindObjectType(id) != OBJTYPE_NONE && s.w.IsInMonsterForm(id))
        s.w.AddMonsterEffect(10009, id, s.U32(11), id);
    return 15;
}

// ---- ground items ---------------------------------------------------------------------------

void LandItem(Sub& s, LandItemData item)
{
    if (!TileOk(s, item.nX, item.nY)) return;
    int x = 0, y = 0;
    // An item already on this tile is kept untouched, even if its other fields differ. One lying
    // elsewhere is destroyed first, so the same id does not lie on two tiles.
    if (s.w.FindLandItemTile(item.dwItemId, &x, &y)) {
        if (x == item.nX && y == item.nY) return;
        s.w.DestroyLandItem(item.dwItemId);
    }
    s.w.AddLandItem(item);
}

int ItemAppear(Sub& s)
{
    LandItemData d;
    d.dwItemId = s.Id();
    d.wCode = s.U16(7);
    d.dwFlags = s.U32(9);
    d.nX = s.I16(13);
    d.nY = s.I16(15);
    LandItem(s, d);
    return 17;
}

int ItemAppearWord(Sub& s)
{
    LandItemData d;
    d.dwItemId = s.WordId();
    d.wCode = s.U16(5);
    d.nX = s.I16(7);
    d.nY = s.I16(9);
    LandItem(s, d);
    return 11;
}

int MoneyDrop(Sub& s)
{
    LandItemData d;
    d.dwItemId = s.WordId();
    d.wCode = GOLD_ITEM_CODE;
    d.dwCount = s.U32(5);
    d.nX = s.I16(9);
    d.nY = s.I16(11);
    LandItem(s, d);
    return 13;
}

template <int nCategory> int IndexedDrop(Sub& s)
{
    LandItemData d;
    d.dwItemId = s.WordId();
    // The code is the index times 64 plus the category: index 3 in IndexedDrop<4> gives 196. The
    // largest index, 255, still fits in 16 bits.
    d.wCode = uint16_t(s.U8(5) * 64 + nCategory);
    d.dwCount = s.U8(6);
    d.nX = s.I16(7);
    d.nY = s.I16(9);
    LandItem(s, d);
    return 11;
}

int LandItemFull(Sub& s)
{
    // Bytes 7 to 12 are not read; the flags follow at 13.
    LandItemData d;
    d.dwItemId = s.WordId();
    d.wCode = s.U16(5);
    d.dwFlags = s.U32(13);
    d.wData1 = s.U16(17);
    d.wData2 = s.U16(19);
    d.nX = s.I16(21);
    d.nY = s.I16(23);
    LandItem(s, d);
    return 25;
}

int ItemDestroy(Sub& s)
{
    s.w.DestroyLandItem(s.Id());
    return 7;
}

int ItemDestroyWord(Sub& s)
{
    s.w.DestroyLandItem(s.WordId());
    return 5;
}

// ---- room boards and guild labels -----------------------------------------------------------

template <bool bShop> int RoomSign(Sub& s)
{
    // A chat room has one more byte before its title, a flag at 8. A title of 10 bytes thus makes
    // 18 bytes for a shop and 19 for a chat room.
    const size_t nTitleAt = bShop ? 8 : 9;
    const int n = s.U8(7);
    const int nSize = int(nTitleAt) + n;
    if (!s.Has(size_t(nSize))) return 0;
    if (n > ODT_ROOM_TITLE_MAX) {
        s.Debug("room title of %u bytes, no board\n", uint32_t(n));
        return nSize;
    }
    const std::string title = s.Text(nTitleAt, size_t(n));
    s.w.AddRoom(s.Id(), bShop, bShop ? 0 : s.U8(8) != 0, title.c_str());
    return nSize;
}

// Serves both the chat and the trade room rows. The id is at 7, as in the guild messages below,
// not at 3.
int RoomClose(Sub& s)
{
    s.w.DeleteRoom(s.U32(7));
    return 11;
}

int GuildMemberGrade(Sub& s)
{
    const uint32_t id = s.U32(7);
    if (s.w.FindPlayer(id)) s.w.SetGuildRank(id, s.U8(11));
    return 12;
}

int GuildGrades(Sub& s)
{
    const uint32_t id = s.U32(7);
    if (s.w.FindPlayer(id)) {
        s.w.SetGuildRank(id, s.U8(11));
        s.w.SetGuildRole(id, s.U8(12));
    }
    return 13;
}

int GuildClear(Sub& s)
{
    const uint32_t id = s.U32(7);
    if (s.w.FindPlayer(id)) s.w.SetGuild(id, GuildBlock{});
    return 11;
}

// Here the guild block comes first, 27 bytes at 7 to 33, and the player's id follows it at 34.
int GuildInfo(Sub& s)
{
    const uint32_t id = s.U32(34);
    if (s.w.FindPlayer(id)) s.w.SetGuild(id, ReadGuild(s, 7));
    return 38;
}

// The size is all that HandleObjectUpdate checks before the call, so it must cover every byte a
// handler reads without a check of its own. UserAppear, UserWarp, Chat and RoomSign check their
// variable part themselves, and the moves stand here with their short size. For a type listed
// twice the first row would win.
constexpr HandlerEntry kHandlers[] = {
    {ODT_OWN_CHARACTER_APPEAR, 16, OwnAppear},
    {ODT_USER_APPEAR, 71, UserAppear},
    {ODT_PLAYER_MOVE, 16, PlayerMove},
    {ODT_CHAT, 8, Chat},
    {ODT_USER_ATTACK, 13, UserAttack},
    {ODT_USER_SKILL, 14, UserSkill},
    {ODT_NPC_APPEAR, 13, NpcAppear},
    {ODT_MONSTER_APPEAR, 21, MonsterAppear},
    {ODT_MONSTER_MOVE, 16, MonsterMove},
    {ODT_MONSTER_DISAPPEAR, 8, MonsterDisappear},
    {ODT_USER_WARP, 67, UserWarp},
    {ODT_USER_LOGOUT, 7, UserLogout},
    {ODT_ITEM_APPEAR, 17, ItemAppear},
    {ODT_ITEM_DESTROY, 7, ItemDestroy},
    {ODT_ITEM_APPEAR_WORD, 11, ItemAppearWord},
    {ODT_ITEM_DESTROY_WORD, 5, ItemDestroyWord},
    {ODT_USER_EQUIP, 11, UserEquip},
    {ODT_ATTACK_MODE, 8, AttackMode},
    {ODT_MONEY_DROP, 13, MoneyDrop},
    {ODT_POTION_DROP, 11, IndexedDrop<4>},
    {ODT_DAMAGE, 10, Damage},
    {ODT_MONSTER_HIT, 14, MonsterHit},
    {ODT_MONSTER_MISS, 12, MonsterMiss},
    {ODT_NO_DAMAGE, 7, NoDamage},
    {ODT_ITEM_DROP, 11, IndexedDrop<3>},
    {ODT_USER_DEATH, 8, UserDeath},
    {ODT_USER_LEVEL_UP, 8, PlayerEffect<2, 8>},
    {ODT_MONSTER_LEVEL_UP, 8, MonsterLevelUp},
    {ODT_MONSTER_STATUS, 15, MonsterStatus},
    {ODT_USER_SKILL_AT_POSITION, 14, UserSkillAtPosition},
    {ODT_USER_EQUIP_EX, 15, UserEquipEx},
    {ODT_USER_UNEQUIP, 8, UserUnequip},
    {ODT_USER_BLESS, 7, PlayerEffect<11, 7>},
    {ODT_USER_TENSION, 8, UserTension},
    {ODT_MONSTER_BURROW, 8, MonsterBurrow},
    {ODT_CHAT_ROOM_SIGN, 9, RoomSign<false>},
    {ODT_CHAT_ROOM_CLOSE, 11, RoomClose},
    {ODT_USER_INFECTION_MSG, 17, Infection},
    {ODT_USER_RECOVERY_INFECTION_MSG, 12, RecoveryInfection},
    {ODT_LAND_ITEM, 25, LandItemFull},
    {ODT_USER_MOB_EFFECT, 15, UserMobEffect},
    {ODT_BLOCK, 12, Block},
    {ODT_TRADE_ROOM_SIGN, 8, RoomSign<true>},
    {ODT_TRADE_ROOM_CLOSE, 11, RoomClose},
    {ODT_GUILD_MEMBER_GRADE, 12, GuildMemberGrade},
    {ODT_GUILD_GRADES, 13, GuildGrades},
    {ODT_GUILD_CLEAR, 11, GuildClear},
    {ODT_GUILD_INFO, 38, GuildInfo},
};

const HandlerEntry* FindHandler(uint8_t byType)
{
    for (const HandlerEntry& e : kHandlers)
        if (e.byType == byType) return &e;
    return nullptr;
}

}  // namespace

// The block takes 27 bytes: the name from 0, then single bytes at 21 to 26. PlayerBody and
// GuildInfo rely on that length for what lies behind it.
GuildBlock ReadGuildBlock(CPayloadReader& r, size_t nAt)
{
    GuildBlock g;
    r.NameAt(nAt, g.szName, ODT_GUILD_NAME_SIZE);
    g.abyHomeTown[0] = r.U8At(nAt + 21);
    g.abyHomeTown[1] = r.U8At(nAt + 22);
    g.byEmblemA = r.U8At(nAt + 23);
    g.byEmblemB = r.U8At(nAt + 24);
    g.byRole = r.U8At(nAt + 25);
    g.byRank = r.U8At(nAt + 26);
    return g;
}

IObjectUpdateWorld* GetObjectUpdateWorld() { return s_pWorld; }
void SetObjectUpdateWorld(IObjectUpdateWorld* pWorld) { s_pWorld = pWorld ? pWorld : &s_NoWorld; }

// Group n sits at bit 3 * n. Group 10 has only bits 30 and 31 left, so it can hold just codes 0 to
// 3. Example: word 0x31 from (10, 10) gives code 1 in group 0, to (9, 9), then code 6 in group 1,
// to (10, 9).
uint8_t DecodePathStep(uint32_t dwWord, int nGroup, int* pnX, int* pnY)
{
    const uint8_t byDir = uint8_t((dwWord >> (3 * nGroup)) & (nGroup == 10 ? 3 : 7));
    *pnX += kDirX[byDir];
    *pnY += kDirY[byDir];
    return byDir;
}

// The parts add up to nAmount, since the last one takes what is left. For 100 in 3 hits the first
// two lie between 31 and 35. Zero hits give an empty list and leave the generator alone.
std::vector<int> SplitDamage(int nAmount, int nHits, uint32_t dwTarget)
{
    std::vector<int> parts;
    if (nHits <= 0) return parts;
    // Every client splits a hit alike: the generator starts from the amount and the target.
    SRand(uint32_t(nAmount) + dwTarget);
    int nLeft = nAmount;
    for (int h = 0; h < nHits; ++h) {
        int nPart;
        if (h == nHits - 1) {
            nPart = nLeft;
        } else {
            // Exactly one Rand call for each part but the last; another call or another order
            // would change the split and break the match between clients.
            nPart = Rand() % 5 + nAmount / nHits - 2;
            // Small amounts can go below zero: 3 in 3 hits starts from 1 - 2 = -1, which becomes
            // 1. The cap keeps the sum from passing the amount, so later parts may be 0.
            if (nPart < 0) nPart = 1;
            nPart = std::min(nPart, nLeft);
        }
        nLeft -= nPart;
        parts.push_back(nPart);
    }
    // Seeds the generator again from the milliseconds since midnight, so that later random numbers
    // do not follow from the damage. 01:02:03.004 gives 3723004.
    SYSTEMTIME st{};
    GetLocalTime(&st);
    SRand(uint32_t(st.wHour) * 3600000u + uint32_t(st.wMinute) * 60000u + uint32_t(st.wSecond) * 1000u +
          st.wMilliseconds);
    return parts;
}

int HandleObjectUpdate(CPayloadReader& r, int nOffset, IObjectUpdateWorld& world)
{
    Sub s{r, size_t(nOffset), world};
    if (!s.Has(3)) return 0;
    const uint8_t byType = s.U8(2);
    const HandlerEntry* pEntry = FindHandler(byType);
    // A type without a row has no known size, so there is no way to step over it and the walk
    // ends.
    if (!pEntry) return 0;
    if (!s.Has(size_t(pEntry->nSize))) {
        s.Debug("sub-message type %u cut short at %u\n", byType, uint32_t(nOffset));
        return 0;
    }
    const int nSize = pEntry->pfn(s);
    // A real next offset lies beyond the current one and is never 0, which leaves 0 free to mean
    // stop.
    return nSize > 0 ? nOffset + nSize : 0;
}

void Receive_TS_ObjectUpdate(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    IObjectUpdateWorld& world = *GetObjectUpdateWorld();
    // Read before the length check, but used only after Covers has shown that the header is there.
    const int nCount = r.I16At(10);
    if (!r.Covers(0, ODT_BUNDLE_START) || nCount <= 0) return;
    int nOffset = ODT_BUNDLE_START;
    uint8_t byPrevious = 0;
    char sz[128];
    // The count is bounded by the payload: the walk also ends where the bytes end.
    for (int i = 0; i < nCount && r.Covers(size_t(nOffset), 1); ++i) {
        const uint8_t byType = r.U8At(size_t(nOffset) + 2);
        // The end marker stops the walk even if the count promises more.
        if (byType == ODT_END) break;
        const int nNext = HandleObjectUpdate(r, nOffset, world);
        if (!nNext) {
            // A result of 0 has several causes. Only the unknown type is reported here:
            // HandleObjectUpdate has already reported one cut short, and a variable part that does
            // not fit ends the walk silently.
            if (!FindHandler(byType)) {
                std::snprintf(sz, sizeof sz, "unknown sub-message type %u after %u at %d\n", byType, byPrevious, nOffset);
                world.DebugLine(sz);
            }
            break;
        }
        // Only reports a move that was not of the short size; it has been applied and the walk
        // goes on.
        if ((byType == ODT_PLAYER_MOVE || byType == ODT_MONSTER_MOVE) && nNext != nOffset + ODT_MOVE_SIZE) {
            std::snprintf(sz, sizeof sz, "move sub-message of %d bytes\n", nNext - nOffset);
            world.DebugLine(sz);
        }
        // Kept for the unknown-type line, because the size of the sub-message before decided where
        // this one was looked for.
        byPrevious = byType;
        nOffset = nNext;
    }
}
