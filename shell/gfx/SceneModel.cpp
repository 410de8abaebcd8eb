#include "shell/gfx/SceneModel.h"

#include "platform/bytereader.h"
#include "platform/files.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Image.h"
#include "shell/gfx/Math3D.h"

#include <cmath>
#include <cstring>

namespace {

struct TextureData {
    int32_t nWidth, nHeight;
    std::vector<WORD> runs;
};

// Why a file was refused, for the log; null when it is whole.
const char* ParseTextures(CByteReader& r, int32_t nCount, std::vector<TextureData>& out)
{
    if (nCount < 0) return "texture count";
    for (int32_t i = 0; i < nCount; ++i) {
        TextureData t;
        t.nWidth = r.I32();
        t.nHeight = r.I32();
        const uint32_t nWords = r.U32();
        if (!r.Ok()) return "texture header";
        if (t.nWidth <= 0 || t.nHeight <= 0 || t.nWidth > DAT_MAX_SIDE || t.nHeight > DAT_MAX_SIDE)
            return "texture size";
        if (!r.ReadArray(nWords, t.runs)) return "texture data";
        out.push_back(std::move(t));
    }
    return nullptr;
}

bool IsFinite(const SceneRotationKey& k)
{
    return std::isfinite(k.fTime) && std::isfinite(k.q.w) && std::isfinite(k.q.x) && std::isfinite(k.q.y) &&
           std::isfinite(k.q.z);
}

bool IsFinite(const ScenePositionKey& k)
{
    return std::isfinite(k.fTime) && std::isfinite(k.v.x) && std::isfinite(k.v.y) && std::isfinite(k.v.z);
}

template <class Key> bool AllFinite(const std::vector<Key>& keys)
{
    for (const Key& k : keys)
        if (!IsFinite(k)) return false;
    return true;
}

const char* ParseNode(CByteReader& r, int nIndex, int nNodeCount, int nTextureCount, SceneNode& node)
{
    node.m_nParent = r.I32();
    r.Read(node.m_matOffset);
    r.Read(node.m_matBase);
    r.Read(node.m_Material);
    if (!r.Ok()) return "node header";
    // Parents come first, so one pass in file order has every parent's world matrix ready.
    if (node.m_nParent < -1 || node.m_nParent >= nIndex) return "parent";
    if (!r.ReadArray(r.I32(), node.m_Indices)) return "indices";
    if (!r.ReadArray(r.I32(), node.m_Vertices)) return "vertices";
    for (WORD w : node.m_Indices)
        if (w >= node.m_Vertices.size()) return "index value";
    if (!node.m_Vertices.empty()) {
        node.m_bBound = r.U8();
        if (node.m_bBound && !r.ReadArray(int64_t(node.m_Vertices.size()), node.m_VertexNodes)) return "vertex nodes";
        for (WORD w : node.m_VertexNodes)
            if (w >= nNodeCount) return "vertex node";
    }
    node.m_bTexture = r.U8();
    if (!r.Ok()) return "texture index";
    if (node.m_bTexture != SceneNode::NO_TEXTURE && node.m_bTexture >= nTextureCount) return "texture index";
    if (!r.ReadArray(r.U32(), node.m_RotationKeys)) return "rotation keys";
    if (!r.ReadArray(r.U32(), node.m_PositionKeys)) return "position keys";
    // A time that is not a number compares false with every frame, and a value that is not one
    // spreads through every matrix below the node.
    if (!AllFinite(node.m_RotationKeys) || !AllFinite(node.m_PositionKeys)) return "key value";
    MatrixIdentity(&node.m_matWorld);
    node.m_matMove = node.m_matOffset;
    node.m_Transformed = node.m_Vertices;
    return nullptr;
}

// The keys around a frame: *pA == *pB for one key taken as it is, else a < frame < b with
// t in (0, 1). b is the first key in file order past the frame and a the one before it, so even
// keys out of order never give a span of zero. Whatever the times, both stay inside the keys.
template <class Key> float ChooseKeys(const std::vector<Key>& keys, float fFrame, size_t* pA, size_t* pB)
{
    const size_t n = keys.size();
    *pA = *pB = 0;
    if (fFrame == 0.0f || n == 1) return 0.0f;
    if (fFrame >= keys[n - 1].fTime) {
        *pA = *pB = n - 1;
        return 0.0f;
    }
    size_t b = 0;
    while (b < n && !(keys[b].fTime > fFrame)) ++b;
    if (b == 0) return 0.0f;  // before the first key
    if (b == n) {             // no key lies past a frame that is not a number
        *pA = *pB = n - 1;
        return 0.0f;
    }
    const size_t a = b - 1;
    *pA = *pB = a;
    if (keys[a].fTime == fFrame) return 0.0f;
    *pB = b;
    // keys[a] <= frame < keys[b], so the span is never zero.
    return (fFrame - keys[a].fTime) / (keys[b].fTime - keys[a].fTime);
}

void AnimatedMatrix(const SceneNode& node, float fFrame, D3DMATRIX* m)
{
    *m = node.m_matBase;
    if (node.m_RotationKeys.empty() && node.m_PositionKeys.empty()) return;
    if (node.m_RotationKeys.empty()) {
        m->_41 = m->_42 = m->_43 = 0.0f;
    } else {
        size_t a, b;
        const float t = ChooseKeys(node.m_RotationKeys, fFrame, &a, &b);
        QUATERNION q = node.m_RotationKeys[a].q;
        if (a != b) {
            QUATERNION qb = node.m_RotationKeys[b].q;
            QuaternionSlerp(&q, &node.m_RotationKeys[a].q, &qb, t);
        }
        MatrixFromQuaternion(m, &q);
    }
    if (node.m_PositionKeys.empty()) {
        m->_41 = node.m_matBase._41;
        m->_42 = node.m_matBase._42;
        m->_43 = node.m_matBase._43;
    } else {
        size_t a, b;
        const float t = ChooseKeys(node.m_PositionKeys, fFrame, &a, &b);
        const D3DVECTOR& p = node.m_PositionKeys[a].v;
        const D3DVECTOR& q = node.m_PositionKeys[b].v;
        m->_41 = p.x + (q.x - p.x) * t;
        m->_42 = p.y + (q.y - p.y) * t;
        m->_43 = p.z + (q.z - p.z) * t;
    }
    MatrixNormalizeRows(m);
}

void TransformVertex(const SceneVertex& in, const D3DMATRIX& m, SceneVertex* out)
{
    out->x = in.x * m._11 + in.y * m._21 + in.z * m._31 + m._41;
    out->y = in.x * m._12 + in.y * m._22 + in.z * m._32 + m._42;
    out->z = in.x * m._13 + in.y * m._23 + in.z * m._33 + m._43;
    out->nx = in.nx * m._11 + in.ny * m._21 + in.nz * m._31;
    out->ny = in.nx * m._12 + in.ny * m._22 + in.nz * m._32;
    out->nz = in.nx * m._13 + in.ny * m._23 + in.nz * m._33;
    out->u = in.u;
    out->v = in.v;
}

}  // namespace

