#pragma once
// The chat window: log, input line, system messages. The log control, commands and input come with
// the chat window's own work; until then lines and messages are kept as given.

#include "ui/UIGameWnd.h"

#include <string>
#include <vector>

struct UIChatLine {
    std::string text;
    DWORD dwColor;
};

class CUISysChat : public CUIGameWnd {
public:
    CUISysChat() : CUIGameWnd("CHAT") {}

    void OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey) override
    {
        m_nLastKey = nVirtualKey;
        ++m_nKeyCount;
    }
    // A line of the chat log (starting a new line) in the colour (COLORREF).
    void AddLine(const char* pszText, DWORD dwColor) { Keep(m_log, pszText, dwColor); }
    void AddSystemMessage(const char* pszText, DWORD dwColor) { Keep(m_systemMessages, pszText, dwColor); }
    // Input-only: the window hidden, its input line alone at the bottom of the screen.
    void SetInputOnly(int bInputOnly) { m_bInputOnly = bInputOnly; }
    // Help tips every 10 s while in the world.
    static void OnTipTimer(HWND /*hWnd*/, UINT /*nMsg*/, uintptr_t /*nId*/, DWORD /*dwTime*/) {}

    int m_bTyping = 0;  // the input line takes typed text (Esc then belongs to it)
    int m_bInputOnly = 0;
    int m_nLastKey = 0;
    int m_nKeyCount = 0;
    std::vector<UIChatLine> m_log;
    std::vector<UIChatLine> m_systemMessages;

private:
    static constexpr size_t KEPT_LINES = 100;
    static void Keep(std::vector<UIChatLine>& lines, const char* pszText, DWORD dwColor)
    {
        if (lines.size() >= KEPT_LINES) lines.erase(lines.begin());
        lines.push_back({pszText ? pszText : "", dwColor});
    }
};
