/*
 * Runs the dialog in which a player sets up a chat room or a trade room. Open resets the fields
 * and shows the last used page, and SetPage swaps the skin and moves the shared controls between
 * the two layouts. Create goes through Validate, which copies the edits into the members, then
 * SendRequest, which sends them and sets m_bPending to hold back further input. The reply comes in
 * through PermitChatRoom or PermitTradeRoom, where zero means success and the room window is built
 * from those same members, so they must stay unchanged until then.
 */
#include "ui/UICreateRoom.h"

#include "net/roommessages.h"
#include "platform/cp949.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/UIFont.h"
#include "shell/hud/MessageBox.h"
#include "ui/HeldItem.h"
#include "ui/UIChatRoom.h"
#include "ui/UIRoomMng.h"
#include "ui/UIWndMng.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Played on opening as well as on closing.
constexpr int DIALOG_CLOSE_SOUND = 54;
constexpr COLORREF CREATE_REFUSAL_COLOR = 0x0101FF;
constexpr COLORREF CREATE_BUSY_COLOR = 0x0006FF;
constexpr COLORREF LABEL_GREY = 0xA0A0A0;
constexpr int TITLE_EDIT_BYTES = 48;
constexpr int PASSWORD_DIGITS = 4;

// Per page: skin, title line, Create, Cancel and title-edit places, the capacity buttons.
struct CreatePage {
    const char* pszSkin;
    int nTitleLine;
    POINT create, cancel, titleEdit;
    POINT capacity[ROOM_CAPACITY_BUTTONS];
};
// Indexed by page number, so the rows must stay in the order of ROOM_PAGE_CHAT and
// ROOM_PAGE_TRADE. The points are offsets from the window's top-left corner.
const CreatePage PAGES[2] = {
    {"./UI/createchatroom.inf", 1293, {34, 231}, {145, 231}, {108, 104}, {{115, 147}, {155, 147}, {198, 147}, {248, 147}}},
    {"./UI/createshoproom.inf", 1294, {34, 249}, {145, 249}, {113, 69}, {{105, 228}, {147, 228}, {190, 228}, {240, 228}}},
};
constexpr POINT PASSWORD_EDIT_POS = {108, 182};
constexpr POINT PAGE_BUTTON_POS[2] = {{20, 30}, {140, 30}};

CUIWndMng* Root() { return g_pUIWndMng; }

const CUIMesh* ButtonShapes() { return Root() ? &Root()->m_ButtonShapes.m_Mesh : nullptr; }

void BothChannels(const char* pszText, COLORREF cr)
{
    if (Root()) Root()->m_SysChat.AddBoth(pszText, cr);
}

void FocusMain()
{
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
}

void PlayDialogSound()
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(DIALOG_CLOSE_SOUND);
}



// Rooms open only where there is no combat: the current map's record says so.
bool IsTownHere()
{
    // Without a configuration, a terrain or a record for the map the place counts as town; only a
    // record that allows combat refuses the room.
    if (!g_pConfig || !g_pTerrain) return true;
    const MapInfo* pInfo = g_pConfig->GetMapInfo(g_pTerrain->m_bRegion, g_pTerrain->m_bMap);
    return !pInfo || pInfo->byCombatAllowed == 0;
}

// The price dialog takes plain functions without an object, so these two find the dialog again
// through the window manager.
void OnPriceOk()
{
    if (Root()) Root()->m_CreateRoom.PriceConfirmed();
}
void OnPriceCancel()
{
    if (Root()) Root()->m_CreateRoom.PriceCancelled();
}

std::string OwnName()
{
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly.
    return g_pMyPlayer ? std::string(g_pMyPlayer->m_szName, strnlen(g_pMyPlayer->m_szName, sizeof g_pMyPlayer->m_szName))
                       : std::string();
}

void DrawLine(HDC hDC, int x, int y, const char* pszText, COLORREF cr)
{
    SetTextColor(hDC, cr);
    TextOutA(hDC, x, y, pszText, int(std::strlen(pszText)));
}

