/*
 * Keeps a scrolling text log in a rich-edit control parked at negative coordinates, and draws its
 * visible lines into the game's picture. The control does the wrapping, formatting and line
 * counting; this class tracks which lines show, from m_nTopLine to m_nBottomLine. Adding text or
 * changing the bounds recomputes that range and jumps to the newest line, while scrolling shifts
 * both ends together. Render has the control print the range onto a surface of its own, which is
 * then copied to the screen. Create has to run first, as the messages go nowhere without the
 * control.
 */
#include "ui/UIChatLog.h"

#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "shell/gfx/Graphics.h"
#include "ui/UIWndMng.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int SURFACE_WIDTH = 1024;
constexpr int SURFACE_HEIGHT = 768;
constexpr int HIDDEN_POS = -800;
constexpr int TWIPS_PER_INCH = 1440;
constexpr const char* SAVE_FOLDER = "./ScreenShot";
// 돋움
constexpr const char* LOG_FACE = "\xB5\xB8\xBF\xF2";

int RectHeight(const RECT& rc) { return rc.bottom - rc.top; }

// Characters of code page 949 text as the rich-edit window counts them (a double-byte one once).
int CharacterCount(const char* pszText, size_t nBytes)
{
    // Two double-byte characters take 4 bytes but count as 2. A lead byte with nothing after it
    // counts as one.
    int n = 0;
    for (size_t i = 0; i < nBytes; ++i, ++n)
        if (IsDBCSLeadByte(static_cast<unsigned char>(pszText[i])) && i + 1 < nBytes) ++i;
    return n;
}

// Bytes of the first nBytes that end on a character boundary.
size_t WholeCharacters(const char* pszText, size_t nBytes)
{
    // With "A" followed by a double-byte character, a limit of 2 bytes gives 1, since the second
    // character would be split.
    size_t i = 0;
    while (i < nBytes) {
        const size_t step = IsDBCSLeadByte(static_cast<unsigned char>(pszText[i])) ? 2 : 1;
        if (i + step > nBytes) break;
        i += step;
    }
    return i;
}

DWORD WriteBlock(uintptr_t dwCookie, BYTE* pBuffer, LONG nSize, LONG* pnWritten)
{
    FILE* pFile = reinterpret_cast<FILE*>(dwCookie);
    const size_t nDone = nSize > 0 ? std::fwrite(pBuffer, 1, size_t(nSize), pFile) : 0;
    if (pnWritten) *pnWritten = LONG(nDone);
    // A nonzero result makes the control stop streaming and shows up in the stream's dwError, so a
    // short write is noticed by SaveToFile.
    return nDone == size_t(std::max<LONG>(nSize, 0)) ? 0 : 1;
}

}  // namespace

CUIChatLog::~CUIChatLog()
{
    if (m_pSurface) {
        m_pSurface->Release();
        m_pSurface = nullptr;
    }
    DestroyRichEdit();
}

void CUIChatLog::DestroyRichEdit()
{
    if (m_hRichEdit && IsWindow(m_hRichEdit)) {
        // Focus goes to the main window first, so keyboard input is not left with a destroyed
        // control.
        if (GetFocus() == m_hRichEdit) SetFocus(GetUIMainWindow());
        DestroyWindow(m_hRichEdit);
    }
    m_hRichEdit = nullptr;
}

LRESULT CUIChatLog::Send(UINT nMsg, WPARAM wParam, LPARAM lParam) const
{
    return m_hRichEdit ? SendMessage(m_hRichEdit, nMsg, wParam, lParam) : 0;
}

int CUIChatLog::RichLines() const
{
    // An empty control also reports one line, so callers see the same value with or without a
    // control.
    return m_hRichEdit ? int(Send(EM_GETLINECOUNT)) : 1;
}

int CUIChatLog::LineStart(int nLine) const
{
    return int(Send(EM_LINEINDEX, WPARAM(nLine)));
}

int CUIChatLog::LineEnd(int nLine) const
{
    const int nStart = LineStart(nLine);
    // The control answers -1 for a line it does not have.
    if (nStart < 0) return -1;
    // EM_LINELENGTH takes a character position, not a line number, and does not count the line
    // end.
    return nStart + int(Send(EM_LINELENGTH, WPARAM(nStart)));
}

int CUIChatLog::TextEnd() const
{
    return std::max(0, LineEnd(RichLines() - 1));
}

