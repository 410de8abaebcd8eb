/*
 * Builds the in-game windows from a table, then routes mouse and keyboard input to them and draws
 * them. A mouse move runs the hit test and sets m_pHovered; a left press turns that into
 * m_pFocused and m_pCaptured, and later moves and the release follow the captured window. Events
 * go to the window's owner with the window itself as sender. The order of m_TopLevel and of the
 * child lists decides both drawing and hit tests, so BringToFront changes both. EnterWorldUI sets
 * the order of calls: construct, Init, GetImeContext, then the map and the timer.
 */
#include "ui/UIWndMng.h"

#include "platform/d3ddevice.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/UIFont.h"
#include "ui/HeldItem.h"
#include "ui/UINameTables.h"
#include "ui/UIRoomMng.h"
#include "net/characterdata.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Null until EnterWorldUI first runs. That function deletes the old root before making a new one,
// so pointers to member windows do not survive a second world entry.
CUIWndMng* g_pUIWndMng = nullptr;

namespace {

// Steps after a member window's creation, in the order they run.
enum CreationStep : unsigned {
    // Init tests these bits in a fixed sequence for one row, so their order in the table's
    // expression has no effect. Centring before OnCreate lets OnCreate work from the window's
    // final place.
    STEP_CENTER_FIRST = 0x01,  // centred before OnCreate
    STEP_ON_CREATE = 0x02,
    STEP_BUTTONS = 0x04,  // the confirm dialog's OK and Cancel
    STEP_INPUT = 0x08,    // an input dialog's edit box and buttons
    STEP_CENTER = 0x10,
    STEP_MOVE_PK = 0x20,  // the kill-bonus panel's place at the left edge
    STEP_HIDE = 0x40,     // hidden whatever the layout said
};

// One top-level window to create. The pointer refers to a member of the root, so the table owns
// nothing and can be a local of Init.
struct MemberRow {
    CUIWnd* pWnd;
    const char* pszSkin;
    int nTitleLine;        // -1: the literal title (empty when null)
    const char* pszTitle;  // code page 949
    DWORD dwStyle;
    int x, y;
    unsigned steps;
};

// Pixels within which a dragged edge snaps. The comparisons are strict: a gap of 19 snaps, a gap
// of 20 does not.
constexpr int GLUE_DISTANCE = 20;
constexpr int SOCIAL_X = 784, SOCIAL_Y = 287;  // the social window's place, shared by rows 16-26

// The input dialogs' edit box and button rectangles (x, y, width, height).
constexpr RECT INPUT_EDIT_RECT = {11, 46, 150, 31};
constexpr RECT INPUT_OK_RECT = {4, 81, 82, 35};
constexpr RECT INPUT_CANCEL_RECT = {86, 81, 82, 35};

// The jamo of the 2-set Korean layout that stand for hotkeys (code page 949).
struct JamoHotkey {
    // Two bytes of one double-byte character plus the terminator, which strcmp in
    // TranslateJamoHotkey relies on.
    char szJamo[3];
    int nVirtualKey;
};
// Each jamo is paired with the Latin letter printed on the same key, so a hotkey works while the
// Korean input method is composing. A new letter hotkey in HotKey needs a row here to work in that
// mode too.
constexpr JamoHotkey JAMO_HOTKEYS[] = {
    {"\xA4\xB2", 'Q'},  // ㅂ
    {"\xA4\xD0", 'B'},  // ㅠ
    {"\xA4\xA4", 'S'},  // ㄴ
    {"\xA4\xC1", 'I'},  // ㅑ
    {"\xA4\xB5", 'T'},  // ㅅ
    {"\xA4\xC4", 'P'},  // ㅔ
    {"\xA4\xBA", 'C'},  // ㅊ
    {"\xA4\xBE", 'G'},  // ㅎ
    {"\xA4\xD1", 'M'},  // ㅡ
    {"\xA4\xA1", 'R'},  // ㄱ
    {"\xA4\xC3", 'J'},  // ㅓ
};

// Keys a player in monster form may still use.
constexpr int MIST_FORM_KEYS[] = {VK_SPACE, 'C', 'J', 'M', 'S'};

// Macro keys '3'-'9' say lines 0-6, '0' line 7.
int MacroLineOfKey(int nVirtualKey)
{
    // '3' gives 0 and '9' gives 6. '1' and '2' give -1 because HotKey uses them for the quick
    // bar's pages.
    if (nVirtualKey >= '3' && nVirtualKey <= '9') return nVirtualKey - '3';
    if (nVirtualKey == '0') return 7;
    return -1;
}

// The right and bottom edges are outside. Of two windows that touch at x = 300, the pixel 300
// belongs to the right one alone.
bool Contains(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

bool Meets(const RECT& a, const RECT& b)
{
    // Rectangles that merely share an edge do not meet, in keeping with the half-open edges of
    // Contains.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void PlayToggleSound()
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(UI_TOGGLE_SOUND);
}

void SetUIPress(BYTE byPress)
{
    if (g_pMouse) g_pMouse->m_byUIPress = byPress;
}

// What the root reads of the own player.
void CopyOwnPlayerName(char (&szName)[sizeof(CGameObject::m_szName) + 1])
{
    // The player's name may fill its array with no terminator, so strnlen stops at the array's
    // size and the destination has one byte more. Without an own player the result is an empty
    // string.
    szName[0] = 0;
    if (!g_pMyPlayer) return;
    const size_t nLength = strnlen(g_pMyPlayer->m_szName, sizeof(g_pMyPlayer->m_szName));
    std::memcpy(szName, g_pMyPlayer->m_szName, nLength);
    szName[nLength] = 0;
}
bool OwnPlayerHasGuild()
{
    return g_pMyPlayer && g_pMyPlayer->m_szGuildName[0];
}
bool OwnPlayerHasStatPoints()
{
    // A missing world or missing values count as no points, so this can be called before the
    // character data has arrived.
    IOwnCharacterWorld* pWorld = GetOwnCharacterWorld();
    const OwnCharacterValues* pValues = pWorld ? pWorld->Values() : nullptr;
    return pValues && pValues->sBonus > 0;
}
void ClearOwnPlayerSkill()
{
    if (g_pMyPlayer) g_pMyPlayer->m_bSkillId = 0xFF;
}

bool IsMainWindowFocused()
{
    // False while an edit box has the keyboard. The test of hMain matters because GetFocus can
    // return null, and two nulls would otherwise compare equal.
    const HWND hMain = GetUIMainWindow();
    return hMain && GetFocus() == hMain;
}

void FocusMainWindow()
{
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
}

}  // namespace

HWND GetUIMainWindow()
{
    return g_pGraphics ? g_pGraphics->m_hWnd : nullptr;
}

CUIWndMng::CUIWndMng()
    : m_WheelWindows{&m_SkillMagic, &m_MiniMap, &m_SysChat.m_Log, &m_Making, &m_ChatRoom, &m_ShopRoom, &m_Journal,
                     &m_Journal.m_Log}
{
    FillUINameTables();
}

// The order matters: focus leaves the edit boxes and the input context is released while the
// member windows still exist.
CUIWndMng::~CUIWndMng()
{
    // An edit box about to be destroyed must not keep the keyboard.
    const HWND hMain = GetUIMainWindow();
    if (hMain && GetFocus() && GetFocus() != hMain) SetFocus(hMain);
    if (m_hImc) ImmReleaseContext(hMain, m_hImc);
    m_hImc = nullptr;
    DeleteUIFonts();
    // The members are destroyed after this body, in reverse order, each writing its layout section
    // into this root's file (so g_pUIWndMng stays this root until the caller resets it).
}

// The own player and the selected server should be known before this runs, since the layout file's
// name is made from both. The fonts are created ahead of the windows.
int CUIWndMng::Init()
{
    char szName[sizeof(CGameObject::m_szName) + 1];
    CopyOwnPlayerName(szName);
    MakeLayoutFileName(m_szLayoutPath, szName, GetSelectedServerName());
    for (int i = 0; i < UI_FONT_DESCRIPTION_COUNT; ++i) CreateUIFont(i, UI_FONT_DESCRIPTIONS[i]);

    const char* pszMacroTitle = "\xC3\xA4\xC6\xC3 \xB4\xDC\xC3\xE0\xC5\xB0 \xBC\xB3\xC1\xA4";  // 채팅 단축키 설정
    // Rows are created from top to bottom. The styles are UIWndStyle bits: 0x24 is title plus
    // draggable without the visible bit, 0x6 is visible plus draggable, and 0x46 adds the press
    // offset. A row with neither a message line nor a literal gets an empty title.
    const MemberRow rows[] = {
        {&m_ButtonShapes, "btn.inf", -1, nullptr, 0, 0, 0, STEP_ON_CREATE},
        {&m_CommDlg, "commdlg.inf", -1, nullptr, 0x24, 0, 0, STEP_BUTTONS | STEP_CENTER},
        {&m_InputDlg, "inputdlg.inf", -1, nullptr, 0x24, 0, 0, STEP_INPUT | STEP_CENTER},
        {&m_ShopInputDlg, "shopinputdlg.inf", -1, nullptr, 0x24, 0, 0, STEP_INPUT | STEP_CENTER},
        {&m_MainPanel, "panel.inf", 1351, nullptr, 0x6, 700, 0, STEP_ON_CREATE},
        {&m_QuickSlot, "quick.inf", 1352, nullptr, 0x6, 392, 0, STEP_ON_CREATE},
        {&m_Status, "status.inf", 1353, nullptr, 0x24, 0, 105, STEP_ON_CREATE},
        {&m_Inventory, "inventory.inf", 1354, nullptr, 0x24, 583, 372, STEP_ON_CREATE},
        {&m_SkillMagic, "skillmagic1.inf", 1355, nullptr, 0x24, 761, 33, STEP_ON_CREATE},
        {&m_MiniMap, "map.inf", 1356, nullptr, 0x46, 833, 33, STEP_ON_CREATE},
        {&m_NpcDlg, "tradesel.inf", 1357, nullptr, 0x24, 0, 0, STEP_ON_CREATE | STEP_CENTER},
        {&m_NpcShop, "tradeitm.inf", 1358, nullptr, 0x24, 53, 157, STEP_ON_CREATE},
        {&m_SysMenu, "system.inf", 1359, nullptr, 0x24, 0, 0, STEP_ON_CREATE | STEP_CENTER},
        {&m_Trade, "trade.inf", 1360, nullptr, 0x24, 0, 0, STEP_ON_CREATE | STEP_CENTER},
        {&m_SysChat, "chat.inf", 1361, nullptr, 0x4, 0, 494, STEP_ON_CREATE},
        {&m_Party, "party.inf", 1362, nullptr, 0x24, SOCIAL_X, SOCIAL_Y, STEP_ON_CREATE},
        {&m_Companion, "companion.inf", 1363, nullptr, 0x24, SOCIAL_X, SOCIAL_Y, STEP_ON_CREATE | STEP_HIDE},
        {&m_Friend, "buddy.inf", 1364, nullptr, 0x24, SOCIAL_X, SOCIAL_Y, STEP_ON_CREATE | STEP_HIDE},
        {&m_Making, "making.inf", 1365, nullptr, 0x24, SOCIAL_X, SOCIAL_Y, STEP_ON_CREATE | STEP_HIDE},
        {&m_Upgrade, "upgrade.inf", 1366, nullptr, 0x24, SOCIAL_X, SOCIAL_Y, STEP_ON_CREATE | STEP_HIDE},
        {&m_ExpToItem, "exptoitem.inf", 1367, nullptr, 0x24, SOCIAL_X, SOCIAL_Y,
         STEP_ON_CREATE | STEP_CENTER | STEP_HIDE},
        {&m_Journal, "journal_mob.inf", 1368, nullptr, 0x24, SOCIAL_X, SOCIAL_Y,
         STEP_ON_CREATE | STEP_CENTER | STEP_HIDE},
        {&m_PkBonus, "usermob.inf", -1, nullptr, 0, SOCIAL_X, SOCIAL_Y, STEP_ON_CREATE | STEP_MOVE_PK | STEP_HIDE},
        {&m_CreateRoom, "createchatroom.inf", 1369, nullptr, 0x24, SOCIAL_X, SOCIAL_Y,
         STEP_CENTER_FIRST | STEP_ON_CREATE | STEP_HIDE},
        {&m_ChatRoom, "chatroom.inf", 1370, nullptr, 0x24, SOCIAL_X, SOCIAL_Y,
         STEP_CENTER_FIRST | STEP_ON_CREATE | STEP_HIDE},
        {&m_ShopRoom, "shoproom.inf", 1374, nullptr, 0x24, SOCIAL_X, SOCIAL_Y,
         STEP_CENTER_FIRST | STEP_ON_CREATE | STEP_HIDE},
        {&m_Bank, "bank.inf", 1371, nullptr, 0x24, 0, 0, STEP_ON_CREATE | STEP_CENTER},
        {&m_Resurrect, "resurrection.inf", 1373, nullptr, 0x24, 0, 0, STEP_ON_CREATE | STEP_CENTER | STEP_HIDE},
        {&m_ChatMacro, "chatmacro.inf", -1, pszMacroTitle, 0x24, 0, 0, STEP_ON_CREATE | STEP_CENTER},
        {&m_GuildCreate, "guild_create.inf", -1, "\xB1\xE6\xB5\xE5\xBB\xFD\xBC\xBA", 0x24, 0, 0, STEP_ON_CREATE},
        {&m_GuildRole, "guild_role.inf", -1, "\xB1\xE6\xB5\xE5\xB0\xE8\xB1\xDE\xBA\xAF\xB0\xE6", 0, 0, 0,
         STEP_ON_CREATE},
        {&m_GuildExp, "guild_exp.inf", -1, "\xB1\xE6\xB5\xE5\xB0\xE6\xC7\xE8\xC4\xA1\xBA\xD0\xB9\xE8", 0x20, 0, 0,
         STEP_ON_CREATE},
        {&m_GuildGold, "guild_gold.inf", -1, "\xB1\xE6\xB5\xE5\xB0\xF1\xB5\xE5\xBA\xD0\xB9\xE8", 0x20, 0, 0,
         STEP_ON_CREATE},
        {&m_GuildRankUp, "guild_rankup.inf", -1, "\xB1\xE6\xB5\xE5\xB7\xA9\xC5\xA9\xBE\xF7", 0x24, 0, 0,
         STEP_ON_CREATE},
    };
    for (const MemberRow& row : rows) {
        CUIWnd& wnd = *row.pWnd;
        // This RECT is read as an offset and a frame size, not as four edges, so the zeros mean no
        // frame size rather than an inverted rectangle.
        const RECT rc = {row.x, row.y, 0, 0};
        const char* pszTitle = row.nTitleLine >= 0 ? MessageLine(row.nTitleLine) : row.pszTitle ? row.pszTitle : "";
        wnd.Create(pszTitle, row.pszSkin, row.dwStyle, &rc, nullptr);
        if (row.steps & STEP_CENTER_FIRST) wnd.Center();
        if (row.steps & STEP_ON_CREATE) wnd.OnCreate();
        if (row.steps & STEP_BUTTONS) m_CommDlg.CreateButtons();
        // The cast is unchecked, so STEP_INPUT may stand only on rows whose window really is a
        // CUIInputDlg. This Create is the dialog's own overload, which adds the controls to the
        // window created above.
        if (row.steps & STEP_INPUT)
            static_cast<CUIInputDlg&>(wnd).Create(INPUT_EDIT_RECT, INPUT_OK_RECT, INPUT_CANCEL_RECT, nullptr, nullptr);
        // Runs after the controls exist and after OnCreate, so it overrides a position set by
        // either of them.
        if (row.steps & STEP_CENTER) wnd.Center();
        if (row.steps & STEP_MOVE_PK) wnd.MoveTo(0, 150, 0);
        if (row.steps & STEP_HIDE) wnd.Show(false);
    }
    // The guild object has no row of its own. It is set up after the guild windows in the table
    // have been created.
    m_Guild.OnCreate();

    // Panel buttons of the windows the layout brought up.
    const std::pair<CUIWnd*, int> restored[] = {
        {&m_Status, PANEL_STATUS}, {&m_SkillMagic, PANEL_SKILLMAGIC}, {&m_Inventory, PANEL_INVENTORY},
        {&m_SysChat, PANEL_CHAT},  {&m_Party, PANEL_PARTY},           {&m_MiniMap, PANEL_MINIMAP},
    };
    // The buttons must agree with visibility from the start, because later ShowWindow and
    // HideWindow change the two together.
    for (const auto& [pWnd, nButton] : restored)
        if (pWnd->IsVisible()) SetPanelButton(nButton, 1);
    if (OwnPlayerHasStatPoints()) m_Status.ShowStatButtons();
    ResetHeldItem();
    return 1;
}

void CUIWndMng::GetImeContext()
{
    // The first context is kept for the root's lifetime and released in the destructor. Until this
    // has run, TranslateJamoHotkey does nothing.
    if (!m_hImc) m_hImc = ImmGetContext(GetUIMainWindow());
}

int CUIWndMng::HoveredScrollsWithWheel() const
{
    // The hovered window itself is compared, not its owner. That is why the two logs are listed
    // separately: with the mouse over a log, the hit test returns the log and not the window
    // around it.
    return m_pHovered && std::find(m_WheelWindows.begin(), m_WheelWindows.end(), m_pHovered) != m_WheelWindows.end();
}

CUIWnd* CUIWndMng::GetPartyTabWindow(int nTab)
{
    // An unknown tab gives null, which the callers use to ignore the request.
    switch (nTab) {
    case 0: return &m_Party;
    case 1: return &m_Friend;
    case 2: return &m_Companion;
    default: return nullptr;
    }
}

void CUIWndMng::SetPanelButton(int nButton, int bPressed)
{
    if (nButton >= 0 && nButton < MAIN_PANEL_BUTTON_COUNT) m_MainPanel.m_aButtons[nButton].m_nPressed = bPressed;
}

// --- hit test and mouse ---------------------------------------------------------------------

void CUIWndMng::HitTestTree(CUIWnd* pWnd, int x, int y, CUIWnd** ppHit)
{
    // A hidden window hides its whole subtree from the mouse, even children that have the visible
    // bit set.
    if (!pWnd->IsVisible()) return;
    // Later hits overwrite earlier ones. Children are visited after their parent and in drawing
    // order, so the result is what the player sees on top. A child is tested even where it sticks
    // out of its parent.
    if (Contains(pWnd->m_rcAbsolute, x, y)) *ppHit = pWnd;
    for (CUIWnd* pChild : pWnd->m_Children) HitTestTree(pChild, x, y, ppHit);
}

CUIWnd* CUIWndMng::HitTest(int x, int y)
{
    CUIWnd* pHit = nullptr;
    for (CUIWnd* pWnd : m_TopLevel) HitTestTree(pWnd, x, y, &pHit);
    return pHit;
}

void CUIWndMng::OnMouseMove(int x, int y)
{
    m_pHovered = nullptr;
    m_nMouseX = x;
    m_nMouseY = y;
    CUIWnd* pHit = HitTest(x, y);
    if (!m_bModalMode) {
        // A mouse-transparent window on top gives no hover at all; the window beneath it is not
        // tried. OnLButtonDown then treats the press as one on the world.
        m_pHovered = pHit && !(pHit->m_dwStyle & UIS_MOUSE_TRANSPARENT) ? pHit : nullptr;
    } else {
        // In modal mode the hover falls back to the modal window wherever the mouse is, so input
        // cannot reach the windows behind it. Its direct children can be hovered; a deeper
        // descendant counts as the modal window itself.
        m_pHovered = m_pModal;
        if (pHit && m_pModal && (pHit == m_pModal || (pHit->m_pParent == m_pModal && pHit->IsVisible())))
            m_pHovered = pHit;
    }

    // While a window is captured it receives the moves alone, even with the mouse far outside it,
    // so a fast drag does not lose its window.
    if (CUIWnd* pCaptured = m_pCaptured) {
        // Ordinary buttons show whether the mouse is still over them: 1 over, 2 elsewhere. Toggle
        // and keep-pressed windows hold their own state, which a move must not overwrite.
        if (!(pCaptured->m_dwStyle & (UIS_TOGGLE | UIS_KEEP_PRESSED)))
            pCaptured->m_nPressed = m_pHovered == pCaptured ? 1 : 2;
        if (m_bDragging) {
            // The offset is the window's edge minus the mouse at the press. With the left edge at
            // 100 and a press at 130 it is -30, so moving to 150 puts the edge at 120. A vertical
            // drag keeps the left edge, a horizontal one the top.
            const int nLeft = pCaptured->m_dwStyle & UIS_DRAG_VERTICAL ? pCaptured->m_rcAbsolute.left : x + m_nDragOffsetX;
            const int nTop = pCaptured->m_dwStyle & UIS_DRAG_HORIZONTAL ? pCaptured->m_rcAbsolute.top : y + m_nDragOffsetY;
            pCaptured->MoveTo(nLeft, nTop, 0);
            // Children are not glued, since their place is relative to a parent. The screen comes
            // second so that it has the last word when a neighbouring window pulled this one past
            // an edge.
            if (!pCaptured->m_pParent) {
                GlueToWindows(pCaptured);
                GlueToScreen(pCaptured);
            }
            pCaptured->GetOwner()->OnMoved(pCaptured, pCaptured->m_rcAbsolute.left, pCaptured->m_rcAbsolute.top);
        }
        CUIWnd* pOwner = pCaptured->GetOwner();
        pOwner->OnMouseMove(pCaptured, x, y);
        pOwner->m_nLastMouseX = x;
        pOwner->m_nLastMouseY = y;
        return;
    }
    // The focused window goes on receiving moves when the mouse is elsewhere, so its handler
    // cannot assume that the point lies inside it.
    for (CUIWnd* pWnd : {m_pHovered, m_pFocused}) {
        if (!pWnd) continue;
        CUIWnd* pOwner = pWnd->GetOwner();
        pOwner->OnMouseMove(pWnd, x, y);
        pOwner->m_nLastMouseX = x;
        pOwner->m_nLastMouseY = y;
    }
}

void CUIWndMng::MoveGlued(CUIWnd* pWnd, int nLeft, int nTop)
{
    pWnd->MoveTo(nLeft, nTop, 0);
    // The party and friends windows share one place on screen.
    CUIWnd* pPartner = pWnd == &m_Party ? static_cast<CUIWnd*>(&m_Friend) : pWnd == &m_Friend ? &m_Party : nullptr;
    // The partner is moved even while hidden, so it appears at the glued place when the tab is
    // switched.
    if (pPartner) pPartner->MoveTo(nLeft, nTop, 0);
}

void CUIWndMng::GlueToWindows(CUIWnd* pWnd)
{
    // A copy, because the tests below need the rectangle as it was before MoveGlued changes it.
    const RECT w = pWnd->m_rcAbsolute;
    const int nWidth = w.right - w.left, nHeight = w.bottom - w.top;
    for (CUIWnd* pOther : m_TopLevel) {
        if (pOther == pWnd || !pOther->IsVisible()) continue;
        const RECT o = pOther->m_rcAbsolute;
        const RECT grown = {o.left - GLUE_DISTANCE, o.top - GLUE_DISTANCE, o.right + GLUE_DISTANCE,
                            o.bottom + GLUE_DISTANCE};
        // Requires nearness in both directions. Without it, a window far below another would snap
        // sideways just because their edges have similar x values.
        if (!Meets(grown, w)) continue;
        // The first edge found ends the search, so one call moves the window along one axis. With
        // the other's right edge at 300 and this left edge at 312, the difference of 12 is below
        // 20 and the left edge becomes 300.
        if (std::abs(w.left - o.right) < GLUE_DISTANCE) return MoveGlued(pWnd, o.right, w.top);
        if (std::abs(w.right - o.left) < GLUE_DISTANCE) return MoveGlued(pWnd, o.left - nWidth, w.top);
        if (std::abs(w.bottom - o.top) < GLUE_DISTANCE) return MoveGlued(pWnd, w.left, o.top - nHeight);
        if (std::abs(w.top - o.bottom) < GLUE_DISTANCE) return MoveGlued(pWnd, w.left, o.bottom);
    }
}

void CUIWndMng::GlueToScreen(CUIWnd* pWnd)
{
    RECT w = pWnd->m_rcAbsolute;
    const int nWidth = w.right - w.left, nHeight = w.bottom - w.top;
    // There is no lower limit, so a window dragged past the left or top edge is pulled back too.
    if (w.left < GLUE_DISTANCE) w.left = 0;
    if (w.top < GLUE_DISTANCE) w.top = 0;
    // A 200-pixel-wide window at 815 ends at 1015, beyond 1004, so it moves to 824 and ends
    // exactly at 1024.
    if (w.left + nWidth > UI_SCREEN_WIDTH - GLUE_DISTANCE) w.left = UI_SCREEN_WIDTH - nWidth;
    if (w.top + nHeight > UI_SCREEN_HEIGHT - GLUE_DISTANCE) w.top = UI_SCREEN_HEIGHT - nHeight;
    // Skips the move when nothing changed, which also leaves the partner window alone.
    if (w.left != pWnd->m_rcAbsolute.left || w.top != pWnd->m_rcAbsolute.top) MoveGlued(pWnd, w.left, w.top);
}

void CUIWndMng::OnLButtonDown(int x, int y)
{
    if (CUIWnd* pHovered = m_pHovered) {
        if (pHovered->m_dwStyle & UIS_MOUSE_TRANSPARENT) return;
        m_pFocused = m_pCaptured = pHovered;
        if (!pHovered->IsVisible()) return;
        // Dragging needs the press inside the hit rectangle, which can be smaller than the window,
        // such as a title bar.
        if (Contains(pHovered->m_rcHit, x, y) && (pHovered->m_dwStyle & UIS_DRAGGABLE)) m_bDragging = 1;
        m_nDragOffsetX = pHovered->m_rcAbsolute.left - x;
        m_nDragOffsetY = pHovered->m_rcAbsolute.top - y;
        if (pHovered->m_dwStyle & UIS_TOGGLE) {
            // Flips between 0 and 1; a toggle in state 2 is left as it is.
            if (pHovered->m_nPressed != 2) pHovered->m_nPressed = !pHovered->m_nPressed;
        } else {
            pHovered->m_nPressed = 1;
        }
        // Done before the owner's handler, so a window that the handler raises ends up above this
        // one.
        BringToFront(pHovered);
        SetUIPress(1);
        pHovered->GetOwner()->OnLButtonDown(pHovered, x, y);
        return;
    }
    // From here on the press hit no window. The flag is cleared only when no dialog is busy, so an
    // open trade or bank still holds the press back.
    if (IsIdle()) SetUIPress(0);
    // With an item in hand, a press outside the windows goes to the window last focused, so it can
    // deal with the item. A hidden one gets the separate handler and can tell the two cases apart.
    if (m_pFocused && g_HeldItem.m_bHolding) {
        SetUIPress(1);
        CUIWnd* pOwner = m_pFocused->GetOwner();
        if (m_pFocused->IsVisible())
            pOwner->OnLButtonDown(m_pFocused, x, y);
        else
            pOwner->OnLButtonDownHidden(m_pFocused, x, y);
    }
    m_pCaptured = nullptr;
}

void CUIWndMng::OnLButtonUp(int x, int y)
{
    if (CUIWnd* pCaptured = m_pCaptured) {
        // Runs before the pressed state is cleared, so the owner can tell a click (1) from a
        // release elsewhere (2).
        pCaptured->GetOwner()->OnLButtonUp(pCaptured, x, y);
        if (!(pCaptured->m_dwStyle & (UIS_TOGGLE | UIS_KEEP_PRESSED))) pCaptured->m_nPressed = 0;
    }
    m_pCaptured = nullptr;
    m_bDragging = 0;
    // -1 means no request. The check follows the owner's handler, so a tab requested by that click
    // is switched in the same release.
    if (g_nRequestedPartyTab == -1) return;
    // Only the three tabs switch; any other request is dropped.
    CUIWnd* pRequested = GetPartyTabWindow(g_nRequestedPartyTab);
    if (g_nRequestedPartyTab != m_nPartyTab && pRequested) {
        if (CUIWnd* pCurrent = GetPartyTabWindow(m_nPartyTab)) pCurrent->Show(false);
        SetPanelButton(PANEL_PARTY, 0);
        pRequested->Show(true);
        m_pFocused = pRequested;
        SetPanelButton(PANEL_PARTY, 1);
        BringToFront(pRequested);
        m_nPartyTab = g_nRequestedPartyTab;
    }
    g_nRequestedPartyTab = -1;
}

void CUIWndMng::OnRButtonDown(int x, int y)
{
    if (CUIWnd* pHovered = m_pHovered) {
        // The capture lasts only for the handler call; it is dropped below, so a right press does
        // not start a drag or hold later moves.
        m_pCaptured = pHovered;
        SetUIPress(1);
        pHovered->GetOwner()->OnRButtonDown(pHovered, x, y);
    } else if (IsIdle()) {
        SetUIPress(0);
    }
    m_pCaptured = nullptr;
}

void CUIWndMng::OnMouseWheel(int nDelta)
{
    if (m_pHovered) m_pHovered->GetOwner()->OnMouseWheel(m_pHovered, nDelta);
}

void CUIWndMng::OnLButtonDblClk(int x, int y)
{
    // Goes to the window focused by the preceding press, not to the hovered one. The room manager
    // gets the double click in either case.
    if (m_pFocused) m_pFocused->GetOwner()->OnLButtonDblClk(m_pFocused, x, y);
    if (g_pUIRoomMng) g_pUIRoomMng->OnLButtonDblClk(x, y);
}

// --- z-order and modal state ----------------------------------------------------------------

void CUIWndMng::BringToFront(CUIWnd* pWnd)
{
    if (!pWnd) return;
    auto moveToEnd = [](std::list<CUIWnd*>& list, CUIWnd* p) {
        const auto it = std::find(list.begin(), list.end(), p);
        // Splicing relinks the node without allocating or invalidating iterators. A window that is
        // in no list is simply not found and stays where it is.
        if (it != list.end()) list.splice(list.end(), list, it);
    };
    // Raises the window among its siblings, then its parent, up to the top level, so a click on a
    // button brings its whole window forward.
    while (pWnd->m_pParent) {
        moveToEnd(pWnd->m_pParent->m_Children, pWnd);
        pWnd = pWnd->m_pParent;
    }
    moveToEnd(m_TopLevel, pWnd);
}

CUIWnd* CUIWndMng::SetModal(CUIWnd* pWnd)
{
    // Hover is set at once, so a press that comes before the next mouse move already reaches the
    // modal window. Clearing capture and focus ends what the other windows were receiving.
    m_pHovered = m_pModal = pWnd;
    m_pCaptured = m_pFocused = nullptr;
    m_bModalMode = 1;
    return pWnd;
}

void CUIWndMng::ResetPointers()
{
    m_pHovered = m_pCaptured = m_pFocused = m_pModal = nullptr;
    m_bModalMode = 0;
}

// True when no item operation is pending and none of the listed windows is open. The press
// handlers use it to decide whether to clear the UI press flag, and OnKeyDown to decide whether
// the macro editor may open.
int CUIWndMng::IsIdle()
{
    if (g_HeldItem.m_bPending) return 0;
    const CUIWnd* busy[] = {&m_Bank,    &m_NpcDlg,    &m_Trade,    &m_CommDlg,     &m_Upgrade,
                            &m_ExpToItem, &m_CreateRoom, &m_ChatRoom, &m_GuildCreate, &m_ShopRoom};
    for (const CUIWnd* pWnd : busy)
        if (pWnd->IsVisible()) return 0;
    return !m_Guild.IsOpen();
}

void CUIWndMng::CloseAll(int bKeepQuickBar)
{
    m_pFocused = nullptr;
    // The held item goes back while the inventory is still shown.
    if (g_HeldItem.m_bHolding) m_Inventory.ReturnHeldItem();
    ClearOwnPlayerSkill();
    if (!bKeepQuickBar) m_QuickSlot.Show(false);
    CUIWnd* closed[] = {&m_SkillMagic, &m_Making, &m_Upgrade, &m_Status, &m_Inventory,
                        &m_Party,      &m_Companion, &m_Friend, &m_Journal};
    for (CUIWnd* pWnd : closed) pWnd->Show(false);
    for (int nButton : {PANEL_STATUS, PANEL_SKILLMAGIC, PANEL_INVENTORY, PANEL_PARTY, PANEL_JOURNAL, PANEL_GUILD})
        SetPanelButton(nButton, 0);
    // A trade and the guild are ended through their own calls, not just hidden, so that their own
    // closing steps run.
    if (m_Trade.IsVisible()) {
        m_Trade.Cancel();
        SetUIPress(0);
    }
    if (m_Guild.IsOpen()) {
        m_Guild.Close();
        SetUIPress(0);
    }
    // The argument covers more than the quick bar: zero also leaves the party.
    if (!bKeepQuickBar) m_Party.Leave();
}

void CUIWndMng::SetMistForm(int bOn)
{
    m_bMistForm = bOn ? 1 : 0;
    m_PkBonus.Show(bOn != 0);
}

// --- keys -----------------------------------------------------------------------------------

bool CUIWndMng::IsKeyFocusKeeper(const CUIWnd* pWnd) const
{
    // The chat window, the main panel and the quick bar (and their direct children) leave keys to
    // the hotkeys.
    for (const CUIWnd* pKeeper : {static_cast<const CUIWnd*>(&m_SysChat), static_cast<const CUIWnd*>(&m_MainPanel),
                                  static_cast<const CUIWnd*>(&m_QuickSlot)})
        if (pWnd == pKeeper || pWnd->m_pParent == pKeeper) return true;
    return false;
}

void CUIWndMng::ShowWindow(CUIWnd& wnd, int nButton)
{
    wnd.Show(true);
    m_pFocused = &wnd;
    SetPanelButton(nButton, 1);
    BringToFront(&wnd);
    PlayToggleSound();
}

void CUIWndMng::HideWindow(CUIWnd& wnd, int nButton)
{
    wnd.Show(false);
    // With no focus, the next key is not sent to the hidden window, and Esc can reach the system
    // menu again.
    m_pFocused = nullptr;
    SetPanelButton(nButton, 0);
    PlayToggleSound();
}

void CUIWndMng::ReturnHeldAndCancelDrag()
{
    m_Inventory.ReturnHeldItem();
    m_SkillMagic.CancelDrag();
}

void CUIWndMng::ToggleWindow(CUIWnd& wnd, int nButton)
{
    if (wnd.IsVisible())
        HideWindow(wnd, nButton);
    else
        ShowWindow(wnd, nButton);
}

void CUIWndMng::ToggleBar(CUIWnd& wnd, int* pbShown)
{
    *pbShown = !*pbShown;
    // The transparent bit goes opposite to the visible bit, so a bar out of sight cannot take
    // presses while it is still recorded as hovered.
    if (*pbShown)
        wnd.m_dwStyle = (wnd.m_dwStyle | UIS_VISIBLE) & ~DWORD(UIS_MOUSE_TRANSPARENT);
    else
        wnd.m_dwStyle = (wnd.m_dwStyle & ~DWORD(UIS_VISIBLE)) | UIS_MOUSE_TRANSPARENT;
    PlayToggleSound();
    // Repeats the last mouse position, because m_pHovered may still point at the bar just hidden,
    // or miss the one just shown under the mouse.
    OnMouseMove(m_nMouseX, m_nMouseY);
}

void CUIWndMng::ToggleChat()
{
    if (m_SysChat.IsVisible()) {
        HideWindow(m_SysChat, PANEL_CHAT);
        // Called after the window is hidden or shown, so the chat window switches modes with its
        // visibility already settled.
        m_SysChat.SetInputOnly(1);
    } else {
        ShowWindow(m_SysChat, PANEL_CHAT);
        m_SysChat.SetInputOnly(0);
    }
}

int CUIWndMng::ToggleGuild()
{
    // Returns 0 when there is no guild to show, and 1 when the window was opened or closed.
    if (!OwnPlayerHasGuild()) return 0;
    if (m_Guild.IsOpen()) {
        m_Guild.Close();
        SetPanelButton(PANEL_GUILD, 0);
        m_pFocused = nullptr;
        FocusMainWindow();
        SetUIPress(0);
        PlayToggleSound();
    } else {
        m_Guild.OpenFromKey();
    }
    return 1;
}

void CUIWndMng::StepMiniMap()
{
    // Steps through hidden, view 0, view 1 and so on to the last view, then hidden again. The view
    // is reset before hiding, so the next opening starts at 0.
    if (!m_MiniMap.IsVisible()) {
        m_MiniMap.SetView(0);
        ShowWindow(m_MiniMap, PANEL_MINIMAP);
    } else if (m_MiniMap.m_nView + 1 < MINIMAP_VIEW_COUNT) {
        m_MiniMap.SetView(m_MiniMap.m_nView + 1);
    } else {
        m_MiniMap.SetView(0);
        HideWindow(m_MiniMap, PANEL_MINIMAP);
    }
}

void CUIWndMng::HotKey(int nVirtualKey)
{
    // F1 is slot 0, so F3 uses slot 2.
    if (nVirtualKey >= VK_F1 && nVirtualKey < VK_F1 + QUICK_SLOT_COUNT) {
        m_QuickSlot.UseSlot(nVirtualKey - VK_F1);
        return;
    }
    switch (nVirtualKey) {
    case VK_SPACE: ToggleBar(m_MainPanel, &m_bMainPanelShown); break;
    case 'Q': ToggleBar(m_QuickSlot, &m_bQuickBarShown); break;
    case '1': m_QuickSlot.SetPage(0); break;
    case '2': m_QuickSlot.SetPage(1); break;
    case 'C': ToggleChat(); break;
    case 'G': ToggleGuild(); break;
    case 'I':
        // The inventory does not open or close while an item operation is pending.
        if (!g_HeldItem.m_bPending) ToggleWindow(m_Inventory, PANEL_INVENTORY);
        break;
    case 'J': ToggleWindow(m_Journal, PANEL_JOURNAL); break;
    case 'M': StepMiniMap(); break;
    case 'P':
        if (CUIWnd* pTab = GetPartyTabWindow(m_nPartyTab)) ToggleWindow(*pTab, PANEL_PARTY);
        break;
    case 'S': ToggleWindow(m_Status, PANEL_STATUS); break;
    case 'T': ToggleWindow(m_SkillMagic, PANEL_SKILLMAGIC); break;
    default: break;
    }
}

void CUIWndMng::OnKeyDown(int nVirtualKey)
{
    // 1. The focused window, unless it leaves keys to the hotkeys; Esc toggles the system menu then.
    if (m_pFocused && !IsKeyFocusKeeper(m_pFocused)) {
        // Nothing returns here, so the chat window, the macros and the hotkeys still see a key
        // that the focused window has handled.
        m_pFocused->GetOwner()->OnKeyDown(m_pFocused, nVirtualKey);
    } else if (nVirtualKey == VK_ESCAPE && !m_SysChat.IsTyping()) {
        if (m_SysMenu.IsVisible()) {
            m_SysMenu.Show(false);
            m_pFocused = nullptr;
        } else {
            m_SysMenu.Show(true);
            m_pFocused = &m_SysMenu;
            BringToFront(&m_SysMenu);
        }
    }
    // 2. The chat window always sees the key.
    m_SysChat.OnKeyDown(nullptr, nVirtualKey);
    // 3. Chat shortcuts, only while no edit box has the keyboard.
    const int nMacro = MacroLineOfKey(nVirtualKey);
    // Left Ctrl opens the editor at that line; otherwise the line is said, at most once per
    // interval. With Ctrl held while a dialog is open, the line is said as well. The unsigned
    // subtraction stays right when the frame time wraps around.
    if (nMacro >= 0 && IsMainWindowFocused()) {
        if ((GetAsyncKeyState(VK_LCONTROL) & 0x8000) && IsIdle()) {
            m_ChatMacro.Open(nMacro);
        } else if (g_dwFrameTime - m_ChatMacro.m_dwLastSendTime > CHAT_MACRO_INTERVAL) {
            m_ChatMacro.m_dwLastSendTime = g_dwFrameTime;
            m_ChatMacro.SendMacro(nMacro);
        }
    }
    // 4. In monster form only a few keys go on; item and skill keys are refused aloud.
    if (m_bMistForm) {
        // The function keys are tested first because they give a message; other keys missing from
        // the list are dropped silently. The macro keys have already been served above.
        if (nVirtualKey >= VK_F1 && nVirtualKey < VK_F1 + QUICK_SLOT_COUNT) {
            const char* pszText = MessageLine(UI_MIST_REFUSAL_LINE);
            m_SysChat.AddLine(pszText, UI_MIST_REFUSAL_COLOR);
            m_SysChat.AddSystemMessage(pszText, UI_MIST_REFUSAL_COLOR);
            return;
        }
        if (std::find(std::begin(MIST_FORM_KEYS), std::end(MIST_FORM_KEYS), nVirtualKey) == std::end(MIST_FORM_KEYS))
            return;
    }
    // 5. Hotkeys.
    HotKey(nVirtualKey);
}

// Rewrites the message through its pointers, so the caller must go on with the changed values. A
// composition that starts with ㅂ becomes a key press of 'Q'.
void CUIWndMng::TranslateJamoHotkey(HWND /*hWnd*/, UINT* pMsg, WPARAM* pwParam, LPARAM* /*plParam*/)
{
    if (*pMsg != WM_IME_STARTCOMPOSITION || !m_hImc) return;
    char szComposition[16] = {};
    // Returns a byte count and adds no terminator; the count is negative on an error and 0 for an
    // empty composition. One byte is kept back for the terminator written below.
    const LONG nBytes = ImmGetCompositionString(m_hImc, GCS_COMPSTR, szComposition, sizeof(szComposition) - 1);
    if (nBytes <= 0) return;
    szComposition[std::min<LONG>(nBytes, sizeof(szComposition) - 1)] = 0;
    for (const JamoHotkey& jamo : JAMO_HOTKEYS) {
        if (std::strcmp(szComposition, jamo.szJamo) == 0) {
            *pMsg = WM_KEYDOWN;
            *pwParam = WPARAM(jamo.nVirtualKey);
            break;
        }
    }
    // Cancelled whether or not a hotkey matched, so no half-composed character stays behind.
    ImmNotifyIME(m_hImc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

// --- drawing --------------------------------------------------------------------------------

void CUIWndMng::RenderTree(CUIWnd* pWnd)
{
    // The caller must have checked visibility. A window draws beneath its children, and PostRender
    // draws over them.
    pWnd->Render();
    for (CUIWnd* pChild : pWnd->m_Children)
        if (pChild->IsVisible()) RenderTree(pChild);
    pWnd->PostRender();
    for (CUIWnd* pChild : pWnd->m_Children) {
        // Drawn after PostRender so siblings cannot cover it. It is found among the direct
        // children, so a top-level window's own tooltip is not drawn here.
        if (pChild == m_pHovered && (pChild->m_dwStyle & UIS_TOOLTIP)) {
            pChild->RenderTooltip();
            break;
        }
    }
}

void CUIWndMng::Render()
{
    for (CUIWnd* pWnd : m_TopLevel) {
        if (pWnd->IsVisible())
            RenderTree(pWnd);
        else
            pWnd->RenderHidden();
    }
    // The held item comes after the windows so that it lies on top of them, except while the shop
    // asks for confirmation.
    if (!g_HeldItem.m_bHolding || m_NpcShop.m_ConfirmDlg.IsVisible()) return;
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (pDevice) {
        // The depth buffer is cleared first so that depths left from earlier drawing cannot hide
        // the item. Afterwards it is cleared again and the test switched off, so the item leaves
        // nothing behind for later drawing.
        pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    }
    const int nSource = g_HeldItem.m_nSourceKind;
    // An item from another source is not drawn here.
    if (nSource == HELD_EQUIPMENT || nSource == HELD_INVENTORY || nSource == HELD_BANK)
        m_Inventory.RenderHeldItem(m_nMouseX, m_nMouseY);
    if (pDevice) {
        pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    }
}

// --- world entry ----------------------------------------------------------------------------

CUIWndMng* EnterWorldUI(HWND hWnd, int nRegion, int nMap)
{
    // The old root must go first: its windows write their layout through g_pUIWndMng while they
    // are destroyed. Init runs after the assignment, so the windows it creates can find the new
    // root.
    delete g_pUIWndMng;
    g_pUIWndMng = new CUIWndMng;
    g_pUIWndMng->Init();
    g_pUIWndMng->GetImeContext();
    g_pUIWndMng->m_MiniMap.ChangeMap(nRegion, nMap);
    // Setting a timer with the same window and id replaces the earlier one, so entering the world
    // again does not add a second timer.
    if (hWnd) SetTimer(hWnd, UI_TIP_TIMER_ID, UI_TIP_TIMER_PERIOD, &CUISysChat::OnTipTimer);
    return g_pUIWndMng;
}
