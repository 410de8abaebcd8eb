/*
 * Tests how server messages about the player's own character turn into stored values and calls on
 * the world. Payloads go through the real dispatcher, and a recording world behind
 * IOwnCharacterWorld writes most calls down as text, so one comparison checks arguments and order
 * together. The fixture registers that world and prepares the account's selected slot before each
 * test. Status messages need a character-data message first, since that is what creates the values
 * they change. The attack-mode test instead calls the sender directly and moves the global frame
 * time by hand.
 */
#include "net/characterdata.h"
#include "net/msgcatalogue.h"
#include "shell/core/frameglobals.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "tools/writers/worldmsg_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SKILL_COUNT = 100;

// Stands in for the game world. It has no values and reports player id 0 until CreateOwnPlayer is
// called, which is how a handler can tell whether the character exists.
class CRecordingOwnWorld : public IOwnCharacterWorld {
public:
    std::unique_ptr<OwnCharacterValues> m_pValues;
    std::vector<std::string> m_Calls;
    int m_nToggleResult = 1;
    int m_nToggles = 0;

    void Log(const std::string& s) { m_Calls.push_back(s); }
    static std::string N(long long v) { return std::to_string(v); }

    OwnCharacterValues* Values() override { return m_pValues.get(); }
    uint32_t OwnPlayerId() override { return m_pValues ? 500 : 0; }
    bool CreateOwnPlayer(uint32_t id, int x, int y, int kind, const char* name) override
    {
        Log("Create " + N(id) + " " + N(x) + "," + N(y) + " " + N(kind) + " " + name);
        // Replaces any earlier values, so references taken from Values() before another creation
        // would dangle.
        m_pValues = std::make_unique<OwnCharacterValues>();
        return true;
    }
    void BeginWorldLighting(int preset, DWORD ms) override { Log("Light " + N(preset) + " " + N(ms)); }
    void EquipOwn(int slot, uint16_t code, uint32_t flags, int equip) override
    {
        Log("Equip " + N(slot) + " " + N(code) + " " + N(flags) + " " + N(equip));
    }
    // The last two arguments are not logged, so no test here checks them.
    void SetInventoryItem(int cell, uint16_t code, int count, uint32_t flags, uint16_t, uint16_t) override
    {
        Log("Inventory " + N(cell) + " " + N(code) + " x" + N(count) + " " + N(flags));
    }
    bool SetSkill(int index, int level, uint32_t exp) override
    {
        // A refused index leaves no log entry, so a bad record shows only by its absence.
        if (index >= SKILL_COUNT) return false;
        Log("Skill " + N(index) + " " + N(level) + " " + N(exp));
        return true;
    }
    void EnterWorld() override { Log("EnterWorld"); }
    void AddDamageNumber(int v, int f) override { Log("Number " + N(v) + " " + N(f)); }
    void OnHit() override { Log("Hit"); }
    void AddTension(int l) override { Log("Tension+ " + N(l)); }
    void ReplaceLevelUpEffect() override { Log("LevelUpEffect"); }
    int ToggleAttackMode() override
    {
        ++m_nToggles;
        return m_nToggleResult;
    }
};

class CharacterDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers get a bare pointer to a member of this fixture, which is why TearDown has
        // to take it back before the member is destroyed.
        SetOwnCharacterWorld(&m_World);
        CharacterSlot& slot = m_Host.Account().m_aSlots[1];
        slot.dwCharacterId = 500;
        std::strcpy(slot.szName, "Hero");
        slot.byClass = 1;
        slot.byKind = 2;
        slot.byLevel = 10;
        // The selected slot counts from 1, so 2 means m_aSlots[1], filled above.
        m_Host.Account().m_bySelectedSlot = 2;
        m_Host.Account().m_byWorldTime = 0x0C;
    }
    void TearDown() override { SetOwnCharacterWorld(nullptr); }
    void Feed(const worldmsg::Bytes& payload)
    {
        DispatchServerMessage(payload.data(), int(payload.size()));
    }
    // The common starting character. In damage, index 0 of a pair is the maximum and index 1 the
    // minimum.
    static worldmsg::CharacterData Sample()
    {
        worldmsg::CharacterData d;
        d.x = 7;
        d.y = 9;
        d.hp = 60;
        d.mp = 20;
        d.stats[STAT_HEALTH] = 12;
        d.stats[STAT_WISDOM] = 5;
        d.gold = 1234;
        d.exp = 999;
        d.damage[2][0] = 30;
        d.damage[2][1] = 10;
        d.guild = "Ravens";
        return d;
    }
    CTestNetHost m_Host;
    CRecordingOwnWorld m_World;
};

}  // namespace

