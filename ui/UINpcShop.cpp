/*
 * Runs the window that trades with the NPC whose dialog is open: it shows the NPC's goods page by
 * page, prices an item for buying or selling, and turns clicks into requests to the server. A
 * press on the grid copies the item into m_Selected and puts up a modal question; the callback
 * handed to Ask then sends the message or takes the question down. An item held from the inventory
 * means a sale, an empty hand a purchase. The callbacks are plain functions, so they reach the
 * window through g_pUINpcShop, and the NPC's id and table entry through the window manager's NPC
 * dialog.
 */
#include "ui/UINpcDlg.h"

#include "net/shopmessages.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIWndMng.h"
#include "world/items/Item.h"
#include "world/items/ItemTable.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OwnCharacterValues.h"

#include <algorithm>
#include <cstring>

CUINpcShop* g_pUINpcShop = nullptr;

namespace {

constexpr DWORD CLOSE_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
// Without UIS_VISIBLE, unlike the close button: SetupPages shows the tabs that the NPC uses.
constexpr DWORD TAB_STYLE = UIS_TOOLTIP | UIS_KEEP_PRESSED;
constexpr int LINE_CONFIRM_TITLE = 844, LINE_CLOSE = 845;
constexpr int LINE_NOT_FOR_SALE_WEAPON = 846, LINE_NOT_FOR_SALE_ARMOUR = 847, LINE_NOT_FOR_SALE_BASIC = 848;
constexpr int LINE_NOT_FOR_SALE_LIFE = 849;
constexpr int LINE_SELL_STACK = 850, LINE_SELL_BOUNTY = 851, LINE_SELL_SPECIAL = 852, LINE_SELL = 853;
constexpr int LINE_BUY_STACK = 854, LINE_BUY = 855;
constexpr int LINE_NO_ROOM = 856, LINE_NO_GOLD = 857;
// Page kind k uses button shape 9 + k, so the eight kinds take shapes 9 to 16.
constexpr int FIRST_TAB_SHAPE = 9;
constexpr int TAB_X = 18, TAB_STEP = 41, TAB_Y = 28;
constexpr int BOUNTY_KIND = 2;
constexpr int LIFE_FLAG = 1;
constexpr int SHOP_FULL_PRICE = 0x10;  // description flag: the whole price

// Items the shop never buys, by category.
constexpr int REFUSED_WEAPONS[] = {109, 785, 895};
constexpr int REFUSED_ARMOUR[] = {183, 245, 307, 516, 578, 702, 758, 814, 840};

// The categories whose price counts per piece; elsewhere the count plays no part in the price.
bool IsStack(uint16_t wCode)
{
    const int nCategory = GetItemCategory(wCode);
    return nCategory == ITEM_CAT_GENERAL || nCategory == ITEM_CAT_CONSUMABLE;
}

template <size_t N> bool Among(const int (&list)[N], int n) { return std::find(list, list + N, n) != list + N; }

// The special record's kind byte (the byte after its name, as the description reads it).
int SpecialKind(const CItem& item)
{
    // Without a table or a record the kind is -1, which equals no real kind byte, so the caller
    // keeps its ordinary price.
    const uint8_t* p = g_pItemTable ? g_pItemTable->GetRecordOfCode(item.m_ItemData.m_wCode) : nullptr;
    return p ? p[RawBody::KIND] : -1;
}

// A message line with its "%d" replaced by the number (the table's text is never a format).
std::string WithNumber(int nLine, int64_t nValue)
{
    // Only the first "%d" is replaced, and a line without one comes back unchanged. std::to_string
    // prints all 64 bits of a price, which "%d" itself would not.
    std::string text = MessageLine(nLine);
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(nValue));
    return text;
}

