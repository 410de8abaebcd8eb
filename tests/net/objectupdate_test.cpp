/*
 * Drives Receive_TS_ObjectUpdate with hand-built payloads and compares the calls it makes on its
 * world with the expected ones, as text and in order. CRecordingWorld answers lookups from plain
 * id sets and turns requests into log lines. Sub frames one sub-message, and Bundle, Move and
 * Monster build whole payloads or common bodies from it. The fixture registers its world before a
 * test and withdraws it afterwards, and Run empties the call log, feeds one payload and hands back
 * what was logged. The id sets and debug lines outlast a Run, so later bundles in a test see what
 * earlier ones created.
 */
#include "net/objectupdate.h"
#include "net/msgcatalogue.h"
#include "tests/net/netbytes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A world of known ids on a 100 x 100 map that writes down what the bundle asks of it.
class CRecordingWorld : public IObjectUpdateWorld {
public:
    // Zero means there is no own player yet; tests that need one set the id themselves.
    uint32_t m_dwOwn = 0;
    // An id in m_Forms counts only if it is in m_Players too, because FindObjectType looks the
    // player up first.
    std::set<uint32_t> m_Players, m_Monsters, m_Npcs, m_Forms;
    // Item id to the tile it lies on. AddLandItem and DestroyLandItem only log, so a test that
    // wants a known item has to enter it here.
    std::map<uint32_t, std::pair<int, int>> m_LandItems;
    std::vector<std::string> m_Calls;
    // Kept apart from m_Calls so that a diagnostic line does not disturb an exact comparison of
    // calls. Run does not clear it.
    std::vector<std::string> m_Debug;
    bool m_bMonstersAllowed = true;

    void Log(const std::string& s) { m_Calls.push_back(s); }
    // Widening to long long prints a byte as a number and not as a character: a uint8_t 16 becomes
    // "16".
    static std::string N(long long v) { return std::to_string(v); }

    uint32_t OwnPlayerId() override { return m_dwOwn; }
    // The order decides when an id is in several sets: own player, then players, then monsters,
    // then NPCs.
    int FindObjectType(uint32_t id) override
    {
        // Without the test for a non-zero id, id 0 would pass as the own player while m_dwOwn is
        // still 0.
        if (id && id == m_dwOwn) return OBJTYPE_OWN_PLAYER;
        if (m_Players.count(id)) return m_Forms.count(id) ? OBJTYPE_MONSTER_FORM : OBJTYPE_PLAYER;
        if (m_Monsters.count(id)) return OBJTYPE_MONSTER;
        if (m_Npcs.count(id)) return OBJTYPE_NPC;
        return OBJTYPE_NONE;
    }
    bool FindPlayer(uint32_t id) override { return m_Players.count(id) != 0; }
    bool FindMonster(uint32_t id) override { return m_Monsters.count(id) != 0; }
    bool FindNpc(uint32_t id) override { return m_Npcs.count(id) != 0; }
    bool IsInMonsterForm(uint32_t id) override { return m_Forms.count(id) != 0; }
    bool IsTargetable(uint32_t) override { return true; }
    // Valid tiles run from 0 to 99 on both axes, so a start at x = 100 is already outside.
    bool IsTileValid(int x, int y) override { return x >= 0 && y >= 0 && x < 100 && y < 100; }
    bool MapAllowsMonsters() override { return m_bMonstersAllowed; }
    // Skill 40 is the single ground skill here; AttacksAndMonsterAppearances uses it to have the
    // target id replaced by a cell.
    bool IsGroundSkill(int skill) override { return skill == 40; }
    // The same cell whatever the id: 0x00070005 is 458757 in decimal, the number the attack test
    // expects in its log line.
    uint32_t PackedCellOf(uint32_t) override { return 0x00070005; }
    // On an unknown id the outputs stay untouched, so x and y may be read only after a true
    // result.
    bool FindLandItemTile(uint32_t id, int* x, int* y) override
    {
        auto it = m_LandItems.find(id);
        if (it == m_LandItems.end()) return false;
        *x = it->second.first;
        *y = it->second.second;
        return true;
    }

