#include "world/objects/ExpTable.h"

#include <cmath>

namespace {

struct ExpAnchor {
    int nLevel;
    uint32_t dwExp;
};

// The rows the game's balance is known by; the rows between two of them grow geometrically.
constexpr ExpAnchor kAnchors[] = {
    {1, 220},       {2, 440},         {3, 880},           {4, 1584},           {5, 2692},
    {10, 12738},    {20, 147316},     {50, 3843077},      {90, 140186340},     {98, 1624162780},
};

std::array<uint32_t, EXP_TABLE_SIZE> BuildExpTable()
{
    std::array<uint32_t, EXP_TABLE_SIZE> table{};  // level 0 and the last level stay 0
    for (size_t a = 0; a + 1 < std::size(kAnchors); ++a) {
        const ExpAnchor lo = kAnchors[a], hi = kAnchors[a + 1];
        const double fLo = std::log(double(lo.dwExp)), fHi = std::log(double(hi.dwExp));
        for (int n = lo.nLevel; n <= hi.nLevel; ++n) {
            const double t = double(n - lo.nLevel) / double(hi.nLevel - lo.nLevel);
            table[size_t(n)] = uint32_t(std::llround(std::exp(fLo + (fHi - fLo) * t)));
        }
        table[size_t(lo.nLevel)] = lo.dwExp;
        table[size_t(hi.nLevel)] = hi.dwExp;
    }
    return table;
}

}  // namespace

const std::array<uint32_t, EXP_TABLE_SIZE> g_ExpTable = BuildExpTable();
