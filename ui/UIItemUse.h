#pragma once
// Using items: what the consumable and special records say, the checks before a use, the teleport
// scroll's start, and the lines the uses show. The inventory's right click and the quick-slot
// bar share them; they differ only in the lines of the gender refusals.

#include "platform/wintypes.h"

#include <cstdint>

class CItem;

// Consumable record (39 bytes) fields past the shared ones: kind, and the amount, which a teleport
// scroll's record holds its destination in (the item description reads it there too).
constexpr int CONSUMABLE_KIND_OFFSET = 28;
constexpr int CONSUMABLE_VALUE_OFFSET = 29;  // u16
constexpr int CONSUMABLE_DESTINATION_OFFSET = 29;
// Special record (33 bytes): the kind, and a skill book's skill in the two bytes the other specials
// keep their drop sound in.
constexpr int SPECIAL_KIND_OFFSET = 28;
constexpr int SPECIAL_SKILL_OFFSET = 29;  // u16

enum ConsumableKind : int {
    CONSUMABLE_HP = 0,
    CONSUMABLE_MP = 1,
    CONSUMABLE_TARGETED = 3,  // used on what the next world click picks
    CONSUMABLE_TELEPORT = 5,
};
enum SpecialKind : int {
    SPECIAL_BOUNTY = 2,
    SPECIAL_SKILL_BOOK = 4,
    SPECIAL_SKILL_BOOK_2 = 5,
};

struct ConsumableRecord {
    int nKind = -1;
    int nValue = 0;
    int nDestination = -1;
};
struct SpecialRecord {
    int nKind = -1;
    int nSkill = -1;
};

// The record of a consumable (or special) item code; false for another category or a code the
// item table does not hold.
bool ReadConsumableRecord(uint16_t wCode, ConsumableRecord* pOut);
bool ReadSpecialRecord(uint16_t wCode, SpecialRecord* pOut);

constexpr COLORREF ITEM_USE_NOTICE_COLOR = RGB(255, 186, 0);
constexpr COLORREF TELEPORT_REFUSAL_COLOR = RGB(255, 0, 0);
constexpr COLORREF ITEM_USE_MIST_COLOR = RGB(255, 1, 1);
constexpr COLORREF TELEPORT_START_COLOR = RGB(255, 255, 255);

// The lines of the two gender refusals, which the inventory and the bar word apart.
struct GenderRefusalLines {
    int nFemale;  // consumables 12 and 13
    int nMale;    // consumables 14 and 15
};
constexpr GenderRefusalLines INVENTORY_GENDER_LINES = {744, 745};
constexpr GenderRefusalLines QUICKSLOT_GENDER_LINES = {622, 623};

// A message line to the chat log and the system messages in one colour.
void ShowItemUseLine(int nLine, COLORREF crColor);

// The tension after a potion of index 0-2 or 11: 20 lower, but a band start (0, 400, 800) within
// 20 above stays the start.
int LowerTensionForPotion(int nTension);

// The consumable at the inventory position used as the inventory's right click and the bar do it
// after their own checks: 1 when a request went or a teleport started.
int UseConsumableItem(int nPosition, const CItem& item, const ConsumableRecord& record,
                      const GenderRefusalLines& lines);