// The capacity line "<label>  2명      4명 ...": the label at x, each "N명" ending just before its
// button, as the line's blanks place them in the font the positions were made for; a font with
// narrower blanks would otherwise slide the numbers under the buttons.
void DrawCapacityLine(HDC hDC, int x, int y, const char* pszText, const CUIButton (&buttons)[ROOM_CAPACITY_BUTTONS])
{
    // Two or more blanks separate pieces while a single blank stays inside one: "Seats  2  4  6
    // 8" gives five pieces, the label and one for each button.
    std::vector<std::string> pieces;
    const std::string text = pszText;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("  ", at);
        if (end == std::string::npos) end = text.size();
        pieces.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(' ', end);
        if (at == std::string::npos) break;
    }
    // A message line with another number of pieces can't be matched to the buttons, so it is drawn
    // whole as it stands.
    if (pieces.size() != 1 + ROOM_CAPACITY_BUTTONS) {
        DrawLine(hDC, x, y, pszText, 0xFFFFFF);
        return;
    }
    DrawLine(hDC, x, y, pieces[0].c_str(), 0xFFFFFF);
    for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i) {
        SIZE size{};
        const std::string& piece = pieces[size_t(i) + 1];
        GetTextExtentPoint32A(hDC, piece.c_str(), int(piece.size()), &size);
        // Right-aligned with a gap of 2 pixels: a button at x 115 and a piece 20 wide put the text
        // at 93.
        DrawLine(hDC, buttons[i].m_rcAbsolute.left - 2 - size.cx, y, piece.c_str(), 0xFFFFFF);
    }
}

}  // namespace

// An offset from the window's corner; the grid is handed the window's position each time it is
// drawn or hit-tested.
CUICreateRoom::CUICreateRoom() { m_Grid.SetOrigin(15, 93); }

void CUICreateRoom::OnCreate()
{
    CUIGameWnd::OnCreate();
    // These rectangles hold x, y, width and height, not four edges. The places are those of the
    // chat page; SetPage moves the controls when the page changes.
    const RECT rcCreate{34, 231, 81, 28}, rcCancel{145, 231, 81, 28};
    m_CreateButton.CreateFromShape("\xB0\xB3\xBC\xB3", ButtonShapes(), 68, 0x822, &rcCreate, this);  // 개설
    m_CancelButton.CreateFromShape(MessageLine(502), ButtonShapes(), 68, 0x822, &rcCancel, this);
    const RECT rcChat{PAGE_BUTTON_POS[0].x, PAGE_BUTTON_POS[0].y, 81, 28};
    const RECT rcTrade{PAGE_BUTTON_POS[1].x, PAGE_BUTTON_POS[1].y, 81, 28};
    m_ChatPageButton.CreateFromShape(MessageLine(1293), ButtonShapes(), 68, 0x822, &rcChat, this);
    m_TradePageButton.CreateFromShape(MessageLine(1294), ButtonShapes(), 68, 0x822, &rcTrade, this);
    const RECT rcCheck{m_PrivatePos.x, m_PrivatePos.y, 13, 12};
    m_PrivateCheck.CreateFromShape("", ButtonShapes(), 63, 0x102, &rcCheck, this);
    for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i) {
        const RECT rc{m_aCapacityPos[i].x, m_aCapacityPos[i].y, 13, 12};
        m_aCapacityButtons[i].CreateFromShape("", ButtonShapes(), 63, 0x102, &rc, this);
    }
    const RECT rcTitle{108, 104, 150, 16};
    m_TitleEdit.Create("", "none.dat", UIS_VISIBLE, &rcTitle, this, 0x50000080 | UIEDIT_NO_HISTORY);
    const RECT rcPassword{PASSWORD_EDIT_POS.x, PASSWORD_EDIT_POS.y, 60, 16};
    m_PasswordEdit.Create("", "none.dat", UIS_VISIBLE, &rcPassword, this, 0x50000080 | 0x20 | 0x2000 | UIEDIT_NO_HISTORY);
    // The limit holds for what the user types or pastes, not for text set by the program, so
    // Validate still bounds its own copies.
    if (const HWND h = m_TitleEdit.GetEditWindow()) SendMessage(h, 0x00C5 /*EM_LIMITTEXT*/, TITLE_EDIT_BYTES, 0);
    if (const HWND h = m_PasswordEdit.GetEditWindow()) SendMessage(h, 0x00C5 /*EM_LIMITTEXT*/, PASSWORD_DIGITS, 0);
}