TEST_F(CharacterDataTest, CreatesTheOwnPlayerWithItsValuesOnce)
{
    Feed(worldmsg::BuildCharacterData(500, Sample()));
    // Stops the test here if no player was created, as the next line dereferences the values.
    ASSERT_NE(m_World.Values(), nullptr);
    const OwnCharacterValues& v = *m_World.Values();
    // Compares the full list, so an extra, missing or reordered call fails. EnterWorld has to come
    // last.
    EXPECT_EQ(m_World.m_Calls, (std::vector<std::string>{"Create 500 7,9 5 Hero", "Light 4 10", "EnterWorld"}));
    EXPECT_EQ(v.byLevel, 10);
    EXPECT_EQ(v.sHpMax, 75) << "class 1, level 10, health 12";
    // With wisdom 5 this is 10 + 20 - 1 = 29.
    EXPECT_EQ(v.wMpMax, 10 + 5 * 4 - 1);
    EXPECT_EQ(v.sHp, 60);
    EXPECT_EQ(v.dwGold, 1234u);
    EXPECT_EQ(v.aDamage[2].wMax, 30);
    EXPECT_EQ(v.aDamage[2].wMin, 10);
    EXPECT_STREQ(v.Guild.szName, "Ravens");
    EXPECT_EQ(m_Host.Account().m_aSlots[1].dwCharacterId, 0u) << "the slots are cleared";

    // A second message for an existing character must change nothing: no call is logged, and the
    // gold stays 1234 although 1 was sent.
    m_World.m_Calls.clear();
    worldmsg::CharacterData again = Sample();
    again.gold = 1;
    Feed(worldmsg::BuildCharacterData(500, again));
    EXPECT_TRUE(m_World.m_Calls.empty());
    EXPECT_EQ(m_World.Values()->dwGold, 1234u);
}

TEST_F(CharacterDataTest, ItemAndSkillRecordsAreCheckedAgainstWhatTheyIndex)
{
    worldmsg::CharacterData d = Sample();
    d.withItems = true;
    // The low bit of a position picks the target, 1 for the inventory and 0 for equipment, and the
    // remaining bits are the index: 6 << 1 is 12 and means slot 6, 5 << 1 | 1 is 11 and means cell
    // 5.
    d.items.list1 = {
        {8, 6 << 1},             // weapon code 8 into equipment slot 6
        {8, 12 << 1},            // slot 12: none such
        {3 | 64, 5 << 1 | 1, 7}, // general item into inventory cell 5, count 7
        {3 | 64, 96 << 1 | 1, 1},  // the last cell a position can name
        {8, 0xC4},               // position above 192: ignored
    };
    // The flags 0x10 sent in this list arrive at EquipOwn as 17, so bit 0 is added on the way;
    // items of list1 arrive with flags 0.
    d.items.list2 = {{9, 2 << 1, 0, 0x10}};
    // Skill records hold level, index and experience. Index 300 is refused by SetSkill and the
    // records after it are still read.
    d.items.list3 = {{3, 40, 777}, {2, 300, 1}};
    // Index 99 is the last one below SKILL_COUNT.
    d.items.list4 = {{5, 99, 12}};
    Feed(worldmsg::BuildCharacterData(500, d));
    EXPECT_EQ(m_World.m_Calls,
              (std::vector<std::string>{"Create 500 7,9 5 Hero", "Light 4 10", "Equip 6 8 0 1", "Inventory 5 67 x7 0",
                                        "Inventory 96 67 x1 0", "Equip 2 9 17 1", "Skill 40 3 777", "Skill 99 5 12",
                                        "EnterWorld"}));
}

