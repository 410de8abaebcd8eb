/*
 * Plays the server's side of NPC trade for one character: shop, bank and item upgrades.
 * AddOwnItems has to run first, as it fills the inventory and names the account whose bank
 * OnRequest then uses. OnRequest changes the model, and an upgrade's answer waits in m_Pending
 * until Tick finds it due. Whispered commands choose how a later request turns out. The inventory
 * and gold are references into the CTestOwnItems object, so a change here is seen by whatever else
 * uses that object.
 */
#include "tools/test-server/world_npc.h"

#include "net/msgcatalogue.h"
#include "tools/test-server/worldbytes.h"
#include "tools/writers/itemlist_writer.h"
#include "tools/writers/npc_sample.h"

#include <algorithm>

std::map<std::string, CTestNpcWorld::Bank> CTestNpcWorld::s_Banks;

namespace {

using worldbytes::LE;
using worldbytes::Put;

// The category fills the low bits and the index starts at bit 6, so Code(3, 2) is 2 * 64 + 3 =
// 131.
constexpr uint16_t Code(int category, int index) { return uint16_t((index << 6) | category); }
constexpr uint32_t LIFE = 1;
// The level sits in bits 1 to 4 above the life bit: LIFE | Level(6) is 1 + 12 = 13. Callers cap
// the level at 15, since 16 would spill into bit 5.
constexpr uint32_t Level(int n) { return uint32_t(n) << 1; }
int LevelOf(uint32_t dwFlags) { return int((dwFlags >> 1) & 15); }
bool Counted(uint16_t wCode) { return (wCode & 7) == 3 || (wCode & 7) == 4; }
// Items given life travel in the second list (the client marks its items so), the rest in the first.
void AddToList(itemlist::List& list, int nIndex, const CTestNpcWorld::Slot& slot)
{
    // The position is shifted up by one with the low bit set, so cell 5 goes out as 11. This fits
    // the byte for positions up to 127.
    const itemlist::Item item{slot.wCode, uint8_t(nIndex << 1 | 1), slot.byCount, slot.dwFlags, 0, 0};
    (slot.dwFlags & LIFE ? list.list2 : list.list1).push_back(item);
}
constexpr uint64_t UPGRADE_DELAY_MS = 1000;
constexpr uint32_t ITEM_ERROR_CODE = 777;
// A key in the bank's own item map, so an item waiting there can be the source of the next move
// like one in an ordinary cell.
constexpr int BANK_HAND = 120;

}  // namespace

void CTestNpcWorld::AddOwnItems(const std::string& account, worldmsg::CharacterData& d)
{
    using namespace npcsample;
    m_Account = account;
    // Placed around the other worlds' items so that no two overlap and each fits its page (6 x 8
    // cells; the weapons are 1 x 3, the armour 2 x 2): the client keeps the layout as sent.
    m_Inventory = {
        {5, {Code(0, FIRST_WEAPON), 1, 0}},                       // to be given life
        {23, {Code(0, FIRST_WEAPON + 1), 1, LIFE | Level(6)}},    // raised by experience
        {26, {Code(0, FIRST_WEAPON + 2), 1, LIFE | Level(7)}},    // raised with a soul rock
        {46, {Code(3, LIFE_MATERIAL), 5, 0}},
        {47, {Code(3, LIFE_MATERIAL + 1), 3, 0}},
        {52, {Code(3, LIFE_MATERIAL + 2), 3, 0}},
        {53, {Code(3, LIFE_MATERIAL + 3), 3, 0}},
        {58, {Code(4, BASIC_CONSUMABLE), 10, 0}},
        {88, {Code(1, 1), 1, 0}},
    };
    d.withItems = true;
    for (const auto& [nIndex, slot] : m_Inventory) AddToList(d.items, nIndex, slot);
    d.exp = m_dwExp = 2000000;
    d.gold = m_dwGold = 1500000;
}

void CTestNpcWorld::AddNpcs(std::vector<worldmsg::Bytes>& subs)
{
    // The purchase case tests for the id 9304 to pick another goods table; change both together.
    subs.push_back(worldmsg::NpcAppear(9303, 6, 6, 2));
    subs.push_back(worldmsg::NpcAppear(9304, 1, 4, 3));
    subs.push_back(worldmsg::NpcAppear(9305, 6, 2, 4));
}

