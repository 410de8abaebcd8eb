// The experience table: its known rows exactly, the rows between them growing geometrically, and
// the rows a lookup outside the table gets.

#include "world/objects/ExpTable.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ExpTable, KnownRowsAreExactAndTheRowsBetweenGrowGeometrically)
{
    const struct {
        int nLevel;
        uint32_t dwExp;
    } known[] = {{0, 0},       {1, 220},       {2, 440},         {3, 880},          {4, 1584},     {5, 2692},
                 {10, 12738}, {20, 147316}, {50, 3843077}, {90, 140186340}, {98, 1624162780}, {99, 0}};
    for (const auto& k : known) EXPECT_EQ(g_ExpTable[size_t(k.nLevel)], k.dwExp) << k.nLevel;
    for (int n = 1; n < 98; ++n) EXPECT_LT(g_ExpTable[size_t(n)], g_ExpTable[size_t(n + 1)]) << n;
    // Level 7 lies two fifths of the way from 5 to 10 on a log scale.
    EXPECT_NEAR(double(g_ExpTable[7]), 2692.0 * std::pow(12738.0 / 2692.0, 0.4), 1.0);
}

TEST(ExpTable, LevelsOutsideTheTableNeedNothing)
{
    for (int n : {-1, 99, 100, 255, 1000}) EXPECT_EQ(ExpToNextLevel(n), 0u) << n;
    EXPECT_EQ(ExpToNextLevel(98), 1624162780u);
}
