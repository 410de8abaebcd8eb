/*
 * Plays the server side of the own character's inventory: requests are decoded, tried against the
 * shared item model and answered with the matching permit. AddOwnItems comes first, since it fills
 * the model and the character data from the same items and notes the start cell that drops are
 * placed by. After that OnRequest is the entry point: it hands whispers, sorts and pick-ups to
 * their own methods and treats the rest itself. A dropped item moves from the model into m_Ground,
 * where a later pick-up finds it by id.
 */
#include "tools/test-server/world_inventory.h"

#include "net/msgcatalogue.h"
#include "tools/test-server/worldbytes.h"
#include "tools/writers/itemlist_writer.h"
#include "tools/writers/itemuse_sample.h"

#include <algorithm>

// Read while AddOwnItems runs, so it has to be set before the character data is built.
bool CTestInventoryWorld::s_bMessy = false;

namespace {

using worldbytes::LE;
using worldbytes::Put;

// The category sits in the low three bits and the index starts at bit 6: Code(3, 2) is 2 * 64 + 3
// = 131. wCode & 7 and wCode >> 6 take it apart again.
constexpr uint16_t Code(int category, int index) { return uint16_t((index << 6) | category); }
// Stands in a request's third byte when the placed item covers nothing. It cannot be mistaken for
// an index, as those stay below BUFFER.
constexpr uint8_t NOT_COVERED = 255;
constexpr int STACK_MAX = 30;
constexpr int BUFFER = CTestOwnItems::BUFFER;
constexpr uint32_t ITEM_ERROR_CODE = 321;

worldmsg::Bytes Answer(int16_t nCode, std::initializer_list<uint8_t> body)
{
    return worldmsg::Payload(nCode, 0, worldmsg::Bytes(body));
}

// An answer of one n-byte value and the bytes after it.
worldmsg::Bytes ValueAnswer(int16_t nCode, uint32_t v, int n, std::initializer_list<uint8_t> tail = {})
{
    worldmsg::Bytes b;
    Put(b, v, n);
    b.insert(b.end(), tail);
    return worldmsg::Payload(nCode, 0, b);
}
worldmsg::Bytes U16Answer(int16_t nCode, uint32_t v, std::initializer_list<uint8_t> tail = {}) { return ValueAnswer(nCode, v, 2, tail); }
worldmsg::Bytes U32Answer(int16_t nCode, uint32_t v, std::initializer_list<uint8_t> tail = {}) { return ValueAnswer(nCode, v, 4, tail); }

// General items up to index 2 are gold to the client (it picks them up without a cell).
bool IsGold(uint16_t wCode) { return (wCode & 7) == 3 && (wCode & 0xFFC0) <= 128; }

}  // namespace

void CTestInventoryWorld::AddOwnItems(worldmsg::CharacterData& d, int nOwnX, int nOwnY)
{
    // Kept for Drop, which places items relative to this cell.
    m_nOwnX = nOwnX;
    m_nOwnY = nOwnY;
    const std::map<int, Slot> items = {
        {0, {Code(4, 0), 20, 0}},  // two stacks of one potion
        {1, {Code(4, 0), 15, 0}},
        {3, {Code(3, 2), 1, 0}},   // a 2 x 3 hide
        {12, {Code(4, itemusesample::MP_POTION), 4, 0}},  // mana potions
        {30, {Code(3, 1), 5, 0}},  // ore
        {31, {Code(4, itemusesample::SCROLL), 2, 0}},  // teleport scrolls
        {50, {Code(0, 2), 1, 0}},  // a two-handed sword (2 x 4) on page 1
        {60, {Code(0, 3), 1, 0}},  // a bow (2 x 3)
        {74, {Code(1, 230), 1, 0}},  // a set cloak (2 x 2)
        {76, {Code(2, 0), 1, 0}},  // a ring
    };
    // Written index by index, because the shared model may already hold items of other worlds that
    // assigning the whole map would discard.
    for (const auto& [nIndex, slot] : items) m_Own.inventory[nIndex] = slot;
    // The messy inventory: an ore inside the hide, which the client has to sort out.
    if (s_bMessy) m_Own.inventory[4] = {Code(3, 1), 3, 0};
    m_Own.buffer.reset();
    m_Own.equipment = {{6, {Code(0, 1), 1, 0}}, {1, {Code(1, 1), 1, 0}}};
    d.withItems = true;
    // The NPC world's items are in the list already.
    for (const auto& [nIndex, slot] : items)
        d.items.list1.push_back({slot.wCode, uint8_t(nIndex << 1 | 1), slot.byCount, slot.dwFlags, 0, 0});
    // The position byte is the index shifted left by one, with the low bit set for the inventory
    // and clear for equipment: index 4 becomes 9, equipment slot 6 becomes 12.
    // TSMSG_REQUEST_ITEM_CHANGE reads its positions the same way.
    if (s_bMessy) d.items.list1.push_back({Code(3, 1), uint8_t(4 << 1 | 1), 3, 0, 0, 0});
    for (const auto& [nSlot, slot] : m_Own.equipment)
        d.items.list1.push_back({slot.wCode, uint8_t(nSlot << 1), slot.byCount, slot.dwFlags, 0, 0});
}

