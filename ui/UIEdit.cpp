/*
 * Leaves typing, selection and scrolling to a native edit control and paints the result itself
 * into the back buffer each time Render runs. The control is subclassed and its user data points
 * back to the box, so key messages pass through the box and its owner before the control sees
 * them. An owner may destroy the box while handling a key, which is why the procedures look the
 * box up again after every such call. Render asks the control for text, selection and scroll
 * position, and keeps only the caret's blinking itself.
 */
#include "ui/UIEdit.h"

#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/gdi.h"
#include "shell/config/accountinfo.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"
#include "ui/UIWndMng.h"
#include "ui/FormatNumber.h"

#include <algorithm>
#include <cstring>
#include <string>

// The box made current last, by construction, Create, Activate or a focus message. It stays set
// when the focus leaves, so use HasFocus to learn whether a box is being typed in.
CUIEdit* g_pCurrentEdit = nullptr;
DWORD g_dwCurrentEditStyle = 0;

namespace {

constexpr UINT FORMAT_LEFT = DT_VCENTER | DT_SINGLELINE;               // 0x24
constexpr UINT FORMAT_RIGHT = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;   // 0x26
constexpr int CARET_MIN_WIDTH = 2;

int RectWidth(const RECT& rc) { return rc.right - rc.left; }
int RectHeight(const RECT& rc) { return rc.bottom - rc.top; }

SIZE Extent(HDC hDC, const char* pszText, int nLength)
{
    SIZE size{};
    GetTextExtentPoint32A(hDC, pszText, nLength, &size);
    return size;
}

// The height of the measured text, or of "0" when nothing was measured.
int TextHeight(HDC hDC, const char* pszText, int nLength)
{
    // An empty box still needs a height for its caret, so "0" stands in for the text.
    const SIZE size = nLength > 0 ? Extent(hDC, pszText, nLength) : Extent(hDC, "0", 1);
    return int(size.cy);
}

void InvertSpan(HDC hDC, int nLeft, int nRight, int nTop, int nHeight)
{
    // An empty selection is the caret: left and right both at 50 become a bar from 50 to 52.
    if (nRight - nLeft < CARET_MIN_WIDTH) nRight = nLeft + CARET_MIN_WIDTH;
    const RECT rc{nLeft, nTop, nRight, nTop + nHeight};
    InvertRect(hDC, &rc);
}

// One draw of a box: the back buffer's device context with UI font 0, a transparent background and
// the text colour, and the text of the box's window (wiped afterwards: it may be a password).
class CEditDraw {
public:
    CEditDraw(HWND hEdit, COLORREF crText)
    {
        if (!g_pGraphics) return;
        g_pGraphics->RestartScene();
        if (!g_pGraphics->GetBackBufferDC(&m_hDC)) return;
        SelectUIFont(m_hDC, 0);
        SetBkMode(m_hDC, TRANSPARENT);
        SetTextColor(m_hDC, crText);
        GetWindowText(hEdit, m_szText, sizeof m_szText);
    }
    // Runs on every way out of Render, so the early returns there need no release of their own.
    ~CEditDraw()
    {
        SecureZero(m_szText, sizeof m_szText);
        if (m_hDC) g_pGraphics->ReleaseBackBufferDC(&m_hDC);
    }
    // A copy would release the same device context a second time.
    CEditDraw(const CEditDraw&) = delete;
    CEditDraw& operator=(const CEditDraw&) = delete;
    HDC Get() const { return m_hDC; }
    const char* Text() const { return m_szText; }

private:
    HDC m_hDC = nullptr;
    char m_szText[UIEDIT_TEXT_MAX] = {};
};

// Hands a message to the box's owner; false when the owner's handling took the box's window away.
template <class Call>
bool ToOwner(HWND hWnd, CUIEdit* pBox, Call call)
{
    // A box that is its own owner is skipped, or it would be handed its own key. After the call
    // pBox may be gone, so it is only compared as an address and not read.
    if (CUIWnd* pOwner = pBox->GetOwner(); pOwner && pOwner != pBox) call(pOwner);
    return CUIEdit::FromWindow(hWnd) == pBox;
}

// What both subclass procedures share; the history only for the single-line box.
LRESULT DispatchEditMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, bool bHistory)
{
    CUIEdit* pBox = CUIEdit::FromWindow(hWnd);
    // The second test covers the moment in CreateEditWindow when the procedure is already
    // installed but the previous one is not yet stored.
    if (!pBox || !pBox->m_pfnPrevProc) return CallWindowProc(&EditWndProc, hWnd, nMsg, wParam, lParam);
    const WNDPROC pfnPrev = pBox->m_pfnPrevProc;
    switch (nMsg) {
    case WM_SETFOCUS:
        // A box focused by its owner directly becomes the one the readers of the current box see.
        g_pCurrentEdit = pBox;
        g_dwCurrentEditStyle = pBox->m_dwEditStyle;
        break;
    case WM_KEYDOWN:
        // The history goes first: an owner that empties the box on Enter would otherwise leave
        // nothing to record.
        if (bHistory && !(pBox->m_dwEditStyle & UIEDIT_NO_HISTORY)) pBox->OnHistoryKey(int(wParam));
        if (!ToOwner(hWnd, pBox, [&](CUIWnd* pOwner) { pOwner->OnKeyDown(pBox, int(wParam)); })) return 0;
        break;
    case WM_CHAR:
        // Both keys have already reached the owner as WM_KEYDOWN. Their characters go neither to
        // the owner nor to the control, in the single-line and the multi-line box alike.
        if (wParam == VK_RETURN || wParam == VK_TAB) return 1;
        if (!ToOwner(hWnd, pBox, [&](CUIWnd* pOwner) { pOwner->OnChar(pBox, int(wParam)); })) return 0;
        break;
    case WM_SYSKEYDOWN:
        // Alt hotkeys work while typing.
        if (g_pUIWndMng) g_pUIWndMng->OnKeyDown(int(wParam));
        // A hotkey can close the window that holds the box, so the same check applies as after an
        // owner's call.
        if (CUIEdit::FromWindow(hWnd) != pBox) return 0;
        break;
    default: break;
    }
    return CallWindowProc(pfnPrev, hWnd, nMsg, wParam, lParam);
}

}  // namespace

