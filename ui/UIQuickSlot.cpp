/*
 * Draws the quick-slot bar, fills its slots from what is dragged and uses them. The bar handles
 * its buttons' clicks with the button as sender; ButtonOf turns that into a button number, and
 * page times eight plus the number gives the record in m_aSlots. A left click goes to DropOnSlot,
 * which takes what g_HeldItem or the skill book carries; a right click goes to UseSlot. A record
 * holds just a type and an index, so the item or skill behind it is looked up again when drawn or
 * used. PostRender draws icons first, as that pass empties stale records the text pass would
 * label.
 */
#include "ui/UIQuickSlot.h"

#include "platform/ddraw.h"
#include "platform/profile.h"
#include "shell/audio/SoundManager.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "ui/HeldItem.h"
#include "ui/UIItemUse.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/Item.h"
#include "world/items/ItemTable.h"
#include "world/map/SkillTable.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD SLOT_BUTTON_STYLE = UIS_VISIBLE;
constexpr DWORD PAGE_SWITCH_STYLE = UIS_TOGGLE | UIS_VISIBLE;
// Left, top, width and height: 290 = 18 + 8 * 34, directly after the eighth slot.
constexpr RECT PAGE_SWITCH_RECT = {290, 0, 18, 34};
// The slots take shapes 1 to 8 of the same mesh.
constexpr int PAGE_SWITCH_SHAPE = 9;
constexpr int PAGE_SOUND = 7;
// While the own player is in this motion, UseSlot leaves the chosen skill as it is.
constexpr int SKILL_MOTION = 9;
// 3 + 28 + 3 = 34, the slot's width, so the icon sits centred.
constexpr int SKILL_ICON_INSET = 3, SKILL_ICON_SIZE = 28;
constexpr COLORREF SLOT_TEXT_COLOR = RGB(255, 255, 255);

// UseSlot's codes: 1004 slot out of range, 1005 no item in the cell, 1006 no consumable record,
// 1007 item index beyond the table, 1008 empty slot.
void LogError(int nCode)
{
    WriteLog(nullptr, 1, "Error Code %d.\n", nCode);
}

// Tells SlotItem to look in the hand instead of the cell. The source kind is compared as well,
// since an index from another source can be the same number.
bool IsHeldFromInventory(int nPosition)
{
    return g_HeldItem.m_bHolding && g_HeldItem.m_nSourceKind == HELD_INVENTORY &&
           g_HeldItem.m_nSourceIndex == nPosition;
}

bool IsConsumable(const CItem& item)
{
    // The range test comes first, so that the code of an empty cell is not split into a category.
    const uint16_t wCode = item.m_ItemData.m_wCode;
    return wCode < ITEM_CODE_NONE && GetItemCategory(wCode) == ITEM_CAT_CONSUMABLE;
}

// An empty record counts as invalid too; LoadLayout then stores a fresh empty one, which comes to
// the same.
bool IsValidRecord(const QuickSlotRecord& r)
{
    switch (r.nType) {
    case QUICK_ITEM: return r.nIndex >= 0 && r.nIndex < QUICK_INVENTORY_CELLS;
    case QUICK_SKILL: return g_pSkillTable && g_pSkillTable->IsValidSkill(r.nIndex);
    default: return false;
    }
}

}  // namespace

// A missing skill table counts as not learned. RenderSlotIcons empties a skill slot on false, so a
// level that drops to 0 costs the shortcut.
bool IsSkillLearned(int nSkill)
{
    return g_pSkillTable && g_pSkillTable->IsValidSkill(nSkill) && g_pSkillTable->GetLevel(nSkill) > 0;
}

// ---- the page switch -----------------------------------------------------------------------

void CUIQuickPageBtn::Render()
{
    RenderFrame(0, m_nState, 0);
}

void CUIQuickPageBtn::OnLButtonDown(CUIWnd* /*pSender*/, int /*x*/, int y)
{
    // Both values are absolute: with a height of 34, the first 17 rows choose page 0 and the rest
    // page 1.
    const bool bUpper = y < m_rcAbsolute.top + Height() / 2;
    m_nState = bUpper ? 2 : 1;
    // The page is written straight into the parent bar; under any other parent the cast gives null
    // and only the frame changes.
    if (auto* pBar = dynamic_cast<CUIQuickSlot*>(m_pParent)) pBar->m_nPage = bUpper ? 0 : 1;
    if (g_pSoundManager) g_pSoundManager->PlayEffect(PAGE_SOUND);
}