    void PlaceOwnCharacter(const OwnPlacement& p) override
    {
        Log("PlaceOwn " + N(p.dwId) + " " + N(p.nX) + "," + N(p.nY) + " " + N(p.dwStatus) + " " + N(p.byArrival));
    }
    void DamageOwnPlayer(int a) override { Log("DamageOwn " + N(a)); }
    bool CreatePlayer(uint32_t id, int x, int y, int kind, const char* name) override
    {
        Log("CreatePlayer " + N(id) + " " + N(x) + "," + N(y) + " " + N(kind) + " " + name);
        // The new id is known from here on, so later sub-messages and later Runs in the same test
        // find the player.
        m_Players.insert(id);
        return true;
    }
    void WarpPlayer(uint32_t id, int x, int y) override { Log("Warp " + N(id) + " " + N(x) + "," + N(y)); }
    // Only logs: the id stays in m_Players. A logout is logged for ids that were never entered
    // too, which is why the tests use "RemovePlayer 99" as a marker that the walk got past the
    // sub-messages before it.
    void RemovePlayer(uint32_t id) override { Log("RemovePlayer " + N(id)); }
    void BeginUserMobForm(uint32_t id, int k, int v) override { Log("Form " + N(id) + " " + N(k) + " " + N(v)); }
    void SetGuild(uint32_t id, const GuildBlock& g) override
    {
        Log("Guild " + N(id) + " '" + g.szName + "' " + N(g.byRole) + " " + N(g.byRank));
    }
    void SetGuildRank(uint32_t id, int r) override { Log("Rank " + N(id) + " " + N(r)); }
    void SetGuildRole(uint32_t id, int r) override { Log("Role " + N(id) + " " + N(r)); }
    void EquipItem(uint32_t id, uint16_t code, uint32_t flags, int slot, int equip) override
    {
        Log("Equip " + N(id) + " " + N(code) + " " + N(flags) + " " + N(slot) + " " + N(equip));
    }
    void SetPlayerStatus(uint32_t id, uint32_t f) override { Log("Status " + N(id) + " " + N(f)); }
    void SetDeadPose(uint32_t id) override { Log("DeadPose " + N(id)); }
    void SetAction(uint32_t id, int a, int f) override { Log("Action " + N(id) + " " + N(a) + " " + N(f)); }
    void SetAttackMode(uint32_t id, int on) override { Log("AttackMode " + N(id) + " " + N(on)); }
    void StartTeleportEffect(uint32_t id) override { Log("Teleport " + N(id)); }
    void ReplaceCharacterEffect(uint32_t id, int t) override { Log("Effect " + N(id) + " " + N(t)); }
    void StartTension(uint32_t id, int l) override { Log("Tension " + N(id) + " " + N(l)); }
    void PlayerAttack(uint32_t id, uint32_t t, int k, int a, int s, int l) override
    {
        Log("Attack " + N(id) + " " + N(t) + " " + N(k) + " " + N(a) + " " + N(s) + " " + N(l));
    }
    void UserMobDie(uint32_t id, int v) override { Log("MobDie " + N(id) + " " + N(v)); }
    // Leaves no trace in m_Calls, so these tests neither see nor check the hit point request.
    // TouchMonster below is silent in the same way.
    void RequestMemberHpOnce(uint32_t) override {}
    void Speak(uint32_t id, const char* t) override { Log("Speak " + N(id) + " " + t); }
    void ApplyObjectPath(uint32_t id, int kind, int run, int sx, int sy, const std::vector<PathStepData>& steps) override
    {
        std::string s = "Path " + N(id) + " " + N(kind) + " " + N(run) + " " + N(sx) + "," + N(sy) + ":";
        for (const PathStepData& p : steps) s += " " + N(p.byDirection);
        Log(s);
    }
    void CreateNpc(uint32_t id, int x, int y, int i) override { Log("Npc " + N(id) + " " + N(x) + "," + N(y) + " " + N(i)); }
    void CreateMonster(uint32_t id, int x, int y, int kind, int mode, int level, int grade, int form) override
    {
        Log("Monster " + N(id) + " " + N(x) + "," + N(y) + " " + N(kind) + " " + N(mode) + " " + N(level) + " " +
            N(grade) + " " + N(form));
        // Makes the monster known to FindMonster and FindObjectType for whatever follows it, in
        // this bundle or the next.
        m_Monsters.insert(id);
    }
    void SetMonsterStatus(uint32_t id, uint32_t f) override { Log("MonsterStatus " + N(id) + " " + N(f)); }
    void TouchMonster(uint32_t) override {}
    void MonsterDie(uint32_t id, int v) override { Log("MonsterDie " + N(id) + " " + N(v)); }
    void MonsterAttack(uint32_t id, int m, uint32_t t, uint16_t d) override
    {
        Log("MonsterAttack " + N(id) + " " + N(m) + " " + N(t) + " " + N(d));
    }
    void AddMonsterEffect(int c, uint32_t caster, uint32_t p, uint32_t t) override
    {
        Log("MonsterEffect " + N(c) + " " + N(caster) + " " + N(p) + " " + N(t));
    }
    void AddDamage(uint32_t id, int v, int f, DWORD d) override
    {
        Log("Damage " + N(id) + " " + N(v) + " " + N(f) + " " + N(d));
    }
    void OnHit(uint32_t id) override { Log("Hit " + N(id)); }
    void AddHitBurst(uint32_t id) override { Log("Burst " + N(id)); }
    void AddLandItem(const LandItemData& d) override
    {
        Log("AddItem " + N(d.dwItemId) + " " + N(d.wCode) + " x" + N(d.dwCount) + " " + N(d.dwFlags) + " " +
            N(d.nX) + "," + N(d.nY));
    }
    void DestroyLandItem(uint32_t id) override { Log("DestroyItem " + N(id)); }
    void AddRoom(uint32_t o, int shop, int locked, const char* t) override
    {
        Log("Room " + N(o) + " " + N(shop) + " " + N(locked) + " " + t);
    }
    void DeleteRoom(uint32_t o) override { Log("DeleteRoom " + N(o)); }
    void DebugLine(const char* t) override { m_Debug.push_back(t); }
};

