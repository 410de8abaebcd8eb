/*
 * Draws the minimap window and turns mouse input into a movable, zoomable view. The input handlers
 * change only the mode, pan, zoom and window flags. While the window is not minimised, each render
 * takes one step of the current mode in UpdateView, copies the resulting region of the area
 * surface into the view sprite's texture, and lays markers and then texts over it. UpdateView must
 * run before the copy and the markers, because both read the region and own-point offset it leaves
 * in the members. ChangeMap holds the texture of just the current area.
 */
#include "ui/UIMiniMap.h"

#include "platform/ddraw.h"
#include "platform/winmsg.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/objects/Monster.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The lines run on without gaps: world 0 has its label at 805 and areas at 806-815, world 1 its
// label at 816 and areas at 817-823, and the zone format follows at 824.
constexpr int WORLD_LABEL_LINE[MINIMAP_WORLD_COUNT] = {805, 816};
constexpr int AREA_FIRST_LINE[MINIMAP_WORLD_COUNT] = {806, 817};
constexpr int ZONE_LINE = 824;

// The pixel size is stated here rather than read from the file, and the zoom and edge clamps rely
// on it.
struct ImageRow {
    const char* pszPath;
    int nWidth, nHeight;
};
// Indexed by world, then area. The second world lists seven rows, so its last three have a null
// path and must not be read.
constexpr ImageRow IMAGE_ROWS[MINIMAP_WORLD_COUNT][MINIMAP_AREAS] = {
    {{".\\UI\\mm_map1.dat", 480, 400},
     {".\\UI\\mm_map2.dat", 800, 800},
     {".\\UI\\mm_map3.dat", 800, 800},
     {".\\UI\\mm_map4.dat", 800, 800},
     {".\\UI\\mm_map5.dat", 800, 800},
     {".\\UI\\mm_map6.dat", 800, 800},
     {".\\UI\\mm_map7.dat", 800, 800},
     {".\\UI\\mm_map8.dat", 240, 320},
     {".\\UI\\mm_map9.dat", 560, 440},
     {".\\UI\\mm_map10.dat", 400, 600}},
    {{".\\UI\\mm_map11.dat", 800, 600},
     {".\\UI\\mm_map12.dat", 800, 800},
     {".\\UI\\mm_map13.dat", 800, 800},
     {".\\UI\\mm_map14.dat", 800, 800},
     {".\\UI\\mm_map15.dat", 800, 800},
     {".\\UI\\mm_map16.dat", 800, 800},
     {".\\UI\\mm_map17.dat", 800, 800}},
};

// The last two values are width and height, not right and bottom: each title button is 14 wide and
// 13 high.
constexpr RECT TRANSLUCENT_RECT = {6, 3, 14, 13};
constexpr RECT MINIMISE_RECT = {23, 3, 14, 13};
constexpr RECT CLOSE_RECT = {172, 3, 14, 13};

bool ValidPlace(int nWorld, int nArea)
{
    // The world is tested first because it indexes the area counts. Place (1, 8) is refused
    // although the image array has a record there.
    return nWorld >= 0 && nWorld < MINIMAP_WORLD_COUNT && nArea >= 0 && nArea < MINIMAP_AREA_COUNTS[nWorld];
}

// A pan component slid toward 0 by nStep along the pan's direction; below nSnap it becomes 0.
int Slide(int nComponent, float fLength, int nStep, int nSnap)
{
    // Each component gives up its share of the step: pan (300, 400) has length 500, so a step of
    // 50 takes 30 and 40 and leaves (270, 360).
    const int n = nComponent - int(float(nComponent) / fLength * float(nStep));
    return std::abs(n) < nSnap ? 0 : n;
}

// Slides the pan one step. Components already within the snap land first, so a pan shorter than
// a step ends at 0 instead of swinging past it; a pan of length 0 does not slide.
void SlidePan(int& nPanX, int& nPanY, int nStep, int nSnap)
{
    if (std::abs(nPanX) < nSnap) nPanX = 0;
    if (std::abs(nPanY) < nSnap) nPanY = 0;
    const float fLength = std::sqrt(float(nPanX) * float(nPanX) + float(nPanY) * float(nPanY));
    if (!(fLength > 0.0f)) return;
    // The snap also catches an overshoot: pan (0, 30) with step 50 reaches -20, which is under the
    // snap of 27 and becomes 0.
    const int x = Slide(nPanX, fLength, nStep, nSnap), y = Slide(nPanY, fLength, nStep, nSnap);
    nPanX = x;
    nPanY = y;
}

