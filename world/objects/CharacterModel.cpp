/*
 * Reads model, animation and hit-frame files into memory and hands out checked pointers to clips
 * and rows. A model load passes through LoadFile, which handles the header and texture block
 * shared by the formats and then runs a callback for the rest. Inside the callback the bones must
 * come first, because the mesh and the clips are both checked against the bone count. A read that
 * fails partway is logged and its record emptied, so callers see either a complete record or none.
 */
#include "world/objects/CharacterModel.h"

#include "platform/bytereader.h"
#include "platform/ddraw.h"
#include "platform/files.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Image.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t MODEL_HEADER_SIZE = 5;
}

void ModelLog(const char* pszFormat, ...)
{
    // Longer text is cut to LOG_LINE_MAX characters. It is passed on as an argument of "%s\n", so
    // a percent sign in a path is not taken as a format again.
    char text[LOG_LINE_MAX + 1];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(text, sizeof(text), pszFormat, args);
    va_end(args);
    WriteLog(nullptr, 1, "%s\n", text);
}

std::string ModelPath(const char* pszFolder, const char* pszName, size_t nNameSize, const char* pszExt)
{
    std::string path = pszFolder;
    path += '\\';
    // The name may fill its whole field without a terminator, so the length is capped: "abcd" in a
    // field of 3 gives "abc".
    path.append(pszName, strnlen(pszName, nNameSize));
    path += '.';
    path += pszExt;
    return path;
}

// ---- AnimationClip ------------------------------------------------------------------------------

int AnimationClip::ReadFrames(CByteReader& r)
{
    // One matrix per bone and frame, so 30 frames of 20 bones need 600. GetFrame computes its
    // offset from the same two counts and does no test of its own.
    if (!r.ReadArray(int64_t(m_bFrameCount) * m_bBoneCount, m_Frames)) return 0;
    return 1;
}

int AnimationClip::Read(CByteReader& r)
{
    m_dwDuration = r.U32();
    m_bFrameCount = r.U8();
    m_bBoneCount = r.U8();
    m_sSoundId = r.I16();
    m_bSoundFrame = r.U8();
    return ReadFrames(r);
}

int AnimationClip::ReadInline(CByteReader& r, int nBoneCount)
{
    m_dwDuration = r.U32();
    m_bFrameCount = r.U8();
    m_sSoundId = r.I16();
    m_bSoundFrame = r.U8();
    // The bone count must be set before ReadFrames, which sizes the matrix array with it. Only the
    // low 8 bits are kept.
    m_bBoneCount = uint8_t(nBoneCount);
    return ReadFrames(r);
}

int AnimationClip::Load(const char* pszName)
{
    Release();
    const std::string path = ModelPath("Character", pszName, std::strlen(pszName), "ani");
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data)) return 0;
    CByteReader r(data.data(), data.size());
    if (!Read(r)) {
        ModelLog("%s damaged", path.c_str());
        // The counts are already filled when the frames fail to read, and HasFrames looks only at
        // the counts, so they must be reset.
        Release();
        return 0;
    }
    return 1;
}

// ---- SkinnedMesh --------------------------------------------------------------------------------

SkinnedMesh& SkinnedMesh::operator=(SkinnedMesh&& o) noexcept
{
    // Without this test a self-move would release the mesh it is meant to keep.
    if (this != &o) {
        ReleaseMesh();
        m_Parts = std::move(o.m_Parts);
        m_Bones = std::move(o.m_Bones);
        m_pTexture = o.m_pTexture;
        m_dwTextureWidth = o.m_dwTextureWidth;
        m_dwTextureHeight = o.m_dwTextureHeight;
        // The surface now belongs to this object. Clearing the source pointer first keeps the
        // ReleaseMesh below from releasing it a second time.
        o.m_pTexture = nullptr;
        o.ReleaseMesh();
    }
    return *this;
}

void SkinnedMesh::ReleaseMesh()
{
    if (m_pTexture) m_pTexture->Release();
    m_pTexture = nullptr;
    m_dwTextureWidth = m_dwTextureHeight = 0;
    m_Parts.clear();
    m_Bones.clear();
}

int SkinnedMesh::LoadFile(const std::string& gamePath, const std::function<bool(CByteReader&)>& body)
{
    ReleaseMesh();
    std::vector<uint8_t> data;
    if (!ReadWholeFile(gamePath, data)) return 0;
    CByteReader r(data.data(), data.size());
    r.Skip(MODEL_HEADER_SIZE);
    const uint32_t width = r.U32(), height = r.U32(), words = r.U32();
    std::vector<uint16_t> pixels;
    // The closing Ok test catches single values that ran past the end, such as dimensions the body
    // reads without testing.
    if (!r.ReadArray(words, pixels) || !body(r) || !r.Ok()) {
        ModelLog("%s damaged", gamePath.c_str());
        ReleaseMesh();
        return 0;
    }
    m_dwTextureWidth = width;
    m_dwTextureHeight = height;
    // The sizes come from the file: nothing larger than any picture of the program is made.
    if (g_pGraphics && width && height && words && width <= uint32_t(DAT_MAX_SIDE) && height <= uint32_t(DAT_MAX_SIDE)) {
        // A failed texture does not fail the load: the mesh stays usable with a null texture
        // pointer.
        if (!g_pGraphics->CreateTextureFromPixels(pixels.data(), pixels.size(), int(width), int(height), &m_pTexture,
                                                  1, 1))
            m_pTexture = nullptr;
    }
    return 1;
}

