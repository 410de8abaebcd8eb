#pragma once
// A non-player character of the current map: kind and name come from the map's NPC table, the
// look from the kind's NPC model. NPCs stand on their cell, idle with an occasional variant, walk
// the paths the server gives them and carry a name label.
//
// The actor helpers below are what NPCs, monsters and monster forms share: the shadow quad, the
// gathering of the two lights, the lights on the device, the skinned parts and the label.

#include "platform/gdi.h"
#include "world/objects/GameObject.h"
#include "world/objects/SkinCache.h"

#include <cstdint>

class IDirect3DDevice7;
class NpcModel;

constexpr int NPC_MOTION_IDLE = 0;
constexpr int NPC_MOTION_WALK = 1;
constexpr int NPC_MOTION_IDLE_VARIANT = 2;
constexpr int NPC_IDLE_VARIANT_ODDS = 15;  // one idle end in 15 plays the variant

// The object's four shadow-quad vertices with the object manager's six shadow indices; texture
// and blending come from the shadow pass.
void RenderActorShadow(const CGameObject& object);
// The sun and one point light of the object's sector, then a dynamic light when a slot is left.
void UpdateActorLighting(CGameObject& object);
// Ambient 0; each gathered light as a directional light (diffuse its colour, ambient half of it),
// the slots without one switched off.
void ApplyActorLights(IDirect3DDevice7* pDevice, CGameObject& object);
// Every mesh part's skinned vertices with the mesh's texture.
void DrawActorSkin(IDirect3DDevice7* pDevice, const SkinnedMesh& mesh, const ActorSkinFrame& frame);
// The text centred above the object's feet raised by fHeight, in the item table's label font.
void DrawActorLabel(const CGameObject& object, const char* pszText, COLORREF crText, float fHeight);
// Blending on with the two factors, and with an alpha of 0-255 in place of the texture's when
// one is given; EndActorBlend switches it off.
void BeginActorBlend(IDirect3DDevice7* pDevice, DWORD dwSrc, DWORD dwDest, int nAlpha = -1);
void EndActorBlend(IDirect3DDevice7* pDevice);
// The frame of a clip reached since dwStart: elapsed / (duration / frames). A clip shorter in ms
// than its frame count advances a frame per ms; a clip without frames stays on frame 0.
int AnimationFrame(const AnimationClip& clip, DWORD dwStart);
// Cell occupancy of the loaded map changed by nDelta, kept within 0-255.
void ChangeCellOccupancy(int nX, int nY, int nDelta);
// The mouse's hovered object is this one.
bool IsHovered(const CGameObject& object);

class CNpc : public CGameObject {
public:
    // The object manager checks the table index before it makes one.
    CNpc(uint8_t type, uint32_t dwId, int nCellX, int nCellY, int nTableIndex);
    ~CNpc() override;

    void Update() override;
    void Render() override;
    void RenderShadow() override { RenderActorShadow(*this); }
    void UpdateLighting() override { UpdateActorLighting(*this); }
    void DrawLabel() override;
    void SetMotion(int nMotion) override;
    void EndAction() override;
    int BeginMove() override;
    void BuildSkinFrame();

    uint8_t m_bTableIndex;
    ActorSkinCache m_SkinCache;
    NpcModel* m_pModel;  // the kind's model, held while the NPC lives
    bool m_bInserted = false;  // queued for drawing this frame

private:
    const AnimationClip* CurrentClip() const;
};
