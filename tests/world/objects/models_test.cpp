// Character, NPC and monster model files against their writers, and the refusal of damaged ones.

#include "world/objects/CharacterModel.h"
#include "world/objects/MonsterModel.h"

#include "platform/files.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tests/support/tempdir.h"
#include "tools/writers/model_writers.h"
#include "tools/writers/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace modelfiles;

namespace {

// Checks the model loaders by round trip: a fixture is built in memory, turned into bytes by a
// writer, put in a temporary directory and loaded back, and the loaded fields are compared with
// the fixture. The damage tests change the fixture before writing or the bytes after it, and
// expect Load to return 0 and leave nothing behind. Tests share the directory and the path cache,
// so a file written or removed has to be followed by FlushPathCache before the next Load. Put does
// both steps; code that touches the directory directly must flush by itself.
class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* d : {"Character", "NPC", "Monster"}) std::filesystem::create_directories(m_dir / d);
        FlushPathCache();
    }
    void Put(const std::string& rel, const Bytes& data)
    {
        // A failed ASSERT returns from Put alone, so the calling test is marked as failed but
        // still runs on to its Load.
        ASSERT_TRUE(WriteBinaryFile(m_dir / rel, data));
        FlushPathCache();
    }
    CTempDir m_dir{true};
};

void ExpectMatrix(const D3DMATRIX& got, const Matrix& want)
{
    // Reads the sixteen floats in memory order from _11 on, row by row, so want must be flat in
    // the same order: element 5 is _22.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&got._11)[i], want[size_t(i)]) << "element " << i;
}

TEST_F(ModelFiles, CharacterAndNpcModelsReadEveryBlockOfTheFixture)
{
    const Cha cha = FixtureCha();
    Put("Character/Fix.cha", WriteCha(cha));
    Put("NPC/Fix.npc", WriteCha(cha));
    CharacterModel character;
    NpcModel npc;
    ASSERT_EQ(character.Load("Character\\Fix.cha"), 1);
    // The name differs from the written one in case and separator, so this load also depends on
    // the lookup accepting both.
    ASSERT_EQ(npc.Load("NPC\\fix.NPC"), 1);
    for (const CharacterModel* m : {static_cast<const CharacterModel*>(&character), static_cast<const CharacterModel*>(&npc)}) {
        EXPECT_FLOAT_EQ(m->m_afDimensions[3], 180);
        EXPECT_EQ(m->m_dwTextureWidth, 4u);
        ASSERT_EQ(m->GetBoneCount(), 2);
        ExpectMatrix(m->m_Bones[1], cha.mesh.bones[1]);
        ASSERT_EQ(m->GetPartCount(), 1);
        const MeshPart& part = m->m_Parts[0];
        ASSERT_EQ(part.GetVertexCount(), 3);
        EXPECT_FLOAT_EQ(part.m_Vertices[2].y, 1);
        EXPECT_FLOAT_EQ(part.m_Vertices[1].u, 1);
        // One bone index per vertex: vertex 0 hangs on bone 0, vertices 1 and 2 on bone 1.
        EXPECT_EQ(part.m_Bones, (std::vector<uint8_t>{0, 1, 1}));
        EXPECT_EQ(part.m_Indices, (std::vector<uint16_t>{0, 1, 2}));
        const AnimationClip* clip = m->GetClip(0);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->m_bFrameCount, 2);
        EXPECT_EQ(clip->m_bBoneCount, 2);
        EXPECT_EQ(clip->m_dwDuration, 800u);
        EXPECT_EQ(clip->m_sSoundId, -1);
        ExpectMatrix(clip->GetFrame(1)[1], cha.clips[0].frames[1][1]);
        // Slot 1 is inside the table but empty, -1 is outside it; both give null, so callers need
        // a single check.
        EXPECT_EQ(m->GetClip(1), nullptr);
        EXPECT_EQ(m->GetClip(-1), nullptr);
    }
}

