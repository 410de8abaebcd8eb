/*
 * Steps a shared 32-bit linear congruential state and returns bits 16 to 30; seed 1 gives 41
 * first.
 */
#include "platform/random.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_randState{1};
}

void SRand(uint32_t seed)
{
    g_randState.store(seed, std::memory_order_relaxed);
}

int Rand()
{
    uint32_t s = g_randState.load(std::memory_order_relaxed) * 214013u + 2531011u;
    g_randState.store(s, std::memory_order_relaxed);
    return int((s >> 16) & 0x7FFF);
}
