#pragma once
// One item wherever it lives (ground, inventory, equipment, shop page, window cell). It answers its
// name, price and look through the item database; a code from the server is checked against the
// database's categories and tables, and one that leads nowhere answers like "no item".
//
// It draws itself four ways: lying on the ground (with the drop animation and the mouse
// highlight), on a character's attachment bone, skinned onto a character's body, and as a 3-D icon
// at a screen point. Upgraded weapons and armour scroll a glow texture over their glowing parts.

#include <cstddef>
#include <vector>

#include "platform/wintypes.h"
#include "world/items/ItemTable.h"
#include "world/objects/WorldObject.h"

struct SkinVertex;

constexpr DWORD ITEM_DROP_RISE_MS = 150;    // the item climbs from 100 to 160 above its base
constexpr DWORD ITEM_DROP_END_MS = 300;     // then sinks, and rests on its base after this
constexpr float ITEM_GROUND_LIFT = 5.0f;    // above the cell height, so the quad never sinks in
constexpr int ITEM_GROUND_CELL = 33;        // world units per grid cell of the item's size
constexpr float ITEM_GLOW_STEP = 0.01f;
constexpr int ITEM_ICON_EYE_DISTANCE = 928;  // camera preset 1: one unit a pixel at z = 0

class CItem : public CWorldObject {
public:
    CItem();
    explicit CItem(const ItemData& data);
    // A ground item at a cell: created now, with a quad of its grid size for the mouse.
    CItem(const ItemData& data, int nCellX, int nCellY);

    // Copies what an item in a window or slot carries over; a running drop animation stops.
    void Assign(const CItem& source);

    int GetUpgradeLevel() const { return int((m_ItemData.m_dwFlags >> 1) & 15); }

    const ItemGraphic* GetItemObject() const;
    int GetPrice() const;
    // The display name into pBuffer (always terminated; empty for no item). Gold reads "%d %s";
    // stackable general items and consumables with a count add "(%d개)" unless bBare.
    void GetName(char* pBuffer, size_t size, BOOL bBare) const;
    // Weapons and armour: " + %d" for upgrade level + extra when above 0.
    void AppendUpgradeLevel(char* pBuffer, size_t size, int extra) const;
    int GetDelay() const;  // a weapon's speed, 0 otherwise
    int GetMagic() const;  // a weapon's magic, -1 otherwise
    void PlayInvenSound() const;
    // The sound of the item landing on the ground (-1 none): the int16 before the inventory sound.
    int GetDropSound() const;
    // The drop sound at a map cell, heard from the own player's cell (nothing without either).
    void PlayDropSound(int nCellX, int nCellY) const;

    // Lies flat on the cell, turned at random about the vertical axis.
    void SetTilePos(int nCellX, int nCellY);
    // Starts the fall onto the ground from the current height.
    void StartDrop();
    // The mouse ray against the ground quad; never while Alt is held (the labels are picked then).
    void HitTest() override;
    // A ground item in the render list pass.
    void Render() override;
    // The name above a hovered ground item while Alt is up.
    void LandItemNameDisplay() const;

    // On a character's bone: world = turn x attachment x owner. A weapon of type 0 in the left
    // hand (attachment 1) is turned over. Advances the glow.
    void LinkProcess(const D3DMATRIX& matOwner, const D3DMATRIX& matAttachment, int nAttachment);
    // The first variant's parts with the item's world matrix (set here when bSetWorld); bArmour
    // takes the armour rows of nVariant, else the weapon rows; translucent at alpha 0x50.
    void LinkItemRender(int nVariant, BOOL bSetWorld, BOOL bArmour, BOOL bTranslucent);
    // Worn armour on the body: the parts of variant nVariant drawn from vertices skinned on the
    // character's bones, all parts back to back in part order (a SkinFrame entry). With the
    // alternate texture the caller's texture stays and no glow or row material is used.
    void SkinItemRender(const std::vector<SkinVertex>& vertices, int nVariant, BOOL bAltTexture);
    // A 3-D icon at a screen point, drawn in the view of camera preset 1 (the caller applies it);
    // translucent at alpha 0x82; bNextLevel shows the glow of the next upgrade level.
    void InvenItemRender(int nX, int nY, BOOL bTranslucent, BOOL bNextLevel);

    int32_t m_nSlot = -1;
    ItemData m_ItemData;
    float m_fGlowU = 0.0f;
    float m_fGlowV = 0.0f;
    DWORD m_dwGlowTime = 0;
    D3DVECTOR m_vLocalQuad[4] = {};
    D3DVECTOR m_vWorldQuad[4] = {};
    int32_t m_bDropping = 0;
    float m_fDropBase = 0.0f;
    DWORD m_dwDropStart = 0;
    DWORD m_dwCreated = 0;  // ground items: g_dwFrameTime when made

private:
    struct PartStyle;

    const uint8_t* GetRecord() const;
    int GetSound(uint16_t offset) const;
    void SetupLight();
    // The part rows of the main model (ground and icon: ITEM_MAIN_ROWS) or of a variant (armour
    // rows only when bArmour), weapons' one row list for every model; null for the others.
    static constexpr int ITEM_MAIN_ROWS = -1;
    const std::vector<ItemPartRow>* GetRows(int nVariant, bool bArmour = true) const;
    void AdvanceGlow(const ItemPartRow& row);
    void AdvanceGlowOver(const std::vector<ItemPartRow>& rows, size_t nParts);
    void ApplyOwnLight() const;
    void DrawParts(const ItemModel& model, const std::vector<ItemPartRow>* pRows, const PartStyle& style,
                   const std::vector<SkinVertex>* pSkinned);
};

// The height of a dropped item t ms after it fell, or false when the animation leaves the height
// as it is (t = 300 exactly). Past 300 it rests on its base.
bool GetDropHeight(DWORD dwElapsed, float fBase, float* pfHeight);
