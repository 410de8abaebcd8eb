/*
 * Carries an upgrade from the placed items to the applied outcome. Opening picks a mode, whose row
 * in MODE_ROWS decides the accepted item, the materials and the messages. Clicks fill the slots
 * with inventory positions and code parts rather than items, so the item is looked up again when
 * it is needed. The upgrade button marks the window busy and sends the request; SetResult merely
 * stores the level that comes back. Drawing, shown or hidden, applies that level to the inventory
 * once the progress time is over and ends the request. While busy, clicks and buttons are ignored.
 */
#include "ui/UIUpgrade.h"

#include "net/shopmessages.h"
#include "platform/ddraw.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/Item.h"
#include "world/items/ItemTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD BUTTON_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
constexpr int LINE_UPGRADE_BUTTON = 1172, LINE_CLOSE_BUTTON = 1173;
constexpr int LINE_TITLE_WEAPON = 1174, LINE_TITLE_ARMOUR = 1175;
constexpr int LINE_WEAPON_NOT_WEAPON = 1176, LINE_WEAPON_SPECIAL = 1177, LINE_WEAPON_LEVEL = 1178;
constexpr int LINE_WEAPON_NOT_MATERIAL = 1179, LINE_WEAPON_PLACED = 1180, LINE_WEAPON_SECOND = 1181;
constexpr int LINE_ARMOUR_NOT_ARMOUR = 1182, LINE_ARMOUR_SPECIAL = 1183, LINE_ARMOUR_NOT_MATERIAL = 1184;
constexpr int LINE_ARMOUR_PLACED = 1185, LINE_ARMOUR_SECOND = 1186;
constexpr int LINE_START_WEAPON = 1187, LINE_NO_MATERIAL_WEAPON = 1188;
constexpr int LINE_START_ARMOUR = 1189, LINE_NO_MATERIAL_ARMOUR = 1190;
constexpr int LINE_WORD_WEAPON = 1191, LINE_WORD_ARMOUR = 1192, LINE_RESULT_HEAD = 1193;
constexpr int LINE_DESTROYED = 1194, LINE_DROPPED = 1195, LINE_SUCCEEDED = 1196, LINE_UNCHANGED = 1197;
constexpr int LINE_NO_ITEM_WEAPON = 1198, LINE_NO_ITEM_ARMOUR = 1199;
constexpr DWORD COLOR_FAILED = 0x0101FF;
constexpr DWORD COLOR_SUCCEEDED = 0xFCFA79;
constexpr int LIFE_MATERIAL = 3;
// The stones follow each other without a gap and the life material sits just below them, which
// lets a single range test in IsMaterialOf cover a mode's materials.
constexpr int FIRST_STONE = 4, LAST_STONE = 8;
constexpr int PROGRESS_X = 28, PROGRESS_Y = 332, PROGRESS_ROWS = 9;
constexpr RECT STATUS_RECT = {25, 278, 217, 316};

// The category record's special kind and grade of a weapon or armour piece; false without one.
bool GetRecordKindAndGrade(const CItem& item, int* pnSpecial, int* pnGrade)
{
    // On false the outputs stay untouched, so callers set them to 0 first. A missing item table,
    // an empty code, another category and a code without a record all end the same way.
    if (!g_pItemTable) return false;
    const uint16_t wCode = item.m_ItemData.m_wCode;
    if (wCode >= ITEM_CODE_NONE) return false;
    const int nIndex = GetItemIndex(wCode);
    switch (GetItemCategory(wCode)) {
    case ITEM_CAT_WEAPON:
        if (const AttackItemInfo* p = g_pItemTable->GetAttackItem(nIndex)) {
            *pnSpecial = p->m_Body[AttackBody::SPECIAL_KIND];
            *pnGrade = p->m_Body[AttackBody::GRADE];
            return true;
        }
        return false;
    case ITEM_CAT_ARMOUR:
        if (const ShieldItemInfo* p = g_pItemTable->GetShieldItem(nIndex)) {
            *pnSpecial = p->m_Body[ShieldBody::SPECIAL_KIND];
            *pnGrade = p->m_Body[ShieldBody::GRADE];
            return true;
        }
        return false;
    default: return false;
    }
}