// One sub-message: length, type, id, then the body.
Bytes Sub(uint8_t type, uint32_t id, const Bytes& body, int idBytes = 4)
{
    Bytes b;
    // The length counts itself: two length bytes, one type byte, the id and the body. A logout
    // with a four-byte id and no body is 7 long, and the same with a two-byte id is 5.
    PutLE(b, uint32_t(3 + idBytes + body.size()), 2);
    b.push_back(type);
    PutLE(b, id, idBytes);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The count is passed separately so that a test can claim more or fewer sub-messages than the
// payload holds. The byte total in front of it is taken from the real bytes.
Bytes Bundle(int16_t count, std::initializer_list<Bytes> subs)
{
    Body body;
    Bytes all;
    for (const Bytes& s : subs) all.insert(all.end(), s.begin(), s.end());
    body.U16(uint32_t(all.size())).U16(uint16_t(count));
    body.b.insert(body.b.end(), all.begin(), all.end());
    return Payload(TSMSG_OBJECT_UPDATE, 0, body);
}

// The honest form, with a count that matches the sub-messages given.
Bytes Bundle(std::initializer_list<Bytes> subs) { return Bundle(int16_t(subs.size()), subs); }

// Builds a move with one or two path words. The first body byte holds the step count above the run
// bit, so 11 running steps give 11 << 1 | 1 = 23.
Bytes Move(uint8_t type, uint32_t id, int count, int run, int sx, int sy, uint32_t w1, int length, uint32_t w2 = 0)
{
    Body b;
    b.U8(uint32_t(count << 1 | run)).U16(uint32_t(sx)).U16(uint32_t(sy)).U32(w1);
    if (length == 20) b.U32(w2);
    Bytes s = Sub(type, id, b);
    // Sub has already written the true length: 7 framing bytes and 9 of body make 16, and a second
    // word makes 20. Setting the low byte therefore changes nothing for these two lengths, but
    // another length would make the sub-message lie about its size.
    s[0] = uint8_t(length);
    return s;
}

// Two bytes here are packed. 5 << 2 | 1 is 21, with the level 5 above the two low bits, and 0x12
// holds the nibbles 1 and 2.
Bytes Monster(uint32_t id, int x, int y) { return Sub(ODT_MONSTER_APPEAR, id, Body().U8(2).U8(0).U16(0).U16(x).U16(y).U8(5 << 2 | 1).U8(0x12).U32(0)); }

class ObjectUpdateTest : public ::testing::Test {
protected:
    // The receiver reaches the world through a registered pointer to this fixture's member, so
    // TearDown has to withdraw it before the fixture is destroyed.
    void SetUp() override { SetObjectUpdateWorld(&m_World); }
    void TearDown() override { SetObjectUpdateWorld(nullptr); }
    std::vector<std::string> Run(const Bytes& payload)
    {
        // Clears the calls alone. Players, monsters, land items and debug lines carry over from
        // the previous Run.
        m_World.m_Calls.clear();
        Receive_TS_ObjectUpdate(payload.data(), int(payload.size()));
        return m_World.m_Calls;
    }
    using Calls = std::vector<std::string>;
    CRecordingWorld m_World;
};

}  // namespace

