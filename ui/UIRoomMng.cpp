/*
 * Draws the sign boards over the owners of chat and trade rooms and runs the join that a double
 * click on one starts. The manager owns the boards in a list ordered by cell; a new board counts
 * those already on its cell to get its stacking level, and hit testing and drawing both derive its
 * rectangle from that level. A double click goes through the manager to the board's RequestJoin,
 * which sends the message or first opens the password dialog. OnJoinAnswer later ends the wait and
 * opens the room window or shows a refusal.
 */
#include "ui/UIRoomMng.h"

#include "net/roommessages.h"
#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Camera.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/UIFont.h"
#include "shell/hud/MessageBox.h"
#include "ui/UIChatRoom.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <cstdio>
#include <cstring>

CUIRoomMng* g_pUIRoomMng = nullptr;
CUIMesh* g_pRoomSignMesh = nullptr;
int g_nRoomCount = 0;
DWORD g_dwRoomJoinResetTime = 0;
// Kept in a global because the dialog's callbacks take no arguments: RequestJoin stores the owner
// and OnPasswordOk reads it back.
int32_t g_nPrivateJoinOwner = -1;

namespace {

const char* const ROOM_JOIN_ERROR_TITLE = "\xB9\xE6 \xC2\xFC\xB0\xA1 \xBF\xC0\xB7\xF9";  // 방 참가 오류
const char* const ROOM_FULL = "\xB9\xE6 \xC1\xA4\xBF\xF8\xC0\xCC \xC3\xCA\xB0\xFA\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
const char* const ROOM_GONE_BOARD =  // 이미 사라진 방입니다.
    "\xC0\xCC\xB9\xCC \xBB\xE7\xB6\xF3\xC1\xF8 \xB9\xE6\xC0\xD4\xB4\xCF\xB4\xD9.";
const char* const ROOM_GONE = "\xB9\xE6\xC0\xCC \xBB\xE7\xB6\xF3\xC1\xB3\xBD\xC0\xB4\xCF\xB4\xD9";  // 방이 사라졌습니다
constexpr int ROOM_WRONG_PASSWORD_LINE = 1275;
constexpr int ROOM_PASSWORD_PROMPT_LINE = 1272;
constexpr int ROOM_PASSWORD_DIGITS = 4;
constexpr COLORREF ROOM_TITLE_WHITE = 0xFFFFFF;
// COLORREF holds its bytes as 0x00BBGGRR, so this value is pure red, not blue.
constexpr COLORREF ROOM_TITLE_HOVER = 0x0000FF;

// The owner: the own player or another player the object manager knows.
const CGameObject* FindOwner(int32_t nId)
{
    // The own player is tested first and needs no object manager.
    if (g_pMyPlayer && int32_t(g_pMyPlayer->m_dwObjectId) == nId) return g_pMyPlayer;
    return g_pObjectManager ? g_pObjectManager->FindPlayer(nId) : nullptr;
}

bool SameCell(const IRoom& a, const IRoom& b) { return a.m_nCellX == b.m_nCellX && a.m_nCellY == b.m_nCellY; }

// The new board goes before this one.
bool SortsAfter(const IRoom& board, const IRoom& added)
{
    // Orders by X, then by Y within one X. A board on cell (5, 7) sorts after an added one on (5,
    // 6) but not after one on (5, 7), so boards on equal cells keep the order they were added in.
    return board.m_nCellX > added.m_nCellX || (board.m_nCellX == added.m_nCellX && board.m_nCellY > added.m_nCellY);
}

// A refusal on the box and on both chat channels.
void ShowJoinRefusal(const char* pszText)
{
    if (g_pMessageBox) g_pMessageBox->Show(MSGBOX_OK, ROOM_JOIN_ERROR_TITLE, pszText);
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddBoth(pszText, ROOM_REFUSAL_COLOR);
}

HWND PasswordEditWindow() { return g_pUIWndMng ? g_pUIWndMng->m_InputDlg.m_Edit.GetEditWindow() : nullptr; }

// The input dialog back to its number form.
void ClosePasswordDialog()
{
    if (!g_pUIWndMng) return;
    CUIInputDlg& dlg = g_pUIWndMng->m_InputDlg;
    dlg.Show(false);
    g_pUIWndMng->ResetPointers();
    // RequestJoin switched the masking on for this shared edit box; left on, later numbers typed
    // here would show as asterisks.
    if (const HWND hEdit = PasswordEditWindow()) SendMessage(hEdit, EM_SETPASSWORDCHAR, 0, 0);
    // Dropped only when it is this dialog's edit; another box that has become current keeps its
    // place.
    if (g_pCurrentEdit == &dlg.m_Edit) g_pCurrentEdit = nullptr;
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
    dlg.m_Edit.SetText("");
}

void OnPasswordOk()
{
    char szPassword[UIEDIT_TEXT_MAX] = {};
    // The text is fetched before ClosePasswordDialog empties the edit box. It is cut to four bytes
    // here as well, because RequestJoin sets the edit's limit only when its window exists: "12345"
    // goes out as "1234".
    if (g_pUIWndMng) g_pUIWndMng->m_InputDlg.m_Edit.GetText(szPassword, sizeof szPassword);
    szPassword[ROOM_PASSWORD_DIGITS] = 0;
    SendJoinChatRoomMsg(uint32_t(g_nPrivateJoinOwner), szPassword);
    std::memset(szPassword, 0, sizeof szPassword);
    ClosePasswordDialog();
}

void OnPasswordCancel() { ClosePasswordDialog(); }

void CenteredText(HDC hDC, int x, int y, const char* pszText, int nBytes)
{
    // The measured width puts the middle of the text on x: a text 100 pixels wide at x = 400
    // starts at 350.
    SIZE size{};
    GetTextExtentPoint32A(hDC, pszText, nBytes, &size);
    TextOutA(hDC, x - size.cx / 2, y, pszText, nBytes);
}

}  // namespace