// Turns the table's code and count pairs into items the grid can draw, in table order. A null
// entry or a page out of range gives an empty list, so ShowPage then shows an empty grid.
std::vector<CItem> PageItems(const NpcTableEntry* pEntry, int nPage)
{
    std::vector<CItem> items;
    if (!pEntry || nPage < 0 || nPage >= NPC_SHOP_PAGES) return items;
    const std::vector<NpcShopItem>& page = pEntry->ShopPages[size_t(nPage)];
    // The grid holds 80 items; a longer page shows its first 80.
    for (size_t i = 0; i < page.size() && i < size_t(NPC_SHOP_ITEMS); ++i) {
        ItemData d;
        d.Reset();
        d.m_wCode = page[i].wCode;
        d.m_dwCount = page[i].bCount;
        items.emplace_back(d);
    }
    return items;
}

CUIInventory* Inventory() { return g_pUIWndMng ? &g_pUIWndMng->m_Inventory : nullptr; }

}  // namespace

// The quarter is rounded down before the count multiplies it: a stack of 10 at price 103 pays 25 *
// 10 = 250, not 257, and a piece priced below 4 pays nothing. pnLine may be null when the caller
// wants no message line.
int64_t GetNpcSalePrice(const CItem& item, int* pnLine)
{
    const uint16_t wCode = item.m_ItemData.m_wCode;
    const int64_t nQuarter = int64_t(item.GetPrice()) / 4;
    int nLine = LINE_SELL;
    int64_t nPrice = nQuarter;
    if (IsStack(wCode)) {
        nLine = LINE_SELL_STACK;
        nPrice = nQuarter * int64_t(item.m_ItemData.m_dwCount);
    } else if (GetItemCategory(wCode) == ITEM_CAT_SPECIAL) {
        nLine = LINE_SELL_SPECIAL;
        if (SpecialKind(item) == BOUNTY_KIND) {
            nLine = LINE_SELL_BOUNTY;
            nPrice = item.m_ItemData.m_dwFlags;  // the bounty the description shows
        }
    }
    if (pnLine) *pnLine = nLine;
    return nPrice;
}

int64_t GetNpcBuyPrice(const CItem& item)
{
    // Widened before the multiplication: 1000 pieces at 3,000,000 make 3,000,000,000, more than a
    // signed 32-bit number holds.
    const int64_t nPrice = item.GetPrice();
    return IsStack(item.m_ItemData.m_wCode) ? nPrice * int64_t(item.m_ItemData.m_dwCount) : nPrice;
}

// Indices count within their category, so each list is tested together with the category. The
// first match decides the line; 0 is no refusal line, which lets the caller use the result as a
// condition.
int GetNpcSaleRefusal(const CItem& item)
{
    const uint16_t wCode = item.m_ItemData.m_wCode;
    const int nCategory = GetItemCategory(wCode), nIndex = GetItemIndex(wCode);
    if (nCategory == ITEM_CAT_WEAPON && Among(REFUSED_WEAPONS, nIndex)) return LINE_NOT_FOR_SALE_WEAPON;
    if (nCategory == ITEM_CAT_ARMOUR && Among(REFUSED_ARMOUR, nIndex)) return LINE_NOT_FOR_SALE_ARMOUR;
    if ((nCategory == ITEM_CAT_CONSUMABLE && nIndex == 11) || (nCategory == ITEM_CAT_GENERAL && (nIndex == 85 || nIndex == 86)))
        return LINE_NOT_FOR_SALE_BASIC;
    if (item.m_ItemData.m_dwFlags & LIFE_FLAG) return LINE_NOT_FOR_SALE_LIFE;
    return 0;
}

// --- the window -------------------------------------------------------------------------------

CUINpcShop::CUINpcShop() { g_pUINpcShop = this; }

CUINpcShop::~CUINpcShop()
{
    // Compared first, so that destroying an older window does not clear the pointer a newer one
    // has set.
    if (g_pUINpcShop == this) g_pUINpcShop = nullptr;
}

