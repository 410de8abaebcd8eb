/*
 * Turns an item's data into what the player reads, hears and sees, looking its code up in
 * g_pItemTable at the time of each query. Text, price and sounds come from the raw record, read at
 * offsets that depend on the item's category. The drawing methods each bind their texture, choose
 * a PartStyle and rows from GetRows, and meet in DrawParts, which draws the model part by part and
 * puts the device states back. Placement, the drop and the bone link only write m_matWorld, so
 * they must run before the draw that uses it. The glow offsets and their timer belong to the item
 * and are shared by its parts.
 */
#include "world/items/Item.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/random.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "world/items/LandItemLabel.h"
#include "world/map/Terrain.h"
#include "world/objects/GameObject.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/Player.h"
#include "world/objects/SkinCache.h"

namespace {

// "%s(%d개)" in code page 949.
const char kCountFormat[] = "%s(%d\xB0\xB3)";

// Position, normal and two texture coordinate pairs; the second pair carries the scrolled glow
// coordinates.
constexpr DWORD kItemFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
// Slightly more than a quarter turn (about 91.7 degrees).
constexpr float kLieFlat = 1.6f;              // radians about x
// The largest remainder, 999, gives about 3.137 radians, so the random heading covers just under
// half a turn.
constexpr float kRandomTurn = 0.00314f;       // radians per step of (random mod 1000)
constexpr float kLeftHandTurn = 3.1415927f;
constexpr DWORD kGroundAmbient = 0x505050;
constexpr float kLightAmbient = 0.3f;
// Both translucencies sit in the alpha byte of the blend factor: 0x50 is 80 of 255, about 31%
// opaque, and 0x82 is 130 of 255, about 51%.
constexpr DWORD kLinkTranslucency = 0x50u << 24;
constexpr DWORD kIconTranslucency = 0x82u << 24;
constexpr DWORD kOpaqueFactor = 0xFFFFFFFF;
// Level 3 gives texture 2 on a weapon and 17 on anything else. Levels 1 to 15 thus use 0 to 14 and
// 15 to 29, two ranges that meet without overlapping.
constexpr int kWeaponGlowBase = -1;  // glow texture of upgrade level L: L - 1 for weapons,
constexpr int kArmourGlowBase = 14;  // L + 14 for the others
constexpr int kMaxUpgradeLevel = 15;
constexpr uint8_t kRowBlended = 1;
constexpr uint8_t kRowGlows = 2;

// DrawParts reads skinned vertices through an ItemVertex pointer. Only the size and the place of
// u2 are checked here, so a change to the order of the fields before u2 must be made in both
// structures by hand.
static_assert(sizeof(SkinVertex) == sizeof(ItemVertex) && offsetof(SkinVertex, u2) == offsetof(ItemVertex, u2));

// Null until the graphics object exists. The render methods test the result before their first
// device call, and ApplyOwnLight relies on its callers having done so.
IDirect3DDevice7* Device()
{
    return g_pGraphics ? g_pGraphics->m_pDevice : nullptr;
}

bool IsAltHeld()
{
    // The high bit means the key is down now; the mask drops the low bit, which can report an
    // earlier press.
    return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}

// The reference device and the software rasteriser cannot add signed at full range in the second
// stage, so they add signed and doubled there.
bool IsSoftwareDevice(IDirect3DDevice7* pDevice)
{
    D3DDEVICEDESC7 caps{};
    pDevice->GetCaps(&caps);
    return (caps.dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) == 0;
}

// Stage 0 adds texture and diffuse light around a middle grey, and stage 1 adds the glow texture
// on top. EndGlowStages must follow the draw, or later parts would be drawn with the same two
// stages.
void BeginGlowStages(IDirect3DDevice7* pDevice, IDirectDrawSurface7* pGlow)
{
    pDevice->SetTexture(1, pGlow);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, IsSoftwareDevice(pDevice) ? D3DTOP_ADDSIGNED2X : D3DTOP_ADD);
    pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Stage 1 reads u2 and v2, which lets the glow slide while the base texture stays put.
    pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
}

// Writes fixed values and does not bring back what was set before: texture times diffuse, alpha
// from the texture, stage 1 off. The glow texture itself stays bound until the end of DrawParts.
void EndGlowStages(IDirect3DDevice7* pDevice)
{
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
}