// ---- the bar -------------------------------------------------------------------------------

void CUIQuickSlot::OnCreate()
{
    CUIGameWnd::OnCreate();
    // Comes after the base call, so this style replaces whatever that call left.
    m_dwStyle = UIS_VISIBLE | UIS_DRAGGABLE;
    for (int i = 0; i < QUICK_SLOT_COUNT; ++i) {
        // Left, top, width and height: button 2 starts at 18 + 68 = 86.
        const RECT rc = {18 + 34 * i, 0, 34, 34};
        m_aButtons[i].CreateFromShape("", &m_Mesh, i + 1, SLOT_BUTTON_STYLE, &rc, this);
    }
    m_PageBtn.CreateFromShape("", &m_Mesh, PAGE_SWITCH_SHAPE, PAGE_SWITCH_STYLE, &PAGE_SWITCH_RECT, this);
    m_PageBtn.m_nState = m_nPage == 0 ? 2 : 1;
}

// Writes two keys for each slot, such as Q11_TYPE and Q11_INDEX for the fourth slot of page 1. A
// bar inside another window writes nothing.
void CUIQuickSlot::SaveLayout(const char* pszSection)
{
    const char* pszFile = UILayoutFile();
    if (m_pParent || !pszFile || !pszSection) return;
    CUIWnd::SaveLayout(pszSection);
    for (int s = 0; s < QUICK_SLOT_TOTAL; ++s) {
        char szKey[16];
        std::snprintf(szKey, sizeof szKey, "Q%d_TYPE", s);
        WriteLayoutInt(pszSection, szKey, m_aSlots[s].nType, pszFile);
        std::snprintf(szKey, sizeof szKey, "Q%d_INDEX", s);
        WriteLayoutInt(pszSection, szKey, m_aSlots[s].nIndex, pszFile);
    }
    WritePrivateProfileString(nullptr, nullptr, nullptr, pszFile);  // flush
}

// Needs the skill table and the learned levels in place, or the skill slots come back empty. Item
// slots are checked for range only; SlotItem judges later what the cell holds.
void CUIQuickSlot::LoadLayout(const char* pszSection)
{
    const char* pszFile = UILayoutFile();
    if (m_pParent || !pszFile || !pszSection) return;
    CUIWnd::LoadLayout(pszSection);
    for (int s = 0; s < QUICK_SLOT_TOTAL; ++s) {
        char szKey[16];
        QuickSlotRecord r;
        std::snprintf(szKey, sizeof szKey, "Q%d_TYPE", s);
        r.nType = GetPrivateProfileInt(pszSection, szKey, QUICK_EMPTY, pszFile);
        std::snprintf(szKey, sizeof szKey, "Q%d_INDEX", s);
        r.nIndex = GetPrivateProfileInt(pszSection, szKey, -1, pszFile);
        // A damaged or old file, or a skill no longer learned, leaves the slot empty.
        const bool bKeep = IsValidRecord(r) && (r.nType != QUICK_SKILL || IsSkillLearned(r.nIndex));
        m_aSlots[s] = bKeep ? r : QuickSlotRecord{};
    }
}

QuickSlotRecord* CUIQuickSlot::GetSlot(int nSlot)
{
    return nSlot >= 0 && nSlot < QUICK_SLOT_TOTAL ? &m_aSlots[nSlot] : nullptr;
}

void CUIQuickSlot::EmptySlot(int nSlot)
{
    if (QuickSlotRecord* p = GetSlot(nSlot)) *p = QuickSlotRecord{};
}

// Any number but 0 means page 1. The switch's frame is kept in step with the page, without the
// sound a click makes.
void CUIQuickSlot::SetPage(int nPage)
{
    m_nPage = nPage ? 1 : 0;
    m_PageBtn.m_nState = m_nPage == 0 ? 2 : 1;
}