void CUINpcShop::OnCreate()
{
    CUIGameWnd::OnCreate();
    const RECT rc = {0, 0, 0, 0};
    m_ConfirmDlg.Create(MessageLine(LINE_CONFIRM_TITLE), "commdlg.inf", 0x24, &rc, nullptr);
    // These callbacks are placeholders in effect: Ask sets both anew for each question.
    m_ConfirmDlg.CreateButtons(NpcShopBuyCallback, NpcShopCancelCallback);
    m_ConfirmDlg.Show(false);
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    const RECT rcClose = {91, 402, 108, 35};
    m_CloseButton.CreateFromShape(MessageLine(LINE_CLOSE), pShapes, 0, CLOSE_STYLE, &rcClose, this);
    m_Grid.m_nCellWidth = 32;
    m_Grid.m_nCellHeight = 33;
    m_Grid.m_nPages = 1;
    m_Grid.m_nRows = NPC_SHOP_ROWS;
    m_Grid.m_nColumns = NPC_SHOP_COLUMNS;
    m_Grid.m_nCellsPerPage = NPC_SHOP_ITEMS;
    m_Grid.m_nCapacity = NPC_SHOP_ITEMS;
    // This rectangle holds right and bottom edges, while those of the close button and the tabs
    // hold width and height. Eight columns of 32 and ten rows of 33 end at x 273 and y 401, just
    // above the close button at 402.
    const RECT rcGrid = {17, 71, 17 + 32 * NPC_SHOP_COLUMNS, 71 + 33 * NPC_SHOP_ROWS};
    m_Grid.Create("", nullptr, UIS_VISIBLE, &rcGrid, this);
    m_Grid.OnCreate();
    for (int k = 0; k < NPC_SHOP_PAGE_KINDS; ++k) {
        const RECT rcTab = {TAB_X + TAB_STEP * k, TAB_Y, 41, 36};
        m_aTabs[k].CreateFromShape("", pShapes, FIRST_TAB_SHAPE + k, TAB_STYLE, &rcTab, this);
    }
}

// Looked up at each call and not stored, because the map's table may be reloaded while the shop is
// open. Callers must handle null.
const NpcTableEntry* CUINpcShop::Entry() const
{
    return g_pUIWndMng ? g_pUIWndMng->m_NpcDlg.GetEntry() : nullptr;
}

// Does not set m_nPage. Callers keep it in step themselves, since a purchase sends m_nPage to the
// server.
void CUINpcShop::ShowPage(int nPage)
{
    m_Grid.ClearAll();
    m_Grid.Reset();
    std::vector<CItem> items = PageItems(Entry(), nPage);
    m_Grid.Fill(int(items.size()), items.data());
}

// m_anPageMap leads from a tab's kind to the page it opens. With page values 3, 0, -1, tab 3 opens
// page 0 at x offset 18 and tab 0 opens page 1 at 59; the other tabs stay hidden with -1.
void CUINpcShop::SetupPages()
{
    m_nPage = 0;
    m_nPagesShown = 0;
    for (int k = 0; k < NPC_SHOP_PAGE_KINDS; ++k) {
        m_aTabs[k].Show(false);
        m_aTabs[k].SetTitle("");
        m_aTabs[k].m_nPressed = 0;
        m_anPageMap[k] = -1;
    }
    const NpcTableEntry* pEntry = Entry();
    if (!pEntry) return;
    for (int i = 0; i < NPC_SHOP_PAGES; ++i) {
        const int k = pEntry->acPageValues[i];
        // -1 ends the pages; a kind outside the eight is no page either.
        if (k < 0 || k >= NPC_SHOP_PAGE_KINDS) break;
        m_anPageMap[k] = i;
        m_aTabs[k].SetTitle(MessageLine(NPC_SHOP_TAB_LINE + k));
        m_aTabs[k].Show(true);
        // Placed by page order i, not by kind k, so the shown tabs stand side by side without
        // gaps.
        m_aTabs[k].MoveTo(m_rcAbsolute.left + TAB_X + TAB_STEP * i, m_rcAbsolute.top + TAB_Y, 0);
        if (i == 0) m_aTabs[k].m_nPressed = 1;
        ++m_nPagesShown;
    }
}

void CUINpcShop::Open()
{
    Show(true);
    // Gives the grid the window's present corner before it is filled and clicked.
    m_Grid.OnMoved(this, m_rcAbsolute.left, m_rcAbsolute.top);
    ShowPage(0);
    SetupPages();
    PlayUISound(UI_SOUND_OPEN);
    ShowInventoryBeside();
}