// Each bundle puts a logout on both sides of the thing that should stop the walk, so the missing
// "RemovePlayer 2" shows that it stopped there.
TEST_F(ObjectUpdateTest, TheWalkEndsAtTypeNineteenAnUnknownTypeOrTheBytesEnd)
{
    const Bytes logout1 = Sub(ODT_USER_LOGOUT, 1, {}), logout2 = Sub(ODT_USER_LOGOUT, 2, {});
    EXPECT_EQ(Run(Bundle({logout1, Sub(ODT_END, 0, {}), logout2})), Calls{"RemovePlayer 1"});
    EXPECT_EQ(Run(Bundle({logout1, Sub(77, 0, {}), logout2})), Calls{"RemovePlayer 1"});
    ASSERT_FALSE(m_World.m_Debug.empty());
    // Besides stopping, an unknown type leaves a debug line. The last line is read because m_Debug
    // gathers over all Runs of the test.
    EXPECT_NE(m_World.m_Debug.back().find("77 after 22"), std::string::npos) << m_World.m_Debug.back();
    // A count far above what the payload holds stops where the bytes stop.
    EXPECT_EQ(Run(Bundle(30000, {logout1, logout2})), (Calls{"RemovePlayer 1", "RemovePlayer 2"}));
    // The count limits the walk as well as the bytes do: with a count of 0 the logout that is
    // present is not read.
    EXPECT_EQ(Run(Bundle(0, {logout1})), Calls{});
    // A fixed-size sub-message cut short by the payload's end is not read.
    Bytes cut = Bundle({logout1, Sub(ODT_ITEM_APPEAR, 9, Body().U16(5).U32(0).U16(1).U16(1))});
    // The item sub-message is 17 bytes long and now has 16 left, while its own length and the
    // bundle's byte total still claim the seventeenth.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Run(cut), Calls{"RemovePlayer 1"});
}

