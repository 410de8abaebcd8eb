/*
 * Runs the windows of two kinds of room: a shared base keeps the member list, sends what is typed
 * and handles leaving, a chat room adds a resizable skin with a scroll thumb, and a shop room adds
 * a grid of goods for sale. A RoomWndKind supplies the requests and texts that differ, and
 * m_nOwnerId names the room in the say, leave and buy requests. The first member in the list is
 * the owner, so the order of AddEntry calls matters. Dialog answers come back through plain
 * functions that find their window by s_pLeavingWnd or g_pUIShopRoom. Purchases are only requested
 * here; goods and gold change hands in OnItemSold.
 */
#include "ui/UIChatRoom.h"

#include "net/roommessages.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/UIFont.h"
#include "ui/FormatNumber.h"
#include "ui/HeldItem.h"
#include "ui/UIRoomMng.h"
#include "ui/UIWndMng.h"
#include "ui/WordFilter.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CUIShopRoom* g_pUIShopRoom = nullptr;

namespace {

constexpr int ROOM_SAY_SOUND = 1;
constexpr int ROOM_CLOSE_SOUND = 54;
constexpr COLORREF ROOM_CLOSED_COLOR = 0x0064FF;
constexpr COLORREF ROOM_FLOOD_COLOR = 0x00BAFF;
constexpr COLORREF ROOM_SALE_MODE_COLOR = 0xE696E6;
constexpr COLORREF ROOM_AWAY_COLOR = 0xE69664;
constexpr COLORREF ROOM_SOLD_COLOR = 0x3264FF;
constexpr COLORREF ROOM_SHOP_OWNER_COLOR = 0xFF6464;
constexpr int ROOM_FLOOD_LINE = 1316;
constexpr int ROOM_LEAVE_TITLE_LINE = 1317;
constexpr int ROOM_MEMBER_STEP = 15;
constexpr int ROOM_EXIT_CAPTION_LINE = 1314;

// What the shared code needs to serve either kind: the class name for the log file, the word for
// the room, the message lines, and the requests for saying and leaving.
const RoomWndKind CHAT_ROOM_KIND = {ROOM_KIND_CHAT,         "CUIChatRoom", "\xB4\xEB\xC8\xAD\xB9\xE6", 1318, 1319,
                                    &SendChatRoomSayMsg, &SendLeaveChatRoomMsg};
const RoomWndKind SHOP_ROOM_KIND = {ROOM_KIND_TRADE,         "CUIShopRoom", "\xB0\xC5\xB7\xA1\xB9\xE6", 1320, 1321,
                                    &SendTradeRoomSayMsg, &SendLeaveTradeRoomMsg};

// Texts of the shop room (code page 949).
const char* const EDIT_GOODS = "\xB9\xB0\xC7\xB0 \xBC\xF6\xC1\xA4";             // 물품 수정
const char* const START_SALE = "\xC6\xC7\xB8\xC5 \xB0\xB3\xBD\xC3";             // 판매 개시
const char* const STEP_AWAY = "\xC0\xDA\xB8\xAE \xBA\xF1\xBF\xF2";              // 자리 비움
const char* const STEP_BACK = "\xB5\xC7\xB5\xB9\xBE\xC6 \xBF\xC8";              // 되돌아 옴
const char* const OWNER_EDITING =  // [방장] %s님이 판매 물품을 수정하고 있습니다
    "[\xB9\xE6\xC0\xE5] %s\xB4\xD4\xC0\xCC \xC6\xC7\xB8\xC5 \xB9\xB0\xC7\xB0\xC0\xBB \xBC\xF6\xC1\xA4\xC7\xCF\xB0\xED "
    "\xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9";
const char* const OWNER_SELLING =  // [방장] %s님이 판매 물품 판매를 시작했습니다
    "[\xB9\xE6\xC0\xE5] %s\xB4\xD4\xC0\xCC \xC6\xC7\xB8\xC5 \xB9\xB0\xC7\xB0 \xC6\xC7\xB8\xC5\xB8\xA6 "
    "\xBD\xC3\xC0\xDB\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
const char* const OWNER_AWAY =  // [방장] %s님이 자리를 비웠습니다
    "[\xB9\xE6\xC0\xE5] %s\xB4\xD4\xC0\xCC \xC0\xDA\xB8\xAE\xB8\xA6 \xBA\xF1\xBF\xFC\xBD\xC0\xB4\xCF\xB4\xD9";
const char* const OWNER_BACK =  // [방장] %s님이 자리로 되돌아 왔습니다
    "[\xB9\xE6\xC0\xE5] %s\xB4\xD4\xC0\xCC \xC0\xDA\xB8\xAE\xB7\xCE \xB5\xC7\xB5\xB9\xBE\xC6 \xBF\xD4\xBD\xC0\xB4\xCF"
    "\xB4\xD9";
const char* const GOODS_BEING_EDITED =  // 판매 물품 목록 수정 중
    "\xC6\xC7\xB8\xC5 \xB9\xB0\xC7\xB0 \xB8\xF1\xB7\xCF \xBC\xF6\xC1\xA4 \xC1\xDF";
const char* const BUY_TITLE = "\xBE\xC6\xC0\xCC\xC5\xDB \xB1\xB8\xC0\xD4";  // 아이템 구입
const char* const BUY_QUESTION =  // %s 골드입니다. 구입하시겠습니까?
    "%s \xB0\xF1\xB5\xE5\xC0\xD4\xB4\xCF\xB4\xD9. \xB1\xB8\xC0\xD4\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";
const char* const NO_GOLD = "\n\xBC\xD2\xC1\xF6\xB1\xDD\xC0\xCC \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9";  // 소지금이 부족합니다
const char* const NO_ROOM =  // 인벤토리 공간이 부족합니다.
    "\n\xC0\xCE\xBA\xA5\xC5\xE4\xB8\xAE \xB0\xF8\xB0\xA3\xC0\xCC \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.";
const char* const SOLD_LINE =  // %s님이 %s 골드에 %s을(를) 구입하였습니다.
    "%s\xB4\xD4\xC0\xCC %s \xB0\xF1\xB5\xE5\xBF\xA1 %s\xC0\xBB(\xB8\xA6) \xB1\xB8\xC0\xD4\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF"
    "\xB4\xD9.";
const char* const PRICE_CHANGED =  // 판매 가격을 수정하였습니다.
    "\xC6\xC7\xB8\xC5 \xB0\xA1\xB0\xDD\xC0\xBB \xBC\xF6\xC1\xA4\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.";

CUIRoomWnd* s_pLeavingWnd = nullptr;  // the room whose owner was asked about leaving

CUIWndMng* Root() { return g_pUIWndMng; }

void PlaySound(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

void FocusMain()
{
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
}

void SetUIPress(BYTE by)
{
    if (g_pMouse) g_pMouse->m_byUIPress = by;
}

std::string OwnName()
{
    if (!g_pMyPlayer) return {};
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly.
    return std::string(g_pMyPlayer->m_szName, strnlen(g_pMyPlayer->m_szName, sizeof g_pMyPlayer->m_szName));
}

void BothChannels(const char* pszText, COLORREF cr)
{
    if (Root()) Root()->m_SysChat.AddBoth(pszText, cr);
}

// The answers only hide the question; the dialog ends its modal state when it is hidden.
void OnLeaveOk()
{
    if (Root()) Root()->m_CommDlg.Show(false);
    if (s_pLeavingWnd) s_pLeavingWnd->LeaveConfirmed();
}

void OnLeaveCancel()
{
    // Hidden first, because LeaveCancelled then gives the front place and the focus back to the
    // room.
    if (Root()) Root()->m_CommDlg.Show(false);
    if (s_pLeavingWnd) s_pLeavingWnd->LeaveCancelled();
}

void OnBuyOk()
{
    // The dialog is not hidden here: BuyConfirmed keeps it open when the purchase is impossible,
    // to show the reason in it.
    if (g_pUIShopRoom) g_pUIShopRoom->BuyConfirmed();
}
void OnBuyCancel()
{
    if (g_pUIShopRoom) g_pUIShopRoom->BuyCancelled();
}
void OnShopPriceOk()
{
    if (g_pUIShopRoom) g_pUIShopRoom->PriceConfirmed();
}
void OnShopPriceCancel()
{
    if (g_pUIShopRoom) g_pUIShopRoom->PriceCancelled();
}

// A confirm question of the shop room, modal.
void AskInCommDlg(const char* pszTitle, const char* pszText, UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    if (!Root()) return;
    CUICommDlg& dlg = Root()->m_CommDlg;
    dlg.SetTitle(pszTitle);
    dlg.SetText(pszText);
    dlg.SetCallbacks(pfnOk, pfnCancel);
    dlg.Center();
    dlg.Show(true);
    Root()->BringToFront(&dlg);
    Root()->SetModal(&dlg);
}

void HideCommDlg()
{
    if (!Root()) return;
    Root()->m_CommDlg.Show(false);
    // The pointers are reset only if this dialog is the modal window, so another window's modal
    // state survives.
    if (Root()->m_pModal == &Root()->m_CommDlg) Root()->ResetPointers();
}


const CUIMesh* ButtonShapes() { return Root() ? &Root()->m_ButtonShapes.m_Mesh : nullptr; }



}  // namespace

// ---- shared room window -----------------------------------------------------------------------

void CUIRoomWnd::OpenRoom(const char* pszTitle)
{
    // An item still held by the mouse goes back to the inventory before the room takes over the
    // input.
    if (g_HeldItem.m_bHolding && Root()) Root()->m_Inventory.ReturnHeldItem();
    SetTitle(pszTitle);
    Show(true);
    if (Root()) {
        Root()->m_pFocused = this;
        Root()->BringToFront(this);
    }
    // Stays 1 for as long as the room is open; OnRoomClosed sets it back to 0.
    SetUIPress(1);
    if (g_pMouse) g_pMouse->SetShape(0);
    // A flag left from an earlier departure would make the window ignore mouse clicks and Leave.
    m_bLeaving = 0;
    m_Input.SetText("");
    m_Input.Activate();
    m_ExitButton.m_nPressed = 0;
    m_Log.Clear();
}

void CUIRoomWnd::ClearEntries() { m_Members.clear(); }

void CUIRoomWnd::AddEntry(const char* pszName)
{
    const std::string name = pszName ? pszName : "";
    // A name occurs once in the list; a repeated one is logged and ignored, so the count in the
    // title stays right.
    if (std::find(m_Members.begin(), m_Members.end(), name) != m_Members.end()) {
        WriteLog(nullptr, 1, "%s::AddEntry() --- \xC0\xCC\xB9\xCC \xB4\xEB\xC8\xAD\xC1\xDF\xC0\xCE \xBB\xE7\xB6\xF7\xC0\xCC "
                             "\xC3\xDF\xB0\xA1\xB5\xC9\xB7\xC1\xB0\xED \xC7\xDF\xB4\xD9 %s.\n",
                 m_Kind.pszClass, name.c_str());
        return;
    }
    // Appended at the end: the first name added becomes the owner, whom DeleteEntry and
    // RenderMembers recognise by position.
    m_Members.push_back(name);
    UpdateTitleCount();
    WriteLog(nullptr, 1, "%s::AddEntry() --- \xBB\xE7\xB6\xF7\xC0\xCC \xC3\xDF\xB0\xA1\xB5\xC6\xB4\xD9 %s.\n", m_Kind.pszClass,
             name.c_str());
}

void CUIRoomWnd::DeleteEntry(const char* pszName)
{
    const std::string name = pszName ? pszName : "";
    if (m_Members.empty()) {
        WriteLog(nullptr, 1, "%s::DeleteEntry() -- empty member list, %s\n", m_Kind.pszClass, name.c_str());
        return;
    }
    // The first member is the owner, and the room does not outlive him: the whole window closes
    // instead of one name being removed.
    if (m_Members.front() == name) {
        WriteLog(nullptr, 1, "%s::DeleteEntry() -- %s \xB9\xE6\xC0\xE5\xC0\xCC \xB9\xE6\xC0\xBB \xB3\xAA\xB0\xAC\xB4\xD9. "
                             "\xB9\xE6\xB1\xFA\xC1\xB3\xB4\xD9.\n",
                 m_Kind.pszClass, m_Kind.pszRoomWord);
        OnRoomClosed();
        return;
    }
    auto it = std::find(m_Members.begin(), m_Members.end(), name);
    if (it == m_Members.end()) {
        WriteLog(nullptr, 1, "%s::DeleteEntry() -- %s not in the list\n", m_Kind.pszClass, name.c_str());
        return;
    }
    m_Members.erase(it);
    UpdateTitleCount();
}

// Rewrites the number of members in a title that ends in "(count/capacity)". With three members
// "Trade (2/8)" splits at '(' = 6 and '/' = 8, the capacity is the single character "8", and the
// title becomes "Trade (3/8)". Searching from the end leaves earlier brackets in the name alone.
void CUIRoomWnd::UpdateTitleCount()
{
    const std::string title = m_szTitle;
    const size_t nOpen = title.rfind('('), nSlash = title.rfind('/');
    // A title without this ending is left as it is.
    if (title.empty() || title.back() != ')' || nOpen == std::string::npos || nSlash == std::string::npos ||
        nSlash < nOpen)
        return;
    const std::string capacity = title.substr(nSlash + 1, title.size() - nSlash - 2);
    char szTitle[UI_TITLE_SIZE];
    std::snprintf(szTitle, sizeof szTitle, "%s%d/%s)", title.substr(0, nOpen + 1).c_str(), int(m_Members.size()),
                  capacity.c_str());
    SetTitle(szTitle);
}

// Without a player object nobody is the owner, so the window behaves as it does for a visitor.
int CUIRoomWnd::IsOwner() const { return g_pMyPlayer && int32_t(g_pMyPlayer->m_dwObjectId) == m_nOwnerId; }

void CUIRoomWnd::AddChatLine(const char* pszText, int bHighlight)
{
    AddColoredLine(pszText, bHighlight ? ROOM_HIGHLIGHT_COLOR : 0xFFFFFF);
}

void CUIRoomWnd::AddColoredLine(const char* pszText, COLORREF crColor)
{
    m_Log.AddLine(pszText, 1, crColor);
    // Lets the window bring its scroll display in line with the log, whose line count has just
    // changed.
    AfterLineAdded();
}

void CUIRoomWnd::OnRoomClosed()
{
    Show(false);
    if (Root() && Root()->m_pFocused == this) Root()->m_pFocused = nullptr;
    // The input line is hidden with the window, so it must not remain the current edit.
    if (g_pCurrentEdit == &m_Input) g_pCurrentEdit = nullptr;
    FocusMain();
    SetUIPress(0);
    m_bLeaving = 0;
    BothChannels(MessageLine(m_Kind.nClosedLine), ROOM_CLOSED_COLOR);
    PlaySound(ROOM_CLOSE_SOUND);
}

void CUIRoomWnd::Say()
{
    char szText[UI_TEXT_SIZE] = {};
    m_Input.GetText(szText, sizeof szText);
    // Emptied before any test, so the typed text is gone even when it is blank or the player is
    // muted.
    m_Input.SetText("");
    // The filter works on the buffer in place, before the blank test and before sending.
    FilterCurse(szText, sizeof szText);
    const char* p = szText;
    while (*p == ' ') ++p;
    if (!Root() || Root()->m_SysChat.m_bMuted || !*p) return;
    CUISysChat& chat = Root()->m_SysChat;

    char szLine[UI_TEXT_SIZE];
    // The speaker's name is put into the text here, giving "name : text"; a result longer than the
    // buffer is cut.
    std::snprintf(szLine, sizeof szLine, "%s : %s", OwnName().c_str(), p);
    m_Kind.pfnSay(uint32_t(m_nOwnerId), szLine);
    PlaySound(ROOM_SAY_SOUND);

    const DWORD dwNow = timeGetTime();
    // The count and the start time lie in the system chat, so chat room and shop room share one
    // flood limit and one mute.
    if (chat.m_nFloodCount == 0) chat.m_dwFloodStart = dwNow;
    // Lines are judged in groups of ROOM_FLOOD_LINES: the time is looked at when a group is full,
    // and the next line starts a new one. The line that fills the group has already been sent.
    if (++chat.m_nFloodCount < ROOM_FLOOD_LINES) return;
    chat.m_nFloodCount = 0;
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x00000100 is 0x200, or 512 ms.
    if (dwNow - chat.m_dwFloodStart > ROOM_FLOOD_MS) return;
    chat.m_bMuted = 1;
    // The timer calls OnMuteTimer after ROOM_FLOOD_MS; without a main window no timer is started.
    if (const HWND hMain = GetUIMainWindow()) SetTimer(hMain, ROOM_MUTE_TIMER_ID, ROOM_FLOOD_MS, &CUISysChat::OnMuteTimer);
    AddColoredLine(MessageLine(ROOM_FLOOD_LINE), ROOM_FLOOD_COLOR);
}

void CUIRoomWnd::Leave()
{
    // A second click or Escape while a departure is under way sends nothing more.
    if (m_bLeaving) return;
    // A visitor leaves at once: the request goes out and the window closes without waiting for a
    // reply. The owner is asked first, because the room closes when he goes.
    if (!IsOwner()) {
        m_bLeaving = 1;
        m_Kind.pfnLeave(uint32_t(m_nOwnerId));
        OnRoomClosed();
        return;
    }
    // Set before the dialog opens, since the answer functions have no other way to know which room
    // asked.
    s_pLeavingWnd = this;
    AskInCommDlg(MessageLine(ROOM_LEAVE_TITLE_LINE), MessageLine(m_Kind.nLeaveLine), OnLeaveOk, OnLeaveCancel);
}

void CUIRoomWnd::LeaveConfirmed()
{
    // Stays set after this call, blocking clicks in the window until OnRoomClosed or the next
    // OpenRoom clears it.
    m_bLeaving = 1;
    m_Kind.pfnLeave(uint32_t(m_nOwnerId));
    if (g_pUIRoomMng) g_pUIRoomMng->DeleteRoom(m_nOwnerId);
}

void CUIRoomWnd::LeaveCancelled()
{
    if (!Root()) return;
    Root()->BringToFront(this);
    Root()->m_pFocused = this;
    m_Input.Activate();
}

void CUIRoomWnd::OnKeyDown(CUIWnd*, int nVirtualKey)
{
    // Handled before the input test, so a screenshot can be asked for even while input is blocked.
    if (nVirtualKey == VK_F12) {
        g_bScreenShotRequest = 1;
        return;
    }
    if (InputBlocked()) return;
    if (nVirtualKey == VK_RETURN) Say();
    else if (nVirtualKey == VK_ESCAPE) Leave();
}

void CUIRoomWnd::LoadIcon()
{
    // The image is loaded once; further calls keep the surface already held.
    if (m_pIcon || !g_pGraphics) return;
    g_pGraphics->LoadImage("./UI/rm_icon.dat", &m_pIcon, &m_nIconWidth, &m_nIconHeight, 1, 0);
}

void CUIRoomWnd::ReleaseIcon()
{
    if (m_pIcon) m_pIcon->Release();
    // Cleared so that a second release does nothing and LoadIcon can load the image again.
    m_pIcon = nullptr;
}

void CUIRoomWnd::RenderIcon(int nFrame, int x, int y) const
{
    if (!m_pIcon || !g_pGraphics) return;
    // The icons lie side by side in one image. The chat room uses frame 0, or 1 when private, and
    // the shop room frame 2, which spans x from 2 to 3 icon widths.
    RECT rc{nFrame * ROOM_ICON_SIZE_X, 0, (nFrame + 1) * ROOM_ICON_SIZE_X, ROOM_ICON_SIZE_Y};
    g_pGraphics->BltFast(x, y, m_pIcon, &rc, 0);
}

void CUIRoomWnd::RenderMembers(int x, int y, int nBottom, COLORREF crOwner) const
{
    CRoomTextDC dc;
    if (!dc.Get()) return;
    const std::string own = OwnName();
    // Names that would start at or below nBottom are not drawn; there is no scrolling of the list.
    for (size_t i = 0; i < m_Members.size() && y < nBottom; ++i, y += ROOM_MEMBER_STEP) {
        // The owner's colour comes first, so a player who owns the room sees his own name in that
        // colour and not in ROOM_OWN_NAME_COLOR.
        const COLORREF cr = i == 0 ? crOwner : m_Members[i] == own ? ROOM_OWN_NAME_COLOR : 0xFFFFFF;
        SetTextColor(dc.Get(), cr);
        char szLine[UI_TEXT_SIZE];
        // The message line serves as the format, so it must hold exactly one %s for the name.
        std::snprintf(szLine, sizeof szLine, MessageLine(1315), m_Members[i].c_str());
        TextOutA(dc.Get(), x, y, szLine, int(std::strlen(szLine)));
    }
}

// ---- chat room --------------------------------------------------------------------------------

CUIChatRoom::CUIChatRoom() : CUIRoomWnd(CHAT_ROOM_KIND) {}

CUIChatRoom::~CUIChatRoom() { ReleaseIcon(); }

void CUIChatRoom::OnCreate()
{
    CUIRoomWnd::OnCreate();
    const RECT rcResize{382, 3, 14, 14};
    m_ResizeButton.CreateFromShape(MessageLine(1312), ButtonShapes(), 38, 0x442, &rcResize, this);
    const RECT rcExit{288, 215, 81, 28};
    m_ExitButton.CreateFromShape(MessageLine(1313), ButtonShapes(), 68, 0x822, &rcExit, this);
    const RECT rcLog{6, 20, 240, 200};
    m_Log.Create("", "none.dat", UIS_VISIBLE | UIS_CHATLOG, &rcLog, this, UICHATLOG_NO_LIMIT);
    const RECT rcInput{6, Height() - 21, 350, 25};
    m_Input.Create("", "none.dat", UIS_VISIBLE, &rcInput, this, 0x50000080 | UIEDIT_NO_HISTORY);
    const RECT rcUp{256, 21, 9, 11}, rcDown{256, 235, 9, 11}, rcThumb{258, 33, 9, 203};
    m_UpArrow.CreateFromShape("", ButtonShapes(), 29, 0x42, &rcUp, this);
    m_DownArrow.CreateFromShape("", ButtonShapes(), 28, 0x42, &rcDown, this);
    m_Thumb.CreateFromShape("", ButtonShapes(), 67, 0x4E, &rcThumb, this);
    LoadIcon();
    // Comes last because it moves the children made above; several of their starting rectangles
    // are only provisional.
    Layout();
}

void CUIChatRoom::Open(const char* pszTitle, int bPrivate)
{
    OpenRoom(pszTitle);
    m_bPrivate = bPrivate ? 1 : 0;
    m_bThumbDrag = 0;
    // OpenRoom has emptied the log, so the thumb has to be laid out anew.
    LayoutThumb();
}

void CUIChatRoom::Layout()
{
    const int w = Width(), h = Height();
    PlaceChildAt(*this, m_ResizeButton, w - 18, 3);
    PlaceChildAt(*this, m_ExitButton, w - 112, h - 55);
    PlaceChildAt(*this, m_Input, 6, h - 21);
    PlaceChildAt(*this, m_UpArrow, w - 144, 21);
    PlaceChildAt(*this, m_DownArrow, w - 144, h - 35);
    if (m_Mesh.GetShapeCount() > 4) {
        // The log fills the skin's log piece.
        const UIShape& shape = m_Mesh.m_Shapes[4];
        if (!shape.m_Vertices.empty()) {
            // Skin coordinates grow upwards, so the top is the largest y and the bottom the
            // smallest. A piece from x 6 to 246 and y -20 to -220 puts the log 6 right of and 20
            // below the window's corner, 240 wide and 200 high.
            float l = 1e9f, r = -1e9f, t = -1e9f, b = 1e9f;
            for (const UIVertex& v : shape.m_Vertices) {
                l = std::min(l, v.x);
                r = std::max(r, v.x);
                t = std::max(t, v.y);
                b = std::min(b, v.y);
            }
            m_Log.SetBounds(m_rcAbsolute.left + int(l), m_rcAbsolute.top - int(t), int(r - l), int(t - b));
        }
    }
    // Runs after the log has its new size, because the thumb depends on the number of visible
    // lines.
    LayoutThumb();
}

void CUIChatRoom::LayoutThumb()
{
    const int nTrackTop = 34, nTrackHeight = std::max(1, Height() - 35 - nTrackTop);
    const int nLines = m_Log.m_nLineCount, nVisible = std::max(1, m_Log.m_nVisibleLines);
    int nTop = 0, nHeight = nTrackHeight;
    if (nLines > nVisible) {
        nHeight = std::max(ROOM_THUMB_MIN, nTrackHeight * nVisible / nLines);
        const int nRange = std::max(1, nLines - nVisible);
        nTop = (nTrackHeight - nHeight) * std::clamp(m_Log.m_nTopLine, 0, nRange) / nRange;
    }
    m_nThumbTop = nTrackTop + nTop;
    m_nThumbHeight = nHeight;
    m_Thumb.SetBounds(m_rcAbsolute.left + Width() - 142, m_rcAbsolute.top + m_nThumbTop, 9, nHeight);
    // The relative rectangle is kept in step with the absolute one; both describe a thumb 9 wide,
    // from 142 to 133 left of the window's right edge.
    m_Thumb.m_rcRelative = {Width() - 142, m_nThumbTop, Width() - 133, m_nThumbTop + nHeight};
}

void CUIChatRoom::ScrollLog(int nLines)
{
    // At most one of the two loops runs: a positive count scrolls down, a negative one up.
    for (int i = 0; i < nLines; ++i) m_Log.ScrollDown();
    for (int i = 0; i < -nLines; ++i) m_Log.ScrollUp();
    LayoutThumb();
}

void CUIChatRoom::ResizeTo(int nWidth, int nHeight)
{
    nWidth = std::max(nWidth, m_nMinWidth);
    nHeight = std::max(nHeight, m_nMinHeight);
    const int dx = nWidth - Width(), dy = nHeight - Height();
    if (!dx && !dy) return;
    // The skin stretches at its log piece: what lies right of it moves right, what lies below
    // it moves down, the piece itself grows both ways.
    if (m_Mesh.GetShapeCount() > 4 && !m_Mesh.m_Shapes[4].m_Vertices.empty()) {
        // The edges are measured before any vertex moves, since the loop below shifts the log
        // piece's own vertices too.
        float r = -1e9f, b = 1e9f;
        for (const UIVertex& v : m_Mesh.m_Shapes[4].m_Vertices) {
            r = std::max(r, v.x);
            b = std::min(b, v.y);
        }
        for (UIShape& shape : m_Mesh.m_Shapes)
            for (UIVertex& v : shape.m_Vertices) {
                // Vertices on the edge count as beyond it, which is what stretches the piece. With
                // the right edge at 246 and dx = 50, a vertex at 246 goes to 296 while one at 6
                // stays.
                if (v.x >= r) v.x += float(dx);
                // Subtracted because y grows upwards in the skin: a taller window moves its lower
                // parts to smaller y.
                if (v.y <= b) v.y -= float(dy);
            }
    }
    const int nLeft = m_rcAbsolute.left, nBottom = m_rcAbsolute.bottom;
    const int nHitHeight = m_rcHit.bottom - m_rcHit.top;
    // The bottom left corner stays fixed and the window grows upwards: with the bottom at 600, a
    // change of height from 250 to 300 moves the top from 350 to 300.
    m_rcAbsolute = {nLeft, nBottom - nHeight, nLeft + nWidth, nBottom};
    m_rcRelative = m_rcAbsolute;
    // The hit rectangle follows the top edge and the new width but keeps its own height.
    m_rcHit = {nLeft, m_rcAbsolute.top, nLeft + nWidth, m_rcAbsolute.top + nHitHeight};
    Layout();
    // A resized window's input line leaves room for the exit button's column.
    m_Input.SetBounds(nLeft + 6, m_rcAbsolute.top + nHeight - 21, nWidth - 95, m_Input.Height());
}

void CUIRoomWnd::RenderCaption(const CUIWnd& button, const char* pszText, size_t nMax) const
{
    if (!button.IsVisible()) return;
    CRoomTextDC dc;
    if (!dc.Get()) return;
    // Copies at most nMax bytes, which adds the terminator DrawTextA needs with length -1. The
    // exit caption's limit of 6 is three double-byte characters.
    const std::string caption(pszText, strnlen(pszText, nMax));
    RECT rc = button.m_rcAbsolute;
    DrawTextA(dc.Get(), caption.c_str(), -1, &rc, UI_TITLE_FORMAT);
}

void CUIChatRoom::Render()
{
    // The window and its children are drawn first, so the icon, captions and names lie on top of
    // them.
    CUIWnd::Render();
    RenderIcon(m_bPrivate ? 1 : 0, m_rcAbsolute.left + 3, m_rcAbsolute.top + 3);
    RenderCaption(m_ExitButton, MessageLine(ROOM_EXIT_CAPTION_LINE), 6);
    RenderMembers(m_rcAbsolute.right - 130, m_rcAbsolute.top + 25, m_rcAbsolute.bottom - 35, ROOM_OWNER_COLOR);
}

void CUIChatRoom::OnMouseMove(CUIWnd* pSender, int x, int y)
{
    if (pSender == &m_ResizeButton && m_ResizeButton.m_nPressed) {
        // The handle is in the upper right corner: dragging right widens and dragging up
        // heightens. From (400, 100) to (410, 90) both sides grow by 10.
        ResizeTo(Width() + x - m_nResizeX, Height() - (y - m_nResizeY));
        m_nResizeX = x;
        m_nResizeY = y;
    } else if (m_bThumbDrag) {
        const int nTrackHeight = std::max(1, Height() - 69);
        const int nLines = std::max(1, m_Log.m_nLineCount);
        // Turns pixels into lines by the track's scale: with a track of 200 and 50 lines, 8 pixels
        // make 2 lines and 3 pixels make 0.
        const int nMoved = (y - m_nThumbAnchorY) * nLines / nTrackHeight;
        // The anchor stays put while a move is too small for a whole line, so slow dragging adds
        // up instead of being lost.
        if (nMoved) {
            ScrollLog(nMoved);
            m_nThumbAnchorY = y;
        }
    }
}

void CUIChatRoom::OnMouseWheel(CUIWnd*, int nDelta)
{
    // One wheel notch is 120; a smaller delta gives 0 and scrolls nothing. Turning the wheel up is
    // positive and is negated to scroll up.
    const int nNotches = nDelta / 120;
    ScrollLog(-nNotches * ROOM_LOG_STEP_LINES);
}

void CUIChatRoom::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (m_bLeaving) return;
    if (pSender == &m_ResizeButton) {
        m_nResizeX = x;
        m_nResizeY = y;
    } else if (pSender == &m_Thumb) {
        m_bThumbDrag = 1;
        m_nThumbAnchorY = y;
    } else if (pSender == &m_Input) {
        m_Input.Activate();
    }
}

