#pragma once
// The minimap: a 180 x 180 view of the current area's map image around the own player, with
// markers for the own player, nearby party members and the monster-form players the journal
// follows. The wheel zooms, a drag pans (the view glides back afterwards), a double click resets;
// it can be made translucent and minimised. It follows every map change. The M key steps it
// through three views (zoom 180 and two wider ones) before hiding it.

#include "platform/wintypes.h"
#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"
#include "ui/UIMesh.h"

#include <cstdint>

struct IDirectDrawSurface7;

constexpr int MINIMAP_VIEW_COUNT = 3;
constexpr int MINIMAP_WORLD_COUNT = 2;
constexpr int MINIMAP_AREA_COUNTS[MINIMAP_WORLD_COUNT] = {10, 7};
constexpr int MINIMAP_AREAS = 10;  // records per world in the image table
constexpr int MINIMAP_VIEW_SIZE = 180;
constexpr int MINIMAP_MIN_ZOOM = 180;
constexpr int MINIMAP_MAX_ZOOM = 960;
constexpr int MINIMAP_VIEW_TEXTURE = 256;
constexpr int MINIMAP_MARKERS = 6;
constexpr int MINIMAP_MINIMISE_SHIFT = 192;
constexpr int MINIMAP_TRANSLUCENT_ALPHA = 120;
constexpr float MINIMAP_WORLD_PER_PIXEL = 30.0f;
constexpr int MINIMAP_PARTY_RANGE = 9;  // cells in x and in y

// The zoom of each M-key view before the clamp to the image.
constexpr int MINIMAP_VIEW_ZOOMS[MINIMAP_VIEW_COUNT] = {180, 360, 540};

enum MiniMapMode { MINIMAP_STILL, MINIMAP_PANNING, MINIMAP_RIGHT_PRESS, MINIMAP_RESETTING, MINIMAP_GLIDING };

// A window's own textured quad from a ".dat" image of the folder "UI": one four-vertex shape.
struct UISprite {
    CUIMesh m_Mesh;
    void Release() { m_Mesh.Release(); }
    IDirectDrawSurface7* GetTexture() const { return m_Mesh.m_Textures.empty() ? nullptr : m_Mesh.m_Textures[0]; }
    // The texture coordinates' far corner (u across, v down).
    void SetTexCoords(float u, float v);
    void Render(int x, int y, int nAlpha) { m_Mesh.RenderAlpha(x, y, nAlpha); }
};

// One record of the image table.
struct MiniMapImage {
    char szWorld[260];
    char szArea[260];
    char szPath[260];
    int32_t nWidth;
    int32_t nHeight;
    IDirectDrawSurface7* pTexture;
};


class CUIMiniMap : public CUIGameWnd {
public:
    CUIMiniMap();
    ~CUIMiniMap() override;

    // Builds the quad of the image "UI\<name>": w x h pixels, texture coordinates up to
    // min(w / texture width, 1) and min(h / texture height, 1).
    static int LoadSprite(UISprite& sprite, const char* pszName, int nWidth, int nHeight);
    // Marker quad n (0-5) at screen (x, y), blended at the alpha (the party window's faces use
    // them too).
    void RenderMarker(int nMarker, int x, int y, int nAlpha);

    // The image table's world label and area name; null outside the table.
    static const char* GetWorldLabel(int nWorld);
    static const char* GetAreaName(int nWorld, int nArea);

    // Switches the area image (world below 2, area below the world's count; else a trace and
    // nothing changes); the zoom returns to 180, clamped to the image.
    void ChangeMap(int nWorld, int nArea);
    // The M key's views 0-2.
    void SetView(int nView);

    void OnCreate() override;
    void Render() override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnRButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonDblClk(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    // One view step for the own position (x, z): the glide or reset, then the view's top-left in
    // image pixels clamped to the image, and the own point's offset from the view centre.
    void UpdateView(float x, float z);
    // Copies the view region of the area image, scaled, into the view sprite's texture.
    void CopyView();
    const MiniMapImage* CurrentImage() const;
    // The screen point of the own player (window left + 91 + ox, window top + 109 + oy).
    POINT OwnPoint() const;
    // The marker point of an object at world (x, z) seen from the own player at (ownX, ownZ).
    POINT MarkerPoint(float x, float z, float ownX, float ownZ) const;
    bool InClip(POINT pt) const;
    // The zone label of a cell: line 824 with the area name, 66 + x / 10 and 1 + y / 10.
    void ZoneLabel(int nCellX, int nCellY, char (&szOut)[UI_TEXT_SIZE]) const;

    int m_nWorld = 0;
    int m_nArea = 0;
    int m_nView = 0;
    int m_nZoom = MINIMAP_MIN_ZOOM;
    int m_nPanX = 0;
    int m_nPanY = 0;
    int m_nMode = MINIMAP_STILL;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    int m_bTranslucent = 0;
    int m_bMinimised = 0;
    // The last view step: the region's top-left and the own point's offset.
    int m_nViewLeft = 0;
    int m_nViewTop = 0;
    int m_nPointX = 0;
    int m_nPointY = 0;
    int m_nDrawnMarkers = 0;  // markers drawn by the last render (the debug ones too)
    CUIButton m_TranslucentButton;
    CUIButton m_MinimiseButton;
    CUIButton m_CloseButton;
    UISprite m_View;
    UISprite m_aMarkers[MINIMAP_MARKERS];
    MiniMapImage m_aImages[MINIMAP_WORLD_COUNT][MINIMAP_AREAS];

private:
    int ClampZoom(int nZoom) const;
    void ReleaseTextures();
    void DrawMarker(int nSprite, POINT pt, int nAlpha, bool bClip);
    void RenderMarkers(int nAlpha);
    void RenderMinimised(int nAlpha);
    void RenderTexts();
};
