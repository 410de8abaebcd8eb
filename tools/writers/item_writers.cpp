/*
 * Turns item records held in memory into the byte layouts of the "Item" folder and builds the
 * sample databases that feed them. The Body and Record functions fill fixed-size records at packed
 * offsets, while the Write functions append fields in file order to a CBinWriter and return its
 * bytes. WriteDatabase runs those writers and saves their results. Sample data grows in steps:
 * SampleDatabase, then InventorySampleDatabase on top of it, then the additions in
 * WriteSampleItemData. Records name their look by its index within the category, so new looks must
 * be appended and existing ones keep their places.
 */
#include "tools/writers/item_writers.h"

#include "tools/writers/misc_sample.h"
#include "tools/writers/itemuse_sample.h"
#include "tools/writers/npc_sample.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/cp949.h"
#include "tools/writers/binwriter.h"

namespace itemfiles {

namespace {

using Writer = CBinWriter;

void WriteMatrix(Writer& w, const Matrix& m)
{
    for (float f : m) w.F32(f);
}

// Little-endian stores into a record body.
void Put16(Bytes& b, size_t at, uint16_t v)
{
    // The Put helpers check no bounds, so the caller must size the body first. The bytes are
    // placed one by one because the fields often lie at odd offsets.
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void PutName(Bytes& b, size_t at, size_t size, const std::string& s)
{
    // A longer name is cut at the field size and then has no terminating zero; a shorter one is
    // followed by the zeros the body was filled with.
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), size));
}

void WriteModel(Writer& w, const Model& m, bool bWithPartCount, bool bBones)
{
    // Without this byte a reader has to know the number of parts, so the flag is off just for
    // looks whose main model holds exactly one.
    if (bWithPartCount) w.U8(uint8_t(m.parts.size()));
    w.U32(m.texWidth);
    w.U32(m.texHeight);
    w.U32(uint32_t(m.runWords.size()));
    for (uint16_t word : m.runWords) w.U16(word);
    for (const MeshPart& p : m.parts) {
        w.U32(uint32_t(p.vertices.size()));
        // Copies the struct's memory as it stands, so the order of Vertex's members is the file
        // format. WriteItm asserts that it has no padding.
        for (const Vertex& v : p.vertices) w.Bytes(&v, sizeof(v));
        // Bones follow as a block after all vertices of the part, one byte each. A bones list that
        // is too short is filled up with 0, so the block keeps the length a reader expects.
        if (bBones)
            for (size_t i = 0; i < p.vertices.size(); ++i) w.U8(i < p.bones.size() ? p.bones[i] : 0);
        w.U32(uint32_t(p.indices.size()));
        for (uint16_t i : p.indices) w.U16(i);
    }
}

void WriteRow16(Writer& w, const PartRow& r)
{
    // Four bytes and three 32-bit values make 16 bytes. Weapons store the same fields column by
    // column and in another order, so this layout serves armour alone.
    w.U8(r.flags);
    w.U8(r.b1);
    w.U8(r.b2);
    w.U8(r.scrollDir);
    w.U32(r.first);
    w.U32(r.second);
    w.U32(r.interval);
}

// The host path as it stands, not the game's resolver: fixtures write names holding '\' or ".."
// to show that the reader refuses them.
bool WriteFile(const std::filesystem::path& path, const Bytes& data)
{
    // A file that can't be opened leaves the stream failed; the write then does nothing and the
    // result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

// A ".cbl" table: the record count, then each record as writeOne lays it out.
template <class Record, class Fn> Bytes WriteCounted(const std::vector<Record>& records, Fn writeOne)
{
    Writer w;
    // The count is 16 bits wide, so a table can describe at most 65535 records.
    w.U16(uint16_t(records.size()));
    for (const Record& r : records) writeOne(w, r);
    return w.Take();
}

// A record body cut or padded with zeros to its fixed size.
void WriteBody(Writer& w, Bytes body, size_t size)
{
    // Keeps the following record at its proper place even if the caller's body has the wrong
    // length.
    body.resize(size);
    w.Bytes(body.data(), body.size());
}

}  // namespace