// The angle in degrees under which a point `offset` pixels off the screen centre is seen from the
// icon camera; the far side of the centre turns the other way round.
float IconAngle(float fOffset)
{
    // An offset of 0 gives 180 degrees. An offset of 928 equals the eye distance, so the angle is
    // 45 and the result 135; at -928 the angle becomes 315 and the result -135.
    const float d = float(ITEM_ICON_EYE_DISTANCE);
    float a = std::acos(d / std::sqrt(fOffset * fOffset + d * d)) * 57.29578f;
    if (fOffset < 0.0f) a = 360.0f - a;
    return 180.0f - a;
}

}  // namespace

// How one draw call of the part drawing treats every part.
struct CItem::PartStyle {
    int nGlowLevel = 0;          // upgrade level whose glow texture scrolls (0 none)
    bool bPlain = false;         // the caller's texture stays: no glow, no row materials
    bool bBlend = false;         // highlight or translucency, held for every part
    DWORD dwSrcBlend = 0, dwDestBlend = 0, dwFactor = kOpaqueFactor;

    // Sets the flag together with its factors, so bBlend is not left true with both factors still
    // 0.
    void Blend(DWORD dwSrc, DWORD dwDest, DWORD dwAlphaFactor = kOpaqueFactor)
    {
        bBlend = true;
        dwSrcBlend = dwSrc;
        dwDestBlend = dwDest;
        dwFactor = dwAlphaFactor;
    }
};

CItem::CItem() : CWorldObject(OT_ITEM, 0, 0)
{
    m_ItemData.Reset();
    SetupLight();
}

CItem::CItem(const ItemData& data) : CWorldObject(OT_ITEM, 0, 0)
{
    m_ItemData = data;
    SetupLight();
}

// The quad spans half the grid size to each side of the centre: two cells of 33 units reach from
// -33 to 33. Without a graphic it collapses to a point. SetTilePos comes last because it needs
// both the item code and the local corners.
CItem::CItem(const ItemData& data, int nCellX, int nCellY) : CItem(data)
{
    m_dwCreated = g_dwFrameTime;
    const ItemGraphic* pGraphic = GetItemObject();
    const float hw = pGraphic ? float(ITEM_GROUND_CELL * pGraphic->m_bCellWidth / 2) : 0.0f;
    const float hh = pGraphic ? float(ITEM_GROUND_CELL * pGraphic->m_bCellHeight / 2) : 0.0f;
    // Corners run round the quad so triangles (2, 1, 0) and (3, 2, 0) face up once it lies flat.
    m_vLocalQuad[0] = {-hw, -hh, 0.0f};
    m_vLocalQuad[1] = {hw, -hh, 0.0f};
    m_vLocalQuad[2] = {hw, hh, 0.0f};
    m_vLocalQuad[3] = {-hw, hh, 0.0f};
    // SetTilePos returns before transforming the corners when the code means no item, so this copy
    // gives the world quad defined values in that case too.
    std::copy(std::begin(m_vLocalQuad), std::end(m_vLocalQuad), m_vWorldQuad);
    SetTilePos(nCellX, nCellY);
}

void CItem::SetupLight()
{
    ::InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
    // Set after InitLight so that this ambient value is the one that stays.
    m_Light.dcvAmbient = {kLightAmbient, kLightAmbient, kLightAmbient, 0.0f};
}

// m_dwCreated is not copied: the target keeps its own creation time.
void CItem::Assign(const CItem& source)
{
    m_nTileX = source.m_nTileX;
    m_nTileY = source.m_nTileY;
    m_bType = source.m_bType;
    m_nSlot = source.m_nSlot;
    m_ItemData = source.m_ItemData;
    m_Light = source.m_Light;
    m_fGlowU = source.m_fGlowU;
    m_fGlowV = source.m_fGlowV;
    m_dwGlowTime = source.m_dwGlowTime;
    m_matWorld = source.m_matWorld;
    std::copy(std::begin(source.m_vLocalQuad), std::end(source.m_vLocalQuad), m_vLocalQuad);
    std::copy(std::begin(source.m_vWorldQuad), std::end(source.m_vWorldQuad), m_vWorldQuad);
    m_bDropping = 0;
    m_fDropBase = 0.0f;
    m_dwDropStart = 0;
}

