#pragma once
// The test server's own-character inventory: sample items on both pages (two stacks of one potion,
// items of several sizes), an equipped weapon and armour, kept as the model every request is
// checked against. It answers the moves, merges, equipment changes, drops and pick-ups with their
// permits and logs BAD for a request that does not fit the model. Whispers change the next answer:
// "refuse", "deny" and "invalid" refuse the next pick-up, "error" answers the next request with
// the item error, "silent" leaves it unanswered; "items" logs the model. With --messy-inventory one
// item overlaps another, so the client sorts and the server checks the sort's moves.

#include "tools/test-server/world_npc.h"
#include "tools/writers/worldmsg_writer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CTestInventoryWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;
    using Slot = CTestNpcWorld::Slot;

    CTestInventoryWorld(std::function<void(const std::string&)> log, CTestOwnItems& own)
        : m_log(std::move(log)), m_Own(own)
    {
    }

    // The sample items and equipment go into the character data (and this model).
    void AddOwnItems(worldmsg::CharacterData& d, int nOwnX, int nOwnY);
    // True when the request was this world's (a pick-up of another world's ground item gets its
    // permit here and its removal there: false).
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);

    static bool s_bMessy;

    struct Ground {
        uint16_t wId;
        Slot slot;
    };
    std::vector<Ground> m_Ground;

private:
    enum class Next { Permit, Refuse, Deny, Invalid, Error, Silent };
    bool Whisper(const std::vector<uint8_t>& payload);
    // The answer to give now; Permit unless a whisper chose another for this request.
    Next TakeNext();
    void Bad(const std::string& what);
    // One line with the whole model: "INVENTORY items <index>:<code>x<count> ... e<slot>:<code>x<count> ...".
    void LogItems();
    void PickUp(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send, bool* pbHandled);
    void Drop(const Slot& slot, const SendFn& send);
    void Sort(const std::vector<uint8_t>& payload);

    std::function<void(const std::string&)> m_log;
    CTestOwnItems& m_Own;
    int m_nOwnX = 0, m_nOwnY = 0;
    uint16_t m_wNextGround = 7000;
    Next m_eNext = Next::Permit;
};