CRoomTextDC::CRoomTextDC(int nFont, bool bRestart)
{
    // The restart comes before the context is taken, since the context is then held for the
    // object's whole life. IRoom::Render passes false because it has already ended the scene
    // itself.
    if (bRestart && g_pGraphics) g_pGraphics->RestartScene();
    if (!g_pGraphics || !g_pGraphics->GetBackBufferDC(&m_hDC)) m_hDC = nullptr;
    // Without a context the object stays empty, so a user has to test Get() before drawing.
    if (!m_hDC) return;
    SelectUIFont(m_hDC, nFont);
    SetBkMode(m_hDC, TRANSPARENT);
    SetTextColor(m_hDC, 0xFFFFFF);
}

CRoomTextDC::~CRoomTextDC()
{
    // A non-null context means g_pGraphics was there in the constructor, so it is not tested
    // again; the graphics object must outlive this one.
    if (m_hDC) g_pGraphics->ReleaseBackBufferDC(&m_hDC);
}

int RoomTitleFirstLine(const char* pszTitle)
{
    if (!pszTitle) return 0;
    int n = 0;
    while (pszTitle[n]) {
        // A lead byte with nothing after it counts as one byte, so the walk cannot step over the
        // terminator. With 27 single-byte characters followed by a double-byte one, 27 + 2 exceeds
        // 28 and the first line ends at 27.
        const int nChar = IsDBCSLeadByte(uint8_t(pszTitle[n])) && pszTitle[n + 1] ? 2 : 1;
        if (n + nChar > ROOM_TITLE_LINE_BYTES) break;
        n += nChar;
    }
    return n;
}

// ---- boards -----------------------------------------------------------------------------------

IRoom::IRoom(int32_t nOwnerId, int32_t nKind, const char* pszTitle)
    : m_nOwnerId(nOwnerId), m_nKind(nKind), m_szTitle{}, m_fX(0), m_fY(0), m_fZ(0)
{
    // Raised even when the owner is not found, because the destructor lowers the count for a
    // refused board too.
    ++g_nRoomCount;
    SetName(pszTitle);
    // Position and cell are a snapshot: Render and HitTest work from these copies and do not look
    // the owner up again.
    if (const CGameObject* pOwner = FindOwner(nOwnerId)) {
        m_fX = pOwner->GetX();
        m_fY = pOwner->GetHeight() + ROOM_BOARD_RAISE;
        m_fZ = pOwner->GetZ();
        m_nCellX = pOwner->m_nTileX;
        m_nCellY = pOwner->m_nTileY;
    } else {
        // AddRoom recognises a board without owner by this id and refuses it.
        m_nOwnerId = -1;
        WriteLog(nullptr, 1, "IRoom::IRoom -- \xB9\xE6 \xB0\xB3\xBC\xB3\xBF\xA1 \xB0\xB3\xBC\xB3\xC0\xDA\xB0\xA1 "
                             "\xBE\xF8\xB4\xD9\r\n");
    }
    if (!g_pRoomSignMesh) {
        g_pRoomSignMesh = new CUIMesh;
        g_pRoomSignMesh->Load(ROOM_SIGN_SKIN);
    }
}