// Logs and nothing more. The callers return right after it, before they have changed the model or
// sent anything, so a rejected request leaves the items as they were.
void CTestInventoryWorld::Bad(const std::string& what) { m_log("BAD inventory " + what); }

// Reading the answer resets it to Permit, so one whisper affects one request. Call it once per
// request and keep the result.
CTestInventoryWorld::Next CTestInventoryWorld::TakeNext()
{
    const Next e = m_eNext;
    m_eNext = Next::Permit;
    return e;
}

// False for any other text, so that OnRequest reports the whisper as not handled here. A second
// answer word before the next request replaces the first.
bool CTestInventoryWorld::Whisper(const std::vector<uint8_t>& payload)
{
    const std::string text = worldbytes::WhisperText(payload);
    if (text == "items") {
        LogItems();
        return true;
    }
    const std::pair<const char*, Next> words[] = {{"refuse", Next::Refuse}, {"deny", Next::Deny},
                                                  {"invalid", Next::Invalid}, {"error", Next::Error},
                                                  {"silent", Next::Silent}};
    for (const auto& [word, next] : words)
        if (text == word) {
            m_eNext = next;
            m_log("INVENTORY whisper " + text);
            return true;
        }
    return false;
}

void CTestInventoryWorld::LogItems()
{
    std::string line = "INVENTORY items";
    auto add = [&](const char* pszWhere, int nAt, const Slot& slot) {
        line += std::string(" ") + pszWhere + std::to_string(nAt) + ":" + std::to_string(slot.wCode) + "x" +
                std::to_string(slot.byCount);
    };
    for (const auto& [nIndex, slot] : m_Own.inventory) add("", nIndex, slot);
    for (const auto& [nSlot, slot] : m_Own.equipment) add("e", nSlot, slot);
    // The item in the hand comes last, after the equipment, under index 96.
    if (m_Own.buffer) add("", BUFFER, *m_Own.buffer);
    m_log(line);
}

// Puts the item on the ground under a fresh id and announces it with the record its category
// needs. The caller has already taken it out of the model.
void CTestInventoryWorld::Drop(const Slot& slot, const SendFn& send)
{
    const uint16_t wId = m_wNextGround++;
    m_Ground.push_back({wId, slot});
    // Beside the own character's start, not under it, where a click finds the item rather than
    // the character.
    const int nX = m_nOwnX - 1, nY = m_nOwnY + 1;
    if (IsGold(slot.wCode)) {
        send(worldmsg::Bundle({worldmsg::MoneyDrop(wId, slot.byCount, nX, nY)}));
        return;
    }
    // Counted items keep their count on the ground: potions and general items by their drop records.
    const int nCategory = slot.wCode & 7;
    if (nCategory == 3) {
        send(worldmsg::Bundle({worldmsg::ItemDrop(wId, uint8_t(slot.wCode >> 6), slot.byCount, nX, nY)}));
        return;
    }
    worldmsg::Bytes sub = {11, 0};
    // Record 30 carries the index in one byte and the count; record 25 carries the whole two-byte
    // code and no count. Both end with the cell.
    if (nCategory == 4) {
        sub.push_back(30);
        Put(sub, wId, 2);
        Put(sub, uint32_t(slot.wCode >> 6), 1);
        Put(sub, slot.byCount, 1);
    } else {
        sub.push_back(25);
        Put(sub, wId, 2);
        Put(sub, slot.wCode, 2);
    }
    Put(sub, uint32_t(nX), 2);
    Put(sub, uint32_t(nY), 2);
    send(worldmsg::Bundle({sub}));
}

