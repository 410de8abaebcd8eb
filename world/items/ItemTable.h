#pragma once
// The item database: six category tables of item records, the 3-D look of every item, the upgrade
// glow textures, the experience, damage and defence tables, 256 materials and the armour sets, all
// read once from the "Item" folder at start-up. Every count and index read from these files is
// checked; a damaged file keeps the whole records read before the damage and logs one line.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/gfx/Math3D.h"
#include "world/items/ItemServices.h"
#include "world/items/LandItemLabel.h"

constexpr uint16_t ITEM_CODE_NONE = 0xFFC0;  // this code and above: no item
constexpr uint32_t LAND_ITEM_LIFETIME_MS = 90000;  // a ground item older than this goes

enum ItemCategory : int {
    ITEM_CAT_WEAPON = 0,
    ITEM_CAT_ARMOUR = 1,
    ITEM_CAT_ACCESSORY = 2,
    ITEM_CAT_GENERAL = 3,  // index 0 is gold
    ITEM_CAT_CONSUMABLE = 4,
    ITEM_CAT_SPECIAL = 5,
    ITEM_CATEGORY_COUNT = 6,
};

inline int GetItemCategory(uint16_t code) { return code & 7; }
inline int GetItemIndex(uint16_t code) { return code >> 6; }
inline uint16_t MakeItemCode(int category, int index) { return uint16_t((index << 6) | (category & 7)); }

// An item as it travels in server messages and sits in every CItem (20 bytes).
struct ItemData {
    uint16_t m_wCode;
    uint16_t m_wReserved;  // not set by the client
    uint32_t m_dwItemId;
    uint32_t m_dwCount;
    uint32_t m_dwFlags;  // bit 0 pick-up flag; bits 1-4 upgrade level
    uint16_t m_wValue1;  // carried unchanged between messages and items
    uint16_t m_wValue2;

    void Reset() { *this = ItemData{ITEM_CODE_NONE, 0, 0, 1, 0, 0, 0}; }
};
static_assert(sizeof(ItemData) == 20);

inline uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Field offsets inside the weapon record body (74 bytes as read from the file).
namespace AttackBody {
enum : uint16_t {
    NAME = 0, NAME_SIZE = 32, WEAPON_TYPE = 32, SPECIAL_KIND = 33, SERIES = 35, PRICE = 36, GRADE = 40,
    SPEED = 41, MAGIC = 45, PHYSICAL_MIN = 47, PHYSICAL_MAX = 49, FIRE_MIN = 51, FIRE_MAX = 53,
    ICE_MIN = 55, ICE_MAX = 57, LIGHTNING_MIN = 59, LIGHTNING_MAX = 61,
    CRAFT_VALUE = 69,  // shares its two bytes with the drop sound
    DROP_SOUND = 69, INVEN_SOUND = 71, SIZE = 74,
};
}

// Field offsets inside the armour record body (68 bytes as read from the file).
namespace ShieldBody {
enum : uint16_t {
    NAME = 0, NAME_SIZE = 32, KIND = 32, SPECIAL_KIND = 33, MOVEMENT = 36, PRICE = 40, GRADE = 44,
    EVASION = 45, DEFENCE = 47, RESIST_FIRE = 49, RESIST_ICE = 51, RESIST_LIGHT = 53, RESIST_NEUTRAL = 55,
    DROP_SOUND = 63, INVEN_SOUND = 65, IN_SET = 67, SIZE = 68,
};
}

// Fields of the raw records (accessory, general, consumable, special) after the price: the
// record's kind byte, a teleport scroll's destination, and a skill book's skill number, which
// shares its two bytes with the special record's drop sound.
namespace RawBody {
enum : uint16_t { KIND = 28, TELEPORT_DESTINATION = 29, SKILL = 29 };
}

