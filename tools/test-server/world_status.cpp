/*
 * Fills the character sheet and keeps a copy of its stats to which raise requests are applied.
 * AddOwnStatus has to run before the first raise, because the model starts without points and
 * refuses until then. OnRequest sends no answer; its result shows in the model and the log.
 */
#include "tools/test-server/world_status.h"

#include "net/msgcatalogue.h"

namespace {

constexpr int SAMPLE_STAT_POINTS = 3;
// Skills learned part way: number, level, experience (the sample table needs 50 per level).
constexpr struct {
    int nSkill, nLevel;
    uint32_t dwExp;
} LEARNED[] = {
    {1, 4, 120}, {0, 2, 30}, {3, 1, 10},                 // basic skills of every class
    {23, 3, 75}, {24, 1, 5}, {33, 2, 60}, {55, 5, 200}, {39, 1, 25},  // warrior groups
    {7, 2, 40}, {117, 3, 90}, {116, 1, 10}, {86, 2, 50}, {96, 1, 20}, {106, 4, 100},  // mage
};

}  // namespace

void CTestStatusWorld::AddOwnStatus(worldmsg::CharacterData& d)
{
    d.bonus = SAMPLE_STAT_POINTS;
    d.defence = 37;
    d.hit = 25;
    d.dodge = 18;
    d.damage[1][0] = 30, d.damage[1][1] = 12;
    d.damage[2][0] = 16, d.damage[2][1] = 6;
    d.resist[0] = 5, d.resist[1] = 10, d.resist[2] = 15, d.resist[3] = 20;
    d.exp = 9000;
    d.withItems = true;
    // The list takes level before skill, unlike the table: {1, 4, 120} is pushed as {4, 1, 120}.
    for (const auto& s : LEARNED) d.items.list3.push_back({s.nLevel, s.nSkill, s.dwExp});
    // Strength, health, dexterity, wisdom as the data carries them.
    m_anStats[0] = d.stats[1];
    // The request's index order differs from the data's, so indexes 0 to 3 take d.stats 1, 3, 2
    // and 0. A straight copy would raise the wrong stat.
    m_anStats[1] = d.stats[3];
    m_anStats[2] = d.stats[2];
    m_anStats[3] = d.stats[0];
    m_nPoints = d.bonus;
}

bool CTestStatusWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& /*send*/)
{
    if (nCode != TSMSG_REQUEST_STAT_RAISE) return false;
    // A byte missing from a short payload becomes -1, which the check below refuses.
    const int nIndex = payload.size() > 8 ? payload[8] : -1;
    const int nOne = payload.size() > 9 ? payload[9] : -1;
    if (nIndex < 0 || nIndex > 3 || nOne != 1 || m_nPoints <= 0) {
        m_log("WORLD stat raise BAD index " + std::to_string(nIndex) + " value " + std::to_string(nOne));
        return true;
    }
    ++m_anStats[nIndex];
    --m_nPoints;
    m_log("WORLD stat raise " + std::to_string(nIndex) + " to " + std::to_string(m_anStats[nIndex]) + ", " +
          std::to_string(m_nPoints) + " left");
    return true;
}
