/*
 * Builds a small actor environment before each test and takes it down afterwards. SetUp writes
 * model files to a temporary directory, loads a monster table that names them and points the
 * globals at the fixture's own members, so a test can inspect the same objects the code under test
 * works on. Tests bring in monsters with Spawn, move time with RunUntil and read the outcome from
 * the cells or from the two spy lists, which record calls instead of starting effects. TearDown
 * empties the object manager while the globals are still set, then clears them in reverse order.
 */
#pragma once
// A small world for monster and NPC tests: the sample models and configuration (plus kinds made
// for the tests), a 20 x 20 cell grid, the object manager, the view range, the own player, a
// damage list and recording effect lists, all under a frame time the test moves by hand.

#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "platform/files.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "tests/support/tempdir.h"
#include "tests/world/map/map_fixture.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/nfc_writer.h"
#include "tools/writers/textfile.h"
#include "world/items/Damage.h"
#include "world/map/ViewRange.h"
#include "world/objects/Monster.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

struct MonsterEffectCall {
    uint16_t wCode;
    uint32_t dwCaster, dwTarget;
    uint16_t wP1, wP2, wP3;
    int nP4, nP5;
    // Lets a test compare a whole recorded call, or a list of them, with one expectation.
    bool operator==(const MonsterEffectCall&) const = default;
};

class SpyMonsterEffects : public CMonsterEffectList {
public:
    void Add(uint16_t wCode, CGameObject* pCaster, uint32_t dwCasterId, uint32_t dwTargetId, uint16_t wP1, uint16_t wP2,
             uint16_t wP3, int nP4, int nP5) override
    {
        // Calls without a caster object are left out of the record, even if they carry a caster
        // id.
        if (pCaster) m_Calls.push_back({wCode, dwCasterId, dwTargetId, wP1, wP2, wP3, nP4, nP5});
    }
    std::vector<uint16_t> Codes() const
    {
        std::vector<uint16_t> codes;
        for (const MonsterEffectCall& c : m_Calls) codes.push_back(c.wCode);
        return codes;
    }
    std::vector<MonsterEffectCall> m_Calls;
};

struct PointEffectCall {
    uint16_t wType;
    float fX, fHeight, fZ;
    uint16_t wP1, wP2;
};

class SpyPointEffects : public CPointEffectList {
public:
    // Reports success with 1 and drops the last two arguments, so a test cannot check those.
    int Add(uint16_t wType, float fX, float fHeight, float fZ, uint16_t wP1, uint16_t wP2, uint32_t, uint32_t) override
    {
        m_Calls.push_back({wType, fX, fHeight, fZ, wP1, wP2});
        return 1;
    }
    std::vector<uint16_t> Types() const
    {
        std::vector<uint16_t> types;
        for (const PointEffectCall& c : m_Calls) types.push_back(c.wType);
        return types;
    }
    std::vector<PointEffectCall> m_Calls;
};

// Monster kinds: 0 the sample spore, 1 the large golem, 2 "Bare" (a model without clips), 3
// "Quick" (four frames in 2 ms), every further kind up to 72 a spore.
constexpr int KIND_SPORE = 0, KIND_GOLEM = 1, KIND_BARE = 2, KIND_QUICK = 3, KIND_COUNT = 73;

class ActorWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(modelfiles::WriteSampleModels(m_Dir.Path()));
        // One bone and one box part but no clip, for the case of a monster that has nothing to
        // play.
        modelfiles::Mon bare;
        bare.mesh.runWords.assign(1, 0);
        bare.mesh.bones = {modelfiles::Identity()};
        bare.mesh.parts = {modelfiles::BoxPart(0, 50, 0, 20, 50, 20, 0)};
        bare.dims = {20, 20, 0, 100, 30};
        ASSERT_TRUE(WriteBinaryFile(m_Dir / "Monster/Bare.mon", modelfiles::WriteMon(bare)));
        modelfiles::Mon quick = bare;
        modelfiles::Clip clip;
        // Four frames in 2 ms is far shorter than the 20 ms steps of RunUntil, so one update can
        // pass the end of the clip.
        clip.duration = 2;
        clip.boneCount = 1;
        clip.frames.assign(4, {modelfiles::Identity()});
        quick.clips = {clip};
        ASSERT_TRUE(WriteBinaryFile(m_Dir / "Monster/Quick.mon", modelfiles::WriteMon(quick)));
        FlushPathCache();

        McnData kinds = SampleExtraMcn();
        McnMonster spore = kinds.monsters[0];
        // Resizing keeps the sample's own rows and fills the rest with copies of row 0; kinds 2
        // and 3 then get their own models.
        kinds.monsters.resize(KIND_COUNT, spore);
        kinds.monsters[KIND_BARE].model = "Bare";
        kinds.monsters[KIND_QUICK].model = "Quick";
        ASSERT_EQ(m_Config.LoadExtra(BuildExtraMcn(kinds)), 1);
        g_pConfig = &m_Config;
        g_pObjectManager = &m_Objects;
        // Comes after the model files are written and the configuration is in place, since the
        // kinds name the models.
        m_Objects.LoadModels();
        FillTerrain(m_Terrain, 40, 40);
        g_pTerrain = &m_Terrain;
        g_pViewRange = &m_View;
        m_Me.m_dwObjectId = 999;
        m_Me.SetCell(10, 10);
        m_Me.SetPosition(CellCenterX(10), CellCenterZ(10), 0);
        g_pMyPlayer = &m_Me;
        g_pMonsterEffectList = &m_MonsterEffects;
        g_pPointEffectList = &m_PointEffects;
        g_pDamageManager = &m_Damage;
        g_dwFrameTime = 100000;
    }
    void TearDown() override
    {
        // The objects go first, while the terrain and the other globals are still there. Leaving
        // this to the destructors would be too late: m_Terrain is declared after m_Objects and so
        // is destroyed before it.
        m_Objects.ClearMonsters();
        m_Objects.ClearNpcs();
        m_Objects.ClearPlayers();
        g_pDamageManager = nullptr;
        g_pPointEffectList = nullptr;
        g_pMonsterEffectList = nullptr;
        g_pMyPlayer = nullptr;
        g_pViewRange = nullptr;
        g_pTerrain = nullptr;
        g_pObjectManager = nullptr;
        g_pConfig = nullptr;
        g_dwFrameTime = 0;
    }
    // The returned pointer belongs to the object manager and must not be used after the monster is
    // removed.
    CMonster* Spawn(int32_t nId, int x, int y, int nKind = KIND_SPORE, int nGrade = 0)
    {
        m_Objects.CreateMonster(nId, x, y, uint8_t(nKind), 1, 1, nGrade, 0);
        return m_Objects.FindMonster(nId);
    }
    uint8_t Occupancy(int x, int y) { return m_Terrain.GetCell(x, y).m_bOccupancy; }
    void Forget()
    {
        m_MonsterEffects.m_Calls.clear();
        m_PointEffects.m_Calls.clear();
    }
    // Frames every 20 ms up to dwUntil (absolute).
    void RunUntil(CGameObject& o, DWORD dwUntil)
    {
        // The last step is cut to end exactly on dwUntil: from 100000 to 100050 the updates run at
        // 100020, 100040 and 100050. A time already reached gives no update.
        while (g_dwFrameTime < dwUntil) {
            g_dwFrameTime = std::min<DWORD>(g_dwFrameTime + 20, dwUntil);
            o.Update();
        }
    }

    // Declared first and therefore destroyed last, after the members that loaded files from it.
    CTempDir m_Dir{true};
    CConfig m_Config;
    CObjectManager m_Objects;
    CTerrain m_Terrain;
    CViewRange m_View;
    CMyPlayer m_Me;
    SpyMonsterEffects m_MonsterEffects;
    SpyPointEffects m_PointEffects;
    CDamageManager m_Damage;
};
