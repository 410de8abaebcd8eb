// The object manager's model tables: character models at start-up, reference-counted NPC and
// monster models, and the dimensions objects take from them.

#include "world/objects/ObjectManager.h"

#include "platform/files.h"
#include "shell/config/config.h"
#include "tests/support/tempdir.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/model_writers.h"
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