// Kind 1 and kinds above 6 cannot be upgraded; CheckSlot answers them with the mode's nSpecial
// line.
bool IsOrdinaryKind(int nSpecial) { return nSpecial != 1 && nSpecial <= 6; }

// What each mode accepts and says.
struct UpgradeModeRow {
    // From here on the fields are message line numbers, except nItemCategory and nFirstMaterial,
    // which are compared with the parts of an item code.
    int nTitleLine;
    int nItemCategory;
    int nFirstMaterial;
    int nNotItem, nSpecial, nNotMaterial, nPlaced, nSecond;
    int nNoItem, nNoMaterial, nStart, nWord;
};
// The order must follow the mode constants, because ModeRow indexes with nMode - 1: mode 1 takes
// the weapon row, mode 2 the armour row. The closed mode has no row and yields null, which callers
// treat as a refusal.
constexpr UpgradeModeRow MODE_ROWS[] = {
    {LINE_TITLE_WEAPON, ITEM_CAT_WEAPON, LIFE_MATERIAL, LINE_WEAPON_NOT_WEAPON, LINE_WEAPON_SPECIAL,
     LINE_WEAPON_NOT_MATERIAL, LINE_WEAPON_PLACED, LINE_WEAPON_SECOND, LINE_NO_ITEM_WEAPON, LINE_NO_MATERIAL_WEAPON,
     LINE_START_WEAPON, LINE_WORD_WEAPON},
    {LINE_TITLE_ARMOUR, ITEM_CAT_ARMOUR, FIRST_STONE, LINE_ARMOUR_NOT_ARMOUR, LINE_ARMOUR_SPECIAL,
     LINE_ARMOUR_NOT_MATERIAL, LINE_ARMOUR_PLACED, LINE_ARMOUR_SECOND, LINE_NO_ITEM_ARMOUR, LINE_NO_MATERIAL_ARMOUR,
     LINE_START_ARMOUR, LINE_WORD_ARMOUR},
};
const UpgradeModeRow* ModeRow(int nMode)
{
    return nMode == UPGRADE_MODE_WEAPON || nMode == UPGRADE_MODE_ARMOUR ? &MODE_ROWS[nMode - 1] : nullptr;
}

bool IsMaterialOf(const UpgradeModeRow& row, int nCategory, int nIndex)
{
    // Weapon mode accepts indices 3 to 8, armour mode 4 to 8, as armour has no life step. This
    // says only that a material belongs to the mode; StartUpgrade checks that it is the one the
    // item needs.
    return nCategory == ITEM_CAT_GENERAL && nIndex >= row.nFirstMaterial && nIndex <= LAST_STONE;
}

bool Contains(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }

}  // namespace

// These are true edges (left, top, right, bottom), unlike the rectangles in OnCreate. Slot 0 is
// the tall one at the left, the materials form a two by two block beside it.
const RECT CUIUpgrade::s_aSlotRects[UPGRADE_SLOT_COUNT] = {
    {22, 92, 84, 218}, {91, 90, 153, 152}, {158, 90, 220, 152}, {91, 158, 153, 220}, {158, 158, 220, 220},
};

int GetUpgradeMaterialIndex(int nMode, const CItem& item)
{
    int nSpecial = 0, nGrade = 0;
    if (!GetRecordKindAndGrade(item, &nSpecial, &nGrade)) return -1;
    // A weapon of level 0 needs life whatever its grade, so this test comes before the grade
    // bounds.
    if (nMode == UPGRADE_MODE_WEAPON && item.GetUpgradeLevel() == 0) return LIFE_MATERIAL;
    constexpr int GRADE_BOUNDS[] = {25, 45, 65, 85};
    int nMaterial = FIRST_STONE;
    // The bounds are inclusive: grade 25 gives stone 4, grade 26 gives 5, grade 85 gives 7, and
    // above that the loop runs out and 8 is returned.
    for (int nBound : GRADE_BOUNDS) {
        if (nGrade <= nBound) return nMaterial;
        ++nMaterial;
    }
    return LAST_STONE;
}

