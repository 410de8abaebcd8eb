/*
 * Writes an item database to disk, sometimes damages it, loads it through CItemTable and checks
 * both what the table holds and what it asked of its services. The first test pins down the values
 * of an undamaged database, and the later ones vary one thing at a time against it. The damage
 * tests rewrite the whole database for each case, so that cases do not build on each other. Most
 * tests use the fixture's recorder; the last two put the program's own services back and supply
 * the globals those rely on, which point at locals and are restored before the test ends.
 */
#include "tests/world/items/item_fixture.h"

#include "shell/core/log.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Image.h"
#include "tests/shell/audio/recordingsoundbackend.h"
#include "tests/shell/gfx/graphics_fixture.h"
#include "tools/writers/sound_tbl.h"
#include "world/items/Item.h"

#include <cstring>
#include <functional>

using itemfiles::Bytes;

TEST_F(ItemTableTest, SampleDatabaseRoundTrip)
{
    ASSERT_EQ(WriteAndLoad(), 1);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty log.
    EXPECT_TRUE(m_Services.m_Log.empty()) << m_Services.m_Log.front();

    // Indexed by category. The armour table needs all 859 records because the sets checked below
    // name pieces up to 858.
    const int records[6] = {1, 859, 1, 1, 1, 1};
    const int graphics[6] = {2, 2, 1, 1, 1, 1};
    for (int c = 0; c < ITEM_CATEGORY_COUNT; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m_Table->GetRecordCount(c), records[c]);
        ASSERT_EQ(m_Table->GetGraphicCount(c), graphics[c]);
        for (int g = 0; g < graphics[c]; ++g) EXPECT_TRUE(m_Table->GetGraphic(c, g)->m_bLoaded);
    }

    // Glow pictures through the device's BMP loader, found in the item folder; a picture named
    // again is read once and shared.
    EXPECT_EQ(m_Table->GetImageCount(), 30);
    ASSERT_EQ(m_Services.m_BmpPaths.size(), 2u);
    EXPECT_EQ(m_Services.m_BmpPaths[0], "Item\\WeaponGlow.bmp");
    EXPECT_EQ(m_Services.m_BmpPaths[1], "Item\\ArmourGlow.bmp");
    // Equal handles prove sharing, since the recorder gives a new handle for every picture it is
    // asked for. Places 0 and 14 name the same picture, 15 the other one, and places outside 0 to
    // 29 give null.
    EXPECT_EQ(m_Table->GetGlowTexture(14), m_Table->GetGlowTexture(0));
    EXPECT_NE(m_Table->GetGlowTexture(15), m_Table->GetGlowTexture(14));
    EXPECT_NE(m_Table->GetGlowTexture(29), nullptr);
    EXPECT_EQ(m_Table->GetGlowTexture(30), nullptr);
    EXPECT_EQ(m_Table->GetGlowTexture(-1), nullptr);

    // Looks of every kind.
    struct Look {
        // The expected shape of one look. Kind decides which of the parts exist: in the sample,
        // kinds 1 and 3 carry a matrix in both lists, while kinds 2 and 5 have neither matrices
        // nor variants.
        int category, index, kind, slotMask, cellW, cellH, matrices, variants, mainParts;
    };
    const Look looks[] = {
        {0, 0, 1, 0, 1, 3, 1, 1, 2}, {0, 1, 3, 0, 2, 3, 1, 1, 2}, {1, 0, 0, 32, 2, 2, 0, 6, 1},
        {1, 1, 4, 1, 2, 2, 0, 2, 2}, {2, 0, 2, 0, 1, 1, 0, 0, 1}, {3, 0, 5, 0, 1, 1, 0, 0, 1},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(testing::Message() << "kind " << l.kind);
        const ItemGraphic* g = m_Table->GetGraphic(l.category, l.index);
        EXPECT_EQ(g->m_bKind, l.kind);
        EXPECT_EQ(g->m_bSlotMask, l.slotMask);
        EXPECT_EQ(g->m_bCellWidth, l.cellW);
        EXPECT_EQ(g->m_bCellHeight, l.cellH);
        EXPECT_EQ(int(g->m_FirstMatrices.size()), l.matrices);
        EXPECT_EQ(int(g->m_SecondMatrices.size()), l.matrices);
        ASSERT_EQ(int(g->m_Variants.size()), l.variants);
        ASSERT_EQ(int(g->m_Main.m_Parts.size()), l.mainParts);
        EXPECT_NE(g->m_Main.m_pTexture, nullptr);
        // Only the variants of kinds 0 and 4 are skinned, with one bone entry for each of the
        // part's four vertices. The main model has none, whatever the kind.
        const bool skinned = l.kind == 0 || l.kind == 4;
        // Kinds 2 and 5 have no variants, so this loop does nothing for them and only the main
        // model is checked.
        for (const ItemModel& v : g->m_Variants) {
            ASSERT_FALSE(v.m_Parts.empty());
            EXPECT_EQ(v.m_Parts[0].m_Bones.size(), skinned ? 4u : 0u);
            EXPECT_EQ(v.m_Parts[0].m_Indices.size(), 6u);
        }
        EXPECT_TRUE(g->m_Main.m_Parts[0].m_Bones.empty());
        EXPECT_FLOAT_EQ(g->m_Main.m_Parts[0].m_Vertices[3].x, 10.0f);
        EXPECT_FLOAT_EQ(g->m_Main.m_Parts[0].m_Vertices[3].v2, 1.0f);
    }
    EXPECT_EQ(m_Table->GetGraphic(1, 0)->m_bExtra, 1);
    EXPECT_FLOAT_EQ(m_Table->GetGraphic(0, 0)->m_Matrices[3]._44, 1.0f);
    ASSERT_FALSE(m_Services.m_RleTextures.empty());
    EXPECT_EQ(m_Services.m_RleTextures[0].width, 4u);
    EXPECT_EQ(m_Services.m_RleTextures[0].words, 4u * (4 + 2 + 1));

    // Weapon rows arrive column by column: b2 before b1, the interval before the second value.
    const AttackItemInfo* w = m_Table->GetAttackItem(0);
    ASSERT_EQ(w->m_Rows.size(), 2u);
    EXPECT_EQ(w->m_Rows[0].m_bFlags, 2);
    EXPECT_EQ(w->m_Rows[0].m_bB1, 1);
    EXPECT_EQ(w->m_Rows[1].m_bB1, 2);
    EXPECT_EQ(w->m_Rows[0].m_bScrollDir, 3);
    EXPECT_EQ(w->m_Rows[0].m_dwScrollInterval, 40u);
    EXPECT_EQ(w->m_Rows[1].m_wGraphic, 0);

    // Armour rows follow the shape of their look.
    const ShieldItemInfo* cloak = m_Table->GetShieldItem(6);  // kind 6 wears look 0
    // The rows have no counts of their own to compare with: look 0 has six variants and a one-part
    // main model, which gives six variant rows and one main row.
    ASSERT_NE(cloak, nullptr);
    EXPECT_EQ(cloak->m_bVariantCount, 6);
    EXPECT_EQ(cloak->m_VariantRows.size(), 6u);
    EXPECT_EQ(cloak->m_MainRows.size(), 1u);
    EXPECT_EQ(cloak->m_VariantRows[5][0].m_dwScrollInterval, 50u);
    const ShieldItemInfo* helmet = m_Table->GetShieldItem(0);
    // Look 1 has two variants of two parts and a two-part main model, so each variant row and the
    // main row hold two entries.
    EXPECT_EQ(helmet->m_wGraphic, 1);
    EXPECT_EQ(helmet->m_VariantRows[1].size(), 2u);
    EXPECT_EQ(helmet->m_MainRows[1].m_wGraphic, 1);

    // Sets, by the table of pieces.
    struct SetCase {
        int piece, set;
    };
    // A set of -1 means the piece belongs to none. Set 0 is a real set, so the flag in the body
    // must come from a test for zero or more: piece 403 has set 0 and flag 1, piece 45 has set -1
    // and flag 0.
    const SetCase sets[] = {{46, 0}, {403, 0}, {405, 2}, {566, 3}, {107, 4}, {858, 11}, {0, -1}, {404 + 1, 2}, {857, 10}, {45, -1}};
    for (const SetCase& s : sets) {
        SCOPED_TRACE(s.piece);
        const ShieldItemInfo* a = m_Table->GetShieldItem(s.piece);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_sSetNumber, s.set);
        EXPECT_EQ(a->m_Body[ShieldBody::IN_SET], s.set >= 0 ? 1 : 0);
    }
    ASSERT_EQ(m_Table->GetArmourSetCount(), 12);
    EXPECT_STREQ(m_Table->GetArmourSet(0)->m_szName, Cp949("스트롱 글라디에이터").c_str());
    EXPECT_STREQ(m_Table->GetArmourSet(2)->m_szName, Cp949("워리어 2단 방어구").c_str());
    EXPECT_STREQ(m_Table->GetArmourSet(1)->m_szName, "");
    EXPECT_EQ(m_Table->GetArmourSet(2)->m_wPieces[2], 405);
    // 0xFFFF can be no piece of this table, whose last number is 858; it fills a place of the set
    // that has no piece.
    EXPECT_EQ(m_Table->GetArmourSet(11)->m_wPieces[5], 0xFFFF);
    EXPECT_EQ(m_Table->GetArmourSet(12), nullptr);

    // Materials and the three tables.
    EXPECT_FLOAT_EQ(m_Table->GetMaterial(0)->dcvDiffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(m_Table->GetMaterial(255)->dvPower, 255.0f);
    EXPECT_FLOAT_EQ(m_Table->GetMaterial(255)->dcvAmbient.b, 0.0f);
    // Material 255 is the last one, and the number after it gives null instead of reading past the
    // array.
    EXPECT_EQ(m_Table->GetMaterial(256), nullptr);
    // Level 100 is the last row: 100 * 100 * 100 + 6 is 1000006. Looking up level 101, or column
    // 30 of the defence table, gives 0 and no error.
    EXPECT_EQ(m_Table->GetExp(100, 6), 100u * 100u * 100u + 6u);
    EXPECT_EQ(m_Table->GetExp(101, 0), 0u);
    EXPECT_EQ(m_Table->GetDamage(1023, 44), 23 + 44);
    EXPECT_EQ(m_Table->GetDefence(700, 29), 0 + 58);
    EXPECT_EQ(m_Table->GetDefence(0, 30), 0);

    // The fonts: the configuration's second entry (normal weight, stroke precision,
    // non-antialiased, modern variable pitch) and 12-pixel Dotum, both Hangul.
    ASSERT_EQ(m_Services.m_Fonts.size(), 2u);
    // The order of creation matters to these checks: the name font is made first and the label
    // font second.
    const LOGFONTA& nameFont = m_Services.m_Fonts[0];
    EXPECT_STREQ(nameFont.lfFaceName, "Gulim");
    EXPECT_EQ(nameFont.lfHeight, 14);
    EXPECT_EQ(nameFont.lfWidth, 6);
    EXPECT_EQ(nameFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(nameFont.lfCharSet, HANGUL_CHARSET);
    EXPECT_EQ(nameFont.lfOutPrecision, 3);
    EXPECT_EQ(nameFont.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(nameFont.lfPitchAndFamily, 0x32);
    const LOGFONTA& labelFont = m_Services.m_Fonts[1];
    EXPECT_STREQ(labelFont.lfFaceName, Cp949("돋움").c_str());
    EXPECT_EQ(labelFont.lfHeight, 12);
    EXPECT_EQ(labelFont.lfWidth, 0);
    EXPECT_EQ(labelFont.lfWeight, 0);
    EXPECT_EQ(labelFont.lfCharSet, HANGUL_CHARSET);
    EXPECT_NE(m_Table->GetNameFont(), nullptr);
    EXPECT_NE(m_Table->GetLabelFont(), nullptr);

    // Release gives back every texture and both fonts, once.
    m_Table->Release();
    // Each recorded path or run-length texture stands for one handle, so the two sizes add up to
    // the textures made. m_nCreated would not do here, because it counts the two fonts as well.
    // Shared pictures appear once on both sides.
    EXPECT_EQ(m_Services.m_nReleased, int(m_Services.m_BmpPaths.size() + m_Services.m_RleTextures.size()));
    EXPECT_EQ(m_Services.m_nFontsDeleted, 2);
    m_Table.reset();
    g_pItemTable = nullptr;
    // Destroying a table that was already released must not delete its fonts a second time.
    EXPECT_EQ(m_Services.m_nFontsDeleted, 2);
}

// Without a usable second font entry the name font still exists: the label font's face and size,
// or its face with the entry's size when only the face is missing.
TEST_F(ItemTableTest, NameFontWithoutASecondFontEntry)
{
    struct Case {
        const char* name;
        bool hasEntry;
        const char* face;
        int height, width;
    };
    // In the first case the entry is refused, so "Gulim" must not show up and the size is the
    // label font's 12 by 0. In the second the entry is accepted with an empty face, so its 14 by 6
    // stays and only the face is replaced.
    const Case cases[] = {
        {"no entry", false, "Gulim", 12, 0},
        {"entry without a face", true, "", 14, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that index 0 below is the name font of this case's table.
        m_Services.m_Fonts.clear();
        m_Services.m_bHasFont = c.hasEntry;
        m_Services.m_FontFace = c.face;
        // No Load is needed: the constructor alone makes both fonts. The table is local and not
        // installed as g_pItemTable, and it is destroyed at the end of each pass.
        CItemTable table;
        ASSERT_NE(table.GetNameFont(), nullptr);
        ASSERT_EQ(m_Services.m_Fonts.size(), 2u);
        const LOGFONTA& nameFont = m_Services.m_Fonts[0];
        EXPECT_STREQ(nameFont.lfFaceName, Cp949("돋움").c_str());
        EXPECT_EQ(nameFont.lfHeight, c.height);
        EXPECT_EQ(nameFont.lfWidth, c.width);
        EXPECT_EQ(nameFont.lfWeight, FW_NORMAL);
        EXPECT_EQ(nameFont.lfCharSet, HANGUL_CHARSET);
    }
}

TEST_F(ItemTableTest, MissingItemListReadsNothing)
{
    ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
    // The other files are still there, but the list is what names the looks. Without it the load
    // stops with 0, and even the experience table, which does not depend on the list, stays at
    // zero.
    std::filesystem::remove(ItemPath("Item.lst"));
    EXPECT_EQ(Load(), 0);
    for (int c = 0; c < ITEM_CATEGORY_COUNT; ++c) EXPECT_EQ(m_Table->GetRecordCount(c), 0);
    EXPECT_EQ(m_Table->GetExp(1, 0), 0u);
}

TEST_F(ItemTableTest, MissingFilesLeaveTheirTablesEmpty)
{
    ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
    for (const char* f : {"AttackItem_TS.cbl", "ConsumeItem_TS.cbl", "Material.lst", "Exp_table.wef", "Coin.itm"})
        std::filesystem::remove(ItemPath(f));
    // Only the list decides the result. Any of these files may be absent and the load still
    // returns 1, with the tables of the files that are present filled as usual.
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(m_Table->GetRecordCount(ITEM_CAT_WEAPON), 0);
    EXPECT_EQ(m_Table->GetRecordCount(ITEM_CAT_CONSUMABLE), 0);
    EXPECT_EQ(m_Table->GetRecordCount(ITEM_CAT_ARMOUR), 859);
    // Without its file a material is still there to be read, with zeros in it; the getter does not
    // return null for it.
    EXPECT_FLOAT_EQ(m_Table->GetMaterial(0)->dcvDiffuse.r, 0.0f);
    EXPECT_EQ(m_Table->GetExp(100, 6), 0u);
    EXPECT_EQ(m_Table->GetDamage(1023, 44), 23 + 44);
    // A missing look keeps its place, empty, so the indices after it stay right.
    ASSERT_EQ(m_Table->GetGraphicCount(ITEM_CAT_GENERAL), 1);
    EXPECT_FALSE(m_Table->GetGraphic(ITEM_CAT_GENERAL, 0)->m_bLoaded);
    EXPECT_TRUE(Logged("Coin.itm"));
}

// Each damaged file is refused from its damage on; what was whole before it stays.
TEST_F(ItemTableTest, DamagedFilesTable)
{
    // One case: damage rewrites a file after the database was written, check looks at what
    // survived, and logged is a part of the line that must be in the log.
    struct Case {
        const char* name;
        std::function<void(ItemTableTest&)> damage;
        std::function<void(const CItemTable&)> check;
        const char* logged;
    };
    // A keep of zero or more is the new length in bytes. A negative one is taken off the end, so
    // -2 drops the last two bytes whatever the size of the file.
    auto truncate = [](const char* file, long keep) {
        return [=](ItemTableTest& t) {
            Bytes d = t.ReadItemFile(file);
            d.resize(keep < 0 ? d.size() + keep : size_t(keep));
            t.WriteItemFile(file, d);
        };
    };
    // Overwrites two bytes in place with the low byte first, as the files store their words. The
    // length stays the same, so only the value is wrong.
    auto patch16 = [](const char* file, size_t at, uint16_t v) {
        return [=](ItemTableTest& t) {
            Bytes d = t.ReadItemFile(file);
            d[at] = uint8_t(v);
            d[at + 1] = uint8_t(v >> 8);
            t.WriteItemFile(file, d);
        };
    };
    // Sizes of the sample records.
    const long weaponSize = 1 + 2 * (4 + 12) + 2 + 74;  // rows, graphic, body
    // 2 + 6 * 16 + 68 makes 166 bytes. The six rows are two for each of the two variants of look 1
    // and two for its main model. The size holds for the pieces before piece 6, which is the first
    // to wear look 0 and has a different number of rows.
    const long helmetArmourSize = 2 + (2 + 2 + 2) * 16 + 68;
    const Case cases[] = {
        {"Item.lst cut inside the armour names",
         truncate("Item.lst", 1 + 30 * 21 + 2 + 2 * 21 + 2 + 21 + 5),
         [](const CItemTable& t) {
             // The cut is at byte 703: the image count, 30 names of 21 bytes, the weapon count
             // with two names, the armour count with one name, and 5 bytes of the second armour
             // name. Both weapon looks and the first armour look are therefore whole, and the
             // categories after armour get nothing.
             EXPECT_EQ(t.GetGraphicCount(0), 2);
             EXPECT_EQ(t.GetGraphicCount(1), 1);
             EXPECT_EQ(t.GetGraphicCount(2), 0);
             // Armour on look 1 cannot be read any more: its rows follow that look.
             EXPECT_EQ(t.GetRecordCount(ITEM_CAT_ARMOUR), 0);
             EXPECT_EQ(t.GetRecordCount(ITEM_CAT_WEAPON), 1);
         },
         "Item.lst is truncated"},
        {"Item.lst cut inside the images",
         truncate("Item.lst", 1 + 10 * 21 + 3),
         [](const CItemTable& t) {
             // The cut is at byte 214: the count, ten names of 21 bytes and 3 bytes of the
             // eleventh. The ten whole names stay, and the looks, which come after the images, are
             // not reached.
             EXPECT_EQ(t.GetImageCount(), 10);
             EXPECT_EQ(t.GetGlowTexture(10), nullptr);
             EXPECT_EQ(t.GetGraphicCount(0), 0);
         },
         "Item.lst is truncated"},
        {"weapon file cut inside its only record", truncate("AttackItem_TS.cbl", 2 + weaponSize - 1),
         [](const CItemTable& t) { EXPECT_EQ(t.GetRecordCount(ITEM_CAT_WEAPON), 0); }, "AttackItem_TS.cbl damaged"},
        {"weapon count beyond the records", patch16("AttackItem_TS.cbl", 0, 5),
         [](const CItemTable& t) { EXPECT_EQ(t.GetRecordCount(ITEM_CAT_WEAPON), 1); }, "after 1 of 5"},
        {"weapon graphic beyond the looks", patch16("AttackItem_TS.cbl", 2 + 1 + 2 * 4 + 2 * 12, 7),
         [](const CItemTable& t) {
             // The patched word lies at 2 + 1 + 8 + 24 = 35, behind the rows of the record. A
             // weapon record can be read without its look, so it is kept, and only the lookup of
             // its look gives null.
             EXPECT_EQ(t.GetRecordCount(ITEM_CAT_WEAPON), 1);
             EXPECT_EQ(t.GetGraphicOfCode(MakeItemCode(0, 0)), nullptr);
         },
         "names graphic 7 of 2"},
        {"armour cut inside piece 3", truncate("ShieldItem_TS.cbl", 2 + 3 * helmetArmourSize + 10),
         [](const CItemTable& t) {
             // 2 + 3 * 166 + 10 ends ten bytes into piece 3, so pieces 0 to 2 stay. None of those
             // three belongs to a set.
             EXPECT_EQ(t.GetRecordCount(ITEM_CAT_ARMOUR), 3);
             EXPECT_EQ(t.GetShieldItem(2)->m_sSetNumber, -1);
         },
         "after 3 of 859"},
        {"armour naming a look that does not exist", patch16("ShieldItem_TS.cbl", 2 + 2 * helmetArmourSize, 9),
         [](const CItemTable& t) { EXPECT_EQ(t.GetRecordCount(ITEM_CAT_ARMOUR), 2); }, "names graphic 9"},
        {"general table cut halfway through a record", truncate("GeneralItem_TS.cbl", 2 + 16),
         [](const CItemTable& t) { EXPECT_EQ(t.GetRecordCount(ITEM_CAT_GENERAL), 0); }, "GeneralItem_TS.cbl damaged"},
        {"special count beyond the records", patch16("SpecialItem_TS.cbl", 0, 0xFFFF),
         [](const CItemTable& t) { EXPECT_EQ(t.GetRecordCount(ITEM_CAT_SPECIAL), 1); }, "after 1 of 65535"},
        {"short material file", truncate("Material.lst", 0x4400 - 1),
         [](const CItemTable& t) { EXPECT_FLOAT_EQ(t.GetMaterial(0)->dcvDiffuse.r, 0.0f); }, "Material.lst too short"},
        {"short damage table", truncate("dmg_table_TS.dpf", -2),
         [](const CItemTable& t) {
             // The whole table is refused, not just the value that was cut off, and the experience
             // table in its own file is not affected. Its sample values fit 100 times the level
             // squared plus the column: 100 for level 1, 1000006 for level 100 in column 6.
             EXPECT_EQ(t.GetDamage(0, 1), 0);
             EXPECT_EQ(t.GetExp(1, 0), 100u);
         },
         "dmg_table_TS.dpf too short"},
    };
    // Three entries above depend on details of the format. An armour piece naming look 9 ends its
    // table, because the look gives the number of rows and so the start of the next piece. The
    // material file needs all of 0x4400 bytes, 256 materials of 68 bytes each, so one byte less
    // leaves even material 0 at zero. A count of 65535 is only a claim, and reading ends with the
    // data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line left from the case before could otherwise satisfy the check of the log.
        m_Services.m_Log.clear();
        // Writes every file anew, which removes the damage of the case before.
        ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
        c.damage(*this);
        ASSERT_EQ(Load(), 1);
        c.check(*m_Table);
        EXPECT_TRUE(Logged(c.logged)) << (m_Services.m_Log.empty() ? "nothing logged" : m_Services.m_Log[0]);
    }
}

// Every damaged look is refused whole, its textures given back, and never read out of bounds.
TEST_F(ItemTableTest, DamagedLooksTable)
{
    using itemfiles::Itm;
    // make gets the undamaged look and returns the bytes to put into the file. Some cases change
    // the look before it is written, others the bytes afterwards, because the writer derives the
    // counts from the data it is given.
    struct Case {
        const char* name;
        std::function<Bytes(const Itm&)> make;
    };
    auto cut = [](long drop) {
        return [=](const Itm& itm) {
            Bytes d = itemfiles::WriteItm(itm);
            d.resize(d.size() - size_t(drop));
            return d;
        };
    };
    const Case cases[] = {
        {"last byte missing", cut(1)},
        {"cut inside the first variant's texture", [](const Itm& itm) {
             Bytes d = itemfiles::WriteItm(itm);
             // 5 + 1 + 1 + 12 makes 19 bytes up to the end of the texture's header; the 10 bytes
             // after it hold five run words, and the rest of the texture is gone.
             d.resize(5 + 1 + 1 + 4 + 4 + 4 + 10);
             return d;
         }},
        {"index beyond the part's vertices", [](const Itm& i) {
             Itm itm = i;
             // The part has four vertices, 0 to 3, so 4 is the first index outside it.
             itm.main.parts[0].indices[2] = 4;
             return itemfiles::WriteItm(itm);
         }},
        {"vertex count far beyond the file", [](const Itm& i) {
             Bytes d = itemfiles::WriteItm(i);
             // The first variant's first part: after kind, mask, extra, cells, count, parts, texture.
             const size_t at = 5 + 1 + 1 + 12 + 2 * i.variants[0].runWords.size();
             // Sets all four bytes of the count, which makes it 4294967295. It has to be compared
             // with the bytes left in the file before anything is allocated for it.
             d[at] = d[at + 1] = d[at + 2] = d[at + 3] = 0xFF;
             return d;
         }},
        {"run word count far beyond the file", [](const Itm& i) {
             Bytes d = itemfiles::WriteItm(i);
             // The word count is the third of the three four-byte fields of the texture, which
             // puts it at byte 15.
             const size_t at = 5 + 1 + 1 + 8;
             // Changes the highest byte only, so the count becomes at least 0x7F000000, over two
             // thousand million words, and is still positive when read as a signed number.
             d[at + 3] = 0x7F;
             return d;
         }},
    };
    const Itm cloak = m_Db.graphics[1][0];  // kind 0: mask, extra byte, skinned variants
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the counters at zero. The table of the case before was released at the end of its
        // pass, so destroying it inside Load adds nothing to the new ones.
        m_Services = CRecordingItemServices{};
        ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
        // Comes after WriteDatabase, which would otherwise put the undamaged look back.
        WriteItemFile("Cloak.itm", c.make(cloak));
        ASSERT_EQ(Load(), 1);
        const ItemGraphic* g = m_Table->GetGraphic(ITEM_CAT_ARMOUR, 0);
        ASSERT_NE(g, nullptr);
        // The look keeps its place but nothing of its content, so no half-read model can be drawn.
        EXPECT_FALSE(g->m_bLoaded);
        EXPECT_TRUE(g->m_Variants.empty());
        EXPECT_TRUE(g->m_Main.m_Parts.empty());
        EXPECT_TRUE(Logged("Cloak.itm"));
        // Armour on the damaged look stops the armour table at the first such piece (piece 6).
        EXPECT_EQ(m_Table->GetRecordCount(ITEM_CAT_ARMOUR), 6);
        m_Table->Release();
        // Textures made before the damage was found are in the recorded lists too, so a look that
        // is refused late must still give back what it had made by then.
        EXPECT_EQ(m_Services.m_nReleased, int(m_Services.m_BmpPaths.size() + m_Services.m_RleTextures.size()));
    }
}

// A small look may claim huge textures, and the list may name it again and again: one file makes
// at most its texture budget, and a name given again shares what the first one made.
TEST_F(ItemTableTest, LooksCannotMultiplyTheirTextures)
{
    // A copy, so the database keeps the small look. The changed one reaches the disk only through
    // the extra write below.
    itemfiles::Itm cloak = m_Db.graphics[1][0];
    ASSERT_GE(cloak.variants.size(), 3u);
    for (itemfiles::Model& v : cloak.variants) {
        // 4096 * 4096 is 16777216 pixels, backed by no more than 4096 run words, or 8192 bytes, in
        // the file.
        v.texWidth = v.texHeight = 4096;  // the whole budget of one file each
        v.runWords.assign(4096, 0);
    }
    // This becomes armour look 2 and the entry below accessory look 1; both must end up with the
    // textures of armour look 0.
    m_Db.list.graphics[1].push_back("CLOAK");  // the same file in another case
    m_Db.list.graphics[2].push_back("Cloak");
    ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
    WriteItemFile("Cloak.itm", itemfiles::WriteItm(cloak));
    ASSERT_EQ(Load(), 1);

    uint64_t pixels = 0;
    // The width tells the enlarged textures from the small ones of the other looks.
    for (const auto& t : m_Services.m_RleTextures)
        if (t.width == 4096) pixels += uint64_t(t.width) * t.height;
    EXPECT_EQ(pixels, FILE_TEXTURE_PIXELS);  // the first variant's; the file's budget is then spent
    EXPECT_TRUE(Logged("Item\\Cloak.itm: texture of 4096 x 4096 not made (the file's texture budget is spent)"));

    const ItemGraphic* first = m_Table->GetGraphic(ITEM_CAT_ARMOUR, 0);
    ASSERT_TRUE(first && first->m_bLoaded);
    // The budget goes in reading order. The first variant uses it up, and the later variants and
    // the main model get a null texture, yet the look counts as loaded and keeps its geometry.
    EXPECT_NE(first->m_Variants[0].m_pTexture, nullptr);
    EXPECT_EQ(first->m_Variants[1].m_pTexture, nullptr);
    EXPECT_EQ(first->m_Main.m_pTexture, nullptr);
    for (const ItemGraphic* again : {m_Table->GetGraphic(ITEM_CAT_ARMOUR, 2), m_Table->GetGraphic(ITEM_CAT_ACCESSORY, 1)}) {
        ASSERT_TRUE(again && again->m_bLoaded);
        EXPECT_EQ(again->m_Variants.size(), first->m_Variants.size());
        // The same handle shows that the name was not loaded again, since a second load would have
        // made a new one.
        EXPECT_EQ(again->m_Variants[0].m_pTexture, first->m_Variants[0].m_pTexture);
    }
    // Each texture is let go of once.
    const int made = int(m_Services.m_BmpPaths.size() + m_Services.m_RleTextures.size());
    m_Table->Release();
    EXPECT_EQ(m_Services.m_nReleased, made);
}

TEST_F(ItemTableTest, NamesThatLeaveTheFolderAreRefused)
{
    m_Db.list.images[0] = "..\\..\\etc\\passwd";
    // Both kinds of slash are tried, and the look in the next line shows that a plain subfolder is
    // refused as well as a way upwards.
    m_Db.list.images[1] = "../secret.bmp";
    m_Db.list.graphics[2][0] = "sub\\Ring";
    ASSERT_EQ(WriteAndLoad(), 1);
    for (const std::string& p : m_Services.m_BmpPaths) EXPECT_EQ(p.find(".."), std::string::npos) << p;
    EXPECT_EQ(m_Services.m_BmpPaths.size(), 2u);  // the other 28 name two pictures
    EXPECT_EQ(m_Table->GetImageCount(), 30);  // the places stay, without pictures
    // Null here because the name was refused. Place 2 shares its picture with other places and is
    // not affected by its neighbours.
    EXPECT_EQ(m_Table->GetGlowTexture(0), nullptr);
    EXPECT_NE(m_Table->GetGlowTexture(2), nullptr);
    EXPECT_FALSE(m_Table->GetGraphic(ITEM_CAT_ACCESSORY, 0)->m_bLoaded);
    EXPECT_TRUE(Logged("no plain file name"));

    // No trail byte of code page 949 is '\\', '/' or ':', so a lead byte before one never makes it
    // part of a name; a real Hangul name passes.
    const struct {
        const char* name;
        bool plain;
    } names[] = {
        {"\xB0\x5C..\x5C" "etc.bmp", false},
        {"\xB0\\Ring.bmp", false},
        {"\xB0/Ring.bmp", false},
        {"\xB0:Ring.bmp", false},
        {"Ring..bmp", false},
        {"\xB0\xA1.bmp", true},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        // The table of the pass before is destroyed inside the next load, so its releases are
        // counted by this new recorder. Only the paths are compared here, which that does not
        // change.
        m_Services = CRecordingItemServices{};
        m_Db = itemfiles::SampleDatabase();
        m_Db.list.images[3] = n.name;
        ASSERT_EQ(WriteAndLoad(), 1);
        // The two sample pictures are still named by other places, so an accepted name adds a
        // third and a refused one leaves two.
        ASSERT_EQ(m_Services.m_BmpPaths.size(), n.plain ? 3u : 2u);
        if (n.plain) {
            // Places 0 to 2 share one picture, which is read once, so the name in place 3 is the
            // second path asked for.
            EXPECT_EQ(m_Services.m_BmpPaths[1], std::string("Item\\") + n.name);
        }
    }
}

TEST_F(ItemTableTest, ShortArmourTableMarksOnlyThePiecesItHas)
{
    m_Db = itemfiles::SampleDatabase(404);
    ASSERT_EQ(WriteAndLoad(), 1);
    // The pieces are 0 to 403. The table of sets still names higher ones, such as 405 of set 2,
    // and marking the pieces must pass over those.
    EXPECT_EQ(m_Table->GetRecordCount(ITEM_CAT_ARMOUR), 404);
    EXPECT_EQ(m_Table->GetShieldItem(403)->m_sSetNumber, 0);
    // Piece 233 is marked although piece 566 of the same set is not in this table.
    EXPECT_EQ(m_Table->GetShieldItem(233)->m_sSetNumber, 3);
    EXPECT_EQ(m_Table->GetShieldItem(404), nullptr);
}

// The program's own services: set names from the message table, damage notes in the log.
TEST_F(ItemTableTest, ProgramServicesReadTheMessageTableAndLog)
{
    std::string text;
    for (int i = 0; i < 243; ++i) text += (i == 233 ? Cp949("워리어 2단 방어구") : "line " + std::to_string(i)) + "\r\n";
    CMessageTable table;
    ASSERT_EQ(table.Load(text.data(), text.size()), 243);
    CMessageTable* previous = g_pMessageTable;
    g_pMessageTable = &table;
    // Done before any table exists, so no handle made by the recorder can reach the program's
    // services or the other way round.
    g_pItemServices = m_pPreviousServices;
    ASSERT_NE(dynamic_cast<CProgramItemServices*>(g_pItemServices), nullptr);

    ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), m_Db));
    std::filesystem::remove(ItemPath("Material.lst"));
    // A missing material file does not fail the load; it only leaves the note that is looked for
    // in the log below.
    EXPECT_EQ(Load(), 1);
    EXPECT_STREQ(m_Table->GetArmourSet(2)->m_szName, Cp949("워리어 2단 방어구").c_str());
    EXPECT_STREQ(m_Table->GetArmourSet(0)->m_szName, "line 231");
    EXPECT_NE(m_Table->GetNameFont(), nullptr);  // no configuration: the default face
    std::vector<uint8_t> log;
    // The log name is relative, so this reads the file in the test's temporary working directory.
    ASSERT_TRUE(ReadWholeFile(LOG_FILE_NAME, log));
    EXPECT_NE(std::string(log.begin(), log.end()).find("Material.lst missing\r\n"), std::string::npos);
    // The message table is a local of this test, so the global must not point at it once the test
    // returns.
    g_pMessageTable = previous;
}

