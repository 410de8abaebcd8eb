/*
 * Holds a set of textured shapes and draws it at a pixel position. Load reads a file and passes
 * its bytes to LoadFromMemory, which parses them completely before creating textures; LoadImage
 * and CopyShape each build a set of one shape. All of these release the old contents first, so a
 * failed call leaves the set empty. Textures, their sizes and their translucent flags are parallel
 * vectors indexed by a shape's m_byTexture, and must grow and shrink together. Render and
 * RenderAlpha differ only in the blending they ask of Draw.
 */
#include "ui/UIMesh.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Image.h"
#include "shell/gfx/Math3D.h"
#include "world/items/ItemTable.h"

#include <cstdio>

namespace {

// The screen mapping of the UI pass: one unit is one pixel and (513, 384) is the view's centre.
constexpr float UI_ORIGIN_X = 513.0f;
constexpr float UI_ORIGIN_Y = 384.0f;

// A texture as read from the skin, still in run form. It lets parsing finish before any surface
// exists.
struct ParsedTexture {
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
    std::vector<WORD> runs;
    uint8_t byTranslucent = 0;
};

// Reads the whole skin before anything is made, so a damaged file makes no textures. Null when
// the bytes hold a complete skin, else why not.
const char* ParseSkin(CByteReader& r, std::vector<ParsedTexture>& textures, std::vector<UIShape>& shapes)
{
    const uint32_t dwTextures = r.U32();
    if (!r.Ok()) return "texture count cut short";
    // Each texture takes at least its 13 fixed bytes, so a count the file cannot hold fails here.
    if (dwTextures > r.Remaining() / 13) return "texture count beyond the file";
    // One budget serves all textures of the skin. Take answers null to accept a texture, or the
    // reason for refusing it.
    CTextureBudget budget;
    textures.resize(dwTextures);
    for (ParsedTexture& t : textures) {
        t.dwWidth = r.U32();
        t.dwHeight = r.U32();
        const uint32_t dwWords = r.U32();
        if (!r.ReadArray(int64_t(dwWords), t.runs)) return "texture run data beyond the file";
        t.byTranslucent = r.U8();
        if (!r.Ok()) return "texture cut short";
        // A texture of no size makes nothing and leaves its slot empty; any other must fit its runs.
        if (t.dwWidth == 0 || t.dwHeight == 0) continue;
        if (const char* pszWhy = budget.Take(int64_t(t.dwWidth), int64_t(t.dwHeight), t.runs.size())) return pszWhy;
    }
    const uint8_t byShapes = r.U8();
    if (!r.Ok()) return "shape count cut short";
    shapes.resize(byShapes);
    for (UIShape& s : shapes) {
        const uint32_t dwIndices = r.U32();
        if (!r.ReadArray(int64_t(dwIndices), s.m_Indices)) return "shape indices beyond the file";
        const uint32_t dwVertices = r.U32();
        if (!r.ReadArray(int64_t(dwVertices), s.m_Vertices)) return "shape vertices beyond the file";
        s.m_byTexture = r.U8();
        if (!r.Ok()) return "shape cut short";
        // Draw hands these indices to the device together with the vertex array, so one past the
        // end would read outside it. A shape of 4 vertices may use 0 to 3.
        for (WORD w : s.m_Indices)
            if (w >= dwVertices) return "shape index beyond its vertices";
        // With 3 textures the valid values are 0 to 2 and the no-texture mark.
        if (s.m_byTexture != UI_NO_TEXTURE && s.m_byTexture >= dwTextures) return "shape texture beyond the textures";
        s.m_nIndexCount = int32_t(dwIndices);
        s.m_nVertexCount = int32_t(dwVertices);
        s.m_Pristine = s.m_Vertices;
    }
    return nullptr;
}

// Takes the pointer by reference so that the owner's slot is null afterwards and a second call
// does nothing.
void ReleaseSurface(IDirectDrawSurface7*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// A managed texture of the source's size and pixel format holding its pixels and colour key.
IDirectDrawSurface7* CopyTexture(IDirectDrawSurface7* pSource)
{
    // The caller owns the surface returned. Null means that there was no source or graphics
    // device, or that a DirectDraw step failed.
    if (!pSource || !g_pGraphics || !g_pGraphics->GetDirectDraw()) return nullptr;
    DDSURFACEDESC2 src{};
    src.dwSize = sizeof src;
    if (FAILED(pSource->GetSurfaceDesc(&src))) return nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = src.dwWidth;
    desc.dwHeight = src.dwHeight;
    desc.ddpfPixelFormat = src.ddpfPixelFormat;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    IDirectDrawSurface7* pCopy = nullptr;
    if (FAILED(g_pGraphics->GetDirectDraw()->CreateSurface(&desc, &pCopy, nullptr)) || !pCopy) return nullptr;
    // A plain copy: keyed pixels keep their value and the same key makes them transparent again.
    if (FAILED(pCopy->Blt(nullptr, pSource, nullptr, DDBLT_WAIT, nullptr))) {
        pCopy->Release();
        return nullptr;
    }
    DDCOLORKEY key{};
    // A source without a colour key is no failure; the copy then has none either.
    if (SUCCEEDED(pSource->GetColorKey(DDCKEY_SRCBLT, &key))) pCopy->SetColorKey(DDCKEY_SRCBLT, &key);
    return pCopy;
}

}  // namespace

// Draw writes only the three translation cells, so the rest of the matrix has to be identity from
// the start.
CUIMesh::CUIMesh()
{
    MatrixIdentity(&m_matWorld);
}

CUIMesh::~CUIMesh()
{
    Release();
}

void CUIMesh::Release()
{
    // The vector holds plain interface pointers, and clearing it alone would leak the surfaces.
    for (IDirectDrawSurface7*& p : m_Textures) ReleaseSurface(p);
    m_Textures.clear();
    m_TextureSizes.clear();
    m_Translucent.clear();
    m_Shapes.clear();
}

int CUIMesh::Load(const char* pszPath)
{
    // Needed here as well as in LoadFromMemory, because a file that cannot be read returns before
    // getting there.
    Release();
    std::vector<uint8_t> bytes;
    if (!pszPath || !ReadWholeFile(pszPath, bytes)) return 0;
    return LoadFromMemory(bytes.data(), bytes.size(), pszPath);
}

int CUIMesh::LoadFromMemory(const uint8_t* pData, size_t nSize, const char* pszName)
{
    Release();
    CByteReader reader(pData, nSize);
    std::vector<ParsedTexture> textures;
    std::vector<UIShape> shapes;
    if (const char* pszWhy = ParseSkin(reader, textures, shapes)) {
        WriteLog(nullptr, 1, "Skin %s damaged: %s\n", pszName ? pszName : "(memory)", pszWhy);
        return 0;
    }
    m_Shapes = std::move(shapes);
    // Each parsed texture gets a slot, even if it has no size or its creation fails. Dropping a
    // slot would shift the texture numbers the shapes refer to.
    m_Textures.assign(textures.size(), nullptr);
    m_TextureSizes.resize(textures.size());
    m_Translucent.resize(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        const ParsedTexture& t = textures[i];
        m_TextureSizes[i] = {t.dwWidth, t.dwHeight};
        m_Translucent[i] = t.byTranslucent;
        if (g_pGraphics && t.dwWidth && t.dwHeight)
            g_pGraphics->CreateTextureFromPixels(t.runs.data(), t.runs.size(), int(t.dwWidth), int(t.dwHeight),
                                                 &m_Textures[i], 1, 1);
    }
    return 1;
}

// A missing image leaves a null texture of size 0 x 0 in slot 0. The shape still refers to that
// slot, so Draw binds null and draws it untextured.
int CUIMesh::LoadImage(const char* pszFile, int bTranslucent)
{
    Release();
    char szPath[260];
    std::snprintf(szPath, sizeof szPath, ".\\%s\\%s", "UI", pszFile ? pszFile : "");
    IDirectDrawSurface7* pTexture = nullptr;
    if (g_pGraphics) g_pGraphics->LoadKeyedTexture(szPath, &pTexture);
    UITextureSize size;
    if (pTexture) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        if (SUCCEEDED(pTexture->GetSurfaceDesc(&desc))) size = {desc.dwWidth, desc.dwHeight};
    }
    m_Textures.push_back(pTexture);
    m_TextureSizes.push_back(size);
    m_Translucent.push_back(uint8_t(bTranslucent ? 1 : 0));
    UIShape shape;
    shape.m_byTexture = 0;
    shape.m_nVertexCount = 4;
    shape.m_nIndexCount = 6;
    shape.m_Vertices.assign(4, UIVertex{});
    // Two triangles sharing the edge from corner 1 to corner 3, so the owner has to set the
    // corners in order around the rectangle.
    shape.m_Indices = {0, 1, 3, 1, 2, 3};
    shape.m_Pristine = shape.m_Vertices;
    m_Shapes.push_back(std::move(shape));
    return 1;
}

