// The map's objects: static and animated models, effect emitters and point lights.

#include "fx/engine/MapObjectEffect.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Frustum.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "shell/gfx/SceneLighting.h"
#include "world/items/ItemTable.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// These flags fix the vertex layout Direct3D reads: position, normal and one (u, v) pair make 32
// bytes, and the water format's second pair makes 40. The vertex structs passed to DrawIndexed
// must match byte for byte.
constexpr DWORD FVF_MODEL = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD FVF_WATER = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
// A texture factor is ARGB, so the shift puts 150 in the alpha byte and leaves the colour at zero.
constexpr DWORD WATER_BLEND_FACTOR = 150u << 24;
constexpr DWORD HOVER_BLEND_FACTOR = 180u << 24;
constexpr DWORD GLOW_PAUSE_MS = 1000;

// Model names the objects treat apart (code page 949).
constexpr const char* MODEL_SWAMP_WATER = "\xB4\xCB\xC1\xF6\xB9\xB0";  // "늪지물"
// The names are spelled as raw bytes because strcmp matches them against the model names byte by
// byte; re-encoding them would stop the match.
constexpr const char* MODEL_SHIPS[] = {"\xB9\xFC\xBC\xB1\x31", "\xB9\xFC\xBC\xB1\x32",
                                       "\xB9\xFC\xBC\xB1\x33"};  // "범선1" - "범선3"
constexpr const char* MODEL_UNDERWATER_GLOW = "\xB9\xB0\xBC\xD3\xB9\xDF\xB1\xA4";  // "물속발광"

// Surface types that can draw the model texture and a water frame in one pass. DrawSurface also
// needs a water-kind cache slot for that, since the second (u, v) pair lives there.
bool IsTwoTextureWater(int nType)
{
    return nType == 1 || nType == 15 || nType == 16 || nType == 18;
}

// Height lowered for the surfaces that sit below their placement.
float SurfaceDrop(int nType)
{
    if (nType == 11 || nType == 12) return 600.0f;
    if (nType == 13 || nType == 14 || nType == 19) return 60.0f;
    return 0.0f;
}

// Null until the graphics object exists, so the Render methods test the result before drawing.
IDirect3DDevice7* Device()
{
    return g_pGraphics ? g_pGraphics->m_pDevice : nullptr;
}

// Takes the tile from the matrix's translation row. Map rows run towards -z, hence the negative
// divisor: z = -2.5 cells gives row 2. The cast truncates towards zero, so half a cell outside the
// map's edge still counts as tile 0.
template <class Placement> void PlaceObject(CWorldObject& object, const Placement& placement)
{
    object.m_matWorld = placement.m_matWorld;
    object.m_nTileX = int32_t(placement.m_matWorld._41 / CELL_SIZE);
    object.m_nTileY = int32_t(placement.m_matWorld._43 / -CELL_SIZE);
}

// The light references of a map object as its light list: entry 0 is the sun's slot, filled at
// run time; the ".pli" entries follow.
std::vector<NearbyLight> LightList(const std::vector<MapLightRef>& refs)
{
    // One entry more than the references, which shifts them by one: refs[0] lands in entry 1.
    // Direction is fixed here, while GatherLights refreshes the colour.
    std::vector<NearbyLight> lights(1 + refs.size());
    for (NearbyLight& l : lights) l.Reset();
    for (size_t i = 0; i < refs.size(); ++i) {
        lights[i + 1].m_sSectorIndex = refs[i].m_sSector;
        lights[i + 1].m_sLightIndex = refs[i].m_sLight;
        std::copy(refs[i].m_fDirection, refs[i].m_fDirection + 3, lights[i + 1].m_fDirection);
    }
    return lights;
}

