#pragma once
// Writers of the item database files of the "Item" folder: "Item.lst", the ".itm" looks, the six
// ".cbl" category tables, "Material.lst", the experience, damage and defence tables and the 24-bit
// BMP glow pictures. Byte layouts are written here independently of the loader, so the round trip
// tests the loader against the format rather than against itself.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace itemfiles {

using Bytes = std::vector<uint8_t>;
using Matrix = std::array<float, 16>;  // row-major _11.._44

Matrix IdentityMatrix();

// ---- ".itm" -------------------------------------------------------------------------------------
struct Vertex {
    float x, y, z, nx, ny, nz, u, v, u2, v2;
};
struct MeshPart {
    std::vector<Vertex> vertices;
    std::vector<uint8_t> bones;  // written for the variants of kinds 0 and 4 only
    std::vector<uint16_t> indices;
};
struct Model {
    uint32_t texWidth = 0, texHeight = 0;
    std::vector<uint16_t> runWords;  // run-length coded 15-bit pixels
    std::vector<MeshPart> parts;
};
struct Itm {
    uint8_t kind = 0;
    uint8_t slotMask = 0;  // kinds 0 and 4
    uint8_t extra = 0;     // kind 0
    uint8_t cellWidth = 1, cellHeight = 1;
    std::vector<std::pair<Matrix, Matrix>> matrices;  // kinds 1 and 3
    std::array<Matrix, 4> fourMatrices{};             // kind 1
    std::vector<Model> variants;  // written with the count byte variants + 1
    Model main;                   // kinds 2 and 5+ hold exactly one part
};
Bytes WriteItm(const Itm& itm);

// A textured quad (4 vertices, 2 triangles) of half-size s; with bones every vertex gets bone b.
MeshPart QuadPart(float s, bool bones, uint8_t bone = 0);
// Run words of a w x h picture: one literal run per row of the colour c, or skips where c is 0.
std::vector<uint16_t> SolidRunWords(uint32_t w, uint32_t h, uint16_t c);

// ---- "Item.lst" ---------------------------------------------------------------------------------
struct ItemList {
    std::vector<std::string> images;                 // BMP names (code page 949, at most 20 bytes)
    std::array<std::vector<std::string>, 6> graphics;  // per category, without ".itm"
};
Bytes WriteItemList(const ItemList& list);

// ---- ".cbl" -------------------------------------------------------------------------------------
struct PartRow {
    uint8_t flags = 0, b1 = 0, b2 = 0, scrollDir = 0;
    uint32_t first = 0, second = 0, interval = 0;
};
struct Weapon {
    std::vector<PartRow> rows;
    uint16_t graphic = 0;
    Bytes body;  // 74 bytes
};
struct Armour {
    uint16_t graphic = 0;
    std::vector<std::vector<PartRow>> variantRows;  // one row per part of each variant of the look
    std::vector<PartRow> mainRows;                  // one row per part of the main model
    Bytes body;                                     // 68 bytes
};
Bytes WriteAttackItems(const std::vector<Weapon>& weapons);
Bytes WriteShieldItems(const std::vector<Armour>& armour);
// Categories 2-5: count, then the raw records of 35, 33, 39 or 33 bytes.
Bytes WriteRawItems(const std::vector<Bytes>& records);

struct WeaponFields {
    std::string name;  // code page 949
    uint8_t weaponType = 0, specialKind = 0, series = 0, grade = 0;
    int32_t price = 0, speed = 0;
    uint16_t magic = 0;
    std::array<uint16_t, 8> damage{};  // physical, fire, ice, lightning: minimum and maximum
    int16_t craftValue = -1;           // also read as the drop sound
    int16_t invenSound = -1;
};
struct ArmourFields {
    std::string name;
    uint8_t kind = 0, specialKind = 0, grade = 0;
    int32_t movement = 0, price = 0;
    uint16_t evasion = 0, defence = 0;
    std::array<uint16_t, 4> resist{};
    int16_t dropSound = -1, invenSound = -1;
};
struct RawFields {
    uint16_t graphic = 0;
    std::string name;
    int32_t price = 0;
    uint8_t stackable = 0;  // general and consumable only
    int16_t dropSound = -1, invenSound = -1;
};
Bytes WeaponBody(const WeaponFields& f);
Bytes ArmourBody(const ArmourFields& f);
Bytes RawRecord(int category, const RawFields& f);

// ---- fixed tables -------------------------------------------------------------------------------
struct Material {
    std::array<float, 4> diffuse{}, ambient{}, specular{}, emissive{};
    float power = 0;
};
Bytes WriteMaterials(const std::vector<Material>& materials);  // 256 expected
Bytes WriteU32Table(const std::vector<uint32_t>& values);
Bytes WriteU16Table(const std::vector<uint16_t>& values);
// 24-bit BMP, rows bottom-up; pixel(x, y) gives blue, green, red with y counted from the top.
Bytes WriteBmp24(int32_t w, int32_t h, const std::array<uint8_t, 3>& bgr);

// ---- a whole database ---------------------------------------------------------------------------
struct Database {
    ItemList list;
    std::vector<std::pair<std::string, Bytes>> imageFiles;
    std::array<std::vector<Itm>, 6> graphics;  // parallel to list.graphics
    std::vector<Weapon> weapons;
    std::vector<Armour> armour;
    std::array<std::vector<Bytes>, 6> raw;  // categories 2-5
    std::vector<Material> materials;
    std::vector<uint32_t> exp;        // 101 x 7
    std::vector<uint16_t> damage;     // 1024 x 45
    std::vector<uint16_t> defence;    // 701 x 30
};

// Rows for armour on look `itm`: one per part of every variant, then one per main part.
void FillArmourRows(Armour& a, const Itm& itm);

// A small consistent database: one ".itm" of each kind 0-5, one record per category except armour,
// which holds armourCount pieces (859 covers every armour set), 30 glow pictures, 256 materials.
Database SampleDatabase(int armourCount = 859);
// The sample database with what the inventory shows: a sword, a two-handed sword (2 x 4) and a
// bow, the armour of the sample (its sets, a shield and a cloak among them), accessories of kinds
// 0-3 and index 16, stackable ore and potions, a 2 x 3 general item, event items 85 and 86, a
// teleport scroll (and one naming a destination outside the table), a bounty and a skill book.
// Raw records carry their kind at byte 28, a scroll's destination at 29 and a book's skill at 29.
Database InventorySampleDatabase();
// Writes every file of the database into <dir>/Item (made when missing); false on a write error.
bool WriteDatabase(const std::string& dir, const Database& db);
// The sample-data maker's entry point.
bool WriteSampleItemData(const std::string& dir);

}  // namespace itemfiles