IRoom::~IRoom()
{
    // The last board takes the shared mesh with it; the null pointer makes the next constructor
    // load it again.
    if (--g_nRoomCount == 0) {
        delete g_pRoomSignMesh;
        g_pRoomSignMesh = nullptr;
    }
}

void IRoom::SetName(const char* pszTitle)
{
    // A null title keeps the text already there: empty for a board under construction, the former
    // title later on.
    if (!pszTitle) {
        WriteLog(nullptr, 1, "LPSTR IRoom::SetName() -- NULL\xB7\xCE \xC8\xA3\xC3\xE2\xC0\xCC \xB5\xC5\xB4\xD9\xB4\xCF!!\r\n");
        return;
    }
    CopyCp949Text(m_szTitle, sizeof m_szTitle, pszTitle);
}

int IRoom::GetScreenPos(int* pnX, int* pnY) const
{
    if (!g_pCamera) return 0;
    // WorldToScreen puts its result into x and y, so it gets copies and the stored world position
    // survives. The outputs are written only on success.
    float x = m_fX, y = m_fY;
    if (g_pCamera->WorldToScreen(&x, &y, m_fZ) != S_OK) return 0;
    *pnX = int(x);
    *pnY = int(y);
    return 1;
}

int IRoom::HitTest(int x, int y) const
{
    int sx = 0, sy = 0;
    if (!GetScreenPos(&sx, &sy)) return 0;
    // Level 1 lies one board height above level 0. With the point at (400, 300), level 1 covers x
    // 290 to 509 and y 262 to 299; the right and lower edges are excluded, so stacked boards share
    // no pixel.
    const int nTop = sy - ROOM_BOARD_HEIGHT * m_nLevel;
    return x >= sx - ROOM_BOARD_WIDTH / 2 && x < sx + ROOM_BOARD_WIDTH / 2 && y >= nTop &&
           y < nTop + ROOM_BOARD_HEIGHT;
}

void IRoom::Render(int bHighlight)
{
    int sx = 0, sy = 0;
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice || !GetScreenPos(&sx, &sy)) return;
    const int nLeft = sx - ROOM_BOARD_WIDTH / 2, nTop = sy - ROOM_BOARD_HEIGHT * m_nLevel;
    if (g_pRoomSignMesh) {
        // GetScreenPos has already failed if there is no camera, so g_pCamera needs no test here.
        // Preset 1 applies to the mesh alone.
        g_pCamera->ApplyPreset(pDevice, 1);
        g_pRoomSignMesh->Render(nLeft, nTop);
        g_pCamera->ApplyPreset(pDevice, 0);
    }
    // The icon and the GDI text go straight to the back buffer, outside the scene. No return may
    // be added before BeginScene below, or later drawing would run without a scene.
    pDevice->EndScene();

    if (g_pUIWndMng && g_pUIWndMng->m_ChatRoom.m_pIcon) {
        // The kind is tested before the cast, because only a chat board has m_bPrivate. The icons
        // stand side by side as public chat, private chat and trade, so trade reads x from 32 to
        // 48.
        const int nFrame = m_nKind == ROOM_KIND_TRADE ? 2 : static_cast<const CChatRoom*>(this)->m_bPrivate ? 1 : 0;
        RECT rc{nFrame * ROOM_ICON_SIZE_X, 0, (nFrame + 1) * ROOM_ICON_SIZE_X, ROOM_ICON_SIZE_Y};
        g_pGraphics->BltFast(sx - 104, nTop + 5, g_pUIWndMng->m_ChatRoom.m_pIcon, &rc, 0);
    }

    // The hover colour is withheld while the chat room window is open.
    const bool bRed = bHighlight && !(g_pUIWndMng && g_pUIWndMng->m_ChatRoom.IsVisible());
    const int nLength = int(std::strlen(m_szTitle));
    const int nFirst = RoomTitleFirstLine(m_szTitle);
    {
        // Equal lengths mean the title fits on one line, drawn in font 4; a longer one takes two
        // lines in font 0, the second starting at a fixed x. The enclosing braces release the
        // context before the scene begins again.
        CRoomTextDC dc(nFirst == nLength ? 4 : 0, false);
        if (HDC hDC = dc.Get()) {
            SetTextColor(hDC, bRed ? ROOM_TITLE_HOVER : ROOM_TITLE_WHITE);
            if (nFirst == nLength) {
                CenteredText(hDC, sx, nTop + 6, m_szTitle, nLength);
            } else {
                CenteredText(hDC, sx, nTop + 2, m_szTitle, nFirst);
                TextOutA(hDC, sx - 82, nTop + 15, m_szTitle + nFirst, nLength - nFirst);
            }
        }
    }
    pDevice->BeginScene();
}

