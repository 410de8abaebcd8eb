/*
 * Runs the trade window of two players, with a grid and a gold amount for each side. Own items and
 * gold are only requested here: a press sends a message and starts an item request, and
 * RegisterItemPermit later puts the item into the own grid. While a request is pending, no further
 * item, gold or approval is sent and the close button does nothing. m_anRegistered remembers which
 * inventory position fills each own cell and has to change together with that grid. The dialogs
 * answer through plain functions, which reach the window by g_pUITrade.
 */
#include "ui/UITrade.h"

#include "net/trademessages.h"
#include "platform/window.h"
#include "shell/config/messagetable.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/FormatNumber.h"
#include "ui/UINotice.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CUITrade* g_pUITrade = nullptr;

namespace {

// The values are line numbers of the message table. The request text and the two answer lines are
// formats that receive the partner's name.
enum TradeLine {
    LINE_CLOSE = 892,
    LINE_GOLD = 893,
    LINE_PARTNER_APPROVAL = 894,
    LINE_OWN_APPROVAL = 895,
    LINE_REQUEST_TEXT = 896,
    LINE_REQUEST_TITLE = 897,
    LINE_REGISTERED = 898,
    LINE_BASIC_CONSUMABLE = 899,
    LINE_GRID_FULL = 900,
    LINE_ALREADY_REGISTERED = 901,
    LINE_APPROVED_NO_ITEM = 902,
    LINE_NO_WITHDRAWAL = 903,
    LINE_APPROVED_NO_CLOSE = 904,
    LINE_GOLD_FIXED = 905,
    LINE_GOLD_TITLE = 906,
    LINE_APPROVED_NO_GOLD = 907,
    LINE_ACCEPT_SENT = 908,
    LINE_REFUSE_SENT = 909,
    LINE_EVENT_ITEM = 910,
};
// A COLORREF keeps red in its lowest byte: 0xBAFF is red FF, green BA, blue 00, and 0x101FF is red
// FF with green and blue 01.
constexpr COLORREF GREEN = 0xFF06, ORANGE = 0xBAFF, RED = 0x101FF;
constexpr int TRADE_SOUND = 7;
// These are indexes within an item category, not whole item codes; PressOwnGrid compares them only
// after the category has matched.
constexpr int REFUSED_CONSUMABLE_INDEX = 11;
constexpr int REFUSED_GENERAL_INDEX_A = 85, REFUSED_GENERAL_INDEX_B = 86;

// The member pointer lets one constant table describe the buttons; OnCreate applies each row to
// its own window.
struct ButtonRow {
    CUIButton CUITrade::*pButton;
    int nLine, nShape;
    DWORD dwStyle;
    RECT rc;
};
constexpr DWORD TITLED = UIS_VISIBLE | UIS_TITLE | UIS_FRAMES_STACKED;
// The rectangles hold left, top, width and height. The partner's approval is transparent to the
// mouse and follows SetApprovals, while the own one can be pressed.
const ButtonRow TRADE_BUTTONS[] = {
    {&CUITrade::m_CloseButton, LINE_CLOSE, 0, TITLED, {124, 335, 108, 35}},
    {&CUITrade::m_GoldButton, LINE_GOLD, 7, UIS_VISIBLE, {189, 255, 41, 36}},
    {&CUITrade::m_PartnerApproval, LINE_PARTNER_APPROVAL, 2, TITLED | UIS_TOGGLE | UIS_MOUSE_TRANSPARENT, {54, 91, 82, 35}},
    {&CUITrade::m_OwnApproval, LINE_OWN_APPROVAL, 2, TITLED | UIS_TOGGLE, {224, 295, 82, 35}},
};

// The cell layout is filled in first, so it is in place when Create and OnCreate run. With a
// single page, the cells per page and the capacity are the same number.
void ConfigureGrid(CUIItemGrid& grid, int x, int y, CUIWnd* pParent)
{
    grid.m_nCellWidth = grid.m_nCellHeight = TRADE_CELL_SIZE;
    grid.m_nPages = 1;
    grid.m_nColumns = TRADE_GRID_COLUMNS;
    grid.m_nRows = TRADE_GRID_ROWS;
    grid.m_nCellsPerPage = TRADE_GRID_CELLS;
    grid.m_nCapacity = TRADE_GRID_CELLS;
    // Unlike the button table, this rectangle holds real right and bottom edges.
    const RECT rc = {x, y, x + TRADE_CELL_SIZE * TRADE_GRID_COLUMNS, y + TRADE_CELL_SIZE * TRADE_GRID_ROWS};
    grid.Create("", nullptr, UIS_VISIBLE, &rc, pParent);
    grid.OnCreate();
}

bool RequestPending()
{
    return g_HeldItem.m_bPending != 0;
}

// Does nothing with an empty hand, so callers need not test for a held item.
void ReturnHeldItem()
{
    if (g_pUIWndMng && g_HeldItem.m_bHolding) g_pUIWndMng->m_Inventory.ReturnHeldItem();
}

void DropSkillDrag()
{
    if (g_pUIWndMng) g_pUIWndMng->m_SkillMagic.CancelDrag();
}

// Without own values the result is 0, which makes TradeGoldInputCallback refuse every amount.
uint32_t OwnGold()
{
    const OwnCharacterValues* pValues = OwnValues();
    return pValues ? pValues->dwGold : 0;
}

// A cell's text in the window's white, centred or right-aligned in a rectangle of the window.
void DrawIn(HDC hDC, const RECT& rcWindow, RECT rc, UINT uFormat, const char* pszText)
{
    // The rectangle is a copy, so the shift does not reach the caller. With the window at (100,
    // 50), {15, 32, 173, 50} becomes {115, 82, 273, 100}.
    rc.left += rcWindow.left;
    rc.right += rcWindow.left;
    rc.top += rcWindow.top;
    rc.bottom += rcWindow.top;
    DrawTextA(hDC, pszText, -1, &rc, uFormat);
}

}  // namespace