LRESULT UIEditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return DispatchEditMessage(hWnd, nMsg, wParam, lParam, true);
}

LRESULT UIMultiEditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return DispatchEditMessage(hWnd, nMsg, wParam, lParam, false);
}

CUIEdit::CUIEdit()
{
    // A box becomes current before it has a window, so whoever reads the current box must allow
    // for a missing one.
    MakeCurrent();
}

CUIEdit::~CUIEdit()
{
    DestroyEditWindow();
    // Another box that has become current in the meantime must stay so; only a pointer to this one
    // is cleared.
    if (g_pCurrentEdit == this) {
        g_pCurrentEdit = nullptr;
        g_dwCurrentEditStyle = 0;
    }
}

CUIEdit* CUIEdit::FromWindow(HWND hWnd)
{
    if (!hWnd || !IsWindow(hWnd)) return nullptr;
    // The user data of a foreign window can hold anything, so it is read as a box only when one of
    // the two subclass procedures is installed. This also makes the function return null once a
    // box has detached from its window.
    if (GetWindowLongPtr(hWnd, GWLP_WNDPROC) != reinterpret_cast<intptr_t>(&UIEditProc) &&
        GetWindowLongPtr(hWnd, GWLP_WNDPROC) != reinterpret_cast<intptr_t>(&UIMultiEditProc))
        return nullptr;
    return reinterpret_cast<CUIEdit*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
}

void CUIEdit::MakeCurrent()
{
    g_pCurrentEdit = this;
    g_dwCurrentEditStyle = m_dwEditStyle;
}

