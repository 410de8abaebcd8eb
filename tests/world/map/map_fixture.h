#pragma once
// Shared fixtures of the map tests: map files written by the map writers into a temporary working
// directory, and terrains built in memory from heights or from an ASCII cell grid.

#include "platform/files.h"
#include "tests/support/tempdir.h"
#include "tools/writers/map_sample.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Writes name -> bytes into "MapData" of the working directory.
inline void WriteMapData(const std::vector<std::pair<std::string, mapfiles::Bytes>>& files)
{
    std::filesystem::create_directories("MapData");
    for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteWholeFile("MapData/" + name, bytes.data(), bytes.size()));
    FlushPathCache();
}

// A terrain of W x H tiles with heights from a function of the vertex; all cells free.
inline void FillTerrain(CTerrain& t, int nWidth, int nHeight, const std::function<float(int, int)>& height = {})
{
    t.Clear();
    t.m_nWidth = nWidth;
    t.m_nHeight = nHeight;
    t.m_nCellWidth = nWidth / 2;
    t.m_nCellHeight = nHeight / 2;
    t.m_nVertexRow = nWidth + 1;
    t.m_nCellRow = t.m_nCellWidth + 1;
    for (int j = 0; j <= nHeight; ++j)
        for (int i = 0; i <= nWidth; ++i) t.m_Heights.push_back(height ? height(i, j) : 0.0f);
    t.m_VertexLight.assign(t.m_Heights.size(), VertexLight{1, 1, 1});
    t.m_BaseLight.assign(t.m_Heights.size(), 1.0f);
    t.m_Cells.assign(size_t(t.m_nCellWidth) * size_t(t.m_nCellHeight), MapCell{0, 0, 0, 0});
}

// Cells from rows of text: '.' free, '#' blocked (1), '+' blocked for walking only (2), 'o'
// occupied; any other character is free and its cell is reported through pFind.
inline void FillCells(CTerrain& t, const std::vector<std::string>& rows,
                      const std::function<void(char, int, int)>& pFind = {})
{
    const int w = int(rows.empty() ? 0 : rows[0].size()), h = int(rows.size());
    FillTerrain(t, 2 * w, 2 * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            MapCell& c = *t.GetCellPtr(x, y);
            const char ch = rows[size_t(y)][size_t(x)];
            if (ch == '#') c.m_bBlocked = 1;
            else if (ch == '+') c.m_bBlocked = 2;
            else if (ch == 'o') c.m_bOccupancy = 1;
            else if (ch != '.' && pFind) pFind(ch, x, y);
        }
}
