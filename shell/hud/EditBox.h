#pragma once
// A text box of the pre-game scenes: the typing happens in a hidden "edit" child window (so the
// desktop's input method does the Korean composition) and the box draws that window's text
// itself, with a blinking caret, a selection highlight and password masking. The box's id is also
// its mode.

#include "platform/gdi.h"
#include "platform/window.h"
#include "platform/wintypes.h"

#include <memory>

enum EDITMODE { EDITMODE_CHAT = 0, EDITMODE_TEXT = 1, EDITMODE_PASSWORD = 2 };

constexpr int EDIT_WORK_SIZE = 256;
constexpr int EDIT_DEFAULT_TEXT_X = 30;
constexpr int EDIT_DEFAULT_TEXT_Y = 738;
constexpr DWORD EDIT_CARET_BLINK_MS = 400;

class CEditBox {
public:
    CEditBox() = default;
    ~CEditBox();
    CEditBox(const CEditBox&) = delete;
    CEditBox& operator=(const CEditBox&) = delete;

    // Makes the hidden window (never shown) and subclasses it with EditSubclassProc; 0 when the
    // window can't be made.
    int Create(void* hInstance, HWND hParent, int nId, WORD wBufferSize, int nMaxLength, int nX, int nY, int nWidth,
               int nHeight, int nTextX, int nTextY, int bShow);
    // Gives the window its previous procedure back, destroys it and wipes the text.
    void Destroy();

    // Reads the window's whole text into the text buffer (in chat mode after the own player's name
    // and " : ") and returns it. With a caller's buffer the same text is copied there too, cut to
    // fit (never inside a double-byte character) and terminated.
    const char* GetText(char* pszBuffer = nullptr, int nBufferSize = 0);
    // Empties the window and the text; length and selection 0, shift released.
    void Clear();
    void SetLimit(int nLimit);
    // No room for another character in the input method's current mode.
    int IsFull();
    void Render();
    // Chat mode, Enter: the line goes to the history and to the server, and the box empties.
    void Submit();

    int GetMode() const { return m_nId; }

    void* m_hInstance = nullptr;
    HWND m_hEdit = nullptr;
    HWND m_hParent = nullptr;
    int m_nId = 0;
    RECT m_rcHit{};
    int m_bShow = 0;
    int m_bHover = 0;
    int m_bFocusClick = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    std::unique_ptr<char[]> m_pszText;
    WORD m_wBufferSize = 0;
    WORD m_wLimit = 0;
    int m_nTextLength = 0;
    DWORD m_dwCaretTick = 0;
    int m_bCaretOn = 0;
    int m_bShiftHeld = 0;
    int m_nTextX = EDIT_DEFAULT_TEXT_X;
    int m_nTextY = EDIT_DEFAULT_TEXT_Y;
    SIZE m_sizeFirst{};
    SIZE m_sizeSecond{};
    char m_szBefore[EDIT_WORK_SIZE] = {};
    char m_szSelection[EDIT_WORK_SIZE] = {};
    char m_szAfter[EDIT_WORK_SIZE] = {};
    char m_szDisplay[EDIT_WORK_SIZE] = {};
    char m_szSubmit[EDIT_WORK_SIZE] = {};

private:
    int ReadWindowText();  // the window's bytes into the text buffer; their count
    void WipeWork();
};

// The procedure of every hidden edit window: keys are copied to the main window (Tab and Enter
// only go there), characters stop when the box is full, Up and Down scroll the chat history.
LRESULT EditSubclassProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Where a submitted chat line goes; the protocol installs its chat sender here.
extern int (*g_pfnSendChatBytes)(const char* pText, int nLength);
