/*
 * Turns Skill structs into the packed little-endian skill table and makes sample skills for it.
 * BuildSmc fills one zeroed 428-byte buffer per skill at fixed offsets and appends it after the
 * count; WriteSmc saves those bytes. SampleSkillBook starts from SampleSkills and extends it, so a
 * change to the first twenty skills shows in both tables.
 */
#include "tools/writers/smc_writer.h"

#include "tools/writers/binwriter.h"
#include "tools/writers/textfile.h"

#include <cstdio>
#include <cstring>

namespace smcfile {

namespace {

constexpr size_t RECORD_SIZE = 428;

// Stores the low 16 bits, low byte first; higher bits of v are dropped, which Put32 relies on when
// it passes the whole value for its first half.
void Put16(uint8_t* p, size_t at, uint32_t v)
{
    p[at] = uint8_t(v);
    p[at + 1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, size_t at, uint32_t v)
{
    Put16(p, at, v);
    Put16(p, at + 2, v >> 16);
}

}  // namespace

// The count is cast, not compared with skills.size(), so -1 goes out as 65535.
std::vector<uint8_t> BuildSmc(const std::vector<Skill>& skills, int16_t count)
{
    CBinWriter w;
    w.U16(uint16_t(count));
    for (const Skill& s : skills) {
        uint8_t r[RECORD_SIZE] = {};
        // A name that uses all 21 bytes is stored without a terminator, as the animation starts
        // right at byte 21.
        std::memcpy(r, s.name, strnlen(s.name, sizeof s.name));
        // Level, element and minimum/maximum pick the word: damage[3][1][1] lands at 122 + 48 + 4
        // + 2 = 176. The last level ends at byte 377.
        for (int l = 0; l <= MAX_LEVELS; ++l)
            for (int e = 0; e < 4; ++e)
                for (int m = 0; m < 2; ++m) Put16(r, 122 + 16 * size_t(l) + 4 * size_t(e) + 2 * size_t(m), s.damage[l][e][m]);
        Put16(r, 21, uint16_t(s.animation));
        // Starts at level 1, because a level 0 slot would fall on bytes 23-26, where maxLevel,
        // range and actionValue go.
        for (int l = 1; l <= MAX_LEVELS; ++l) Put32(r, 23 + 4 * size_t(l), s.expLimit[l]);
        r[24] = s.maxLevel;
        r[25] = s.range;
        r[26] = s.actionValue;
        // Must follow the experience limits: level 15's limit covers bytes 83-86 and the level 0
        // cost takes 85-86, so the later write decides those two bytes.
        for (int l = 0; l <= MAX_LEVELS; ++l) Put16(r, 85 + 2 * size_t(l), s.manaCost[l]);
        r[117] = s.windowValue;
        r[118] = s.linkedSkill;
        r[119] = s.weaponKind;
        r[121] = s.targetMode;
        r[410] = s.requiredLevel;
        Put16(r, 411, s.prerequisite[0]);
        r[413] = s.prerequisiteLevel[0];
        Put16(r, 414, s.prerequisite[1]);
        r[416] = s.prerequisiteLevel[1];
        r[417] = s.targetFlags;
        r[418] = s.classMask;
        Put16(r, 419, s.reuseDelay);
        r[421] = s.castValue;
        w.Bytes(r, sizeof(r));
    }
    return w.Take();
}

std::vector<uint8_t> BuildSmc(const std::vector<Skill>& skills)
{
    return BuildSmc(skills, int16_t(skills.size()));
}

bool WriteSmc(const std::string& path, const std::vector<Skill>& skills)
{
    return WriteBinaryFile(path, BuildSmc(skills));
}

std::vector<Skill> SampleSkills()
{
    std::vector<Skill> skills(20);
    for (size_t i = 0; i < skills.size(); ++i) {
        Skill& s = skills[i];
        s.maxLevel = 10;
        // Level 10 needs 500 experience and, by the next loop, costs 24 mana; level 0 costs
        // nothing.
        for (int l = 1; l <= MAX_LEVELS; ++l) s.expLimit[l] = uint32_t(50 * l);
        for (int l = 0; l <= MAX_LEVELS; ++l) s.manaCost[l] = uint16_t(l ? 4 + 2 * l : 0);
        s.range = 1;
        s.animation = int16_t(0x10 + i % 4);
    }
    // 0-13: the weapon masteries (passive, no mana).
    for (size_t i = 0; i < 14; ++i) {
        skills[i].manaCost[1] = 0;
        skills[i].animation = -1;
    }
    // 14: a ground skill of range 5; 15: a blessing on players and the self; 16 needs 15 at 2.
    skills[14].targetMode = 1;
    skills[14].range = 5;
    skills[15].targetFlags = 0x2 | 0x4;
    skills[15].range = 4;
    skills[16].prerequisite[0] = 15;
    skills[16].prerequisiteLevel[0] = 2;
    skills[16].requiredLevel = 10;
    skills[17].classMask = 0x4;
    skills[17].weaponKind = 10;
    skills[18].linkedSkill = 0;
    skills[19].weaponKind = 1;
    return skills;
}

std::vector<Skill> SampleSkillBook()
{
    std::vector<Skill> skills = SampleSkills();
    // Keeps skills 0-19 as they are and adds 140 with the struct's defaults, up to index 159.
    skills.resize(160);
    for (size_t i = 0; i < skills.size(); ++i) {
        Skill& s = skills[i];
        std::snprintf(s.name, sizeof s.name, "Skill %d", int(i % 1000));
        // The first twenty only gain a name; their other values come from SampleSkills.
        if (i < 20) continue;
        s.maxLevel = 10;
        for (int l = 1; l <= MAX_LEVELS; ++l) s.expLimit[l] = uint32_t(50 * l);
        for (int l = 0; l <= MAX_LEVELS; ++l) s.manaCost[l] = uint16_t(l ? 4 + 2 * l : 0);
        s.animation = int16_t(0x10 + i % 4);
        s.windowValue = 1;
        // The fire, ice and lightning schools add their element; the plain magic has none.
        const int nElement = i >= 86 && i <= 95 ? 1 : i >= 96 && i <= 105 ? 2 : i >= 106 && i <= 115 ? 3 : 0;
        // At level 10 the physical range is 32-56 and a school's element range 40-90.
        for (int l = 1; l <= MAX_LEVELS; ++l) {
            s.damage[l][0][0] = uint16_t(2 + 3 * l);
            s.damage[l][0][1] = uint16_t(6 + 5 * l);
            if (nElement) {
                s.damage[l][nElement][0] = uint16_t(4 * l);
                s.damage[l][nElement][1] = uint16_t(9 * l);
            }
        }
    }
    return skills;
}

}  // namespace smcfile