CChatRoom::CChatRoom(int32_t nOwnerId, const char* pszTitle, int bPrivate)
    : IRoom(nOwnerId, ROOM_KIND_CHAT, pszTitle), m_bPrivate(bPrivate ? 1 : 0)
{
}

void CChatRoom::RequestJoin()
{
    if (!m_bPrivate) {
        SendJoinChatRoomMsg(uint32_t(m_nOwnerId), "");
        return;
    }
    if (!g_pUIWndMng) return;
    CUIInputDlg& dlg = g_pUIWndMng->m_InputDlg;
    // Limit and masking are set before the dialog is shown; ClosePasswordDialog takes the masking
    // off again.
    if (const HWND hEdit = PasswordEditWindow()) {
        SendMessage(hEdit, EM_LIMITTEXT, ROOM_PASSWORD_DIGITS, 0);
        SendMessage(hEdit, EM_SETPASSWORDCHAR, '*', 0);
    }
    g_nPrivateJoinOwner = m_nOwnerId;
    dlg.SetTitle(MessageLine(ROOM_PASSWORD_PROMPT_LINE));
    dlg.SetCallbacks(OnPasswordOk, OnPasswordCancel);
    dlg.Center();
    dlg.Show(true);
    g_pUIWndMng->BringToFront(&dlg);
    g_pUIWndMng->SetModal(&dlg);
    dlg.m_Edit.Activate();
    dlg.m_Edit.SetText("");
}

CShopRoom::CShopRoom(int32_t nOwnerId, const char* pszTitle) : IRoom(nOwnerId, ROOM_KIND_TRADE, pszTitle) {}

void CShopRoom::RequestJoin() { SendJoinTradeRoomMsg(uint32_t(m_nOwnerId)); }

// ---- manager ----------------------------------------------------------------------------------

CUIRoomMng::CUIRoomMng()
{
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f, 1.0f);
    m_Light.dcvAmbient = {0.3f, 0.3f, 0.3f, 0.0f};
}

CUIRoomMng::~CUIRoomMng() { DeleteAll(); }

int CUIRoomMng::AddRoom(IRoom* pRoom)
{
    // Ownership is taken at once, so a refused board is deleted on return and the caller's pointer
    // is dead after a 0.
    std::unique_ptr<IRoom> room(pRoom);
    if (!room || room->m_nOwnerId == -1) return 0;
    auto it = m_Rooms.begin();
    for (; it != m_Rooms.end(); ++it) {
        // Boards on one cell lie next to each other and the new one goes behind them. With two
        // already there its level becomes 2, and the loop stops at the first board of a later
        // cell.
        if (SameCell(**it, *room)) ++room->m_nLevel;
        if (SortsAfter(**it, *room)) break;
    }
    m_Rooms.insert(it, std::move(room));
    return 1;
}

int CUIRoomMng::DeleteRoom(int32_t nOwnerId)
{
    for (auto it = m_Rooms.begin(); it != m_Rooms.end(); ++it) {
        if ((*it)->m_nOwnerId != nOwnerId) continue;
        // m_pHovered is a bare pointer to a board the list owns; it has to be cleared before the
        // erase, or Render would use a deleted board.
        if (m_pHovered == it->get()) m_pHovered = nullptr;
        m_Rooms.erase(it);
        return 1;
    }
    return 0;
}

void CUIRoomMng::DeleteAll()
{
    m_pHovered = nullptr;
    m_Rooms.clear();
}

IRoom* CUIRoomMng::FindRoom(int32_t nOwnerId) const
{
    for (const auto& room : m_Rooms)
        if (room->m_nOwnerId == nOwnerId) return room.get();
    return nullptr;
}

IRoom* CUIRoomMng::HitTest(int x, int y) const
{
    // Walked from the back, because a board added later to a cell got its level from the ones
    // before it and stands above them.
    for (auto it = m_Rooms.rbegin(); it != m_Rooms.rend(); ++it)
        if ((*it)->HitTest(x, y)) return it->get();
    return nullptr;
}

