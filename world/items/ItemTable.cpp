/*
 * Loads the item database from the Item folder and answers bounds-checked lookups in it. Load
 * reads Item.lst and the looks it names first, because the length of an armour record follows from
 * the mesh parts of its loaded look; number tables, item records, materials and armour sets come
 * after. An item code splits into category and index, which lead to a record, and the record's
 * graphic index leads to the look. Looks can share textures, so ReleaseGraphics gathers them all
 * and lets go of each once.
 */
#include "world/items/ItemTable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/bytereader.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "shell/gfx/Image.h"
#include "world/items/Item.h"

CItemTable* g_pItemTable = nullptr;

// In the last four rows the name starts behind the two-byte graphic index that GetGraphicOfCode
// reads, and the price follows the name: 2 + 22 = 24, or 2 + 21 = 23 for general items. The size
// is also the stride of LoadRawItems and GetRecord, so a wrong one shifts every record after the
// first. An offset of -1 marks a field the category does not have.
const ItemRecordLayout g_ItemRecordLayouts[ITEM_CATEGORY_COUNT] = {
    // size, name, name size, price, stackable, inventory sound, drop sound
    {AttackBody::SIZE, AttackBody::NAME, AttackBody::NAME_SIZE, AttackBody::PRICE, -1, AttackBody::INVEN_SOUND,
     AttackBody::DROP_SOUND},
    {ShieldBody::SIZE, ShieldBody::NAME, ShieldBody::NAME_SIZE, ShieldBody::PRICE, -1, ShieldBody::INVEN_SOUND,
     ShieldBody::DROP_SOUND},
    {35, 2, 22, 24, -1, 33, 31},  // accessory
    {33, 2, 21, 23, 27, 31, 29},  // general
    {39, 2, 22, 24, 34, 37, 35},  // consumable
    {33, 2, 22, 24, -1, 31, 29},  // special
};

// Each row is one set and each number an index into the armour records. The row number becomes the
// set number in MarkArmourSets and picks the name line in BuildArmourSets, so rows cannot be
// reordered alone.
const uint16_t CItemTable::s_ArmourSetPieces[ARMOUR_SET_COUNT][ARMOUR_SET_PIECES] = {
    {46, 230, 403, 563, 743},  {47, 231, 404, 564, 744},  {48, 232, 405, 565, 745},
    {49, 233, 406, 566, 746},  {107, 292, 452, 625, 799}, {108, 293, 453, 626, 800},
    {109, 294, 454, 627, 801}, {110, 295, 455, 628, 802}, {168, 354, 501, 687, 855},
    {169, 355, 502, 688, 856}, {170, 356, 503, 689, 857}, {171, 357, 504, 690, 858},
};

namespace {

const char kFolder[] = "Item";
// Weapons and armour have loaders of their own, so their entries are null and LoadItemInfo starts
// this table at the accessories.
const char* const kRawItemFiles[ITEM_CATEGORY_COUNT] = {
    nullptr, nullptr, "Item\\AccessoriItem.cbl", "Item\\GeneralItem_TS.cbl", "Item\\ConsumeItem_TS.cbl",
    "Item\\SpecialItem_TS.cbl",
};
constexpr int kArmourSetNameLine = 231;
constexpr BYTE kOutStrokePrecis = 3;                // OUT_STROKE_PRECIS
constexpr BYTE kModernVariablePitch = 0x30 | 0x02;  // FF_MODERN | VARIABLE_PITCH
// LoadMaterials reads the file straight into D3DMATERIAL7 structs. The assert below stops the
// build if the struct's size or the material count changes, since the file would no longer match:
// 0x4400 bytes are 256 materials of 68 bytes.
constexpr size_t kMaterialFileSize = CItemTable::MATERIAL_COUNT * sizeof(D3DMATERIAL7);
static_assert(kMaterialFileSize == 0x4400);

void ItemLog(const char* format, ...)
{
    if (!g_pItemServices) return;
    // Longer messages are cut to 511 characters; vsnprintf still ends them with a null.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_pItemServices->WriteLog(line);
}

// A name from a data file may only name a file inside the item folder: no separators, no drive,
// no parent. No trail byte of a code page 949 pair is one of these, so every such byte is refused
// whatever stands before it (the path resolver would take it as a separator all the same).
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == ".") return false;
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