void CUINpcShop::Close()
{
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    m_Grid.ClearAll();
    m_Grid.Reset();
    Show(false);
    PlayUISound(UI_SOUND_OPEN);
}

void CUINpcShop::OnMoved(CUIWnd* pSender, int x, int y) { m_Grid.OnMoved(pSender ? pSender : this, x, y); }

void CUINpcShop::OnMouseMove(CUIWnd* /*pSender*/, int x, int y) { m_Grid.OnMouseMove(this, x, y); }

void CUINpcShop::PostRender()
{
    // Only the depth buffer is cleared, to the farthest value, so that the window already drawn
    // cannot hide the items.
    if (IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr)
        pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_Grid.RenderItems();
    const bool bOverShop = m_nLastMouseX >= m_rcAbsolute.left && m_nLastMouseX < m_rcAbsolute.right &&
                           m_nLastMouseY >= m_rcAbsolute.top && m_nLastMouseY < m_rcAbsolute.bottom;
    if (!m_Grid.m_nState && bOverShop) m_Grid.RenderTooltip(SHOP_FULL_PRICE);
}

// One dialog serves questions and refusals alike. Calling this while it is already up replaces its
// text and callbacks, which NpcShopBuyCallback uses to report missing gold or room.
void CUINpcShop::Ask(const std::string& text, UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    m_ConfirmDlg.SetText(text.c_str());
    m_ConfirmDlg.SetCallbacks(pfnOk, pfnCancel);
    m_ConfirmDlg.CenterOn(this);
    m_ConfirmDlg.Show(true);
    if (g_pUIWndMng) {
        g_pUIWndMng->BringToFront(&m_ConfirmDlg);
        g_pUIWndMng->SetModal(&m_ConfirmDlg);
    }
}

// The same code may be offered in different counts, so both must match; the first match wins. The
// search stops at 80 entries like PageItems, so it finds nothing that the grid could not show.
int CUINpcShop::FindOnPage(const CItem& item) const
{
    const NpcTableEntry* pEntry = Entry();
    if (!pEntry || m_nPage < 0 || m_nPage >= NPC_SHOP_PAGES) return -1;
    const std::vector<NpcShopItem>& page = pEntry->ShopPages[size_t(m_nPage)];
    for (size_t i = 0; i < page.size() && i < size_t(NPC_SHOP_ITEMS); ++i)
        if (page[i].wCode == item.m_ItemData.m_wCode && page[i].bCount == item.m_ItemData.m_dwCount) return int(i);
    return -1;
}

void CUINpcShop::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (pSender == &m_Grid) {
        if (g_HeldItem.m_bHolding && g_HeldItem.m_nSourceKind == HELD_INVENTORY) {
            // The copy is for the price and the text; the item itself stays held, and
            // NpcShopSellCallback sends the held item's source index.
            m_Selected.Assign(g_HeldItem.m_Item);
            m_Selected.m_ItemData = g_HeldItem.m_Item.m_ItemData;
            if (const int nRefusal = GetNpcSaleRefusal(m_Selected)) {
                // Both answers to a refusal do the same: close the dialog and put the item back.
                Ask(MessageLine(nRefusal), NpcShopCloseDialogCallback, NpcShopCloseDialogCallback);
            } else {
                int nLine = LINE_SELL;
                const int64_t nPrice = GetNpcSalePrice(m_Selected, &nLine);
                Ask(WithNumber(nLine, nPrice), NpcShopSellCallback, NpcShopCloseDialogCallback);
            }
        } else if (g_HeldItem.m_bHolding) {
            // An item held from elsewhere than the inventory is not for sale here and just goes
            // back.
            if (CUIInventory* pInventory = Inventory()) pInventory->ReturnHeldItem();
        } else if (m_Grid.Pick(x, y) >= 0) {
            m_Selected.Assign(m_Grid.m_PickedItem);
            m_Selected.m_ItemData = m_Grid.m_PickedItem.m_ItemData;
            const int nLine = IsStack(m_Selected.m_ItemData.m_wCode) ? LINE_BUY_STACK : LINE_BUY;
            // A refused purchase has no held item to return, so its cancel callback resets the
            // grid instead.
            Ask(WithNumber(nLine, GetNpcBuyPrice(m_Selected)), NpcShopBuyCallback, NpcShopCancelCallback);
        }
    }
    for (int k = 0; k < NPC_SHOP_PAGE_KINDS; ++k) {
        // A tab mapped to -1 opens no page, so a press on it is ignored.
        if (pSender != &m_aTabs[k] || m_anPageMap[k] < 0) continue;
        for (CUIButton& tab : m_aTabs) tab.m_nPressed = 0;
        m_aTabs[k].m_nPressed = 1;
        m_nPage = m_anPageMap[k];
        ShowPage(m_nPage);
        PlayUISound(UI_SOUND_OPEN);
    }
}