void CTestInventoryWorld::PickUp(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send,
                                 bool* pbHandled)
{
    // The plain request has a two-byte id at 8 and the index at 10; the life and stack requests
    // have a four-byte id at 8, which moves the index to 12.
    const bool bWide = nCode != TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN;
    const uint32_t dwId = bWide ? LE(payload, 8, 4) : LE(payload, 8, 2);
    const int nIndex = int(LE(payload, bWide ? 12 : 10, 1));
    auto it = std::find_if(m_Ground.begin(), m_Ground.end(), [&](const Ground& g) { return g.wId == uint16_t(dwId); });
    // Another world's ground item (a monster's gold): the permit here, its removal there.
    *pbHandled = it != m_Ground.end();
    // The chosen answer is used up here, before the model checks, so a pick-up that turns out BAD
    // spends it too. The refusals return with m_Ground untouched, and the item can be requested
    // again.
    switch (TakeNext()) {
    case Next::Silent: return;
    case Next::Refuse: send(Answer(TSMSG_REFUSE_ITEM_GAIN, {})); return;
    case Next::Deny: send(U16Answer(TSMSG_ITEM_DENY_FROM_FIELD_TO_INVEN, dwId)); return;
    case Next::Invalid: send(U16Answer(TSMSG_INVALID_OBJECT_MSG, dwId)); return;
    case Next::Error: send(U32Answer(TSMSG_ITEM_ERROR, ITEM_ERROR_CODE, {0, 0, 0, 0})); return;
    case Next::Permit: break;
    }
    if (it != m_Ground.end()) {
        const Slot slot = it->slot;
        // Gold takes no cell, so the requested index plays no part in the model.
        if (IsGold(slot.wCode)) {
            m_Own.dwGold += slot.byCount;
        } else if (nCode == TSMSG_STACK_ITEM_REQUEST_FROM_FIELD_TO_INVEN) {
            auto stack = m_Own.inventory.find(nIndex);
            if (stack == m_Own.inventory.end() || stack->second.wCode != slot.wCode) return Bad("stack pick-up onto " + std::to_string(nIndex));
            stack->second.byCount = uint8_t(stack->second.byCount + slot.byCount);
        } else if (nIndex >= BUFFER || m_Own.inventory.count(nIndex)) {
            return Bad("pick-up into " + std::to_string(nIndex));
        } else {
            m_Own.inventory[nIndex] = slot;
        }
        // The iterator is dead after this, which is why the code below asks pbHandled whether the
        // item was one of ours.
        m_Ground.erase(it);
    }
    // The permit's id width follows the request type, not bWide: the stack request brings four
    // bytes but its permit returns two.
    if (nCode == TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN)
        send(U16Answer(TSMSG_ITEM_PERMIT_FROM_FIELD_TO_INVEN, dwId, {uint8_t(nIndex)}));
    else if (nCode == TSMSG_LIFE_ITEM_REQUEST_FROM_FIELD_TO_INVEN)
        send(U32Answer(TSMSG_LIFE_ITEM_PERMIT_FROM_FIELD_TO_INVEN, dwId, {uint8_t(nIndex)}));
    else
        send(U16Answer(TSMSG_STACK_ITEM_PERMIT_FROM_FIELD_TO_INVEN, dwId, {uint8_t(nIndex)}));
    if (*pbHandled) send(worldmsg::Bundle({worldmsg::ItemDestroyWord(uint16_t(dwId))}));
    m_log("INVENTORY picked up " + std::to_string(dwId) + " into " + std::to_string(nIndex));
}