// A path word holds ten three-bit directions and a last group of two bits. Steps 0 to 10 come from
// word 1 and later ones from word 2, which is present only in a 20-byte move. A 16-byte move
// claiming 13 steps is therefore played as 11.
TEST_F(ObjectUpdateTest, PathsDecodeBothWordsOnlyWhenTheLengthSaysSo)
{
    m_World.m_Players = {5};
    m_World.m_Monsters = {6};
    m_World.m_Npcs = {8};
    // Step 10 is bits 30-31 of word 1 (value 2 here); the eleventh step makes a 20-byte move.
    const uint32_t w1 = 1u | 2u << 3 | 3u << 6 | 2u << 30;
    const Bytes next = Sub(ODT_USER_LOGOUT, 99, {});
    // Word 2 is all ones on purpose: if any of it were mixed into step 10, the last direction
    // would not be 2. The logout behind the move shows that the walk went on at the right byte.
    EXPECT_EQ(Run(Bundle({Move(ODT_PLAYER_MOVE, 5, 11, 1, 10, 10, w1, 20, 0xFFFFFFFF), next})),
              (Calls{"Path 5 0 1 10,10: 1 2 3 0 0 0 0 0 0 0 2", "RemovePlayer 99"}));
    // Thirteen steps: step 11 reads group 1 and step 12 group 2 of word 2.
    EXPECT_EQ(Run(Bundle({Move(ODT_PLAYER_MOVE, 5, 13, 0, 1, 1, 0, 20, 4u << 3 | 6u << 6)})),
              Calls{"Path 5 0 0 1,1: 0 0 0 0 0 0 0 0 0 0 0 4 6"});
    // A 16-byte move that claims 13 steps never reads the next sub-message for word 2.
    EXPECT_EQ(Run(Bundle({Move(ODT_MONSTER_MOVE, 6, 13, 0, 1, 1, 0, 16), next})),
              (Calls{"Path 6 1 0 1,1: 0 0 0 0 0 0 0 0 0 0 0", "RemovePlayer 99"}));
    // The logged kind follows what the id is and not the sub-message type: 0 for a player, 1 for a
    // monster and 2 for NPC 8, though it came as a monster move.
    EXPECT_EQ(Run(Bundle({Move(ODT_MONSTER_MOVE, 8, 1, 0, 3, 4, 6, 16)})), Calls{"Path 8 2 0 3,4: 6"});
    // Unknown movers and starts outside the map are skipped by their own length.
    EXPECT_EQ(Run(Bundle({Move(ODT_MONSTER_MOVE, 7, 2, 0, 1, 1, 0, 16), Move(ODT_PLAYER_MOVE, 4, 11, 0, 1, 1, 0, 20),
                          Move(ODT_PLAYER_MOVE, 5, 1, 0, 100, 1, 0, 16), next})),
              Calls{"RemovePlayer 99"});
}

// DecodePathStep returns the direction of one group and also moves x and y one tile that way.
// Direction 0 lowers y, 2 lowers x, 4 raises y and 6 raises x, with the diagonals between them.
TEST_F(ObjectUpdateTest, DecodePathStepTable)
{
    const int dx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int d = 0; d < 8; ++d) {
        int x = 10, y = 10;
        // Group 3 starts at bit 9, three bits for each group before it, hence the shift.
        EXPECT_EQ(DecodePathStep(uint32_t(d) << 9, 3, &x, &y), d);
        EXPECT_EQ(x, 10 + dx[d]);
        EXPECT_EQ(y, 10 + dy[d]);
    }
    int x = 0, y = 0;
    // Three bits would have given 7. Only bits 30 and 31 are left for group 10, so all ones decode
    // to 3.
    EXPECT_EQ(DecodePathStep(0xFFFFFFFF, 10, &x, &y), 3) << "group 10 has two bits";
}