bool SkinnedMesh::ReadBones(CByteReader& r)
{
    return r.ReadArray(r.U8(), m_Bones);
}

bool SkinnedMesh::ReadMesh(CByteReader& r)
{
    const uint32_t partCount = r.U32();
    // Each part takes at least its two counts; a count the rest cannot hold is damage.
    if (!r.Ok() || partCount > r.Remaining() / 8) return false;
    // The test above bounds this allocation: with 80 bytes left, a count above 10 is refused.
    m_Parts.resize(partCount);
    const size_t boneCount = m_Bones.size();
    for (MeshPart& part : m_Parts) {
        const uint32_t vertexCount = r.U32();
        if (!r.ReadArray(vertexCount, part.m_Vertices) || !r.ReadArray(vertexCount, part.m_Bones)) return false;
        if (!r.ReadArray(r.U32(), part.m_Indices)) return false;
        // This needs the bones read beforehand. In a model without bones, the first vertex is
        // enough to refuse the file.
        for (uint8_t b : part.m_Bones)
            if (b >= boneCount) return false;
        for (uint16_t i : part.m_Indices)
            if (i >= vertexCount) return false;
    }
    return true;
}

bool SkinnedMesh::ReadClip(CByteReader& r, AnimationClip& clip) const
{
    // A clip may have fewer bones than the model, but not more.
    return clip.Read(r) && clip.m_bBoneCount <= m_Bones.size();
}

bool SkinnedMesh::ReadClipSlots(CByteReader& r, AnimationClip* pSlots, size_t nSlots) const
{
    const int count = r.U8();
    for (int i = 0; i < count; ++i) {
        const uint8_t slot = r.U8();
        AnimationClip clip;
        if (!ReadClip(r, clip)) return false;
        // The clip is read before the slot is tested, so the reader stands at the next record
        // either way. When a slot occurs twice, the later clip replaces the earlier one.
        if (slot < nSlots) pSlots[slot] = std::move(clip);
    }
    return r.Ok();
}

// ---- CharacterModel -----------------------------------------------------------------------------

int CharacterModel::Load(const std::string& gamePath)
{
    // LoadFile empties only the mesh part, so the dimensions and clips of an earlier model are
    // cleared here.
    Release();
    const int result = LoadFile(gamePath, [this](CByteReader& r) {
        for (float& d : m_afDimensions) d = r.F32();
        return ReadBones(r) && ReadMesh(r) && ReadClipSlots(r, m_Clips.data(), m_Clips.size());
    });
    // Dimensions and some clips may have been stored before the damage was met.
    if (!result) Release();
    return result;
}

void CharacterModel::Release()
{
    ReleaseMesh();
    for (float& d : m_afDimensions) d = 0;
    for (AnimationClip& c : m_Clips) c.Release();
}

const AnimationClip* FindClip(const AnimationClip* pSlots, size_t nSlots, int nAnimation)
{
    // The range is tested before the slot is touched. The pointer returned leads into the table
    // and holds only while that clip stays loaded.
    if (nAnimation < 0 || size_t(nAnimation) >= nSlots || !pSlots[nAnimation].HasFrames()) return nullptr;
    return &pSlots[nAnimation];
}

const AnimationClip* CharacterModel::GetClip(int nAnimation) const
{
    return FindClip(m_Clips.data(), m_Clips.size(), nAnimation);
}

// ---- HitFrameTable ------------------------------------------------------------------------------

int HitFrameTable::Load()
{
    std::vector<uint8_t> data;
    if (!ReadWholeFile("Character\\AniHit.htf", data)) return 0;
    if (!Read(data)) {
        ModelLog("Character\\AniHit.htf damaged");
        return 0;
    }
    return 1;
}

int HitFrameTable::Read(const std::vector<uint8_t>& data)
{
    Release();
    CByteReader r(data.data(), data.size());
    const uint16_t rows = r.U16();
    // A row takes 5 bytes, a count byte and a 32-bit mask, so 10 rows for 6 kinds need 300 bytes.
    // Testing the total once lets the loops below read without checks.
    if (!r.Ok() || size_t(rows) * 5 * HIT_FRAME_KINDS > r.Remaining()) return 0;
    // The file stores the kinds one after another, each with its full set of rows.
    for (auto& table : m_Rows) {
        table.resize(rows);
        for (HitFrameRow& row : table) {
            row.bHitCount = r.U8();
            row.dwFrameMask = r.U32();
        }
    }
    return 1;
}

void HitFrameTable::Release()
{
    for (auto& table : m_Rows) table.clear();
}

const HitFrameRow* HitFrameTable::GetRow(int nKind, int nAnimation) const
{
    if (nKind < 0 || nKind >= HIT_FRAME_KINDS) return nullptr;
    const auto& table = m_Rows[size_t(nKind)];
    if (nAnimation < 0 || nAnimation >= int(table.size())) return nullptr;
    // The pointer is valid until the next Read or Release.
    return &table[size_t(nAnimation)];
}
