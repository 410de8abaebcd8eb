#include "tools/test-server/world_itemuse.h"

#include "net/msgcatalogue.h"
#include "tools/test-server/worldbytes.h"
#include "tools/writers/itemlist_writer.h"
#include "tools/writers/itemuse_sample.h"

namespace {

using worldbytes::LE;

constexpr uint16_t Code(int category, int index) { return uint16_t((index << 6) | category); }
constexpr int CAT_CONSUMABLE = 4, CAT_SPECIAL = 5;
// The sample scroll's destination 0 is the town (world 0 area 0); its cell (60, 44) lies beyond the
// sample town's 8 x 8 cells, so the arrival puts the character in the town's middle.
constexpr int SCROLL_X = 3, SCROLL_Y = 3;

}  // namespace

void CTestItemUseWorld::AddOwnItems(uint32_t dwOwnId, Inventory& inventory, worldmsg::CharacterData& d)
{
    m_dwOwnId = dwOwnId;
    using namespace itemusesample;
    const std::pair<int, TestItemSlot> items[] = {
        {HP_POTIONS, {Code(CAT_CONSUMABLE, HP_POTION), 5, 0}},
        {MP_POTIONS, {Code(CAT_CONSUMABLE, MP_POTION), 3, 0}},
        {SCROLL, {Code(CAT_CONSUMABLE, itemusesample::SCROLL), 2, 0}},
        {BOOK, {Code(CAT_SPECIAL, SKILL_BOOK), 1, 0}},
    };
    for (const auto& [nIndex, slot] : items) {
        inventory[nIndex] = slot;
        d.items.list1.push_back(itemlist::Item{slot.wCode, uint8_t(nIndex << 1 | 1), slot.byCount, 0, 0, 0});
    }
    d.withItems = true;
    // Room in both gauges, so a potion shows.
    d.hp = 20;
    d.mp = 5;
}

void CTestItemUseWorld::Permit(int16_t nAnswer, int nCategory, const std::vector<uint8_t>& payload,
                               const SendFn& send, Inventory& inventory)
{
    const int nPosition = int(LE(payload, 8, 1));
    auto it = inventory.find(nPosition);
    if (payload.size() < 9 || it == inventory.end() || (it->second.wCode & 7) != nCategory || it->second.byCount == 0) {
        m_log("BAD item use at " + std::to_string(nPosition));
        return;
    }
    const bool bScroll = it->second.wCode == Code(CAT_CONSUMABLE, itemusesample::SCROLL);
    if (--it->second.byCount == 0 || nCategory == CAT_SPECIAL) inventory.erase(it);
    send(worldmsg::Payload(nAnswer, LE(payload, 4, 4), {uint8_t(nPosition)}));
    m_log("ITEM used " + std::to_string(nPosition));
    // A scroll's use comes when its effect has ended: the character arrives at the destination.
    if (bScroll) {
        send(worldmsg::Bundle({worldmsg::OwnAppear(m_dwOwnId, SCROLL_X, SCROLL_Y, 0, 1)}));
        m_log("ITEM teleport to 0 (" + std::to_string(SCROLL_X) + ", " + std::to_string(SCROLL_Y) + ")");
    }
}

bool CTestItemUseWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send,
                                  Inventory& inventory)
{
    switch (nCode) {
    case TSMSG_REQUEST_CONSUME_ITEM_USE:
        Permit(TSMSG_PERMIT_CONSUME_ITEM_USE, CAT_CONSUMABLE, payload, send, inventory);
        return true;
    case TSMSG_REQUEST_SPECIAL_ITEM_USE:
        Permit(TSMSG_PERMIT_SPECIAL_ITEM_USE, CAT_SPECIAL, payload, send, inventory);
        return true;
    case TSMSG_REQUEST_MONEY_TO_FIELD:
        m_log("ITEM gold " + std::to_string(LE(payload, 8, 4)) + " dropped at (" + std::to_string(LE(payload, 12, 1)) +
              ", " + std::to_string(LE(payload, 13, 1)) + ")");
        return false;  // the ground's own model may answer it too
    default: return false;
    }
}
