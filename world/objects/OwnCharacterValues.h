#pragma once
// The own character's values the server owns (level, experience, gauges, stats, ratings, damage
// ranges, resistances) and the guild block that the own character's data and the object updates
// carry. The own player holds one; the protocol handlers write it, the status window and the status
// bar read it.

#include <cstdint>

constexpr int GUILD_BLOCK_SIZE = 27;
constexpr int ODT_GUILD_NAME_SIZE = 21;

struct GuildBlock {
    char szName[ODT_GUILD_NAME_SIZE + 1] = {};
    uint8_t abyHomeTown[2] = {};
    uint8_t byEmblemA = 0, byEmblemB = 0;
    uint8_t byRole = 0, byRank = 0;
};

// Damage range r: minimum and maximum.
struct DamageRange {
    uint16_t wMin = 0, wMax = 0;
};

// The own player's values the server owns.
struct OwnCharacterValues {
    uint8_t byLevel = 0;
    uint32_t dwExp = 0;
    uint32_t dwGold = 0;
    int16_t sBonus = 0;
    int16_t sHp = 0, sHpMax = 0;
    uint16_t wMp = 0, wMpMax = 0;
    uint8_t abyStats[6] = {};  // strength, health, agility, wisdom, two more kept with them
    uint16_t wDefence = 0, wHitRating = 0, wDodge = 0;
    DamageRange aDamage[4];
    uint8_t abyResist[4] = {};  // R0-R3
    uint32_t dwKept9 = 0;
    int16_t sKept47 = 0;
    uint8_t abyKept66[3] = {};
    int16_t sKept74 = 0;
    GuildBlock Guild;
};

