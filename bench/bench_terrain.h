#pragma once
// A square map of free cells for the benchmarks, 2 x 2 tiles a cell, its vertex heights from a
// generator (flat without one).

#include "world/map/Terrain.h"

#include <functional>

inline void MakeBenchTerrain(CTerrain& t, int nCells, const std::function<float()>& height = {})
{
    const int nTiles = 2 * nCells;
    t.m_nWidth = t.m_nHeight = nTiles;
    t.m_nCellWidth = t.m_nCellHeight = nCells;
    t.m_nVertexRow = nTiles + 1;
    t.m_nCellRow = nCells + 1;
    t.m_Heights.clear();
    for (int i = 0; i < (nTiles + 1) * (nTiles + 1); ++i) t.m_Heights.push_back(height ? height() : 0.0f);
    t.m_Cells.assign(size_t(nCells) * size_t(nCells), MapCell{0, 0, 0, 0});
}
