#pragma once
// Writer of the skill table "SkillData_TS.smc": an i16 count, then 428-byte records. Only the
// bytes the client reads are set; the rest stay zero. The offsets are written here on their own,
// so the reader's round trip tests them against the format.

#include <cstdint>
#include <string>
#include <vector>

namespace smcfile {

constexpr int MAX_LEVELS = 15;

struct Skill {
    char name[21] = {};                     // bytes 0-20
    int16_t animation = -1;
    uint8_t maxLevel = 5;
    uint8_t range = 1;
    uint8_t actionValue = 0;                // byte 26
    uint32_t expLimit[MAX_LEVELS + 1] = {};  // [L] for levels 1-15
    uint16_t manaCost[MAX_LEVELS + 1] = {};  // [L] for levels 0-15
    uint8_t windowValue = 0;                // byte 117
    uint8_t linkedSkill = 255;
    uint8_t weaponKind = 255;
    uint8_t targetMode = 0;
    uint8_t requiredLevel = 1;
    uint16_t prerequisite[2] = {255, 255};
    uint8_t prerequisiteLevel[2] = {0, 0};
    uint8_t targetFlags = 0x1;
    uint8_t classMask = 0x7;
    uint16_t reuseDelay = 1000;
    uint8_t castValue = 0;                  // byte 421
    // [L][element] minimum and maximum for levels 0-15 from byte 122 (physical, fire, ice,
    // lightning), 16 bytes per level.
    uint16_t damage[MAX_LEVELS + 1][4][2] = {};
};

// count is written as given, so a test can promise more records than follow.
std::vector<uint8_t> BuildSmc(const std::vector<Skill>& skills, int16_t count);
std::vector<uint8_t> BuildSmc(const std::vector<Skill>& skills);
bool WriteSmc(const std::string& path, const std::vector<Skill>& skills);

// Fourteen masteries and weapon skills, a ground skill, a self blessing and a two-step chain.
std::vector<Skill> SampleSkills();
// The sample data's table: SampleSkills and further skills up to 159 for the skill book, each
// named, the weapon and magic skills usable with damage ranges (element ranges for the magic
// schools).
std::vector<Skill> SampleSkillBook();

}  // namespace smcfile
