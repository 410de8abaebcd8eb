// The program's world behind the object updates: the own character's placement and paths applied
// to the real objects of the object manager.

#include "net/characterdata.h"
#include "net/msgcatalogue.h"
#include "net/objectupdate.h"
#include "shell/app/NetHost.h"
#include "shell/config/accountinfo.h"
#include "shell/gfx/Mouse.h"
#include "shell/scenes/GameScene.h"
#include "tests/world/objects/actor_fixture.h"
#include "tools/writers/worldmsg_writer.h"
#include "world/map/PathFinder.h"

// The fixture installs the shell's world host on top of the base class's world and points the
// program's globals at its own members. A message given to Feed runs through the receiver, and its
// effect is then read from m_Me, m_Objects, the scene and the account.
class WorldHostTest : public ActorWorld {
protected:
    void SetUp() override
    {
        ActorWorld::SetUp();
        InstallShellWorldHost();
        g_pAccountInfo = &m_Account;
        g_pPathFinder = &m_Paths;
        // The grid takes the terrain's size so that the path finder and the map agree on which
        // tiles exist.
        m_Paths.SetGridSize(m_Terrain.m_nCellWidth, m_Terrain.m_nCellHeight);
        g_pGameScene = &m_Scene;
        m_Me.m_Values.sHpMax = 80;
        // 30 of 80 tells the outcomes apart: a kept value stays 30, a dead character has 0 and a
        // refilled one has 80.
        m_Me.m_Values.sHp = 30;
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, which die with it, so they and both world
        // hooks are cleared before the base class takes its world down.
        g_pGameScene = nullptr;
        g_pPathFinder = nullptr;
        g_pAccountInfo = nullptr;
        SetObjectUpdateWorld(nullptr);
        SetOwnCharacterWorld(nullptr);
        ActorWorld::TearDown();
    }
    void Feed(const std::vector<worldmsg::Bytes>& subs)
    {
        // All parts go into one payload, so a test can send an appearance and the move that
        // depends on it as a single message.
        const worldmsg::Bytes payload = worldmsg::Bundle(subs);
        Receive_TS_ObjectUpdate(payload.data(), int(payload.size()));
    }
    CAccountInfo m_Account;
    CPathFinder m_Paths;
    CGameScene m_Scene;
};

TEST_F(WorldHostTest, TheFirstPlacementIsAliveAndASecondOneOnlyLogged)
{
    ASSERT_EQ(m_Account.m_byWorldEntryPhase, 255);
    Feed({worldmsg::OwnAppear(999, 12, 14, 0, 0)});
    EXPECT_EQ(m_Me.m_nTileX, 12);
    EXPECT_EQ(m_Me.m_nTileY, 14);
    EXPECT_NE(m_Me.m_bMotion, ACTION_DEATH);
    EXPECT_EQ(m_Me.m_Values.sHp, 30);
    EXPECT_EQ(m_Account.m_byWorldEntryPhase, 0);
    Feed({worldmsg::OwnAppear(999, 3, 3, 0, 0)});
    EXPECT_EQ(m_Me.m_nTileX, 12) << "phase 0: only logged";
    // Outside the map: the tile is kept, nothing outside the grid is touched.
    m_Account.m_byWorldEntryPhase = 1;
    Feed({worldmsg::OwnAppear(999, 500, 3, 0, 0)});
    EXPECT_EQ(m_Me.m_nTileX, 12);
}

TEST_F(WorldHostTest, APlacementAfterDeathIsDeadUnlessTheCharacterReturnedToTown)
{
    m_Scene.m_dwStateWord2 |= SCENE_STATE_DEATH_BIT;  // the own character died
    m_Account.m_byWorldEntryPhase = 1;                 // a map change while dead
    Feed({worldmsg::OwnAppear(999, 5, 5, 0, 0)});
    EXPECT_EQ(m_Me.m_bMotion, ACTION_DEATH);
    EXPECT_EQ(m_Me.m_Values.sHp, 0);

    // Setting the bit again makes this half start from a dead character, whatever the first
    // placement left behind.
    m_Scene.m_dwStateWord2 |= SCENE_STATE_DEATH_BIT;
    m_Account.m_byWorldEntryPhase = 2;  // the resurrection window's return to town
    Feed({worldmsg::OwnAppear(999, 6, 6, 0, 0)});
    EXPECT_NE(m_Me.m_bMotion, ACTION_DEATH);
    EXPECT_EQ(m_Me.m_Values.sHp, 80) << "refilled by the return to town";
    EXPECT_EQ(m_Scene.m_dwStateWord & SCENE_STATE_DEATH_BIT, 0u);
    EXPECT_EQ(m_Scene.m_dwStateWord2 & SCENE_STATE_DEATH_BIT, 0u);
}

TEST_F(WorldHostTest, PathsStartWithTheWayToTheirStartTile)
{
    Spawn(500, 5, 5);
    // The monster stands at x 5 and the path starts at x 7, so steps to 6 and 7 come first; the
    // two steps sent then lead to 8 and 9.
    Feed({worldmsg::MonsterMove(500, 7, 5, {6, 6})});
    CMonster* m = m_Objects.FindMonster(500);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->m_StepList.GetCount(), 4) << "two steps to the start, then the two sent";
    EXPECT_EQ(m->m_StepList.GetAt(1)->m_sX, 7);
    EXPECT_EQ(m->m_StepList.GetAt(3)->m_sX, 9);

    worldmsg::PlayerLook look;
    look.name = "Walker";
    look.items = {{2, 9}};  // an accessory: no item table needed
    // The path starts on the tile where the player appears, so no lead-in is added and the list
    // holds just the three steps sent.
    Feed({worldmsg::UserAppear(600, 2, 2, look), worldmsg::PlayerMove(600, 2, 2, {4, 4, 4}, true)});
    CGameObject* p = m_Objects.FindPlayer(600);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_StepList.GetCount(), 3);
    EXPECT_TRUE(p->m_wState & GOSTATE_RUNNING);
    EXPECT_EQ(static_cast<CPlayer*>(p)->m_abEquipped[9], 1);
    Feed({worldmsg::UserLogout(600)});
    EXPECT_EQ(m_Objects.FindPlayer(600), nullptr);
}