// Null when the table is absent or the code has no record. Callers index g_ItemRecordLayouts by
// category only after this has returned a record, and that order must be kept.
const uint8_t* CItem::GetRecord() const
{
    return g_pItemTable ? g_pItemTable->GetRecordOfCode(m_ItemData.m_wCode) : nullptr;
}

const ItemGraphic* CItem::GetItemObject() const
{
    return g_pItemTable ? g_pItemTable->GetGraphicOfCode(m_ItemData.m_wCode) : nullptr;
}

int CItem::GetPrice() const
{
    const uint8_t* record = GetRecord();
    if (!record) return 0;
    // The price offset differs by category, and the value is read as a signed 32-bit number.
    return int32_t(ReadLE32(record + g_ItemRecordLayouts[GetItemCategory(m_ItemData.m_wCode)].m_wPrice));
}

void CItem::GetName(char* pBuffer, size_t size, BOOL bBare) const
{
    if (!pBuffer || !size) return;
    pBuffer[0] = 0;
    const uint8_t* record = GetRecord();
    if (!record) return;
    const int category = GetItemCategory(m_ItemData.m_wCode);
    const ItemRecordLayout& layout = g_ItemRecordLayouts[category];

    // The name field need not be terminated within its size.
    char name[40] = {};
    const char* field = reinterpret_cast<const char*>(record + layout.m_wName);
    // strnlen keeps the read inside the field, and the zeroed buffer supplies the terminator. That
    // holds only while the layout's name size stays below 40.
    std::memcpy(name, field, strnlen(field, layout.m_wNameSize));

    const int count = int32_t(m_ItemData.m_dwCount);
    bool bWithCount = false;
    if (category == ITEM_CAT_GENERAL) {
        // Index 0 returns before bBare is looked at, so the amount shows in the bare form as well.
        if (GetItemIndex(m_ItemData.m_wCode) == 0) {
            std::snprintf(pBuffer, size, "%d %s", count, name);  // gold
            return;
        }
        // A stackable general item shows its count even at 0, whereas a consumable shows it only
        // when it is positive.
        bWithCount = !bBare && record[layout.m_sStackable] != 0;
    } else if (category == ITEM_CAT_CONSUMABLE) {
        bWithCount = !bBare && count > 0;
    }
    if (bWithCount)
        std::snprintf(pBuffer, size, kCountFormat, name, count);
    else
        std::snprintf(pBuffer, size, "%s", name);
}

void CItem::AppendUpgradeLevel(char* pBuffer, size_t size, int extra) const
{
    if (!pBuffer || !size || !GetRecord()) return;
    const int category = GetItemCategory(m_ItemData.m_wCode);
    if (category != ITEM_CAT_WEAPON && category != ITEM_CAT_ARMOUR) return;
    // Level 3 with an extra of 1 appends " + 4"; a negative extra that brings the sum to 0 or
    // below appends nothing.
    int level = GetUpgradeLevel() + extra;
    if (level <= 0) return;
    size_t len = strnlen(pBuffer, size);
    // Needs room for at least one character besides the terminator. A longer suffix is cut by
    // snprintf, and the text already present is kept.
    if (len + 1 >= size) return;
    std::snprintf(pBuffer + len, size - len, " + %d", level);
}

int CItem::GetDelay() const
{
    const uint8_t* record = GetRecord();
    // AttackBody offsets apply to weapon records only, so the category is tested before the read.
    // GetMagic follows the same rule.
    if (!record || GetItemCategory(m_ItemData.m_wCode) != ITEM_CAT_WEAPON) return 0;
    return int32_t(ReadLE32(record + AttackBody::SPEED));
}

int CItem::GetMagic() const
{
    const uint8_t* record = GetRecord();
    if (!record || GetItemCategory(m_ItemData.m_wCode) != ITEM_CAT_WEAPON) return -1;
    return ReadLE16(record + AttackBody::MAGIC);
}

int CItem::GetSound(uint16_t offset) const
{
    const uint8_t* record = GetRecord();
    // The cast to int16_t turns a stored 0xFFFF into -1, the same answer as for a missing record.
    return record ? int16_t(ReadLE16(record + offset)) : -1;
}

