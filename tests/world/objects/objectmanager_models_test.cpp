// The object manager's model tables: character models at start-up, reference-counted NPC and
// monster models, and the dimensions objects take from them.

#include "world/objects/ObjectManager.h"

#include "platform/files.h"
#include "shell/config/config.h"
#include "tests/support/tempdir.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/nfc_writer.h"
#include "world/objects/GameObject.h"
#include "world/objects/Npc.h"
#include "world/objects/WorldObject.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ObjectManagerModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_Config.LoadExtra(BuildExtraMcn(SampleExtraMcn())), 1);
        g_pConfig = &m_Config;
        ASSERT_TRUE(modelfiles::WriteSampleModels(m_dir.Path()));
        FlushPathCache();
    }
    void TearDown() override { g_pConfig = nullptr; }
    void Remove(const std::string& rel)
    {
        std::filesystem::remove(m_dir / rel);
        FlushPathCache();
    }
    CTempDir m_dir{true};
    CConfig m_Config;
    CObjectManager m_Objects;
};

TEST_F(ObjectManagerModels, CharacterModelsAndHitFramesLoadAtStartUp)
{
    ASSERT_EQ(m_Objects.LoadModels(), 1);
    ASSERT_EQ(m_Objects.m_CharacterModels.size(), 9u);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m_Objects.GetCharacterModel(k)->GetPartCount(), 5) << k;
    EXPECT_EQ(m_Objects.GetCharacterModel(9), nullptr);
    EXPECT_NE(m_Objects.m_HitFrames.GetRow(5, 3), nullptr);
    float d[MODEL_DIMENSION_COUNT];
    ASSERT_EQ(m_Objects.GetModelDimensions(OT_OTHER_PLAYER, 2, d), 1);
    EXPECT_FLOAT_EQ(d[3], 180);
    EXPECT_EQ(m_Objects.GetModelDimensions(OT_OTHER_PLAYER, 9, d), 0);

    // Without "AniHit.htf" the result is 0 but the characters are there.
    Remove("Character/AniHit.htf");
    EXPECT_EQ(m_Objects.LoadModels(), 0);
    EXPECT_EQ(m_Objects.GetCharacterModel(0)->GetPartCount(), 5);
}

TEST_F(ObjectManagerModels, MonsterAndNpcModelsLoadOnceAndGoWithTheirLastObject)
{
    m_Objects.LoadModels();
    float d[MODEL_DIMENSION_COUNT];
    MonsterModel* pFirst = m_Objects.AcquireMonsterModel(1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->IsLoaded());
    ASSERT_EQ(m_Objects.GetModelDimensions(OT_MONSTER, 1, d), 1);
    EXPECT_FLOAT_EQ(d[3], 260);  // the large sample monster
    // The second of the kind does not read the file again.
    Remove("Monster/Golem.mon");
    EXPECT_EQ(m_Objects.AcquireMonsterModel(1), pFirst);
    EXPECT_EQ(pFirst->m_sRefCount, 2);
    m_Objects.ReleaseMonsterModel(1);
    EXPECT_TRUE(pFirst->IsLoaded());
    m_Objects.ReleaseMonsterModel(1);
    EXPECT_FALSE(pFirst->IsLoaded());
    m_Objects.ReleaseMonsterModel(1);  // a third release does nothing
    EXPECT_EQ(pFirst->m_sRefCount, 0);
    // Now the file is read again; missing, the record stays empty but counted.
    EXPECT_EQ(m_Objects.AcquireMonsterModel(1), pFirst);
    EXPECT_FALSE(pFirst->IsLoaded());
    EXPECT_EQ(pFirst->m_sRefCount, 1);

    NpcModel* pNpc = m_Objects.AcquireNpcModel(0);
    ASSERT_NE(pNpc, nullptr);
    EXPECT_EQ(pNpc->GetPartCount(), 5);
    m_Objects.ReleaseNpcModel(0);
    m_Objects.ReleaseNpcModel(0);
    EXPECT_EQ(pNpc->m_nRefCount, 0);
    EXPECT_FALSE(pNpc->IsLoaded());

    for (int kind : {-1, 2, 300}) {
        EXPECT_EQ(m_Objects.AcquireMonsterModel(kind), nullptr) << kind;
        EXPECT_EQ(m_Objects.AcquireNpcModel(kind), nullptr) << kind;
        m_Objects.ReleaseMonsterModel(kind);
        m_Objects.ReleaseNpcModel(kind);
    }
}

}  // namespace

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<NfcNpc> TwoNpcs()
{
    NfcNpc smith;
    smith.kind = 0x0101;  // the object takes the low byte
    smith.dialogImage = 4;
    smith.value1 = 7;
    smith.pageValues = {-1, 2, 3};
    smith.menuCodes = {1, 5};
    smith.name = std::string(21, 'S');  // fills its field
    smith.greeting = "Welcome";
    smith.pages[1] = {{3, 17, 5}, {1, 2, 1}};
    NfcNpc banker;
    banker.name = "Banker";
    return {smith, banker};
}

