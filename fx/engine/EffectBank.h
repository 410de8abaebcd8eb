#pragma once
// The effect resource bank: 26 frame-animated effect meshes by kind and 124 texture sets by number,
// loaded once from "EffectData" at start-up and never changed. Effect elements copy a mesh out of
// the bank and point at a texture set. A missing file leaves an empty mesh or an empty texture
// slot; a damaged mesh file is refused whole and logged.

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"

#include <array>
#include <cstdint>
#include <vector>

class CByteReader;

constexpr int EFFECT_MESH_KIND_COUNT = 26;
constexpr int EFFECT_TEXTURE_SET_COUNT = 124;
constexpr const char* EFFECT_DATA_FOLDER = "EffectData";

enum EffectMeshKind : uint8_t { EFFECT_MESH_PLANE = 0, EFFECT_MESH_DIAPLANE = 1, EFFECT_MESH_PLATE = 2 };

// Position, normal, texture coordinates (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1).
struct EffectVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 32);
constexpr DWORD EFFECT_VERTEX_FVF = 0x112;

class CEffectMesh {
public:
    CEffectMesh() { MatrixIdentityInPlace(); }
    void Release();
    // Reads an ".efx" image; 0 (mesh left empty) when the data is shorter than its counts.
    int Read(CByteReader& r);
    // The vertices of frame f (the frames share the indices).
    const EffectVertex* GetFrame(int f) const { return m_Vertices.data() + size_t(f) * m_dwVertexCount; }
    bool IsEmpty() const { return m_Indices.empty() || m_Vertices.empty(); }

    uint8_t m_bFrameCount = 1;
    uint32_t m_dwIndexCount = 0;
    uint32_t m_dwVertexCount = 0;
    D3DMATRIX m_matBase;
    uint32_t m_dwCycle = 0;
    std::vector<uint16_t> m_Indices;
    std::vector<EffectVertex> m_Vertices;  // frame after frame

private:
    void MatrixIdentityInPlace();
};

class CEffectTextureSet {
public:
    CEffectTextureSet() = default;
    ~CEffectTextureSet() { Release(); }
    CEffectTextureSet(const CEffectTextureSet&) = delete;
    CEffectTextureSet& operator=(const CEffectTextureSet&) = delete;
    void Release();
    // Null for an empty slot or a frame outside the set.
    IDirectDrawSurface7* GetSurface(int nFrame) const
    {
        return nFrame >= 0 && size_t(nFrame) < m_Surfaces.size() ? m_Surfaces[size_t(nFrame)] : nullptr;
    }

    uint8_t m_bFrameCount = 1;
    uint32_t m_dwCycle = 0;
    std::vector<IDirectDrawSurface7*> m_Surfaces;  // one reference each
};

// The file of a texture set: "%d" in the name is the frame number.
struct EffectTextureSetFile {
    const char* m_pszName;
    uint8_t m_bFrameCount;
    uint32_t m_dwCycle;
};
const EffectTextureSetFile& GetEffectTextureSetFile(int nSet);
const char* GetEffectMeshName(int nKind);

class CEffectBank {
public:
    CEffectBank() { Load(); }
    ~CEffectBank() { Release(); }
    CEffectBank(const CEffectBank&) = delete;
    CEffectBank& operator=(const CEffectBank&) = delete;

    int Load();
    void LoadMeshes();
    void LoadEfx(int nKind, const char* pszName);
    void LoadTextures();
    void Release();

    // Null outside 0-25 and 0-123.
    const CEffectMesh* GetMesh(int nKind) const
    {
        return nKind >= 0 && nKind < EFFECT_MESH_KIND_COUNT ? &m_Meshes[size_t(nKind)] : nullptr;
    }
    CEffectTextureSet* GetTextureSet(int nSet)
    {
        return nSet >= 0 && nSet < EFFECT_TEXTURE_SET_COUNT ? &m_TextureSets[size_t(nSet)] : nullptr;
    }

    std::array<CEffectMesh, EFFECT_MESH_KIND_COUNT> m_Meshes;
    std::array<CEffectTextureSet, EFFECT_TEXTURE_SET_COUNT> m_TextureSets;
};

extern CEffectBank* g_pEffectBank;