Matrix IdentityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Bytes WriteItm(const Itm& itm)
{
    static_assert(sizeof(Vertex) == 40);
    Writer w;
    w.U8(itm.kind);
    // The header's length depends on the kind: kind 0 has mask and extra byte, kind 4 the mask
    // alone, and the others go straight to the cell size.
    if (itm.kind == 0 || itm.kind == 4) w.U8(itm.slotMask);
    if (itm.kind == 0) w.U8(itm.extra);
    w.U8(itm.cellWidth);
    w.U8(itm.cellHeight);
    // Kinds 1 and 3 carry a counted list of matrix pairs. Four more matrices follow for kind 1,
    // without a count because their number is fixed.
    if (itm.kind == 1 || itm.kind == 3) {
        w.U8(uint8_t(itm.matrices.size()));
        for (const auto& [a, b] : itm.matrices) {
            WriteMatrix(w, a);
            WriteMatrix(w, b);
        }
        if (itm.kind == 1)
            for (const Matrix& m : itm.fourMatrices) WriteMatrix(w, m);
    }
    // The main model is counted with the variants: a sword with one variant writes 2, and a look
    // without variants writes 1.
    w.U8(uint8_t(itm.variants.size() + 1));
    const bool bBones = itm.kind == 0 || itm.kind == 4;
    for (const Model& v : itm.variants) WriteModel(w, v, true, bBones);
    // The main model comes last and has no bones, even where the variants do. Kind 2 and kinds
    // from 5 up omit its part count, so giving such a look a second part would put bytes in the
    // file that no count announces.
    WriteModel(w, itm.main, !(itm.kind == 2 || itm.kind >= 5), false);
    return w.Take();
}

MeshPart QuadPart(float s, bool bones, uint8_t bone)
{
    MeshPart p;
    // Bit 0 of the index selects the right side and bit 1 the larger y, and the texture
    // coordinates below use the same bits. Corner 1 is (s, -s) with u = 1 and v = 0. Both
    // coordinate sets get the same values.
    const float corners[4][2] = {{-s, -s}, {s, -s}, {-s, s}, {s, s}};
    for (int i = 0; i < 4; ++i) {
        float u = float(i & 1), v = float(i >> 1);
        p.vertices.push_back({corners[i][0], corners[i][1], 0, 0, 0, -1, u, v, u, v});
    }
    if (bones) p.bones.assign(4, bone);
    p.indices = {0, 2, 1, 1, 2, 3};  // clockwise seen from -z, the side the normals face
    return p;
}

std::vector<uint16_t> SolidRunWords(uint32_t w, uint32_t h, uint16_t c)
{
    std::vector<uint16_t> words;
    // Each row opens with the number of words that follow it. A row of four pixels of colour c is
    // 6, 0x00C1, 4, c, c, c, c; a skipped row is 2, 0x00C0, 4. Since colour 0 selects the skip,
    // this function can't produce literal black pixels.
    for (uint32_t y = 0; y < h; ++y) {
        if (c == 0) {
            words.insert(words.end(), {2, 0x00C0, uint16_t(w)});
        } else {
            words.push_back(uint16_t(w + 2));
            words.insert(words.end(), {0x00C1, uint16_t(w)});
            words.insert(words.end(), w, c);
        }
    }
    return words;
}

Bytes WriteItemList(const ItemList& list)
{
    Writer w;
    // One byte for the number of images, so at most 255, but two bytes for each category's number
    // of names.
    w.U8(uint8_t(list.images.size()));
    for (const std::string& s : list.images) w.Name(s, 21);
    // The six lists follow one another without a marker, so their position tells the category; an
    // empty one still writes its zero count.
    for (const auto& names : list.graphics) {
        w.U16(uint16_t(names.size()));
        for (const std::string& s : names) w.Name(s, 21);
    }
    return w.Take();
}

Bytes WriteAttackItems(const std::vector<Weapon>& weapons)
{
    return WriteCounted(weapons, [](Writer& w, const Weapon& wp) {
        // Column by column, in the file's order.
        w.U8(uint8_t(wp.rows.size()));
        // Note the order: b2 comes before b1 here, and interval before second below, unlike the
        // order in PartRow. With two rows, both flags are written first, then both b2 values, and
        // so on.
        for (auto column : {&PartRow::flags, &PartRow::b2, &PartRow::b1, &PartRow::scrollDir})
            for (const PartRow& r : wp.rows) w.U8(r.*column);
        for (auto column : {&PartRow::first, &PartRow::interval, &PartRow::second})
            for (const PartRow& r : wp.rows) w.U32(r.*column);
        w.U16(wp.graphic);
        WriteBody(w, wp.body, 74);
    });
}