// With the graphics device, the sound manager and a configured font in place, the program's
// services make real textures and fonts and play the inventory sound through the manager; the
// device state takes material 0.
TEST_F(ItemTableTest, ProgramServicesUseTheDeviceTheSoundManagerAndTheTextLayer)
{
    GraphicsFixture gfx;
    ASSERT_TRUE(gfx.Open(EPixelFormat::R5G6B5, GF_WINDOWED | GF_3DDEVICE | GF_ZBUFFER));
    CConfig config;
    std::snprintf(config.m_aFonts[1].szFace, sizeof(config.m_aFonts[1].szFace), "%s", Cp949("굴림").c_str());
    config.m_aFonts[1].nHeight = 13;
    config.m_aFonts[1].nWidth = 0;
    // Two entries make index 1, the one used for the name font, a valid one.
    config.m_nFontCount = 2;
    CConfig* previousConfig = g_pConfig;
    g_pConfig = &config;
    CRecordingSoundBackend backend;
    // The key is the full name the manager should build: the folder, the name from the sound table
    // and the extension.
    backend.m_files["Sounds\\Effect31.mp3"] = {0xFF, 0xFB, 0x90, 0x00};
    SoundTblData sounds;
    // Each name carries its index, so the file that is played tells which effect number was asked
    // for.
    for (int i = 0; i < 40; ++i) sounds.effects.push_back("Effect" + std::to_string(i));
    CSoundManager manager(nullptr, &backend);
    manager.Startup();
    manager.AllocateChannels();
    ASSERT_EQ(manager.LoadSoundTable(BuildSoundTbl(sounds)), 1);
    CSoundManager* previousSound = g_pSoundManager;
    g_pSoundManager = &manager;
    // Back to the program's services before the load, so that the table's textures come from the
    // device opened above.
    g_pItemServices = m_pPreviousServices;

    // Four different values, so that swapped colour channels would be noticed.
    m_Db.materials[0].diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    m_Db.materials[0].power = 7.0f;
    ASSERT_EQ(WriteAndLoad(), 1);
    // Material 0 is the device state's default material.
    InitDirect3DState();
    D3DMATERIAL7 deviceMaterial{};
    ASSERT_EQ(g_pGraphics->m_pDevice->GetMaterial(&deviceMaterial), D3D_OK);
    // A material is seventeen floats without padding, so comparing the bytes compares every field.
    // The two checks after it make sure that the equal values are the ones written, not two zeroed
    // structures.
    EXPECT_EQ(std::memcmp(&deviceMaterial, m_Table->GetMaterial(0), sizeof(D3DMATERIAL7)), 0);
    EXPECT_FLOAT_EQ(deviceMaterial.dcvDiffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(deviceMaterial.dvPower, 7.0f);

    EXPECT_NE(m_Table->GetGlowTexture(0), nullptr);
    EXPECT_NE(m_Table->GetGlowTexture(29), nullptr);
    EXPECT_NE(m_Table->GetGraphic(0, 0)->m_Main.m_pTexture, nullptr);
    EXPECT_NE(m_Table->GetGraphic(1, 0)->m_Variants[0].m_pTexture, nullptr);
    EXPECT_NE(m_Table->GetNameFont(), nullptr);
    EXPECT_NE(m_Table->GetLabelFont(), nullptr);
    CItem sword(ItemData{MakeItemCode(ITEM_CAT_WEAPON, 0), 0, 1, 1, 0, 0, 0});
    sword.PlayInvenSound();
    // Exactly one play: the sword's inventory sound is effect 31, requested through CItem and
    // carried out by the manager on the recording backend.
    ASSERT_EQ(backend.m_plays.size(), 1u);
    EXPECT_EQ(backend.m_plays[0].name, "Sounds\\Effect31.mp3");

    // Oversized pictures named by a look are not made.
    EXPECT_EQ(g_pItemServices->CreateTextureFromRle(nullptr, 0, 100000, 4), nullptr);

    // Shutdown deletes the graphics device before the item table, which then lets go of its
    // textures.
    gfx.Close();
    m_Table.reset();
    g_pItemTable = nullptr;
    // The globals go back to their earlier values while the manager, the backend and the
    // configuration still exist.
    g_pSoundManager = previousSound;
    g_pConfig = previousConfig;
    manager.Shutdown();
}