void CUICreateRoom::Open()
{
    if (!Root()) return;
    if (!Root()->IsIdle()) {
        BothChannels(MessageLine(1295), CREATE_BUSY_COLOR);
        return;
    }
    if (g_HeldItem.m_bHolding) Root()->m_Inventory.ReturnHeldItem();
    // Only the first opening picks a page; later ones keep the page last used, since Reset leaves
    // m_nPage alone.
    if (m_nPage == ROOM_PAGE_NONE) SetPage(ROOM_PAGE_CHAT);
    Reset();
    // SetPage brings up the inventory only when the page changes in a visible window, so reopening
    // on the trade page has to do it here.
    if (m_nPage == ROOM_PAGE_TRADE) Root()->m_Inventory.Show(true);
    Show(true);
    Root()->m_pFocused = this;
    Root()->BringToFront(this);
    if (g_pMouse) {
        g_pMouse->m_byUIPress = 1;
        g_pMouse->SetShape(0);
    }
    PlayDialogSound();
}

// Returns the entries to their defaults and drops the registered goods, an unfinished price edit
// and the pending flag. The page and its layout stay.
void CUICreateRoom::Reset()
{
    m_nCapacityIndex = ROOM_CAPACITY_DEFAULT;
    m_bPrivate = 0;
    m_szTitle[0] = m_szPassword[0] = m_szError[0] = 0;
    m_bPending = 0;
    m_Grid.Clear();
    m_nEditSlot = m_nNewInvenPos = -1;
    m_TitleEdit.SetText("");
    m_TitleEdit.Activate();
    m_PasswordEdit.SetText("");
    for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i) m_aCapacityButtons[i].m_nPressed = i == ROOM_CAPACITY_DEFAULT;
    m_PrivateCheck.m_nPressed = 0;
    m_CreateButton.m_nPressed = 0;
}

void CUICreateRoom::SetPage(int nPage)
{
    // Leaving early on the current page avoids reloading its skin. The range check also protects
    // the PAGES lookup below.
    if (nPage == m_nPage || nPage < ROOM_PAGE_CHAT || nPage > ROOM_PAGE_TRADE) return;
    m_nPage = nPage;
    const CreatePage& page = PAGES[nPage];
    SetTitle(MessageLine(page.nTitleLine));
    if (m_Mesh.Load(page.pszSkin)) {
        // The window takes the new skin's size; its vertices start at its top-left corner.
        float w = 0, h = 0;
        // Shape vertices run right and downwards with y negative, so the largest x and -y give the
        // size: a corner at (240, -290) makes a window 240 wide and 290 high.
        for (const UIShape& shape : m_Mesh.m_Shapes)
            for (const UIVertex& v : shape.m_Vertices) {
                w = std::max(w, v.x);
                h = std::max(h, -v.y);
            }
        m_rcAbsolute.right = m_rcAbsolute.left + int(w);
        m_rcAbsolute.bottom = m_rcAbsolute.top + int(h);
        m_rcRelative = m_rcAbsolute;
    }
    // The controls hold screen positions, so each one is placed again from the window's corner.
    PlaceChildAt(*this, m_CreateButton, page.create.x, page.create.y);
    PlaceChildAt(*this, m_CancelButton, page.cancel.x, page.cancel.y);
    PlaceChildAt(*this, m_TitleEdit, page.titleEdit.x, page.titleEdit.y);
    for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i) {
        // The chat page takes its places from the member array that OnCreate used, the trade page
        // from its table row.
        const POINT at = nPage == ROOM_PAGE_CHAT ? m_aCapacityPos[i] : page.capacity[i];
        PlaceChildAt(*this, m_aCapacityButtons[i], at.x, at.y);
    }
    const bool bChat = nPage == ROOM_PAGE_CHAT;
    // Only chat rooms have a password, so its edit and check box disappear on the trade page.
    // Title, capacity and registered goods survive a page change.
    m_PasswordEdit.Show(bChat);
    m_PrivateCheck.Show(bChat);
    if (!bChat && Root() && IsVisible()) Root()->m_Inventory.Show(true);
    m_ChatPageButton.m_nPressed = bChat;
    m_TradePageButton.m_nPressed = !bChat;
}