TEST_F(ObjectUpdateTest, UserAppearIsSkippedWholeForTheOwnIdAndKnownPlayers)
{
    m_World.m_dwOwn = 1;
    m_World.m_Players = {2};
    // One full appearance record with a guild, a locked trade sign and two items. The first item
    // is code 100 for slot 6 without flags, the second is code 200 with flags 9 for the slot under
    // test. 0x80 | 4 packs the lock bit with the sign's length.
    auto appear = [](uint32_t id, uint8_t slotB) {
        Body b;
        b.Text("Hero", 20).U8(1).U8(2).U16(12).U16(34).U32(1).U16(0).U8(0);
        b.Text("Guild", 21).U8(0).U8(0).U8(0).U8(0).U8(3).U8(2);
        b.U8(1).U8(0x80 | 4).U8(1).U8(1);  // trade room, locked, 4 sign bytes, a = 1, b = 1
        b.Text("SIGN", 4).U16(100).U8(6).U16(200).U32(9).U8(slotB);
        return Sub(ODT_USER_APPEAR, id, b);
    };
    const Bytes next = Sub(ODT_USER_LOGOUT, 99, {});
    // Neither record leaves a call, yet the logout is found, so a skipped appearance must be
    // stepped over by its whole length.
    EXPECT_EQ(Run(Bundle({appear(1, 7), appear(2, 7), next})), Calls{"RemovePlayer 99"});
    // A new player: made, guild, sign, items (an equipment slot of 12 is refused), status, pose.
    EXPECT_EQ(Run(Bundle({appear(3, 12), next})),
              (Calls{"CreatePlayer 3 12,34 5 Hero", "Room 3 1 1 SIGN", "Guild 3 'Guild' 3 2", "Equip 3 100 0 6 1",
                     "Status 3 1", "DeadPose 3", "RemovePlayer 99"}));
    // Slots end at 11, so 200 and 12 are refused without a call. The accepted one has a last byte
    // of 0 and is logged as equip 0 with code 65472 in place of the 7 that was sent.
    EXPECT_EQ(Run(Bundle({Sub(ODT_USER_EQUIP, 3, Body().U16(7).U8(200).U8(1)),
                          Sub(ODT_USER_EQUIP, 3, Body().U16(7).U8(11).U8(0)), Sub(ODT_USER_UNEQUIP, 3, Body().U8(12))})),
              Calls{"Equip 3 65472 0 11 0"});
}

TEST_F(ObjectUpdateTest, OwnPlacementNeedsTheOwnPlayerAndInfectionAPlayer)
{
    // While m_dwOwn is 0 this same payload does nothing; once the own id is set it places the
    // character.
    const Bytes place = Sub(ODT_OWN_CHARACTER_APPEAR, 1, Body().U16(4).U16(5).U32(0x10).U8(1));
    EXPECT_EQ(Run(Bundle({place})), Calls{});
    m_World.m_dwOwn = 1;
    EXPECT_EQ(Run(Bundle({place})), Calls{"PlaceOwn 1 4,5 16 1"});

    m_World.m_Players = {2};
    m_World.m_Monsters = {6, 7};
    // The framing id is 0 and unused by these cases: the player and the monster are both named in
    // the body.
    auto infect = [](uint32_t player, uint32_t monster) {
        return Sub(ODT_USER_INFECTION_MSG, 0, Body().U32(player).U32(monster).U16(33));
    };
    EXPECT_EQ(Run(Bundle({infect(7, 6)})), Calls{}) << "a monster is not infected";
    // With the monster known, the player acts, the effect runs and the monster dies, and no form
    // change is logged yet. In the next case monster 50 is unknown and the form 33 begins at once.
    EXPECT_EQ(Run(Bundle({infect(2, 6)})), (Calls{"Action 2 6 0", "MonsterEffect 10007 6 6 2", "MonsterDie 6 3"}));
    EXPECT_EQ(Run(Bundle({infect(2, 50)})), Calls{"Form 2 33 0"});
}