// The placement and model of a static or animated object; null when the sector or index leads
// nowhere.
template <class Object, class Placements, class Models>
auto* SetupModelObject(Object& object, int nSector, int nIndex, Placements MapSector::*pPlacements,
                       const Models& models, std::vector<std::vector<MapLightRef>> MapSector::*pRefs)
{
    using Placement = typename Placements::value_type;
    MapSector* pSector = g_pMapObjectManager ? g_pMapObjectManager->GetSector(nSector) : nullptr;
    // A null return tells the caller to stop its Setup; the object has not been touched at this
    // point.
    if (!pSector || nIndex < 0 || size_t(nIndex) >= (pSector->*pPlacements).size()) return (Placement*)nullptr;
    Placement& placement = (pSector->*pPlacements)[size_t(nIndex)];
    object.m_nSector = nSector;
    object.m_nPlacement = nIndex;
    // This points into the sector's own vector, so the object must not outlive that vector's
    // storage or a reallocation of it.
    object.m_pPlacement = &placement;
    PlaceObject(object, placement);
    object.m_nModel = placement.m_bModel;
    // A model number past the table leaves a null model but still returns the placement, so later
    // code has to test m_pModel separately.
    object.m_pModel = placement.m_bModel < models.size() ? &models[placement.m_bModel] : nullptr;
    object.m_bSpecial = placement.m_bSpecial;
    object.m_bAlpha = placement.m_bAlpha;
    object.m_bBlendSrc = placement.m_bBlendSrc;
    object.m_bBlendDest = placement.m_bBlendDest;
    object.m_dwAlphaFactor = DWORD(placement.m_bAlpha) << 24;
    // The reference lists run parallel to the placements: nIndex was checked against the
    // placements alone, so there must be one list, possibly empty, for each of them.
    object.m_Lights = LightList((pSector->*pRefs)[size_t(nIndex)]);
    object.m_dwLastFadeStep = GetTickCount();
    return &placement;
}

void SetColor(D3DCOLORVALUE& out, const float* rgb, float fScale)
{
    out = {rgb[0] * fScale, rgb[1] * fScale, rgb[2] * fScale, 0.0f};
}

// Blending with a texture-factor alpha: the factor's alpha replaces the texture's.
void BeginBlend(IDirect3DDevice7* pDevice, DWORD dwSrc, DWORD dwDest, DWORD dwFactor)
{
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, dwSrc);
    pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dwDest);
    pDevice->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, dwFactor);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
}

// Puts back the alpha stage that BeginBlend changed and turns blending off. The blend factors and
// the texture factor keep their last values, so whoever enables blending next must set them.
void EndBlend(IDirect3DDevice7* pDevice)
{
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

template <class Vertex>
void DrawIndexed(IDirect3DDevice7* pDevice, DWORD dwFvf, const Vertex* pVertices, size_t nVertices,
                 const std::vector<uint16_t>& indices)
{
    // Null or empty geometry is skipped here, but index values are not checked; they must stay
    // below nVertices. IndicesFit makes that check for borrowed vertices.
    if (!pVertices || !nVertices || indices.empty()) return;
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, dwFvf, pVertices, DWORD(nVertices),
                                  reinterpret_cast<const WORD*>(indices.data()), DWORD(indices.size()), 0);
}

bool IndicesFit(const std::vector<uint16_t>& indices, size_t nVertices)
{
    return std::all_of(indices.begin(), indices.end(), [&](uint16_t i) { return i < nVertices; });
}

}  // namespace

// ---- point lights ----

void CMapPointLight::Setup(int nSector, int nIndex)
{
    m_sSector = int16_t(nSector);
    m_sLight = int16_t(nIndex);
    m_byCycleStep = 0;
    m_dwCycleStart = g_dwFrameTime;
    // A map without templates keeps its lights dark: radius 0 lights nothing and is never near.
    const LightTemplate* pTemplate = g_pLightTemplates ? g_pLightTemplates->Get(m_bTemplate) : nullptr;
    if (pTemplate) ApplyTemplate(*pTemplate, g_dwFrameTime);
    // The window comes after the template because the tiles a light reaches depend on its radius.
    if (g_pTerrain) SetTileWindow(g_pTerrain->m_nWidth, g_pTerrain->m_nHeight);
    m_bEnabled = 1;
}

// ---- shared by static and animated objects ----