// Reads one 16-byte row: four single bytes, then three 32-bit values. The order differs from the
// weapon file, which stores m_bB2 before m_bB1 and the scroll interval before the second value, so
// the two readers cannot be merged as they stand.
ItemPartRow ReadShieldRow(CByteReader& r, uint16_t graphic)
{
    ItemPartRow row{};
    row.m_bFlags = r.U8();
    row.m_bB1 = r.U8();
    row.m_bB2 = r.U8();
    row.m_bScrollDir = r.U8();
    row.m_dwFirstValue = r.U32();
    row.m_dwSecondValue = r.U32();
    row.m_dwScrollInterval = r.U32();
    row.m_wGraphic = graphic;
    return row;
}

// Fills a table row by row from a file without a header. The table is zeroed first, so after a
// failed reload it holds zeros and not the values of the earlier load; bytes beyond the table's
// size are ignored.
template <class Table> void LoadFixedTable(const char* gamePath, Table& table)
{
    using Row = typename Table::value_type;
    table = {};
    std::vector<uint8_t> data;
    if (!ReadWholeFile(gamePath, data)) {
        ItemLog("%s missing", gamePath);
        return;
    }
    // A short table is left all zero rather than half filled.
    if (data.size() < sizeof(Row) * table.size()) {
        ItemLog("%s too short (%u bytes)", gamePath, unsigned(data.size()));
        return;
    }
    CByteReader r(data.data(), data.size());
    for (Row& row : table)
        for (auto& v : row) r.Read(v);
}

// The Hangul font of a height and face; every other field 0.
constexpr int kLabelFontHeight = 12;
constexpr const char* kDefaultFontFace = "\xB5\xB8\xBF\xF2";  // "돋움"

LOGFONTA FontOf(int height, const char* face)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfCharSet = HANGUL_CHARSET;
    std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", face);
    return font;
}

template <class Fn> void ForEachTexture(ItemGraphic& g, Fn fn)
{
    for (ItemModel& m : g.m_Variants)
        if (m.m_pTexture) fn(m.m_pTexture);
    if (g.m_Main.m_pTexture) fn(g.m_Main.m_pTexture);
}

// Meant for a look whose textures are not shared yet: LoadGraphic calls it on failure, before
// LoadItemList can copy the look to another entry. Used on a shared look, it would leave the
// copies with released textures.
void ReleaseGraphic(ItemGraphic& g)
{
    if (g_pItemServices) ForEachTexture(g, [](IItemServices::Texture t) { g_pItemServices->ReleaseTexture(t); });
    g = ItemGraphic{};
}

// The texture block of a model: width, height, word count, run words. A texture beyond what one
// file may make is left out (logged); the model is read all the same.
bool ReadModelTexture(CByteReader& r, ItemModel& model, CTextureBudget& budget, const std::string& gamePath)
{
    uint32_t width = r.U32(), height = r.U32(), words = r.U32();
    std::vector<uint16_t> run;
    // The run is read even when no texture will be made, because the mesh parts start right behind
    // it.
    if (!r.ReadArray(words, run)) return false;
    if (!g_pItemServices || !width || !height || !words) return true;
    if (const char* refused = budget.Take(width, height, words))
        ItemLog("%s: texture of %u x %u not made (%s)", gamePath.c_str(), width, height, refused);
    else
        model.m_pTexture = g_pItemServices->CreateTextureFromRle(run.data(), words, width, height);
    return true;
}