TEST_F(ObjectUpdateTest, GroundItemsStayOnTheirTileAndMoveToANewOne)
{
    m_World.m_LandItems[40] = {3, 3};
    // These ids take two bytes instead of four, so the trailing 2 for Sub must match the type or
    // the rest of the body would shift.
    const auto word = [](uint32_t id, int x, int y) { return Sub(ODT_ITEM_APPEAR_WORD, id, Body().U16(131).U16(x).U16(y), 2); };
    EXPECT_EQ(Run(Bundle({word(40, 3, 3)})), Calls{});
    // The old item is destroyed before the new one is added, as both carry id 40.
    EXPECT_EQ(Run(Bundle({word(40, 4, 3)})), (Calls{"DestroyItem 40", "AddItem 40 131 x1 0 4,3"}));
    // The tile -1 goes out in 16 bits and lies outside the map however it is read back, so no item
    // appears.
    EXPECT_EQ(Run(Bundle({word(41, -1, 3)})), Calls{});
    // The drop kinds end in the same AddItem call. Money becomes code 3 with the amount as its
    // count, a potion carries its own count of 5, and only the four-byte form brings flags, here
    // 9.
    EXPECT_EQ(Run(Bundle({Sub(ODT_MONEY_DROP, 42, Body().U32(1500).U16(1).U16(2), 2),
                          Sub(ODT_POTION_DROP, 43, Body().U8(2).U8(5).U16(1).U16(2), 2),
                          Sub(ODT_ITEM_DROP, 44, Body().U8(2).U8(1).U16(1).U16(2), 2),
                          Sub(ODT_ITEM_APPEAR, 45, Body().U16(70).U32(9).U16(1).U16(2)),
                          Sub(ODT_ITEM_DESTROY_WORD, 42, {}, 2)})),
              (Calls{"AddItem 42 3 x1500 0 1,2", "AddItem 43 132 x5 0 1,2", "AddItem 44 131 x1 0 1,2",
                     "AddItem 45 70 x1 9 1,2", "DestroyItem 42"}));
}

// The sent number is the amount doubled plus the critical bit: 101 is 50 and critical. The 50
// points are spread over three numbers 250 apart, and one hit reaction follows them.
TEST_F(ObjectUpdateTest, DamageOfOneHundredAndOneInThreeHitsIsSplitAlikeEverywhere)
{
    m_World.m_Monsters = {6};
    // Four calls are expected, three Damage lines and then a single Hit for the whole blow.
    const Calls first = Run(Bundle({Sub(ODT_DAMAGE, 6, Body().U16(101).U8(3))}));
    ASSERT_EQ(first.size(), 4u);
    int nSum = 0;
    for (int h = 0; h < 3; ++h) {
        int id = 0, value = 0, flag = 0, delay = 0;
        ASSERT_EQ(std::sscanf(first[size_t(h)].c_str(), "Damage %d %d %d %d", &id, &value, &flag, &delay), 4);
        EXPECT_EQ(flag, NUMBER_FLAG_CRITICAL) << "bit 0 of 101 is the critical bit";
        EXPECT_EQ(delay, h * 250);
        EXPECT_GE(value, 14);
        nSum += value;
    }
    EXPECT_EQ(nSum, 50);
    EXPECT_EQ(first[3], "Hit 6");
    EXPECT_EQ(Run(Bundle({Sub(ODT_DAMAGE, 6, Body().U16(101).U8(3))})), first) << "the same split every time";
    // The split depends on its arguments alone, so clients given the same amount, hits and id show
    // the same numbers.
    EXPECT_EQ(SplitDamage(50, 3, 6), SplitDamage(50, 3, 6));
    // A value of 1 is only the critical bit with an amount of 0, and id 50 is unknown; neither
    // shows anything.
    EXPECT_EQ(Run(Bundle({Sub(ODT_DAMAGE, 6, Body().U16(1).U8(3)), Sub(ODT_DAMAGE, 50, Body().U16(40).U8(1))})), Calls{});
    // Fewer points than hits: a minimum of one per hit would add up to 4 instead of 2.
    const std::vector<int> tiny = SplitDamage(2, 4, 1);
    int nTiny = 0;
    for (int v : tiny) nTiny += v;
    EXPECT_EQ(nTiny, 2) << "parts never pass the amount";
}