int GetUpgradeProgressWidth(DWORD dwElapsed)
{
    // The time is capped before the multiplication, so the product stays at or below 3000 * 187 =
    // 561000 and the bar stops at full width. Half the time, 1500 ms, gives 93 after truncation.
    return int(std::min<DWORD>(dwElapsed, UPGRADE_PROGRESS_MS) * UPGRADE_PROGRESS_WIDTH / UPGRADE_PROGRESS_MS);
}

CUIUpgrade::~CUIUpgrade()
{
    // The window owns the surface it had loaded in OnCreate and gives up its reference here.
    if (m_pProgress) m_pProgress->Release();
    m_pProgress = nullptr;
}

void CUIUpgrade::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    // For these rectangles the last two numbers are the frame width and height, not the right and
    // bottom edges; CUIWnd::Place reads them that way.
    const RECT rcTabs[2] = {{12, 28, 40, 39}, {52, 28, 40, 39}};
    for (int i = 0; i < 2; ++i) m_aTabs[i].CreateFromShape("", pShapes, 31 + i, UIS_VISIBLE, &rcTabs[i], this);
    const RECT rcUpgrade = {13, 362, 109, 35}, rcClose = {121, 362, 109, 35};
    m_UpgradeButton.CreateFromShape(MessageLine(LINE_UPGRADE_BUTTON), pShapes, 0, BUTTON_STYLE, &rcUpgrade, this);
    m_CloseButton.CreateFromShape(MessageLine(LINE_CLOSE_BUTTON), pShapes, 0, BUTTON_STYLE, &rcClose, this);
    if (g_pGraphics && g_pGraphics->LoadImage(".\\UI\\ug_progress.dat", &m_pProgress, nullptr, nullptr, 1, 1) &&
        m_pProgress)
        g_pGraphics->SetColorKey(m_pProgress, 0);
}

void CUIUpgrade::Open(int nMode, int nTitleLine)
{
    // Reset leaves m_nMode alone, so the mode is set separately. Starting from empty slots matters
    // because positions placed under one mode were checked against that mode's row only.
    Reset();
    m_nMode = nMode;
    SetTitle(MessageLine(nTitleLine));
    Show(true);
    if (g_pUIWndMng) {
        g_pUIWndMng->m_pFocused = this;
        g_pUIWndMng->BringToFront(this);
    }
    ShowInventoryBeside();
}

void CUIUpgrade::OpenWeapon() { Open(UPGRADE_MODE_WEAPON, LINE_TITLE_WEAPON); }
void CUIUpgrade::OpenArmor() { Open(UPGRADE_MODE_ARMOUR, LINE_TITLE_ARMOUR); }

void CUIUpgrade::ClearSlot(int nSlot)
{
    m_anPosition[nSlot] = -1;
    m_asIndex[nSlot] = -1;
    m_asCategory[nSlot] = -1;
}

void CUIUpgrade::Reset()
{
    // Both flags fall together: ShowResultWhenDue acts only when a request is running and its
    // result has come. m_byResultLevel may keep an old value, as it is read only behind m_bResult.
    m_bBusy = m_bResult = 0;
    m_dwProgressStart = m_dwStatusTime = 0;
    m_szStatus[0] = 0;
    for (int i = 0; i < UPGRADE_SLOT_COUNT; ++i) ClearSlot(i);
    m_byLevel = 0;
    m_nMaterialSlot = -1;
    m_pTooltipItem = nullptr;
    // The window returns to the middle on each opening and after each outcome, wherever it had
    // been dragged.
    Center();
}