// The view's left (or top) clamped to the image: at or past the far edge it becomes size - zoom,
// never below 0.
int ClampEdge(int nStart, int nZoom, int nSize)
{
    if (nStart < 0) nStart = 0;
    // With size 800 and zoom 180, a start of 700 becomes 620, the last position where the region
    // still fits.
    if (nStart + nZoom >= nSize) nStart = nSize - nZoom;
    return std::max(nStart, 0);
}

// For callers that need a real string; GetWorldLabel and GetAreaName return null in the same
// situation.
const char* LineOrEmpty(int nLine)
{
    return g_pMessageTable ? MessageLine(nLine) : "";
}

}  // namespace

const char* CUIMiniMap::GetWorldLabel(int nWorld)
{
    return nWorld >= 0 && nWorld < MINIMAP_WORLD_COUNT && g_pMessageTable ? MessageLine(WORLD_LABEL_LINE[nWorld]) : nullptr;
}

const char* CUIMiniMap::GetAreaName(int nWorld, int nArea)
{
    return ValidPlace(nWorld, nArea) && g_pMessageTable ? MessageLine(AREA_FIRST_LINE[nWorld] + nArea) : nullptr;
}

void UISprite::SetTexCoords(float u, float v)
{
    // Vertices run top-left, top-right, bottom-right, bottom-left, the order LoadSprite builds. A
    // sprite whose image gave no shape is left alone.
    if (m_Mesh.m_Shapes.empty() || m_Mesh.m_Shapes[0].m_Vertices.size() < 4) return;
    std::vector<UIVertex>& q = m_Mesh.m_Shapes[0].m_Vertices;
    q[0].u = 0, q[0].v = 0;
    q[1].u = u, q[1].v = 0;
    q[2].u = u, q[2].v = v;
    q[3].u = 0, q[3].v = v;
}

// Returns 1 when the quad has texture coordinates matching its image, 0 when there is no shape or
// no usable texture size.
int CUIMiniMap::LoadSprite(UISprite& sprite, const char* pszName, int nWidth, int nHeight)
{
    sprite.m_Mesh.LoadImage(pszName, 0);
    if (sprite.m_Mesh.m_Shapes.empty()) return 0;
    const float w = float(nWidth), h = float(nHeight);
    std::vector<UIVertex>& q = sprite.m_Mesh.m_Shapes[0].m_Vertices;
    // The y values are negative because mesh y grows upward while the image extends down. The four
    // vertices must be in place before SetTexCoords, which ignores shorter shapes.
    q = {{0, 0, 0, 0, 0, -1, 0, 0}, {w, 0, 0, 0, 0, -1, 0, 0}, {w, -h, 0, 0, 0, -1, 0, 0}, {0, -h, 0, 0, 0, -1, 0, 0}};
    const UITextureSize* pSize = sprite.m_Mesh.GetShapeTextureSize(0);
    if (!pSize || !pSize->dwWidth || !pSize->dwHeight) {
        sprite.SetTexCoords(1, 1);
        return 0;
    }
    // A texture may be larger than its image: a 10-pixel marker in a 16-pixel texture gets 10 / 16
    // = 0.625, so the padding stays out of sight.
    sprite.SetTexCoords(std::min(w / float(pSize->dwWidth), 1.0f), std::min(h / float(pSize->dwHeight), 1.0f));
    return 1;
}

// Value-initialising the image table makes every texture pointer null, which the release checks
// depend on. Only paths and sizes are filled here; the labels wait for OnCreate.
CUIMiniMap::CUIMiniMap() : CUIGameWnd("MINIMAP"), m_aImages{}
{
    // Stops at each world's own area count, since the rows after it have null paths that "%s" must
    // not receive.
    for (int w = 0; w < MINIMAP_WORLD_COUNT; ++w)
        for (int a = 0; a < MINIMAP_AREA_COUNTS[w]; ++a) {
            MiniMapImage& image = m_aImages[w][a];
            std::snprintf(image.szPath, sizeof image.szPath, "%s", IMAGE_ROWS[w][a].pszPath);
            image.nWidth = IMAGE_ROWS[w][a].nWidth;
            image.nHeight = IMAGE_ROWS[w][a].nHeight;
        }
}

