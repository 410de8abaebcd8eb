// Drawing of a player: the skinned body with its worn armour, weapons on their bones, the shadow,
// the name label with the guild and the inventory window's preview.

#include "world/objects/Player.h"

#include "fx/engine/EffectBank.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "world/items/ItemTable.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OverheadText.h"
#include "world/objects/PlayerLabel.h"

#include <cstdio>
#include <cstring>

namespace {

// Has to match the memory layout of SkinVertex: position, normal, then two sets of texture
// coordinates. The vertices reach the device as raw memory, so a field added to the struct without
// changing this would garble the mesh.
constexpr DWORD kSkinFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
constexpr int kStoneTextureSet = 121;
constexpr float kPreviewTurn = -0.17453293f;
constexpr uint32_t kDebugIdOffset = 0x1194D800;
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER;
constexpr COLORREF kLabelWhite = 0xFFFFFF;

void DrawSkinned(IDirect3DDevice7* pDevice, const std::vector<SkinVertex>& vertices, const std::vector<uint16_t>& indices)
{
    if (vertices.empty() || indices.empty()) return;
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kSkinFvf, vertices.data(), DWORD(vertices.size()),
                                  reinterpret_cast<const WORD*>(indices.data()), DWORD(indices.size()), 0);
}

void SetHighlight(IDirect3DDevice7* pDevice, bool bOn)
{
    if (!bOn) return;
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCCOLOR);
}

}  // namespace

const ItemModel* CPlayer::GetArmourModel(int nSlot) const
{
    // The range test has to come first, since the slot indexes both equipment arrays.
    if (nSlot < 0 || nSlot >= EQUIP_SKINNED_SLOTS || !m_abEquipped[nSlot] || !g_pItemTable) return nullptr;
    const uint16_t wCode = m_aEquipment[size_t(nSlot)].m_ItemData.m_wCode;
    if (wCode >= ITEM_CODE_NONE || GetItemCategory(wCode) != ITEM_CAT_ARMOUR) return nullptr;
    const ItemGraphic* pGraphic = g_pItemTable->GetGraphicOfCode(wCode);
    const ShieldItemInfo* pInfo = g_pItemTable->GetShieldItem(GetItemIndex(wCode));
    if (!pGraphic || !pInfo) return nullptr;
    // Armour of kind 6 has looks per class, two for each, while other armour varies by kind group
    // alone. With group 1 and class 2, kind 6 picks variant 1 + 4 = 5 and any other kind picks
    // variant 1.
    const int nVariant = m_nKindGroup + (pInfo->m_Body[ShieldBody::KIND] == 6 ? 2 * m_bClass : 0);
    if (nVariant < 0 || size_t(nVariant) >= pGraphic->m_Variants.size()) return nullptr;
    return &pGraphic->m_Variants[size_t(nVariant)];
}

void CPlayer::BuildSkinFrame()
{
    const CharacterModel* pModel = GetModel();
    if (!pModel) return;
    SkinRequest request;
    request.nAnimation = m_wAnimationId;
    request.nFrame = m_bCurFrame;
    for (int nSlot = 0; nSlot < EQUIP_SKINNED_SLOTS; ++nSlot) {
        request.apArmour[size_t(nSlot)] = GetArmourModel(nSlot);
        // Follows the equipped byte and not the armour model found above, the same test by which
        // DrawBody leaves out a bare body part.
        if (nSlot < SKIN_BODY_PARTS) request.abSlotFilled[size_t(nSlot)] = m_abEquipped[nSlot] != 0;
    }
    ::BuildSkinFrame(m_SkinCache, *pModel, request);
    // Taken back from the request so that an animation or frame the builder changed reaches the
    // player too; the callers look up the cache by m_bCurFrame right afterwards.
    m_wAnimationId = uint16_t(request.nAnimation);
    m_bCurFrame = uint8_t(request.nFrame);
}