void CItem::PlayInvenSound() const
{
    // Checked here although GetSound checks again, because the layout index below already needs a
    // valid category.
    if (!GetRecord()) return;
    int sound = GetSound(g_ItemRecordLayouts[GetItemCategory(m_ItemData.m_wCode)].m_wInvenSound);
    if (sound != -1 && g_pItemServices) g_pItemServices->PlayEffect(sound);
}

int CItem::GetDropSound() const
{
    if (!GetRecord()) return -1;
    return GetSound(g_ItemRecordLayouts[GetItemCategory(m_ItemData.m_wCode)].m_wDropSound);
}

void CItem::PlayDropSound(int nCellX, int nCellY) const
{
    // A result of -1 is passed on as it is, unlike in PlayInvenSound, which filters it out first.
    PlaySoundAtCell(GetDropSound(), nCellX, nCellY);
}

// ---- on the ground --------------------------------------------------------------------------------

void CItem::SetTilePos(int nCellX, int nCellY)
{
    m_nTileX = nCellX;
    m_nTileY = nCellY;
    D3DMATRIX matFlat, matTurn;
    // Laying flat comes first and the turn about the vertical second. In the other order the item
    // would be turned while still upright and then tipped over along a different axis.
    MatrixRotationX(&matFlat, kLieFlat);
    MatrixRotationY(&matTurn, float(Rand() % 1000) * kRandomTurn);
    MatrixMultiply(&m_matWorld, &matFlat, &matTurn);
    // For a code that means no item only the rotation is written; position and world quad keep
    // what they had.
    if (m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    m_matWorld._41 = CellCenterX(nCellX);
    m_matWorld._42 = (g_pTerrain ? g_pTerrain->GetCellHeight(nCellX, nCellY) : 0.0f) + ITEM_GROUND_LIFT;
    m_matWorld._43 = CellCenterZ(nCellY);
    // The corners are computed here once. The drop animation moves only the matrix, so the mouse
    // target stays at the resting place while the item is in the air.
    for (int i = 0; i < 4; ++i) Vec3TransformCoord(&m_vWorldQuad[i], &m_vLocalQuad[i], &m_matWorld);
}

// The height in the matrix at this moment becomes the resting height, so SetTilePos must have run
// first. A second call during a fall would take the height in the air as the new base.
void CItem::StartDrop()
{
    m_bDropping = 1;
    m_fDropBase = m_matWorld._42;
    m_dwDropStart = g_dwFrameTime;
}

bool GetDropHeight(DWORD dwElapsed, float fBase, float* pfHeight)
{
    // With a base of 20, 100 ms gives 160, 150 ms the peak of 180, and 200 ms gives 130. The fall
    // loses one unit per millisecond, and testing the rise first keeps the unsigned subtraction
    // from wrapping.
    if (dwElapsed < ITEM_DROP_RISE_MS)
        *pfHeight = fBase + 100.0f + 0.4f * float(dwElapsed);
    else if (dwElapsed < ITEM_DROP_END_MS)
        *pfHeight = fBase + 160.0f - float(dwElapsed - ITEM_DROP_RISE_MS);
    else if (dwElapsed == ITEM_DROP_END_MS)
        return false;
    else
        *pfHeight = fBase;
    return true;
}

void CItem::HitTest()
{
    if (!g_pMouse || IsAltHeld()) return;
    // While something is held, the ray is not cast: only the held item can become the hovered one.
    const DWORD dwId = m_ItemData.m_dwItemId, dwHeld = g_pMouse->m_dwHeldId;
    // A held id of 0 is no object, whatever id the server gave this item.
    const bool bPicked =
        dwHeld != 0 ? dwHeld == dwId
                    : CObjectManager::RayHitsTriangle(m_vWorldQuad[2], m_vWorldQuad[1], m_vWorldQuad[0]) ||
                          CObjectManager::RayHitsTriangle(m_vWorldQuad[3], m_vWorldQuad[2], m_vWorldQuad[0]);
    if (!bPicked) return;
    // Id and kind are written together because Render compares both. A later item that is also hit
    // overwrites them, so the last one tested wins.
    g_pMouse->m_dwHoverId = dwId;
    g_pMouse->m_byHoverKind = OT_ITEM;
}

// Leaves light 1 off and the ambient colour changed after the draw; nothing here restores them.
void CItem::ApplyOwnLight() const
{
    IDirect3DDevice7* pDevice = Device();
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, kGroundAmbient);
    pDevice->LightEnable(1, FALSE);
    pDevice->SetLight(0, &m_Light);
    pDevice->LightEnable(0, TRUE);
}

