/*
 * Runs the chat window: its resizable skin, the log, the typed line with its modes and commands,
 * short-lived system messages and timed help tips. Return opens the input line, and Return again
 * hands the text to SendTypedLine, which filters it and then runs a command or sends it by the
 * current mode. Output goes to the log control and to a list of kept lines, and some of it also to
 * the system message queue that RenderSystemMessages ages. Resize and mouse drags both end in
 * Layout, which works from the shapes saved by OnCreate, so OnCreate has to run first. The timer
 * callbacks are static and reach the window through g_pUIWndMng.
 */
#include "ui/UISysChat.h"

#include "net/chatmessages.h"
#include "net/socialrequests.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "platform/ime.h"
#include "platform/random.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "ui/WordFilter.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/UserMob.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Both tip lists are global: LoadHelpTips fills them, OnTipTimer picks from them and the window's
// destructor empties them.
std::vector<std::string> g_aBeginnerTips;
std::vector<std::string> g_aExpertTips;

namespace {

constexpr int RESIZE_TITLE_LINE = 922;
constexpr int TAB_TITLE_LINE = 923;  // normal, party, guild follow one another
constexpr int ROOM_TITLE_LINE = 926;
constexpr int RESIZE_SHAPE = 38;
constexpr int TAB_SHAPE = 44;
constexpr int ROOM_SHAPE = 65;
constexpr DWORD RESIZE_STYLE = UIS_TOOLTIP | UIS_PRESS_OFFSET | UIS_VISIBLE;
constexpr DWORD TAB_STYLE = UIS_TOOLTIP | UIS_KEEP_PRESSED | UIS_VISIBLE;
constexpr DWORD LOG_STYLE = UIS_CHATLOG | UIS_VISIBLE;
// Holds x, y, width and height, not right and bottom. Layout reads only the first two and adds the
// growth over the base width to x.
constexpr RECT RESIZE_RECT = {524, 1, 14, 13};
constexpr int TAB_WIDTH = 20, TAB_HEIGHT = 15, TAB_BOTTOM = 18;
// Distance of each tab's left edge from the window's right edge. With a tab width of 20 the first
// spans 67 to 47 and the next starts at 45, which leaves gaps of 2 pixels, and the last ends 3
// pixels from the edge.
constexpr int TAB_RIGHT[CHAT_MODE_COUNT] = {67, 45, 23};
constexpr int ROOM_RIGHT = 95, ROOM_WIDTH = 16;
constexpr int INPUT_X = 6, INPUT_BOTTOM = 21, INPUT_HEIGHT = 25, INPUT_RIGHT_GAP = 115;
// A true left, top, right, bottom rectangle in screen coordinates, unlike RESIZE_RECT: the width
// is 406 - 6 = 400, and the height of 25 matches INPUT_HEIGHT.
constexpr RECT INPUT_ONLY_RECT = {6, 742, 406, 767};
constexpr int RESIZE_MIN_GAP = 100;   // the skin's right part stays this far right of the first shape
constexpr int RESIZE_GROW_SLACK = 10; // growth waits for the mouse near the edge
constexpr int FLOOD_LINE = 1017;
constexpr int BEGINNER_TIP_LINE = 1018;
constexpr int EXPERT_TIP_LINE = 1019;
constexpr int EXPERT_TIP_LEVEL = 11;
constexpr int LAST_TIP_LEVEL = 20;
constexpr const char* SAVED_LOG_FORMAT =
    "\xC3\xA4\xC6\xC3 \xB3\xBB\xBF\xEB(%s)\xC0\xBB \xC0\xFA\xC0\xE5\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";  // 채팅 내용(%s)을 저장했습니다.
// "/별 찾아도 볼 길 모르는 나침": flips the debug overlay.
constexpr const char* DEBUG_PHRASE = "/\xBA\xB0 \xC3\xA3\xBE\xC6\xB5\xB5 \xBA\xBC \xB1\xE6 \xB8\xF0\xB8\xA3\xB4\xC2 "
                                     "\xB3\xAA\xC4\xA7";
constexpr const char* MISSING_TIPS_TRACE = "CUISysChat::CUISysChat() -- \xB5\xB5\xBF\xF2\xB8\xBB \xC6\xC4\xC0\xCF "
                                           "./UI/hlp_tip.dat\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9\r\n";

// How each skin piece follows a change of width and height: stretched (its far edge moves) or
// moved (all of it).
enum Follow : unsigned { KEEP = 0, STRETCH_X = 1, MOVE_X = 2, STRETCH_Y = 4, MOVE_Y = 8 };
// Indexed by the shape's number in the skin. If the window grows by 30 x 20, the second piece's
// right edge moves 30, the third moves 30 as a whole, and the fifth stretches by 30 and 20. Layout
// keeps shapes beyond this table in place.
constexpr unsigned SHAPE_FOLLOW[CHATSKIN_SHAPES] = {
    KEEP, STRETCH_X, MOVE_X, STRETCH_Y, STRETCH_X | STRETCH_Y, MOVE_X | STRETCH_Y, STRETCH_X | MOVE_Y,
};

void PlaySound(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

HWND MainWindow() { return GetUIMainWindow(); }

void FocusMainWindow()
{
    if (const HWND hMain = MainWindow()) SetFocus(hMain);
}

// The own name, or in monster form the monster kind's name.
std::string SpeakerName()
{
    // The monster form takes precedence over the player's own name. Only normal chat uses this;
    // party and guild lines carry the own name even in monster form.
    if (CUserMob* pForm = g_pMyPlayer ? g_pMyPlayer->m_pUserMob : nullptr) return GetMonsterKindName(pForm->m_bKind);
    return GetOwnChatName();
}

void SetRect(CUIWnd& wnd, int x, int y, int nWidth, int nHeight)
{
    wnd.SetBounds(x, y, nWidth, nHeight);
    wnd.MoveTo(x, y, 0);
}

// Text lines of a file without their line ends (a CR before the LF is part of the line end), each
// at most 259 bytes.
std::vector<std::string> ReadTextLines(const char* pszPath, bool* pbFound)
{
    std::vector<std::string> lines;
    std::vector<uint8_t> data;
    *pbFound = ReadWholeFile(pszPath, data);
    // The flag lets the caller tell a missing file from an empty one, since both give no lines.
    if (!*pbFound) return lines;
    for (const std::string& line : SplitFileLines(data)) {
        char szLine[UI_TEXT_SIZE];
        CopyCp949Text(szLine, sizeof szLine, line.c_str());
        lines.emplace_back(szLine);
    }
    return lines;
}

}  // namespace

// The array reference ties the buffer to exactly UI_TEXT_SIZE bytes, so a shorter buffer or a
// plain pointer does not compile.
void FormatChatText(char (&szOut)[UI_TEXT_SIZE], const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(szOut, pszFormat, args);
    va_end(args);
}

std::string GetOwnChatName()
{
    if (!g_pMyPlayer) return {};
    // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
    // still read correctly.
    return std::string(g_pMyPlayer->m_szName, strnlen(g_pMyPlayer->m_szName, sizeof g_pMyPlayer->m_szName));
}

// Gives an empty string when the configuration is not loaded or does not know the kind.
std::string GetMonsterKindName(int nKind)
{
    const MonsterInfo* pInfo = g_pConfig ? g_pConfig->GetMonsterInfo(nKind) : nullptr;
    if (!pInfo) return {};
    return std::string(pInfo->szName[0], strnlen(pInfo->szName[0], sizeof pInfo->szName[0]));
}

// Sorts the lines by the section they stand in. Tag lines switch the section and are not stored,
// lines outside a section are dropped, and blank lines inside one count as tips. Both lists are
// cleared first, so a missing file leaves them empty and returns 0; a file without tips still
// returns 1.
int LoadHelpTips(const char* pszPath)
{
    g_aBeginnerTips.clear();
    g_aExpertTips.clear();
    bool bFound = false;
    const std::vector<std::string> lines = ReadTextLines(pszPath, &bFound);
    if (!bFound) return 0;
    std::vector<std::string>* pSection = nullptr;
    for (const std::string& line : lines) {
        if (line.find("</BEGINNER>") != std::string::npos || line.find("</EXPERT>") != std::string::npos)
            pSection = nullptr;
        else if (line.find("<BEGINNER>") != std::string::npos)
            pSection = &g_aBeginnerTips;
        else if (line.find("<EXPERT>") != std::string::npos)
            pSection = &g_aExpertTips;
        else if (pSection)
            pSection->push_back(line);
    }
    return 1;
}

CUISysChat::CUISysChat() : CUIGameWnd("CHAT")
{
    // A missing tip file is only traced; OnTipTimer copes with empty lists.
    if (!LoadHelpTips(HELP_TIP_PATH)) std::fputs(MISSING_TIPS_TRACE, stderr);
    BindChatCommandNames();
}

CUISysChat::~CUISysChat()
{
    g_aBeginnerTips.clear();
    g_aExpertTips.clear();
    // The queue holds pointers into m_aSystemMessages and owns nothing, so clearing it frees no
    // message.
    m_ShownMessages.clear();
}

// --- creation and layout ----------------------------------------------------------------------

void CUISysChat::OnCreate()
{
    CUIGameWnd::OnCreate();
    BindChatCommandNames();
    // The untouched vertices and the created size are the reference for every later layout. They
    // must be saved before the first Resize, which overwrites the mesh.
    m_BaseShapes.clear();
    for (const UIShape& shape : m_Mesh.m_Shapes) m_BaseShapes.push_back(shape.m_Vertices);
    m_nBaseWidth = Width();
    m_nBaseHeight = Height();
    const int w = Width(), h = Height();

    const CUIMesh* pButtons = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    m_ResizeButton.CreateFromShape(MessageLine(RESIZE_TITLE_LINE), pButtons, RESIZE_SHAPE, RESIZE_STYLE, &RESIZE_RECT,
                                   this);
    const RECT rcLog = ShapeRect(CHATSKIN_LOG);
    // Creation takes x, y, width and height, while ShapeRect gives right and bottom, hence the
    // conversion.
    const RECT rcLogCreate = {rcLog.left, rcLog.top, rcLog.right - rcLog.left, rcLog.bottom - rcLog.top};
    m_Log.Create("", "ct_bg.dat", LOG_STYLE, &rcLogCreate, this, SYSCHAT_LOG_LINES);
    for (int i = 0; i < CHAT_MODE_COUNT; ++i) {
        const RECT rc = {w - TAB_RIGHT[i], h - TAB_BOTTOM, TAB_WIDTH, TAB_HEIGHT};
        m_aModeTabs[i].CreateFromShape(MessageLine(TAB_TITLE_LINE + i), pButtons, TAB_SHAPE + i, TAB_STYLE, &rc, this);
    }
    m_aModeTabs[CHAT_MODE_NORMAL].m_nPressed = 1;
    const RECT rcRoom = {w - ROOM_RIGHT, h - TAB_BOTTOM, ROOM_WIDTH, TAB_HEIGHT};
    m_RoomButton.CreateFromShape(MessageLine(ROOM_TITLE_LINE), pButtons, ROOM_SHAPE, RESIZE_STYLE, &rcRoom, this);
    const RECT rcInput = {INPUT_X, h - INPUT_BOTTOM, w - INPUT_RIGHT_GAP, INPUT_HEIGHT};
    m_InputLine.Create("", "ct_bg.dat", LOG_STYLE, &rcInput, this, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    // A positive stored layout size wins over the skin's own size, for width and height
    // separately. This has to follow the creation of the child controls, because Layout moves them
    // all.
    Resize(m_nLayoutWidth > 0 ? m_nLayoutWidth : w, m_nLayoutHeight > 0 ? m_nLayoutHeight : h);
    if (!IsVisible()) SetInputOnly(1);
    LoadCurseList(CURSE_LIST_PATH);
}

// Window-relative rectangle of a skin piece in pixels with y down. The mesh has y up, so corners
// (10, -5) and (110, -25) give {10, 5, 110, 25}. An unknown shape or one with fewer than four
// vertices gives an empty rectangle.
RECT CUISysChat::ShapeRect(int nShape) const
{
    if (nShape < 0 || nShape >= m_Mesh.GetShapeCount()) return {};
    const std::vector<UIVertex>& v = m_Mesh.m_Shapes[size_t(nShape)].m_Vertices;
    if (v.size() < 4) return {};
    // The first vertex is one corner, the fourth the corner opposite.
    return {LONG(v[0].x), LONG(-v[0].y), LONG(v[3].x), LONG(-v[3].y)};
}

// Rebuilds the skin and places the children for a new position and size. The vertices are computed
// from the saved base shapes and not from the current ones, so repeated drags do not add up
// rounding errors and the same size always gives the same skin.
void CUISysChat::Layout(int nLeft, int nTop, int nWidth, int nHeight)
{
    // Growth against the created size, negative when the window is smaller than that.
    const float dw = float(nWidth - m_nBaseWidth), dh = float(nHeight - m_nBaseHeight);
    for (size_t i = 0; i < m_BaseShapes.size() && i < m_Mesh.m_Shapes.size(); ++i) {
        const std::vector<UIVertex>& base = m_BaseShapes[i];
        if (base.empty()) continue;
        const unsigned follow = i < size_t(CHATSKIN_SHAPES) ? SHAPE_FOLLOW[i] : KEEP;
        float fRight = base[0].x, fBottom = base[0].y;  // y is up: the bottom is the lowest y
        for (const UIVertex& v : base) {
            fRight = std::max(fRight, v.x);
            fBottom = std::min(fBottom, v.y);
        }
        std::vector<UIVertex>& out = m_Mesh.m_Shapes[i].m_Vertices;
        out = base;
        for (UIVertex& v : out) {
            // The exact float comparison works because fRight was taken from the same base
            // vertices. In a stretched piece only the vertices on the far edge move, and the near
            // edge stays.
            if ((follow & MOVE_X) || ((follow & STRETCH_X) && v.x == fRight)) v.x += dw;
            // With y up, growing downwards means subtracting: a height 20 above the base lowers
            // the vertex by 20.
            if ((follow & MOVE_Y) || ((follow & STRETCH_Y) && v.y == fBottom)) v.y -= dh;
        }
        // The second vertex copy of the shape must match, or it would still describe the old size.
        m_Mesh.m_Shapes[i].m_Pristine = out;
    }
    // The hit area follows the new position and width but keeps its height, so it does not grow
    // with the log.
    const int nHitHeight = m_rcHit.bottom - m_rcHit.top;
    m_rcAbsolute = {nLeft, nTop, nLeft + nWidth, nTop + nHeight};
    m_rcRelative = m_rcAbsolute;
    m_rcHit = {nLeft, nTop, nLeft + nWidth, nTop + nHitHeight};

    m_ResizeButton.MoveTo(nLeft + RESIZE_RECT.left + (nWidth - m_nBaseWidth), nTop + RESIZE_RECT.top, 0);
    for (int i = 0; i < CHAT_MODE_COUNT; ++i)
        m_aModeTabs[i].MoveTo(nLeft + nWidth - TAB_RIGHT[i], nTop + nHeight - TAB_BOTTOM, 0);
    m_RoomButton.MoveTo(nLeft + nWidth - ROOM_RIGHT, nTop + nHeight - TAB_BOTTOM, 0);
    PlaceInputLine();
    const RECT rcLog = ShapeRect(CHATSKIN_LOG);
    // A skin piece squeezed to nothing or inverted still gives the log at least one pixel each
    // way.
    m_Log.SetBounds(nLeft + rcLog.left, nTop + rcLog.top, std::max<int>(1, rcLog.right - rcLog.left),
                    std::max<int>(1, rcLog.bottom - rcLog.top));
    m_Log.MoveTo(nLeft + rcLog.left, nTop + rcLog.top, 0);
}

// The line has two places: a fixed one on the screen in input-only mode, otherwise the window's
// bottom edge, with a width that follows the window. It must run again after each change of mode,
// position or size.
void CUISysChat::PlaceInputLine()
{
    int x, y, nWidth;
    if (m_bInputOnly) {
        x = INPUT_ONLY_RECT.left;
        y = INPUT_ONLY_RECT.top;
        nWidth = INPUT_ONLY_RECT.right - INPUT_ONLY_RECT.left;
    } else {
        x = m_rcAbsolute.left + INPUT_X;
        y = m_rcAbsolute.bottom - INPUT_BOTTOM;
        nWidth = Width() - INPUT_RIGHT_GAP;
    }
    SetRect(m_InputLine, x, y, nWidth, INPUT_HEIGHT);
    // The edit window itself stays at the hidden position and takes over only the width and
    // height.
    if (const HWND hEdit = m_InputLine.GetEditWindow())
        MoveWindow(hEdit, UIEDIT_HIDDEN_POS, UIEDIT_HIDDEN_POS, nWidth, INPUT_HEIGHT, TRUE);
}

void CUISysChat::Resize(int nWidth, int nHeight)
{
    // A size from the layout file is kept inside what a drag could reach.
    const RECT rcFirst = ShapeRect(CHATSKIN_TOP_LEFT), rcRight = ShapeRect(CHATSKIN_TOP_RIGHT);
    const int nRightPart = m_nBaseWidth - rcRight.left;
    // The smallest width that OnMouseMove allows. With a first piece ending at 20, a base width of
    // 540 and the right piece starting at 500, the right part is 40 and the minimum 20 + 100 + 1 +
    // 40 = 161.
    const int nMinWidth = rcFirst.right + RESIZE_MIN_GAP + 1 + nRightPart;
    nWidth = std::max(nWidth, m_Mesh.GetShapeCount() > CHATSKIN_TOP_RIGHT ? nMinWidth : 1);
    // At least 22 pixels, so the top of the input line stays one pixel below the window's top, the
    // same limit a drag obeys.
    nHeight = std::max(nHeight, INPUT_BOTTOM + 1);
    Layout(m_rcAbsolute.left, m_rcAbsolute.top, nWidth, nHeight);
}

void CUISysChat::OnMoved(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    // In input-only mode the line has its fixed place and must not follow the window.
    if (!m_bInputOnly) PlaceInputLine();
}

void CUISysChat::SetInputOnly(int bInputOnly)
{
    m_bInputOnly = bInputOnly ? 1 : 0;
    PlaceInputLine();
}

// Drags the top right corner: the left and bottom edges stay, and the width and the top change.
// The anchor advances on every move, even when the step is refused, so each delta covers only the
// last movement.
void CUISysChat::OnMouseMove(CUIWnd* pSender, int x, int y)
{
    if (pSender != &m_ResizeButton || m_ResizeButton.m_nPressed != 1) return;
    int dx = x - m_nAnchorX, dy = y - m_nAnchorY;
    m_nAnchorX = x;
    m_nAnchorY = y;
    const RECT rc = m_rcAbsolute;
    // After the size limit stopped a shrink, the mouse may be far inside the window. Growth waits
    // until it is back near the edge: with the right edge at 540, a step of +5 to x = 520 is
    // ignored because 520 < 530. The next line does the same for the top edge.
    if (dx > 0 && x < rc.right - RESIZE_GROW_SLACK) dx = 0;
    if (dy < 0 && y > rc.top + RESIZE_GROW_SLACK) dy = 0;
    int nTop = rc.top, nWidth = rc.right - rc.left;
    // Moving down is refused once the top would reach the input line.
    if (dy && rc.top + dy < m_InputLine.m_rcAbsolute.top) nTop = rc.top + dy;
    if (dx) {
        const RECT rcFirst = ShapeRect(CHATSKIN_TOP_LEFT), rcRight = ShapeRect(CHATSKIN_TOP_RIGHT);
        if (rcRight.left + dx > rcFirst.right + RESIZE_MIN_GAP) nWidth += dx;
    }
    if (nTop != rc.top || nWidth != rc.right - rc.left) Layout(rc.left, nTop, nWidth, rc.bottom - nTop);
}

void CUISysChat::OnMouseWheel(CUIWnd* /*pSender*/, int nDelta)
{
    if (nDelta > 0)
        m_Log.ScrollUp();
    else
        m_Log.ScrollDown();
}

void CUISysChat::OnLButtonDown(CUIWnd* pSender, int x, int y)
{
    if (g_pUIWndMng) {
        // A click puts back an item held by the mouse and cancels a skill drag, whichever part of
        // the window it hits.
        if (g_HeldItem.m_bHolding) g_pUIWndMng->m_Inventory.ReturnHeldItem();
        g_pUIWndMng->m_SkillMagic.CancelDrag();
    }
    if (!pSender || pSender == this || pSender->m_nPressed != 1) return;
    if (pSender == &m_ResizeButton) {
        // Starting point for the deltas in OnMouseMove; without it the first move would jump by
        // the distance from the previous drag.
        m_nAnchorX = x;
        m_nAnchorY = y;
    } else if (pSender == &m_InputLine) {
        m_InputLine.OnLButtonDown(pSender, x, y);
    } else if (pSender == &m_RoomButton) {
        FocusMainWindow();
        m_InputLine.SetText("");
        m_InputLine.m_bDraw = 0;
        if (g_pUIWndMng) g_pUIWndMng->m_CreateRoom.Open();
    } else {
        for (int i = 0; i < CHAT_MODE_COUNT; ++i)
            if (pSender == &m_aModeTabs[i]) SetChatMode(i);
    }
}

void CUISysChat::SetChatMode(int nMode)
{
    // Clamping makes the Left and Right keys stop at the first and last mode instead of wrapping
    // round. The loop then leaves exactly one tab pressed.
    m_nChatMode = std::clamp(nMode, 0, CHAT_MODE_COUNT - 1);
    for (int i = 0; i < CHAT_MODE_COUNT; ++i) m_aModeTabs[i].m_nPressed = i == m_nChatMode ? 1 : 0;
}

// --- log and system messages --------------------------------------------------------------------

void CUISysChat::KeepLine(const char* pszText, DWORD dwColor)
{
    constexpr size_t KEPT_LINES = 100;
    if (m_log.size() >= KEPT_LINES) m_log.erase(m_log.begin());
    m_log.push_back({pszText ? pszText : "", dwColor});
}

void CUISysChat::AddLine(const char* pszText, DWORD dwColor)
{
    m_Log.AddLine(pszText ? pszText : "", 1, dwColor);
    KeepLine(pszText, dwColor);
}

void CUISysChat::AddBoth(const char* pszText, DWORD dwColor)
{
    AddLine(pszText, dwColor);
    AddSystemMessage(pszText, dwColor);
}

void CUISysChat::AddSpeechLine(const char* pszName, const char* pszText)
{
    char szLine[UI_TEXT_SIZE];
    FormatChatText(szLine, "[%s] %s", pszName ? pszName : "", pszText ? pszText : "");
    // No character format is passed here, and the kept copy is stored with the default colour.
    m_Log.AppendText(szLine, nullptr, 1);
    KeepLine(szLine, CHAT_DEFAULT_COLOR);
}

void CUISysChat::AddNotice(const char* pszText)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    // The mask names the fields that count. Colours are stored as blue, green, red, so 0x00FFFF is
    // yellow text and 0x0000FF a red background.
    cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_BACKCOLOR;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = 0x00FFFF;
    cf.crBackColor = 0x0000FF;
    m_Log.AppendText(pszText ? pszText : "", &cf, 1);
    KeepLine(pszText, cf.crTextColor);
}

// Queues a message in one of a fixed set of slots. When all are in use the oldest is taken from
// the front, overwritten and put at the end, so the queue stays in order of arrival and the newest
// message is not lost.
void CUISysChat::AddSystemMessage(const char* pszText, DWORD dwColor)
{
    SystemMessage* pSlot = nullptr;
    if (m_ShownMessages.size() >= size_t(SYSTEM_MESSAGE_SLOTS)) {
        pSlot = m_ShownMessages.front();
        m_ShownMessages.pop_front();
    } else {
        // A slot that is not shown: the oldest may have lifetime 0 while it is still listed.
        for (SystemMessage& slot : m_aSystemMessages) {
            if (std::find(m_ShownMessages.begin(), m_ShownMessages.end(), &slot) == m_ShownMessages.end()) {
                pSlot = &slot;
                break;
            }
        }
    }
    if (!pSlot) pSlot = &m_aSystemMessages[0];
    pSlot->nLifetime = SYSTEM_MESSAGE_FRAMES;
    CopyCp949Text(pSlot->szText, sizeof pSlot->szText, pszText ? pszText : "");
    pSlot->crColor = dwColor;
    m_ShownMessages.push_back(pSlot);
}

// Ages the queue by one frame, even while the full window is shown, but draws only in input-only
// mode. Just the front message counts down, so those behind it keep their full lifetime until they
// move up. With a lifetime of 3, the front is present for three calls and the fourth removes it
// and starts on the next.
void CUISysChat::RenderSystemMessages()
{
    if (!m_ShownMessages.empty() && m_ShownMessages.front()->nLifetime <= 0) {
        m_ShownMessages.front()->szText[0] = 0;
        m_ShownMessages.front()->nLifetime = 0;
        m_ShownMessages.pop_front();
    }
    if (!m_ShownMessages.empty()) --m_ShownMessages.front()->nLifetime;
    if (!m_bInputOnly) return;
    HDC hDC = nullptr;
    // The device context is requested only when there is something to write, and each successful
    // request is paired with the release below.
    if (!m_ShownMessages.empty() && g_pGraphics && g_pGraphics->GetBackBufferDC(&hDC)) {
        SelectUIFont(hDC, 0);
        SetBkMode(hDC, TRANSPARENT);
        int y = SYSTEM_MESSAGE_Y;
        for (const SystemMessage* pMessage : m_ShownMessages) {
            SetTextColor(hDC, pMessage->crColor);
            TextOutA(hDC, SYSTEM_MESSAGE_X, y, pMessage->szText, int(std::strlen(pMessage->szText)));
            y += SYSTEM_MESSAGE_STEP;
        }
        g_pGraphics->ReleaseBackBufferDC(&hDC);
    }
    m_InputLine.Render();
}

void CUISysChat::SetReplyName(const char* pszName)
{
    CopyCp949Text(m_szReplyName, sizeof m_szReplyName, pszName ? pszName : "");
}

int CUISysChat::SaveLog()
{
    char szName[UI_TEXT_SIZE] = {};
    // The control reports the file name it used, which the confirmation line shows. A failed save
    // returns 0 without a message.
    if (!m_Log.SaveToFile(szName, sizeof szName)) return 0;
    char szLine[UI_TEXT_SIZE];
    FormatChatText(szLine, SAVED_LOG_FORMAT, szName);
    AddBoth(szLine, CHAT_WHISPER_COLOR);
    return 1;
}

// --- typing -------------------------------------------------------------------------------------

void CUISysChat::StartTyping(const char* pszText)
{
    m_InputLine.m_bDraw = 1;
    m_InputLine.Activate();
    m_InputLine.SetText(pszText);
    if (const HWND hEdit = m_InputLine.GetEditWindow()) {
        const int nLength = int(std::strlen(pszText));
        // An empty selection at the end puts the caret behind the given text, so after "/" or a
        // reply prefix the typing continues there.
        SendMessage(hEdit, EM_SETSEL, WPARAM(nLength), LPARAM(nLength));
    }
}

// Discards whatever is in the line, so SendTypedLine calls it only after the text has been used.
void CUISysChat::EndTyping()
{
    FocusMainWindow();
    m_InputLine.SetText("");
    m_InputLine.m_bDraw = 0;
}

void CUISysChat::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    // Read before the switch, because StartTyping changes the state that the cases ask about.
    const int bTyping = IsTyping();
    // While typing, the function keys still use the quick slots: F1 is slot 0, F2 slot 1. Keys
    // past the last slot go on to the switch.
    if (bTyping && nVirtualKey >= VK_F1 && nVirtualKey < VK_F1 + QUICK_SLOT_COUNT) {
        if (g_pUIWndMng) g_pUIWndMng->m_QuickSlot.UseSlot(nVirtualKey - VK_F1);
        return;
    }
    switch (nVirtualKey) {
    case VK_RETURN:
        if (!bTyping) {
            StartTyping("");
            // A Hangul letter being composed in the main window goes on in the input line.
            const HIMC hMain = g_pUIWndMng ? g_pUIWndMng->m_hImc : nullptr;
            char szComposition[UI_TEXT_SIZE] = {};
            const LONG n = hMain ? ImmGetCompositionString(hMain, GCS_COMPSTR, szComposition, sizeof szComposition - 1)
                                 : 0;
            // The length is in bytes; zero means no composition and negative values are errors, so
            // both are skipped.
            if (n > 0) {
                const HIMC hEdit = ImmGetContext(m_InputLine.GetEditWindow());
                ImmSetCompositionString(hEdit, SCS_SETSTR, szComposition, DWORD(n), nullptr, 0);
                ImmReleaseContext(m_InputLine.GetEditWindow(), hEdit);
            }
        } else {
            SendTypedLine();
        }
        break;
    case VK_ESCAPE: EndTyping(); break;
    case VK_PRIOR: m_Log.ScrollUp(); break;
    case VK_NEXT: m_Log.ScrollDown(); break;
    case VK_LEFT:
    case VK_RIGHT: {
        char szText[UI_TEXT_SIZE];
        // The arrows change the chat mode only while the line is empty; otherwise they belong to
        // the caret in the text.
        if (m_InputLine.GetText(szText, sizeof szText) == 0)
            SetChatMode(m_nChatMode + (nVirtualKey == VK_LEFT ? -1 : 1));
        break;
    }
    case 'R':
        if (!bTyping) {
            char szText[UI_TEXT_SIZE];
            // Prepares a whisper to the name stored by SetReplyName; the trailing space lets the
            // message follow directly.
            FormatChatText(szText, "/@ %s ", m_szReplyName);
            StartTyping(szText);
        }
        break;
    case VK_OEM_2:
        if (!bTyping) StartTyping("/");
        break;
    default: break;
    }
}

