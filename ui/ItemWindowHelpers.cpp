/*
 * Small services for windows that handle items, reaching sound, chat, mouse, player and graphics
 * through their global objects. Most test the global for null and then do nothing or return null,
 * so they can be called before those objects exist. Icon drawing is a sequence: BeginItemIcons,
 * then DrawItemIcon for the items, then EndItemIcons to restore depth state and camera.
 */
#include "ui/ItemWindowHelpers.h"

#include "platform/d3ddevice.h"
#include "platform/window.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/audio/SoundManager.h"
#include "shell/gfx/Mouse.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <iterator>

void PlayUISound(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

void ChatLineBoth(const char* pszText, DWORD dwColor)
{
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddBoth(pszText, dwColor);
}

void ShowInventoryBeside()
{
    // An inventory that is already open is left as it is: not raised again, and no sound.
    if (!g_pUIWndMng || g_pUIWndMng->m_Inventory.IsVisible()) return;
    g_pUIWndMng->m_Inventory.Show(true);
    g_pUIWndMng->m_MainPanel.m_aButtons[PANEL_INVENTORY].m_nPressed = 1;
    g_pUIWndMng->BringToFront(&g_pUIWndMng->m_Inventory);
    PlayUISound(UI_SOUND_OPEN);
}

void SetMouseUIPress(int bPress)
{
    if (g_pMouse) g_pMouse->m_byUIPress = BYTE(bPress ? 1 : 0);
}

OwnCharacterValues* OwnValues()
{
    return g_pMyPlayer ? &g_pMyPlayer->m_Values : nullptr;
}

uint32_t AddGoldSaturated(uint32_t dwGold, int64_t nDelta)
{
    // The sum is made in 64 bits so that it can leave the 32-bit range before it is clamped: 100
    // with -250 gives 0, and 4294967000 with 1000 gives 4294967295.
    return uint32_t(std::clamp<int64_t>(int64_t(dwGold) + nDelta, 0, int64_t(UINT32_MAX)));
}

CItem* InventoryItem(int nIndex)
{
    if (!g_pMyPlayer || nIndex < 0 || nIndex >= INVENTORY_GRID_ITEMS) return nullptr;
    return &g_pMyPlayer->m_aInventory[nIndex];
}

// When the inventory window shows the player's own table, the removal goes through the window so
// its cells are updated too, and the anchor entry is set to -1. Otherwise just the item's data is
// reset.
void RemoveInventoryItem(int nIndex)
{
    if (!InventoryItem(nIndex)) return;
    if (g_pUIWndMng && g_pUIWndMng->m_Inventory.m_pItems == g_pMyPlayer->m_aInventory) {
        CUIInventory& inventory = g_pUIWndMng->m_Inventory;
        inventory.RemoveItem(nIndex);
        if (size_t(nIndex) < inventory.m_anAnchorMap.size()) inventory.m_anAnchorMap[size_t(nIndex)] = -1;
        return;
    }
    InventoryItem(nIndex)->m_ItemData.Reset();
}

namespace {
IDirect3DDevice7* IconDevice() { return g_pGraphics ? g_pGraphics->GetDevice() : nullptr; }
}  // namespace

void BeginItemIcons()
{
    if (IDirect3DDevice7* pDevice = IconDevice()) {
        // Icons are drawn with depth testing, so depths left from earlier drawing would hide parts
        // of them.
        pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        if (g_pCamera) g_pCamera->ApplyPreset(pDevice, 1);
    }
}

void EndItemIcons()
{
    if (IDirect3DDevice7* pDevice = IconDevice()) {
        pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        if (g_pCamera) g_pCamera->ApplyPreset(pDevice, -1);  // the stored world view again
    }
}

void DrawItemIcon(CItem& item, int x, int y, int bNextLevel)
{
    if (item.m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    item.InvenItemRender(x, y, 0, bNextLevel);
}

// BuildItemDescription takes its item and anchor from the inventory's members, so both are swapped
// in for the call and put back afterwards. The early return comes before the swap, so it leaves
// nothing to restore.
void DescribeItemAt(CItem* pItem, const int (&anAnchor)[4], int nFlags)
{
    if (!pItem || !g_pUIWndMng) return;
    CUIInventory& inventory = g_pUIWndMng->m_Inventory;
    CItem* pSaved = inventory.m_pHovered;
    int anSaved[4];
    std::copy(std::begin(inventory.m_anAnchor), std::end(inventory.m_anAnchor), anSaved);
    inventory.m_pHovered = pItem;
    std::copy(std::begin(anAnchor), std::end(anAnchor), inventory.m_anAnchor);
    inventory.BuildItemDescription(nFlags);
    inventory.m_pHovered = pSaved;
    std::copy(std::begin(anSaved), std::end(anSaved), inventory.m_anAnchor);
}