int CUIEdit::CreateEditWindow(DWORD dwWindowStyle, int nWidth, int nHeight, int nLimit, WNDPROC pfnProc)
{
    // Calling it again replaces the old window, so its text is lost.
    DestroyEditWindow();
    const HWND hMain = GetUIMainWindow();
    // Without the main window a parentless edit would become a top-level window.
    if (!hMain) return 0;
    m_hEdit = CreateWindowEx(0, "edit", "", dwWindowStyle | WS_CHILD, UIEDIT_HIDDEN_POS, UIEDIT_HIDDEN_POS, nWidth,
                             nHeight, hMain, 0, nullptr);
    if (!m_hEdit) return 0;
    // The pointer goes in before the procedure, so the first message the procedure receives
    // already finds its box.
    SetWindowLongPtr(m_hEdit, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    m_pfnPrevProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(m_hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(pfnProc)));
    SendMessage(m_hEdit, EM_LIMITTEXT, WPARAM(nLimit), 0);
    return 1;
}

void CUIEdit::DestroyEditWindow()
{
    if (!m_hEdit) return;
    // Destroying the main window takes its child windows along. The handle is then stale, and only
    // the members are cleared.
    if (IsWindow(m_hEdit)) {
        // The focus is handed over while the box is still attached. Procedure and pointer are then
        // taken back before DestroyWindow, so the messages of the destruction no longer reach the
        // box.
        if (GetFocus() == m_hEdit) SetFocus(GetUIMainWindow());
        if (m_pfnPrevProc) SetWindowLongPtr(m_hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(m_pfnPrevProc));
        SetWindowLongPtr(m_hEdit, GWLP_USERDATA, 0);
        DestroyWindow(m_hEdit);
    }
    m_hEdit = nullptr;
    m_pfnPrevProc = nullptr;
}

void CUIEdit::PlaceAt(const RECT* pRect)
{
    // right and bottom are a width and a height: {26, 81, 210, 18} gives a box 210 wide and 18
    // high. The control gets the same size, because Render relies on its scrolling and line
    // breaks. A null rectangle gives size 0.
    const int nWidth = pRect ? pRect->right : 0, nHeight = pRect ? pRect->bottom : 0;
    SetBounds(m_rcAbsolute.left, m_rcAbsolute.top, nWidth, nHeight);
    if (m_hEdit) MoveWindow(m_hEdit, UIEDIT_HIDDEN_POS, UIEDIT_HIDDEN_POS, nWidth, nHeight, TRUE);
}

int CUIEdit::Create(const char* pszTitle, const char* pszImage, DWORD dwStyle, const RECT* pRect,
                    CUIWnd* pParent, DWORD dwEditStyle)
{
    m_dwEditStyle = dwEditStyle;
    MakeCurrent();
    // The 400 by 400 is provisional; PlaceAt sets the real size. The result only tells whether the
    // control was made, as the box itself is set up either way.
    const int nMade = CreateEditWindow(dwEditStyle, 400, 400, UIEDIT_LIMIT, &UIEditProc);
    CreateFromImage(pszTitle, pszImage, dwStyle, pRect, pParent);
    PlaceAt(pRect);
    return nMade;
}

int CUIMultiEdit::Create(const char* pszTitle, const char* pszImage, DWORD dwStyle, const RECT* pRect,
                         CUIWnd* pParent)
{
    m_dwEditStyle = dwStyle;
    MakeCurrent();
    const int nWidth = pRect ? pRect->right : 0, nHeight = pRect ? pRect->bottom : 0;
    const int nMade =
        CreateEditWindow(WS_VISIBLE | ES_MULTILINE, nWidth, nHeight, UIMULTIEDIT_LIMIT, &UIMultiEditProc);
    // The control has to measure with the font that CEditDraw selects, or its line breaks would
    // differ from the drawn ones.
    if (m_hEdit) SendMessage(m_hEdit, WM_SETFONT, WPARAM(GetUIFont(0)), 0);
    CreateFromImage(pszTitle, pszImage, dwStyle, pRect, pParent);
    PlaceAt(pRect);
    m_bDraw = 1;
    return nMade;
}