CUIMiniMap::~CUIMiniMap()
{
    ReleaseTextures();
    m_View.Release();
    for (UISprite& marker : m_aMarkers) marker.Release();
}

void CUIMiniMap::ReleaseTextures()
{
    // Walks all records, also those past a world's area count; their pointers stay null from the
    // constructor.
    for (auto& world : m_aImages)
        for (MiniMapImage& image : world) {
            if (image.pTexture) image.pTexture->Release();
            image.pTexture = nullptr;
        }
}

void CUIMiniMap::OnCreate()
{
    CUIGameWnd::OnCreate();
    for (int w = 0; w < MINIMAP_WORLD_COUNT; ++w)
        for (int a = 0; a < MINIMAP_AREA_COUNTS[w]; ++a) {
            MiniMapImage& image = m_aImages[w][a];
            const char* pszWorld = GetWorldLabel(w);
            const char* pszArea = GetAreaName(w, a);
            // A missing message table yields null, which is stored as an empty label.
            std::snprintf(image.szWorld, sizeof image.szWorld, "%s", pszWorld ? pszWorld : "");
            std::snprintf(image.szArea, sizeof image.szArea, "%s", pszArea ? pszArea : "");
        }
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    m_TranslucentButton.CreateFromShape(LineOrEmpty(802), pShapes, 33, 0x442, &TRANSLUCENT_RECT, this);
    m_MinimiseButton.CreateFromShape(LineOrEmpty(803), pShapes, 35, 0x442, &MINIMISE_RECT, this);
    m_CloseButton.CreateFromShape(LineOrEmpty(804), pShapes, 17, 0x442, &CLOSE_RECT, this);
    LoadSprite(m_View, "mm_bg.dat", MINIMAP_VIEW_SIZE, MINIMAP_VIEW_SIZE);
    for (int i = 0; i < MINIMAP_MARKERS; ++i) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "mm_chr%d.dat", i + 1);
        LoadSprite(m_aMarkers[i], szName, 10, 10);
    }
    // The last marker shows its whole texture, replacing the coordinates LoadSprite has just
    // worked out.
    m_aMarkers[MINIMAP_MARKERS - 1].SetTexCoords(1, 1);
}

const MiniMapImage* CUIMiniMap::CurrentImage() const
{
    return ValidPlace(m_nWorld, m_nArea) ? &m_aImages[m_nWorld][m_nArea] : nullptr;
}

// The result depends on the current area: a request for 540 gives 400 on the 480 x 400 image and
// 240 on the 240 x 320 one.
int CUIMiniMap::ClampZoom(int nZoom) const
{
    nZoom = std::clamp(nZoom, MINIMAP_MIN_ZOOM, MINIMAP_MAX_ZOOM);
    // Never wider than the image, so the view's region lies inside it.
    if (const MiniMapImage* pImage = CurrentImage()) nZoom = std::min({nZoom, pImage->nWidth, pImage->nHeight});
    return std::max(nZoom, 1);
}

void CUIMiniMap::ChangeMap(int nWorld, int nArea)
{
    if (!ValidPlace(nWorld, nArea)) {
        WriteLog(nullptr, 1, "CUIMiniMap::ChangeMap - \xC0\xDF\xB8\xF8\xB5\xC8 \xB9\xCC\xB4\xCF\xB8\xCA \xC0\xCE\xB5\xA6\xBD\xBA\n");
        return;
    }
    // The old surface goes before the new one is loaded. When the area is chosen again, this
    // releases its texture and the check below finds null.
    if (MiniMapImage* pOld = ValidPlace(m_nWorld, m_nArea) ? &m_aImages[m_nWorld][m_nArea] : nullptr) {
        if (pOld->pTexture) pOld->pTexture->Release();
        pOld->pTexture = nullptr;
    }
    MiniMapImage& image = m_aImages[nWorld][nArea];
    if (image.pTexture) image.pTexture->Release();
    image.pTexture = nullptr;
    // Without graphics the pointer stays null, and Render then leaves the view out.
    if (g_pGraphics) g_pGraphics->LoadTexture(image.szPath, &image.pTexture, nullptr, nullptr);
    // The place must be stored before the zoom is set, because ClampZoom measures the current
    // image. The pan, mode and view index carry over.
    m_nWorld = nWorld;
    m_nArea = nArea;
    m_nZoom = ClampZoom(MINIMAP_MIN_ZOOM);
}