void CItem::Render()
{
    IDirect3DDevice7* pDevice = Device();
    const ItemGraphic* pGraphic = GetItemObject();
    if (!pDevice || !pGraphic || m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    if (m_bDropping) {
        float fHeight = 0.0f;
        if (GetDropHeight(g_dwFrameTime - m_dwDropStart, m_fDropBase, &fHeight)) m_matWorld._42 = fHeight;
        // The comparison must stay strict. At exactly 300 ms the height is left unset, so the flag
        // has to survive until a later frame writes the base height; that same frame then ends the
        // drop.
        if (g_dwFrameTime - m_dwDropStart > ITEM_DROP_END_MS) m_bDropping = 0;
    }
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    pDevice->SetTexture(0, pGraphic->m_Main.m_pTexture);
    ApplyOwnLight();
    PartStyle style;
    style.nGlowLevel = GetUpgradeLevel();
    // These factors give source + source x destination, which brightens the item against what lies
    // behind it.
    if (g_pMouse && g_pMouse->m_byHoverKind == OT_ITEM && g_pMouse->m_dwHoverId == m_ItemData.m_dwItemId)
        style.Blend(D3DBLEND_ONE, D3DBLEND_SRCCOLOR);
    DrawParts(pGraphic->m_Main, GetRows(ITEM_MAIN_ROWS), style, nullptr);
}

void CItem::LandItemNameDisplay() const
{
    // Neither the hover nor the Alt key is tested here; the caller decides when to show the name.
    // The anchor is the matrix translation, so the text follows a falling item.
    if (m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    char szText[LAND_ITEM_NAME_TEXT_SIZE];
    BuildLandItemLabelText(*this, szText, sizeof szText);
    DrawTextAboveGround(szText, m_matWorld._41, m_matWorld._42, m_matWorld._43,
                        g_pItemTable ? g_pItemTable->GetNameFont() : nullptr, 2, LAND_TEXT_NO_BOX);
}

// ---- on a character ------------------------------------------------------------------------------

void CItem::LinkProcess(const D3DMATRIX& matOwner, const D3DMATRIX& matAttachment, int nAttachment)
{
    D3DMATRIX matTurn, matOnBone;
    if (nAttachment == 1 && GetWeaponType(*this) == 0)
        MatrixRotationX(&matTurn, kLeftHandTurn);
    else
        MatrixIdentity(&matTurn);
    // The turn is applied in the item's own space, before the bone and the owner move it; later it
    // would swing the weapon around the character.
    MatrixMultiply(&matOnBone, &matTurn, &matAttachment);
    MatrixMultiply(&m_matWorld, &matOnBone, &matOwner);

    const ItemGraphic* pGraphic = GetItemObject();
    const std::vector<ItemPartRow>* pRows = GetRows(0);
    // DrawParts advances the same glow when it draws. The shared timer keeps the two from adding
    // up, since a step restarts the interval for both.
    if (pGraphic && pRows && !pGraphic->m_Variants.empty() && GetUpgradeLevel() != 0)
        AdvanceGlowOver(*pRows, pGraphic->m_Variants[0].m_Parts.size());
}

void CItem::LinkItemRender(int nVariant, BOOL bSetWorld, BOOL bArmour, BOOL bTranslucent)
{
    IDirect3DDevice7* pDevice = Device();
    const ItemGraphic* pGraphic = GetItemObject();
    if (!pDevice || !pGraphic || pGraphic->m_Variants.empty()) return;
    if (bSetWorld) pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    // The model is the first variant whatever nVariant says; nVariant selects only the rows. An
    // armour item drawn without bArmour gets no rows, hence no glow and no row materials.
    const ItemModel& model = pGraphic->m_Variants[0];
    pDevice->SetTexture(0, model.m_pTexture);
    PartStyle style;
    style.nGlowLevel = GetUpgradeLevel();
    if (bTranslucent) style.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kLinkTranslucency);
    DrawParts(model, GetRows(nVariant, bArmour != FALSE), style, nullptr);
}

void CItem::SkinItemRender(const std::vector<SkinVertex>& vertices, int nVariant, BOOL bAltTexture)
{
    IDirect3DDevice7* pDevice = Device();
    const ItemGraphic* pGraphic = GetItemObject();
    // Here nVariant selects both model and rows, so it is checked against the variant list. No
    // world transform is set: the one already on the device applies to the skinned vertices.
    if (!pDevice || !pGraphic || nVariant < 0 || size_t(nVariant) >= pGraphic->m_Variants.size()) return;
    const ItemModel& model = pGraphic->m_Variants[size_t(nVariant)];
    PartStyle style;
    style.nGlowLevel = GetUpgradeLevel();
    style.bPlain = bAltTexture != FALSE;
    if (!style.bPlain) pDevice->SetTexture(0, model.m_pTexture);
    DrawParts(model, GetRows(nVariant, true), style, &vertices);
}

// ---- in a window ---------------------------------------------------------------------------------

void CItem::InvenItemRender(int nX, int nY, BOOL bTranslucent, BOOL bNextLevel)
{
    IDirect3DDevice7* pDevice = Device();
    const ItemGraphic* pGraphic = GetItemObject();
    if (!pDevice || !pGraphic) return;
    constexpr float kRadians = 3.1415927f / 180.0f;
    // Screen y grows downwards and world y upwards, hence the swapped subtraction. The point (613,
    // 284) becomes (100, 100), measured from the centre (513, 384).
    const float fOffsetX = float(nX - 513), fOffsetY = float(384 - nY);
    D3DMATRIX matYaw, matPitch;
    MatrixRotationY(&matYaw, IconAngle(fOffsetX) * kRadians);
    MatrixRotationX(&matPitch, IconAngle(fOffsetY) * kRadians);
    MatrixMultiply(&m_matWorld, &matYaw, &matPitch);
    // Written after the multiplication, so the rotation turns the icon in place and does not move
    // it off its point.
    m_matWorld._41 = fOffsetX;
    m_matWorld._42 = fOffsetY;
    m_matWorld._43 = 0.0f;
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    pDevice->SetTexture(0, pGraphic->m_Main.m_pTexture);
    ApplyOwnLight();
    PartStyle style;
    style.nGlowLevel = GetUpgradeLevel();
    // The cap matters for the texture number: a weapon at level 16 would ask for texture 15, which
    // is the level 1 glow of the other categories.
    if (bNextLevel) style.nGlowLevel = std::min(style.nGlowLevel + 1, kMaxUpgradeLevel);
    if (bTranslucent) style.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kIconTranslucency);
    DrawParts(pGraphic->m_Main, GetRows(ITEM_MAIN_ROWS), style, nullptr);
}

