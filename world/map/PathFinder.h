#pragma once
// A* over the cell grid; the search comes with the path finder's own work.

class CPathFinder {
public:
    CPathFinder() = default;
};

extern CPathFinder* g_pPathFinder;
