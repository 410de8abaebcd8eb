/*
 * Draws one textured effect mesh in the world. Init copies a mesh and looks up a texture set in
 * g_pEffectBank, Update steps the texture frame and queues the element, and Render draws it with
 * its own blend and depth settings. The texture and its set are borrowed pointers that Release
 * only forgets. Scale, animation flag and start frame must be set before Init, which reads them.
 */
#include "fx/engine/EffectElement.h"

#include "platform/d3ddevice.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/RenderList.h"
#include "world/map/MapObjectManager.h"

#include <algorithm>

namespace {

D3DMATERIAL7 WhiteMaterial()
{
    D3DMATERIAL7 m{};
    m.dcvDiffuse = m.dcvAmbient = m.dcvSpecular = m.dcvEmissive = D3DCOLORVALUE{1, 1, 1, 0};
    return m;
}

}  // namespace

CEffectElement::CEffectElement() : CWorldObject(OT_NONE)
{
    Reset();
}

CEffectElement::~CEffectElement()
{
    Release();
}

// Restores the defaults and forgets the texture pointers but leaves m_Mesh as it is. It also
// resets m_vScale and m_bTexAnim, so a call between setting those and Init would lose them.
void CEffectElement::Reset()
{
    m_bAlphaBlend = 1;
    m_bAlpha = 180;
    m_bSrcBlend = uint8_t(D3DBLEND_SRCALPHA);
    m_bDestBlend = uint8_t(D3DBLEND_ONE);
    m_dwZEnable = 1;
    m_dwCullMode = D3DCULL_CCW;
    m_fSortBias = 0;
    m_bTexAnim = 0;
    m_vScale = D3DVECTOR{1, 1, 1};
    m_vPos = m_vHomePos = D3DVECTOR{0, 0, 0};
    m_bTexFrame = 0;
    m_dwTexFrameTime = 0;
    m_pTexture = nullptr;
    m_pTexSet = nullptr;
    m_bEnabled = 1;
    m_bStartTexFrame = 0;
    m_dwStartTime = 0;
    m_dwZWrite = 1;
    m_dwTexCycle = 0;
    m_Material = WhiteMaterial();
}

void CEffectElement::Init(int nMeshKind, int nTextureSet, float fX, float fY, float fZ)
{
    m_vPos = m_vHomePos = D3DVECTOR{fX, fY, fZ};
    SetMesh(nMeshKind);
    const CEffectMesh* pBank = g_pEffectBank ? g_pEffectBank->GetMesh(nMeshKind) : nullptr;
    // The scale goes into the vertices once, here. With 1 on all axes the step is skipped, as
    // SetMesh has already copied the same positions.
    if (pBank && (m_vScale.x != 1.0f || m_vScale.y != 1.0f || m_vScale.z != 1.0f))
        ScaleMesh(*pBank, m_vScale.x, m_vScale.y, m_vScale.z);
    m_pTexSet = g_pEffectBank ? g_pEffectBank->GetTextureSet(nTextureSet) : nullptr;
    m_bTexFrame = 0;
    m_dwTexCycle = m_pTexSet ? m_pTexSet->m_dwCycle : 0;
    m_dwTexFrameTime = m_dwStartTime = g_dwFrameTime;
    if (m_bTexAnim && m_pTexSet && m_pTexSet->m_dwCycle == 0) m_pTexSet->m_dwCycle = 1;
    m_pTexture = m_pTexSet ? m_pTexSet->GetSurface(m_bStartTexFrame) : nullptr;
}

void CEffectElement::SetMesh(int nMeshKind)
{
    const CEffectMesh* pBank = g_pEffectBank ? g_pEffectBank->GetMesh(nMeshKind) : nullptr;
    if (!pBank) {
        m_Mesh.Release();
        return;
    }
    m_Mesh = *pBank;
}

