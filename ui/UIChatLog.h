#pragma once
// The coloured, scrolling text log of the chat window and the room windows. The text lives in a
// hidden "RichEdit20A" window at (-800, -800); every frame the visible lines are formatted into
// an off-screen surface of the log's own and copied to the back buffer with black as the key.
// Line counts are display lines of the rich-edit window (a wrapped line counts per display line).

#include "platform/ddraw.h"
#include "platform/richedit.h"
#include "platform/window.h"
#include "platform/wintypes.h"
#include "ui/UIWnd.h"

constexpr int UICHATLOG_NO_LIMIT = -1;
constexpr int UICHATLOG_SAVE_MAX = 999;
constexpr LONG UICHATLOG_FONT_TWIPS = 200;

class CUIChatLog : public CUIWnd {
public:
    CUIChatLog() = default;
    // Releases the surface and destroys the hidden window.
    ~CUIChatLog() override;
    CUIChatLog(const CUIChatLog&) = delete;
    CUIChatLog& operator=(const CUIChatLog&) = delete;

    // 0 when the hidden window could not be made.
    virtual int Create(const char* pszTitle, const char* pszImage, DWORD dwStyle, const RECT* pRect,
                       CUIWnd* pParent, int nLineLimit);
    // The default character format of all text: 돋움, 10 points, the colour.
    void SetDefaultFormat(COLORREF crColor);
    void CenterParagraphs();

    // Appends the text (with a paragraph end when bNewLine) and shows the newest lines.
    void AddText(const char* pszText, int bNewLine);
    // AddText of the first n bytes (cut before a split double-byte character).
    void AddTextN(int nBytes, const char* pszText, int bNewLine);
    // AddText, the first line dropped at the limit, the new characters in the format. The line count.
    int AppendText(const char* pszText, const CHARFORMAT* pFormat, int bNewLine);
    int AddLine(const char* pszText, int bNewLine, COLORREF crColor);
    void Clear();
    int ScrollUp();
    int ScrollDown();
    int GetMaxLineWidth();
    int GetTextHeight();
    void SetBounds(int nX, int nY, int nWidth, int nHeight) override;
    void Render() override;
    // Writes the log as text to "./ScreenShot/<y><m><d>_<nnn>.txt"; 1 when written. The name
    // written goes to the buffer when one is given.
    int SaveToFile(char* pszSavedName = nullptr, int nSize = 0);

    HWND GetRichEditWindow() const { return m_hRichEdit; }
    int GetLineHeight() const { return m_nLineHeight; }

    HWND m_hRichEdit = nullptr;
    int m_nLineCount = 0;
    int m_nVisibleLines = 0;
    int m_nTopLine = 0;
    int m_nBottomLine = -1;
    int m_nLineLimit = UICHATLOG_NO_LIMIT;
    IDirectDrawSurface7* m_pSurface = nullptr;
    int m_nLineHeight = 0;

private:
    void DestroyRichEdit();
    LRESULT Send(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    int RichLines() const;
    int LineStart(int nLine) const;
    int LineEnd(int nLine) const;
    int TextEnd() const;
    void SelectRange(int nFrom, int nTo) const;
    // The height of line 0: where line 1 starts, measured on an added line end when there is none.
    int MeasureLineHeight();
};