CUITrade::CUITrade()
{
    // Free cells hold -1 because 0 would be a position FindRegistered could be asked for.
    std::fill(std::begin(m_anRegistered), std::end(m_anRegistered), -1);
    g_pUITrade = this;
}

CUITrade::~CUITrade()
{
    // The pointer is cleared only if it still names this window, so one constructed later stays
    // reachable.
    if (g_pUITrade == this) g_pUITrade = nullptr;
}

void CUITrade::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    for (const ButtonRow& row : TRADE_BUTTONS)
        (this->*row.pButton).CreateFromShape(MessageLine(row.nLine), pShapes, row.nShape, row.dwStyle, &row.rc, this);
    ConfigureGrid(m_PartnerGrid, 15, 133, this);
    ConfigureGrid(m_OwnGrid, 185, 29, this);
}

void CUITrade::SetApprovals(int bOwn, int bPartner)
{
    m_OwnApproval.m_nPressed = bOwn;
    m_PartnerApproval.m_nPressed = bPartner;
}

// Forgets the partner, the gold, the approvals and the items of both sides, but sends nothing and
// leaves the window's visibility alone. The registered positions go together with the own grid; a
// leftover one would make PressOwnGrid refuse that item in the next trade.
void CUITrade::Reset()
{
    m_dwPartnerId = 0;
    m_szPartnerName[0] = 0;
    m_dwPartnerGold = m_dwOwnGold = 0;
    std::fill(std::begin(m_anRegistered), std::end(m_anRegistered), -1);
    SetApprovals(0, 0);
    for (CUIItemGrid* pGrid : {&m_PartnerGrid, &m_OwnGrid}) {
        pGrid->ClearAll();
        pGrid->Reset();
    }
}

void CUITrade::Cancel()
{
    // The approval is withdrawn before the cancel goes out, and tested before Reset clears the
    // approval buttons.
    if (IsOwnApproved()) SendTradeConfirmMsg(0);
    Reset();
    Show(false);
    SendTradeCancelMsg();
}