void CModelMapObject::PlaceBox(const ModelBox& box, const char* pszName, uint8_t bFade)
{
    // The pointer is kept, not the text, so the name must live as long as the object; DrawLabel
    // reads it later.
    m_pszModelName = pszName;
    m_bFadeFlag = bFade;
    m_nLabelWidth = box.m_nWidth;
    // The box gives its x side as minimum and width, but y and z as centre and half size. Minimum
    // x -50 with width 100 spans -50 to 50; centre y 40 with half height 40 spans 0 to 80.
    const float fMinX = float(box.m_nMinX), fMaxX = float(box.m_nMinX + box.m_nWidth);
    const float fLowY = float(box.m_nCentreY - box.m_nHalfHeight), fHighY = float(box.m_nCentreY + box.m_nHalfHeight);
    const float fNearZ = float(box.m_nCentreZ + box.m_nHalfDepth), fFarZ = float(box.m_nCentreZ - box.m_nHalfDepth);
    // Corner 5 (binary 101), for example, takes maximum x, low y and far z. The corners are stored
    // in world space, so m_matWorld must be final before this runs, and a later change to it calls
    // for placing the box again.
    for (int k = 0; k < 8; ++k) {
        const D3DVECTOR local{k < 4 ? fMinX : fMaxX, (k & 2) ? fHighY : fLowY, (k & 1) ? fFarZ : fNearZ};
        Vec3TransformCoord(&m_vCorners[k], &local, &m_matWorld);
    }
    const float dx = m_vCorners[3].x - m_vCorners[0].x, dz = m_vCorners[3].z - m_vCorners[0].z;
    m_fRadius = 0.5f * std::sqrt(dx * dx + dz * dz);
    // Corner numbers sorted by falling world x and z, computed once here so that the frustum test
    // in Update need not sort per frame. The stable sort keeps the lower corner number first when
    // coordinates are equal.
    std::iota(m_anOrderX, m_anOrderX + 8, 0);
    std::iota(m_anOrderZ, m_anOrderZ + 8, 0);
    std::stable_sort(m_anOrderX, m_anOrderX + 8, [&](int a, int b) { return m_vCorners[a].x > m_vCorners[b].x; });
    std::stable_sort(m_anOrderZ, m_anOrderZ + 8, [&](int a, int b) { return m_vCorners[a].z > m_vCorners[b].z; });
    // Sets up a directional light as a base; ApplyLights overwrites its colours and direction for
    // every light it sends to the device.
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
}

// Refreshes the light colours at the object's origin each time it is in view. Entry 0 is rewritten
// by the scene lighting, and the later entries take a new colour but keep the direction loaded
// from the map.
void CModelMapObject::GatherLights()
{
    const float x = m_matWorld._41, h = m_matWorld._42, z = m_matWorld._43;
    if (m_Lights.empty()) m_Lights.resize(1);
    if (g_pSceneLighting) g_pSceneLighting->GetLightAt(&m_Lights[0], x, h, z, m_bReceivePointLights);
    if (m_bReceivePointLights && g_pMapObjectManager)
        for (size_t k = 1; k < m_Lights.size(); ++k) {
            NearbyLight& l = m_Lights[k];
            const NearbyLight c = g_pMapObjectManager->GetPointLightColor(l.m_sSectorIndex, l.m_sLightIndex, x, h, z);
            std::copy(c.m_fColor, c.m_fColor + 3, l.m_fColor);
        }
    m_bDynamicLight = 0;
    // A dynamic light is looked for just when the object has no map light, so that the sun and it
    // fill the two slots. The local array exists because GetLightAt wants adjacent slots; starting
    // at count 1 protects the sun's, and a count of 2 afterwards means a light was found.
    if (m_Lights.size() < 2 && m_bReceivePointLights && g_pLightList) {
        NearbyLight slots[2] = {m_Lights[0], m_DynamicLight};
        uint8_t byCount = 1;
        g_pLightList->GetLightAt(x, h, z, slots, byCount);
        if (byCount == 2) {
            m_DynamicLight = slots[1];
            m_bDynamicLight = 1;
        }
    }
}