// Gives -1 for the bar itself, the page switch and null, which callers take as "not a slot".
int CUIQuickSlot::ButtonOf(const CUIWnd* pSender) const
{
    for (int i = 0; i < QUICK_SLOT_COUNT; ++i)
        if (pSender == &m_aButtons[i]) return i;
    return -1;
}

// Searches both pages, not just the shown one, so DropOnSlot can refuse a position that is already
// on the bar.
int CUIQuickSlot::FindIndex(int nPosition) const
{
    for (int s = 0; s < QUICK_SLOT_TOTAL; ++s)
        if (m_aSlots[s].nType == QUICK_ITEM && m_aSlots[s].nIndex == nPosition) return s;
    return -1;
}

// Keeps a shortcut on its item when the item changes cells; without such a shortcut nothing
// happens. nTo is stored unchecked, and SlotItem and UseSlot test the range before they index the
// inventory.
void CUIQuickSlot::RemapIndex(int nFrom, int nTo)
{
    const int s = FindIndex(nFrom);
    if (s >= 0) m_aSlots[s].nIndex = nTo;
}

void CUIQuickSlot::ClearInventoryEntries()
{
    for (QuickSlotRecord& r : m_aSlots)
        if (r.nType == QUICK_ITEM) r = QuickSlotRecord{};
}

// nSlot must be 0-15, as it indexes the array directly. A held item goes before a dragged skill,
// and with neither the click empties the slot.
void CUIQuickSlot::DropOnSlot(int nSlot)
{
    CUIWndMng* pRoot = g_pUIWndMng;
    if (!pRoot) return;
    if (g_HeldItem.m_bHolding) {
        // Only an item lifted from the inventory grid names a position the bar can keep.
        const int nSource = g_HeldItem.m_nSourceIndex;
        // A refused item, for example one whose position another slot names, leaves the target
        // slot as it was.
        if (IsConsumable(g_HeldItem.m_Item) && g_HeldItem.m_nSourceKind == HELD_INVENTORY && nSource >= 0 &&
            nSource < QUICK_INVENTORY_CELLS && FindIndex(nSource) < 0)
            m_aSlots[nSlot] = {0, QUICK_ITEM, nSource};
        // The slot keeps only the position, so the item goes back after a successful drop as well
        // as after a refused one.
        pRoot->m_Inventory.ReturnHeldItem();
        return;
    }
    CUISkillMagic& book = pRoot->m_SkillMagic;
    if (book.m_bDragging) {
        const int nSkill = book.m_nDragSkill;
        // A skill may stand in one slot of the two pages; dropping it a second time changes
        // nothing.
        const bool bHeld = std::any_of(std::begin(m_aSlots), std::end(m_aSlots), [nSkill](const QuickSlotRecord& r) {
            return r.nType == QUICK_SKILL && r.nIndex == nSkill;
        });
        if (!bHeld && g_pSkillTable && g_pSkillTable->IsValidSkill(nSkill)) m_aSlots[nSlot] = {0, QUICK_SKILL, nSkill};
        book.CancelDrag();
        return;
    }
    EmptySlot(nSlot);
}

void CUIQuickSlot::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    CUIWndMng* pRoot = g_pUIWndMng;
    if (!pRoot) return;
    // A click on the bar beside its buttons ends whatever is being dragged.
    if (pSender == this) {
        if (g_HeldItem.m_bHolding) pRoot->m_Inventory.ReturnHeldItem();
        pRoot->m_SkillMagic.CancelDrag();
        return;
    }
    if (pSender == &m_PageBtn) {
        m_PageBtn.OnLButtonDown(pSender, x, y);
        // A held consumable stays in the hand, so it can be carried to a slot of the other page.
        if (g_HeldItem.m_bHolding && !IsConsumable(g_HeldItem.m_Item)) pRoot->m_Inventory.ReturnHeldItem();
        pRoot->m_SkillMagic.CancelDrag();
        return;
    }
    const int nButton = ButtonOf(pSender);
    // Page 1, button 3 gives slot 1 * 8 + 3 = 11.
    if (nButton >= 0) DropOnSlot(m_nPage * QUICK_SLOT_COUNT + nButton);
}