void CUIChatRoom::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    // Ends the drag before the leaving test, so a release is never missed and the thumb does not
    // keep following the mouse.
    m_bThumbDrag = 0;
    if (m_bLeaving) return;
    if (pSender == &m_UpArrow && ReleasedOn(m_UpArrow, x, y)) ScrollLog(-ROOM_LOG_STEP_LINES);
    else if (pSender == &m_DownArrow && ReleasedOn(m_DownArrow, x, y)) ScrollLog(ROOM_LOG_STEP_LINES);
    else if (pSender == &m_ExitButton && ReleasedOn(m_ExitButton, x, y)) Leave();
}

// ---- shop room --------------------------------------------------------------------------------

CUIShopRoom::CUIShopRoom() : CUIRoomWnd(SHOP_ROOM_KIND)
{
    g_pUIShopRoom = this;
    m_Grid.SetOrigin(15, 26);
}

CUIShopRoom::~CUIShopRoom()
{
    ReleaseIcon();
    // A shop room made later may have taken the pointer; it is then left alone.
    if (g_pUIShopRoom == this) g_pUIShopRoom = nullptr;
}

void CUIShopRoom::OnCreate()
{
    CUIRoomWnd::OnCreate();
    g_pUIShopRoom = this;
    const RECT rcLog{9, 162, 260, 248};
    m_Log.Create("", "none.dat", UIS_VISIBLE | UIS_CHATLOG, &rcLog, this, UICHATLOG_NO_LIMIT);
    const RECT rcInput{9, 414, 260, 20};
    m_Input.Create("", "none.dat", UIS_VISIBLE, &rcInput, this, 0x50000080 | UIEDIT_NO_HISTORY);
    const RECT rcTrack{271, 173, 9, 187};
    m_ScrollBar.Create(&rcTrack, this);
    const RECT rcEdit{9, 442, 81, 28}, rcAway{98, 442, 81, 28}, rcExit{190, 442, 81, 28};
    m_EditButton.CreateFromShape(EDIT_GOODS, ButtonShapes(), 68, 0x822, &rcEdit, this);
    m_AwayButton.CreateFromShape(STEP_AWAY, ButtonShapes(), 68, 0x822, &rcAway, this);
    m_ExitButton.CreateFromShape(MessageLine(1313), ButtonShapes(), 68, 0x822, &rcExit, this);
    LoadIcon();
}