// Entering the zone starts FADE_OUT and leaving it starts FADE_IN. Coming back during FADE_IN does
// not reverse it: the fade first runs to opaque and FADE_NONE, and a later call starts the next
// FADE_OUT.
void CModelMapObject::UpdateFade()
{
    if (!g_pMyPlayer || !m_bFadeFlag) return;
    const float x = m_matWorld._41, z = m_matWorld._43;
    const float px = g_pMyPlayer->GetX(), pz = g_pMyPlayer->GetZ();
    const bool bInZone = std::fabs(px - x) <= m_fRadius && z <= pz && pz <= z + m_vCorners[4].y;
    if (bInZone && m_bFadeState == FADE_NONE) m_bFadeState = FADE_OUT;
    if (!bInZone && m_bFadeState == FADE_OUT) m_bFadeState = FADE_IN;
    // At most one alpha step is taken per call, however long the frame was, so a slow frame
    // stretches the fade instead of jumping.
    if (g_dwFrameTime - m_dwLastFadeStep < FADE_STEP_MS) return;
    m_dwLastFadeStep = GetTickCount();
    if (m_bFadeState == FADE_IN) {
        // The sum is compared as an int before it is stored. In a byte it could wrap: 250 + 10
        // would become 4 and the model would vanish instead of turning opaque.
        if (m_bFadeAlpha + FADE_ALPHA_STEP >= FADE_ALPHA_OPAQUE) {
            m_bFadeAlpha = FADE_ALPHA_OPAQUE;
            m_bFadeState = FADE_NONE;
        } else {
            m_bFadeAlpha = uint8_t(m_bFadeAlpha + FADE_ALPHA_STEP);
        }
    } else if (m_bFadeState == FADE_OUT) {
        // The int subtraction may go below zero, so it is clamped before the cast. The state stays
        // FADE_OUT at the lowest alpha, which keeps the blending on while the player remains in
        // the zone.
        m_bFadeAlpha = uint8_t(std::max(m_bFadeAlpha - FADE_ALPHA_STEP, int(FADE_ALPHA_HIDDEN)));
    }
}

void CModelMapObject::ApplyLights(IDirect3DDevice7* pDevice)
{
    if (g_pTerrain) pDevice->SetMaterial(&g_pTerrain->m_GroundMaterial);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    // Global ambient is zero because each light brings its own ambient share.
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    // Device lights outlast a draw call, so without this an object with the sun alone would also
    // be lit by the previous object's second light.
    pDevice->LightEnable(0, FALSE);
    pDevice->LightEnable(1, FALSE);
    // m_Light is reused for every light, which works because SetLight copies it into the device. A
    // colour component of 0.8 gives 0.8 diffuse and 0.4 ambient.
    auto setLight = [&](DWORD k, const NearbyLight& l) {
        SetColor(m_Light.dcvDiffuse, l.m_fColor, 1.0f);
        SetColor(m_Light.dcvAmbient, l.m_fColor, 0.5f);
        m_Light.dvDirection = {l.m_fDirection[0], l.m_fDirection[1], l.m_fDirection[2]};
        pDevice->SetLight(k, &m_Light);
        pDevice->LightEnable(k, TRUE);
    };
    for (size_t k = 0; k < m_Lights.size(); ++k) setLight(DWORD(k), m_Lights[k]);
    // GatherLights sets the flag only when m_Lights holds a single entry, so the dynamic light
    // takes device index 1.
    if (m_bDynamicLight) setLight(DWORD(m_Lights.size()), m_DynamicLight);
}

// Changes no state when no fade is running. Callers still finish with EndBlend, which is harmless
// without a matching begin.
void CModelMapObject::ApplyFadeBlend(IDirect3DDevice7* pDevice) const
{
    if (m_bFadeState != FADE_NONE)
        BeginBlend(pDevice, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, DWORD(m_bFadeAlpha) << 24);
}