// Reads the edits into m_szTitle and m_szPassword as a side effect, so it must run before
// SendRequest. Returns null when all is well, otherwise the first failing check's message, which
// also stays in m_szError for the chat page to draw.
const char* CUICreateRoom::Validate()
{
    char szText[UIEDIT_TEXT_MAX] = {};
    m_TitleEdit.GetText(szText, sizeof szText);
    CopyCp949Text(m_szTitle, sizeof m_szTitle, szText);
    m_PasswordEdit.GetText(szText, sizeof szText);
    // At most PASSWORD_DIGITS bytes are kept and the terminator follows them: "12345" becomes
    // "1234" with the zero at index 4, so the member needs room for five bytes.
    std::memcpy(m_szPassword, szText, strnlen(szText, PASSWORD_DIGITS));
    m_szPassword[strnlen(szText, PASSWORD_DIGITS)] = 0;
    std::memset(szText, 0, sizeof szText);

    int nLine = 0;
    if (!g_pMyPlayer || g_pMyPlayer->m_Values.byLevel < ROOM_LEVEL_MIN) nLine = 1288;
    else if (!m_szTitle[0]) nLine = 1289;
    else if (!IsTownHere()) nLine = 1291;
    else if (m_nPage == ROOM_PAGE_CHAT && m_bPrivate && !m_szPassword[0]) nLine = 1290;
    if (!nLine) return nullptr;
    CopyCp949Text(m_szError, sizeof m_szError, MessageLine(nLine));
    return MessageLine(nLine);
}

// Sends the values Validate stored. The trade page collects its taken cells in grid order,
// skipping the gaps.
void CUICreateRoom::SendRequest(int nPage)
{
    const int nCapacity = GetCapacity();
    if (nPage == ROOM_PAGE_TRADE) {
        std::vector<SaleRequestItem> items;
        for (int i = 0; i < ROOM_SALE_SLOTS; ++i) {
            if (!m_Grid.IsTaken(i)) continue;
            char szName[64] = {};
            m_Grid.m_aItems[i].GetName(szName, sizeof szName, TRUE);
            items.push_back({m_Grid.m_aSlots[i], SaleRecordName(m_Grid.m_aSlots[i].szMemo, szName)});
        }
        // Returns before the pending flag is set, so the player can add goods and press Create
        // again.
        if (items.empty()) {
            BothChannels(MessageLine(1302), CREATE_REFUSAL_COLOR);
            return;
        }
        SendCreateTradeRoomMsg(nCapacity, m_szTitle, items);
    } else {
        SendCreateChatRoomMsg(nCapacity, m_bPrivate, m_szTitle, m_szPassword);
        // The waiting notice shares the error field, because that is the line Render draws on the
        // chat page.
        CopyCp949Text(m_szError, sizeof m_szError, MessageLine(1292));
    }
    // From here presses and keys are ignored, except Cancel, until a reply or the next Reset
    // clears the flag.
    m_bPending = 1;
    FocusMain();
}

