// The test server's world end to end: after the join the client gets its character, the world
// around it, walkers, strikes, a monster that dies under the client's attacks and drops gold, and
// the pick-up of that gold.

#include "net/characterdata.h"
#include "net/moverequests.h"
#include "net/objectupdate.h"
#include "tests/net/testroad.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The world as the handlers leave it: what is there and what happened.
class CTallyWorld : public IObjectUpdateWorld, public IOwnCharacterWorld {
public:
    // Null until CreateOwnPlayer runs, so Values() returns null before the join.
    std::unique_ptr<OwnCharacterValues> m_pValues;
    uint32_t m_dwOwn = 0;
    std::set<uint32_t> m_Players, m_Monsters, m_Npcs;
    std::map<uint32_t, LandItemData> m_Items;
    // A set of ids, so a walker that takes many paths still counts once.
    std::set<uint32_t> m_Walked;
    int m_nDamage = 0, m_nStrikes = 0, m_nDeaths = 0;
    bool m_bPlaced = false;

    // IOwnCharacterWorld
    OwnCharacterValues* Values() override { return m_pValues.get(); }
    bool CreateOwnPlayer(uint32_t id, int, int, int, const char*) override
    {
        m_pValues = std::make_unique<OwnCharacterValues>();
        m_dwOwn = id;
        return true;
    }
    // IObjectUpdateWorld
    uint32_t OwnPlayerId() override { return m_dwOwn; }
    bool FindPlayer(uint32_t id) override { return m_Players.count(id) != 0; }
    bool FindMonster(uint32_t id) override { return m_Monsters.count(id) != 0; }
    bool FindNpc(uint32_t id) override { return m_Npcs.count(id) != 0; }
    int FindObjectType(uint32_t id) override
    {
        // The own id is compared first because CreateOwnPlayer does not put it into m_Players.
        if (id == m_dwOwn) return OBJTYPE_OWN_PLAYER;
        if (m_Players.count(id)) return OBJTYPE_PLAYER;
        if (m_Monsters.count(id)) return OBJTYPE_MONSTER;
        return m_Npcs.count(id) ? OBJTYPE_NPC : OBJTYPE_NONE;
    }
    // Tiles 0 to 7 on both axes; anything outside the 8 by 8 field is refused.
    bool IsTileValid(int x, int y) override { return x >= 0 && y >= 0 && x < 8 && y < 8; }
    bool MapAllowsMonsters() override { return true; }
    void PlaceOwnCharacter(const OwnPlacement&) override { m_bPlaced = true; }
    // False for an id that is already there.
    bool CreatePlayer(uint32_t id, int, int, int, const char*) override { return m_Players.insert(id).second; }
    void CreateNpc(uint32_t id, int, int, int) override { m_Npcs.insert(id); }
    void CreateMonster(uint32_t id, int, int, int, int, int, int, int) override { m_Monsters.insert(id); }
    void MonsterDie(uint32_t id, int) override
    {
        m_Monsters.erase(id);
        ++m_nDeaths;
    }
    void ApplyObjectPath(uint32_t id, int, int, int, int, const std::vector<PathStepData>&) override { m_Walked.insert(id); }
    // The comparison adds 1 or 0, so only strikes aimed at the own character count.
    void MonsterAttack(uint32_t, int, uint32_t target, uint16_t) override { m_nStrikes += target == m_dwOwn; }
    void AddDamage(uint32_t, int value, int, DWORD) override { m_nDamage += value; }
    // A repeated id replaces its entry, so the map's size is the number of different items on the
    // ground.
    void AddLandItem(const LandItemData& d) override { m_Items[d.dwItemId] = d; }
    void DestroyLandItem(uint32_t id) override { m_Items.erase(id); }
    bool FindLandItemTile(uint32_t id, int* x, int* y) override
    {
        auto it = m_Items.find(id);
        // An unknown item leaves x and y untouched.
        if (it == m_Items.end()) return false;
        *x = it->second.nX;
        *y = it->second.nY;
        return true;
    }
    void DebugLine(const char*) override {}
};

}  // namespace

TEST(WorldEndToEnd, TheTestServersWorldLivesAndAnswersAttacksAndPickUps)
{
    // Declared outside the inner block so that it outlives the road, whose client calls into it
    // through the handlers.
    CTallyWorld world;
    SetObjectUpdateWorld(&world);
    SetOwnCharacterWorld(&world);
    {
        Road road({"--account", "demo:secret1"});
        ASSERT_TRUE(road.RunToJoin());
        // RunToJoin ends as soon as the server has logged the join, which may be before the client
        // has handled what follows; the values are read only after the placement.
        ASSERT_TRUE(road.RunUntil([&] { return world.m_bPlaced; }));
        EXPECT_EQ(world.m_dwOwn, 5001u);
        EXPECT_EQ(world.m_pValues->dwGold, 1500000u);  // the NPC trade's sample gold
        EXPECT_EQ(world.m_Players.size(), 9u);  // two walkers, the four social peers and the three room owners
        EXPECT_EQ(world.m_Npcs.size(), 5u);
        ASSERT_EQ(world.m_Monsters.size(), 2u);
        EXPECT_EQ(world.m_Items.size(), 1u);
        // Both must have happened at some time, not in the same frame: the set and the counter
        // only grow.
        ASSERT_TRUE(road.RunUntil([&] { return world.m_Walked.size() == 2 && world.m_nStrikes > 0; }, 8000));

        // Three blows of 40 fell a monster of 100: numbers, its death and its gold.
        const uint32_t dwMonster = *world.m_Monsters.begin();
        // 100 falls to 60, then 20, and the third blow kills. The frame after each request drains
        // what has arrived and runs the send pump.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(SendActionMsg(0, 7, 0, 0, dwMonster), 1);
            road.Frame();
        }
        // The one item counted after the join plus the dropped gold make 2. Death and drop are
        // awaited together, as they may be handled in different frames.
        ASSERT_TRUE(road.RunUntil([&] { return world.m_nDeaths == 1 && world.m_Items.size() == 2; }));
        // At least 120, not exactly: AddDamage sums every number shown, whoever was hit.
        EXPECT_GE(world.m_nDamage, 3 * 40);
        EXPECT_EQ(world.m_Monsters.count(dwMonster), 0u);

        uint32_t dwGold = 0;
        // The gold is found by its item code, because the item from the join lies in the same map.
        // 0 stands for not found and stops the test below.
        for (const auto& [id, item] : world.m_Items)
            if (item.wCode == GOLD_ITEM_CODE) dwGold = id;
        ASSERT_NE(dwGold, 0u);
        CMsgBuilder pick(TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN, 5001);
        pick.U16(uint16_t(dwGold)).U8(0).U16(GOLD_ITEM_CODE);
        ASSERT_EQ(g_pNetClient->PostPacket(pick.Data(), pick.Size()), 1);
        // The entry goes only through DestroyLandItem, so its absence shows that the server's
        // answer came back and was handled.
        ASSERT_TRUE(road.RunUntil([&] { return world.m_Items.count(dwGold) == 0; }));
        // Read inside the block, while the road still owns the server and its log.
        for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    }
    // The road is closed by now, and the handlers must not keep a pointer to a local that is about
    // to end.
    SetObjectUpdateWorld(nullptr);
    SetOwnCharacterWorld(nullptr);
}