void CUIUpgrade::SetResult(int nLevel)
{
    // Nothing in the inventory changes yet. The level waits here until the progress time is over,
    // so a quick answer does not cut the bar short; level 0 means the item was destroyed.
    m_bResult = 1;
    m_byResultLevel = uint8_t(nLevel);
}

void CUIUpgrade::SetStatus(const char* pszText)
{
    // Passing the text as an argument keeps percent signs in it literal, and a null text empties
    // the line. The time stamp below starts the period after which Render removes it.
    std::snprintf(m_szStatus, sizeof m_szStatus, "%s", pszText ? pszText : "");
    m_dwStatusTime = g_dwFrameTime;
}

int CUIUpgrade::SlotAt(int x, int y) const
{
    // The slot rectangles are relative to the window, so its corner is taken off first. With the
    // window at (300, 100), the point (400, 200) becomes (100, 100) and lies in slot 1.
    for (int i = 0; i < UPGRADE_SLOT_COUNT; ++i)
        if (Contains(s_aSlotRects[i], x - m_rcAbsolute.left, y - m_rcAbsolute.top)) return i;
    return -1;
}

int CUIUpgrade::CheckSlot(int nSlot, const CItem& item, int nPosition) const
{
    const UpgradeModeRow* pRow = ModeRow(m_nMode);
    if (!pRow || nSlot < 0 || nSlot >= UPGRADE_SLOT_COUNT) return -1;
    // A result must find its item again: only the inventory grid's positions take part.
    if (nPosition < 0 || nPosition >= INVENTORY_GRID_ITEMS) return -1;
    const uint16_t wCode = item.m_ItemData.m_wCode;
    const int nCategory = GetItemCategory(wCode), nIndex = GetItemIndex(wCode);
    // The checks run from the general to the particular, since the first refusal decides which
    // line the player reads: wrong item, then special kind, then level.
    if (nSlot == 0) {
        int nSpecial = 0, nGrade = 0;
        if (wCode >= ITEM_CODE_NONE || nCategory != pRow->nItemCategory ||
            !GetRecordKindAndGrade(item, &nSpecial, &nGrade))
            return pRow->nNotItem;
        if (!IsOrdinaryKind(nSpecial)) return pRow->nSpecial;
        const int nLevel = item.GetUpgradeLevel();
        // Weapon mode takes level 0, which still needs life, and level 7 upwards, which needs a
        // stone; the levels between are turned away here.
        if (m_nMode == UPGRADE_MODE_WEAPON && nLevel >= 1 && nLevel <= 6) return LINE_WEAPON_LEVEL;
    } else if (wCode >= ITEM_CODE_NONE || !IsMaterialOf(*pRow, nCategory, nIndex)) {
        return pRow->nNotMaterial;
    }
    // The slot being filled is compared too, so dropping the same item on its own slot again is
    // answered as already placed. A different item may replace the one in the slot.
    for (int i = 0; i < UPGRADE_SLOT_COUNT; ++i)
        if (m_anPosition[i] == nPosition) return pRow->nPlaced;
    // One material at a time: a second one is refused while another material slot is taken. The
    // target slot itself is skipped, so its material can be exchanged.
    if (nSlot > 0)
        for (int i = 1; i < UPGRADE_SLOT_COUNT; ++i)
            if (i != nSlot && m_anPosition[i] >= 0 && IsMaterialOf(*pRow, m_asCategory[i], m_asIndex[i]))
                return pRow->nSecond;
    return 0;
}