void CUIQuickSlot::OnRButtonDown(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    const int nButton = ButtonOf(pSender);
    if (nButton >= 0) UseSlot(nButton);
}

void CUIQuickSlot::UseSlot(int nButton)
{
    CUIWndMng* pRoot = g_pUIWndMng;
    if (!pRoot) return;
    // Set before the checks below, so it names the button tried even when nothing gets used.
    m_nLastUsedSlot = nButton;
    if (g_HeldItem.m_bHolding) pRoot->m_Inventory.ReturnHeldItem();
    // Any of these four windows blocks skills as well as items; a held item has already been sent
    // back by now.
    if (pRoot->m_Trade.IsVisible() || pRoot->m_ChatRoom.IsVisible() || pRoot->m_ShopRoom.IsVisible() ||
        pRoot->m_CreateRoom.IsVisible())
        return;
    const int s = m_nPage * QUICK_SLOT_COUNT + nButton;
    if (nButton < 0 || s >= QUICK_SLOT_TOTAL) {
        LogError(1004);
        return;
    }
    const QuickSlotRecord& r = m_aSlots[s];
    if (r.nType == QUICK_EMPTY) {
        LogError(1008);
        return;
    }
    CMyPlayer* pMe = g_pMyPlayer;
    if (!pMe) return;
    // A skill slot only selects the skill; nothing is cast here.
    if (r.nType == QUICK_SKILL) {
        if (pMe->m_bMotion != SKILL_MOTION && g_pSkillTable && g_pSkillTable->IsValidSkill(r.nIndex))
            pMe->m_bSkillId = uint8_t(r.nIndex);
        return;
    }
    // These conditions hold back items only, since the skill branch has already returned.
    if (pMe->IsDead() || pMe->m_bMotion == 6 || g_HeldItem.m_bPending) return;
    if (r.nIndex < 0 || r.nIndex >= QUICK_INVENTORY_CELLS) return;
    const CItem& item = pMe->m_aInventory[r.nIndex];
    const uint16_t wCode = item.m_ItemData.m_wCode;
    // The cell may have been emptied since the drop. The record stays here; SlotItem clears it at
    // the next drawing.
    if (wCode >= ITEM_CODE_NONE) {
        LogError(1005);
        return;
    }
    if (GetItemCategory(wCode) == ITEM_CAT_CONSUMABLE && g_pItemTable &&
        GetItemIndex(wCode) >= g_pItemTable->GetRecordCount(ITEM_CAT_CONSUMABLE)) {
        LogError(1007);
        return;
    }
    ConsumableRecord record;
    if (!ReadConsumableRecord(wCode, &record)) {
        LogError(1006);
        return;
    }
    UseConsumableItem(r.nIndex, item, record, QUICKSLOT_GENDER_LINES);
}

// ---- drawing -------------------------------------------------------------------------------

CItem* CUIQuickSlot::SlotItem(int nSlot, bool* pbHeld)
{
    // A reference, so the reset at the end empties the bar's own slot.
    QuickSlotRecord& r = m_aSlots[nSlot];
    *pbHeld = false;
    if (r.nType != QUICK_ITEM || r.nIndex < 0 || r.nIndex >= QUICK_INVENTORY_CELLS) return nullptr;
    // Must come before the cell is examined: a cell left empty by the lift would otherwise delete
    // the shortcut.
    if (IsHeldFromInventory(r.nIndex)) {
        *pbHeld = true;
        return &g_HeldItem.m_Item;
    }
    CItem* pItem = g_pMyPlayer ? &g_pMyPlayer->m_aInventory[r.nIndex] : nullptr;
    if (pItem && IsConsumable(*pItem)) return pItem;
    // Reached when the cell no longer holds a consumable, for instance after the last one was
    // used.
    r = QuickSlotRecord{};
    return nullptr;
}

