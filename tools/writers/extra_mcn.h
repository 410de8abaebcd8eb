#pragma once
// Writer of "Extra_TS.mcn": monster, player-character and NPC kinds with their step times.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct McnMonster {
    uint8_t large = 0;
    uint8_t stepIndex = 0;
    uint16_t labelHeight = 0;
    std::array<std::string, 5> names;  // grade 0-4, 21 bytes each (code page 949)
    std::string model;                 // 10 bytes
    std::array<float, 3> scale{1, 1, 1};
    std::array<float, 3> scaleTop{1, 1, 1};
};

struct McnCharacter {
    uint8_t unused = 0;
    uint8_t stepIndex = 0;
    uint16_t labelHeight = 0;
    std::string model;  // 10 bytes
};

struct McnNpc {
    uint8_t unused = 0;
    uint16_t labelHeight = 0;
    std::string model;  // 10 bytes
};

struct McnData {
    std::vector<McnMonster> monsters;
    std::array<int32_t, 16> monsterSteps{};
    std::vector<McnCharacter> characters;
    std::array<int32_t, 16> characterSteps{};
    std::vector<McnNpc> npcs;
    std::array<int32_t, 16> npcSteps{};
};

std::vector<uint8_t> BuildExtraMcn(const McnData& data);
bool WriteExtraMcn(const std::string& path, const McnData& data);
