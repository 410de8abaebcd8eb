#pragma once
// The "RichEdit20A" control: code page 949 text with a character format per character (face,
// size, colour, bold, background), paragraph alignment, word wrap into display lines at the
// control's width, the line queries, drawing a range onto a device context and streaming the
// plain text out. Character positions count a double-byte character once; a paragraph ends with
// one CR character. CRichEditControl is the model; the window class wraps one per window.

#include "platform/controlmodel.h"
#include "platform/editcontrol.h"
#include "platform/wintypes.h"
#include "platform/winmsg.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

struct HDC__;
typedef HDC__* HDC;
class ITextMetrics;

// Rich-edit messages
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;

// EM_SETCHARFORMAT / EM_GETCHARFORMAT
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;
constexpr DWORD CFE_AUTOCOLOR = CFM_COLOR;
// EM_SETPARAFORMAT
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
// EM_STREAMOUT
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SFF_SELECTION = 0x8000;

constexpr int RICH_FACESIZE = 32;

struct CHARFORMATA {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;  // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[RICH_FACESIZE];
};
// The extended format (cbSize tells which one the caller passes); the background colour is used.
struct CHARFORMAT2A : CHARFORMATA {
    WORD wWeight;
    int16_t sSpacing;
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwReserved;
    int16_t sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
};
typedef CHARFORMATA CHARFORMAT;
typedef CHARFORMAT2A CHARFORMAT2;

struct PARAFORMAT {
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wReserved;
    LONG dxStartIndent;
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
    int16_t cTabCount;
    LONG rgxTabs[32];
};

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;  // -1: to the end
};
struct TEXTRANGEA {
    CHARRANGE chrg;
    char* lpstrText;  // large enough for the range and its terminator
};
struct FORMATRANGE {
    HDC hdc;
    HDC hdcTarget;
    RECT rc;      // twips
    RECT rcPage;  // twips
    CHARRANGE chrg;
};
struct POINTL {
    LONG x, y;
};
typedef DWORD (*EDITSTREAMCALLBACK)(uintptr_t cookie, BYTE* buffer, LONG size, LONG* written);
struct EDITSTREAM {
    uintptr_t dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};

class CRichEditControl : public CControlModel<CRichEditControl> {
public:
    // Device pixels per inch the twips of EM_FORMATRANGE and the point sizes are taken at.
    static constexpr int PIXELS_PER_INCH = 96;
    static constexpr int STREAM_BLOCK = 4096;

    // The window style is taken for its shape only: the log is always multi-line.
    explicit CRichEditControl(DWORD style = 0, int width = 0, int height = 0);

    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void SetSize(int width, int height);

    // For tests and drawing: the characters, their colours and the display lines.
    int CharCount() const { return int(m_vChars.size()); }
    COLORREF CharColour(int pos) const;
    std::string PlainText() const;  // paragraph ends as CR-LF
    COLORREF BackgroundColour() const { return m_crBackground; }

private:
    struct Format {
        std::string strFace;  // empty: the window's font
        int nHeightTwips = 0; // 0: the window's font
        COLORREF crColour = 0;
        bool bAutoColour = true;
        bool bBold = false;
        bool bAutoBack = true;
        COLORREF crBack = 0;
        bool operator==(const Format&) const = default;
    };
    struct Char {
        char cLead, cTrail;  // cTrail used when nBytes is 2
        uint8_t nBytes;
        uint8_t nAlign;      // paragraph marks: the paragraph's alignment
        uint16_t nFormat;    // index into m_vFormats; 0 follows the default format
        bool IsMark() const { return nBytes == 1 && cLead == '\r'; }
    };
    struct DisplayLine {
        int nStart;   // first character
        int nLength;  // characters, without the paragraph mark
        bool bMark;   // ends with a paragraph mark
        int nY, nHeight, nWidth;
        WORD nAlign;
    };

    const Format& Resolve(uint16_t index) const;
    uint16_t Intern(const Format& f);
    uintptr_t FontOf(uint16_t index) const;
    int CharWidth(const Char& c) const;
    // Display lines from the paragraph starting at `from`; `lines` keeps those before it.
    void Wrap(int width, std::vector<DisplayLine>& lines, int from = 0) const;
    void Relayout(int from = 0);
    int LineOf(int pos) const;
    int SelStart() const { return std::min(m_nSelMin, m_nSelMax); }
    int SelEnd() const { return std::max(m_nSelMin, m_nSelMax); }
    void SetSelection(LONG cpMin, LONG cpMax);
    uint16_t FormatBefore(int pos) const;
    void ReplaceSelection(const char* text, size_t size);
    void ApplyFormat(const CHARFORMATA& cf, WPARAM scope);
    std::string Bytes(int from, int to, bool crlf) const;
    LRESULT FormatRange(BOOL render, const FORMATRANGE* fr);
    LRESULT StreamOut(WPARAM format, EDITSTREAM* es) const;
    int ParagraphEnd(int pos) const;  // index of the mark ending pos's paragraph, or size

    std::vector<Format> m_vFormats;  // [0] is the default format
    std::vector<Char> m_vChars;
    WORD m_nFinalAlign = PFA_LEFT;   // the last paragraph has no mark
    int m_nInsertFormat = -1;        // set by a format applied to an empty selection
    std::vector<DisplayLine> m_vLines;
    int m_nSelMin = 0, m_nSelMax = 0;
    int m_nWidth, m_nHeight;
    uintptr_t m_hFont = 0;
    COLORREF m_crBackground = 0xFFFFFF;
    long long m_nLimit = -1;  // characters; -1 none
    // Character widths by format and character, for the metrics they were measured with.
    mutable std::unordered_map<uint32_t, int> m_mapWidths;
    mutable ITextMetrics* m_pWidthMetrics = nullptr;
};

// The "RichEdit20A" class's window procedure and the model behind a rich-edit window.
LRESULT RichEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
CRichEditControl* GetRichEditControl(HWND hwnd);