void CUIUpgrade::PlaceHeld(int nSlot)
{
    if (nSlot >= 0) {
        // Items held from elsewhere than the inventory are not placed, but they still reach the
        // return at the end, as does an item clicked outside the slots.
        if (g_HeldItem.m_bHolding && g_HeldItem.m_nSourceKind == HELD_INVENTORY) {
            const CItem& item = g_HeldItem.m_Item;
            const int nPosition = g_HeldItem.m_nSourceIndex;
            const int nRefusal = CheckSlot(nSlot, item, nPosition);
            if (nRefusal == 0) {
                // The slot notes where the item lives and what it was. The category and index let
                // ShowResultWhenDue notice later that something else lies at that position.
                m_anPosition[nSlot] = nPosition;
                m_asIndex[nSlot] = int16_t(GetItemIndex(item.m_ItemData.m_wCode));
                m_asCategory[nSlot] = int16_t(GetItemCategory(item.m_ItemData.m_wCode));
                if (nSlot == 0) m_byLevel = uint8_t(item.GetUpgradeLevel());
            } else if (nRefusal > 0) {
                SetStatus(MessageLine(nRefusal));
            }
        } else if (!g_HeldItem.m_bHolding) {
            ClearSlot(nSlot);
        }
    }
    // The return comes last because the code above still reads the item and its source index from
    // g_HeldItem.
    if (g_HeldItem.m_bHolding && g_pUIWndMng) g_pUIWndMng->m_Inventory.ReturnHeldItem();
}

void CUIUpgrade::OnLButtonDown(CUIWnd* /*pSender*/, int x, int y)
{
    // Slots must not change while a request runs: its outcome is applied to the positions they
    // hold.
    if (m_bBusy) return;
    if (m_nMode == UPGRADE_MODE_CLOSED) {
        Show(false);
        PlayUISound(UI_SOUND_DIALOG_CLOSED);
        return;
    }
    PlaceHeld(SlotAt(x, y));
}

void CUIUpgrade::StartUpgrade()
{
    const UpgradeModeRow* pRow = ModeRow(m_nMode);
    if (!pRow || m_bBusy || g_HeldItem.m_bPending) return;
    const CItem* pItem = InventoryItem(m_anPosition[0]);
    if (m_anPosition[0] < 0 || !pItem) {
        SetStatus(MessageLine(pRow->nNoItem));
        return;
    }
    // The level and grade come from the item as it is now, not from m_byLevel. An item without a
    // record gives -1, which no filled slot matches, so the request is refused for lack of
    // material.
    const int nNeeded = GetUpgradeMaterialIndex(m_nMode, *pItem);
    int nSlot = -1;
    // The first slot with exactly the needed index wins. A level 7 weapon of grade 50 needs stone
    // 6, so a stone 5 that CheckSlot accepted does not start the upgrade.
    for (int i = 1; i < UPGRADE_SLOT_COUNT && nSlot < 0; ++i)
        if (m_anPosition[i] >= 0 && m_asCategory[i] == ITEM_CAT_GENERAL && m_asIndex[i] == nNeeded) nSlot = i;
    if (nSlot < 0) {
        SetStatus(MessageLine(pRow->nNoMaterial));
        return;
    }
    // The state is complete before the message goes out, and clearing m_bResult keeps an earlier
    // outcome from being taken for this one. BeginItemRequest is matched by EndItemRequest in
    // EndRequest.
    m_bBusy = 1;
    m_bResult = 0;
    m_nMaterialSlot = nSlot;
    m_dwProgressStart = g_dwFrameTime;
    SetStatus(MessageLine(pRow->nStart));
    BeginItemRequest();
    const uint16_t wIndex = uint16_t(m_asIndex[0]);
    // Giving life names no material index, since only one material can do it; the two stone
    // messages carry the stone's index as well.
    if (m_nMode == UPGRADE_MODE_WEAPON && nNeeded == LIFE_MATERIAL)
        SendWeaponUpgradeMsg(m_anPosition[0], wIndex, m_anPosition[nSlot]);
    else if (m_nMode == UPGRADE_MODE_WEAPON)
        SendWeaponUpgradeStoneMsg(m_anPosition[0], wIndex, m_anPosition[nSlot], uint16_t(m_asIndex[nSlot]));
    else
        SendArmorUpgradeMsg(m_anPosition[0], wIndex, m_anPosition[nSlot], uint16_t(m_asIndex[nSlot]));
}