void CModelMapObject::PickByBox()
{
    if (!g_pMouse) return;
    // The object manager's box test takes corners 0-3 at the bottom and 4-7 at the top, x growing
    // with bit 0 and z with bit 1; ours grow x with bit 2, height with bit 1 and run to -z with bit 0.
    D3DVECTOR box[8];
    // Example: i = 1 maps to our corner 5 (maximum x, low, far z) and i = 4 to our corner 3
    // (minimum x, high, far z). The last bit is flipped because our far side has the smaller z.
    for (int i = 0; i < 8; ++i) box[i] = m_vCorners[(i & 1) << 2 | (i >> 2 & 1) << 1 | ((i >> 1 & 1) ^ 1)];
    // A held key of 0 is no key, though it is also the first object's of sector 0.
    const DWORD dwKey = GetKey(), dwHeld = g_pMouse->m_dwHeldId;
    // While an object is held it alone can take the hover, wherever the pointer is. With nothing
    // held, a later object that passes the box test overwrites an earlier one, as no depth is
    // compared.
    if ((dwHeld != 0 && dwHeld == dwKey) || (dwHeld == 0 && CObjectManager::HitTestBox(box))) {
        g_pMouse->m_dwHoverId = dwKey;
        g_pMouse->m_byHoverKind = m_bType;
    }
}