// A known attacker gets the number undecoded with its attack, 41 for the hit and 65534 for a
// block. With attacker 9 unknown there is no attack to play, so the result is shown at once.
TEST_F(ObjectUpdateTest, MonsterStrikesPlayTheAttackOrShowTheNumberAtOnce)
{
    m_World.m_dwOwn = 1;
    m_World.m_Players = {2};
    m_World.m_Monsters = {6};
    EXPECT_EQ(Run(Bundle({Sub(ODT_MONSTER_HIT, 6, Body().U8(3).U16(41).U32(1)),
                          Sub(ODT_BLOCK, 6, Body().U8(4).U32(1))})),
              (Calls{"MonsterAttack 6 3 1 41", "MonsterAttack 6 4 1 65534"}));
    // Here 41 is decoded to 20 and a critical bit. Only the hit on the own player also lowers its
    // hit points; the miss and the block on player 2 show 0 with the flags 128 and 64.
    EXPECT_EQ(Run(Bundle({Sub(ODT_MONSTER_HIT, 9, Body().U8(3).U16(41).U32(1)),
                          Sub(ODT_MONSTER_MISS, 9, Body().U8(3).U32(2)), Sub(ODT_BLOCK, 9, Body().U8(3).U32(2))})),
              (Calls{"Damage 1 20 2 0", "DamageOwn 20", "Burst 1", "Damage 2 0 128 0", "Burst 2", "Action 2 99 0",
                     "Damage 2 0 64 0"}));
}

TEST_F(ObjectUpdateTest, SignsAndGuildLabels)
{
    m_World.m_Players = {2};
    // A sign of 51 characters is refused although its bytes are all there, and the signs after it
    // are still read.
    Bytes longSign = Sub(ODT_CHAT_ROOM_SIGN, 2, Body().U8(51).U8(0).Text(std::string(51, 'x'), 51));
    // The closing and the guild sub-messages name the player in the body, with 0 in the framing.
    // Player 3 is not known, so clearing its guild leaves no call.
    EXPECT_EQ(Run(Bundle({Sub(ODT_CHAT_ROOM_SIGN, 2, Body().U8(3).U8(1).Text("abc", 3)), longSign,
                          Sub(ODT_TRADE_ROOM_SIGN, 2, Body().U8(2).Text("go", 2)), Sub(ODT_TRADE_ROOM_CLOSE, 0, Body().U32(2)),
                          Sub(ODT_GUILD_GRADES, 0, Body().U32(2).U8(4).U8(1)), Sub(ODT_GUILD_CLEAR, 0, Body().U32(3))})),
              (Calls{"Room 2 0 1 abc", "Room 2 1 0 go", "DeleteRoom 2", "Rank 2 4", "Role 2 1"}));
}

TEST_F(ObjectUpdateTest, AttacksAndMonsterAppearances)
{
    m_World.m_Players = {2};
    m_World.m_Monsters = {6};
    // Skill 40 is aimed at the ground, so target 6 is replaced by its packed cell, 458757. The
    // skill at a position brings its cell along: 0x00050004 is logged as 327684, with skill 12 and
    // level 3.
    EXPECT_EQ(Run(Bundle({Sub(ODT_USER_ATTACK, 2, Body().U8(0xE7).U8(0).U32(6)),
                          Sub(ODT_USER_ATTACK, 2, Body().U8(9).U8(40).U32(6)),
                          Sub(ODT_USER_SKILL_AT_POSITION, 2, Body().U8(0).U8(12).U8(3).U32(0x00050004))})),
              (Calls{"Attack 2 6 4 7 0 0", "Attack 2 458757 8 9 40 0", "Attack 2 327684 8 9 12 3"}));
    EXPECT_EQ(Run(Bundle({Monster(10, 4, 5)})), (Calls{"Monster 10 4,5 2 1 5 2 1", "MonsterStatus 10 0"}));
    // On a map without monsters the appearance is dropped whole, with no status call either.
    m_World.m_bMonstersAllowed = false;
    EXPECT_EQ(Run(Bundle({Monster(11, 4, 5)})), Calls{});
}