CSceneModel::CSceneModel()
    : m_nTextureCount(0), m_wNodeCount(0), m_wFrameCount(0), m_dwDuration(0), m_fCurFrame(0.0f), m_dwLoopStart(0)
{
}

CSceneModel::~CSceneModel()
{
    Release();
}

int CSceneModel::Load(const char* pszFile)
{
    Release();
    std::vector<uint8_t> bytes;
    if (!pszFile || !ReadWholeFile(pszFile, bytes)) return 0;
    return LoadFromMemory(bytes.data(), bytes.size(), pszFile);
}

int CSceneModel::LoadFromMemory(const uint8_t* pData, size_t nSize, const char* pszName)
{
    Release();
    CByteReader r(pData, nSize);
    std::vector<TextureData> textures;
    const int32_t nTextureCount = r.I32();
    const char* pszFault = r.Ok() ? ParseTextures(r, nTextureCount, textures) : "texture count";
    const DWORD dwDuration = r.U32();
    const WORD wFrameCount = r.U16();
    const WORD wNodeCount = r.U16();
    if (!pszFault && !r.Ok()) pszFault = "header";
    std::vector<SceneNode> nodes;
    for (int i = 0; !pszFault && i < wNodeCount; ++i) {
        nodes.emplace_back();
        pszFault = ParseNode(r, i, wNodeCount, nTextureCount, nodes.back());
    }
    if (pszFault) {
        WriteLog(nullptr, 1, "Damaged scene model %s (%s at byte %zu)\n", pszName ? pszName : "", pszFault, r.Pos());
        return 0;
    }

    m_nTextureCount = nTextureCount;
    m_dwDuration = dwDuration;
    m_wFrameCount = wFrameCount;
    m_wNodeCount = wNodeCount;
    m_fCurFrame = 0.0f;
    m_dwLoopStart = 0;  // the first update starts the loop
    m_Nodes = std::move(nodes);
    m_Textures.assign(textures.size(), nullptr);
    if (!g_pGraphics) return 1;
    // A texture the file cannot afford is left out; its nodes draw untextured.
    CTextureBudget budget;
    for (size_t i = 0; i < textures.size(); ++i) {
        const TextureData& t = textures[i];
        if (const char* pszRefused = budget.Take(t.nWidth, t.nHeight, t.runs.size())) {
            WriteLog(nullptr, 1, "Scene model %s: texture %zu of %d x %d not made (%s)\n", pszName ? pszName : "", i,
                     t.nWidth, t.nHeight, pszRefused);
            continue;
        }
        g_pGraphics->CreateTextureFromPixels(t.runs.data(), t.runs.size(), t.nWidth, t.nHeight, &m_Textures[i], 1, 1);
    }
    return 1;
}