// Prepares a later request and sends nothing itself. An item error and an upgrade outcome can wait
// side by side, while a second upgrade whisper replaces the first.
bool CTestNpcWorld::Whisper(const std::vector<uint8_t>& payload)
{
    const std::string text = worldbytes::WhisperText(payload);
    if (text == "itemerror") m_bItemError = true;
    else if (text == "upgrade same") m_eNext = Outcome::Same;
    else if (text == "upgrade down") m_eNext = Outcome::Down;
    else if (text == "upgrade break") m_eNext = Outcome::Break;
    else return false;
    m_log("NPC whisper " + text);
    return true;
}

// Changes the inventory at once and queues the answer for Tick. nAnswer also tells the kind of
// upgrade: TSMSG_WEAPON_UPGRADE_RESULT ignores the whispered outcome, the other two obey it.
void CTestNpcWorld::Upgrade(int16_t nAnswer, const std::vector<uint8_t>& payload)
{
    const int nPosition = int(LE(payload, 8, 1));
    const int nMaterial = int(LE(payload, 11, 1));
    auto it = m_Inventory.find(nPosition);
    if (it == m_Inventory.end() || !m_Inventory.count(nMaterial)) {
        m_log("NPC BAD upgrade of " + std::to_string(nPosition));
        return;
    }
    const int nLevel = LevelOf(it->second.dwFlags);
    // From level 7, success gives 8, Same 7, Down 6 and Break 0.
    int nResult = nLevel + 1;
    if (nAnswer != TSMSG_WEAPON_UPGRADE_RESULT) {
        if (m_eNext == Outcome::Same) nResult = nLevel;
        if (m_eNext == Outcome::Down) nResult = std::max(nLevel - 1, 0);
        if (m_eNext == Outcome::Break) nResult = 0;
    }
    // An outcome serves one upgrade and is used up even by the kind that ignores it.
    m_eNext = Outcome::Success;
    // A result of 0 takes the item away. Otherwise life and level bits are cleared and set
    // together: flags 0 become 3, which is life plus level 1.
    if (nResult == 0 && nAnswer != TSMSG_WEAPON_UPGRADE_RESULT)
        m_Inventory.erase(it);
    else
        it->second.dwFlags = (it->second.dwFlags & ~0x1Fu) | LIFE | Level(std::min(nResult, 15));
    m_Inventory.erase(nMaterial);
    // Counts from the time of the last Tick: if that was 5000, the answer falls due at 6000.
    m_Pending.push_back({m_qwNow + UPGRADE_DELAY_MS, nAnswer, nPosition, nResult});
    m_log("NPC upgrade of " + std::to_string(nPosition) + " to level " + std::to_string(nResult));
}