namespace {

// The body, the worn armour and the items on bones of one skinned frame, with the world matrix
// already set.
void DrawBody(IDirect3DDevice7* pDevice, CPlayer& player, const CharacterModel& model, const SkinFrame& frame,
              IDirectDrawSurface7* pBodyTexture, bool bHighlight, bool bDimmed = false)
{
    pDevice->SetTexture(0, pBodyTexture);
    SetHighlight(pDevice, bHighlight);
    // Stops at the model's own part count as well, because a model may have fewer parts than the
    // skin has entries.
    for (int p = 0; p < SKIN_BODY_PARTS && p < model.GetPartCount(); ++p)
        if (!player.m_abEquipped[p]) DrawSkinned(pDevice, frame.m_Vertices[size_t(p)], model.m_Parts[size_t(p)].m_Indices);
    const BOOL bStone = player.HasStatus(PSTATUS_STONE) ? TRUE : FALSE;
    for (int s = 0; s < EQUIP_SKINNED_SLOTS; ++s) {
        if (!player.GetArmourModel(s)) continue;
        // Under the stone status armour wears the body's texture. It is bound again for each
        // piece, so the result does not depend on what the previous piece left bound.
        if (bStone) pDevice->SetTexture(0, pBodyTexture);
        SetHighlight(pDevice, bHighlight);
        // Armour vertices lie in the same skinned frame as the body, from SKIN_ARMOUR_ENTRY on,
        // one entry per slot.
        player.m_aEquipment[size_t(s)].SkinItemRender(frame.m_Vertices[size_t(SKIN_ARMOUR_ENTRY + s)],
                                                      player.m_nKindGroup, bStone);
    }
    // The left hand shows only in battle stance, unless the weapon kind keeps it out.
    const int w = player.m_bWeaponKind;
    const bool bLeftShown = player.IsInBattle() || w == 10 || w == 12 || w == 13;
    for (int s = EQUIP_RIGHT_HAND; s <= EQUIP_CARRIED; ++s) {
        if (!player.m_abEquipped[s] || (s == EQUIP_LEFT_HAND && !bLeftShown)) continue;
        // The glow status brightens only these items on bones, while a highlight covers the whole
        // figure.
        SetHighlight(pDevice, bHighlight || player.HasStatus(PSTATUS_GLOW));
        player.m_aEquipment[size_t(s)].LinkItemRender(0, TRUE, s == EQUIP_CARRIED, bDimmed ? TRUE : FALSE);
    }
}

// The stone surface replaces the model's texture only if bank, set and surface are all there;
// otherwise the character is still drawn, with its usual texture.
IDirectDrawSurface7* BodyTexture(const CPlayer& player, const CharacterModel& model)
{
    if (player.HasStatus(PSTATUS_STONE) && g_pEffectBank)
        if (CEffectTextureSet* pSet = g_pEffectBank->GetTextureSet(kStoneTextureSet))
            if (IDirectDrawSurface7* p = pSet->GetSurface(0)) return p;
    return model.m_pTexture;
}

}  // namespace

void CPlayer::Render()
{
    if (IsOwnPlayer() && g_pAccountInfo && g_pAccountInfo->m_byWorldEntryPhase == 1) return;
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice || IsTransformed()) return;
    // Without gathered lights (no map yet) the device's own lights stay.
    if (m_bLightCount) ApplyActorLights(pDevice, *this);
    // Frames are skinned on first use and then served from the cache, so a pose already built
    // costs no skinning here.
    if (m_SkinCache.IsFrameMissing(m_bCurFrame)) BuildSkinFrame();
    const CharacterModel* pModel = GetModel();
    // Asked again because the build can come to nothing, for instance without a model; GetFrame is
    // reached only for a frame that exists.
    if (!pModel || m_SkinCache.IsFrameMissing(m_bCurFrame)) return;
    if (g_pItemTable)
        if (const D3DMATERIAL7* pMaterial = g_pItemTable->GetMaterial(0)) pDevice->SetMaterial(pMaterial);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    const bool bHighlight = (g_pMouse && g_pMouse->m_dwHoverId == m_dwObjectId) || HasStatus(PSTATUS_HIGHLIGHT);
    DrawBody(pDevice, *this, *pModel, m_SkinCache.GetFrame(m_bCurFrame), BodyTexture(*this, *pModel), bHighlight);
    RenderSpeech();
    // Switched off unconditionally, as a highlight or glow may have left blending on for whatever
    // is drawn next.
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
}

void CPlayer::RenderPreview(int nX, int nY, int bDimmed)
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    const CharacterModel* pModel = GetModel();
    if (!pDevice || !pModel) return;
    if (m_SkinCache.IsFrameMissing(m_bCurFrame)) BuildSkinFrame();
    if (m_SkinCache.IsFrameMissing(m_bCurFrame)) return;
    D3DMATRIX turn, world;
    MatrixRotationY(&turn, kPreviewTurn);
    // The preview keeps the character's own rotation, turned by a further 10 degrees, and the
    // translation is then overwritten, so its place on the map has no influence.
    MatrixMultiply(&world, &m_matWorld, &turn);
    // Turns a screen position into preview space; y is subtracted because pixels count downward.
    // Position (400, 300) gives x = 254.4 - 325 = -70.6 and y = 240 - 190.8 = 49.2.
    world._41 = 0.636f * float(nX) - 325.0f;
    world._42 = 240.0f - 0.636f * float(nY);
    world._43 = 0.0f;
    if (g_pItemTable)
        if (const D3DMATERIAL7* pMaterial = g_pItemTable->GetMaterial(0)) pDevice->SetMaterial(pMaterial);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    // Alpha comes from the texture factor alone, replacing the texture's own: 0x80 is about one
    // half, so figure and background mix in nearly equal parts.
    if (bDimmed) {
        pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        pDevice->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x80FFFFFF);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
    // The items on bones follow the preview's matrix for this picture.
    UpdateLinkedItems(world);
    // A dimmed preview's weapons are drawn translucent, as their own blending allows.
    DrawBody(pDevice, *this, *pModel, m_SkinCache.GetFrame(m_bCurFrame), BodyTexture(*this, *pModel), false,
             bDimmed != 0);
    // Puts the weapons and carried item back on the character in the world; otherwise they would
    // stay at the preview's position until the next update.
    UpdateLinkedItems(m_matWorld);
    // Undoes the alpha stage set above, so later draws take their texture's alpha again instead of
    // the constant half.
    if (bDimmed) {
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
}

