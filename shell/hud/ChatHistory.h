#pragma once
// The pre-game scenes' chat history: at most 20 coloured lines, newest first, ten of them drawn
// above the chat box; the oldest line expires every 8 s and the view scrolls back up to 10 lines.

#include "platform/sync.h"
#include "platform/wintypes.h"

#include <list>
#include <string>

constexpr int CHAT_HISTORY_MAX_LINES = 20;
constexpr int CHAT_HISTORY_ROWS = 10;
constexpr int CHAT_HISTORY_SCROLL_MIN = -10;
constexpr DWORD CHAT_HISTORY_EXPIRY_MS = 8000;
constexpr int CHAT_HISTORY_X = 30;
constexpr int CHAT_HISTORY_Y = 650;  // the newest line; older ones go up by the row height
constexpr int CHAT_HISTORY_ROW_HEIGHT = 15;

enum CHATLINEKIND : BYTE { CHATLINE_WHITE = 1, CHATLINE_GREEN = 2 };

class CChatHistory {
public:
    CChatHistory() = default;

    // A line of nLength bytes of text (cut at the text's end) with its colour kind, as the newest;
    // the oldest goes first when 20 are held.
    void Add(BYTE byKind, const char* pszText, BYTE byLength);
    void ScrollUp();
    void ScrollDown();
    void Render();
    void Clear();

    int m_nScrollOffset = 0;
    int m_nDrawnCounter = 0;
    int m_nLineCountSnapshot = 0;
    DWORD m_dwLastExpiry = 0;
    std::list<std::string> m_lines;  // newest first; each the kind byte, the text and a NUL
    CCriticalSection m_Lock;
};