void CUIShopRoom::Open(const char* pszTitle)
{
    OpenRoom(pszTitle);
    if (Root()) Root()->m_Inventory.Show(true);
    m_EditButton.SetTitle(EDIT_GOODS);
    m_AwayButton.SetTitle(STEP_AWAY);
    m_bEditing = m_bAway = 0;
    m_bPurchasePending = 0;
    // No slot is asked about and no inventory cell is chosen; the later checks compare both with
    // ROOM_SLOT_FREE.
    m_nSelectedSlot = m_nChosenCell = ROOM_SLOT_FREE;
    ResetSales();
    m_ScrollBar.SetTotal(0, 0);
    m_ScrollBar.SetRange(0, 0, 1);
    // IsOwner reads m_nOwnerId, so the owner must be set before the room is opened. For visitors
    // both buttons stay hidden, and RenderCaption skips their captions.
    m_EditButton.Show(IsOwner());
    m_AwayButton.Show(IsOwner());
}

void CUIShopRoom::OpenOwn(const char* pszTitle, int nCount, const SaleSlot* pSlots)
{
    // Has to come before the goods are added, because Open clears the grid.
    Open(pszTitle);
    for (int i = 0; pSlots && i < nCount && i < ROOM_SALE_SLOTS; ++i) AddSaleItem(pSlots[i]);
}

