#pragma once
// One item wherever it lives (ground, inventory, equipment, shop page, window cell). It answers its
// name, price and look through the item database; a code from the server is checked against the
// database's categories and tables, and one that leads nowhere answers like "no item".

#include <cstddef>

#include "platform/wintypes.h"
#include "world/items/ItemTable.h"
#include "world/objects/WorldObject.h"

class CItem : public CWorldObject {
public:
    CItem();
    explicit CItem(const ItemData& data);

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

    int32_t m_nSlot;
    ItemData m_ItemData;

private:
    const uint8_t* GetRecord() const;
    int GetSound(uint16_t offset) const;
};