int CUITrade::FindRegistered(int nInventoryIndex) const
{
    for (int i = 0; i < TRADE_GRID_CELLS; ++i)
        if (m_anRegistered[i] == nInventoryIndex) return i;
    return -1;
}

// The name given here only fills the question. The answers read m_dwPartnerId and m_szPartnerName
// when a button is pressed, so both must be set by then.
void CUITrade::ShowRequest(const char* pszName)
{
    if (!g_pUIWndMng) return;
    CUICommDlg& dlg = g_pUIWndMng->m_CommDlg;
    char szText[UI_TEXT_SIZE];
    // A null name becomes an empty string, since %s must not receive null.
    std::snprintf(szText, sizeof szText, MessageLine(LINE_REQUEST_TEXT), pszName ? pszName : "");
    dlg.Ask(MessageLine(LINE_REQUEST_TITLE), szText, TradeRequestAcceptCallback, TradeRequestRefuseCallback);
    dlg.Center();
    g_pUIWndMng->BringToFront(&dlg);
    // The UI-press flag (not the mouse's busy flag, which would stop the world frame) keeps the
    // world's clicks away while the question is open.
    SetMouseUIPress(1);
}

int CUITrade::RegisterItemPermit(int nInventoryIndex)
{
    CItem* pItem = InventoryItem(nInventoryIndex);
    if (!pItem || !HasItem(*pItem)) return 0;
    int nCell = -1;
    // The cell is searched afresh and not taken from the request. The range test protects
    // m_anRegistered, which is indexed by it below.
    if (!m_OwnGrid.FindFreeCell(&nCell, *pItem) || nCell < 0 || nCell >= TRADE_GRID_CELLS) return 0;
    m_OwnGrid.PlaceAt(pItem, nCell, 1);
    m_anRegistered[nCell] = nInventoryIndex;
    // Ends the wait that PressOwnGrid began when it sent the item.
    EndItemRequest();
    UINotice(GREEN, "%s", MessageLine(LINE_REGISTERED));
    return 1;
}

// --- drawing --------------------------------------------------------------------------------

void CUITrade::Render()
{
    // The base draws first, so the names and amounts land on top of the window.
    CUIGameWnd::Render();
    CUITextDC dc(true);
    if (!dc.Ok()) return;
    const HDC hDC = dc.Get();
    // The name field may be full without a terminator, so at most its size is copied into a zeroed
    // buffer one byte longer. sizeof does not evaluate its operand, so a missing player is
    // harmless there.
    char szOwn[sizeof g_pMyPlayer->m_szName + 1] = {};
    if (g_pMyPlayer) std::memcpy(szOwn, g_pMyPlayer->m_szName, strnlen(g_pMyPlayer->m_szName, sizeof g_pMyPlayer->m_szName));
    constexpr UINT CENTRED = DT_CENTER | DT_VCENTER | DT_SINGLELINE, RIGHT = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    DrawIn(hDC, m_rcAbsolute, {15, 32, 173, 50}, CENTRED, m_szPartnerName);
    DrawIn(hDC, m_rcAbsolute, {186, 230, 344, 248}, CENTRED, szOwn);
    DrawIn(hDC, m_rcAbsolute, {73, 62, 169, 84}, RIGHT, FormatNumber(m_dwPartnerGold).c_str());
    DrawIn(hDC, m_rcAbsolute, {243, 264, 337, 284}, RIGHT, FormatNumber(m_dwOwnGold).c_str());
}

void CUITrade::PostRender()
{
    // Both grids draw their items before a tooltip is drawn, so no item covers it.
    m_PartnerGrid.RenderItems();
    m_OwnGrid.RenderItems();
    const bool bOver = g_pUIWndMng && g_pUIWndMng->m_nMouseX >= m_rcAbsolute.left &&
                       g_pUIWndMng->m_nMouseX < m_rcAbsolute.right && g_pUIWndMng->m_nMouseY >= m_rcAbsolute.top &&
                       g_pUIWndMng->m_nMouseY < m_rcAbsolute.bottom;
    if (!bOver) return;
    for (CUIItemGrid* pGrid : {&m_PartnerGrid, &m_OwnGrid})
        if (pGrid->m_pHovered && pGrid->m_nState == 0) pGrid->RenderTooltip(0);
}