void CUIShopRoom::AddSaleItem(const SaleSlot& slot)
{
    if (slot.byCell >= ROOM_SALE_SLOTS || !g_pMyPlayer || slot.byInvenPos >= INVENTORY_SIZE) return;
    // The owner's goods are still in his inventory, so the item is taken from there by its
    // position.
    m_Grid.Set(slot.byCell, slot, g_pMyPlayer->m_aInventory[slot.byInvenPos]);
}

// Builds the item from the record alone, without looking into the inventory. Fields the record
// does not fill keep the values of Reset and EmptySaleSlot.
void CUIShopRoom::RegisterSaleItem(const SaleRecord& record)
{
    if (record.bySlot >= ROOM_SALE_SLOTS) return;
    ItemData data{};
    data.Reset();
    data.m_wCode = record.wCode;
    data.m_dwCount = record.dwCount;
    data.m_dwFlags = record.dwFlags;
    SaleSlot slot = EmptySaleSlot();
    slot.wCode = record.wCode;
    slot.byInvenPos = record.byInvenPos;
    slot.dwPrice = record.dwPrice;
    CopyCp949Text(slot.szMemo, sizeof slot.szMemo, record.memo.c_str());
    m_Grid.Set(record.bySlot, slot, CItem(data));
}

void CUIShopRoom::SetSalePrice(int nSlot, uint32_t dwPrice, const char* pszMemo)
{
    m_Grid.SetPrice(nSlot, dwPrice, pszMemo);
}

