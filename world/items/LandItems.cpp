// The items lying on the ground: kept in drop order by the item table with their name labels.

#include "world/items/Item.h"
#include "world/items/ItemTable.h"

#include <algorithm>

#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/RenderList.h"
#include "world/map/MapObjectManager.h"
#include "world/map/ViewRange.h"
#include "world/objects/MyPlayer.h"

namespace {

// "CItemTable::DestroyLandItem 땅바닥 아이템을 지우려고 했으나 ID에 해당하는 놈이 없었다."
const char kNoSuchLandItem[] =
    "CItemTable::DestroyLandItem \xB6\xA5\xB9\xD9\xB4\xDA \xBE\xC6\xC0\xCC\xC5\xDB\xC0\xBB "
    "\xC1\xF6\xBF\xEC\xB7\xC1\xB0\xED \xC7\xDF\xC0\xB8\xB3\xAA "
    "ID\xBF\xA1 \xC7\xD8\xB4\xE7\xC7\xCF\xB4\xC2 \xB3\xF0\xC0\xCC \xBE\xF8\xBE\xFA\xB4\xD9.";

// The mouse no longer hovers a ground item that is gone (any ground item for bAny).
void ForgetHoveredItem(uint32_t dwItemId, bool bAny = false)
{
    // The id counts only while the hover kind is OT_ITEM, so another kind of object with the same
    // number stays hovered.
    if (g_pMouse && g_pMouse->m_byHoverKind == OT_ITEM && (bAny || g_pMouse->m_dwHoverId == dwItemId)) {
        g_pMouse->m_dwHoverId = 0;
        g_pMouse->m_byHoverKind = 0;
    }
}

}  // namespace

std::vector<std::unique_ptr<CItem>>::iterator CItemTable::FindLandItemIt(uint32_t dwItemId)
{
    return std::find_if(m_LandItems.begin(), m_LandItems.end(),
                        [dwItemId](const std::unique_ptr<CItem>& p) { return p->m_ItemData.m_dwItemId == dwItemId; });
}

// Takes ownership of the item; null is ignored.
void CItemTable::AddLandItem(std::unique_ptr<CItem> pItem)
{
    if (!pItem) return;
    // The reference stays good after the move below, since only the pointer moves and the item
    // itself stays where it is on the heap.
    CItem& item = *pItem;
    item.PlayDropSound(item.m_nTileX, item.m_nTileY);
    item.StartDrop();
    m_LandItems.push_back(std::move(pItem));
    // An item with no valid code still lies on the ground and ages, but gets no label.
    if (item.m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    char szText[LAND_LABEL_TEXT_SIZE];
    BuildLandItemLabelText(item, szText, sizeof szText);
    // The label position is the translation row of the world matrix, read after StartDrop and not
    // updated later.
    m_LandItemLabels.Add(int32_t(item.m_ItemData.m_dwItemId), szText, item.m_matWorld._41, item.m_matWorld._42,
                         item.m_matWorld._43, item.m_nTileX, item.m_nTileY);
}

int CItemTable::DestroyLandItem(uint32_t dwItemId)
{
    // Pick-up target and hover are cleared before the search, so they are forgotten even when the
    // id is unknown.
    if (g_pMyPlayer && g_pMyPlayer->m_dwPickUpTarget == dwItemId) g_pMyPlayer->m_dwPickUpTarget = 0;
    ForgetHoveredItem(dwItemId);
    const auto it = FindLandItemIt(dwItemId);
    if (it == m_LandItems.end()) {
        if (g_pItemServices) g_pItemServices->WriteLog(kNoSuchLandItem);
        return 0;
    }
    m_LandItems.erase(it);
    // Remove, unlike the Drop in UpdateLandItems, lets the older labels of the cell sink one step.
    m_LandItemLabels.Remove(int32_t(dwItemId));
    return 1;
}

CItem* CItemTable::FindLandItem(uint32_t dwItemId) const
{
    // The cast only lets the const method share the search; nothing is changed through it.
    const auto it = const_cast<CItemTable*>(this)->FindLandItemIt(dwItemId);
    return it == m_LandItems.end() ? nullptr : it->get();
}

void CItemTable::GetLandItemTile(uint32_t dwItemId, int* pnX, int* pnY) const
{
    const CItem* pItem = FindLandItem(dwItemId);
    if (pnX) *pnX = pItem ? pItem->m_nTileX : -1;
    // For an unknown id only *pnX is written, so callers must test x before they use y.
    if (pnY && pItem) *pnY = pItem->m_nTileY;
}

void CItemTable::ClearLandItems()
{
    // With bAny set the id 0 is not compared: any hovered ground item is forgotten.
    ForgetHoveredItem(0, true);
    m_LandItems.clear();
    m_LandItemLabels.Clear();
}

void CItemTable::UpdateLandItems()
{
    for (auto it = m_LandItems.begin(); it != m_LandItems.end();) {
        CItem& item = **it;
        const uint32_t dwId = item.m_ItemData.m_dwItemId;
        // Without a player or a view range no item counts as out of view, and only its age can
        // remove it.
        const bool bOutOfView = g_pMyPlayer && g_pViewRange &&
                                g_pViewRange->IsOutOfRange(g_pMyPlayer->m_nTileX, g_pMyPlayer->m_nTileY,
                                                           item.m_nTileX, item.m_nTileY);
        // The limit itself still counts as alive: an item created at 1000 stays at 91000 and goes
        // at 91001.
        if (bOutOfView || g_dwFrameTime - item.m_dwCreated > LAND_ITEM_LIFETIME_MS) {
            ForgetHoveredItem(dwId);
            m_LandItemLabels.Drop(int32_t(dwId));
            // erase returns the next item, so this branch must skip the ++it below. The item
            // reference is dead from here on.
            it = m_LandItems.erase(it);
            continue;
        }
        // Without a map object manager every remaining item is queued. The render list gets a
        // plain pointer, while m_LandItems keeps ownership.
        if (g_pRenderList && (!g_pMapObjectManager || g_pMapObjectManager->IsInViewDistance(&item)))
            g_pRenderList->Insert(&item);
        ++it;
    }
}
