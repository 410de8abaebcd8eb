#pragma once
// The eight chat shortcuts: keys 3-9 and 0 say lines 0-7; Left Ctrl with one of them opens that line
// for editing. The texts, their file and the sending come with the window's own work.

#include "ui/UIGameWnd.h"

constexpr int CHAT_MACRO_COUNT = 8;
constexpr DWORD CHAT_MACRO_INTERVAL = 2000;  // ms of frame time between two lines sent

class CUIChatMacro : public CUIGameWnd {
public:
    // Opens line n for editing.
    void Select(int nLine) { m_nSelected = nLine; }
    // Says line n.
    void Send(int nLine)
    {
        m_nLastSent = nLine;
        ++m_nSent;
    }

    int m_nSelected = -1;
    int m_nLastSent = -1;
    int m_nSent = 0;
    DWORD m_dwLastSendTime = 0;
};
