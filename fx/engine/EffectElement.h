#pragma once
// One textured, blended effect mesh instance in the world: its own copy of a bank mesh (scaled
// once by Init), a texture set of the bank, blending and depth settings and the texture frame
// clock. Update animates it and, when asked, queues it in the render list, which calls Render.
//
// This is the part of the effect element the weather draws with; strips, texture scrolling, the
// mesh frame clock and the pulses come with the rest of the effect engine.

#include "fx/engine/EffectBank.h"
#include "platform/d3dtypes.h"
#include "world/objects/WorldObject.h"

#include <cstdint>

class CEffectElement : public CWorldObject {
public:
    CEffectElement();
    ~CEffectElement() override;
    CEffectElement(const CEffectElement&) = delete;
    CEffectElement& operator=(const CEffectElement&) = delete;

    void Reset();
    // Places the element, copies the bank's mesh of the kind (scaled by m_vScale) and takes the set.
    void Init(int nMeshKind, int nTextureSet, float fX, float fY, float fZ);
    void SetMesh(int nMeshKind);
    void ScaleMesh(const CEffectMesh& bankMesh, float sx, float sy, float sz);
    // Writes the diagonal of the draw matrix only.
    void SetScale(float sx, float sy, float sz);
    int IsInRange() const;
    void Update(int bQueue);
    void Render() override;
    void Release();

    int m_bAlphaBlend;
    uint8_t m_bAlpha;
    uint8_t m_bSrcBlend;
    uint8_t m_bDestBlend;
    DWORD m_dwZEnable;
    DWORD m_dwCullMode;
    float m_fSortBias;
    int m_bTexAnim;
    D3DVECTOR m_vScale;
    D3DVECTOR m_vPos;
    D3DVECTOR m_vHomePos;
    uint8_t m_bTexFrame;
    DWORD m_dwTexFrameTime;
    CEffectMesh m_Mesh;
    IDirectDrawSurface7* m_pTexture;
    CEffectTextureSet* m_pTexSet;
    int m_bEnabled;
    uint8_t m_bStartTexFrame;
    DWORD m_dwStartTime;
    DWORD m_dwZWrite;
    DWORD m_dwTexCycle;
    D3DMATERIAL7 m_Material;
};