void CPlayer::RenderShadow()
{
    if (IsTransformed()) return;  // the form draws its own
    RenderActorShadow(*this);
}

void CPlayer::RenderSpeech()
{
    if (!m_bSpeechShowing) return;
    char szText[SPEECH_TEXT_SIZE + 40];
    // A text too long for the buffer is cut off, not written past its end.
    std::snprintf(szText, sizeof szText, "  [%s] %s  ", m_szName, m_szSpeech);
    const float fHead = GetHeadHeight(m_bKind);
    float fX = GetX(), fY = GetHeight() + fHead;
    // WorldToScreen works in place: fX and fY go in as world x and height and come out as screen
    // coordinates, so Add must follow it. A point that can't be projected queues no text.
    if (g_pCamera && g_pOverheadTextList && SUCCEEDED(g_pCamera->WorldToScreen(&fX, &fY, GetZ())))
        g_pOverheadTextList->Add(this, m_dwSpeechColor, szText, fX, fY);
    // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFF00 and now 0x100 give
    // 512. The test comes after drawing, so the balloon is still queued in the frame that ends it.
    if (g_dwFrameTime - m_dwSpeechStart > SPEECH_DURATION) m_bSpeechShowing = 0;
}

float GetHeadHeight(int nKind)
{
    const CharacterKindInfo* pKind = g_pConfig ? g_pConfig->GetCharacterKindInfo(nKind) : nullptr;
    return pKind ? float(pKind->wLabelHeight) : 0.0f;
}

void CPlayer::DrawLabel()
{
    // The speech balloon already carries the name, so the label gives way to it.
    if (m_bSpeechShowing || !g_pGraphics || !g_pCamera) return;
    float fX = GetX(), fY = GetHeight() + GetHeadHeight(m_bKind);
    if (FAILED(g_pCamera->WorldToScreen(&fX, &fY, GetZ()))) return;
    char szLabel[64];
    // The sum wraps at 32 bits and is printed signed, so large ids can show as negative numbers.
    if (g_bShowDebugInfo) std::snprintf(szLabel, sizeof szLabel, " ID : %d ", int32_t(m_dwObjectId + kDebugIdOffset));
    else std::snprintf(szLabel, sizeof szLabel, " %s ", m_szName);
    // Room for the longest name of 22 characters, both brackets and the terminator.
    char szGuild[GUILD_NAME_SIZE + 3];
    std::snprintf(szGuild, sizeof szGuild, "[%s]", m_szGuildName);
    const bool bGuild = m_szGuildName[0] != 0;

    CGraphics& g = *g_pGraphics;
    HDC hDC = nullptr;
    // DirectDraw keeps the surface locked while its DC is out, so every path past this point has
    // to reach the release below, and no 3D drawing may come between.
    if (!g.GetBackBufferDC(&hDC) || !hDC) return;
    // Selected before measuring, because the text extents depend on the font current in the DC.
    if (g_pItemTable)
        if (HFONT hFont = static_cast<HFONT>(g_pItemTable->GetNameFont())) SelectObject(hDC, hFont);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, kLabelWhite);
    const auto measure = [hDC](const char* psz) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(hDC, psz, int(std::strlen(psz)), &size);
        return size;
    };
    // Without a guild, head point (200, 100) and a label of 60 by 12 pixels give the rectangle
    // 170, 82, 230, 100.
    const PlayerLabelLayout layout = LayoutPlayerLabel(int(fX), int(fY), szLabel, m_szName, bGuild ? szGuild : nullptr,
                                                       measure);
    RECT rc = layout.rcName;
    if (!bGuild) {
        DrawTextA(hDC, szLabel, -1, &rc, kLabelFormat);
    } else {
        // A guild member's bare name is drawn, without the padding of szLabel and also without the
        // debug id.
        DrawTextA(hDC, m_szName, -1, &rc, kLabelFormat);
        RECT rcGuild = layout.rcGuild;
        SetTextColor(hDC, GuildGradeColor(m_bMemberGrade));
        DrawTextA(hDC, szGuild, -1, &rcGuild, kLabelFormat);
    }
    g.ReleaseBackBufferDC(&hDC);
    // Drawn only after the DC is released, since the marks don't go through GDI here.
    if (bGuild && g_pObjectManager)
        g_pObjectManager->DrawGuildMark(int(layout.ptMarks.x), int(layout.ptMarks.y), m_bGuildInnerMark,
                                        m_bGuildOuterMark);
}