TEST_F(ModelFiles, ClipSlotsOutsideTheTableAreReadAndDropped)
{
    Cha cha = FixtureCha();
    Clip c = cha.clips[0];
    cha.clips.clear();
    // Slots to be dropped stand before slots to be kept. A reader that skipped 111 or 255 without
    // consuming its frames would misread the clip after it. The duration tells the clips apart:
    // slot 110 gets 1000 + 110 = 1110.
    for (uint8_t slot : {111, 110, 255, 5}) {
        c.slot = slot;
        c.duration = 1000u + slot;
        cha.clips.push_back(c);
    }
    Put("Character/Slots.cha", WriteCha(cha));
    CharacterModel m;
    ASSERT_EQ(m.Load("Character\\Slots.cha"), 1);
    ASSERT_NE(m.GetClip(110), nullptr);
    EXPECT_EQ(m.GetClip(110)->m_dwDuration, 1110u);
    ASSERT_NE(m.GetClip(5), nullptr);  // read after the dropped ones
    EXPECT_EQ(m.GetClip(111), nullptr);
    // Sweeps the table to show that a dropped clip did not land in another slot, for example by
    // clamping 255.
    for (int s = 0; s < CHARACTER_CLIP_SLOTS; ++s)
        if (s != 5 && s != 110) {
            EXPECT_EQ(m.GetClip(s), nullptr) << s;
        }

    // A monster keeps 10 clips and 10 special models.
    Mon mon;
    mon.mesh = cha.mesh;
    for (uint8_t slot : {10, 9}) {
        c.slot = slot;
        mon.clips.push_back(c);
    }
    // Slot 10 is one past the last special and is dropped, yet m_bSpecialCount below is still 2:
    // it counts the entries in the file, not the ones kept.
    mon.specials = {{10, 0, "Lost"}, {3, 7, "Kept"}};
    Put("Monster/Slots.mon", WriteMon(mon));
    MonsterModel monster;
    ASSERT_EQ(monster.Load("Monster\\Slots.mon"), 1);
    EXPECT_NE(monster.GetClip(9), nullptr);
    EXPECT_EQ(monster.GetClip(10), nullptr);
    EXPECT_STREQ(monster.m_Specials[3].m_szName, "Kept");
    EXPECT_EQ(monster.m_Specials[3].m_bValue, 7);
    EXPECT_EQ(monster.m_bSpecialCount, 2);
}

TEST_F(ModelFiles, AModelWithoutClipsLoads)
{
    Cha cha = FixtureCha();
    cha.clips.clear();
    Put("Character/Bare.cha", WriteCha(cha));
    CharacterModel m;
    ASSERT_EQ(m.Load("Character\\Bare.cha"), 1);
    EXPECT_EQ(m.GetPartCount(), 1);
    EXPECT_EQ(m.GetClip(0), nullptr);
}