TEST_F(CharacterDataTest, StatusMessagesStoreTheirValues)
{
    Feed(worldmsg::BuildCharacterData(500, Sample()));
    OwnCharacterValues& v = *m_World.Values();
    m_World.m_Calls.clear();
    Feed(Payload(TSMSG_DAMAGE_TO_SELF, 0, Body().U16(1)));
    EXPECT_EQ(v.sHp, 60) << "a damage of 1 shows nothing";
    // The word carries the damage doubled, with a flag in its low bit: 41 is 20 with the flag,
    // logged as 2, and 200 is 100 without it, logged as 0. A word of 1 therefore means a damage of
    // 0.
    Feed(Payload(TSMSG_DAMAGE_TO_SELF, 0, Body().U16(41)));
    EXPECT_EQ(v.sHp, 40);
    Feed(Payload(TSMSG_DAMAGE_TO_SELF, 0, Body().U16(200)));
    EXPECT_EQ(v.sHp, 0) << "not below 0";
    // Only two hits appear, because the word of 1 made no call at all.
    EXPECT_EQ(m_World.m_Calls, (std::vector<std::string>{"Number 20 2", "Hit", "Tension+ 1", "Number 100 0", "Hit",
                                                         "Tension+ 1"}));
    const int16_t sBonus = v.sBonus;
    // Sends the new experience, health and mana as whole values, while the level rises by one and
    // the bonus by 5.
    Feed(Payload(TSMSG_LEVEL_UP, 0, Body().U32(5000).U16(90).U16(40).U16(7).U16(8)));
    EXPECT_EQ(v.sBonus, sBonus + 5);
    EXPECT_EQ(v.byLevel, 11);
    EXPECT_EQ(v.sHp, 90);
    EXPECT_EQ(v.wMp, 40);
    // Resistance 2 lands at index 2, but damage range 4 lands at index 3: the first counts from 0,
    // the second from 1.
    Feed(Payload(TSMSG_RESISTANCE_2, 0, Body().U8(33)));
    Feed(Payload(TSMSG_DAMAGE_RANGE_4, 0, Body().U16(50).U16(20)));
    Feed(Payload(TSMSG_CHARACTER_GAUGES, 0, Body().U16(70).U16(30)));
    Feed(Payload(TSMSG_EXP_GAIN, 0, Body().U16(25)));
    Feed(Payload(TSMSG_CHARACTER_HP, 0, Body()));  // short: ignored
    EXPECT_EQ(v.abyResist[2], 33);
    EXPECT_EQ(v.aDamage[3].wMax, 50);
    EXPECT_EQ(v.aDamage[3].wMin, 20);
    // The gauges replaced the 90 and 40 of the level-up, and the empty health message after them
    // left 70 in place.
    EXPECT_EQ(v.sHp, 70);
    EXPECT_EQ(v.wMp, 30);
    // The level-up set 5000 and the gain added 25.
    EXPECT_EQ(v.dwExp, 5025u);
}

TEST_F(CharacterDataTest, AttackModePressesWithin500MsSendOne)
{
    g_dwFrameTime = 10000;
    SendAttackModeMsg();
    g_dwFrameTime += 400;
    SendAttackModeMsg();
    EXPECT_EQ(m_World.m_nToggles, 1);
    // Now 501 ms after the accepted press but only 101 ms after the refused one. The press counts,
    // so a refused press does not restart the wait.
    g_dwFrameTime += 101;
    SendAttackModeMsg();
    EXPECT_EQ(m_World.m_nToggles, 2);
    // The frame time is global, so it is put back for the tests that follow.
    g_dwFrameTime = 0;
}