// Where every category keeps the fields the getters answer (offsets into the record body).
struct ItemRecordLayout {
    uint16_t m_wSize;
    uint16_t m_wName;
    uint16_t m_wNameSize;
    uint16_t m_wPrice;
    int16_t m_sStackable;  // -1: the category has no stackable flag
    uint16_t m_wInvenSound;
    uint16_t m_wDropSound;  // the int16 just before the inventory sound
};
extern const ItemRecordLayout g_ItemRecordLayouts[ITEM_CATEGORY_COUNT];

// One mesh part's drawing settings (weapons and armour).
struct ItemPartRow {
    uint8_t m_bFlags;  // bit 0 blended, bit 1 the part's texture scrolls (glow)
    uint8_t m_bB1;     // material number
    uint8_t m_bB2;
    uint8_t m_bScrollDir;  // 0-7
    uint16_t m_wGraphic;
    uint32_t m_dwFirstValue;
    uint32_t m_dwSecondValue;
    uint32_t m_dwScrollInterval;  // ms
};

struct AttackItemInfo {
    std::vector<ItemPartRow> m_Rows;
    uint8_t m_Body[AttackBody::SIZE];
};

struct ShieldItemInfo {
    uint8_t m_bVariantCount;
    std::vector<std::vector<ItemPartRow>> m_VariantRows;
    std::vector<ItemPartRow> m_MainRows;
    uint8_t m_Body[ShieldBody::SIZE];
    int16_t m_sSetNumber;  // -1 none
    uint16_t m_wGraphic;   // the record's graphic index as read
};

// 40-byte vertex: position, normal, texture u v, second texture u v.
struct ItemVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(ItemVertex) == 40);

struct ItemMeshPart {
    std::vector<ItemVertex> m_Vertices;
    std::vector<uint8_t> m_Bones;  // one per vertex, skinned variants only
    std::vector<uint16_t> m_Indices;
};

struct ItemModel {
    IItemServices::Texture m_pTexture = nullptr;  // the texture of the model's first part
    std::vector<ItemMeshPart> m_Parts;
};

struct ItemGraphic {
    uint8_t m_bKind = 0;
    uint8_t m_bSlotMask = 0;  // bit s: worn in equipment slot s
    uint8_t m_bExtra = 0;
    uint8_t m_bCellWidth = 0;
    uint8_t m_bCellHeight = 0;
    std::vector<D3DMATRIX> m_FirstMatrices;
    std::vector<D3DMATRIX> m_SecondMatrices;
    D3DMATRIX m_Matrices[4] = {};
    std::vector<ItemModel> m_Variants;
    ItemModel m_Main;
    bool m_bLoaded = false;  // false: the ".itm" was missing or damaged, the look is empty
};

struct ArmourSet {
    char m_szName[32];
    uint16_t m_wPieces[9];  // 5 used, the rest 0xFFFF
};
static_assert(sizeof(ArmourSet) == 50);

class CItemTable {
public:
    static constexpr int EXP_ROWS = 101, EXP_COLS = 7;
    static constexpr int DAMAGE_ROWS = 1024, DAMAGE_COLS = 45;
    static constexpr int DEFENCE_ROWS = 701, DEFENCE_COLS = 30;
    static constexpr int MATERIAL_COUNT = 256;
    static constexpr int ARMOUR_SET_COUNT = 12;
    static constexpr int ARMOUR_SET_PIECES = 5;
    static constexpr int NAME_FIELD = 21;  // graphic and image names in "Item.lst"

    CItemTable();
    ~CItemTable();
    CItemTable(const CItemTable&) = delete;
    CItemTable& operator=(const CItemTable&) = delete;