void CUINpcShop::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    if (g_HeldItem.m_bHolding)
        if (CUIInventory* pInventory = Inventory()) pInventory->ReturnHeldItem();
    if (pSender == &m_CloseButton && m_CloseButton.m_nPressed == 1) Close();
}

// --- the shop's answers -----------------------------------------------------------------------

namespace {

void HideShopQuestion()
{
    if (!g_pUINpcShop) return;
    g_pUINpcShop->m_ConfirmDlg.Show(false);
    if (g_pUIWndMng) g_pUIWndMng->ResetPointers();
}

}  // namespace

// Gold is checked before room, so a player short of both hears about the gold. FindFreeCell also
// yields the inventory cell that the request names as the destination.
void NpcShopBuyCallback()
{
    CUINpcShop* pShop = g_pUINpcShop;
    CUIInventory* pInventory = Inventory();
    const OwnCharacterValues* pValues = OwnValues();
    if (!pShop || !pInventory || !pValues) return;
    const CItem& item = pShop->m_Selected;
    int nLine = 0;
    int nIndex = -1;
    if (int64_t(pValues->dwGold) < GetNpcBuyPrice(item))
        nLine = LINE_NO_GOLD;
    else if (!pInventory->FindFreeCell(&nIndex, item))
        nLine = LINE_NO_ROOM;
    if (nLine) {
        pShop->Ask(MessageLine(nLine), NpcShopCloseDialogCallback, NpcShopCloseDialogCallback);
        return;
    }
    // Searched again at the answer, since the table may have changed while the question stood; an
    // item no longer there sends nothing.
    const int nOnPage = pShop->FindOnPage(item);
    // The question waits with its request; the permit closes it.
    if (nOnPage < 0 || g_HeldItem.m_bPending || !g_pUIWndMng) return;
    BeginItemRequest();
    SendCommonItemBuyMsg(g_pUIWndMng->m_NpcDlg.m_dwNpcId, pShop->m_nPage, nOnPage, nIndex);
}

void NpcShopSellCallback()
{
    // m_bPending keeps a second answer from sending another request while one is still waiting.
    if (!g_HeldItem.m_bHolding || g_HeldItem.m_nSourceIndex < 0 || g_HeldItem.m_bPending || !g_pUIWndMng) return;
    BeginItemRequest();
    SendItemSellMsg(g_pUIWndMng->m_NpcDlg.m_dwNpcId, g_HeldItem.m_nSourceIndex);
}

// Ends a purchase question; NpcShopCloseDialogCallback ends sales and refusals, where an item may
// still be held.
void NpcShopCancelCallback()
{
    HideShopQuestion();
    if (g_pUINpcShop) g_pUINpcShop->m_Grid.Reset();
}

void NpcShopCloseDialogCallback()
{
    HideShopQuestion();
    if (g_HeldItem.m_bHolding)
        if (CUIInventory* pInventory = Inventory()) pInventory->ReturnHeldItem();
}

// The dialog argument is there to fit NpcMenuAction; the shop finds its NPC through Entry.
void OpenNpcShop(CUINpcDlg& /*dlg*/)
{
    if (g_pUINpcShop) g_pUINpcShop->Open();
}