// Reads vertices, then one bone entry per vertex for skinned parts, then the indices. A single
// index outside the part fails the whole look: with 24 vertices, 23 is the highest allowed.
bool ReadMeshPart(CByteReader& r, ItemMeshPart& part, bool bBones)
{
    uint32_t vertexCount = r.U32();
    if (!r.ReadArray(vertexCount, part.m_Vertices)) return false;
    if (bBones && !r.ReadArray(vertexCount, part.m_Bones)) return false;
    uint32_t indexCount = r.U32();
    if (!r.ReadArray(indexCount, part.m_Indices)) return false;
    // Indices address the part's own vertices when it is drawn.
    for (uint16_t i : part.m_Indices)
        if (i >= vertexCount) return false;
    return true;
}

}  // namespace

CItemTable::CItemTable()
    : m_bImageCount(0), m_ExpTable{}, m_DamageTable{}, m_DefenceTable{}, m_wRecordCount{}, m_Materials{},
      m_pNameFont(nullptr), m_pLabelFont(nullptr), m_nArmourSetCount(0), m_ArmourSets{}
{
    CreateFonts();
}

CItemTable::~CItemTable()
{
    Release();
}

void CItemTable::CreateFonts()
{
    // The constructor calls this, so the services must be installed before the table is made;
    // otherwise both fonts stay null.
    if (!g_pItemServices) return;
    // Labels are drawn with the name font, so a configuration without a usable second entry gets
    // the label font's face and size in its place.
    int height = kLabelFontHeight, width = 0;
    std::string face;
    if (!g_pItemServices->GetConfigFont(1, &height, &width, &face)) {
        height = kLabelFontHeight;
        width = 0;
    }
    // An entry that exists but names no face keeps its own height and width and only borrows the
    // default face.
    if (face.empty()) face = kDefaultFontFace;
    LOGFONTA name = FontOf(height, face.c_str());
    name.lfWidth = width;
    name.lfWeight = FW_NORMAL;
    name.lfOutPrecision = kOutStrokePrecis;
    name.lfQuality = NONANTIALIASED_QUALITY;
    name.lfPitchAndFamily = kModernVariablePitch;
    m_pNameFont = g_pItemServices->CreateFont(name);
    m_pLabelFont = g_pItemServices->CreateFont(FontOf(kLabelFontHeight, kDefaultFontFace));
}

// Only a missing Item.lst makes this fail. The other files are optional here: their tables stay
// zero or empty and the result is still 1. LoadItemList must stay ahead of LoadItemInfo, which
// needs the looks.
int CItemTable::Load()
{
    if (!LoadItemList()) return 0;
    LoadFixedTable("./Item/Exp_table.wef", m_ExpTable);
    LoadFixedTable("./Item/dmg_table_TS.dpf", m_DamageTable);
    LoadFixedTable("./Item/AC_Table.dpt", m_DefenceTable);
    LoadItemInfo();
    return 1;
}

