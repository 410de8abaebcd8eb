#pragma once
// The "edit" control: a code page 949 byte buffer with caret and selection that step over
// double-byte characters, a byte limit, single-line auto-scroll or multi-line word wrap, password
// and number styles, clipboard and the Korean composition shown in place. Positions are bytes, as
// in an ANSI edit control. CEditControl is the model; the "edit" window class wraps one per window.

#include "platform/controlmodel.h"
#include "platform/wintypes.h"
#include "platform/winmsg.h"

#include <string>
#include <vector>

// Edit styles
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD WS_EX_LEFT = 0x0000;

// Edit messages
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

class CEditControl : public CControlModel<CEditControl> {
public:
    // The limit before EM_LIMITTEXT, and the one EM_LIMITTEXT 0 sets.
    static constexpr int DEFAULT_LIMIT = 30000;
    static constexpr int MAX_LIMIT = 0x7FFFFFFE;

    explicit CEditControl(DWORD style = 0, int width = 0, int height = 0);
    // The text may be a password: its bytes are zeroed before its storage goes.
    ~CEditControl();
    CEditControl(const CEditControl&) = delete;
    CEditControl& operator=(const CEditControl&) = delete;

    // Handles an edit message; false for one the control leaves to DefWindowProc.
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void SetSize(int width, int height);
    // Where Shift and Control are read from (default: GetKeyState).
    void SetKeyStateSource(bool (*isHeld)(int vk)) { m_pfnKeyHeld = isHeld; }

    const std::string& Text() const { return m_strText; }
    DWORD Style() const { return m_dwStyle; }
    bool IsFocused() const { return m_bFocused; }
    bool IsComposing() const { return m_bComposing; }
    // The text as shown: '*' (the password character) per byte in a password box.
    std::string DisplayText() const;

private:
    struct Line {
        int nStart;
        int nLength;  // bytes, without the line break
    };

    bool IsMultiLine() const { return (m_dwStyle & ES_MULTILINE) != 0; }
    bool Wraps() const { return IsMultiLine() && !(m_dwStyle & ES_AUTOHSCROLL); }
    int Length() const { return int(m_strText.size()); }
    int SelStart() const { return m_nAnchor < m_nCaret ? m_nAnchor : m_nCaret; }
    int SelEnd() const { return m_nAnchor < m_nCaret ? m_nCaret : m_nAnchor; }
    bool KeyHeld(int vk) const;

    // Character units: a double-byte character, CR-LF, or one byte.
    int UnitSize(int pos) const;
    int NextBoundary(int pos) const;
    int PrevBoundary(int pos) const;
    int Snap(int pos) const;  // clamps into the text and onto a unit start

    int Measure(int from, int to) const;
    int LineHeight() const;
    int LineOf(int pos) const;
    int LineEnd(int line) const { return m_vLines[line].nStart + m_vLines[line].nLength; }
    int XInLine(int line, int pos) const;
    int NearestInLine(int line, int x) const;
    int FirstVisibleOfLine(int line) const;
    int VisibleLines() const;

    void Relayout();
    void ScrollToCaret();
    void SetSelection(int anchor, int caret);
    void MoveCaret(int pos, bool extend);
    // Replaces the selection; `clip` shortens text that passes the limit (on a character boundary),
    // otherwise text that does not fit is refused whole. Returns false when nothing fit.
    bool ReplaceSelection(std::string bytes, bool clip);
    void InsertChar(const std::string& bytes);
    void Settle();  // drops the provisional composition character before another edit

    void OnKeyDown(int vk);
    void OnChar(uint8_t ch);
    void OnComposition(LPARAM flags);
    void Copy() const;
    void Paste();

    DWORD m_dwStyle;
    std::string m_strText;
    int m_nAnchor = 0, m_nCaret = 0;
    int m_nLimit = DEFAULT_LIMIT;
    uintptr_t m_hFont = 0;
    int m_nWidth, m_nHeight;
    int m_nFirstChar = 0;  // single line: first visible byte
    int m_nFirstLine = 0;  // multi-line: first visible line
    std::vector<Line> m_vLines;
    char m_cPassword = '*';
    bool m_bFocused = false;
    bool m_bModified = false;
    int m_nPendingLead = -1;  // a WM_CHAR lead byte waiting for its trail byte
    bool m_bComposing = false;
    int m_nCompStart = 0, m_nCompLength = 0;
    bool (*m_pfnKeyHeld)(int vk) = nullptr;
};

// The "edit" class's window procedure (platform/winclass.cpp registers it) and the model behind
// an edit window (null for any other window).
LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
CEditControl* GetEditControl(HWND hwnd);