void CUIShopRoom::ClearSaleSlot(int nSlot)
{
    if (m_Grid.IsTaken(nSlot)) m_Grid.Free(nSlot);
}

void CUIShopRoom::ResetSales() { m_Grid.Clear(); }

void CUIShopRoom::SetOwnerAway(int bAway)
{
    m_bAway = bAway ? 1 : 0;
    m_AwayButton.SetTitle(m_bAway ? STEP_BACK : STEP_AWAY);
    char szLine[UI_TEXT_SIZE];
    // The owner's name is taken from the first member, so the list should be filled by now; an
    // empty list gives an empty name.
    std::snprintf(szLine, sizeof szLine, m_bAway ? OWNER_AWAY : OWNER_BACK, m_Members.empty() ? "" : m_Members[0].c_str());
    AddColoredLine(szLine, ROOM_AWAY_COLOR);
}

void CUIShopRoom::SetSaleMode(int bEditing)
{
    m_bEditing = bEditing ? 1 : 0;
    m_EditButton.SetTitle(m_bEditing ? START_SALE : EDIT_GOODS);
    char szLine[UI_TEXT_SIZE];
    std::snprintf(szLine, sizeof szLine, m_bEditing ? OWNER_EDITING : OWNER_SELLING,
                  m_Members.empty() ? "" : m_Members[0].c_str());
    AddColoredLine(szLine, ROOM_SALE_MODE_COLOR);
    // The rest concerns visitors whose goods are being changed. The owner's own state and the
    // start of a sale need no clearing.
    if (!m_bEditing || IsOwner()) return;
    // A visitor's question or purchase about goods that may now change is dropped.
    if (m_nSelectedSlot != ROOM_SLOT_FREE && !m_bPurchasePending) HideCommDlg();
    // A purchase already requested has no question left on screen, so its waiting state is ended
    // instead.
    if (m_bPurchasePending) CancelPendingMove();
    m_nSelectedSlot = m_nChosenCell = ROOM_SLOT_FREE;
}