void CSceneModel::Update()
{
    // One frame lasts duration / frame count ms; a loop shorter than its frame count still
    // advances (by fractions of a ms), and a model without frames or duration stands still.
    float fFrameLength = 0.0f;
    if (m_wFrameCount) {
        const DWORD dwWhole = m_dwDuration / m_wFrameCount;
        fFrameLength = dwWhole ? float(dwWhole) : float(m_dwDuration) / float(m_wFrameCount);
    }
    m_fCurFrame = fFrameLength > 0.0f ? float(g_dwFrameTime - m_dwLoopStart) / fFrameLength : 0.0f;
    if (m_fCurFrame >= float(m_wFrameCount)) {
        m_fCurFrame = 0.0f;
        m_dwLoopStart = g_dwFrameTime;
    }
    Pose(m_fCurFrame);
}

void CSceneModel::Pose(float fFrame)
{
    for (SceneNode& node : m_Nodes) {
        D3DMATRIX m;
        AnimatedMatrix(node, fFrame, &m);
        if (node.m_nParent < 0)
            node.m_matWorld = m;
        else
            MatrixMultiply(&node.m_matWorld, &m, &m_Nodes[size_t(node.m_nParent)].m_matWorld);
        MatrixMultiply(&node.m_matMove, &node.m_matOffset, &node.m_matWorld);
    }
    // Vertices after every matrix, so a vertex bound to a later node follows that node's pose of
    // this frame rather than the previous one.
    for (SceneNode& node : m_Nodes)
        for (size_t i = 0; i < node.m_Vertices.size(); ++i) {
            const SceneNode& mover = node.m_bBound ? m_Nodes[node.m_VertexNodes[i]] : node;
            TransformVertex(node.m_Vertices[i], mover.m_matMove, &node.m_Transformed[i]);
        }
}

void CSceneModel::Render()
{
    Render(g_pGraphics ? g_pGraphics->m_pDevice : nullptr);
}

void CSceneModel::Render(IDirect3DDevice7* pDevice)
{
    Update();
    if (!pDevice) return;
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    for (SceneNode& node : m_Nodes) {
        if (node.m_Vertices.empty()) continue;
        pDevice->SetMaterial(&node.m_Material);
        // Without a texture of its own the node takes the one set last.
        if (node.m_bTexture != SceneNode::NO_TEXTURE) pDevice->SetTexture(0, m_Textures[node.m_bTexture]);
        if (node.m_Indices.empty()) continue;
        pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                      node.m_Transformed.data(), DWORD(node.m_Transformed.size()),
                                      node.m_Indices.data(), DWORD(node.m_Indices.size()), 0);
    }
}

void CSceneModel::Release()
{
    m_Nodes.clear();
    for (IDirectDrawSurface7*& p : m_Textures)
        if (p) {
            p->Release();
            p = nullptr;
        }
    m_Textures.clear();
    m_nTextureCount = 0;
    m_wNodeCount = 0;
    m_wFrameCount = 0;
    m_dwDuration = 0;
    m_fCurFrame = 0.0f;
    m_dwLoopStart = 0;
}