void CUIMiniMap::SetView(int nView)
{
    // An index outside 0-2 takes the nearest view. Pan and mode are untouched, so a glide goes on
    // at the new zoom.
    m_nView = std::clamp(nView, 0, MINIMAP_VIEW_COUNT - 1);
    m_nZoom = ClampZoom(MINIMAP_VIEW_ZOOMS[m_nView]);
}

// ---- the view ------------------------------------------------------------------------------

void CUIMiniMap::UpdateView(float x, float z)
{
    // The mode's step comes first so that the region below is computed from this render's zoom and
    // pan.
    if (m_nMode == MINIMAP_GLIDING) {
        SlidePan(m_nPanX, m_nPanY, 50, 27);
        if (!m_nPanX && !m_nPanY) m_nMode = MINIMAP_STILL;
    } else if (m_nMode == MINIMAP_RESETTING) {
        // The zoom closes in by 30 per render: from 540 it takes 12 renders to reach 180.
        m_nZoom = std::max(m_nZoom - 30, std::min(MINIMAP_MIN_ZOOM, ClampZoom(MINIMAP_MIN_ZOOM)));
        SlidePan(m_nPanX, m_nPanY, 30, 17);
        // Zoom and pan shrink at their own pace, and the reset ends only when both have arrived.
        if (m_nZoom <= ClampZoom(MINIMAP_MIN_ZOOM) && !m_nPanX && !m_nPanY) m_nMode = MINIMAP_STILL;
    }
    const MiniMapImage* pImage = CurrentImage();
    // With no image the size equals the zoom, so the clamp puts the region at 0.
    const int nWidth = pImage ? pImage->nWidth : m_nZoom, nHeight = pImage ? pImage->nHeight : m_nZoom;
    // Thirty world units make one image pixel: x = 12000 is column 400, and at zoom 180 the region
    // starts at 400 - 90 = 310. Rows count downward as z falls, hence the sign change for z.
    const int nLeft = int(x / MINIMAP_WORLD_PER_PIXEL - float(m_nZoom) / 2.0f) + m_nPanX;
    const int nTop = int(-z / MINIMAP_WORLD_PER_PIXEL - float(m_nZoom) / 2.0f) + m_nPanY;
    m_nViewLeft = ClampEdge(nLeft, m_nZoom, nWidth);
    m_nViewTop = ClampEdge(nTop, m_nZoom, nHeight);
    // A drag that pushes past an edge keeps the pan at that edge.
    if (m_nMode == MINIMAP_PANNING) {
        // Otherwise the excess would pile up while the mouse keeps going, and dragging back would
        // seem dead until it was used up.
        m_nPanX += m_nViewLeft - nLeft;
        m_nPanY += m_nViewTop - nTop;
    }
    const float fScale = float(MINIMAP_VIEW_SIZE) / float(m_nZoom);
    // The distance by which the clamp moved the region, in screen pixels: a start of -40 clamped
    // to 0 at zoom 180 gives -40.
    m_nPointX = int(fScale * float(nLeft - m_nViewLeft));
    m_nPointY = int(fScale * float(nTop - m_nViewTop));
}

void CUIMiniMap::CopyView()
{
    const MiniMapImage* pImage = CurrentImage();
    IDirectDrawSurface7* pTarget = m_View.GetTexture();
    if (!pImage || !pImage->pTexture || !pTarget) return;
    // Up to 256 the region is copied pixel for pixel; a larger one is shrunk to fit the texture.
    const int s = std::min(m_nZoom, MINIMAP_VIEW_TEXTURE);
    // DirectDraw rejects a source rectangle reaching outside the surface, so this copy depends on
    // the zoom and edge clamps.
    RECT src = {m_nViewLeft, m_nViewTop, m_nViewLeft + m_nZoom, m_nViewTop + m_nZoom};
    RECT dst = {0, 0, s, s};
    pTarget->Blt(&dst, pImage->pTexture, &src, DDBLT_WAIT, nullptr);
    const UITextureSize* pSize = m_View.m_Mesh.GetShapeTextureSize(0);
    const float fWidth = pSize && pSize->dwWidth ? float(pSize->dwWidth) : float(MINIMAP_VIEW_TEXTURE);
    const float fHeight = pSize && pSize->dwHeight ? float(pSize->dwHeight) : float(MINIMAP_VIEW_TEXTURE);
    // Shows just the part written above: at zoom 180 in a 256-pixel texture the corner is 180 /
    // 256 = 0.703. The quad keeps its 180-pixel size, so zooming changes only what it samples.
    m_View.SetTexCoords(std::min(float(s) / fWidth, 1.0f), std::min(float(s) / fHeight, 1.0f));
}