// Settles a sale on three sides: the owner gives up the item and gets the gold, the buyer receives
// the item and pays, and another visitor who was looking at the same slot has his question or
// request dropped. Anyone else just sees the log line and the emptied slot.
void CUIShopRoom::OnItemSold(const char* pszBuyer, int nSlot)
{
    if (!m_Grid.IsTaken(nSlot)) return;  // a slot that holds nothing sells nothing
    const SaleSlot slot = m_Grid.m_aSlots[nSlot];
    CItem item;
    item.Assign(m_Grid.m_aItems[nSlot]);
    char szName[64] = {};
    item.GetName(szName, sizeof szName, TRUE);
    char szLine[UI_TEXT_SIZE];
    std::snprintf(szLine, sizeof szLine, SOLD_LINE, pszBuyer ? pszBuyer : "", FormatNumber(slot.dwPrice).c_str(), szName);
    AddColoredLine(szLine, ROOM_SOLD_COLOR);

    const std::string buyer = pszBuyer ? pszBuyer : "";
    if (IsOwner()) {
        if (Root()) Root()->m_Inventory.RemoveItem(slot.byInvenPos);  // the item's anchor cell
        if (g_pMyPlayer) {
            uint32_t& dwGold = g_pMyPlayer->m_Values.dwGold;
            // Stops at the largest value instead of wrapping: with 4294967000 gold and a price of
            // 500 the limit is 4294966795, so the total becomes 4294967295.
            dwGold = dwGold > UINT32_MAX - slot.dwPrice ? UINT32_MAX : dwGold + slot.dwPrice;
        }
    } else if (m_bPurchasePending && m_nSelectedSlot == nSlot && buyer == OwnName()) {
        // The buyer is recognised by the pending request, the slot and the name together. The
        // waiting state ends before the item goes into the cell that BuyConfirmed chose.
        StopItemRequestTimer();
        ResetHeldItem();
        m_bPurchasePending = 0;
        if (Root() && m_nChosenCell != ROOM_SLOT_FREE) Root()->m_Inventory.PlaceItemAt(&item, m_nChosenCell, 1);
        if (g_pMyPlayer) {
            uint32_t& dwGold = g_pMyPlayer->m_Values.dwGold;
            // Gold stops at 0 if the local amount is smaller than the price.
            dwGold = dwGold > slot.dwPrice ? dwGold - slot.dwPrice : 0;
        }
        m_nSelectedSlot = m_nChosenCell = ROOM_SLOT_FREE;
    } else if (m_nSelectedSlot == nSlot) {
        // Somebody else was faster. Before confirmation the question is still open and is hidden;
        // after it the request is waiting and is cancelled.
        if (!m_bPurchasePending) HideCommDlg();
        if (m_bPurchasePending) CancelPendingMove();
        m_nSelectedSlot = m_nChosenCell = ROOM_SLOT_FREE;
    }
    // Freed last, in all cases, since the slot number is what the branches above compare.
    m_Grid.Free(nSlot);
}

