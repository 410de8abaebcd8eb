#pragma once
// The test server's character sheet: three unspent stat points, ratings, damage ranges and
// resistances, skills learned part way in several groups of both the warrior's and the mage's
// book, and the stat raise request checked (index 0-3, the constant 1) and applied to its model.

#include "tools/writers/worldmsg_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTestStatusWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    explicit CTestStatusWorld(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

    // The character's values and learned skills go into its data (and the stats into this model).
    void AddOwnStatus(worldmsg::CharacterData& d);
    // True when the request was this world's.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);

    // Health, wisdom, dexterity, strength: the order of the request's index.
    int m_anStats[4] = {};
    int m_nPoints = 0;

private:
    std::function<void(const std::string&)> m_log;
};