POINT CUIMiniMap::OwnPoint() const
{
    // The view starts at (6, 28), so its middle is (96, 118). A 10-pixel marker at 91 is centred
    // across it, with its top 9 pixels above the middle.
    return {m_rcAbsolute.left + 91 + m_nPointX, m_rcAbsolute.top + 109 + m_nPointY};
}

POINT CUIMiniMap::MarkerPoint(float x, float z, float ownX, float ownZ) const
{
    const POINT own = OwnPoint();
    const float fScale = float(MINIMAP_VIEW_SIZE) / float(m_nZoom);
    // At zoom 360 the scale is 0.5, so an object 300 units to the right is 10 image pixels and 5
    // screen pixels away. A larger z moves the marker up.
    return {own.x - LONG(fScale * (ownX - x) / MINIMAP_WORLD_PER_PIXEL),
            own.y - LONG(fScale * (z - ownZ) / MINIMAP_WORLD_PER_PIXEL)};
}

// Tests the marker's top-left corner only, not its full extent. The left and top limits lie 4
// pixels outside the view.
bool CUIMiniMap::InClip(POINT pt) const
{
    return pt.x >= m_rcAbsolute.left + 2 && pt.x < m_rcAbsolute.right - 6 && pt.y >= m_rcAbsolute.top + 24 &&
           pt.y < m_rcAbsolute.bottom - 35;
}

void CUIMiniMap::ZoneLabel(int nCellX, int nCellY, char (&szOut)[UI_TEXT_SIZE]) const
{
    const MiniMapImage* pImage = CurrentImage();
    // The divisions are integer ones: cell (37, 25) gives 69 and 3. The message line serves as the
    // format, so it must take a string and two ints in this order.
    std::snprintf(szOut, sizeof szOut, LineOrEmpty(ZONE_LINE), pImage ? pImage->szArea : "", 66 + nCellX / 10,
                  1 + nCellY / 10);
}

// ---- drawing -------------------------------------------------------------------------------

void CUIMiniMap::RenderMarker(int nMarker, int x, int y, int nAlpha)
{
    if (nMarker >= 0 && nMarker < MINIMAP_MARKERS) m_aMarkers[nMarker].Render(x, y, nAlpha);
}

void CUIMiniMap::DrawMarker(int nSprite, POINT pt, int nAlpha, bool bClip)
{
    // Sprite numbers start at 1 here, whereas RenderMarker counts from 0.
    if (nSprite < 1 || nSprite > MINIMAP_MARKERS || (bClip && !InClip(pt))) return;
    m_aMarkers[nSprite - 1].Render(pt.x, pt.y, nAlpha);
    ++m_nDrawnMarkers;
}

