#pragma once
// The minimap window. It follows every map change; its map images and markers come with the
// window's own work. The M key steps it through three views before hiding it.

#include "ui/UIGameWnd.h"

constexpr int MINIMAP_VIEW_COUNT = 3;

class CUIMiniMap : public CUIGameWnd {
public:
    CUIMiniMap() : CUIGameWnd("MINIMAP") {}

    void ChangeMap(int nRegion, int nMap)
    {
        m_nRegion = nRegion;
        m_nMap = nMap;
    }
    void SetView(int nView) { m_nView = nView; }

    int m_nRegion = 0;
    int m_nMap = 0;
    int m_nView = 0;
};