int CItemTable::LoadItemList()
{
    std::string listPath = std::string(kFolder) + "\\Item.lst";
    std::vector<uint8_t> data;
    if (!ReadWholeFile(listPath, data)) return 0;
    CByteReader r(data.data(), data.size());

    // Done only once the list has been read, so a missing Item.lst leaves the looks of an earlier
    // load in place.
    ReleaseGraphics();
    // A file named more than once is read once: the later names share its textures (Release
    // lets go of each texture once), so a list cannot multiply what one file makes.
    std::map<std::string, IItemServices::Texture> images;
    m_bImageCount = r.U8();
    for (int i = 0; i < m_bImageCount && r.Ok(); ++i) {
        std::string name = r.FixedString(NAME_FIELD);
        if (!r.Ok()) break;
        IItemServices::Texture t = nullptr;
        if (!IsPlainFileName(name)) {
            ItemLog("Item.lst: image %d has no plain file name", i);
        } else if (g_pItemServices) {
            const std::string path = std::string(kFolder) + "\\" + name;
            // The key is the resolved path, so different spellings that resolve alike share one
            // texture. A failed load is remembered as null too and is not tried again.
            auto [it, bNew] = images.try_emplace(ResolvePath(path), nullptr);
            if (bNew) it->second = g_pItemServices->LoadBmpTexture(path);
            t = it->second;
        }
        // A refused or failed image still takes its place as null, because GetGlowTexture finds
        // images by their position in the list.
        m_GlowTextures.push_back(t);
    }
    m_bImageCount = uint8_t(m_GlowTextures.size());
    // Category and index are kept instead of a pointer, since emplace_back can move the looks
    // already in a vector.
    std::map<std::string, std::pair<int, size_t>> looks;  // real path: the first graphic read from it
    for (int c = 0; c < ITEM_CATEGORY_COUNT && r.Ok(); ++c) {
        uint16_t count = r.U16();
        for (int i = 0; i < count && r.Ok(); ++i) {
            std::string name = r.FixedString(NAME_FIELD);
            if (!r.Ok()) break;
            // The entry is added before the name is checked, so a bad name leaves an unloaded look
            // and the graphic indices after it still fit the records.
            ItemGraphic& g = m_Graphics[c].emplace_back();
            if (!IsPlainFileName(name)) {
                ItemLog("Item.lst: graphic %d of category %d has no plain file name", i, c);
                continue;
            }
            std::string path = std::string(kFolder) + "\\" + name + ".itm";
            auto [it, bNew] = looks.try_emplace(ResolvePath(path), c, m_Graphics[c].size() - 1);
            // The copy takes over the texture pointers and the loaded flag, so a repeat of a
            // damaged file counts as not loaded as well.
            if (!bNew)
                g = m_Graphics[it->second.first][it->second.second];
            else
                LoadGraphic(g, path);
            if (!g.m_bLoaded) ItemLog("%s missing or damaged", path.c_str());
        }
    }
    if (!r.Ok()) ItemLog("Item.lst is truncated; the names before the damage are kept");
    return 1;
}

// Reads one .itm file into a freshly made look. The kind byte decides which fields follow: 0 and 4
// have a slot mask and skinned variants, 0 an extra byte, 1 and 3 matrix pairs. A field read for
// the wrong kind would shift everything behind it. After damage the look is reset, and m_bLoaded
// stays false on any failure.
bool CItemTable::LoadGraphic(ItemGraphic& g, const std::string& gamePath)
{
    std::vector<uint8_t> data;
    if (!ReadWholeFile(gamePath, data)) return false;
    CByteReader r(data.data(), data.size());

    g.m_bKind = r.U8();
    const int kind = g.m_bKind;
    if (kind == 0 || kind == 4) g.m_bSlotMask = r.U8();
    if (kind == 0) g.m_bExtra = r.U8();
    g.m_bCellWidth = r.U8();
    g.m_bCellHeight = r.U8();
    if (kind == 1 || kind == 3) {
        uint8_t m = r.U8();
        for (int i = 0; i < m && r.Ok(); ++i) {
            // The pairs are interleaved in the file, first and second matrix of each in turn, so
            // they cannot be read as two blocks.
            r.Read(g.m_FirstMatrices.emplace_back());
            r.Read(g.m_SecondMatrices.emplace_back());
        }
        if (kind == 1)
            for (D3DMATRIX& mat : g.m_Matrices) r.Read(mat);
    }

    // The count byte includes the main model: v - 1 variants follow when v is 2 or more.
    uint8_t v = r.U8();
    const bool bSkinned = kind == 0 || kind == 4;
    bool ok = r.Ok();
    // One budget covers the whole file: the variants and the main model draw on it together.
    CTextureBudget budget;
    for (int i = 1; i < v && ok; ++i) {
        ItemModel& model = g.m_Variants.emplace_back();
        uint8_t parts = r.U8();
        ok = r.Ok() && ReadModelTexture(r, model, budget, gamePath);
        for (int p = 0; p < parts && ok; ++p) ok = ReadMeshPart(r, model.m_Parts.emplace_back(), bSkinned);
    }
    if (ok) {
        // Kinds 2 and from 5 up store no part count for the main model and have exactly one part.
        // The main model is read without bones, even for the skinned kinds.
        int parts = (kind == 2 || kind >= 5) ? 1 : r.U8();
        ok = r.Ok() && ReadModelTexture(r, g.m_Main, budget, gamePath);
        for (int p = 0; p < parts && ok; ++p) ok = ReadMeshPart(r, g.m_Main.m_Parts.emplace_back(), false);
    }
    // Textures made before the damage was met are released here, so a failed look holds none.
    if (!ok || !r.Ok()) {
        ReleaseGraphic(g);
        return false;
    }
    g.m_bLoaded = true;
    return true;
}

