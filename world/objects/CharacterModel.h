#pragma once
// Skinned models of characters and NPCs, their bone-matrix animation clips and the attack
// hit-frame table. Every count, bone byte and index of a file is checked while it is read, so the
// skinning can index bones and vertices without further tests: a damaged file leaves its record
// empty.

#include "platform/d3dtypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CByteReader;
class IDirectDrawSurface7;

constexpr int CHARACTER_CLIP_SLOTS = 111;
constexpr int MODEL_DIMENSION_COUNT = 5;     // box half-depth, half-width, bottom, height, shadow half-size
constexpr int MONSTER_MODEL_NAME_SIZE = 21;     // death and special model names
constexpr int HIT_FRAME_KINDS = 6;      // character kinds of "AniHit.htf"

// 32-byte vertex of a model file: position, normal, texture u v.
struct ModelVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(ModelVertex) == 32);

struct MeshPart {
    std::vector<uint16_t> m_Indices;  // triangle list into m_Vertices
    std::vector<uint8_t> m_Bones;     // one per vertex, below the model's bone count
    std::vector<ModelVertex> m_Vertices;
    int GetIndexCount() const { return int(m_Indices.size()); }
    int GetVertexCount() const { return int(m_Vertices.size()); }
};

class AnimationClip {
public:
    // One clip at the reader's position: duration, frame count, bone count, sound, frames.
    int Read(CByteReader& r);
    // The clip inline in a ".die" or ".spe" file: no bone count of its own, the model's is used.
    int ReadInline(CByteReader& r, int nBoneCount);
    // "Character\<name>.ani"; 0 when the file is absent or damaged.
    int Load(const char* pszName);
    void Release() { *this = AnimationClip(); }

    bool HasFrames() const { return m_bFrameCount != 0 && m_bBoneCount != 0; }
    // The bone matrices of frame f (f below the frame count).
    const D3DMATRIX* GetFrame(int f) const { return &m_Frames[size_t(f) * m_bBoneCount]; }

    uint8_t m_bFrameCount = 0;
    uint8_t m_bBoneCount = 0;
    uint32_t m_dwDuration = 0;  // ms
    int16_t m_sSoundId = -1;
    uint8_t m_bSoundFrame = 0;
    std::vector<D3DMATRIX> m_Frames;  // frame count x bone count

private:
    int ReadFrames(CByteReader& r);
};

// What every model file shares: the texture, the bind matrices and the mesh parts.
class SkinnedMesh {
public:
    SkinnedMesh() = default;
    ~SkinnedMesh() { ReleaseMesh(); }
    SkinnedMesh(const SkinnedMesh&) = delete;
    SkinnedMesh& operator=(const SkinnedMesh&) = delete;
    SkinnedMesh(SkinnedMesh&& o) noexcept { *this = std::move(o); }
    SkinnedMesh& operator=(SkinnedMesh&& o) noexcept;

    int GetPartCount() const { return int(m_Parts.size()); }
    int GetBoneCount() const { return int(m_Bones.size()); }
    bool IsLoaded() const { return !m_Parts.empty() || !m_Bones.empty(); }

    std::vector<MeshPart> m_Parts;
    IDirectDrawSurface7* m_pTexture = nullptr;
    uint32_t m_dwTextureWidth = 0;
    uint32_t m_dwTextureHeight = 0;
    std::vector<D3DMATRIX> m_Bones;  // bind matrices

protected:
    // Reads the whole file, skips its 5-byte header and the texture block, then runs body; the
    // texture is made only when everything was read. 0 (record empty) for a missing or damaged file.
    int LoadFile(const std::string& gamePath, const std::function<bool(CByteReader&)>& body);
    bool ReadBones(CByteReader& r);
    bool ReadMesh(CByteReader& r);
    // A clip must not name more bones than the model has (the skinning multiplies by bind matrices).
    bool ReadClip(CByteReader& r, AnimationClip& clip) const;
    // uint8 count, then (uint8 slot, clip) records; a slot outside the table is read and dropped.
    bool ReadClipSlots(CByteReader& r, AnimationClip* pSlots, size_t nSlots) const;
    void ReleaseMesh();
};

template <size_t N> using ClipSlots = std::array<AnimationClip, N>;
// The clip of a slot, or null when the slot is outside the table or has no frames.
const AnimationClip* FindClip(const AnimationClip* pSlots, size_t nSlots, int nAnimation);

// ".cha" character model; ".npc" shares the layout.
class CharacterModel : public SkinnedMesh {
public:
    int Load(const std::string& gamePath);
    void Release();
    // The clip of an animation, or null when the slot is outside the table or has no frames.
    const AnimationClip* GetClip(int nAnimation) const;

    float m_afDimensions[MODEL_DIMENSION_COUNT] = {};
    ClipSlots<CHARACTER_CLIP_SLOTS> m_Clips;
};

class NpcModel : public CharacterModel {
public:
    int32_t m_nRefCount = 0;
};

struct HitFrameRow {
    uint8_t bHitCount = 0;
    uint32_t dwFrameMask = 0;  // bit f: frame f hits
};

// "Character\AniHit.htf": per character kind one row per animation id.
class HitFrameTable {
public:
    int Load();
    int Read(const std::vector<uint8_t>& data);
    void Release();
    // The row of a kind and animation; null outside the table.
    const HitFrameRow* GetRow(int nKind, int nAnimation) const;
    int GetRowCount() const { return int(m_Rows[0].size()); }

private:
    std::array<std::vector<HitFrameRow>, HIT_FRAME_KINDS> m_Rows;
};

// "<folder>\<name>.<ext>" with the name taken only up to its field size.
std::string ModelPath(const char* pszFolder, const char* pszName, size_t nNameSize, const char* pszExt);
void ModelLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