// True also covers requests that are merely logged as BAD. Payload offsets count from the start of
// the message, so the fields begin at 8, behind the header.
bool CTestNpcWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    if (nCode == TSMSG_WHISPER) return Whisper(payload);
    const bool bItemRequest = nCode == TSMSG_REQUEST_COMMON_ITEM_BUY || nCode == TSMSG_REQUEST_ITEM_SELL ||
                              nCode == TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK || nCode == TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK ||
                              nCode == TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN || nCode == TSMSG_REQUEST_WEAPON_UPGRADE ||
                              nCode == TSMSG_REQUEST_WEAPON_UPGRADE_STONE || nCode == TSMSG_REQUEST_ARMOR_UPGRADE;
    // Stands before the switch so that the refused request changes neither items nor gold. Opening
    // the bank, moving gold or raising by experience does not use up the error.
    if (bItemRequest && m_bItemError) {
        m_bItemError = false;
        std::vector<uint8_t> body;
        Put(body, ITEM_ERROR_CODE, 4);
        Put(body, 0, 4);
        send(worldmsg::Payload(TSMSG_ITEM_ERROR, 0, body));
        m_log("NPC item error for " + std::to_string(nCode));
        return true;
    }
    Bank& bank = OwnBank();
    switch (nCode) {
    case TSMSG_REQUEST_COMMON_ITEM_BUY: {
        const uint32_t dwNpc = LE(payload, 8, 4);
        const int nPage = int(LE(payload, 12, 1)), nItem = int(LE(payload, 13, 1)), nIndex = int(LE(payload, 14, 1));
        const std::vector<NfcNpc> npcs = npcsample::SampleNpcs();
        const size_t nTable = dwNpc == 9304 ? 3 : 0;
        // Page and item are checked before they index the table, and the target cell must be free,
        // or the purchase would replace the item in it.
        if (nPage > 2 || size_t(nItem) >= npcs[nTable].pages[size_t(nPage)].size() || m_Inventory.count(nIndex)) {
            m_log("NPC BAD purchase");
            return true;
        }
        const NfcShopItem& item = npcs[nTable].pages[size_t(nPage)][size_t(nItem)];
        const uint16_t wCode = Code(item.category, item.index);
        const int32_t nPrice = npcsample::SamplePrice(wCode) * (Counted(wCode) ? item.count : 1);
        m_Inventory[nIndex] = {wCode, item.count, 0};
        // Taking at most what is held keeps the unsigned gold from wrapping.
        m_dwGold -= std::min<uint32_t>(m_dwGold, uint32_t(nPrice));
        send(worldmsg::Payload(TSMSG_PERMIT_COMMON_ITEM_BUY_MSG, 0, {uint8_t(nPage), uint8_t(nItem)}));
        m_log("NPC bought " + std::to_string(wCode) + " into " + std::to_string(nIndex));
        return true;
    }
    case TSMSG_REQUEST_ITEM_SELL: {
        const int nIndex = int(LE(payload, 12, 1));
        auto it = m_Inventory.find(nIndex);
        if (it == m_Inventory.end()) {
            m_log("NPC BAD sale of " + std::to_string(nIndex));
            return true;
        }
        // The quarter is rounded down before the count applies: three pieces at a unit price of 10
        // bring 2 * 3 = 6. The erase below ends the use of it.
        const uint32_t dwGold = uint32_t(npcsample::SamplePrice(it->second.wCode) / 4) *
                                (Counted(it->second.wCode) ? it->second.byCount : 1u);
        m_Inventory.erase(it);
        m_dwGold += dwGold;
        std::vector<uint8_t> body;
        Put(body, dwGold, 4);
        Put(body, uint32_t(nIndex), 1);
        send(worldmsg::Payload(TSMSG_PERMIT_ITEM_SELL_MSG, 0, body));
        m_log("NPC sold " + std::to_string(nIndex) + " for " + std::to_string(dwGold));
        return true;
    }
    case TSMSG_BANK_OPEN: {
        itemlist::List list;
        for (const auto& [nIndex, slot] : bank.items) AddToList(list, nIndex, slot);
        std::vector<uint8_t> body;
        Put(body, bank.dwGold, 4);
        const std::vector<uint8_t> items = itemlist::Build(list);
        body.insert(body.end(), items.begin(), items.end());
        send(worldmsg::Payload(TSMSG_BANK_ITEM_LIST, 0, body));
        m_log("NPC bank opened with " + std::to_string(bank.items.size()) + " items");
        return true;
    }
    case TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK:
    case TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK:
    case TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN: {
        const int nSource = int(LE(payload, 8, 1)), nDest = int(LE(payload, 9, 1)), nCovered = int(LE(payload, 10, 1));
        // For a move within the bank both names refer to the same map, so the steps below must
        // work for that case too.
        std::map<int, Slot>& from = nCode == TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK ? m_Inventory : bank.items;
        std::map<int, Slot>& to = nCode == TSMSG_REQUEST_MOVE_FROM_BANK_TO_INVEN ? m_Inventory : bank.items;
        // The inventory's buffer item (in the hand after a swap) may go into the bank as well.
        const bool bFromBuffer = &from == &m_Own.inventory && nSource == CTestOwnItems::BUFFER && m_Own.buffer;
        auto it = from.find(nSource);
        if (!bFromBuffer && it == from.end()) {
            m_log("NPC BAD move from " + std::to_string(nSource));
            return true;
        }
        const Slot moved = bFromBuffer ? *m_Own.buffer : it->second;
        if (bFromBuffer) m_Own.buffer.reset();
        else from.erase(it);
        // A covered item goes into the hand: a bank item waits in the bank's hand, an inventory item
        // becomes the inventory's buffer item, as the client holds them.
        if (nCovered != 255 && &to == &m_Own.inventory) {
            m_Own.LiftIntoBuffer(nCovered);
        } else if (nCovered != 255 && to.count(nCovered)) {
            bank.items[BANK_HAND] = to[nCovered];
            to.erase(nCovered);
        }
        // Written last, since the covered item may lie in nDest itself. Moving bank cell 3 onto a
        // covered cell 10 leaves the old item in 120 and the moved one in 10.
        to[nDest] = moved;
        const int16_t nAnswer = nCode == TSMSG_REQUEST_MOVE_FROM_INVEN_TO_BANK   ? TSMSG_PERMIT_MOVE_FROM_INVEN_TO_BANK
                                : nCode == TSMSG_REQUEST_MOVE_FROM_BANK_TO_BANK ? TSMSG_PERMIT_MOVE_FROM_BANK_TO_BANK
                                                                                : TSMSG_PERMIT_MOVE_FROM_BANK_TO_INVEN;
        send(worldmsg::Payload(nAnswer, 0, {}));
        m_log("NPC moved " + std::to_string(nSource) + " to " + std::to_string(nDest));
        return true;
    }
    case TSMSG_BANK_MONEY: {
        const uint32_t dwAmount = LE(payload, 8, 4);
        if (LE(payload, 12, 4)) {
            m_dwGold -= std::min(m_dwGold, dwAmount);
            bank.dwGold += dwAmount;
        } else {
            bank.dwGold -= std::min(bank.dwGold, dwAmount);
            m_dwGold += dwAmount;
        }
        m_log("NPC bank gold " + std::to_string(bank.dwGold));
        return true;
    }
    case TSMSG_BANK_CLOSE: m_log("NPC bank closed"); return true;
    case TSMSG_REQUEST_WEAPON_UPGRADE: Upgrade(TSMSG_WEAPON_UPGRADE_RESULT, payload); return true;
    case TSMSG_REQUEST_WEAPON_UPGRADE_STONE: Upgrade(TSMSG_WEAPON_UPGRADE_STONE_RESULT, payload); return true;
    case TSMSG_REQUEST_ARMOR_UPGRADE: Upgrade(TSMSG_ARMOR_UPGRADE_RESULT, payload); return true;
    case TSMSG_REQUEST_EXP_TO_ITEM: {
        const int nPosition = int(LE(payload, 8, 1));
        auto it = m_Inventory.find(nPosition);
        // Unlike the mask in Upgrade, 0x1E leaves the life bit alone: flags 13 (life, level 6)
        // become 15 (life, level 7).
        if (it != m_Inventory.end())
            it->second.dwFlags = (it->second.dwFlags & ~0x1Eu) | Level(std::min(LevelOf(it->second.dwFlags) + 1, 15));
        send(worldmsg::Payload(TSMSG_PERMIT_EXP_TO_ITEM, 0, {}));
        m_log("NPC experience to " + std::to_string(nPosition));
        return true;
    }
    case TSMSG_STAT_REALLOCATION: {
        const uint32_t dwGold = LE(payload, 12, 4);
        std::vector<uint8_t> body(81 - 8, 0);
        // Takes offsets from the start of the message and subtracts the header: at(12, v, 4) fills
        // body[4] to body[7], lowest byte first. The field at 77 ends exactly with the body.
        auto at = [&](size_t offset, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) body[offset - 8 + size_t(i)] = uint8_t(v >> (8 * i));
        };
        at(12, dwGold, 4);
        at(21, 12, 2);   // dodge
        at(23, 20, 2);   // defence
        at(25, 15, 2);   // hit rating
        at(27, 20, 2);   // first damage range: maximum, minimum
        at(29, 8, 2);
        at(57, 120, 2);  // hit points
        at(59, 120, 2);
        at(61, 40, 2);
        at(63, 40, 2);
        for (size_t i = 0; i < 4; ++i) at(65 + i, 5, 1);
        at(72, 24, 2);   // every point back to spend
        at(77, dwGold, 4);
        // The request carries the gold that remains, not a cost, so the model takes it over as it
        // is.
        m_dwGold = dwGold;
        send(worldmsg::Payload(TSMSG_STAT_REALLOCATION, 0, body));
        m_log("NPC stat correction, gold left " + std::to_string(dwGold));
        return true;
    }
    default: return false;
    }
}

// Upgrade counts from the clock kept here, so Tick is needed even with nothing pending. send must
// not lead to a new m_Pending entry, which could invalidate the loop's iterators.
void CTestNpcWorld::Tick(uint64_t qwNowMs, const SendFn& send)
{
    m_qwNow = qwNowMs;
    // Waiting entries move to the front and due ones to the back, where one erase removes them.
    // Answers due in the same Tick may go out in a different order than requested.
    auto due = std::partition(m_Pending.begin(), m_Pending.end(), [&](const Pending& p) { return p.qwDue > qwNowMs; });
    for (auto it = due; it != m_Pending.end(); ++it) {
        if (it->nCode == TSMSG_WEAPON_UPGRADE_RESULT)
            send(worldmsg::Payload(it->nCode, 0, {}));
        else
            send(worldmsg::Payload(it->nCode, 0, {0, uint8_t(it->nLevel)}));
    }
    m_Pending.erase(due, m_Pending.end());
}
