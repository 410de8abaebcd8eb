/*
 * Lets a hidden edit window do the typing and, on every frame, copies its text and selection out
 * to draw them. Key messages reach EditSubclassProc first, which finds the box by its window,
 * copies most keys to the parent and passes on to the edit class what it does not stop. Enter in a
 * chat box leads to Submit, which feeds the history and the installed sender and then empties the
 * box. Text is wiped from the buffers as it goes out of use. The parent may delete a box while
 * handling a forwarded key, so the box is looked up again afterwards.
 */
#include "shell/hud/EditBox.h"

#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/ime.h"
#include "shell/config/accountinfo.h"
#include "shell/gfx/Graphics.h"
#include "shell/hud/ControlManager.h"
#include "shell/hud/ImageButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// While this is null, Submit still adds the line to the history but sends nothing.
int (*g_pfnSendChatBytes)(const char* pText, int nLength) = nullptr;

namespace {

constexpr COLORREF EDIT_TEXT = 0xFFFFFF;
constexpr COLORREF EDIT_SELECTION_TEXT = 0x000000;
constexpr COLORREF EDIT_SELECTION_BACK = 0xFFFFFF;
constexpr char EDIT_CARET_ON = '|';
constexpr char EDIT_CARET_OFF = ' ';
constexpr char EDIT_PASSWORD_CHAR = '*';
constexpr const char* CHAT_NAME_SEPARATOR = " : ";

// The edit class's own procedure, replaced on every box's window; stored once.
WNDPROC s_pfnEditProc = nullptr;

WNDPROC EditClassProc()
{
    // Until the first Create has stored the replaced procedure, EditWndProc stands in for it.
    return s_pfnEditProc ? s_pfnEditProc : &EditWndProc;
}

const std::string& ChatFormat()
{
    static const std::string s = Cp949("[채팅] ") + "%s";
    return s;
}

// The own player's name before a chat line; none until the player has one.
const char* OwnPlayerName()
{
    return "";
}

// Copies at most nSize - 1 bytes of pszText into the buffer without ending inside a double-byte
// character, and terminates it.
void CopyCut(char* pszOut, int nSize, const char* pszText, int nLength)
{
    // A null output is allowed: GetText passes one when its caller wants just the returned
    // pointer.
    if (!pszOut || nSize <= 0) return;
    int n = std::min(nLength, nSize - 1);
    if (n < nLength) {
        // Walk characters so a lead byte is never kept without its trail byte.
        int i = 0;
        // With room for 3 bytes and two double-byte characters, the first step reaches 2, the
        // second would reach 4, and so 2 bytes are kept.
        while (i < n) {
            const int step = IsDBCSLeadByte(static_cast<unsigned char>(pszText[i])) ? 2 : 1;
            if (i + step > n) break;
            i += step;
        }
        n = i;
    }
    std::memcpy(pszOut, pszText, size_t(n));
    pszOut[n] = 0;
}

}  // namespace

CEditBox::~CEditBox()
{
    Destroy();
}

int CEditBox::Create(void* hInstance, HWND hParent, int nId, WORD wBufferSize, int nMaxLength, int nX, int nY,
                     int nWidth, int nHeight, int nTextX, int nTextY, int bShow)
{
    if (wBufferSize < 2 || !hParent) return 0;
    nMaxLength = std::max(nMaxLength, 0);
    m_hInstance = hInstance;
    m_hParent = hParent;
    m_nId = nId;
    m_rcHit = {nX, nY, nX + nWidth - 1, nY + nHeight - 1};
    m_bShow = bShow;
    m_nTextX = nTextX;
    m_nTextY = nTextY;
    m_wBufferSize = wBufferSize;
    // The two extra bytes are taken off again in IsFull. A maximum of 16 with a 64-byte buffer
    // gives 18; a maximum of 100 gives 63, which leaves room for the terminator.
    m_wLimit = nMaxLength + 2 < wBufferSize ? WORD(nMaxLength + 2) : WORD(wBufferSize - 1);
    m_pszText = std::make_unique<char[]>(wBufferSize);
    // Without ES_AUTOHSCROLL the edit control would refuse text wider than its 200 pixels,
    // although nobody sees that width.
    m_hEdit = CreateWindowEx(WS_EX_LEFT, "edit", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 200, 30, hParent, 0, hInstance);
    if (!m_hEdit) return 0;
    SendMessage(m_hEdit, EM_LIMITTEXT, WPARAM(m_wLimit & 0xFF), 0);
    const WNDPROC pfnPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(m_hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&EditSubclassProc)));
    if (!s_pfnEditProc) s_pfnEditProc = pfnPrevious;
    return 1;
}