int CUIShopRoom::IsRegistered(int nInvenPos) const { return IsItemRegistered(nInvenPos); }

void CUIShopRoom::CancelPendingMove()
{
    StopItemRequestTimer();
    ResetHeldItem();
    m_bPurchasePending = 0;
}

void CUIShopRoom::OnRoomClosed()
{
    if (Root()) {
        Root()->m_Inventory.Show(false);
        HideCommDlg();
    }
    // Covers the owner's pending changes to the goods as well as a visitor's purchase, so no
    // waiting state outlives the room.
    if (g_HeldItem.m_bPending || m_bPurchasePending) CancelPendingMove();
    CUIRoomWnd::OnRoomClosed();
}

void CUIShopRoom::StartPending() { BeginItemRequest(); }

void CUIShopRoom::PressOnGrid(int nSlot)
{
    if (IsOwner()) {
        // The owner can touch the goods only in editing mode and while no earlier item request is
        // pending.
        if (!m_bEditing || g_HeldItem.m_bPending) return;
        if (g_HeldItem.m_bHolding) {
            // The held item becomes the new offer, whichever cell was pressed; its slot is chosen
            // by AddNew after the price is confirmed. A negative position means it was not taken,
            // and no price is asked.
            m_nNewInvenPos = TakeHeldItemForSale(m_Grid, &m_NewItem);
            if (m_nNewInvenPos < 0) return;
            // Tells PriceConfirmed that this is a new item; a slot number of 0 or more means a
            // price change.
            m_nEditSlot = -1;
            AskSalePrice(0, "", OnShopPriceOk, OnShopPriceCancel);
        } else if (m_Grid.IsTaken(nSlot)) {
            m_nEditSlot = nSlot;
            AskSalePrice(m_Grid.m_aSlots[nSlot].dwPrice, m_Grid.m_aSlots[nSlot].szMemo, OnShopPriceOk,
                         OnShopPriceCancel);
        }
        return;
    }
    if (m_bEditing || m_bPurchasePending || g_HeldItem.m_bHolding || !m_Grid.IsTaken(nSlot)) return;
    // Kept for the answer functions, and for OnItemSold and SetSaleMode in case the goods change
    // while the question is open.
    m_nSelectedSlot = nSlot;
    char szText[UI_TEXT_SIZE];
    std::snprintf(szText, sizeof szText, BUY_QUESTION, FormatNumber(m_Grid.m_aSlots[nSlot].dwPrice).c_str());
    AskInCommDlg(BUY_TITLE, szText, OnBuyOk, OnBuyCancel);
}

void CUIShopRoom::BuyConfirmed()
{
    // Tested again because the slot may have been emptied between the question and the answer.
    if (m_bPurchasePending || !m_Grid.IsTaken(m_nSelectedSlot) || !Root()) return;
    const SaleSlot& slot = m_Grid.m_aSlots[m_nSelectedSlot];
    const uint32_t dwGold = g_pMyPlayer ? g_pMyPlayer->m_Values.dwGold : 0;
    char szText[UI_TEXT_SIZE];
    // Built afresh on each confirmation, so pressing OK repeatedly does not pile up the reasons
    // added below.
    std::snprintf(szText, sizeof szText, BUY_QUESTION, FormatNumber(slot.dwPrice).c_str());
    // The dialog stays open with the reason under the question, and no request is sent.
    if (dwGold < slot.dwPrice) {
        std::strncat(szText, NO_GOLD, sizeof szText - std::strlen(szText) - 1);
        Root()->m_CommDlg.SetText(szText);
        return;
    }
    int nCell = -1;
    if (!Root()->m_Inventory.FindFreeCell(&nCell, m_Grid.m_aItems[m_nSelectedSlot]) || nCell < 0) {
        std::strncat(szText, NO_ROOM, sizeof szText - std::strlen(szText) - 1);
        Root()->m_CommDlg.SetText(szText);
        return;
    }
    HideCommDlg();
    // Remembered so that OnItemSold puts the item into the same cell that the request names.
    m_nChosenCell = nCell;
    SendTradeRoomBuyMsg(uint8_t(m_nSelectedSlot), uint8_t(nCell), uint32_t(m_nOwnerId));
    // Blocks a second purchase until OnItemSold or CancelPendingMove clears it. Neither gold nor
    // inventory has changed so far.
    m_bPurchasePending = 1;
    StartPending();
}

void CUIShopRoom::BuyCancelled()
{
    HideCommDlg();
    m_nSelectedSlot = m_nChosenCell = ROOM_SLOT_FREE;
}