int CUIMesh::CopyShape(const CUIMesh& source, int nIndex)
{
    // The source has to be another object: a set copied from itself would be emptied here and the
    // index then refused.
    Release();
    if (nIndex < 0 || nIndex >= source.GetShapeCount()) return 0;
    const UIShape& from = source.m_Shapes[size_t(nIndex)];
    UIShape shape;
    shape.m_nVertexCount = from.m_nVertexCount;
    shape.m_nIndexCount = from.m_nIndexCount;
    shape.m_Indices = from.m_Indices;
    shape.m_Vertices = from.m_Vertices;
    // Frame selection on the copy starts from the source's vertices as they stand now, not from
    // the source's own m_Pristine.
    shape.m_Pristine = from.m_Vertices;
    // A shape without a texture of its own copies only its geometry.
    const uint8_t t = from.m_byTexture;
    if (t != UI_NO_TEXTURE && t < source.m_Textures.size() && source.m_Textures[t]) {
        m_Textures.push_back(CopyTexture(source.m_Textures[t]));
        m_TextureSizes.push_back(source.m_TextureSizes[t]);
        m_Translucent.push_back(source.m_Translucent[t]);
        // The copy holds just this one texture, so its index becomes 0 whatever it was in the
        // source. If copying the surface failed, the slot is null and the shape draws untextured.
        shape.m_byTexture = 0;
    } else {
        shape.m_byTexture = UI_NO_TEXTURE;
    }
    m_Shapes.push_back(std::move(shape));
    return 1;
}

