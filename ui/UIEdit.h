#pragma once
// Text boxes of the game windows. The typing happens in a hidden "edit" window at (-800, -800)
// (so the desktop's input method composes Korean); the box draws that window's text itself.
// The window's subclass procedure finds its box through the window's user data and hands keys
// and characters to the box's owner with the box as sender. CUIEdit is the single-line box with
// a ring of the last ten entered lines; CUIMultiEdit the multi-line one.

#include "platform/window.h"
#include "platform/wintypes.h"
#include "ui/UIWnd.h"

constexpr int UIEDIT_HISTORY_COUNT = 10;
constexpr int UIEDIT_TEXT_MAX = 260;          // bytes read from the window, terminator included
constexpr int UIEDIT_LIMIT = 60;              // bytes the single-line window accepts
constexpr int UIMULTIEDIT_LIMIT = 240;        // bytes the multi-line window accepts
constexpr int UIEDIT_HIDDEN_POS = -800;       // where the hidden windows stand
constexpr DWORD UIEDIT_CARET_BLINK_MS = 650;
// An edit style bit of the game's own: the single-line box keeps no history and Enter keeps typing.
constexpr DWORD UIEDIT_NO_HISTORY = 0x00100000;

class CUIEdit : public CUIWnd {
public:
    CUIEdit();
    // Gives the window its procedure back and destroys it; the keyboard focus goes back to the
    // main window first when the box had it.
    ~CUIEdit() override;
    CUIEdit(const CUIEdit&) = delete;
    CUIEdit& operator=(const CUIEdit&) = delete;

    // The hidden window with the given edit style, the box's image, and the box at the rect's
    // offset with the rect's size. 0 when no window could be made.
    virtual int Create(const char* pszTitle, const char* pszImage, DWORD dwStyle, const RECT* pRect,
                       CUIWnd* pParent, DWORD dwEditStyle);
    // Makes this the current box and gives its window the keyboard focus; the previous current box.
    CUIEdit* Activate();

    void OnLButtonDown(CUIWnd* pSender, int nX, int nY) override;
    void Render() override;

    // The window's text (at most 259 bytes, never half a double-byte character) and its length.
    int GetText(char* pszBuffer, int nSize) const;
    void SetText(const char* pszText);
    HWND GetEditWindow() const { return m_hEdit; }

    // Enter, Up and Down on the history ring (the subclass procedure's part before the owner).
    void OnHistoryKey(int nVirtKey);

    // The box whose window this is (null for another window).
    static CUIEdit* FromWindow(HWND hWnd);

    int m_nHistoryWrite = 0;
    int m_nHistoryBrowse = 0;
    char m_aszHistory[UIEDIT_HISTORY_COUNT][UIEDIT_TEXT_MAX] = {};
    HWND m_hEdit = nullptr;
    WNDPROC m_pfnPrevProc = nullptr;
    DWORD m_dwEditStyle = 0;
    int m_bDraw = 0;
    COLORREF m_crText = 0xFFFFFF;
    DWORD m_dwCaretTick = 0;
    int m_bCaretShown = 1;
    int m_nLastLength = 0;

protected:
    // Makes, limits and subclasses the hidden window; 0 when it could not be made.
    int CreateEditWindow(DWORD dwWindowStyle, int nWidth, int nHeight, int nLimit, WNDPROC pfnProc);
    // Places the box at its offset with the rect's size and gives the hidden window that size.
    void PlaceAt(const RECT* pRect);
    void DestroyEditWindow();
    void MakeCurrent();
    // The caret's blink: flips every 650 ms while the length stays, shown again when it changed.
    void UpdateCaret(int nLength);
    // The keyboard focus is in this box's window.
    bool HasFocus() const;
};

class CUIMultiEdit : public CUIEdit {
public:
    int Create(const char* pszTitle, const char* pszImage, DWORD dwStyle, const RECT* pRect,
               CUIWnd* pParent) override;
    using CUIEdit::Create;
    void Render() override;
};

// The box whose window has or last had the keyboard focus, and its edit style.
extern CUIEdit* g_pCurrentEdit;
extern DWORD g_dwCurrentEditStyle;

// The subclass procedures of the single-line and the multi-line windows.
LRESULT UIEditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT UIMultiEditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