void CUITrade::OnMoved(CUIWnd* /*pSender*/, int x, int y)
{
    m_PartnerGrid.OnMoved(this, x, y);
    m_OwnGrid.OnMoved(this, x, y);
}

void CUITrade::OnMouseMove(CUIWnd* /*pSender*/, int x, int y)
{
    m_PartnerGrid.OnMouseMove(this, x, y);
    m_OwnGrid.OnMouseMove(this, x, y);
}

// --- mouse ----------------------------------------------------------------------------------

void CUITrade::PressOwnGrid()
{
    // A press with an empty hand is taken as an attempt to take an item back, which is refused.
    if (!g_HeldItem.m_bHolding) {
        UINotice(ORANGE, "%s", MessageLine(LINE_NO_WITHDRAWAL));
        return;
    }
    // Only inventory items can be offered. A worn item goes back to its place; one from another
    // source stays in the hand.
    if (g_HeldItem.m_nSourceKind != HELD_INVENTORY) {
        if (g_HeldItem.m_nSourceKind == HELD_EQUIPMENT) ReturnHeldItem();
        return;
    }
    const uint16_t wCode = g_HeldItem.m_Item.m_ItemData.m_wCode;
    const int nCategory = GetItemCategory(wCode), nIndex = GetItemIndex(wCode);
    const int nPosition = g_HeldItem.m_nSourceIndex;
    int nLine = -1;
    COLORREF crLine = GREEN;
    int nCell = -1;
    // The first matching refusal wins. The search for a free cell comes last, so nCell is set once
    // the other tests have passed.
    if (IsOwnApproved()) {
        nLine = LINE_APPROVED_NO_ITEM;
    } else if (nCategory == ITEM_CAT_CONSUMABLE && nIndex == REFUSED_CONSUMABLE_INDEX) {
        nLine = LINE_BASIC_CONSUMABLE;
        crLine = ORANGE;
    } else if (nCategory == ITEM_CAT_GENERAL && (nIndex == REFUSED_GENERAL_INDEX_A || nIndex == REFUSED_GENERAL_INDEX_B)) {
        nLine = LINE_EVENT_ITEM;
        crLine = ORANGE;
    } else if (FindRegistered(nPosition) >= 0) {
        nLine = LINE_ALREADY_REGISTERED;
    } else if (!m_OwnGrid.FindFreeCell(&nCell, g_HeldItem.m_Item)) {
        nLine = LINE_GRID_FULL;
    }
    if (nLine >= 0) {
        ReturnHeldItem();
        UINotice(crLine, "%s", MessageLine(nLine));
        return;
    }
    // With a request pending the item stays in the hand, whereas the refusals above put it back.
    if (RequestPending()) return;
    // The message names the cell and the inventory position, and the item itself returns to the
    // inventory; its cell stays empty until RegisterItemPermit.
    SendTradeItemRegisterMsg(nCell, nPosition);
    ReturnHeldItem();
    BeginItemRequest();
}

void CUITrade::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    DropSkillDrag();
    if (pSender == &m_OwnApproval) {
        ReturnHeldItem();
        // The current answer of IsOwnApproved is sent, not its opposite.
        if (!RequestPending()) SendTradeConfirmMsg(IsOwnApproved() ? 1 : 0);
        return;
    }
    // The right and bottom edges lie outside the grid. A press elsewhere leaves a held item in the
    // hand.
    const RECT& rc = m_OwnGrid.m_rcGrid;
    if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) PressOwnGrid();
}

// An approved or pending trade cannot be closed from the button. Cancel has neither barrier: it
// withdraws the approval and closes at once.
void CUITrade::PressClose()
{
    if (IsOwnApproved()) {
        UINotice(GREEN, "%s", MessageLine(LINE_APPROVED_NO_CLOSE));
        return;
    }
    if (RequestPending()) return;
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    Reset();
    Show(false);
    PlayUISound(TRADE_SOUND);
    SendTradeCancelMsg();
    SetMouseUIPress(0);
}