// Gives the caret a full visible interval from now on and returns the box that was current before,
// which can be null or this box itself.
CUIEdit* CUIEdit::Activate()
{
    CUIEdit* pPrevious = g_pCurrentEdit;
    MakeCurrent();
    m_dwCaretTick = g_dwFrameTime;
    m_bCaretShown = 1;
    if (m_hEdit) SetFocus(m_hEdit);
    return pPrevious;
}

void CUIEdit::OnLButtonDown(CUIWnd* /*pSender*/, int /*nX*/, int /*nY*/)
{
    m_bDraw = 1;
    Activate();
    // A press on the box starts over with empty text. Owners that want to keep it call Activate
    // instead, as the dialogs do.
    SetText("");
}

int CUIEdit::GetText(char* pszBuffer, int nSize) const
{
    if (!pszBuffer || nSize <= 0) return 0;
    // Terminated before the window is checked, so the caller's buffer holds an empty string even
    // when there is no control.
    pszBuffer[0] = 0;
    if (!m_hEdit) return 0;
    char szText[UIEDIT_TEXT_MAX] = {};
    GetWindowText(m_hEdit, szText, sizeof szText);
    const int nLength = int(CopyCp949Text(pszBuffer, size_t(nSize), szText));
    SecureZero(szText, sizeof szText);
    return nLength;
}

void CUIEdit::SetText(const char* pszText)
{
    if (m_hEdit) SetWindowText(m_hEdit, pszText ? pszText : "");
}

bool CUIEdit::HasFocus() const
{
    return m_hEdit && GetFocus() == m_hEdit;
}

void CUIEdit::OnHistoryKey(int nVirtKey)
{
    if (!m_hEdit) return;
    if (nVirtKey == VK_RETURN) {
        char szText[UIEDIT_TEXT_MAX] = {};
        GetWindowText(m_hEdit, szText, sizeof szText);
        // A password is never kept for recalling.
        if (szText[0] && !(m_dwEditStyle & ES_PASSWORD)) {
            // The write index points behind the newest line and may stand at the slot count. The
            // wrap waits for the next line, which then overwrites the oldest one.
            if (m_nHistoryWrite > UIEDIT_HISTORY_COUNT - 1) m_nHistoryWrite = 0;
            // Copies the whole zero-filled buffer, so nothing of a longer, older line remains in
            // the slot.
            std::memcpy(m_aszHistory[m_nHistoryWrite], szText, sizeof szText);
            ++m_nHistoryWrite;
            // Browsing restarts behind the newest line: after three lines the index is 3, and the
            // first Up shows slot 2.
            m_nHistoryBrowse = m_nHistoryWrite;
        }
        SecureZero(szText, sizeof szText);
        // Typing ends: the next letters are the game's hotkeys again.
        SetFocus(GetUIMainWindow());
        return;
    }
    if (nVirtKey != VK_UP && nVirtKey != VK_DOWN) return;
    int nSlot;
    if (nVirtKey == VK_UP) {
        nSlot = m_nHistoryBrowse <= 0 ? UIEDIT_HISTORY_COUNT - 1 : m_nHistoryBrowse - 1;
        // An empty slot means the ring is not full yet, so Up jumps to the newest line: with three
        // lines it goes 2, 1, 0, then finds slot 9 empty and returns to 2. With no line at all, -1
        // leaves the text alone.
        if (!m_aszHistory[nSlot][0]) nSlot = m_nHistoryWrite > 0 ? m_nHistoryWrite - 1 : -1;
    } else {
        // The browse index stands at 10 after ten lines: that too wraps to the first slot.
        nSlot = m_nHistoryBrowse >= UIEDIT_HISTORY_COUNT - 1 ? 0 : m_nHistoryBrowse + 1;
        if (!m_aszHistory[nSlot][0]) nSlot = 0;
    }
    if (nSlot >= 0) {
        m_nHistoryBrowse = nSlot;
        SetWindowText(m_hEdit, m_aszHistory[nSlot]);
    }
    // The caret to the end; straight to the edit's own procedure, so the owner sees no End key.
    if (m_pfnPrevProc) {
        CallWindowProc(m_pfnPrevProc, m_hEdit, WM_KEYDOWN, VK_END, 0);
        CallWindowProc(m_pfnPrevProc, m_hEdit, WM_KEYUP, VK_END, 0);
    }
}