int CUICreateRoom::IsRegistered(int nInvenPos) const { return IsItemRegistered(nInvenPos); }

// Hides the dialog without clearing its entries; the next Open does that. Focus is dropped only if
// this window still holds it, so another window's focus is left alone.
void CUICreateRoom::Close()
{
    Show(false);
    if (Root() && Root()->m_pFocused == this) Root()->m_pFocused = nullptr;
    FocusMain();
    PlayDialogSound();
    if (g_pMouse) g_pMouse->m_byUIPress = 0;
}

// Takes the server's answer: 0 opens the room, 1 and any other value show two different refusals.
// The dialog is hidden in each case.
void CUICreateRoom::PermitChatRoom(int nResult)
{
    Show(false);
    m_bPending = 0;
    if (nResult) {
        WriteLog(nullptr, 1, nResult == 1 ? "CUICreateRoom::Permit -- \xB4\xEB\xC8\xAD\xB9\xE6 \xB0\xB3\xBC\xB3 "
                                            "\xBF\xC0\xB7\xF9(611)\r\n"
                                          : "CUICreateRoom::Permit -- \xB4\xEB\xC8\xAD\xB9\xE6 \xB0\xB3\xBC\xB3 "
                                            "\xBF\xC0\xB7\xF9 \xC0\xCC\xBB\xF3\xC7\xD1 \xC6\xD0\xC5\xB6(612)\r\n");
        if (g_pMessageBox)
            g_pMessageBox->Show(MSGBOX_OK, MessageLine(nResult == 1 ? 1284 : 1286), MessageLine(nResult == 1 ? 1285 : 1287));
        return;
    }
    WriteLog(nullptr, 1, "CUICreateRoom::Permit -- \xB4\xEB\xC8\xAD\xB9\xE6 \xB0\xB3\xBC\xB3 \xBC\xBA\xB0\xF8\r\n");
    if (!g_pMyPlayer || !Root()) return;
    const int32_t nOwn = int32_t(g_pMyPlayer->m_dwObjectId);
    if (g_pUIRoomMng) g_pUIRoomMng->AddRoom(new CChatRoom(nOwn, m_szTitle, m_bPrivate));
    CUIChatRoom& room = Root()->m_ChatRoom;
    // The list shows the owner first, so it is emptied and the own name added before anyone else
    // can join.
    room.ClearEntries();
    room.AddEntry(OwnName().c_str());
    room.m_nOwnerId = nOwn;
    char szTitle[UI_TITLE_SIZE];
    // The "(1/n)" ending is the form UpdateTitleCount rewrites as members come and go; with a
    // capacity of 4, "Hello" becomes "Hello (1/4)".
    std::snprintf(szTitle, sizeof szTitle, "%s (1/%d)", m_szTitle, GetCapacity());
    room.Open(szTitle, m_bPrivate);
}

// Works like PermitChatRoom but has a single refusal message, and hands the registered goods over
// to the shop window.
void CUICreateRoom::PermitTradeRoom(int nResult)
{
    Show(false);
    m_bPending = 0;
    if (nResult) {
        if (g_pMessageBox) g_pMessageBox->Show(MSGBOX_OK, MessageLine(1296), MessageLine(1297));
        return;
    }
    if (!g_pMyPlayer || !Root()) return;
    const int32_t nOwn = int32_t(g_pMyPlayer->m_dwObjectId);
    if (g_pUIRoomMng) g_pUIRoomMng->AddRoom(new CShopRoom(nOwn, m_szTitle));
    CUIShopRoom& room = Root()->m_ShopRoom;
    room.ClearEntries();
    room.AddEntry(OwnName().c_str());
    room.m_nOwnerId = nOwn;
    // The taken cells are packed together: goods in cells 0 and 3 become entries 0 and 1 with a
    // count of 2.
    std::vector<SaleSlot> slots;
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i)
        if (m_Grid.IsTaken(i)) slots.push_back(m_Grid.m_aSlots[i]);
    char szTitle[UI_TITLE_SIZE];
    std::snprintf(szTitle, sizeof szTitle, "%s (1/%d)", m_szTitle, GetCapacity());
    room.OpenOwn(szTitle, int(slots.size()), slots.data());
}

