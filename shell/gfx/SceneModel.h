#pragma once
// The animated 3-D backdrop of the log-in and character-select scenes: a hierarchy of textured
// meshes read from one ".scn" file whose nodes turn and move along key frames, looping for ever
// on g_dwFrameTime. A vertex may be bound to another node, so one mesh can bend with several.

#include "platform/d3ddevice.h"
#include "platform/d3dtypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// 32-byte vertex of the files and of the draw call: position, normal, u v (D3DFVF_VERTEX).
struct SceneVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(SceneVertex) == 32);

struct SceneRotationKey {
    float fTime;  // in frames
    QUATERNION q;
};
static_assert(sizeof(SceneRotationKey) == 20);

struct ScenePositionKey {
    float fTime;  // in frames
    D3DVECTOR v;
};
static_assert(sizeof(ScenePositionKey) == 16);

struct SceneNode {
    static constexpr BYTE NO_TEXTURE = 255;

    int32_t m_nParent = -1;  // an earlier node, -1 for a root
    D3DMATRIX m_matOffset{};  // applied to the node's own vertices before its animated matrix
    D3DMATRIX m_matBase{};    // the node's matrix when it has no keys
    D3DMATERIAL7 m_Material{};
    std::vector<WORD> m_Indices;  // triangle list
    std::vector<SceneVertex> m_Vertices;
    BYTE m_bBound = 0;
    std::vector<WORD> m_VertexNodes;  // bound: the node whose matrices move each vertex
    BYTE m_bTexture = NO_TEXTURE;
    std::vector<SceneRotationKey> m_RotationKeys;
    std::vector<ScenePositionKey> m_PositionKeys;

    D3DMATRIX m_matWorld{};  // identity until the first update
    D3DMATRIX m_matMove{};   // offset x world: what moves the vertices this node carries
    std::vector<SceneVertex> m_Transformed;
};

class CSceneModel {
public:
    CSceneModel();
    ~CSceneModel();
    CSceneModel(const CSceneModel&) = delete;
    CSceneModel& operator=(const CSceneModel&) = delete;

    // 0 when the file can't be opened or is damaged (logged; the model is left empty), else 1.
    int Load(const char* pszFile);
    // The same from bytes already in memory.
    int LoadFromMemory(const uint8_t* pData, size_t nSize, const char* pszName);
    // Advances the animation to g_dwFrameTime and recomputes every node and vertex.
    void Update();
    // Update, then draws every node with vertices on the graphics device.
    void Render();
    void Render(IDirect3DDevice7* pDevice);
    void Release();

    int GetNodeCount() const { return m_wNodeCount; }
    const SceneNode& GetNode(int i) const { return m_Nodes[size_t(i)]; }
    float GetCurrentFrame() const { return m_fCurFrame; }
    int GetTextureCount() const { return m_nTextureCount; }
    IDirectDrawSurface7* GetTexture(int i) const { return m_Textures[size_t(i)]; }

    // The pose of every node and vertex at a frame (0 <= frame, in frames), as Update does it.
    void Pose(float fFrame);

private:
    int32_t m_nTextureCount;
    WORD m_wNodeCount;
    WORD m_wFrameCount;
    DWORD m_dwDuration;  // ms of one loop
    float m_fCurFrame;
    DWORD m_dwLoopStart;
    std::vector<SceneNode> m_Nodes;
    std::vector<IDirectDrawSurface7*> m_Textures;  // null where the device made none
};