void CUIMiniMap::RenderMarkers(int nAlpha)
{
    if (!g_pMyPlayer) return;
    // The fourth matrix row holds the position; x and z span the ground.
    const float ownX = g_pMyPlayer->m_matWorld._41, ownZ = g_pMyPlayer->m_matWorld._43;
    auto markerOf = [&](const CWorldObject& o) { return MarkerPoint(o.m_matWorld._41, o.m_matWorld._43, ownX, ownZ); };
    if (g_pUIWndMng && g_pObjectManager) {
        for (const PartyMember* pMember : g_pUIWndMng->m_Party.m_Members) {
            // The own player is drawn separately below. Slots 0-4 map to sprites 1-5, so other
            // slots have no marker.
            if (!pMember || pMember->m_bOwn || pMember->m_nSlot < 0 || pMember->m_nSlot >= 5) continue;
            const CGameObject* pObject = g_pObjectManager->FindObject(int32_t(pMember->m_dwId));
            // The distance is tested per axis, so the range is a square and exactly 9 cells still
            // counts.
            if (!pObject || std::abs(pObject->m_nTileX - g_pMyPlayer->m_nTileX) > MINIMAP_PARTY_RANGE ||
                std::abs(pObject->m_nTileY - g_pMyPlayer->m_nTileY) > MINIMAP_PARTY_RANGE)
                continue;
            DrawMarker(pMember->m_nSlot + 1, markerOf(*pObject), nAlpha, true);
        }
        for (const JournalEntry& entry : g_pUIWndMng->m_Journal.GetEntries()) {
            if (entry.dwId == g_pMyPlayer->m_dwObjectId) continue;
            const CGameObject* pObject = g_pObjectManager->FindObject(int32_t(entry.dwId));
            if (pObject && pObject->m_bType == OT_USER_MOB) DrawMarker(6, markerOf(*pObject), nAlpha, true);
        }
    }
    // Drawn after party and journal markers so that the own marker lies on top of them.
    DrawMarker(1, OwnPoint(), nAlpha, true);
    if (!g_bShowDebugInfo || !g_pObjectManager) return;
    // Debug markers skip the clip and may appear outside the window.
    g_pObjectManager->ForEachMonster(
        [&](const CMonster& monster) { DrawMarker(5, markerOf(monster), MINIMAP_TRANSLUCENT_ALPHA, false); });
    g_pObjectManager->ForEachPlayer(
        [&](const CGameObject& player) { DrawMarker(1, markerOf(player), MINIMAP_TRANSLUCENT_ALPHA, false); });
}