// ---- part drawing --------------------------------------------------------------------------------

const std::vector<ItemPartRow>* CItem::GetRows(int nVariant, bool bArmour) const
{
    // A null result is a normal answer: DrawParts then draws the parts without glow, row material
    // or row blending.
    if (!g_pItemTable || m_ItemData.m_wCode >= ITEM_CODE_NONE) return nullptr;
    const int index = GetItemIndex(m_ItemData.m_wCode);
    switch (GetItemCategory(m_ItemData.m_wCode)) {
    case ITEM_CAT_WEAPON:
        if (const AttackItemInfo* p = g_pItemTable->GetAttackItem(index)) return &p->m_Rows;
        break;
    case ITEM_CAT_ARMOUR:
        if (const ShieldItemInfo* p = g_pItemTable->GetShieldItem(index)) {
            if (nVariant == ITEM_MAIN_ROWS) return &p->m_MainRows;
            if (bArmour && nVariant >= 0 && size_t(nVariant) < p->m_VariantRows.size())
                return &p->m_VariantRows[size_t(nVariant)];
        }
        break;
    }
    return nullptr;
}

void CItem::AdvanceGlow(const ItemPartRow& row)
{
    // One step at most per call, however much time has passed. Within a single frame the elapsed
    // time is 0 after the first step, so several glowing parts cannot speed up the scroll.
    if (g_dwFrameTime - m_dwGlowTime <= row.m_dwScrollInterval) return;
    m_dwGlowTime = g_dwFrameTime;
    // (du, dv) per scroll direction 0-7; any other direction only restarts the interval.
    static const int8_t kSteps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
    if (row.m_bScrollDir >= 8) return;
    // Direction 4, for example, takes 0.01 from u and adds 0.01 to v.
    m_fGlowU += ITEM_GLOW_STEP * float(kSteps[row.m_bScrollDir][0]);
    m_fGlowV += ITEM_GLOW_STEP * float(kSteps[row.m_bScrollDir][1]);
}