void CUIUpgrade::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // A release counts only on a control that is in its pressed state. The busy test also covers
    // the close button, so the player cannot close the window in the middle of a request.
    if (m_bBusy || !pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_UpgradeButton) {
        StartUpgrade();
    } else if (pSender == &m_CloseButton) {
        if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
        Show(false);
        m_nMode = UPGRADE_MODE_CLOSED;
        PlayUISound(UI_SOUND_DIALOG_CLOSED);
    }
}

void CUIUpgrade::EndRequest()
{
    EndItemRequest();
    // Reset forgets the positions and the material slot, so callers must have finished with them
    // before ending the request.
    Reset();
    Show(false);
    PlayUISound(UI_SOUND_DIALOG_CLOSED);
}

void CUIUpgrade::ShowResultWhenDue()
{
    // The elapsed time is an unsigned difference, which stays right when the clock wraps past
    // zero. A result that comes late is shown at the next drawing.
    if (!m_bResult || !m_bBusy || g_dwFrameTime - m_dwProgressStart < UPGRADE_PROGRESS_MS + 1) return;
    const UpgradeModeRow* pRow = ModeRow(m_nMode);
    CItem* pItem = InventoryItem(m_anPosition[0]);
    // The item may have left its place meanwhile: the request still ends, nothing changes.
    const bool bFound = pRow && pItem && pItem->m_ItemData.m_wCode < ITEM_CODE_NONE &&
                        GetItemIndex(pItem->m_ItemData.m_wCode) == m_asIndex[0] &&
                        GetItemCategory(pItem->m_ItemData.m_wCode) == m_asCategory[0];
    if (!bFound) {
        EndRequest();
        return;
    }
    char szName[64];
    // The name is copied now because the item may be removed below, before the chat line is
    // written.
    pItem->GetName(szName, sizeof szName, TRUE);
    char szText[UI_TEXT_SIZE];
    int n = std::snprintf(szText, sizeof szText, MessageLine(LINE_RESULT_HEAD), MessageLine(pRow->nWord));
    // snprintf returns the length it wanted, or a negative number on failure. The clamp keeps the
    // write position for the second half inside the buffer in both cases.
    n = std::clamp(n, 0, int(sizeof szText) - 1);
    const int nLevel = pItem->GetUpgradeLevel();
    const int nResult = m_byResultLevel;
    // Zero is tested first, so a level 0 weapon that comes back as 0 counts as destroyed, not
    // unchanged. For a level 7 item, 5 is a drop, 7 unchanged and 8 a success.
    const int nOutcome = nResult == 0        ? LINE_DESTROYED
                         : nResult < nLevel  ? LINE_DROPPED
                         : nResult == nLevel ? LINE_UNCHANGED
                                             : LINE_SUCCEEDED;
    std::snprintf(szText + n, sizeof szText - size_t(n), MessageLine(nOutcome), szName);
    const DWORD dwColor = nOutcome == LINE_SUCCEEDED ? COLOR_SUCCEEDED : COLOR_FAILED;
    if (nResult == 0) {
        RemoveInventoryItem(m_anPosition[0]);
    } else {
        ItemData& data = pItem->m_ItemData;
        data.m_dwCount = 0;
        // Bits 1 to 4 hold the level and bit 0 is set with it; the higher flags are kept. Level 7
        // gives 7 * 2 + 1 = 15 in the low five bits. The cap at 15 keeps a larger level from
        // spilling into bit 5.
        data.m_dwFlags = (data.m_dwFlags & ~0x1Fu) | 1u | (uint32_t(std::min(nResult, UPGRADE_MAX_LEVEL)) << 1);
    }
    ChatLineBoth(szText, dwColor);
    // The material is used up whatever the outcome, a failure or an unchanged level included. It
    // must go before EndRequest clears its position.
    if (m_nMaterialSlot > 0) RemoveInventoryItem(m_anPosition[m_nMaterialSlot]);
    EndRequest();
}

