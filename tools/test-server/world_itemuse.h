#pragma once
// The test server's item use: potions, teleport scrolls and a skill book in the own character's
// inventory (the shared model of the own items), hit points and mana below their maxima, the permits of
// consumable and special uses after checking the position, the scroll's arrival, and the gold dropped on the ground.

#include "tools/test-server/world_items.h"
#include "tools/writers/worldmsg_writer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CTestItemUseWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;
    using Inventory = std::map<int, TestItemSlot>;

    explicit CTestItemUseWorld(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

    void AddOwnItems(uint32_t dwOwnId, Inventory& inventory, worldmsg::CharacterData& d);
    // True when the request was this world's alone.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send, Inventory& inventory);

    // The own items' positions.
    static constexpr int HP_POTIONS = 18, MP_POTIONS = 19, SCROLL = 20, BOOK = 21;  // the fourth row

private:
    // The permit when the position holds an item of the category, one of it used up.
    void Permit(int16_t nAnswer, int nCategory, const std::vector<uint8_t>& payload, const SendFn& send,
                Inventory& inventory);

    std::function<void(const std::string&)> m_log;
    uint32_t m_dwOwnId = 0;
};