void DrawWorldLabel(float fX, float fHeight, float fZ, const char* pszText, COLORREF crText)
{
    if (!g_pCamera || !g_pGraphics || !pszText || !pszText[0]) return;
    // WorldToScreen works in place: sx and sy go in as world x and height and come out as screen
    // pixels. A failed projection draws no label.
    float sx = fX, sy = fHeight;
    if (FAILED(g_pCamera->WorldToScreen(&sx, &sy, fZ))) return;
    HDC hDC = nullptr;
    // From here to the release there must be no early return: a DirectDraw surface stays locked
    // while its DC is out, and drawing to it would fail.
    if (!g_pGraphics->GetBackBufferDC(&hDC)) return;
    HGDIOBJ hOldFont = nullptr;
    if (g_pItemTable && g_pItemTable->GetLabelFont()) hOldFont = SelectObject(hDC, g_pItemTable->GetLabelFont());
    SetTextColor(hDC, crText);
    SetBkMode(hDC, TRANSPARENT);
    const int nLength = int(std::strlen(pszText));
    SIZE extent{};
    // Measured after the font is selected, since the extent depends on it.
    GetTextExtentPoint32A(hDC, pszText, nLength, &extent);
    const LONG x = LONG(sx), y = LONG(sy);
    // The rectangle is centred on x and ends 8 pixels above y. A 40 x 12 text at (100, 200) gets
    // 80 to 120 across and 174 to 192 down, 6 pixels taller than the text.
    RECT rc{x - extent.cx / 2, y - extent.cy - 12 - 2, x + extent.cx / 2, y - 6 - 2};
    DrawTextA(hDC, pszText, nLength, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (hOldFont) SelectObject(hDC, hOldFont);
    g_pGraphics->ReleaseBackBufferDC(&hDC);
}

void CModelMapObject::DrawLabel() const
{
    // The label floats above the origin by the box width plus 10: a model 120 wide has it 130
    // units up.
    DrawWorldLabel(m_matWorld._41, m_matWorld._42 + float(m_nLabelWidth) + 10.0f, m_matWorld._43, m_pszModelName,
                   0xFFFFFF);
}

// ---- static objects ----

void CStaticMapObject::Setup(int nSector, int nIndex)
{
    if (!g_pMapObjectManager) return;
    const StaticObjectPlacement* p = SetupModelObject(*this, nSector, nIndex, &MapSector::m_StaticPlacements,
                                                      g_pMapObjectManager->m_StaticModels, &MapSector::m_StaticLightRefs);
    if (!p) return;
    m_bSurfaceType = p->m_bSurfaceType;
    // This must precede the slot lookup below, which reads whether the slot is prepared and how
    // many vertices it has.
    if (m_pModel) g_pMapObjectManager->PrepareSurface(m_bSurfaceType, m_nModel);
    // The first model of a surface type lends its vertices to every object of the type; an
    // object whose indices reach past them draws its own.
    const SurfaceCacheSlot* pSlot = g_pMapObjectManager->GetSurfaceSlot(m_bSurfaceType);
    // Every index must be below the slot's vertex count: with 100 shared vertices, an index of 100
    // already makes the object draw its own.
    m_bCacheFits = m_pModel && pSlot && pSlot->m_bPrepared && IndicesFit(m_pModel->m_Indices, pSlot->m_nVertexCount);
    // The drop goes into the matrix before the model's box is placed, so culling and picking use
    // the height at which the surface is drawn.
    m_matWorld._42 -= SurfaceDrop(m_bSurfaceType);
    // Clearing this shuts out dynamic lights as well as the map's point lights, because
    // GatherLights tests it for both.
    m_bReceivePointLights = m_bSurfaceType == 0 && !(m_pModel && std::strcmp(m_pModel->m_szName, MODEL_SWAMP_WATER) == 0);
    PlaceModel(m_pModel);
}

void CStaticMapObject::Update()
{
    // A culled object skips everything below: it is not queued for drawing, its surface slot is
    // not marked as used, and its fade stands still until it is back in view.
    if (g_pFrustum && !g_pFrustum->IsBoxVisible(m_vCorners, m_anOrderX, m_anOrderZ)) return;
    GatherLights();
    if (g_pMapObjectManager)
        if (SurfaceCacheSlot* pSlot = g_pMapObjectManager->GetSurfaceSlot(m_bSurfaceType)) pSlot->m_bUsed = 1;
    UpdateFade();
    if (g_pRenderList) g_pRenderList->Insert(this);
}

// Needs a non-null model and blending already enabled; Render sees to both. It sets the textures
// and, for two-texture water, its own blend factors, then picks shared or own vertices.
void CStaticMapObject::DrawSurface(IDirect3DDevice7* pDevice)
{
    const std::vector<uint16_t>& indices = m_pModel->m_Indices;
    const SurfaceCacheSlot* pSlot = m_bCacheFits ? g_pMapObjectManager->GetSurfaceSlot(m_bSurfaceType) : nullptr;
    const int t = m_bSurfaceType;
    auto waterFrame = [](int nFile, int nFrame) { return g_pTerrain ? g_pTerrain->GetWaterFrame(nFile, nFrame) : nullptr; };
    if (IsTwoTextureWater(t) && pSlot && pSlot->m_bKind == SK_WATER) {
        // Model texture, then the water frame added over it through the second (u, v) pair.
        pDevice->SetTexture(0, m_pModel->m_pTexture);
        // Stage 0 passes the texture through without the vertex diffuse, so the lights set by
        // ApplyLights do not shade this water.
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        D3DDEVICEDESC7 caps{};
        pDevice->GetCaps(&caps);
        // ADDSMOOTH computes a + b - a*b, which approaches white softly: 0.6 and 0.5 give 0.8.
        // Plain ADD, used where the device lacks it, clips the same pair to 1.
        const bool bAddSmooth = (caps.dwTextureOpCaps & D3DTEXOPCAPS_ADDSMOOTH) != 0;
        pDevice->SetTexture(1, waterFrame(0, g_pMapObjectManager->m_bWaterFrame));
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, bAddSmooth ? D3DTOP_ADDSMOOTH : D3DTOP_ADD);
        pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Replaces the factors chosen by Render. The result is source x source + destination x
        // source: 0.5 over 0.4 gives 0.25 + 0.2 = 0.45.
        pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCCOLOR);
        pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCCOLOR);
        pDevice->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, WATER_BLEND_FACTOR);
        DrawIndexed(pDevice, FVF_WATER, pSlot->m_WaterVertices.data(), pSlot->m_WaterVertices.size(), indices);
        // Stage 1 must be switched off and its coordinate index reset, or later models with a
        // single (u, v) pair would be drawn with a second texture. The alpha operation of stage 0
        // is restored by the EndBlend in Render.
        pDevice->SetTexture(1, nullptr);
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        return;
    }
    IDirectDrawSurface7* pTexture = m_pModel->m_pTexture;
    // Types 2 and 3 follow the shared water counter. The next two pairs hold a fixed frame: 4 and
    // 6 show frame 0, 5 and 7 show frame 1.
    if (t == 2 || t == 3) pTexture = waterFrame(1, g_pMapObjectManager->m_bWaterFrame);
    else if (t == 4 || t == 5) pTexture = waterFrame(1, t - 4);
    else if (t == 6 || t == 7) pTexture = waterFrame(1, t - 6);
    pDevice->SetTexture(0, pTexture);
    // Types 0 and 1, and two-texture types whose slot is not of the water kind, end up with the
    // model's own vertices when they get here.
    if (pSlot && t >= 2 && !IsTwoTextureWater(t))
        DrawIndexed(pDevice, FVF_MODEL, pSlot->m_Vertices.data(), pSlot->m_Vertices.size(), indices);
    else
        DrawIndexed(pDevice, FVF_MODEL, m_pModel->m_Vertices.data(), m_pModel->m_Vertices.size(), indices);
}