void CUIChatLog::SelectRange(int nFrom, int nTo) const
{
    CHARRANGE range{nFrom, nTo};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
}

int CUIChatLog::Create(const char* pszTitle, const char* pszImage, DWORD dwStyle, const RECT* pRect,
                       CUIWnd* pParent, int nLineLimit)
{
    // The rectangle's right and bottom carry the width and height here.
    const int nWidth = pRect ? pRect->right : 0, nHeight = pRect ? pRect->bottom : 0;
    m_nLineLimit = nLineLimit;
    DestroyRichEdit();  // a second creation starts a new log
    if (const HWND hMain = GetUIMainWindow())
        m_hRichEdit = CreateWindowEx(0, "RichEdit20A", pszTitle ? pszTitle : "", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                                     HIDDEN_POS, HIDDEN_POS, nWidth, nHeight, hMain, 0, nullptr);
    m_nLineHeight = MeasureLineHeight();
    CreateFromImage(pszTitle, pszImage, dwStyle, pRect, pParent);
    SetBounds(m_rcAbsolute.left, m_rcAbsolute.top, nWidth, nHeight);
    // The surface outlives a second creation; only the control is made anew.
    if (g_pGraphics && !m_pSurface) {
        m_pSurface = g_pGraphics->CreateSurface(SURFACE_WIDTH, SURFACE_HEIGHT, 0);
        // The key matches the 0 that Render clears the surface with, so the cleared background is
        // the keyed colour.
        g_pGraphics->SetColorKey(m_pSurface, 0);
    }
    Send(EM_SETBKGNDCOLOR, 0, LPARAM(0));
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = 0xFFFFFF;
    Send(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&cf));
    return m_hRichEdit != nullptr;
}

void CUIChatLog::SetDefaultFormat(COLORREF crColor)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE;
    cf.crTextColor = crColor;
    cf.yHeight = UICHATLOG_FONT_TWIPS;
    // The structure starts zeroed and the last byte is never written, so the name stays
    // terminated.
    std::strncpy(cf.szFaceName, LOG_FACE, sizeof cf.szFaceName - 1);
    Send(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&cf));
}

void CUIChatLog::CenterParagraphs()
{
    SelectRange(0, -1);
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
}

int CUIChatLog::MeasureLineHeight()
{
    if (!m_hRichEdit) return 0;
    POINTL pt{};
    if (RichLines() > 1) {
        // With the first line at the top, the y of the second line's first character is the height
        // of one line.
        Send(EM_POSFROMCHAR, WPARAM(&pt), LPARAM(LineStart(1)));
        return std::max<LONG>(pt.y, 0);
    }
    // A log of one line is measured on a line end of its own, which goes again afterwards.
    const int nEnd = TextEnd();
    SelectRange(nEnd, nEnd);
    Send(EM_REPLACESEL, 0, LPARAM("\n"));
    Send(EM_POSFROMCHAR, WPARAM(&pt), LPARAM(std::max(0, LineStart(1))));
    SelectRange(nEnd, -1);
    Send(EM_REPLACESEL, 0, LPARAM(""));
    return std::max<LONG>(pt.y, 0);
}

void CUIChatLog::AddText(const char* pszText, int bNewLine)
{
    if (!m_hRichEdit) return;
    std::string text = pszText ? pszText : "";
    if (bNewLine) text += '\n';
    // Text goes in at the end whatever was selected before, so earlier selections do not matter.
    const int nEnd = TextEnd();
    SelectRange(nEnd, nEnd);
    Send(EM_REPLACESEL, 0, LPARAM(text.c_str()));
    // After a line end the control counts an empty last line, which is left out. Three such lines
    // give 4 in the control and 3 here; with 2 visible, the top becomes 1 and the bottom 2.
    m_nLineCount = RichLines() - (bNewLine ? 1 : 2);
    m_nTopLine = m_nVisibleLines < m_nLineCount ? m_nLineCount - m_nVisibleLines : 0;
    m_nBottomLine = m_nLineCount - 1;
}

void CUIChatLog::AddTextN(int nBytes, const char* pszText, int bNewLine)
{
    if (!pszText || nBytes <= 0) {
        AddText("", bNewLine);
        return;
    }
    // Reads no further than nBytes or the NUL, and drops a double-byte character cut in half at
    // the end.
    const size_t nLength = WholeCharacters(pszText, strnlen(pszText, size_t(nBytes)));
    AddText(std::string(pszText, nLength).c_str(), bNewLine);
}