int CItemTable::LoadItemInfo()
{
    LoadAttackItems("Item\\AttackItem_TS.cbl");
    LoadShieldItems("Item\\ShieldItem_TS.cbl");
    for (int c = ITEM_CAT_ACCESSORY; c < ITEM_CATEGORY_COUNT; ++c) LoadRawItems(c, kRawItemFiles[c]);
    LoadMaterials("Item\\Material.lst");
    BuildArmourSets();
    return 1;
}

void CItemTable::LoadAttackItems(const char* gamePath)
{
    // Emptied before the file is opened, so a missing file leaves no weapons instead of the
    // earlier ones.
    m_AttackItems.clear();
    m_wRecordCount[ITEM_CAT_WEAPON] = 0;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(gamePath, data)) return;
    CByteReader r(data.data(), data.size());
    uint16_t count = r.U16();
    for (int i = 0; i < count && r.Ok(); ++i) {
        AttackItemInfo item{};
        uint8_t rows = r.U8();
        item.m_Rows.resize(rows);
        // Column by column, in the file's order.
        for (ItemPartRow& row : item.m_Rows) row.m_bFlags = r.U8();
        // Each loop reads one field for all rows, so swapping two loops mixes up the fields. With
        // 3 rows, the first 3 bytes are flags and the next 3 are m_bB2.
        for (ItemPartRow& row : item.m_Rows) row.m_bB2 = r.U8();
        for (ItemPartRow& row : item.m_Rows) row.m_bB1 = r.U8();
        for (ItemPartRow& row : item.m_Rows) row.m_bScrollDir = r.U8();
        for (ItemPartRow& row : item.m_Rows) row.m_dwFirstValue = r.U32();
        for (ItemPartRow& row : item.m_Rows) row.m_dwScrollInterval = r.U32();
        for (ItemPartRow& row : item.m_Rows) row.m_dwSecondValue = r.U32();
        uint16_t graphic = r.U16();
        for (ItemPartRow& row : item.m_Rows) row.m_wGraphic = graphic;
        r.Bytes(item.m_Body, sizeof(item.m_Body));
        // Leaving before the push keeps a half-read record out of the table.
        if (!r.Ok()) break;
        // Such a weapon is only logged and keeps its place, since the record's length does not
        // depend on the look; GetGraphic later gives null for it.
        if (rows && graphic >= m_Graphics[ITEM_CAT_WEAPON].size())
            ItemLog("%s: weapon %d names graphic %u of %u", gamePath, i, graphic,
                    unsigned(m_Graphics[ITEM_CAT_WEAPON].size()));
        m_AttackItems.push_back(std::move(item));
    }
    if (!r.Ok())
        ItemLog("%s damaged after %u of %u records", gamePath, unsigned(m_AttackItems.size()), count);
    m_wRecordCount[ITEM_CAT_WEAPON] = uint16_t(m_AttackItems.size());
}