// The payload has the item count at 9, the number of moves at 10 and then one old and new index
// pair per move, so three moves make 17 bytes. A sort gets no answer and leaves a whispered one
// waiting.
void CTestInventoryWorld::Sort(const std::vector<uint8_t>& payload)
{
    const int nCount = int(LE(payload, 9, 1)), nMoves = int(LE(payload, 10, 1));
    if (payload.size() != size_t(11 + 2 * nMoves)) return Bad("sort of " + std::to_string(payload.size()) + " bytes");
    // The moves are tried on a copy, and the model takes it over after the last check has passed.
    std::map<int, Slot> sorted = m_Own.inventory;
    // All old indexes are freed before any item is placed, so that moves may trade places: 3 -> 4
    // together with 4 -> 3 would otherwise find its target taken.
    for (int i = 0; i < nMoves; ++i) sorted.erase(int(payload[size_t(11 + 2 * i)]));
    for (int i = 0; i < nMoves; ++i) {
        const int nOld = payload[size_t(11 + 2 * i)], nNew = payload[size_t(12 + 2 * i)];
        auto it = m_Own.inventory.find(nOld);
        if (it == m_Own.inventory.end() || sorted.count(nNew)) return Bad("sort move " + std::to_string(nOld) + " -> " + std::to_string(nNew));
        sorted[nNew] = it->second;
    }
    // The item in the hand counts as held. The comparison also shows an old index listed twice,
    // which would put its item into the copy two times.
    const int nHeld = int(sorted.size()) + (m_Own.buffer ? 1 : 0);
    if (nHeld != nCount) return Bad("sort counts " + std::to_string(nCount) + " items, the model " + std::to_string(nHeld));
    m_Own.inventory = sorted;
    m_log("INVENTORY sorted with " + std::to_string(nMoves) + " moves");
}