int CUIChatLog::AppendText(const char* pszText, const CHARFORMAT* pFormat, int bNewLine)
{
    if (!m_hRichEdit) return 0;
    // Room is made before adding: at a limit of 100 with 100 lines, one goes and the new one
    // brings the count back to 100.
    if (m_nLineLimit != UICHATLOG_NO_LIMIT && m_nLineCount >= m_nLineLimit) {
        // The whole first line, however long and in characters, not in the bytes it copies out.
        const int nSecond = LineStart(1);
        if (nSecond > 0) {
            SelectRange(0, nSecond);
            Send(EM_REPLACESEL, 0, LPARAM(""));
            --m_nLineCount;
        }
    }
    // Taken before the text is added, because it marks where the new text begins. The range to
    // format is measured in characters, as the control's selection is.
    const int nStart = TextEnd();
    const char* pszSafe = pszText ? pszText : "";
    const int nChars = CharacterCount(pszSafe, std::strlen(pszSafe));
    AddText(pszSafe, bNewLine);
    SelectRange(nStart, nStart + nChars);
    if (pFormat) Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(pFormat));
    return RichLines() - (bNewLine ? 1 : 2);
}

int CUIChatLog::AddLine(const char* pszText, int bNewLine, COLORREF crColor)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    // Only the colour is masked in, so face and size stay as they are.
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = crColor;
    return AppendText(pszText, &cf, bNewLine);
}

void CUIChatLog::Clear()
{
    SelectRange(0, -1);
    Send(EM_REPLACESEL, 0, LPARAM(""));
    // An empty log has no lines to scroll through or to draw.
    m_nLineCount = 0;
    m_nTopLine = 0;
    // A bottom above the top makes Render skip the text, and both scroll calls return 0.
    m_nBottomLine = -1;
}

int CUIChatLog::ScrollUp()
{
    // Top and bottom move together, so the number of lines shown stays the same. With 10 lines and
    // 4 visible the range starts at 6 to 9, and six steps up reach 0 to 3.
    if (m_nTopLine <= 0) return 0;
    --m_nTopLine;
    --m_nBottomLine;
    return 1;
}

int CUIChatLog::ScrollDown()
{
    if (m_nBottomLine >= m_nLineCount - 1) return 0;
    ++m_nTopLine;
    ++m_nBottomLine;
    return 1;
}

int CUIChatLog::GetMaxLineWidth()
{
    int nWidest = 0;
    const int nLines = RichLines();
    // Without a control RichLines still says 1, so the handle is tested here as well.
    for (int nLine = 0; m_hRichEdit && nLine < nLines; ++nLine) {
        const int nStart = LineStart(nLine), nEnd = LineEnd(nLine);
        if (nStart < 0) break;
        POINTL ptStart{}, ptEnd{};
        Send(EM_POSFROMCHAR, WPARAM(&ptStart), LPARAM(nStart));
        Send(EM_POSFROMCHAR, WPARAM(&ptEnd), LPARAM(nEnd));
        nWidest = std::max<int>(nWidest, ptEnd.x - ptStart.x);
    }
    return nWidest;
}

int CUIChatLog::GetTextHeight()
{
    // The empty line after the final line end is not counted.
    return m_nLineHeight * (RichLines() - 1);
}

void CUIChatLog::SetBounds(int nX, int nY, int nWidth, int nHeight)
{
    CUIWnd::SetBounds(nX, nY, nWidth, nHeight);
    // Sized first, so the lines counted are the ones wrapped at the new width.
    if (m_hRichEdit) MoveWindow(m_hRichEdit, HIDDEN_POS, HIDDEN_POS, nWidth, nHeight, FALSE);
    m_nLineHeight = MeasureLineHeight();
    // Whole lines only: a height of 100 with 14-pixel lines shows 7. A height measured as 0 gives
    // no visible lines instead of a division by zero.
    m_nVisibleLines = m_nLineHeight > 0 ? RectHeight(m_rcAbsolute) / m_nLineHeight : 0;
    const int nRichLines = RichLines();
    m_nLineCount = nRichLines - 1;
    m_nTopLine = m_nVisibleLines < m_nLineCount ? m_nLineCount - m_nVisibleLines : 0;
    m_nBottomLine = nRichLines - 2;
}

