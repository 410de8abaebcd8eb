#pragma once
// The byte mutations the fuzz tests share, drawn from the program's generator so that a seed
// gives the same inputs every run.

#include "platform/random.h"

#include <cstdint>
#include <vector>

constexpr int MUTATE_BYTE_KINDS = 3;

// Kind 0 flips one to four bytes, 1 cuts the bytes short, 2 grows them with up to 39 noise bytes.
inline void MutateBytes(std::vector<uint8_t>& b, int nKind)
{
    switch (nKind) {
    case 0:
        for (int i = 0, n = 1 + Rand() % 4; i < n && !b.empty(); ++i) b[size_t(Rand()) % b.size()] ^= uint8_t(1 + Rand() % 255);
        break;
    case 1:
        b.resize(size_t(Rand()) % (b.size() + 1));
        break;
    default:
        for (int i = 0, n = Rand() % 40; i < n; ++i) b.push_back(uint8_t(Rand()));
        break;
    }
}