void CItemTable::LoadShieldItems(const char* gamePath)
{
    m_ShieldItems.clear();
    m_wRecordCount[ITEM_CAT_ARMOUR] = 0;
    std::vector<uint8_t> data;
    if (ReadWholeFile(gamePath, data)) {
        CByteReader r(data.data(), data.size());
        uint16_t count = r.U16();
        bool ok = r.Ok();
        for (int i = 0; i < count && ok; ++i) {
            uint16_t g = r.U16();
            // The rows follow the shape of graphic g: without that look the record's length is
            // unknown, so nothing after it can be read.
            const ItemGraphic* graphic = GetGraphic(ITEM_CAT_ARMOUR, g);
            if (!r.Ok()) break;
            if (!graphic || !graphic->m_bLoaded) {
                ItemLog("%s: armour %d names graphic %u, which is not loaded; the rest is not read", gamePath,
                        i, g);
                ok = false;
                break;
            }
            ShieldItemInfo item{};
            item.m_wGraphic = g;
            // The cast is lossless: a look's count byte allows at most 254 variants.
            item.m_bVariantCount = uint8_t(graphic->m_Variants.size());
            // The record stores no row count: there is one row for each mesh part of the look. Two
            // variants of 3 parts and a main model of 1 part make 7 rows, or 112 bytes, before the
            // body.
            for (const ItemModel& variant : graphic->m_Variants) {
                std::vector<ItemPartRow>& rows = item.m_VariantRows.emplace_back();
                for (size_t p = 0; p < variant.m_Parts.size(); ++p) rows.push_back(ReadShieldRow(r, g));
            }
            for (size_t p = 0; p < graphic->m_Main.m_Parts.size(); ++p) item.m_MainRows.push_back(ReadShieldRow(r, g));
            r.Bytes(item.m_Body, sizeof(item.m_Body));
            item.m_sSetNumber = -1;
            if (!r.Ok()) break;
            m_ShieldItems.push_back(std::move(item));
        }
        if (!r.Ok() || !ok)
            ItemLog("%s damaged after %u of %u records", gamePath, unsigned(m_ShieldItems.size()), count);
    }
    m_wRecordCount[ITEM_CAT_ARMOUR] = uint16_t(m_ShieldItems.size());
    MarkArmourSets();
}

void CItemTable::MarkArmourSets()
{
    // Old marks are cleared first, so the result depends on the set table alone and not on what
    // the file held in the IN_SET byte or on an earlier run.
    for (ShieldItemInfo& item : m_ShieldItems) {
        item.m_sSetNumber = -1;
        item.m_Body[ShieldBody::IN_SET] = 0;
    }
    for (int k = 0; k < ARMOUR_SET_COUNT; ++k)
        for (uint16_t piece : s_ArmourSetPieces[k]) {
            // A short armour table simply has fewer set pieces.
            if (piece >= m_ShieldItems.size()) continue;
            m_ShieldItems[piece].m_sSetNumber = int16_t(k);
            m_ShieldItems[piece].m_Body[ShieldBody::IN_SET] = 1;
        }
}

void CItemTable::LoadRawItems(int category, const char* gamePath)
{
    std::vector<uint8_t>& table = m_RawItems[category];
    table.clear();
    m_wRecordCount[category] = 0;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(gamePath, data)) return;
    const size_t size = g_ItemRecordLayouts[category].m_wSize;
    CByteReader r(data.data(), data.size());
    uint16_t count = r.U16();
    // Only whole records are kept. If the header counts 10 general items of 33 bytes but 100 bytes
    // remain, 3 records are taken and the last byte is dropped.
    size_t whole = std::min<size_t>(count, r.Remaining() / size);
    if (whole < count) ItemLog("%s damaged after %u of %u records", gamePath, unsigned(whole), count);
    table.resize(whole * size);
    r.Bytes(table.data(), table.size());
    m_wRecordCount[category] = uint16_t(whole);
}

void CItemTable::LoadMaterials(const char* gamePath)
{
    m_Materials = {};
    std::vector<uint8_t> data;
    if (!ReadWholeFile(gamePath, data)) {
        ItemLog("%s missing", gamePath);
        return;
    }
    if (data.size() < kMaterialFileSize) {
        ItemLog("%s too short (%u bytes)", gamePath, unsigned(data.size()));
        return;
    }
    CByteReader r(data.data(), data.size());
    for (D3DMATERIAL7& m : m_Materials) r.Read(m);
}

