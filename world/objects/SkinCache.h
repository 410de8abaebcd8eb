#pragma once
// The skinned vertices of a player's current animation, one frame array per animation, built once
// per animation frame and kept until the animation or the worn armour changes.

#include "world/objects/CharacterModel.h"

#include <array>
#include <cstdint>
#include <vector>

struct ItemModel;

constexpr int SKIN_BODY_PARTS = 5;     // model parts 0-4, shown where equipment slots 0-4 are empty
constexpr int SKIN_ARMOUR_SLOTS = 6;   // equipment slots 0-5 skinned on the body's bones
constexpr int SKIN_ARMOUR_ENTRY = 6;   // entry of equipment slot 0's armour
constexpr int SKIN_ENTRIES = 12;

// 40-byte vertex: position, normal, texture u v, second texture u v.
struct SkinVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(SkinVertex) == 40);

struct SkinFrame {
    int32_t m_bBuilt = 0;
    uint16_t m_wAnimation = 0;  // kept in the first element
    std::array<std::vector<SkinVertex>, SKIN_ENTRIES> m_Vertices;  // entry 5 stays empty
};

class SkinCache {
public:
    // Keeps the frame array when it belongs to this animation, else drops it.
    void SelectAnimation(int nAnimation);
    bool IsFrameMissing(int nFrame) const;
    void Free() { m_Frames.clear(); }
    bool HasFrames() const { return !m_Frames.empty(); }
    const SkinFrame& GetFrame(int nFrame) const { return m_Frames[size_t(nFrame)]; }

    uint8_t m_bCurrent = 0;
    std::vector<SkinFrame> m_Frames;  // one per frame of the cached animation; empty: none yet
};

// An NPC's or monster's frame: one skinned vertex array per mesh part of its model.
struct ActorSkinFrame {
    int32_t m_bBuilt = 0;
    std::vector<std::vector<SkinVertex>> m_Parts;
};

// The skinned frames of an NPC's or monster's current clip. The key names the clip: its motion and
// the model it comes from, so frames of one model are never drawn over another's mesh.
class ActorSkinCache {
public:
    // Keeps the frames when they belong to this key, else drops them.
    void SelectAnimation(int nKey);
    // Frames held for another key count as missing.
    bool IsFrameMissing(int nKey, int nFrame) const { return GetFrame(nKey, nFrame) == nullptr; }
    // Null for a frame of this key not built yet.
    const ActorSkinFrame* GetFrame(int nKey, int nFrame) const;
    void Free() { m_Frames.clear(); }

    int m_nKey = -1;
    std::vector<ActorSkinFrame> m_Frames;  // one per frame of the keyed clip; empty: none yet
};

// Skins a frame of a clip (null: the bind pose as one frame) into the cache and returns it. The
// frame is reduced modulo the clip's frame count and written back. Bone matrix = the clip's frame
// matrix x the model's bind matrix (players multiply the other way round).
const ActorSkinFrame& BuildActorSkinFrame(ActorSkinCache& cache, const SkinnedMesh& mesh, const AnimationClip* pClip,
                                          int nKey, int& nFrame);

// What the skinning reads of a player: its animation and frame (both may be changed: an animation
// the model lacks becomes 0, the frame is reduced modulo the clip's frame count) and the worn
// armour of equipment slots 0-5 (null: the slot is empty; a filled slot hides body part slot).
struct SkinRequest {
    int nAnimation = 0;
    int nFrame = 0;
    std::array<const ItemModel*, SKIN_ARMOUR_SLOTS> apArmour{};
    std::array<bool, SKIN_BODY_PARTS> abSlotFilled{};  // equipment slots 0-4 filled (armour or not)
};

// Builds the request's frame into the cache; returns it. A model without clips is shown in its
// bind pose as a clip of one frame.
const SkinFrame& BuildSkinFrame(SkinCache& cache, const CharacterModel& model, SkinRequest& request);
