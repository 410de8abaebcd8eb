#include "world/objects/SkinCache.h"

#include "shell/gfx/Math3D.h"
#include "world/items/ItemTable.h"

#include <algorithm>

void SkinCache::SelectAnimation(int nAnimation)
{
    if (!m_Frames.empty() && m_Frames[0].m_wAnimation != uint16_t(nAnimation)) Free();
}

bool SkinCache::IsFrameMissing(int nFrame) const
{
    return nFrame < 0 || size_t(nFrame) >= m_Frames.size() || !m_Frames[size_t(nFrame)].m_bBuilt;
}

namespace {

// Position by the full matrix, normal by its rotation part; the second texture pair stays 0.
template <class Vertex> SkinVertex SkinVertexBy(const Vertex& v, const D3DMATRIX& m)
{
    SkinVertex out{};
    out.x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
    out.y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    out.z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
    out.nx = v.nx * m._11 + v.ny * m._21 + v.nz * m._31;
    out.ny = v.nx * m._12 + v.ny * m._22 + v.nz * m._32;
    out.nz = v.nx * m._13 + v.ny * m._23 + v.nz * m._33;
    out.u = v.u;
    out.v = v.v;
    return out;
}

const D3DMATRIX& Identity()
{
    static const D3DMATRIX m = [] {
        D3DMATRIX i;
        MatrixIdentity(&i);
        return i;
    }();
    return m;
}

// Appends one part's vertices skinned by the bone matrices. A model's bone bytes were checked when
// it was read; an armour part's bones name the character's bones, and a bone the character lacks
// leaves its vertex unmoved.
template <class Part> void SkinPart(const Part& part, const std::vector<D3DMATRIX>& bones, std::vector<SkinVertex>& out)
{
    const size_t n = part.m_Vertices.size();
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = i < part.m_Bones.size() ? part.m_Bones[i] : 0;
        out.push_back(SkinVertexBy(part.m_Vertices[i], b < bones.size() ? bones[b] : Identity()));
    }
}

// A frame index inside a clip of nCount frames (nCount > 0).
int WrapFrame(int nFrame, int nCount)
{
    nFrame %= nCount;
    return nFrame < 0 ? nFrame + nCount : nFrame;
}

}  // namespace

void ActorSkinCache::SelectAnimation(int nKey)
{
    if (nKey != m_nKey) Free();
    m_nKey = nKey;
}

const ActorSkinFrame* ActorSkinCache::GetFrame(int nKey, int nFrame) const
{
    if (nKey != m_nKey || nFrame < 0 || size_t(nFrame) >= m_Frames.size() || !m_Frames[size_t(nFrame)].m_bBuilt) return nullptr;
    return &m_Frames[size_t(nFrame)];
}

const ActorSkinFrame& BuildActorSkinFrame(ActorSkinCache& cache, const SkinnedMesh& mesh, const AnimationClip* pClip,
                                          int nKey, int& nFrame)
{
    if (pClip && !pClip->HasFrames()) pClip = nullptr;
    const int frameCount = pClip ? pClip->m_bFrameCount : 1;
    nFrame = WrapFrame(nFrame, frameCount);
    if (cache.m_nKey != nKey || cache.m_Frames.size() != size_t(frameCount)) {
        cache.Free();
        cache.m_nKey = nKey;
        cache.m_Frames.resize(size_t(frameCount));
    }
    ActorSkinFrame& frame = cache.m_Frames[size_t(nFrame)];
    frame.m_bBuilt = 1;

    std::vector<D3DMATRIX> bones(mesh.m_Bones);
    if (pClip) {
        const D3DMATRIX* pMatrices = pClip->GetFrame(nFrame);
        const size_t moved = std::min<size_t>(pClip->m_bBoneCount, bones.size());
        for (size_t b = 0; b < moved; ++b) MatrixMultiply(&bones[b], &pMatrices[b], &mesh.m_Bones[b]);
    }
    frame.m_Parts.resize(mesh.m_Parts.size());
    for (size_t p = 0; p < mesh.m_Parts.size(); ++p) {
        frame.m_Parts[p].clear();
        SkinPart(mesh.m_Parts[p], bones, frame.m_Parts[p]);
    }
    return frame;
}

const SkinFrame& BuildSkinFrame(SkinCache& cache, const CharacterModel& model, SkinRequest& request)
{
    const AnimationClip* pClip = model.GetClip(request.nAnimation);
    if (!pClip) {
        request.nAnimation = 0;
        pClip = model.GetClip(0);
    }
    // Without any clip the bind pose stands as one frame, so nothing divides by zero.
    const int frameCount = pClip ? pClip->m_bFrameCount : 1;
    request.nFrame = WrapFrame(request.nFrame, frameCount);

    // A cached array of another animation or length is never indexed by this one.
    if (cache.HasFrames() &&
        (cache.m_Frames[0].m_wAnimation != uint16_t(request.nAnimation) || int(cache.m_Frames.size()) != frameCount))
        cache.Free();
    if (!cache.HasFrames()) {
        cache.m_Frames.resize(size_t(frameCount));
        cache.m_Frames[0].m_wAnimation = uint16_t(request.nAnimation);
    }
    SkinFrame& frame = cache.m_Frames[size_t(request.nFrame)];
    frame.m_bBuilt = 1;

    // Bone matrix = bind matrix x the clip's matrix; bones the clip does not move keep the bind matrix.
    std::vector<D3DMATRIX> bones(model.m_Bones);
    if (pClip) {
        const D3DMATRIX* pFrame = pClip->GetFrame(request.nFrame);
        const size_t moved = std::min<size_t>(pClip->m_bBoneCount, bones.size());
        for (size_t b = 0; b < moved; ++b) MatrixMultiply(&bones[b], &model.m_Bones[b], &pFrame[b]);
    }

    for (auto& entry : frame.m_Vertices) entry.clear();
    for (int p = 0; p < SKIN_BODY_PARTS && p < model.GetPartCount(); ++p)
        if (!request.abSlotFilled[size_t(p)] && !request.apArmour[size_t(p)]) SkinPart(model.m_Parts[size_t(p)], bones, frame.m_Vertices[size_t(p)]);
    for (int s = 0; s < SKIN_ARMOUR_SLOTS; ++s)
        if (const ItemModel* pArmour = request.apArmour[size_t(s)])
            for (const ItemMeshPart& part : pArmour->m_Parts)
                SkinPart(part, bones, frame.m_Vertices[size_t(SKIN_ARMOUR_ENTRY + s)]);
    return frame;
}