void CUIRoomMng::Render()
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (m_Rooms.empty() || !pDevice) return;
    // With depth testing off, drawing order decides what covers what; that is why the hovered
    // board is left for last.
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    pDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFF);
    pDevice->LightEnable(1, FALSE);
    pDevice->SetLight(0, &m_Light);
    pDevice->LightEnable(0, TRUE);
    for (const auto& room : m_Rooms)
        if (room.get() != m_pHovered) room->Render(0);
    if (m_pHovered) m_pHovered->Render(1);
    // Depth testing, the world matrix and camera preset 0 are put back for whatever is drawn after
    // the boards.
    pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
    D3DMATRIX identity;
    MatrixIdentity(&identity);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    if (g_pCamera) g_pCamera->ApplyPreset(pDevice, 0);
    pDevice->LightEnable(0, TRUE);
    pDevice->LightEnable(1, FALSE);
}

int CUIRoomMng::OnLButtonDblClk(int x, int y)
{
    // A gap of exactly 10000 ms still waits; beyond it, a join that got no answer stops blocking
    // new ones.
    if (g_dwFrameTime - g_dwRoomJoinResetTime > ROOM_JOIN_WAIT_MS) {
        m_bJoinWait = 0;
        g_dwRoomJoinResetTime = g_dwFrameTime;
    }
    if (m_bJoinWait || (g_pUIWndMng && !g_pUIWndMng->IsIdle())) return 0;
    IRoom* pRoom = HitTest(x, y);
    if (!pRoom) return 0;  // empty ground must not hold back the next join
    pRoom->RequestJoin();
    // The wait runs 10 s from this join, not from an earlier reset.
    m_bJoinWait = 1;
    g_dwRoomJoinResetTime = g_dwFrameTime;
    return 1;
}

void CUIRoomMng::OnJoinAnswer(int32_t nOwnerId, int nResult, int nCapacity, const std::vector<std::string>& names,
                              int nKind)
{
    // An answer ends the wait whatever its result, even when the board has gone in the meantime.
    m_bJoinWait = 0;
    IRoom* pRoom = FindRoom(nOwnerId);
    // A nonzero result is a refusal: 1 for a full room, 2 for a wrong password, other values for a
    // room that no longer exists. In that last case the board goes too, and pRoom is invalid after
    // DeleteRoom.
    if (nResult && pRoom) {
        if (nResult == 1) {
            ShowJoinRefusal(ROOM_FULL);
        } else if (nResult == 2) {
            ShowJoinRefusal(MessageLine(ROOM_WRONG_PASSWORD_LINE));
        } else {
            ShowJoinRefusal(ROOM_GONE_BOARD);
            DeleteRoom(nOwnerId);
        }
        return;
    }
    if (!pRoom) {
        // A refused join of a room without a board has nothing to undo.
        if (nResult) return;
        // Joined a room whose board is gone: leave it again, as the kind of room it is.
        ShowJoinRefusal(ROOM_GONE);
        if (nKind == ROOM_KIND_TRADE) SendLeaveTradeRoomMsg(uint32_t(nOwnerId));
        else SendLeaveChatRoomMsg(uint32_t(nOwnerId));
        return;
    }
    if (!g_pUIWndMng) return;
    char szTitle[UI_TITLE_SIZE];
    // A title "Swords" with three names and a capacity of 8 gives "Swords (3/8)"; snprintf cuts
    // what does not fit.
    std::snprintf(szTitle, sizeof szTitle, "%s (%d/%d)", pRoom->m_szTitle, int(names.size()), nCapacity);
    // The board's own kind picks the window; nKind serves only when there is no board to ask.
    CUIRoomWnd& wnd = pRoom->m_nKind == ROOM_KIND_TRADE ? static_cast<CUIRoomWnd&>(g_pUIWndMng->m_ShopRoom)
                                                         : static_cast<CUIRoomWnd&>(g_pUIWndMng->m_ChatRoom);
    wnd.ClearEntries();
    for (const std::string& name : names) wnd.AddEntry(name.c_str());
    wnd.m_nOwnerId = nOwnerId;
    if (pRoom->m_nKind == ROOM_KIND_TRADE)
        g_pUIWndMng->m_ShopRoom.Open(szTitle);
    else
        g_pUIWndMng->m_ChatRoom.Open(szTitle, static_cast<CChatRoom*>(pRoom)->m_bPrivate);
}