// The skill's 50 x 50 cell of the skill book's colour sheet, scaled into the slot's 28 x 28 square.
void CUIQuickSlot::RenderSkillIcon(int nSkill, const RECT& rcSlot)
{
    IDirectDrawSurface7* pSheet = g_pUIWndMng ? g_pUIWndMng->m_SkillMagic.GetColorIcons() : nullptr;
    IDirectDrawSurface7* pBack = g_pGraphics ? g_pGraphics->GetBackBuffer() : nullptr;
    if (!pSheet || !pBack) return;
    RECT src = SkillIconCell(nSkill);
    RECT dst = {rcSlot.left + SKILL_ICON_INSET, rcSlot.top + SKILL_ICON_INSET, rcSlot.left + SKILL_ICON_INSET + SKILL_ICON_SIZE,
                rcSlot.top + SKILL_ICON_INSET + SKILL_ICON_SIZE};
    // The rectangles differ in size, so Blt does the scaling: a slot at x 100 is filled from 103
    // to 131.
    pBack->Blt(&dst, pSheet, &src, DDBLT_WAIT, nullptr);
}

void CUIQuickSlot::RenderSlotIcons()
{
    for (int i = 0; i < QUICK_SLOT_COUNT; ++i) {
        const int s = m_nPage * QUICK_SLOT_COUNT + i;
        QuickSlotRecord& r = m_aSlots[s];
        const RECT& rc = m_aButtons[i].m_rcAbsolute;
        if (r.nType == QUICK_SKILL) {
            // A skill that is no longer learned loses its slot here, before the texts are drawn.
            if (!IsSkillLearned(r.nIndex)) r = QuickSlotRecord{};
            else RenderSkillIcon(r.nIndex, rc);
        } else if (r.nType == QUICK_ITEM) {
            bool bHeld = false;
            if (CItem* pItem = SlotItem(s, &bHeld))
                pItem->InvenItemRender((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, FALSE, FALSE);
        } else if (r.nType != QUICK_EMPTY) {
            // A type outside the enum is reset to empty.
            r = QuickSlotRecord{};
        }
    }
}

void CUIQuickSlot::RenderSlotTexts()
{
    CUITextDC dc;
    if (!dc.Ok()) return;
    SetTextColor(dc.Get(), SLOT_TEXT_COLOR);
    for (int i = 0; i < QUICK_SLOT_COUNT; ++i) {
        const int s = m_nPage * QUICK_SLOT_COUNT + i;
        const QuickSlotRecord& r = m_aSlots[s];
        if (r.nType == QUICK_EMPTY) continue;
        const RECT& rc = m_aButtons[i].m_rcAbsolute;
        // The label names the key, not the slot, so slots 3 and 11 both show F4.
        TextOutF(dc.Get(), rc.left + 3, rc.top + 2, "F%d", i + 1);
        if (r.nType != QUICK_ITEM) continue;
        bool bHeld = false;
        if (const CItem* pItem = SlotItem(s, &bHeld))
            TextOutF(dc.Get(), rc.left + 16, rc.top + 17, "%2d", int(pItem->m_ItemData.m_dwCount));
    }
}

void CUIQuickSlot::RenderSlotTooltip()
{
    if (!g_pUIWndMng) return;
    // The tooltip belongs to slot buttons only; hovering over the page switch or the bar gives -1.
    const int nButton = ButtonOf(g_pUIWndMng->m_pHovered);
    if (nButton < 0) return;
    const int s = m_nPage * QUICK_SLOT_COUNT + nButton;
    const QuickSlotRecord& r = m_aSlots[s];
    char szText[64] = {};
    if (r.nType == QUICK_ITEM) {
        bool bHeld = false;
        if (const CItem* pItem = SlotItem(s, &bHeld)) pItem->GetName(szText, sizeof szText, FALSE);
    } else if (r.nType == QUICK_SKILL) {
        if (const SkillData* pSkill = g_pSkillTable ? g_pSkillTable->GetSkill(r.nIndex) : nullptr) {
            char szName[SKILL_NAME_SIZE + 1];
            pSkill->GetName(szName);
            std::snprintf(szText, sizeof szText, "%s", szName);
        }
    }
    // The text stays empty for an empty slot or a failed lookup, and then no box is drawn.
    if (szText[0]) RenderTooltipBox(szText, g_pUIWndMng->m_nMouseX, g_pUIWndMng->m_nMouseY);
}

void CUIQuickSlot::PostRender()
{
    RenderSlotIcons();
    RenderSlotTexts();
    RenderSlotTooltip();
}