// Decides what a typed line is, in this order: the debug phrase, the help switch, a command,
// normal chat. The curse filter runs first, so commands see the filtered text too.
void CUISysChat::SendTypedLine()
{
    char szText[UI_TEXT_SIZE] = {};
    m_InputLine.GetText(szText, sizeof szText);
    FilterCurse(szText, sizeof szText);
    // Cleared before the command runs, so a set flag at the end can only come from this line. In
    // that case EndTyping is left out.
    m_bRoomOpened = 0;
    if (std::strcmp(szText, DEBUG_PHRASE) == 0) {
        g_bShowDebugInfo = !g_bShowDebugInfo;
    } else if (std::strcmp(szText, "/h") == 0 || std::strcmp(szText, "/H") == 0) {
        if (g_pUIWndMng) g_pUIWndMng->m_SysMenu.m_bHelpShown = !g_pUIWndMng->m_SysMenu.m_bHelpShown;
    } else {
        // Leading spaces are skipped only to find a slash: "  /x" runs the command "x", while "
        // hi" is sent with its spaces. A mute stops normal chat but not commands, and the muted
        // line is simply dropped.
        const char* p = szText;
        while (*p == ' ') ++p;
        if (*p == '/')
            RunCommand(p + 1);
        else if (!m_bMuted && szText[0])
            SendNormalChat(szText);
    }
    if (!m_bRoomOpened) EndTyping();
}