void CUIChatLog::Render()
{
    if (!(m_dwStyle & UIS_CHATLOG)) CUIWnd::Render();
    if (!m_hRichEdit || !m_pSurface || !g_pGraphics || m_nBottomLine < m_nTopLine) return;
    const int nFrom = LineStart(std::max(0, m_nTopLine));
    const int nTo = LineEnd(m_nBottomLine);
    // Guards against a range the control can no longer resolve to character positions.
    if (nFrom < 0 || nTo < nFrom) return;

    const int nWidth = std::max(1, Width()), nHeight = std::max(1, Height());
    RECT rcSource{0, 0, nWidth, nHeight};
    g_pGraphics->FillRect(m_pSurface, &rcSource, 0);
    HDC hDC = nullptr;
    if (SUCCEEDED(m_pSurface->GetDC(&hDC)) && hDC) {
        const int nPixelsX = std::max(1, GetDeviceCaps(hDC, LOGPIXELSX));
        const int nPixelsY = std::max(1, GetDeviceCaps(hDC, LOGPIXELSY));
        FORMATRANGE fr{};
        fr.hdc = fr.hdcTarget = hDC;
        // The control formats in twips: 480 pixels at 96 per inch become 7200.
        fr.rc = RECT{0, 0, LONG(nWidth * TWIPS_PER_INCH / nPixelsX), LONG(nHeight * TWIPS_PER_INCH / nPixelsY)};
        fr.rcPage = fr.rc;
        fr.chrg = {nFrom, nTo};
        Send(EM_FORMATRANGE, TRUE, LPARAM(&fr));
        // The second call frees what the control cached for formatting.
        Send(EM_FORMATRANGE, FALSE, 0);
        m_pSurface->ReleaseDC(hDC);
    }

    // Cut to the screen: a part above or left of it moves the source origin instead.
    int nX = m_rcHit.left, nY = m_rcHit.top;
    // At x = -30 the copy starts 30 pixels into the surface and lands at 0. A log wholly off the
    // screen ends with an empty rectangle and is not drawn.
    if (nX < 0) {
        rcSource.left -= nX;
        nX = 0;
    }
    if (nY < 0) {
        rcSource.top -= nY;
        nY = 0;
    }
    rcSource.right = std::min<LONG>(rcSource.right, rcSource.left + SURFACE_WIDTH - nX);
    rcSource.bottom = std::min<LONG>(rcSource.bottom, rcSource.top + SURFACE_HEIGHT - nY);
    if (rcSource.right <= rcSource.left || rcSource.bottom <= rcSource.top) return;
    g_pGraphics->BltFast(nX, nY, m_pSurface, &rcSource, 1);
}

int CUIChatLog::SaveToFile(char* pszSavedName, int nSize)
{
    if (pszSavedName && nSize > 0) pszSavedName[0] = 0;
    if (!m_hRichEdit) return 0;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char szName[64] = {};
    bool bFree = false;
    // Takes the first unused number, so an earlier save is never chosen; when all are used,
    // nothing is written. Month and day are not padded, so 11 January and 1 November both give 111
    // and share one number series.
    for (int i = 1; i <= UICHATLOG_SAVE_MAX && !bFree; ++i) {
        char szNumber[8];
        std::snprintf(szNumber, sizeof szNumber, "%03d", i);
        std::snprintf(szName, sizeof szName, "%s/%d%d%d_%s.txt", SAVE_FOLDER, int(st.wYear), int(st.wMonth),
                      int(st.wDay), szNumber);
        bFree = !FileExists(szName);
    }
    if (!bFree) return 0;
    CreateGameDirectory(SAVE_FOLDER);
    FILE* pFile = OpenGameFile(szName, "wb");
    if (!pFile) return 0;
    EDITSTREAM es{reinterpret_cast<uintptr_t>(pFile), 0, &WriteBlock};
    Send(EM_STREAMOUT, SF_TEXT, LPARAM(&es));
    // Buffered bytes may fail to reach the disk only on closing, so that result counts too. The
    // caller gets the name only after full success.
    const bool bClosed = std::fclose(pFile) == 0;
    if (es.dwError || !bClosed) return 0;
    if (pszSavedName && nSize > 0) CopyCp949Text(pszSavedName, size_t(nSize), szName);
    return 1;
}