// The pointer refers into m_TextureSizes and is valid only until the set is filled again or
// released.
const UITextureSize* CUIMesh::GetShapeTextureSize(int nShape) const
{
    if (nShape < 0 || nShape >= GetShapeCount()) return nullptr;
    const uint8_t t = m_Shapes[size_t(nShape)].m_byTexture;
    if (t == UI_NO_TEXTURE || t >= m_TextureSizes.size()) return nullptr;
    return &m_TextureSizes[t];
}

// Blends only the shapes whose own texture is marked translucent; the others are drawn opaque.
void CUIMesh::Render(int x, int y)
{
    Draw(x, y, false, UI_TRANSLUCENT_ALPHA);
}

void CUIMesh::RenderAlpha(int x, int y, int nAlpha)
{
    // Values outside the range are clamped, since Draw shifts the alpha into the top byte: -5
    // becomes 0 and 300 becomes 255.
    Draw(x, y, true, DWORD(nAlpha < 0 ? 0 : nAlpha > 255 ? 255 : nAlpha));
}

void CUIMesh::Draw(int x, int y, bool bBlendAll, DWORD dwAlpha)
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice || m_Shapes.empty()) return;
    // Moves the origin from the view's centre to the window's corner and turns y upward. At (100,
    // 50) the offsets are -413 and 334; a vertex at (10, -20) then lands on screen pixel (110,
    // 70).
    m_matWorld._41 = float(x) - UI_ORIGIN_X;
    m_matWorld._42 = UI_ORIGIN_Y - float(y);
    m_matWorld._43 = 0.0f;
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    if (g_pItemTable)
        if (const D3DMATERIAL7* pMaterial = g_pItemTable->GetMaterial(0)) pDevice->SetMaterial(pMaterial);
    // Point sampling keeps texels unblended while one texel maps to one pixel. Linear filtering is
    // set again at the end for whatever is drawn next.
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    // A shape without a texture of its own draws with the one bound before it in this set; the
    // first such shape of a set draws untextured, never with what another window bound last.
    pDevice->SetTexture(0, nullptr);
    // The alpha is the top byte of the factor colour: 0xAA becomes 0xAA000000.
    const DWORD dwFactor = dwAlpha << 24;
    for (const UIShape& shape : m_Shapes) {
        const uint8_t t = shape.m_byTexture;
        const bool bOwn = t != UI_NO_TEXTURE && t < m_Textures.size();
        if (bOwn) pDevice->SetTexture(0, m_Textures[t]);
        // Chosen anew for each shape, as the flags differ within a set. Under Render, a shape that
        // borrows the texture bound before it is opaque even if that texture is translucent.
        if (bBlendAll || (bOwn && m_Translucent[t]))
            g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, dwFactor);
        else
            g_pGraphics->EndAlphaBlend();
        // Skipped only after the texture is bound, so an empty shape can still supply the texture
        // for those that follow.
        if (shape.m_Vertices.empty() || shape.m_Indices.empty()) continue;
        pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, shape.m_Vertices.data(),
                                      DWORD(shape.m_Vertices.size()), shape.m_Indices.data(),
                                      DWORD(shape.m_Indices.size()), 0);
    }
    // The last shape may have left blending on, which would carry over into later drawing.
    g_pGraphics->EndAlphaBlend();
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
}