Bytes WriteShieldItems(const std::vector<Armour>& armour)
{
    // No row count is written for armour. The number of rows has to match the parts of the look
    // named by graphic, or the reader loses its place; FillArmourRows builds rows that match.
    return WriteCounted(armour, [](Writer& w, const Armour& a) {
        w.U16(a.graphic);
        for (const auto& rows : a.variantRows)
            for (const PartRow& r : rows) WriteRow16(w, r);
        for (const PartRow& r : a.mainRows) WriteRow16(w, r);
        WriteBody(w, a.body, 68);
    });
}

Bytes WriteRawItems(const std::vector<Bytes>& records)
{
    // Records go out at the length they have, neither cut nor padded, so each must already have
    // its category's size, as RawRecord makes it.
    return WriteCounted(records, [](Writer& w, const Bytes& r) { w.Bytes(r.data(), r.size()); });
}

Bytes WeaponBody(const WeaponFields& f)
{
    // Starts from zeros, so bytes without a field, such as 34 and 63 to 68, are written as 0.
    Bytes b(74, 0);
    PutName(b, 0, 32, f.name);
    b[32] = f.weaponType;
    b[33] = f.specialKind;
    b[35] = f.series;
    Put32(b, 36, uint32_t(f.price));
    b[40] = f.grade;
    Put32(b, 41, uint32_t(f.speed));
    Put16(b, 45, f.magic);
    // Eight 16-bit values fill bytes 47 to 62; the last, damage[7], lies at 61.
    for (int i = 0; i < 8; ++i) Put16(b, 47 + 2 * i, f.damage[i]);
    // A sound of -1 is stored as 0xFFFF.
    Put16(b, 69, uint16_t(f.craftValue));
    Put16(b, 71, uint16_t(f.invenSound));
    return b;
}

Bytes ArmourBody(const ArmourFields& f)
{
    Bytes b(68, 0);
    PutName(b, 0, 32, f.name);
    b[32] = f.kind;
    b[33] = f.specialKind;
    Put32(b, 36, uint32_t(f.movement));
    Put32(b, 40, uint32_t(f.price));
    b[44] = f.grade;
    Put16(b, 45, f.evasion);
    Put16(b, 47, f.defence);
    // The four values take bytes 49 to 56; bytes 57 to 62 stay zero up to the sounds.
    for (int i = 0; i < 4; ++i) Put16(b, 49 + 2 * i, f.resist[i]);
    Put16(b, 63, uint16_t(f.dropSound));
    Put16(b, 65, uint16_t(f.invenSound));
    return b;
}

Bytes RawRecord(int category, const RawFields& f)
{
    // record size, name size, price, stackable (0: none), drop sound, inventory sound
    struct Layout {
        size_t size, name, price, stack, drop, sound;
    };
    // Indexed by category, the first two left empty because weapons and armour have their own
    // bodies. For category 3 the name takes 21 bytes from offset 2, so the price lies at 23 and
    // the stackable byte at 27. The name of the others is one byte longer, which moves the price
    // to 24.
    static const Layout layouts[6] = {
        {}, {}, {35, 22, 24, 0, 31, 33}, {33, 21, 23, 27, 29, 31}, {39, 22, 24, 34, 35, 37}, {33, 22, 24, 0, 29, 31},
    };
    // A category without a layout gives an empty record rather than a failure, so the caller must
    // pass 2 to 5.
    if (category < 2 || category > 5) return {};
    const Layout& l = layouts[category];
    Bytes b(l.size, 0);
    Put16(b, 0, f.graphic);
    PutName(b, 2, l.name, f.name);
    Put32(b, l.price, uint32_t(f.price));
    // Offset 0 can stand for "no such field" because the graphic index occupies it in each layout.
    // For categories 2 and 5 the value of stackable is dropped.
    if (l.stack) b[l.stack] = f.stackable;
    Put16(b, l.drop, uint16_t(f.dropSound));
    Put16(b, l.sound, uint16_t(f.invenSound));
    return b;
}