void CUIShopRoom::PriceConfirmed()
{
    uint32_t dwPrice = 0;
    char szMemo[ROOM_SALE_MEMO_SIZE] = {};
    // Input that cannot be read leaves the price dialog open for another try.
    if (!ReadSalePrice(&dwPrice, szMemo)) return;
    CloseSalePriceDialog();
    if (m_nEditSlot >= 0) {
        // The grid is changed before sending, because the record's name is built from the memo as
        // the grid has stored it.
        if (!m_Grid.SetPrice(m_nEditSlot, dwPrice, szMemo)) return;
        char szItem[64] = {};
        m_Grid.m_aItems[m_nEditSlot].GetName(szItem, sizeof szItem, TRUE);
        SendTradeRoomPriceMsg(dwPrice, uint8_t(m_nEditSlot), SaleRecordName(m_Grid.m_aSlots[m_nEditSlot].szMemo, szItem));
        BothChannels(PRICE_CHANGED, SALE_NOTICE_COLOR);
        StartPending();
        return;
    }
    const int nSlot = m_Grid.AddNew(m_NewItem, m_nNewInvenPos, dwPrice, szMemo);
    // Dropped whether or not a slot was found, so the same inventory position is not offered again
    // by accident.
    m_nNewInvenPos = -1;
    if (nSlot < 0) return;
    char szItem[64] = {};
    m_NewItem.GetName(szItem, sizeof szItem, TRUE);
    const std::string name = SaleRecordName(m_Grid.m_aSlots[nSlot].szMemo, szItem);
    // An upgraded item is sent with its flags, any other with its count. The count has to fit in
    // one byte, so 300 pieces are announced as 255.
    if (m_NewItem.GetUpgradeLevel() > 0)
        SendTradeRoomAddUpgradedItemMsg(m_Grid.m_aSlots[nSlot], m_NewItem.m_ItemData.m_dwFlags, name);
    else
        SendTradeRoomAddItemMsg(m_Grid.m_aSlots[nSlot], uint8_t(std::min<uint32_t>(m_NewItem.m_ItemData.m_dwCount, 255)),
                                name);
    BothChannels(MessageLine(SALE_REGISTERED_LINE), SALE_NOTICE_COLOR);
    StartPending();
}

void CUIShopRoom::PriceCancelled()
{
    CloseSalePriceDialog();
    m_nNewInvenPos = -1;
}

// Copies the log's position to the scroll bar. The bottom line is inclusive, hence the + 1; an
// empty log with bottom line -1 gives an end of 0. The mouse wheel calls this too, although no
// line is added then.
void CUIShopRoom::AfterLineAdded()
{
    m_ScrollBar.SetTotal(m_Log.m_nLineCount, 0);
    m_ScrollBar.SetVisible(m_Log.m_nVisibleLines, 0);
    m_ScrollBar.SetRange(m_Log.m_nTopLine, m_Log.m_nBottomLine + 1, 1);
}

void CUIShopRoom::Render()
{
    CUIWnd::Render();
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    RenderIcon(2, nLeft + 3, nTop + 3);
    m_Grid.RenderItems(nLeft, nTop);
    // Visitors see the goods darkened with a notice while the owner edits; the owner's own view
    // stays clear.
    if (m_bEditing && !IsOwner()) {
        RECT rc = m_Grid.Area(nLeft, nTop);
        // Shrinks the area by 25 on the left and right and by 40 at the top and bottom; the notice
        // is drawn in the same smaller rectangle.
        rc = {rc.left + 25, rc.top + 40, rc.right - 25, rc.bottom - 40};
        if (g_pGraphics) g_pGraphics->DarkenRect(&rc);
        CRoomTextDC dc;
        if (dc.Get()) {
            SetTextColor(dc.Get(), 0x0000FF);
            DrawTextA(dc.Get(), GOODS_BEING_EDITED, -1, &rc, UI_TITLE_FORMAT);
        }
    }
    // The owner's name changes colour while he is away.
    RenderMembers(nLeft + Width() - 110, nTop + 25, m_rcAbsolute.bottom - 35,
                  m_bAway ? ROOM_OWNER_COLOR : ROOM_SHOP_OWNER_COLOR);
    RenderCaption(m_ExitButton, MessageLine(ROOM_EXIT_CAPTION_LINE), 6);
    RenderCaption(m_EditButton, m_EditButton.m_szTitle, UI_TITLE_SIZE);
    RenderCaption(m_AwayButton, m_AwayButton.m_szTitle, UI_TITLE_SIZE);
}

void CUIShopRoom::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (m_bLeaving) return;
    if (pSender == &m_ScrollBar || pSender == &m_ScrollBar.m_UpArrow || pSender == &m_ScrollBar.m_DownArrow) {
        m_ScrollBar.OnLButtonDown(pSender, x, y);
        return;
    }
    if (pSender == &m_Input) {
        m_Input.Activate();
        return;
    }
    // The press is matched to the grid by position and not by sender; outside the grid the cell is
    // negative and nothing happens.
    const int nCell = m_Grid.CellAt(m_rcAbsolute.left, m_rcAbsolute.top, x, y);
    if (nCell >= 0) PressOnGrid(nCell);
}

void CUIShopRoom::OnLButtonUp(CUIWnd* pSender, int x, int y)
{
    // Passed on even while leaving, so the scroll bar gets the release that belongs to an earlier
    // press.
    if (pSender == &m_ScrollBar || pSender == &m_ScrollBar.m_UpArrow || pSender == &m_ScrollBar.m_DownArrow) {
        m_ScrollBar.OnLButtonUp(pSender, x, y);
        return;
    }
    if (m_bLeaving) return;
    if (pSender == &m_ExitButton && ReleasedOn(m_ExitButton, x, y)) {
        Leave();
    } else if (IsOwner() && !g_HeldItem.m_bPending) {
        // Both buttons only ask for the opposite state. The flags, titles and log lines change in
        // SetSaleMode and SetOwnerAway.
        if (pSender == &m_EditButton && ReleasedOn(m_EditButton, x, y)) SendTradeRoomEditModeMsg(!m_bEditing);
        else if (pSender == &m_AwayButton && ReleasedOn(m_AwayButton, x, y)) SendTradeRoomAwayMsg(!m_bAway);
    }
}

void CUIShopRoom::OnRButtonDown(CUIWnd*, int x, int y)
{
    // Taking goods off sale is for the owner in editing mode, with no other item request pending.
    if (m_bLeaving || !IsOwner() || !m_bEditing || g_HeldItem.m_bPending) return;
    const int nCell = m_Grid.CellAt(m_rcAbsolute.left, m_rcAbsolute.top, x, y);
    if (!m_Grid.IsTaken(nCell)) return;
    // The slot is freed locally before the request is sent, without waiting for a reply.
    m_Grid.Free(nCell);
    SendTradeRoomDeleteItemMsg(uint8_t(nCell));
    StartPending();
}

void CUIShopRoom::OnMouseWheel(CUIWnd*, int nDelta)
{
    // Two notches up (240) scroll up by 2 * ROOM_LOG_STEP_LINES; for a downward turn the count is
    // negative and the second loop runs.
    const int nLines = nDelta / 120 * ROOM_LOG_STEP_LINES;
    for (int i = 0; i < nLines; ++i) m_Log.ScrollUp();
    for (int i = 0; i < -nLines; ++i) m_Log.ScrollDown();
    AfterLineAdded();
}