void CUICreateRoom::PressCreate()
{
    if (const char* pszError = Validate()) BothChannels(pszError, CREATE_REFUSAL_COLOR);
    else SendRequest(m_nPage);
}

// Finishes either of two jobs begun in PressOnGrid: m_nEditSlot at 0 or above reprices that cell,
// -1 adds m_NewItem as a new entry.
void CUICreateRoom::PriceConfirmed()
{
    uint32_t dwPrice = 0;
    char szMemo[ROOM_SALE_MEMO_SIZE] = {};
    // An unreadable price leaves the dialog open and both indices untouched, so the player can
    // correct it.
    if (!ReadSalePrice(&dwPrice, szMemo)) return;
    CloseSalePriceDialog();
    if (m_nEditSlot >= 0) {
        m_Grid.SetPrice(m_nEditSlot, dwPrice, szMemo);
        m_nEditSlot = -1;
        return;
    }
    const int nSlot = m_Grid.AddNew(m_NewItem, m_nNewInvenPos, dwPrice, szMemo);
    m_nNewInvenPos = -1;
    // A negative slot means the item was not added, so no notice is given.
    if (nSlot >= 0) BothChannels(MessageLine(SALE_REGISTERED_LINE), SALE_NOTICE_COLOR);
}

void CUICreateRoom::PriceCancelled()
{
    CloseSalePriceDialog();
    m_nNewInvenPos = m_nEditSlot = -1;
}

// With an item in hand any cell, even a taken one, starts a new entry, and AddNew picks its place
// rather than the click. With an empty hand a taken cell opens its price for editing.
void CUICreateRoom::PressOnGrid(int x, int y)
{
    const int nCell = m_Grid.CellAt(m_rcAbsolute.left, m_rcAbsolute.top, x, y);
    if (nCell < 0) return;
    if (g_HeldItem.m_bHolding) {
        m_nNewInvenPos = TakeHeldItemForSale(m_Grid, &m_NewItem);
        if (m_nNewInvenPos < 0) return;
        // Clears an earlier edit, or PriceConfirmed would reprice that cell instead of adding the
        // item.
        m_nEditSlot = -1;
        AskSalePrice(0, "", OnPriceOk, OnPriceCancel);
    } else if (m_Grid.IsTaken(nCell)) {
        m_nEditSlot = nCell;
        AskSalePrice(m_Grid.m_aSlots[nCell].dwPrice, m_Grid.m_aSlots[nCell].szMemo, OnPriceOk, OnPriceCancel);
    }
}

void CUICreateRoom::SetPrivate(int bPrivate)
{
    m_bPrivate = bPrivate ? 1 : 0;
    m_PrivateCheck.m_nPressed = m_bPrivate;
    // Switching to public wipes the password and moves the input to the title, as the password
    // edit takes no input in a public room.
    if (m_bPrivate) return;
    m_PasswordEdit.SetText("");
    m_szPassword[0] = 0;
    m_TitleEdit.Activate();
}

void CUICreateRoom::PressCapacity(int nIndex)
{
    m_nCapacityIndex = nIndex;
    for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i) m_aCapacityButtons[i].m_nPressed = i == nIndex;
}