Bytes WriteMaterials(const std::vector<Material>& materials)
{
    Writer w;
    // A material is 17 floats, or 68 bytes. The file has no count, so its length alone tells how
    // many there are.
    for (const Material& m : materials) {
        for (const auto* c : {&m.diffuse, &m.ambient, &m.specular, &m.emissive})
            for (float f : *c) w.F32(f);
        w.F32(m.power);
    }
    return w.Take();
}

Bytes WriteU32Table(const std::vector<uint32_t>& values)
{
    // Values are written bare, row after row, with no dimensions. The 101 x 7 experience table
    // becomes 2828 bytes, and a reader must know the row length.
    Writer w;
    for (uint32_t v : values) w.U32(v);
    return w.Take();
}

Bytes WriteU16Table(const std::vector<uint16_t>& values)
{
    Writer w;
    for (uint16_t v : values) w.U16(v);
    return w.Take();
}

Bytes WriteBmp24(int32_t width, int32_t height, const std::array<uint8_t, 3>& bgr)
{
    // BMP rows are padded to 4 bytes: a width of 5 needs 15 bytes and gets a stride of 16, while a
    // width of 8 needs 24 and gets no padding.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t pixels = stride * uint32_t(height);
    Writer w;
    w.U8('B');
    w.U8('M');
    // 54 is the 14-byte file header plus the 40-byte info header, which is also where the pixels
    // begin.
    w.U32(54 + pixels);
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.U32(uint32_t(width));
    w.U32(uint32_t(height));
    w.U16(1);
    w.U16(24);
    w.U32(0);
    w.U32(pixels);
    w.U32(2835);
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    // With a single colour all rows are alike, so the bottom-up order needs no handling here.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) w.Bytes(bgr.data(), 3);
        for (uint32_t pad = uint32_t(width) * 3; pad < stride; ++pad) w.U8(0);
    }
    return w.Take();
}

void FillArmourRows(Armour& a, const Itm& itm)
{
    // Cleared first, so calling it again replaces the rows instead of adding to them. The sample
    // cloak, six variants of one part, gets six lists of one row and one main row.
    a.variantRows.clear();
    for (const Model& v : itm.variants) a.variantRows.emplace_back(v.parts.size(), PartRow{2, 1, 0, 3, 0, 0, 50});
    a.mainRows.assign(itm.main.parts.size(), PartRow{0, 1, 0, 0, 0, 0, 0});
}

