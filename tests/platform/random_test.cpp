/*
 * Pins the first eight values Rand must give after SRand(1), so a changed generator is noticed.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

TEST(Random, KnownSequenceFromSeedOne)
{
    SRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected)
        EXPECT_EQ(Rand(), e);
    SRand(1);
    EXPECT_EQ(Rand(), 41);  // reseeding restarts the sequence
}