    // 0 when "Item.lst" cannot be opened (nothing else is read then), else 1.
    int Load();
    int LoadItemInfo();
    void BuildArmourSets();
    void Release();
    // The items lying on the ground, in drop order, with their labels. An item joins with its
    // drop sound and animation; it goes when picked up or destroyed by the server, after 90000 ms,
    // when its cell leaves the own player's view window, or with the map.
    void AddLandItem(std::unique_ptr<CItem> pItem);
    // 0 (and a debug line) when no ground item has that id.
    int DestroyLandItem(uint32_t dwItemId);
    CItem* FindLandItem(uint32_t dwItemId) const;
    // The item's cell; x = -1 when it is not on the ground.
    void GetLandItemTile(uint32_t dwItemId, int* pnX, int* pnY) const;
    void ClearLandItems();
    // Each world frame: drops expired and far items, queues the ones within the view distance
    // into the render list.
    void UpdateLandItems();
    size_t GetLandItemCount() const { return m_LandItems.size(); }
    // While Alt is held: every ground item's label, stacked above its cell.
    void RenderLandItemLabels() const { m_LandItemLabels.Render(); }

    int GetRecordCount(int category) const;
    // The record body of any category, or null when category or index is out of range.
    const uint8_t* GetRecord(int category, int index) const;
    const uint8_t* GetRecordOfCode(uint16_t code) const;
    const AttackItemInfo* GetAttackItem(int index) const;
    const ShieldItemInfo* GetShieldItem(int index) const;

    int GetGraphicCount(int category) const;
    const ItemGraphic* GetGraphic(int category, int index) const;
    // The look of an item code; null for no item and for any index that leads nowhere.
    const ItemGraphic* GetGraphicOfCode(uint16_t code) const;

    int GetImageCount() const { return m_bImageCount; }
    // Glow of upgrade level L: L - 1 for weapons, L + 14 for armour; null beyond the loaded ones.
    IItemServices::Texture GetGlowTexture(int index) const;

    const D3DMATERIAL7* GetMaterial(int index) const;
    uint32_t GetExp(int row, int col) const;
    uint16_t GetDamage(int row, int col) const;
    uint16_t GetDefence(int row, int col) const;

    int GetArmourSetCount() const { return m_nArmourSetCount; }
    const ArmourSet* GetArmourSet(int set) const;
    static const uint16_t s_ArmourSetPieces[ARMOUR_SET_COUNT][ARMOUR_SET_PIECES];

    IItemServices::Font GetNameFont() const { return m_pNameFont; }
    IItemServices::Font GetLabelFont() const { return m_pLabelFont; }

    CLandItemLabels m_LandItemLabels;

private:
    std::vector<std::unique_ptr<CItem>>::iterator FindLandItemIt(uint32_t dwItemId);

    int LoadItemList();
    bool LoadGraphic(ItemGraphic& graphic, const std::string& gamePath);
    void LoadAttackItems(const char* gamePath);
    void LoadShieldItems(const char* gamePath);
    void LoadRawItems(int category, const char* gamePath);
    void LoadMaterials(const char* gamePath);
    void MarkArmourSets();
    void ReleaseGraphics();
    void CreateFonts();

    uint8_t m_bImageCount;
    std::vector<AttackItemInfo> m_AttackItems;
    std::vector<ShieldItemInfo> m_ShieldItems;
    std::vector<uint8_t> m_RawItems[ITEM_CATEGORY_COUNT];  // categories 2-5, records back to back
    std::array<std::array<uint32_t, EXP_COLS>, EXP_ROWS> m_ExpTable;
    std::array<std::array<uint16_t, DAMAGE_COLS>, DAMAGE_ROWS> m_DamageTable;
    std::array<std::array<uint16_t, DEFENCE_COLS>, DEFENCE_ROWS> m_DefenceTable;
    std::vector<ItemGraphic> m_Graphics[ITEM_CATEGORY_COUNT];
    uint16_t m_wRecordCount[ITEM_CATEGORY_COUNT];
    std::vector<IItemServices::Texture> m_GlowTextures;
    std::array<D3DMATERIAL7, MATERIAL_COUNT> m_Materials;
    IItemServices::Font m_pNameFont;
    IItemServices::Font m_pLabelFont;
    int m_nArmourSetCount;
    std::array<ArmourSet, ARMOUR_SET_COUNT> m_ArmourSets;
    std::vector<std::unique_ptr<CItem>> m_LandItems;
};

extern CItemTable* g_pItemTable;