void CStaticMapObject::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice || !m_pModel) return;
    ApplyLights(pDevice);
    if (m_bSpecial) {
        BeginBlend(pDevice, m_bBlendSrc, m_bBlendDest, m_dwAlphaFactor);
        DrawSurface(pDevice);
    } else {
        pDevice->SetTexture(0, m_pModel->m_pTexture);
        // A model marked for fading is never highlighted under the mouse. For the others both kind
        // and key must match, because the hover is recorded as that pair.
        if (m_pModel->m_bFade)
            ApplyFadeBlend(pDevice);
        else if (g_pMouse && g_pMouse->m_byHoverKind == m_bType && g_pMouse->m_dwHoverId == GetKey())
            BeginBlend(pDevice, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, HOVER_BLEND_FACTOR);
        DrawIndexed(pDevice, FVF_MODEL, m_pModel->m_Vertices.data(), m_pModel->m_Vertices.size(), m_pModel->m_Indices);
    }
    // Called on every path, since DrawSurface may have disabled the alpha operation and the plain
    // path may have begun a blend or not.
    EndBlend(pDevice);
}

void CStaticMapObject::HitTest()
{
    // Static models need this exact pick value and one of two modes, whereas animated ones accept
    // any non-zero m_bPick.
    if (m_pModel && m_pModel->m_bPick == 2 && (m_pModel->m_bPickMode == 2 || m_pModel->m_bPickMode == 3)) PickByBox();
}

// ---- animated objects ----

void CAnimatedMapObject::Setup(int nSector, int nIndex)
{
    if (!g_pMapObjectManager) return;
    const AnimatedObjectPlacement* p =
        SetupModelObject(*this, nSector, nIndex, &MapSector::m_AnimatedPlacements, g_pMapObjectManager->m_AnimatedModels,
                         &MapSector::m_AnimatedLightRefs);
    if (!p) return;
    // A placement without frames never divides its period.
    m_dwFrameTime = p->m_bFrameCount ? p->m_dwPeriod / p->m_bFrameCount : 0;
    m_bReceivePointLights = 1;
    const char* pszName = m_pModel ? m_pModel->m_szName : "";
    m_bShip = std::any_of(std::begin(MODEL_SHIPS), std::end(MODEL_SHIPS),
                          [&](const char* s) { return std::strcmp(pszName, s) == 0; });
    m_bGlow = std::strcmp(pszName, MODEL_UNDERWATER_GLOW) == 0;
    PlaceModel(m_pModel);
}

// Writes the current frame and cycle start into the placement, not the object. The frame follows
// from the time elapsed since the cycle start, so skipped updates do not slow the animation down.
void CAnimatedMapObject::AdvanceFrame(DWORD dwNow)
{
    AnimatedObjectPlacement& p = *m_pPlacement;
    // Ships take one shared counter and ignore their own period, which keeps them in step with
    // each other.
    if (m_bShip) {
        p.m_bFrame = g_pMapObjectManager ? g_pMapObjectManager->m_bShipFrame : 0;
        return;
    }
    // Frame 0 was stored when the pause began and stays up until it ends. The cycle then restarts
    // from now, so the pause does not count as animation time.
    if (m_bGlowPausing) {
        if (dwNow - p.m_dwCycleStart <= m_dwGlowPause) return;
        p.m_dwCycleStart = dwNow;
        m_bGlowPausing = 0;
    }
    // With 8 frames over 1000 ms a frame lasts 125 ms: frames 0 to 6 are shown and at 875 ms the
    // cycle returns to 0. The signed 64-bit comparison matters for a count of 0, where -1 as
    // unsigned would be huge.
    const DWORD dwFrame = m_dwFrameTime ? (dwNow - p.m_dwCycleStart) / m_dwFrameTime : 0;
    // The last frame of the cycle is never shown.
    if (int64_t(dwFrame) >= int64_t(p.m_bFrameCount) - 1) {
        p.m_bFrame = 0;
        p.m_dwCycleStart = dwNow;
        if (m_bGlow) {
            m_bGlowPausing = 1;
            // A non-negative random number gives a pause of 3 to 12 seconds, drawn anew for each
            // cycle so that the glows drift apart.
            m_dwGlowPause = DWORD(Rand() % 10 + 3) * GLOW_PAUSE_MS;
        }
    } else {
        p.m_bFrame = uint8_t(dwFrame);
    }
}

