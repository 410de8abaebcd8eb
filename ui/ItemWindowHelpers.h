#pragma once
// What the NPC shop, bank, upgrade and experience windows share: the item-request watchdog, the
// lines they give on both channels, UI sounds and bringing up the inventory beside them.

#include "platform/wintypes.h"
#include "ui/HeldItem.h"  // the item-request watchdog

#include <cstdint>

constexpr int UI_SOUND_OPEN = 7;
constexpr int UI_SOUND_ITEM_PICKED = 10;
constexpr int UI_SOUND_DIALOG_CLOSED = 54;

void PlayUISound(int nSound);
// The line in the chat log and as a system message, in the colour (COLORREF).
void ChatLineBoth(const char* pszText, DWORD dwColor);
// The inventory window shown when hidden: its main-panel button pressed, in front, UI sound 7.
void ShowInventoryBeside();
// The mouse's UI-press flag.
void SetMouseUIPress(int bPress);

// The own player's values (null without one).
struct OwnCharacterValues;
OwnCharacterValues* OwnValues();
// Adds a signed amount to a gold value, saturating at 0 and 4294967295.
uint32_t AddGoldSaturated(uint32_t dwGold, int64_t nDelta);

class CItem;
constexpr int INVENTORY_GRID_ITEMS = 96;  // inventory indices 0-95 (the rest is the hand buffer)
// The own inventory's item at an index 0-95; null outside or without an own player.
CItem* InventoryItem(int nIndex);
// Removes the inventory item at the index (its cells and its table entry).
void RemoveInventoryItem(int nIndex);
// An item's icon centred on a screen point in the icon view (camera preset 1), depth on.
void DrawItemIcon(CItem& item, int x, int y, int bNextLevel);
// Depth buffer cleared and depth testing switched as asked.
void BeginItemIcons();
void EndItemIcons();
// The inventory's description box for an item of another window at its anchor (centre x, top,
// centre x, bottom), the inventory's own hovered item and anchor kept.
void DescribeItemAt(CItem* pItem, const int (&anAnchor)[4], int nFlags);