// Fills the sets from the fixed piece table and the message table; the loaded armour is not
// consulted, so a set can list pieces that a short armour file lacks.
void CItemTable::BuildArmourSets()
{
    m_nArmourSetCount = ARMOUR_SET_COUNT;
    for (int k = 0; k < ARMOUR_SET_COUNT; ++k) {
        ArmourSet& set = m_ArmourSets[k];
        std::memset(&set, 0, sizeof(set));
        std::string name = g_pItemServices ? g_pItemServices->GetMessageLine(kArmourSetNameLine + k) : "";
        // Cut to the field without splitting a double-byte character.
        size_t n = 0;
        // Walks the name by whole characters and stops before one that would take the terminator's
        // place. A name ending in a lone lead byte leaves n one past its size, which std::min
        // corrects in the copy.
        while (n < name.size()) {
            size_t step = IsDBCSLeadByte(static_cast<unsigned char>(name[n])) ? 2 : 1;
            if (n + step > sizeof(set.m_szName) - 1) break;
            n += step;
        }
        std::memcpy(set.m_szName, name.data(), std::min(n, name.size()));
        for (uint16_t& p : set.m_wPieces) p = 0xFFFF;
        for (int i = 0; i < ARMOUR_SET_PIECES; ++i) set.m_wPieces[i] = s_ArmourSetPieces[k][i];
    }
}

void CItemTable::ReleaseGraphics()
{
    // Looks and glows named more than once share textures: each is let go of once.
    std::set<IItemServices::Texture> textures;
    for (std::vector<ItemGraphic>& list : m_Graphics) {
        // The pointers must be gathered before the list is cleared, and nothing may be released
        // until all lists are through, as a later look can hold the same texture.
        for (ItemGraphic& g : list) ForEachTexture(g, [&](IItemServices::Texture t) { textures.insert(t); });
        list.clear();
    }
    for (IItemServices::Texture t : m_GlowTextures)
        if (t) textures.insert(t);
    if (g_pItemServices)
        for (IItemServices::Texture t : textures) g_pItemServices->ReleaseTexture(t);
    m_GlowTextures.clear();
    m_bImageCount = 0;
}

// Can be called again without harm, as the containers are empty and the fonts null by then. The
// number tables, materials and armour sets keep their values. Load does not make fonts, so they
// stay null until CreateFonts runs again.
void CItemTable::Release()
{
    ClearLandItems();
    ReleaseGraphics();
    m_AttackItems.clear();
    m_ShieldItems.clear();
    for (std::vector<uint8_t>& t : m_RawItems) t.clear();
    for (uint16_t& c : m_wRecordCount) c = 0;
    if (g_pItemServices) {
        if (m_pNameFont) g_pItemServices->DeleteFont(m_pNameFont);
        if (m_pLabelFont) g_pItemServices->DeleteFont(m_pLabelFont);
    }
    m_pNameFont = m_pLabelFont = nullptr;
}

int CItemTable::GetRecordCount(int category) const
{
    if (category < 0 || category >= ITEM_CATEGORY_COUNT) return 0;
    return m_wRecordCount[category];
}

const uint8_t* CItemTable::GetRecord(int category, int index) const
{
    // GetRecordCount gives 0 for an unknown category, so this check covers both arguments. It
    // relies on the loaders keeping m_wRecordCount equal to the number of records held.
    if (index < 0 || index >= GetRecordCount(category)) return nullptr;
    switch (category) {
    case ITEM_CAT_WEAPON: return m_AttackItems[index].m_Body;
    case ITEM_CAT_ARMOUR: return m_ShieldItems[index].m_Body;
    // Raw records lie end to end: general item 2 starts at byte 2 * 33 = 66. The pointer holds
    // until the table is loaded again or released.
    default: return m_RawItems[category].data() + size_t(index) * g_ItemRecordLayouts[category].m_wSize;
    }
}