void CUIMiniMap::RenderMinimised(int nAlpha)
{
    // The skin's first two shapes only, the second raised to close the strip under the title.
    std::vector<UIShape>& shapes = m_Mesh.m_Shapes;
    std::vector<UIShape> rest;
    // RenderAlpha draws every shape in the mesh, so the others are moved out for this one draw and
    // put back in their old order afterwards.
    if (shapes.size() > 2) rest.assign(std::make_move_iterator(shapes.begin() + 2), std::make_move_iterator(shapes.end()));
    shapes.resize(std::min<size_t>(shapes.size(), 2));
    if (shapes.size() == 2)
        for (size_t i = 0; i < std::min<size_t>(4, shapes[1].m_Vertices.size()); ++i)
            shapes[1].m_Vertices[i].y += float(MINIMAP_MINIMISE_SHIFT);
    m_Mesh.RenderAlpha(m_rcAbsolute.left, m_rcAbsolute.top, nAlpha);
    // The mesh is reused by later renders, so the shift must be undone or it would build up.
    if (shapes.size() == 2)
        for (size_t i = 0; i < std::min<size_t>(4, shapes[1].m_Vertices.size()); ++i)
            shapes[1].m_Vertices[i].y -= float(MINIMAP_MINIMISE_SHIFT);
    shapes.insert(shapes.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
}

void CUIMiniMap::RenderTexts()
{
    if (g_pGraphics) g_pGraphics->RestartScene();  // the view and markers lie under the texts
    CUITextDC text(0);
    if (!text.Ok()) return;
    const MiniMapImage* pImage = CurrentImage();
    RECT rcWorld = {m_rcAbsolute.left + 5, m_rcAbsolute.top + 6, m_rcAbsolute.left + 187, m_rcAbsolute.top + 20};
    DrawTextRect(text.Get(), &rcWorld, DT_CENTER | DT_VCENTER | DT_SINGLELINE, "%s", pImage ? pImage->szWorld : "");
    char szZone[UI_TEXT_SIZE];
    ZoneLabel(g_pMyPlayer ? g_pMyPlayer->m_nTileX : 0, g_pMyPlayer ? g_pMyPlayer->m_nTileY : 0, szZone);
    // The label moves by the minimise shift: 219 - 192 = 27.
    const int y = m_bMinimised ? 27 : 219;
    RECT rcZone = {m_rcAbsolute.left + 5, m_rcAbsolute.top + y, m_rcAbsolute.left + 187, m_rcAbsolute.top + y + 14};
    DrawTextRect(text.Get(), &rcZone, DT_CENTER | DT_VCENTER | DT_SINGLELINE, "%s", szZone);
}

void CUIMiniMap::Render()
{
    const int nAlpha = m_bTranslucent ? MINIMAP_TRANSLUCENT_ALPHA : 255;
    m_nDrawnMarkers = 0;
    // Minimised, UpdateView is not called, so a glide or reset pauses until the window is
    // restored.
    if (m_bMinimised) {
        RenderMinimised(nAlpha);
    } else {
        m_Mesh.RenderAlpha(m_rcAbsolute.left, m_rcAbsolute.top, nAlpha);
        if (g_pMyPlayer) UpdateView(g_pMyPlayer->m_matWorld._41, g_pMyPlayer->m_matWorld._43);
        const MiniMapImage* pImage = CurrentImage();
        // Without an area image there is no view, but the markers and texts still draw.
        if (pImage && pImage->pTexture) {
            CopyView();
            m_View.Render(m_rcAbsolute.left + 6, m_rcAbsolute.top + 28, nAlpha);
        }
        RenderMarkers(nAlpha);
    }
    RenderTexts();
}

// ---- input ---------------------------------------------------------------------------------

static bool Inside(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void CUIMiniMap::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    // While translucent, presses outside m_rcHit do nothing, so no drag can begin on the view.
    if (m_bTranslucent && !Inside(m_rcHit, x, y)) return;
    if (g_pUIWndMng) g_pUIWndMng->ReturnHeldAndCancelDrag();
    if (pSender == this && !Inside(m_rcHit, x, y)) {
        // This replaces any other mode, so a press during a glide or reset takes hold of the map
        // where it is.
        m_nMode = MINIMAP_PANNING;
        m_nMouseX = x;
        m_nMouseY = y;
    }
}

void CUIMiniMap::OnMouseMove(CUIWnd* /*pSender*/, int x, int y)
{
    if (m_nMode != MINIMAP_PANNING) return;
    const float fPixels = float(MINIMAP_VIEW_SIZE) / float(m_nZoom);  // screen pixels per image pixel
    // The pan moves against the mouse so the map follows it: at zoom 360 a drag of 10 pixels right
    // lowers the pan by 20.
    m_nPanX -= int(float(x - m_nMouseX) / fPixels);
    m_nPanY -= int(float(y - m_nMouseY) / fPixels);
    // Each move is measured from the one before, so the position must advance every time.
    m_nMouseX = x;
    m_nMouseY = y;
}

void CUIMiniMap::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    if (pSender == this) {
        // Only a drag turns into a glide. The release that ends a double click finds the reset
        // running and leaves it alone.
        if (m_nMode == MINIMAP_PANNING) {
            m_nMode = MINIMAP_GLIDING;
            m_nMouseX = x;
            m_nMouseY = y;
        }
        return;
    }
    if (!pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_TranslucentButton) {
        m_bTranslucent = !m_bTranslucent;
    } else if (pSender == &m_MinimiseButton) {
        m_bMinimised = !m_bMinimised;
        const int d = m_bMinimised ? -MINIMAP_MINIMISE_SHIFT : MINIMAP_MINIMISE_SHIFT;
        // Both rectangles change together so the window's relative and absolute bounds agree; the
        // next toggle adds the same amount back.
        m_rcRelative.bottom += d;
        m_rcAbsolute.bottom += d;
    } else if (pSender == &m_CloseButton && g_pUIWndMng) {
        g_pUIWndMng->HideWindow(*this, PANEL_MINIMAP);
    }
}

void CUIMiniMap::OnRButtonDown(CUIWnd* pSender, int x, int y)
{
    // Taken only from the still state, so a right press cannot break off a drag, glide or reset.
    if (pSender == this && !Inside(m_rcHit, x, y) && m_nMode == MINIMAP_STILL) m_nMode = MINIMAP_RIGHT_PRESS;
}

void CUIMiniMap::OnLButtonDblClk(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    if (!m_bTranslucent) m_nMode = MINIMAP_RESETTING;
}

void CUIMiniMap::OnMouseWheel(CUIWnd* /*pSender*/, int nDelta)
{
    // A wheel step would work against the shrinking zoom of a reset.
    if (m_nMode == MINIMAP_RESETTING) return;
    // The step is 60 whatever the size of the delta, and zero counts as positive. On the 480 x 400
    // image 360 goes up to 400, then back down to 340.
    m_nZoom = ClampZoom(m_nZoom + (nDelta >= 0 ? 60 : -60));
}

void CUIMiniMap::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    if (nVirtualKey == VK_ESCAPE && g_pUIWndMng) g_pUIWndMng->HideWindow(*this, PANEL_MINIMAP);
}
