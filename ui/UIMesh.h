#pragma once
// A window's shape set: a few textured triangle meshes whose vertex coordinates are screen pixels
// relative to the window's top-left corner (x right, y up). Read from a ".inf" skin, made from one
// ".dat" image, or copied shape by shape from another set (the buttons copy from "btn.inf").
//
// ".inf" (little-endian, no header): uint32 T, then T textures (uint32 width, height, uint32 n,
// n words of ".dat" run data, uint8 translucent flag); uint8 S, then S shapes (uint32 I, I uint16
// indices, uint32 V, V vertices of eight floats x y z nx ny nz u v, uint8 texture index, 0xFF none).

#include "platform/d3ddevice.h"
#include "platform/ddraw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t UI_NO_TEXTURE = 0xFF;
// Texture-factor alpha of translucent skin textures.
constexpr DWORD UI_TRANSLUCENT_ALPHA = 0xAA;

struct UIVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(UIVertex) == 32);

struct UIShape {
    int32_t m_nVertexCount = 0;
    int32_t m_nIndexCount = 0;
    uint8_t m_byTexture = UI_NO_TEXTURE;
    std::vector<WORD> m_Indices;
    std::vector<UIVertex> m_Vertices;
    std::vector<UIVertex> m_Pristine;  // as loaded: the base of sprite-frame selection
};

struct UITextureSize {
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
};

class CUIMesh {
public:
    CUIMesh();
    ~CUIMesh();
    CUIMesh(const CUIMesh&) = delete;
    CUIMesh& operator=(const CUIMesh&) = delete;

    // 1 when the skin was read; 0 when it cannot be opened or is damaged (then the set is empty
    // and the damage is logged).
    int Load(const char* pszPath);
    int LoadFromMemory(const uint8_t* pData, size_t nSize, const char* pszName);
    // One keyed texture from ".\UI\<file>" and one 4-vertex, 6-index shape whose corners the
    // owner sets. 1 also when the image is missing (the shape then has no texture to draw).
    int LoadImage(const char* pszFile, int bTranslucent);
    // One shape of another set with its own copy of that shape's texture. 0 for a shape index the
    // source does not have (the set is then empty).
    int CopyShape(const CUIMesh& source, int nIndex);
    void Release();

    // Draws every shape with its top-left at screen (x, y): vertex (vx, vy) lands at (x + vx, y - vy).
    void Render(int x, int y);
    // The same with every shape blended at the given alpha (0-255).
    void RenderAlpha(int x, int y, int nAlpha);

    int GetShapeCount() const { return int(m_Shapes.size()); }
    int GetTextureCount() const { return int(m_Textures.size()); }
    // The size of the shape's texture; null when the shape has none.
    const UITextureSize* GetShapeTextureSize(int nShape) const;

    std::vector<UIShape> m_Shapes;
    std::vector<UITextureSize> m_TextureSizes;
    std::vector<IDirectDrawSurface7*> m_Textures;
    std::vector<uint8_t> m_Translucent;
    D3DMATRIX m_matWorld;

private:
    void Draw(int x, int y, bool bBlendAll, DWORD dwAlpha);
};