void CEditBox::Destroy()
{
    if (m_hEdit) {
        // The class procedure goes back first, so the messages from emptying and destroying the
        // window bypass EditSubclassProc.
        SetWindowLongPtr(m_hEdit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(EditClassProc()));
        SetWindowText(m_hEdit, "");
        if (IsWindow(m_hEdit)) DestroyWindow(m_hEdit);
        m_hEdit = nullptr;
    }
    // Wiped before it is freed. The null window and buffer make a second call harmless, which the
    // destructor relies on after an explicit Destroy.
    if (m_pszText) SecureZero(m_pszText.get(), m_wBufferSize);
    m_pszText.reset();
    WipeWork();
}

void CEditBox::WipeWork()
{
    // Apart from a password's, which hold mask characters, these buffers carry the typed text in
    // the clear.
    SecureZero(m_szBefore, sizeof m_szBefore);
    SecureZero(m_szSelection, sizeof m_szSelection);
    SecureZero(m_szAfter, sizeof m_szAfter);
    SecureZero(m_szDisplay, sizeof m_szDisplay);
    SecureZero(m_szSubmit, sizeof m_szSubmit);
}

int CEditBox::ReadWindowText()
{
    if (!m_pszText) return 0;
    // Zeroed first, so a shorter text leaves no remains of a longer one behind its terminator.
    SecureZero(m_pszText.get(), m_wBufferSize);
    if (!m_hEdit) return 0;
    m_nTextLength = int(SendMessage(m_hEdit, EM_LINELENGTH, 0, 0));
    // Everything the window may hold (its limit is the box's), and never more than the buffer.
    return GetWindowText(m_hEdit, m_pszText.get(), std::min<int>(m_wLimit + 1, m_wBufferSize));
}

const char* CEditBox::GetText(char* pszBuffer, int nBufferSize)
{
    if (!m_pszText) {
        if (pszBuffer && nBufferSize > 0) pszBuffer[0] = 0;
        return "";
    }
    int n = ReadWindowText();
    if (m_nId == EDITMODE_CHAT) {
        // Built in a separate string because CopyCut uses memcpy, whose source must not overlap
        // the buffer being written.
        std::string line = OwnPlayerName();
        line += CHAT_NAME_SEPARATOR;
        line.append(m_pszText.get(), size_t(n));
        CopyCut(m_pszText.get(), m_wBufferSize, line.data(), int(line.size()));
        SecureZero(line.data(), line.size());
        n = int(std::strlen(m_pszText.get()));
    }
    CopyCut(pszBuffer, nBufferSize, m_pszText.get(), n);
    // The buffer stays the box's own: the next Render refills it from the window, without the chat
    // name, and wipes it in password mode.
    return m_pszText.get();
}

void CEditBox::Clear()
{
    if (m_hEdit) SetWindowText(m_hEdit, "");
    if (m_pszText) SecureZero(m_pszText.get(), m_wBufferSize);
    WipeWork();
    m_nTextLength = 0;
    m_nSelStart = m_nSelEnd = 0;
    m_bShiftHeld = 0;
}

void CEditBox::SetLimit(int nLimit)
{
    if (m_hEdit) SendMessage(m_hEdit, EM_LIMITTEXT, WPARAM(BYTE(nLimit)), 0);
}

int CEditBox::IsFull()
{
    m_nTextLength = m_hEdit ? int(SendMessage(m_hEdit, EM_LINELENGTH, 0, 0)) : 0;
    const int n = m_nTextLength;
    const int nLimit = m_wLimit;
    HIMC hImc = ImmGetContext(m_hEdit);
    DWORD dwConversion = 0, dwSentence = 0;
    ImmGetConversionStatus(hImc, &dwConversion, &dwSentence);
    ImmReleaseContext(m_hEdit, hImc);
    // With a limit of 18 (a maximum of 16), native mode counts as full from 14 bytes, which keeps
    // room for a double-byte character. Otherwise the box is full from 16 bytes, so exactly 16 can
    // be typed.
    if (dwConversion & IME_CMODE_NATIVE) return n + 4 >= nLimit;
    return n + 1 > nLimit - 2;
}