Database SampleDatabase(int armourCount)
{
    Database db;
    // Glow pictures: 0-14 weapons of levels 1-15, 15-29 armour.
    db.imageFiles = {{"WeaponGlow.bmp", WriteBmp24(8, 8, {255, 128, 0})},
                     {"ArmourGlow.bmp", WriteBmp24(8, 8, {0, 128, 255})}};
    for (int i = 0; i < 30; ++i) db.list.images.push_back(i < 15 ? "WeaponGlow.bmp" : "ArmourGlow.bmp");

    // Part i is a quad of half-size 10 + i, bound to bone i when bones are asked for, so the parts
    // of one model can be told apart.
    auto model = [](int parts, bool bones, uint16_t colour) {
        Model m;
        m.texWidth = m.texHeight = 4;
        m.runWords = SolidRunWords(4, 4, colour);
        for (int i = 0; i < parts; ++i) m.parts.push_back(QuadPart(10.0f + float(i), bones, uint8_t(i)));
        return m;
    };
    // One look of each kind: weapons 1 and 3, armour 0 and 4, accessory and consumable 2, general
    // and special 5.
    Itm sword;
    sword.kind = 1;
    sword.cellWidth = 1;
    sword.cellHeight = 3;
    sword.matrices = {{IdentityMatrix(), IdentityMatrix()}};
    for (Matrix& m : sword.fourMatrices) m = IdentityMatrix();
    sword.variants = {model(1, false, 0x7C00)};
    sword.main = model(2, false, 0x7C00);
    // The copy keeps the four extra matrices, but WriteItm skips them for kind 3.
    Itm bow = sword;
    bow.kind = 3;
    bow.cellWidth = 2;
    Itm cloak;
    cloak.kind = 0;
    cloak.slotMask = 1 << 5;
    cloak.extra = 1;
    cloak.cellWidth = cloak.cellHeight = 2;
    for (int i = 0; i < 6; ++i) cloak.variants.push_back(model(1, true, 0x03E0));  // kind group + 2 x class
    cloak.main = model(1, false, 0x03E0);
    Itm helmet;
    helmet.kind = 4;
    helmet.slotMask = 1 << 0;
    helmet.cellWidth = helmet.cellHeight = 2;
    helmet.variants = {model(2, true, 0x001F), model(2, true, 0x001F)};
    helmet.main = model(2, false, 0x001F);
    Itm ring;
    ring.kind = 2;
    // Kind 2 writes no part count, so this model must have exactly one part; the same holds for
    // the coin of kind 5.
    ring.main = model(1, false, 0x7FE0);
    Itm coin;
    coin.kind = 5;
    coin.main = model(1, false, 0x7FFF);

    // The positions matter: weapon graphic 0 is the sword and 1 the bow, armour graphic 0 the
    // cloak and 1 the helmet. Ring and coin each serve two categories and are saved under a
    // different name in each.
    db.graphics[0] = {sword, bow};
    db.graphics[1] = {cloak, helmet};
    db.graphics[2] = {ring};
    db.graphics[3] = {coin};
    db.graphics[4] = {ring};
    db.graphics[5] = {coin};
    // Holds two names per category, so a third look in one of them needs a wider table before the
    // loop below can name it.
    const char* names[6][2] = {{"Sword", "Bow"}, {"Cloak", "Helmet"}, {"Ring", ""},
                               {"Coin", ""},     {"Potion", ""},     {"Scroll", ""}};
    for (int c = 0; c < 6; ++c)
        for (size_t i = 0; i < db.graphics[c].size(); ++i) db.list.graphics[c].push_back(names[c][i]);

    WeaponFields wf;
    wf.name = Cp949("롱소드");
    wf.price = 1200;
    wf.grade = 3;
    wf.speed = 1500;
    wf.magic = 7;
    wf.damage = {10, 20, 0, 0, 0, 0, 0, 0};
    wf.craftValue = 12;
    wf.invenSound = 31;
    Weapon weapon;
    // Two rows, as many as the sword's main model has parts.
    weapon.rows = {PartRow{2, 1, 0, 3, 0, 0, 40}, PartRow{0, 2, 0, 0, 0, 0, 0}};
    weapon.graphic = 0;
    weapon.body = WeaponBody(wf);
    db.weapons = {weapon};

    for (int i = 0; i < armourCount; ++i) {
        ArmourFields af;
        af.name = Cp949("갑옷 ") + std::to_string(i);
        // Kinds run through 0 to 6 in turn and kind 6 takes the cloak, the others the helmet.
        // Piece 6 is thus a cloak with price 106, grade 7 and defence 11.
        af.kind = uint8_t(i % 7);
        af.price = 100 + i;
        af.grade = uint8_t(1 + i % 10);
        af.defence = uint16_t(5 + i % 50);
        af.dropSound = 40;
        af.invenSound = 41;
        Armour a;
        a.graphic = uint16_t(af.kind == 6 ? 0 : 1);
        // Reads the look's part counts, so graphics must be filled and a.graphic set before this
        // call.
        FillArmourRows(a, db.graphics[1][a.graphic]);
        a.body = ArmourBody(af);
        db.armour.push_back(a);
    }

    db.raw[2] = {RawRecord(2, {0, Cp949("반지"), 500, 0, 20, 21})};
    db.raw[3] = {RawRecord(3, {0, Cp949("골드"), 1, 1, 22, 23})};
    db.raw[4] = {RawRecord(4, {0, Cp949("체력 물약"), 30, 1, 24, 25})};
    db.raw[5] = {RawRecord(5, {0, Cp949("현상금 증서"), 0, 0, -1, -1})};

    for (int i = 0; i < 256; ++i) {
        Material m;
        float t = float(i) / 255.0f;
        // Material 0 is plain white. The others run from mostly blue to orange: index 255 has t =
        // 1 and gives (1, 0.5, 0, 1).
        m.diffuse = i == 0 ? std::array<float, 4>{1, 1, 1, 1} : std::array<float, 4>{t, 0.5f, 1 - t, 1};
        m.ambient = m.diffuse;
        m.power = float(i);
        db.materials.push_back(m);
    }
    // Values are computed from row and column so that a swapped or shifted index shows up: row 10,
    // column 3 holds 10003. In the two tables below the row part repeats every 100 rows, so row
    // 250, column 4 of damage holds 54.
    for (uint32_t r = 0; r < 101; ++r)
        for (uint32_t c = 0; c < 7; ++c) db.exp.push_back(r * r * 100 + c);
    for (uint32_t r = 0; r < 1024; ++r)
        for (uint32_t c = 0; c < 45; ++c) db.damage.push_back(uint16_t(r % 100 + c));
    for (uint32_t r = 0; r < 701; ++r)
        for (uint32_t c = 0; c < 30; ++c) db.defence.push_back(uint16_t(r % 100 + 2 * c));
    return db;
}