void CAnimatedMapObject::Update()
{
    if (g_pFrustum && !g_pFrustum->IsBoxVisible(m_vCorners, m_anOrderX, m_anOrderZ)) return;
    GatherLights();
    if (m_pPlacement) AdvanceFrame(g_dwFrameTime);
    UpdateFade();
    if (g_pRenderList) g_pRenderList->Insert(this);
}

void CAnimatedMapObject::Render()
{
    IDirect3DDevice7* pDevice = Device();
    // The frame count test also protects the modulo below from dividing by zero.
    if (!pDevice || !m_pModel || !m_pPlacement || !m_pModel->m_bFrameCount) return;
    ApplyLights(pDevice);
    pDevice->SetTexture(0, m_pModel->m_pTexture);
    // A special object's own blend takes precedence, so a running fade does not show on it.
    if (m_bSpecial)
        BeginBlend(pDevice, m_bBlendSrc, m_bBlendDest, m_dwAlphaFactor);
    else
        ApplyFadeBlend(pDevice);
    // The placement's frames (and the ship frames) may outrun the model's own.
    const size_t nFrame = m_pPlacement->m_bFrame % m_pModel->m_bFrameCount;
    // Vertices are stored frame after frame and share one index list. Frame 9 of an 8-frame model
    // wraps to 1 and, at 50 vertices per frame, starts at vertex 50.
    const size_t nPerFrame = m_pModel->m_nFrameVertices;
    DrawIndexed(pDevice, FVF_MODEL, m_pModel->m_Vertices.data() + nFrame * nPerFrame, nPerFrame, m_pModel->m_Indices);
    EndBlend(pDevice);
}

void CAnimatedMapObject::HitTest()
{
    if (m_pModel && m_pModel->m_bPick) PickByBox();
}

// ---- effect objects ----

CEffectMapObject::CEffectMapObject() : CWorldObject(OT_MAP_OBJECT) {}

CEffectMapObject::~CEffectMapObject()
{
    // Release comes before the unique_ptr destroys the effect.
    if (m_pEffect) m_pEffect->Release();
}

void CEffectMapObject::Setup(int nSector, int nIndex)
{
    if (!g_pMapObjectManager) return;
    MapSector* pSector = g_pMapObjectManager->GetSector(nSector);
    if (!pSector || nIndex < 0 || size_t(nIndex) >= pSector->m_EffectPlacements.size()) return;
    m_nSector = nSector;
    m_nPlacement = nIndex;
    m_pPlacement = &pSector->m_EffectPlacements[size_t(nIndex)];
    PlaceObject(*this, *m_pPlacement);
    m_bEffectType = m_pPlacement->m_bEffectType;
    // A repeated Setup releases the old effect first, as the destructor does, because the
    // assignment below deletes it.
    if (m_pEffect) m_pEffect->Release();
    m_pEffect = std::make_unique<CMapObjectEffect>();
    m_pEffect->Init(m_bEffectType, m_matWorld._41, m_matWorld._42, m_matWorld._43);
}

// Effects skip the frustum test and the render list. Beyond the distance the emitter is not
// updated, but it is kept and carries on when the view comes near again.
void CEffectMapObject::Update()
{
    // Emitters reach 200 units past the view distance so their particles never pop in.
    if (m_pEffect && g_pMapObjectManager && g_pMapObjectManager->IsInViewDistance(m_matWorld._41, m_matWorld._43, 200.0f))
        m_pEffect->Update();
}