// Each case damages the fixture in one way; the loader refuses the file and keeps nothing.
TEST_F(ModelFiles, DamagedCharacterFilesAreRefused)
{
    // The first two cases use the smallest bad value: two bones allow 0 and 1, so 2 is refused;
    // three vertices allow 0 to 2, so 3 is refused.
    const std::vector<std::pair<const char*, std::function<void(Cha&)>>> cases = {
        {"vertex bone beyond the bones", [](Cha& c) { c.mesh.parts[0].bones[2] = 2; }},
        {"index beyond the vertices", [](Cha& c) { c.mesh.parts[0].indices[1] = 3; }},
        {"clip naming more bones than the model", [](Cha& c) {
             // The frames grow along with the count, so the data stays complete and the refusal
             // has to come from comparing 3 with the model's two bones.
             c.clips[0].boneCount = 3;
             for (auto& f : c.clips[0].frames) f.push_back(Identity());
         }},
        {"clip frames beyond the file", [](Cha& c) { c.clips[0].boneCount = 200; }},
    };
    for (const auto& [name, damage] : cases) {
        // A fresh fixture per case keeps one damage from hiding the next.
        Cha cha = FixtureCha();
        damage(cha);
        Put("Character/Bad.cha", WriteCha(cha));
        CharacterModel m;
        EXPECT_EQ(m.Load("Character\\Bad.cha"), 0) << name;
        EXPECT_FALSE(m.IsLoaded()) << name;
        EXPECT_EQ(m.GetClip(0), nullptr) << name;
    }

    // Cut anywhere, the file is refused; a part count far beyond the file allocates nothing.
    const Bytes whole = WriteCha(FixtureCha());
    // 3 ends inside the five-byte header, and the last cut loses a single byte, so even a nearly
    // whole file must fail.
    for (size_t cut : {size_t(3), size_t(20), size_t(60), whole.size() / 2, whole.size() - 1}) {
        Put("Character/Cut.cha", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
        CharacterModel m;
        EXPECT_EQ(m.Load("Character\\Cut.cha"), 0) << cut;
        EXPECT_FALSE(m.IsLoaded()) << cut;
    }
    Bytes huge = whole;
    // Header, texture block, dimensions, bone count and two bind matrices come before the part count.
    const size_t partCountAt = 5 + 12 + FixtureCha().mesh.runWords.size() * 2 + 20 + 1 + 2 * 64;
    // The offset is 166 plus two bytes per run word. The assertion keeps the writes below inside
    // the buffer should the fixture shrink.
    ASSERT_LT(partCountAt + 4, huge.size());
    // Four 0xFF bytes give the largest unsigned count, or -1 if read as signed, whatever the byte
    // order.
    for (int i = 0; i < 4; ++i) huge[partCountAt + size_t(i)] = 0xFF;
    Put("Character/Huge.cha", huge);
    CharacterModel m;
    EXPECT_EQ(m.Load("Character\\Huge.cha"), 0);
    EXPECT_EQ(m.Load("Character\\Missing.cha"), 0);
}

TEST_F(ModelFiles, MonsterVariantsLoadOnDemandByTheirNames)
{
    const Cha body = FixtureCha();
    const std::string longName(21, 'n');  // fills its field without a terminator
    Mon mon;
    mon.mesh = body.mesh;
    mon.dims = body.dims;
    mon.blended = 1;
    mon.list = {4, 5, 6};
    mon.clips = body.clips;
    mon.deathNames = {"Die1", longName};
    mon.specials = {{2, 9, "Spe1"}, {4, 0, "Absent"}};
    Put("Monster/Beast.mon", WriteMon(mon));
    Die die{body.mesh, body.clips[0]};
    // Differs from the 800 of the body's clip, so the duration check below proves that the clip
    // came from the .die file.
    die.clip.duration = 1234;
    Put("Monster/Die1.die", WriteDie(die));
    Put("Monster/" + longName + ".die", WriteDie(die));
    Put("Monster/Spe1.spe", WriteSpe(Spe{die, {11, 12}, {1, 2, 3, 0xFFFFFFFF}}));

    MonsterModel m;
    ASSERT_EQ(m.Load("Monster\\Beast.mon"), 1);
    EXPECT_EQ(m.m_bBlended, 1);
    EXPECT_EQ(m.m_List, (std::vector<uint16_t>{4, 5, 6}));
    ASSERT_EQ(m.m_DieModels.size(), 2u);
    // The name fills its 21 bytes in the file, so the loaded copy must add its own terminator for
    // this conversion to stop in time.
    EXPECT_EQ(std::string(m.m_DieModels[1].m_szName), longName);
    // Loading the .mon file stores the variant names; the clip arrives with the variant's own
    // Load.
    EXPECT_FALSE(m.m_DieModels[0].HasClip());
    for (MonsterDieModel& d : m.m_DieModels) {
        ASSERT_EQ(d.Load(), 1) << d.m_szName;
        EXPECT_EQ(d.m_Clip.m_dwDuration, 1234u);
        EXPECT_EQ(d.m_Clip.m_bBoneCount, 2);
        EXPECT_EQ(d.GetPartCount(), 1);
    }
    // Loaded once: a later Load does not read again.
    std::filesystem::remove(m_dir / "Monster/Die1.die");
    // With the file gone and the cache flushed, a result of 1 can come only from data already
    // held.
    FlushPathCache();
    EXPECT_EQ(m.m_DieModels[0].Load(), 1);

    // One failing special makes the whole result 0, but the one in slot 2 stays loaded and usable.
    EXPECT_EQ(m.LoadSpecialModels(), 0);  // "Absent" has no file
    const MonsterSpecialModel& s = m.m_Specials[2];
    EXPECT_TRUE(s.HasClip());
    EXPECT_EQ(s.m_bValue, 9);
    EXPECT_EQ(s.m_List, (std::vector<uint16_t>{11, 12}));
    EXPECT_EQ(s.m_adwValues[3], 0xFFFFFFFFu);
    EXPECT_FALSE(m.m_Specials[4].HasClip());
    // An entry without a name has nothing to read and counts as success, so empty slots do not
    // fail a load.
    EXPECT_EQ(m.m_Specials[0].Load(), 1);  // unnamed

    m.Release();
    EXPECT_FALSE(m.IsLoaded());
    EXPECT_TRUE(m.m_DieModels.empty());
    EXPECT_FALSE(m.m_Specials[2].HasClip());
}

TEST_F(ModelFiles, AniClipsAndHitFramesAreBoundedByTheirTables)
{
    Put("Character/Wave.ani", WriteAni(FixtureCha().clips[0]));
    AnimationClip clip;
    ASSERT_EQ(clip.Load("Wave"), 1);
    EXPECT_EQ(clip.m_bFrameCount, 2);
    // A failed load also empties the clip: the frames of "Wave" are gone afterwards.
    EXPECT_EQ(clip.Load("Nothing"), 0);
    EXPECT_FALSE(clip.HasFrames());

    std::array<std::vector<HitRow>, 6> tables;
    // Row 1 holds a different bit per table, 1 << 5 = 32 in table 5, so mixed-up tables show. Row
    // 2 sets the highest and lowest bits to check that the full 32-bit mask survives.
    for (size_t k = 0; k < tables.size(); ++k) tables[k] = {{0, 0}, {1, uint32_t(1) << k}, {2, 0x80000001u}};
    Put("Character/AniHit.htf", WriteAniHit(tables));
    HitFrameTable hits;
    ASSERT_EQ(hits.Load(), 1);
    EXPECT_EQ(hits.GetRowCount(), 3);
    ASSERT_NE(hits.GetRow(5, 1), nullptr);
    EXPECT_EQ(hits.GetRow(5, 1)->dwFrameMask, 1u << 5);
    EXPECT_EQ(hits.GetRow(0, 2)->dwFrameMask, 0x80000001u);
    // Six tables of three rows make kind 6 and row 3 the first values past the end.
    for (auto [kind, anim] : {std::pair{6, 0}, {-1, 0}, {0, 3}, {0, -1}}) EXPECT_EQ(hits.GetRow(kind, anim), nullptr);

    Bytes shortFile = WriteAniHit(tables);
    shortFile.pop_back();
    // The table was filled before, so the null row that follows shows that a failed Read discards
    // the old rows too.
    EXPECT_EQ(hits.Read(shortFile), 0);
    EXPECT_EQ(hits.GetRow(0, 0), nullptr);
    std::filesystem::remove(m_dir / "Character/AniHit.htf");
    FlushPathCache();
    EXPECT_EQ(hits.Load(), 0);
}

// With a device the texture block becomes the model's texture; an oversized one is left out and
// the model is read all the same.
TEST_F(ModelFiles, TheTextureBlockIsMadeIntoTheModelTexture)
{
    // Declared before the models, so they are destroyed first, while the graphics fixture still
    // exists.
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    Cha cha = FixtureCha();
    Put("Character/Tex.cha", WriteCha(cha));
    // Only the stated width changes. The loader must still get past the texture words to find the
    // bones and parts.
    cha.mesh.texWidth = 9000;
    Put("Character/Wide.cha", WriteCha(cha));
    CharacterModel textured, wide;
    ASSERT_EQ(textured.Load("Character\\Tex.cha"), 1);
    EXPECT_NE(textured.m_pTexture, nullptr);
    ASSERT_EQ(wide.Load("Character\\Wide.cha"), 1);
    EXPECT_EQ(wide.m_pTexture, nullptr);
    textured.Release();
    EXPECT_EQ(textured.m_pTexture, nullptr);
}

TEST_F(ModelFiles, SampleModelsLoadWithTheirVariants)
{
    ASSERT_TRUE(WriteSampleModels(m_dir.Path()));
    // The sample writer bypasses Put, so the cache is flushed here.
    FlushPathCache();
    CharacterModel character;
    ASSERT_EQ(character.Load("Character\\Warrior1.cha"), 1);
    EXPECT_EQ(character.GetPartCount(), 5);
    EXPECT_NE(character.GetClip(1), nullptr);
    NpcModel npc;
    EXPECT_EQ(npc.Load("NPC\\Smith.npc"), 1);
    MonsterModel monster;
    ASSERT_EQ(monster.Load("Monster\\Spore.mon"), 1);
    ASSERT_EQ(monster.m_DieModels.size(), 1u);
    EXPECT_EQ(monster.m_DieModels[0].Load(), 1);
    // Returns 1 because the named specials of this sample have their files, unlike "Absent" above.
    EXPECT_EQ(monster.LoadSpecialModels(), 1);
    HitFrameTable hits;
    EXPECT_EQ(hits.Load(), 1);
}

}  // namespace