void CUISysChat::SendNormalChat(const char* pszText)
{
    if (g_pMyPlayer) g_pMyPlayer->SetSpeech(pszText, CHAT_DEFAULT_COLOR);
    char szLine[UI_TEXT_SIZE];
    switch (m_nChatMode) {
    case CHAT_MODE_NORMAL:
        // Normal chat sends the bare text, while party and guild messages carry the sender's name
        // inside the text.
        SendChatMsg(pszText);
        AddSpeechLine(SpeakerName().c_str(), pszText);
        break;
    case CHAT_MODE_PARTY:
        FormatChatText(szLine, "[%s] %s", GetOwnChatName().c_str(), pszText);
        SendPartyChatMsg(szLine);
        AddLine(szLine, CHAT_PARTY_COLOR);
        break;
    case CHAT_MODE_GUILD:
        // Without a guild nothing is sent, yet the sound and the flood count below still apply.
        if (g_pMyPlayer && g_pMyPlayer->m_szGuildName[0]) {
            FormatChatText(szLine, "[%s] %s", GetOwnChatName().c_str(), pszText);
            SendGuildChatMsg(g_pMyPlayer->m_szGuildName, szLine);
        }
        break;
    default: break;
    }
    PlaySound(CHAT_SPEECH_SOUND);
    CountFloodLine();
}

