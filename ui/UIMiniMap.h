#pragma once
// The minimap window. It follows every map change; its map images and markers come with the
// window's own work. The M key steps it through three views before hiding it.

#include "shell/config/messagetable.h"
#include "ui/UIGameWnd.h"

constexpr int MINIMAP_VIEW_COUNT = 3;
constexpr int MINIMAP_WORLD_COUNT = 2;
constexpr int MINIMAP_AREA_COUNTS[MINIMAP_WORLD_COUNT] = {10, 7};

class CUIMiniMap : public CUIGameWnd {
public:
    CUIMiniMap() : CUIGameWnd("MINIMAP") {}

    void ChangeMap(int nRegion, int nMap)
    {
        m_nRegion = nRegion;
        m_nMap = nMap;
    }
    void SetView(int nView) { m_nView = nView; }
    // Marker quad n (0-5) of the party members at screen (x, y), blended at the alpha.
    void RenderMarker(int /*nMarker*/, int /*x*/, int /*y*/, int /*nAlpha*/) {}

    // The image table's world label and area name; null outside the table.
    static const char* GetWorldLabel(int nWorld)
    {
        return nWorld >= 0 && nWorld < MINIMAP_WORLD_COUNT ? MessageLine(nWorld == 0 ? 805 : 816) : nullptr;
    }
    static const char* GetAreaName(int nWorld, int nArea)
    {
        if (!GetWorldLabel(nWorld) || nArea < 0 || nArea >= MINIMAP_AREA_COUNTS[nWorld]) return nullptr;
        return MessageLine((nWorld == 0 ? 806 : 817) + nArea);
    }

    int m_nRegion = 0;
    int m_nMap = 0;
    int m_nView = 0;
};