TEST(NpcTable, EntriesAreReadBoundedAndNpcsNeedATableIndex)
{
    CObjectManager objects;
    g_pObjectManager = &objects;  // the NPC reads its entry through it
    EXPECT_EQ(objects.CreateNpc(100, 1, 1, 0), 0);  // no table yet
    ASSERT_EQ(objects.ReadNpcTable(BuildNfc(TwoNpcs())), 1);
    const NpcTableEntry* pSmith = objects.GetNpcTableEntry(0);
    ASSERT_NE(pSmith, nullptr);
    EXPECT_EQ(pSmith->wKind, 0x0101);
    EXPECT_EQ(pSmith->bDialogImage, 4);
    EXPECT_EQ(pSmith->bValue1, 7);
    EXPECT_EQ(pSmith->acPageValues[0], -1);
    EXPECT_EQ(pSmith->MenuCodes, (std::vector<uint8_t>{1, 5}));
    EXPECT_EQ(std::string(pSmith->szName), std::string(21, 'S'));
    EXPECT_STREQ(pSmith->szGreeting, "Welcome");
    ASSERT_EQ(pSmith->ShopPages[1].size(), 2u);
    EXPECT_EQ(pSmith->ShopPages[1][0].wCode, 3 | (17 << 6));
    EXPECT_EQ(pSmith->ShopPages[1][0].bCount, 5);
    EXPECT_STREQ(objects.GetNpcTableEntry(1)->szName, "Banker");

    for (int bad : {-1, 2, 255}) EXPECT_EQ(objects.CreateNpc(100, 1, 1, bad), 0) << bad;
    EXPECT_EQ(objects.GetNpcCount(), 0);
    ASSERT_EQ(objects.CreateNpc(100, 3, 4, 0), 1);
    CGameObject* pNpc = objects.FindNpc(100);
    ASSERT_NE(pNpc, nullptr);
    EXPECT_EQ(pNpc->m_bKind, 1);
    // Announced again while queued for removal: the same NPC stays, no second one.
    pNpc->m_bRemoveMark = 1;
    EXPECT_EQ(objects.CreateNpc(100, 3, 4, 1), 0);
    EXPECT_EQ(pNpc->m_bRemoveMark, 0);
    EXPECT_EQ(objects.GetNpcCount(), 1);

    // Damaged: no table at all, and creation refused again.
    Bytes cut = BuildNfc(TwoNpcs());
    cut.resize(cut.size() - 1);
    EXPECT_EQ(objects.ReadNpcTable(cut), 0);
    EXPECT_EQ(objects.GetNpcTableEntry(0), nullptr);
    EXPECT_EQ(objects.CreateNpc(101, 1, 1, 0), 0);

    // The sample map's table, by the map's base name.
    CTempDir dir(true);
    ASSERT_TRUE(WriteSampleNpcTables(dir.Path()));
    FlushPathCache();
    ASSERT_EQ(objects.LoadNpcTable("Fsf1"), 1);
    EXPECT_EQ(objects.GetNpcTableEntry(1)->wKind, 1);
    EXPECT_EQ(objects.LoadNpcTable("Nowhere"), 0);
    EXPECT_EQ(objects.GetNpcTableEntry(0), nullptr);
    objects.ClearNpcs();
    g_pObjectManager = nullptr;
}

}  // namespace