void CUICreateRoom::Render()
{
    // The skin and controls are drawn first so that the text lands on top of them.
    CUIWnd::Render();
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    CRoomTextDC dc;
    if (HDC hDC = dc.Get()) {
        if (m_nPage == ROOM_PAGE_CHAT) {
            DrawLine(hDC, nLeft + 25, nTop + 108, MessageLine(1280), 0xFFFFFF);
            DrawCapacityLine(hDC, nLeft + 25, nTop + 148, MessageLine(1281), m_aCapacityButtons);
            DrawLine(hDC, nLeft + 195, nTop + 184, MessageLine(1282), 0xFFFFFF);
            // The password label turns grey while the room is public, matching the edit that then
            // refuses focus.
            DrawLine(hDC, nLeft + 25, nTop + 184, MessageLine(1283), m_bPrivate ? 0xFFFFFF : LABEL_GREY);
            SetTextColor(hDC, CREATE_REFUSAL_COLOR);
            RECT rc{nLeft + 10, nTop + 80, m_rcAbsolute.right - 10, nTop + 100};
            DrawTextA(hDC, m_szError, -1, &rc, UI_TITLE_FORMAT);
        } else {
            DrawLine(hDC, nLeft + 38, nTop + 74, MessageLine(1280), 0xFFFFFF);
            DrawCapacityLine(hDC, nLeft + 15, nTop + 228, MessageLine(1281), m_aCapacityButtons);
        }
    }
}

void CUICreateRoom::PostRender()
{
    if (m_nPage == ROOM_PAGE_TRADE) m_Grid.RenderItems(m_rcAbsolute.left, m_rcAbsolute.top);
}

void CUICreateRoom::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (m_bPending) return;
    if (pSender == &m_TitleEdit) {
        m_TitleEdit.Activate();
    } else if (pSender == &m_PasswordEdit) {
        if (m_bPrivate) m_PasswordEdit.Activate();
    } else if (pSender == &m_PrivateCheck) {
        SetPrivate(!m_bPrivate);
    } else if (m_nPage == ROOM_PAGE_TRADE && m_Grid.CellAt(m_rcAbsolute.left, m_rcAbsolute.top, x, y) >= 0) {
        PressOnGrid(x, y);
    } else {
        for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i)
            if (pSender == &m_aCapacityButtons[i]) PressCapacity(i);
    }
}

void CUICreateRoom::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    // Cancel isn't held back by m_bPending, so the dialog can be closed while a request is still
    // waiting. Create also needs the release to fall on the button itself.
    if (pSender == &m_CancelButton && ReleasedOn(m_CancelButton, x, y)) {
        Close();
    } else if (pSender == &m_CreateButton && ReleasedOn(m_CreateButton, x, y)) {
        if (!m_bPending) PressCreate();
    } else if (!m_bPending && pSender == &m_ChatPageButton) {
        SetPage(ROOM_PAGE_CHAT);
    } else if (!m_bPending && pSender == &m_TradePageButton) {
        SetPage(ROOM_PAGE_TRADE);
    }
}

void CUICreateRoom::OnRButtonDown(CUIWnd*, int x, int y)
{
    if (m_bPending || m_nPage != ROOM_PAGE_TRADE) return;
    const int nCell = m_Grid.CellAt(m_rcAbsolute.left, m_rcAbsolute.top, x, y);
    // A press off the grid passes a negative cell on, so this relies on IsTaken answering no for
    // it.
    if (m_Grid.IsTaken(nCell)) m_Grid.Free(nCell);
}

void CUICreateRoom::OnKeyDown(CUIWnd* pSender, int nVirtualKey)
{
    if (m_bPending) return;
    if (nVirtualKey == VK_ESCAPE) {
        Close();
        return;
    }
    // Escape works on both pages; Tab and Enter serve only the chat page, where there are two
    // edits to move between.
    if (m_nPage != ROOM_PAGE_CHAT) return;
    if (nVirtualKey == VK_TAB) {
        // Tab reaches the password only from the title of a private room; in any other case it
        // returns to the title.
        if (pSender == &m_TitleEdit && m_bPrivate) m_PasswordEdit.Activate();
        else m_TitleEdit.Activate();
    } else if (nVirtualKey == VK_RETURN && pSender == &m_TitleEdit) {
        PressCreate();
    }
}