// Handles mouse focus and the caret blink, then splits the text into the parts before, inside and
// after the selection and draws them. Focus, caret and text are updated even when the box is
// hidden or there are no graphics; just the drawing is skipped.
void CEditBox::Render()
{
    int nMouseX, nMouseY;
    GetControlMousePosition(&nMouseX, &nMouseY);
    m_bHover = m_bShow && PointInHalfOpenRect(m_rcHit, nMouseX, nMouseY);
    if (IsLeftButtonDown() && m_bHover) {
        m_bFocusClick = 1;
        SetFocus(m_hEdit);
    } else {
        m_bFocusClick = 0;
    }

    const DWORD dwNow = GetTickCount();
    if (dwNow - m_dwCaretTick > EDIT_CARET_BLINK_MS) {
        m_bCaretOn = !m_bCaretOn;
        m_dwCaretTick = dwNow;
    }
    const int n = ReadWindowText();
    DWORD dwStart = 0, dwEnd = 0;
    if (m_hEdit) SendMessage(m_hEdit, EM_GETSEL, WPARAM(&dwStart), LPARAM(&dwEnd));
    // The window may report positions past the bytes that were read; clamping keeps 0 <= start <=
    // end <= n, so the pieces below stay inside the text.
    m_nSelStart = std::min<int>(int(dwStart), n);
    m_nSelEnd = std::clamp<int>(int(dwEnd), m_nSelStart, n);
    const bool bFocused = m_bShow && m_hEdit && GetFocus() == m_hEdit;
    const bool bPassword = m_nId == EDITMODE_PASSWORD;

    // The shown bytes of [nFrom, nTo): the text, or one mask character per byte of a password;
    // the caret character first when asked.
    const char* pszText = m_pszText ? m_pszText.get() : "";
    auto piece = [&](char* pszOut, int nFrom, int nTo, bool bCaret) {
        int k = 0;
        // The off phase puts a space where the caret was, so the text after it keeps a character's
        // distance.
        if (bCaret) pszOut[k++] = m_bCaretOn ? EDIT_CARET_ON : EDIT_CARET_OFF;
        for (int i = nFrom; i < nTo && k < EDIT_WORK_SIZE - 1; ++i) pszOut[k++] = bPassword ? EDIT_PASSWORD_CHAR : pszText[i];
        pszOut[k] = 0;
    };
    piece(m_szBefore, 0, m_nSelStart, false);
    // The caret leads the selection piece, which puts it at the insertion point when nothing is
    // selected: \"abcd\" with start and end at 2 becomes \"ab\", \"|\" and \"cd\".
    piece(m_szSelection, m_nSelStart, m_nSelEnd, bFocused);
    piece(m_szAfter, m_nSelEnd, n, false);
    piece(m_szDisplay, 0, 0, false);
    for (const char* psz : {m_szBefore, m_szSelection, m_szAfter}) {
        const size_t nHave = std::strlen(m_szDisplay);
        // The joined text stops at 255 bytes, leaving one for the terminator.
        const size_t nAdd = std::min(std::strlen(psz), sizeof m_szDisplay - 1 - nHave);
        std::memcpy(m_szDisplay + nHave, psz, nAdd);
        m_szDisplay[nHave + nAdd] = 0;
    }
    // The mask characters are made by now, so the clear password need not stay in the buffer
    // between frames. This comes before the early return below so that hidden boxes are wiped too.
    if (bPassword && m_pszText) SecureZero(m_pszText.get(), m_wBufferSize);

    if (!m_bShow || !g_pGraphics) return;
    CGraphics& g = *g_pGraphics;
    IDirectDrawSurface7* pBack = g.GetBackBuffer();
    const bool bChat = m_nId == EDITMODE_CHAT;
    const char* pszFormat = bChat ? ChatFormat().c_str() : "%s";
    if (m_nSelStart == m_nSelEnd) {
        g.PrintText(pBack, m_nTextX, m_nTextY, EDIT_TEXT, PRINTTEXT_TRANSPARENT, pszFormat, m_szDisplay);
        return;
    }
    // A selection needs three prints, each starting where the last one ended. The chat prefix is
    // printed with the first, so its width is part of cx and the other two use a plain format.
    m_sizeFirst = g.PrintText(pBack, m_nTextX, m_nTextY, EDIT_TEXT, PRINTTEXT_TRANSPARENT, pszFormat, m_szBefore);
    const int nSecondX = m_nTextX + int(m_sizeFirst.cx);
    m_sizeSecond = g.PrintText(pBack, nSecondX, m_nTextY, EDIT_SELECTION_TEXT, EDIT_SELECTION_BACK, "%s", m_szSelection);
    g.PrintText(pBack, nSecondX + int(m_sizeSecond.cx), m_nTextY, EDIT_TEXT, PRINTTEXT_TRANSPARENT, "%s", m_szAfter);
}