void CUITrade::PressGold()
{
    // Gold can be entered once per trade: a nonzero amount blocks the dialog until Reset sets it
    // to 0.
    if (m_dwOwnGold) {
        UINotice(RED, "%s", MessageLine(LINE_GOLD_FIXED));
        return;
    }
    if (IsOwnApproved()) {
        UINotice(GREEN, "%s", MessageLine(LINE_APPROVED_NO_GOLD));
        return;
    }
    if (RequestPending() || !g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    CUIInputDlg& dlg = root.m_InputDlg;
    // The input dialog belongs to the root, so its callbacks are set and its text emptied at each
    // opening.
    dlg.SetCallbacks(TradeGoldInputCallback, MoneyDialogCancelCallback);
    dlg.OpenOver(this, MessageLine(LINE_GOLD_TITLE));
    dlg.m_Edit.m_bDraw = 1;
    dlg.m_Edit.Activate();
    dlg.m_Edit.SetText("");
}

void CUITrade::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // Both answers are taken before the held item and the skill drag are dropped, so those calls
    // cannot change which button acts.
    const bool bClose = pSender == &m_CloseButton && m_CloseButton.m_nPressed == 1;
    const bool bGold = pSender == &m_GoldButton && m_GoldButton.m_nPressed == 1;
    if (!bClose && !bGold) return;
    ReturnHeldItem();
    DropSkillDrag();
    if (bClose)
        PressClose();
    else
        PressGold();
}

// --- callbacks ------------------------------------------------------------------------------

uint32_t ParseTradeGold(const char* pszText)
{
    if (!pszText) return 0;
    char* pEnd = nullptr;
    // Digits up to the first other character count: "12abc" gives 12 and "abc" gives 0. A number
    // too large for strtoll comes back as the largest long long and is then cut to TRADE_GOLD_MAX.
    const long long n = std::strtoll(pszText, &pEnd, 10);
    if (n <= 0) return 0;
    return n > (long long)TRADE_GOLD_MAX ? TRADE_GOLD_MAX : uint32_t(n);
}

// The partner's id and name are kept for the trade that follows; a refusal clears them with Reset.
void TradeRequestAcceptCallback()
{
    if (!g_pUIWndMng || !g_pUITrade) return;
    g_pUIWndMng->m_CommDlg.Show(false);
    SendTradeAcceptMsg(g_pUITrade->m_dwPartnerId);
    UINotice(GREEN, MessageLine(LINE_ACCEPT_SENT), g_pUITrade->m_szPartnerName);
}

void TradeRequestRefuseCallback()
{
    if (!g_pUIWndMng || !g_pUITrade) return;
    g_pUIWndMng->m_CommDlg.Show(false);
    SendTradeRefuseMsg(g_pUITrade->m_dwPartnerId, 0);
    // The notice needs the partner's name, so it comes before Reset empties it.
    UINotice(GREEN, MessageLine(LINE_REFUSE_SENT), g_pUITrade->m_szPartnerName);
    g_pUITrade->Reset();
    SetMouseUIPress(0);
}

void TradeGoldInputCallback()
{
    if (!g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    CUIInputDlg& dlg = root.m_InputDlg;
    char szText[UIEDIT_TEXT_MAX];
    dlg.GetText(szText, sizeof szText);
    const uint32_t dwAmount = ParseTradeGold(szText);
    // Nothing, a zero or more than the own gold: the dialog stays open without a word.
    if (!dwAmount || OwnGold() < dwAmount) return;
    dlg.Show(false);
    root.ResetPointers();
    root.m_bInputDlgOpen = 0;
    // The keyboard goes back to the main window once the edit line is done with.
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
    dlg.m_Edit.SetText("");
    // The dialog has closed by now, so with a request pending the amount is dropped. When it is
    // sent, m_dwOwnGold is not changed here.
    if (RequestPending()) return;
    BeginItemRequest();
    SendTradeGoldRegisterMsg(dwAmount);
}