void CItem::AdvanceGlowOver(const std::vector<ItemPartRow>& rows, size_t nParts)
{
    // Stops at the shorter of the two lists, as the parts and rows are paired by index and their
    // counts may differ.
    for (size_t i = 0; i < nParts && i < rows.size(); ++i)
        if (rows[i].m_bFlags & kRowGlows) AdvanceGlow(rows[i]);
}

void CItem::DrawParts(const ItemModel& model, const std::vector<ItemPartRow>* pRows, const PartStyle& style,
                      const std::vector<SkinVertex>* pSkinned)
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice || !g_pItemTable) return;
    const int category = GetItemCategory(m_ItemData.m_wCode);
    // At level 0 the number refers to no glow of this item, but bGlow is false then and it goes
    // unused.
    const int nGlowTexture = style.nGlowLevel + (category == ITEM_CAT_WEAPON ? kWeaponGlowBase : kArmourGlowBase);
    // Kept between calls so its memory is reused. All items share it, and its contents hold only
    // until the next glowing part, so drawing must stay on one thread.
    static std::vector<ItemVertex> s_Glowing;  // a glowing part's vertices with the glow offsets
    size_t nSkinnedAt = 0;
    for (size_t i = 0; i < model.m_Parts.size(); ++i) {
        const ItemMeshPart& part = model.m_Parts[i];
        const ItemPartRow* pRow = pRows && i < pRows->size() ? &(*pRows)[i] : nullptr;
        const size_t nVertices = part.m_Vertices.size();
        const ItemVertex* pVertices = part.m_Vertices.data();
        if (pSkinned) {
            // The skinned parts lie back to back; a frame built for another look draws no further.
            if (nSkinnedAt + nVertices > pSkinned->size()) break;
            pVertices = reinterpret_cast<const ItemVertex*>(pSkinned->data() + nSkinnedAt);
            nSkinnedAt += nVertices;
        }
        const bool bGlow = pRow && !style.bPlain && style.nGlowLevel != 0 && (pRow->m_bFlags & kRowGlows);
        if (bGlow) {
            AdvanceGlow(*pRow);
            // Works on a copy, because the model's vertices are shared data and the offsets belong
            // to this one item.
            s_Glowing.assign(pVertices, pVertices + nVertices);
            for (ItemVertex& v : s_Glowing) {
                v.u2 = v.u + m_fGlowU;
                v.v2 = v.v + m_fGlowV;
            }
            pVertices = s_Glowing.data();
            BeginGlowStages(pDevice, g_pItemTable->GetGlowTexture(nGlowTexture));
        }
        if (pRow && !style.bPlain)
            if (const D3DMATERIAL7* pMaterial = g_pItemTable->GetMaterial(pRow->m_bB1)) pDevice->SetMaterial(pMaterial);
        // Repeated for each part because EndAlphaBlend below closes the blend after each one.
        if (style.bBlend) g_pGraphics->BeginAlphaBlend(style.dwSrcBlend, style.dwDestBlend, style.dwFactor);
        // Issued after the style's blend, so for such a part these factors are the last ones
        // given, even under a highlight or translucency.
        if (pRow && (pRow->m_bFlags & kRowBlended))
            g_pGraphics->BeginAlphaBlend(D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, kOpaqueFactor);
        // An empty part skips only the draw call; the states set above are still undone below.
        if (nVertices && !part.m_Indices.empty())
            pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kItemFvf, pVertices, DWORD(nVertices),
                                          reinterpret_cast<const WORD*>(part.m_Indices.data()), DWORD(part.m_Indices.size()), 0);
        if (bGlow) EndGlowStages(pDevice);
        g_pGraphics->EndAlphaBlend();
    }
    // Unbinds the glow texture and returns to material 0, so that what is drawn next does not
    // inherit the last part's look.
    pDevice->SetTexture(1, nullptr);
    if (const D3DMATERIAL7* pFirst = g_pItemTable->GetMaterial(0)) pDevice->SetMaterial(pFirst);
}