bool WriteDatabase(const std::string& dir, const Database& db)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dir) / "Item";
    std::error_code ec;
    fs::create_directories(folder, ec);
    bool ok = !ec;
    auto put = [&](const std::string& name, const Bytes& bytes) {
        // After the first failure ok stays false and the remaining files are skipped; files
        // written before it stay on disk.
        ok = ok && WriteFile(folder / name, bytes);
    };
    put("Item.lst", WriteItemList(db.list));
    for (const auto& [name, bytes] : db.imageFiles) put(name, bytes);
    // Stops at the shorter of the two lists, so a look without a name, or a name without a look,
    // writes no file.
    for (int c = 0; c < 6; ++c)
        for (size_t i = 0; i < db.graphics[c].size() && i < db.list.graphics[c].size(); ++i)
            put(db.list.graphics[c][i] + ".itm", WriteItm(db.graphics[c][i]));
    put("AttackItem_TS.cbl", WriteAttackItems(db.weapons));
    put("ShieldItem_TS.cbl", WriteShieldItems(db.armour));
    const char* rawFiles[6] = {nullptr, nullptr, "AccessoriItem.cbl", "GeneralItem_TS.cbl", "ConsumeItem_TS.cbl",
                               "SpecialItem_TS.cbl"};
    // Starts at 2 because the first two names are null; weapons and armour were written above by
    // their own functions.
    for (int c = 2; c < 6; ++c) put(rawFiles[c], WriteRawItems(db.raw[c]));
    put("Material.lst", WriteMaterials(db.materials));
    put("Exp_table.wef", WriteU32Table(db.exp));
    put("dmg_table_TS.dpf", WriteU16Table(db.damage));
    put("AC_Table.dpt", WriteU16Table(db.defence));
    return ok;
}