// Counts lines in consecutive groups, not in a sliding window. If the limit were 5, the first line
// would store the start time, and the fifth would reset the count and mute when both lie within
// CHAT_FLOOD_WINDOW.
void CUISysChat::CountFloodLine()
{
    const DWORD dwNow = timeGetTime();
    if (m_nFloodCount == 0) m_dwFloodStart = dwNow;
    m_dwFloodLast = dwNow;
    if (++m_nFloodCount < CHAT_FLOOD_LINES) return;
    m_nFloodCount = 0;
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    if (dwNow - m_dwFloodStart > CHAT_FLOOD_WINDOW) return;
    m_bMuted = 1;
    if (const HWND hMain = MainWindow()) SetTimer(hMain, CHAT_MUTE_TIMER_ID, CHAT_MUTE_PERIOD, &CUISysChat::OnMuteTimer);
    AddBoth(MessageLine(FLOOD_LINE), CHAT_NOTICE_COLOR);
}

void CUISysChat::OnMuteTimer(HWND /*hWnd*/, UINT /*nMsg*/, uintptr_t /*nId*/, DWORD /*dwTime*/)
{
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.m_bMuted = 0;
}

void CUISysChat::OnTipTimer(HWND hWnd, UINT /*nMsg*/, uintptr_t /*nId*/, DWORD /*dwTime*/)
{
    // Leaves the timer running, so the tip is tried again at the next tick.
    if (!g_pMyPlayer || !g_pUIWndMng) return;
    const int nLevel = g_pMyPlayer->m_Values.byLevel;
    // Beyond level 20 the timer ends itself.
    if (nLevel > LAST_TIP_LEVEL) {
        KillTimer(hWnd, CHAT_TIP_TIMER_ID);
        return;
    }
    const bool bExpert = nLevel >= EXPERT_TIP_LEVEL;
    // Setting a timer with the same window and id replaces the running one, so the period changes
    // when the player goes from level 10 to 11. It is set before the empty check, so a missing
    // list does not stop it.
    SetTimer(hWnd, CHAT_TIP_TIMER_ID, bExpert ? CHAT_TIP_EXPERT_PERIOD : CHAT_TIP_BEGINNER_PERIOD,
             &CUISysChat::OnTipTimer);
    const std::vector<std::string>& tips = bExpert ? g_aExpertTips : g_aBeginnerTips;
    if (tips.empty()) return;
    char szLine[UI_TEXT_SIZE];
    // The message table line serves as the format and the randomly chosen tip as its argument.
    FormatChatText(szLine, MessageLine(bExpert ? EXPERT_TIP_LINE : BEGINNER_TIP_LINE),
               tips[size_t(Rand()) % tips.size()].c_str());
    g_pUIWndMng->m_SysChat.AddBoth(szLine, CHAT_TIP_COLOR);
}
