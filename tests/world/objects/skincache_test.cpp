// Skinning of a 2-bone fixture against vertices worked out by hand, and the frame cache.

#include "world/objects/SkinCache.h"

#include "tests/support/tempdir.h"
#include "platform/files.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/textfile.h"
#include "world/items/ItemTable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class Skinning : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir / "Character");
        modelfiles::Cha cha = modelfiles::FixtureCha();
        ASSERT_TRUE(WriteBinaryFile(m_dir / "Character/Fix.cha", modelfiles::WriteCha(cha)));
        cha.clips.clear();
        ASSERT_TRUE(WriteBinaryFile(m_dir / "Character/Bare.cha", modelfiles::WriteCha(cha)));
        FlushPathCache();
        ASSERT_EQ(m_Model.Load("Character\\Fix.cha"), 1);
    }
    CTempDir m_dir{true};
    CharacterModel m_Model;
};

struct Expected {
    float x, y, z, nx, ny, nz;
};

void ExpectVertices(const std::vector<SkinVertex>& got, const std::vector<Expected>& want, int frame)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " vertex " << i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-5f);
        EXPECT_NEAR(got[i].nx, want[i].nx, 1e-5f);
        EXPECT_NEAR(got[i].ny, want[i].ny, 1e-5f);
        EXPECT_NEAR(got[i].nz, want[i].nz, 1e-5f);
        EXPECT_EQ(got[i].u2, 0.0f);
    }
}

// Bind: bone 0 identity, bone 1 moved +10 y. Frame 0 moves bone 1 by +5 x; frame 1 turns it a
// quarter about x after the bind move: (x, y, z) -> (x, -z, y).
TEST_F(Skinning, BodyVerticesFollowBindTimesClipMatrices)
{
    const std::vector<std::vector<Expected>> want = {
        {{0, 0, 0, 0, 0, 1}, {6, 10, 0, 0, 0, 1}, {5, 11, 0, 0, 1, 0}},
        {{0, 0, 0, 0, 0, 1}, {1, 0, 10, 0, -1, 0}, {0, 0, 11, 0, 0, 1}},
    };
    SkinCache cache;
    for (int f = 0; f < 2; ++f) {
        SkinRequest req;
        req.nFrame = f;
        const SkinFrame& frame = BuildSkinFrame(cache, m_Model, req);
        ExpectVertices(frame.m_Vertices[0], want[size_t(f)], f);
        EXPECT_FLOAT_EQ(frame.m_Vertices[0][1].u, 1);
        EXPECT_FALSE(cache.IsFrameMissing(f));
    }
    EXPECT_EQ(cache.m_Frames.size(), 2u);
}

// NPCs and monsters multiply the other way round: clip x bind turns bone 1 about its own origin
// first and moves it by the bind +10 y after: frame 1 gives (x, -z + 10, y).
TEST_F(Skinning, ActorBonesAreClipTimesBindAndFramesAreKeyedBySource)
{
    ActorSkinCache cache;
    int nFrame = 3;  // wraps to 1
    const ActorSkinFrame& frame = BuildActorSkinFrame(cache, m_Model, m_Model.GetClip(0), 0, nFrame);
    EXPECT_EQ(nFrame, 1);
    ASSERT_EQ(frame.m_Parts.size(), 1u);
    ExpectVertices(frame.m_Parts[0], {{0, 0, 0, 0, 0, 1}, {1, 10, 0, 0, -1, 0}, {0, 10, 1, 0, 0, 1}}, 1);
    nFrame = 0;  // a pure move commutes: the same as the player's
    ExpectVertices(BuildActorSkinFrame(cache, m_Model, m_Model.GetClip(0), 0, nFrame).m_Parts[0],
                   {{0, 0, 0, 0, 0, 1}, {6, 10, 0, 0, 0, 1}, {5, 11, 0, 0, 1, 0}}, 0);
    EXPECT_NE(cache.GetFrame(0, 1), nullptr);
    // Frames of another key (another motion or model) are never handed out for this one.
    EXPECT_EQ(cache.GetFrame(0x100, 1), nullptr);
    EXPECT_TRUE(cache.IsFrameMissing(0x100, 0));
    cache.SelectAnimation(0);
    EXPECT_FALSE(cache.IsFrameMissing(0, 0));
    cache.SelectAnimation(2);
    EXPECT_TRUE(cache.m_Frames.empty());
    // No clip: the bind pose as one frame.
    nFrame = 7;
    ExpectVertices(BuildActorSkinFrame(cache, m_Model, nullptr, 2, nFrame).m_Parts[0],
                   {{0, 0, 0, 0, 0, 1}, {1, 10, 0, 0, 0, 1}, {0, 11, 0, 0, 1, 0}}, 0);
    EXPECT_EQ(nFrame, 0);
}

TEST_F(Skinning, MissingAnimationsAndFramesFallBackSafely)
{
    SkinCache cache;
    SkinRequest req;
    req.nAnimation = 7;  // the model has only clip 0
    req.nFrame = 5;
    BuildSkinFrame(cache, m_Model, req);
    EXPECT_EQ(req.nAnimation, 0);
    EXPECT_EQ(req.nFrame, 1);
    EXPECT_TRUE(cache.IsFrameMissing(0));
    EXPECT_FALSE(cache.IsFrameMissing(1));
    EXPECT_TRUE(cache.IsFrameMissing(2));

    cache.SelectAnimation(0);
    EXPECT_TRUE(cache.HasFrames());
    cache.SelectAnimation(3);
    EXPECT_FALSE(cache.HasFrames());

    // Without clips the bind pose stands as one frame: no division by zero.
    CharacterModel bare;
    ASSERT_EQ(bare.Load("Character\\Bare.cha"), 1);
    SkinRequest bind;
    bind.nAnimation = 4;
    bind.nFrame = 9;
    const SkinFrame& frame = BuildSkinFrame(cache, bare, bind);
    EXPECT_EQ(bind.nAnimation, 0);
    EXPECT_EQ(bind.nFrame, 0);
    ExpectVertices(frame.m_Vertices[0], {{0, 0, 0, 0, 0, 1}, {1, 10, 0, 0, 0, 1}, {0, 11, 0, 0, 1, 0}}, 0);
}

TEST_F(Skinning, WornArmourReplacesTheBodyPartOfItsSlot)
{
    ItemModel armour;
    ItemMeshPart part;
    part.m_Vertices = {{2, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}};
    part.m_Bones = {1, 9};  // bone 9 is not the character's: the vertex stays put
    armour.m_Parts = {part};

    SkinCache cache;
    SkinRequest req;
    req.apArmour[0] = &armour;
    const SkinFrame& worn = BuildSkinFrame(cache, m_Model, req);
    EXPECT_TRUE(worn.m_Vertices[0].empty());
    ExpectVertices(worn.m_Vertices[SKIN_ARMOUR_ENTRY], {{7, 10, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0}}, 0);
    EXPECT_TRUE(worn.m_Vertices[5].empty());

    // Taken off: once the cache is dropped the body part shows again.
    cache.Free();
    req.apArmour[0] = nullptr;
    const SkinFrame& bare = BuildSkinFrame(cache, m_Model, req);
    EXPECT_EQ(bare.m_Vertices[0].size(), 3u);
    EXPECT_TRUE(bare.m_Vertices[SKIN_ARMOUR_ENTRY].empty());
}

}  // namespace