// Reads positions from the bank's mesh and not from m_Mesh, so a repeated call does not multiply
// one scale onto another. Only x, y and z are written.
void CEffectElement::ScaleMesh(const CEffectMesh& bankMesh, float sx, float sy, float sz)
{
    D3DMATRIX scale;
    MatrixIdentity(&scale);
    scale._11 = sx;
    scale._22 = sy;
    scale._33 = sz;
    const size_t n = std::min(bankMesh.m_Vertices.size(), m_Mesh.m_Vertices.size());
    for (size_t i = 0; i < n; ++i) {
        const EffectVertex& from = bankMesh.m_Vertices[i];
        const D3DVECTOR p{from.x, from.y, from.z};
        D3DVECTOR out;
        Vec3TransformCoord(&out, &p, &scale);
        m_Mesh.m_Vertices[i].x = out.x;
        m_Mesh.m_Vertices[i].y = out.y;
        m_Mesh.m_Vertices[i].z = out.z;
    }
}

void CEffectElement::SetScale(float sx, float sy, float sz)
{
    m_Mesh.m_matBase._11 = sx;
    m_Mesh.m_matBase._22 = sy;
    m_Mesh.m_matBase._33 = sz;
}

int CEffectElement::IsInRange() const
{
    // Without a map (or an own player) everything counts as in range.
    return g_pMapObjectManager ? g_pMapObjectManager->IsInViewDistance(m_vPos.x, m_vPos.z, 0.0f) : 1;
}

void CEffectElement::Update(int bQueue)
{
    if (!m_bEnabled || !IsInRange()) return;
    if (m_bTexAnim && m_pTexSet && m_pTexSet->m_bFrameCount) {
        const DWORD dwNow = g_dwFrameTime, nFrames = m_pTexSet->m_bFrameCount;
        // The cycle is split evenly over the frames: 800 for 8 frames gives a period of 100, so
        // 250 elapsed is a step of 2 and frame 7 wraps to (7 + 2) % 8 = 1. The floor of 1 prevents
        // a division by zero when the cycle is shorter than the frame count.
        const DWORD dwPeriod = std::max<DWORD>(m_dwTexCycle / nFrames, 1);
        const DWORD dwStep = ((dwNow - m_dwTexFrameTime) / dwPeriod) & 0xFF;
        m_bTexFrame = uint8_t((m_bTexFrame + dwStep) % nFrames);
        // The clock moves only when a frame was stepped; otherwise short game frames would never
        // add up to a full period.
        if (dwStep) m_dwTexFrameTime = dwNow;
        m_pTexture = m_pTexSet->GetSurface(m_bTexFrame);
    }
    if (!bQueue) return;
    m_matWorld._41 = m_vPos.x;
    m_matWorld._42 = m_vPos.y;
    // The bias goes into m_matWorld only. Render places the mesh from m_vPos, so the bias does not
    // shift what is drawn.
    m_matWorld._43 = m_vPos.z + m_fSortBias;
    if (g_pRenderList) g_pRenderList->Insert(this);
}

void CEffectElement::Render()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice || m_Mesh.IsEmpty()) return;
    m_Mesh.m_matBase._41 = m_vPos.x;
    m_Mesh.m_matBase._42 = m_vPos.y;
    m_Mesh.m_matBase._43 = m_vPos.z;
    pDevice->SetMaterial(&m_Material);
    D3DMATRIX saved;
    pDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
    pDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, m_dwZWrite);
    // The alpha takes the top byte of the value: 180 becomes 0xB4000000.
    if (m_bAlphaBlend) g_pGraphics->BeginAlphaBlend(m_bSrcBlend, m_bDestBlend, DWORD(m_bAlpha) << 24);
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, m_dwZEnable);
    pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, m_dwCullMode);
    pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_Mesh.m_matBase);
    pDevice->SetTexture(0, m_pTexture);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, EFFECT_VERTEX_FVF, m_Mesh.GetFrame(0), m_Mesh.m_dwVertexCount,
                                  m_Mesh.m_Indices.data(), m_Mesh.m_dwIndexCount, 0);
    // The render states go back to fixed values, not to what was set before; only the world matrix
    // is saved and restored.
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    pDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    if (m_bAlphaBlend) g_pGraphics->EndAlphaBlend();
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
    pDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
}

void CEffectElement::Release()
{
    m_Mesh.Release();
    m_Mesh.m_bFrameCount = 1;
    m_Mesh.m_dwCycle = 0;
    m_pTexture = nullptr;
    m_pTexSet = nullptr;
}