void CUIEdit::UpdateCaret(int nLength)
{
    // A changed length counts as typing and keeps the caret lit for a new interval; otherwise it
    // flips when the interval has passed. Replacing text by text of the same length does not
    // restart it.
    if (nLength == m_nLastLength) {
        if (g_dwFrameTime - m_dwCaretTick >= UIEDIT_CARET_BLINK_MS) {
            m_bCaretShown = !m_bCaretShown;
            m_dwCaretTick = g_dwFrameTime;
        }
        return;
    }
    m_bCaretShown = 1;
    m_dwCaretTick = g_dwFrameTime;
    m_nLastLength = nLength;
}

void CUIEdit::Render()
{
    if (!m_bDraw || !m_hEdit) return;
    CEditDraw draw(m_hEdit, m_crText);
    const HDC hDC = draw.Get();
    if (!hDC) return;

    std::string text = draw.Text();
    const bool bPassword = (m_dwEditStyle & ES_PASSWORD) != 0;
    const bool bNumber = !bPassword && (m_dwEditStyle & ES_NUMBER);
    // One star for each byte keeps the length, so the positions the control reports still fit the
    // masked text.
    if (bPassword) std::fill(text.begin(), text.end(), '*');
    else if (bNumber) std::erase_if(text, [](char c) { return c < '0' || c > '9'; });
    const int nLength = int(text.size());

    auto charAt = [&](int nX) {
        const LRESULT r = SendMessage(m_hEdit, EM_CHARFROMPOS, 0, MAKELPARAM(WORD(nX), 0));
        const int nPos = LOWORD(uintptr_t(r));
        // The control answers 0xFFFF for a point it cannot map, which is taken as the end of the
        // text. The clamp is needed because the text drawn here can be shorter than the control's
        // own.
        return nPos == 0xFFFF ? nLength : std::clamp(nPos, 0, nLength);
    };
    const int nFirst = charAt(0);
    // Not below nFirst, or the length passed to DrawTextA would be negative.
    const int nLast = std::max(nFirst, charAt(RectWidth(m_rcAbsolute) - 1));
    DWORD dwSelStart = 0, dwSelEnd = 0;
    SendMessage(m_hEdit, EM_GETSEL, WPARAM(&dwSelStart), LPARAM(&dwSelEnd));

    RECT rc = m_rcHit;
    const std::string formatted = bNumber ? FormatDigitString(text.c_str()) : std::string();
    const char* pszFormatted = formatted.c_str();
    if (bNumber) {
        DrawTextA(hDC, pszFormatted, -1, &rc, FORMAT_RIGHT);
    } else {
        DrawTextA(hDC, text.c_str() + nFirst, nLast - nFirst, &rc, FORMAT_LEFT);
    }

    // Runs without the focus too, so the stored length stays current and the blinking goes on.
    UpdateCaret(nLength);
    if (HasFocus() && m_bCaretShown) {
        int nLeft, nRight, nHeight;
        if (bNumber) {
            const int nStart = std::clamp(int(dwSelStart), 0, nLength);
            const int nEnd = std::clamp(int(dwSelEnd), nStart, nLength);
            const int nComma = int(Extent(hDC, ",", 1).cx);
            // The number is right-aligned, so its left edge comes from the formatted width. The
            // control's positions know no separators, so their width is added: right edge 200 and
            // width 60 start the text at 140, and a caret behind 20 pixels of digits and one
            // 4-pixel comma stands at 164.
            const int nTextLeft = m_rcHit.right - int(Extent(hDC, pszFormatted, int(std::strlen(pszFormatted))).cx);
            auto xOf = [&](int nPos) {
                return nTextLeft + int(Extent(hDC, text.c_str(), nPos).cx) +
                       nComma * CountDigitSeparatorsBefore(nLength, nPos);
            };
            nLeft = xOf(nStart);
            nRight = xOf(nEnd);
            nHeight = TextHeight(hDC, text.c_str(), nEnd);
        } else {
            // Clamped to the visible part: with nFirst 5 and a selection from 3 to 8, the bar
            // starts at the left edge of the box and ends at position 8.
            const int nStart = std::clamp(int(dwSelStart), nFirst, nLast);
            const int nEnd = std::clamp(int(dwSelEnd), nStart, nLast);
            nLeft = m_rcHit.left + int(Extent(hDC, text.c_str() + nFirst, nStart - nFirst).cx);
            nRight = m_rcHit.left + int(Extent(hDC, text.c_str() + nFirst, nEnd - nFirst).cx);
            nHeight = TextHeight(hDC, text.c_str() + nFirst, nEnd - nFirst);
        }
        // Centred like the text: a 12-pixel bar in an 18-pixel box starts 3 pixels below its top.
        const int nTop = m_rcAbsolute.top + (RectHeight(m_rcAbsolute) - nHeight) / 2;
        InvertSpan(hDC, nLeft, nRight, nTop, nHeight);
    }
    SecureZero(text.data(), text.size());
}

