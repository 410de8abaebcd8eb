#pragma once
// The test server's NPC trade: the own character's sample items and gold, the shop's purchases
// and sales, a bank per account kept for the run, the upgrade outcomes (1000 ms after the request;
// a whispered "upgrade same", "upgrade down" or "upgrade break" picks the next one), the
// experience raise, the stat correction, and a whispered "itemerror" that answers the next item
// request with the item error.

#include "tools/test-server/world_items.h"
#include "tools/writers/worldmsg_writer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CTestNpcWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    CTestNpcWorld(std::function<void(const std::string&)> log, CTestOwnItems& own)
        : m_Inventory(own.inventory), m_dwGold(own.dwGold), m_log(std::move(log)), m_Own(own)
    {
    }

    // The character's sample items, experience and gold go into its data (and this model).
    void AddOwnItems(const std::string& account, worldmsg::CharacterData& d);
    // The NPCs beyond the town's smith and banker: priest, trader, guild manager.
    static void AddNpcs(std::vector<worldmsg::Bytes>& subs);
    // True when the request was this world's.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    void Tick(uint64_t qwNowMs, const SendFn& send);

    using Slot = TestItemSlot;
    struct Bank {
        uint32_t dwGold = 0;
        std::map<int, Slot> items;
    };
    // The shared model's inventory and gold, as the other worlds reach them.
    std::map<int, Slot>& m_Inventory;
    uint32_t& m_dwGold;
    uint32_t m_dwExp = 0;

private:
    enum class Outcome { Success, Same, Down, Break };
    struct Pending {
        uint64_t qwDue;
        int16_t nCode;
        int nPosition;
        int nLevel;
    };
    bool Whisper(const std::vector<uint8_t>& payload);
    void Upgrade(int16_t nAnswer, const std::vector<uint8_t>& payload);
    Bank& OwnBank() { return s_Banks[m_Account]; }

    std::function<void(const std::string&)> m_log;
    CTestOwnItems& m_Own;
    std::string m_Account;
    Outcome m_eNext = Outcome::Success;
    bool m_bItemError = false;
    uint64_t m_qwNow = 0;
    std::vector<Pending> m_Pending;
    static std::map<std::string, Bank> s_Banks;  // by account, for the server's run
};