bool CTestInventoryWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    if (nCode == TSMSG_WHISPER) return Whisper(payload);
    if (nCode == TSMSG_INVENTORY_SORT) {
        Sort(payload);
        return true;
    }
    if (nCode == TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN || nCode == TSMSG_LIFE_ITEM_REQUEST_FROM_FIELD_TO_INVEN ||
        nCode == TSMSG_STACK_ITEM_REQUEST_FROM_FIELD_TO_INVEN) {
        bool bHandled = false;
        PickUp(nCode, payload, send, &bHandled);
        return bHandled;
    }
    // The three bytes mean different things per request: plain indexes in some, positions with the
    // inventory bit in others.
    const int a = int(LE(payload, 8, 1)), b = int(LE(payload, 9, 1)), c = int(LE(payload, 10, 1));
    const std::string what = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    // Refuse, Deny and Invalid belong to pick-ups; here they are spent and the permit goes out.
    // Error and Silent return before the log line.
    auto answer = [&](const worldmsg::Bytes& permit) {
        switch (TakeNext()) {
        case Next::Silent: return;
        case Next::Error: send(U32Answer(TSMSG_ITEM_ERROR, ITEM_ERROR_CODE, {0, 0, 0, 0})); return;
        default: send(permit);
        }
        m_log("INVENTORY " + std::to_string(nCode) + " " + what);
    };
    switch (nCode) {
    case TSMSG_REQUEST_MOVE_ITEM_TO_INVEN_FROM_INVEN: {
        auto src = m_Own.inventory.find(a);
        // Bad returns nothing, so the comma expression makes the result true: a rejected request
        // still counts as handled.
        if (src == m_Own.inventory.end() || b >= BUFFER || (c != NOT_COVERED && !m_Own.inventory.count(c)))
            return Bad("move " + what), true;
        // The order matters. The item is copied before its entry goes, and the covered item is
        // lifted before the new one is written, since b and c may be the same index and the lift
        // would then take the moved item.
        const Slot moved = src->second;
        m_Own.inventory.erase(src);
        if (c != NOT_COVERED) m_Own.LiftIntoBuffer(c);
        m_Own.inventory[b] = moved;
        answer(Answer(TSMSG_PERMIT_MOVE_ITEM_TO_INVEN_FROM_INVEN, {}));
        return true;
    }
    case TSMSG_REQUEST_MERGE_ITEM_FROM_INVEN: {
        auto src = m_Own.inventory.find(a), dst = m_Own.inventory.find(b);
        if (src == m_Own.inventory.end() || dst == m_Own.inventory.end() || src->second.wCode != dst->second.wCode)
            return Bad("merge " + what), true;
        // Stacks of 20 and 15 give 35: the target gets 30 and the source keeps 5. With 10 and 15
        // the target gets 25 and the source entry goes.
        const int nSum = src->second.byCount + dst->second.byCount;
        dst->second.byCount = uint8_t(std::min(nSum, STACK_MAX));
        if (nSum <= STACK_MAX) m_Own.inventory.erase(src);
        else src->second.byCount = uint8_t(nSum - STACK_MAX);
        answer(Answer(TSMSG_PERMIT_MERGE_ITEM_FROM_INVEN_MSG, {0, uint8_t(b)}));
        return true;
    }
    case TSMSG_REQUEST_ITEM_CHANGE: {
        // The sword at index 50 going to slot 6 arrives as a = 101 and b = 12. The slot must be
        // empty; a worn item is swapped by the exchange request instead. When taking off, c is a
        // plain index without the bit.
        if (a & 1) {  // inventory to equipment
            auto src = m_Own.inventory.find(a >> 1);
            if (src == m_Own.inventory.end() || (b & 1) || m_Own.equipment.count(b >> 1)) return Bad("equip " + what), true;
            m_Own.equipment[b >> 1] = src->second;
            m_Own.inventory.erase(src);
        } else {  // equipment to inventory
            auto src = m_Own.equipment.find(a >> 1);
            if (src == m_Own.equipment.end() || !(b & 1) || (c != NOT_COVERED && !m_Own.inventory.count(c)))
                return Bad("take off " + what), true;
            if (c != NOT_COVERED) m_Own.LiftIntoBuffer(c);
            m_Own.inventory[b >> 1] = src->second;
            m_Own.equipment.erase(src);
        }
        answer(Answer(TSMSG_PERMIT_ITEM_CHANGE, {}));
        return true;
    }
    case TSMSG_REQUEST_ITEM_EXCHANGE: {
        auto worn = m_Own.equipment.find(a >> 1);
        auto item = m_Own.inventory.find(b >> 1);
        if (worn == m_Own.equipment.end() || item == m_Own.inventory.end()) return Bad("exchange " + what), true;
        // Swaps the contents and leaves both keys in place. No permit is sent, and a whispered
        // answer stays for the next request.
        std::swap(worn->second, item->second);
        m_log("INVENTORY exchange " + what);
        return true;
    }
    case TSMSG_REQUEST_ITEM_TO_FIELD: {
        // The index is the second byte here, not the first.
        auto src = m_Own.inventory.find(b);
        if (src == m_Own.inventory.end()) return Bad("drop " + what), true;
        const Slot slot = src->second;
        m_Own.inventory.erase(src);
        answer(Answer(TSMSG_PERMIT_ITEM_TO_FIELD, {}));
        Drop(slot, send);
        return true;
    }
    case TSMSG_REQUEST_BUFFER_MOVE: {
        // Needs an item in the hand and a free index to put it on.
        if (!m_Own.buffer || a >= BUFFER || m_Own.inventory.count(a)) return Bad("buffer move " + what), true;
        m_Own.inventory[a] = *m_Own.buffer;
        m_Own.buffer.reset();
        answer(Answer(TSMSG_PERMIT_BUFFER_MOVE, {uint8_t(a)}));
        return true;
    }
    case TSMSG_REQUEST_MONEY_TO_FIELD: {
        const uint32_t dwAmount = LE(payload, 8, 4);
        if (dwAmount > m_Own.dwGold) return Bad("gold drop of " + std::to_string(dwAmount)), true;
        m_Own.dwGold -= dwAmount;
        // The ground slot counts in one byte, so the amount is capped at 255; without the cap 300
        // would wrap to 44. The drop record is the only message sent.
        Drop({Code(3, 0), uint8_t(std::min<uint32_t>(dwAmount, 255)), 0}, send);
        return true;
    }
    default: return false;
    }
}