void CEditBox::Submit()
{
    const int nNameLength = int(std::strlen(OwnPlayerName()));
    const int nTextLength = int(SendMessage(m_hEdit, EM_LINELENGTH, 0, 0));
    GetText(m_szSubmit, sizeof m_szSubmit);
    // The 3 is the length of the separator: a 4-byte name and 10 bytes of text give 17. The copy's
    // own length takes over if the text was cut, and 255 is the most that Add's BYTE can carry.
    const int nLength =
        std::min<int>({nNameLength + 3 + nTextLength, int(std::strlen(m_szSubmit)), 255});
    if (g_pControlManager && g_pControlManager->m_pChatHistory)
        g_pControlManager->m_pChatHistory->Add(CHATLINE_WHITE, m_szSubmit, BYTE(nLength));
    if (g_pfnSendChatBytes) g_pfnSendChatBytes(m_szSubmit, nLength);
    // Comes last because it also wipes m_szSubmit, which the history and the sender read above.
    Clear();
}

namespace {

// Sends a copy to the main window. The scene may remove the box while it handles the copy
// (the log-in form goes when the server list comes): false then, and the window is gone too.
bool ForwardToParent(HWND hWnd, HWND hParent, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    SendMessage(hParent, nMsg, wParam, lParam);
    return g_pControlManager && g_pControlManager->FindEditByWindow(hWnd);
}

}  // namespace

LRESULT EditSubclassProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CEditBox* pBox = g_pControlManager ? g_pControlManager->FindEditByWindow(hWnd) : nullptr;
    if (!pBox) return CallWindowProc(EditClassProc(), hWnd, nMsg, wParam, lParam);
    // Copied now, since the box may be deleted while the parent handles a message.
    const HWND hParent = pBox->m_hParent;
    switch (nMsg) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && pBox->m_nId == EDITMODE_CHAT) pBox->Submit();
        if (wParam == VK_SHIFT) pBox->m_bShiftHeld = 1;
        // Shift+Left with nothing selected stops here, so no selection starts leftwards; neither
        // the edit window nor the parent sees the key. The positions are those of the last Render.
        if (wParam == VK_LEFT && pBox->m_bShiftHeld && pBox->m_nSelStart == pBox->m_nSelEnd) return 1;
        if (CChatHistory* pHistory = g_pControlManager->m_pChatHistory) {
            if (wParam == VK_UP) pHistory->ScrollUp();
            else if (wParam == VK_DOWN) pHistory->ScrollDown();
        }
        // When this fails pBox points to a deleted box, so the message ends here without touching
        // it.
        if (!ForwardToParent(hWnd, hParent, WM_KEYDOWN, wParam, lParam)) return 0;
        break;
    case WM_KEYUP:
        if (wParam == VK_SHIFT) pBox->m_bShiftHeld = 0;
        if (!ForwardToParent(hWnd, hParent, WM_KEYUP, wParam, lParam)) return 0;
        break;
    case WM_CHAR:
        // Backspace skips the check for a full box; otherwise a full box could not be shortened.
        if (wParam == 8) break;
        if (wParam == 9 || wParam == 13) {
            SendMessage(hParent, WM_CHAR, wParam, lParam);
            return 1;
        }
        if (!ForwardToParent(hWnd, hParent, WM_CHAR, wParam, lParam)) return 0;
        // The parent has already handled the character, so it sees even those that a full box
        // refuses.
        if (g_pControlManager->FindEditByWindow(hWnd)->IsFull()) return 1;
        break;
    default: break;
    }
    return CallWindowProc(EditClassProc(), hWnd, nMsg, wParam, lParam);
}