void CUIMultiEdit::Render()
{
    if (!m_bDraw || !m_hEdit) return;
    CEditDraw draw(m_hEdit, m_crText);
    const HDC hDC = draw.Get();
    if (!hDC) return;

    const char* szText = draw.Text();
    const int nLength = int(std::strlen(szText));
    const int nFirstLine = int(SendMessage(m_hEdit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int nFirstChar = std::clamp(int(SendMessage(m_hEdit, EM_LINEINDEX, WPARAM(nFirstLine), 0)), 0, nLength);
    RECT rc = m_rcHit;
    // DT_EDITCONTROL makes DrawTextA lay the text out as a multi-line edit does, so that the drawn
    // lines match the line numbers asked for below.
    DrawTextA(hDC, szText + nFirstChar, -1, &rc, DT_EDITCONTROL | DT_WORDBREAK);

    UpdateCaret(nLength);
    if (!HasFocus() || !m_bCaretShown) return;
    DWORD dwSelStart = 0, dwSelEnd = 0;
    SendMessage(m_hEdit, EM_GETSEL, WPARAM(&dwSelStart), LPARAM(&dwSelEnd));
    const int nStart = std::clamp(int(dwSelStart), 0, nLength);
    const int nEnd = std::clamp(int(dwSelEnd), nStart, nLength);
    const int nHeight = TextHeight(hDC, "", 0);
    const int nStartLine = int(SendMessage(m_hEdit, EM_LINEFROMCHAR, WPARAM(nStart), 0));
    const int nEndLine = int(SendMessage(m_hEdit, EM_LINEFROMCHAR, WPARAM(nEnd), 0));
    for (int nLine = std::max(nStartLine, nFirstLine); nLine <= nEndLine; ++nLine) {
        const int nTop = m_rcHit.top + (nLine - nFirstLine) * nHeight;
        if (nTop >= m_rcHit.bottom) break;
        const int nLineStart = std::clamp(int(SendMessage(m_hEdit, EM_LINEINDEX, WPARAM(nLine), 0)), 0, nLength);
        // EM_LINELENGTH expects a character position in the line, not the line's number.
        const int nLineLength = int(SendMessage(m_hEdit, EM_LINELENGTH, WPARAM(nLineStart), 0));
        const int nLineEnd = std::clamp(nLineStart + nLineLength, nLineStart, nLength);
        // The first line is cut at the selection's start and the last at its end, while lines
        // between are inverted whole. An empty line between them still gets the minimum width from
        // InvertSpan.
        const int nFrom = std::clamp(nStart, nLineStart, nLineEnd), nTo = std::clamp(nEnd, nFrom, nLineEnd);
        InvertSpan(hDC, m_rcHit.left + int(Extent(hDC, szText + nLineStart, nFrom - nLineStart).cx),
                   m_rcHit.left + int(Extent(hDC, szText + nLineStart, nTo - nLineStart).cx), nTop, nHeight);
    }
}