Database InventorySampleDatabase()
{
    Database db = SampleDatabase();
    Itm great = db.graphics[0][0];
    great.cellWidth = 2;
    great.cellHeight = 4;
    // Becomes weapon look 2, the index the two-handed sword below refers to. The hide likewise
    // becomes look 1 of category 3.
    db.graphics[0].push_back(great);
    db.list.graphics[0].push_back("GreatSword");
    Itm hide = db.graphics[3][0];
    hide.cellWidth = 2;
    hide.cellHeight = 3;
    db.graphics[3].push_back(hide);
    db.list.graphics[3].push_back("Hide");

    struct WeaponRow {
        const char* name;
        uint8_t type, grade;
        uint16_t graphic, magic;
    };
    // Names are already code page 949 bytes, so they skip the Cp949 conversion used in
    // SampleDatabase.
    const WeaponRow weapons[] = {
        {"\xBC\xD2\xB5\xE5", 3, 2, 0, 0},                                      // 소드
        {"\xC5\xF5\xC7\xDA\xB5\xF0\xB5\xE5 \xBC\xD2\xB5\xE5", 4, 9, 2, 0},  // 투핸디드 소드
        {"\xBA\xB8\xBF\xEC", 9, 4, 1, 3},                                      // 보우
    };
    for (const WeaponRow& row : weapons) {
        WeaponFields wf;
        wf.name = row.name;
        wf.weaponType = row.type;
        wf.grade = row.grade;
        wf.price = 800;
        wf.speed = 1200;
        wf.magic = row.magic;
        wf.damage = {uint16_t(8 + row.grade), uint16_t(16 + row.grade), 2, 4, 0, 0, 0, 0};
        wf.invenSound = 31;
        // Copies the first weapon for its two part rows. They fit all three looks used here, since
        // bow and great sword were copied from the sword and also have two main parts.
        Weapon w = db.weapons[0];
        w.graphic = row.graphic;
        w.body = WeaponBody(wf);
        db.weapons.push_back(w);
    }

    auto raw = [](int category, uint16_t graphic, const std::string& name, int32_t price, uint8_t stackable,
                  int kind, int value) {
        Bytes b = RawRecord(category, {graphic, name, price, stackable, -1, -1});
        // Set after RawRecord, which leaves byte 28 zero in these categories. A value of -1 leaves
        // bytes 29 and 30 as they were; in category 5 those bytes also hold the drop sound, so a
        // given value replaces it.
        b[28] = uint8_t(kind);
        if (value >= 0) b[29] = uint8_t(value), b[30] = uint8_t(value >> 8);
        return b;
    };
    const char* accessories[] = {"\xB8\xF1\xB0\xC9\xC0\xCC", "\xB1\xCD\xB0\xC9\xC0\xCC",
                                 "\xC6\xC8\xC2\xEE"};  // 목걸이, 귀걸이, 팔찌
    for (int k = 1; k <= 3; ++k) db.raw[2].push_back(raw(2, 0, accessories[k - 1], 500, 0, k, -1));
    while (db.raw[2].size() < 16) db.raw[2].push_back(raw(2, 0, "Ring" + std::to_string(db.raw[2].size()), 500, 0, 4, -1));
    // The filler above brings the list to 16 records, so this ring lands on index 16. Adding
    // records before the filler doesn't move it as long as they stay within 16.
    db.raw[2].push_back(raw(2, 0, "\xC3\xDF\xC0\xFB\xC0\xC7 \xB9\xDD\xC1\xF6", 900, 0, 4, -1));  // 추적의 반지

    db.raw[3].push_back(raw(3, 0, "\xB1\xA4\xBC\xAE", 5, 1, 0, -1));            // 광석
    db.raw[3].push_back(raw(3, 1, "\xB0\xA1\xC1\xD7 \xB9\xE6\xC6\xD0", 60, 0, 0, -1));  // 가죽 방패
    while (db.raw[3].size() < 85) db.raw[3].push_back(raw(3, 0, "Stuff" + std::to_string(db.raw[3].size()), 1, 0, 0, -1));
    // Lands on index 85 and the next on 86, after the filler has completed indices 0 to 84.
    db.raw[3].push_back(raw(3, 0, "\xC0\xCC\xBA\xA5\xC6\xAE 1", 0, 0, 0, -1));  // 이벤트 1
    db.raw[3].push_back(raw(3, 0, "\xC0\xCC\xBA\xA5\xC6\xAE 2", 0, 0, 0, -1));

    db.raw[4].push_back(raw(4, 0, "\xB8\xB6\xB3\xAA \xB9\xB0\xBE\xE0", 40, 1, 1, -1));  // 마나 물약
    // Kind 5 with destination 3; the next scroll differs in destination 12, which lies outside the
    // table.
    db.raw[4].push_back(raw(4, 0, "\xB1\xCD\xC8\xAF \xC1\xD6\xB9\xAE\xBC\xAD", 200, 1, 5, 3));  // 귀환 주문서
    db.raw[4].push_back(raw(4, 0, "\xB3\xB0\xC0\xBA \xC1\xD6\xB9\xAE\xBC\xAD", 200, 1, 5, 12));  // 낡은 주문서
    while (db.raw[4].size() < 11) db.raw[4].push_back(raw(4, 0, "Drink" + std::to_string(db.raw[4].size()), 10, 1, 0, -1));
    // Index 11, placed by the filler in the same way.
    db.raw[4].push_back(raw(4, 0, "\xB1\xE2\xBA\xBB \xB9\xB0\xBE\xE0", 0, 1, 0, -1));  // 기본 물약

    // Patches the record made by SampleDatabase in place, so the bounty keeps index 0.
    db.raw[5][0][28] = 2;  // the bounty
    db.raw[5].push_back(raw(5, 0, "\xB1\xE2\xBC\xFA\xBC\xAD", 300, 0, 4, 1));  // 기술서
    return db;
}

bool WriteSampleItemData(const std::string& dir)
{
    Database db = InventorySampleDatabase();
    // These calls work on the database before it is written; whatever they change reaches the disk
    // only because WriteDatabase comes last.
    npcsample::AddShopItems(db);
    miscsample::AddMiscItems(db);
    itemusesample::AddUseItems(db);
    return WriteDatabase(dir, db);
}

}  // namespace itemfiles