void CUIUpgrade::OnMouseMove(CUIWnd* /*pSender*/, int x, int y)
{
    m_nMouseX = x;
    m_nMouseY = y;
    // Cleared first, so leaving a slot or picking up an item drops the tooltip.
    m_pTooltipItem = nullptr;
    const int nSlot = SlotAt(x, y);
    if (nSlot < 0 || g_HeldItem.m_bHolding) return;
    const CItem* pItem = InventoryItem(m_anPosition[nSlot]);
    if (!pItem || pItem->m_ItemData.m_wCode >= ITEM_CODE_NONE) return;
    const RECT& rc = s_aSlotRects[nSlot];
    m_pTooltipItem = pItem;
    // The anchor is a vertical line through the middle of the slot, from its top to its bottom
    // edge. For slot 1 the middle is (91 + 153) / 2 = 122 from the window's left.
    m_anTooltipAnchor[0] = m_anTooltipAnchor[2] = m_rcAbsolute.left + (rc.left + rc.right) / 2;
    m_anTooltipAnchor[1] = m_rcAbsolute.top + rc.top;
    m_anTooltipAnchor[3] = m_rcAbsolute.top + rc.bottom;
}

void CUIUpgrade::Render()
{
    CUIGameWnd::Render();
    ShowResultWhenDue();
    if (!IsVisible() || !g_pGraphics) return;  // the outcome has just closed the window
    if (m_bBusy && m_pProgress) {
        const int nWidth = GetUpgradeProgressWidth(g_dwFrameTime - m_dwProgressStart);
        RECT src = {0, 0, nWidth, PROGRESS_ROWS};
        // In the first 16 ms the width truncates to 0 and nothing is drawn; at 17 ms it is 1.
        // After the full time the bar stays full until the outcome comes.
        if (nWidth >= 1) g_pGraphics->BltFast(m_rcAbsolute.left + PROGRESS_X, m_rcAbsolute.top + PROGRESS_Y, m_pProgress, &src, 1);
    }
    BeginItemIcons();
    for (int i = 0; i < UPGRADE_SLOT_COUNT; ++i) {
        if (m_anPosition[i] < 0) continue;
        const RECT& rc = s_aSlotRects[i];
        const int cx = m_rcAbsolute.left + (rc.left + rc.right) / 2, cy = m_rcAbsolute.top + (rc.top + rc.bottom) / 2;
        // An empty position while something is held is taken to mean that the slot's item is in
        // the hand, so the slot is kept and shows the held item. With an empty hand the item is
        // gone and the slot is cleared.
        if (CItem* pItem = InventoryItem(m_anPosition[i]))
            DrawItemIcon(*pItem, cx, cy, 0);
        else if (g_HeldItem.m_bHolding)
            DrawItemIcon(g_HeldItem.m_Item, cx, cy, 0);
        else
            ClearSlot(i);
    }
    EndItemIcons();
    const bool bOver = m_nMouseX >= m_rcAbsolute.left && m_nMouseX < m_rcAbsolute.right && m_nMouseY >= m_rcAbsolute.top &&
                       m_nMouseY < m_rcAbsolute.bottom;
    if (m_pTooltipItem && bOver) DescribeItemAt(const_cast<CItem*>(m_pTooltipItem), m_anTooltipAnchor, 0);
    if (m_szStatus[0] && g_dwFrameTime - m_dwStatusTime > UPGRADE_STATUS_MS) m_szStatus[0] = 0;
    if (!m_szStatus[0]) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    RECT rc = {m_rcAbsolute.left + STATUS_RECT.left, m_rcAbsolute.top + STATUS_RECT.top,
               m_rcAbsolute.left + STATUS_RECT.right, m_rcAbsolute.top + STATUS_RECT.bottom};
    DrawTextA(dc.Get(), m_szStatus, -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}