const uint8_t* CItemTable::GetRecordOfCode(uint16_t code) const
{
    // Codes from ITEM_CODE_NONE up stand for no item and must not be split into category and
    // index.
    if (code >= ITEM_CODE_NONE) return nullptr;
    return GetRecord(GetItemCategory(code), GetItemIndex(code));
}

const AttackItemInfo* CItemTable::GetAttackItem(int index) const
{
    return index >= 0 && size_t(index) < m_AttackItems.size() ? &m_AttackItems[index] : nullptr;
}

const ShieldItemInfo* CItemTable::GetShieldItem(int index) const
{
    return index >= 0 && size_t(index) < m_ShieldItems.size() ? &m_ShieldItems[index] : nullptr;
}

int CItemTable::GetGraphicCount(int category) const
{
    if (category < 0 || category >= ITEM_CATEGORY_COUNT) return 0;
    return int(m_Graphics[category].size());
}

const ItemGraphic* CItemTable::GetGraphic(int category, int index) const
{
    if (index < 0 || index >= GetGraphicCount(category)) return nullptr;
    return &m_Graphics[category][index];
}

const ItemGraphic* CItemTable::GetGraphicOfCode(uint16_t code) const
{
    if (code >= ITEM_CODE_NONE) return nullptr;
    const int category = GetItemCategory(code), index = GetItemIndex(code);
    switch (category) {
    case ITEM_CAT_WEAPON: {
        const AttackItemInfo* item = GetAttackItem(index);
        if (!item || item->m_Rows.empty()) return nullptr;
        // All rows of a weapon carry the same graphic index, so the first one answers for the
        // record; a weapon without rows has no look.
        return GetGraphic(category, item->m_Rows[0].m_wGraphic);
    }
    case ITEM_CAT_ARMOUR: {
        // Every row carries the record's graphic index, so the record's own stands in when the
        // look has no variant rows.
        const ShieldItemInfo* item = GetShieldItem(index);
        if (!item) return nullptr;
        uint16_t g = item->m_VariantRows.empty() || item->m_VariantRows[0].empty()
                         ? item->m_wGraphic
                         : item->m_VariantRows[0][0].m_wGraphic;
        return GetGraphic(category, g);
    }
    default: {
        // The first two bytes of a raw record are its graphic index, low byte first.
        const uint8_t* record = GetRecord(category, index);
        return record ? GetGraphic(category, ReadLE16(record)) : nullptr;
    }
    }
}

// Null can also mean that the image was refused or failed to load, so a valid index does not
// promise a texture.
IItemServices::Texture CItemTable::GetGlowTexture(int index) const
{
    return index >= 0 && size_t(index) < m_GlowTextures.size() ? m_GlowTextures[index] : nullptr;
}

const D3DMATERIAL7* CItemTable::GetMaterial(int index) const
{
    // Within range the pointer is never null, but the material is all zero when its file was
    // missing or too short.
    return index >= 0 && index < MATERIAL_COUNT ? &m_Materials[index] : nullptr;
}

uint32_t CItemTable::GetExp(int row, int col) const
{
    // A 0 can be a stored value, a place outside the table or a table that was not loaded; callers
    // cannot tell these apart.
    return row >= 0 && row < EXP_ROWS && col >= 0 && col < EXP_COLS ? m_ExpTable[row][col] : 0;
}

uint16_t CItemTable::GetDamage(int row, int col) const
{
    return row >= 0 && row < DAMAGE_ROWS && col >= 0 && col < DAMAGE_COLS ? m_DamageTable[row][col] : 0;
}

uint16_t CItemTable::GetDefence(int row, int col) const
{
    return row >= 0 && row < DEFENCE_ROWS && col >= 0 && col < DEFENCE_COLS ? m_DefenceTable[row][col] : 0;
}

const ArmourSet* CItemTable::GetArmourSet(int set) const
{
    // The count is 0 until BuildArmourSets has run, so every set number gives null before that.
    return set >= 0 && set < m_nArmourSetCount ? &m_ArmourSets[set] : nullptr;
}
