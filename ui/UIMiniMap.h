#pragma once
// The minimap window. It follows every map change; its map images and markers come with the
// window's own work.

class CUIMiniMap {
public:
    CUIMiniMap() = default;

    void ChangeMap(int nRegion, int nMap)
    {
        m_nRegion = nRegion;
        m_nMap = nMap;
    }

    int m_nRegion = 0;
    int m_nMap = 0;
};
