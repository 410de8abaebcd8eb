/*
 * Holds chat lines as strings tagged with a colour byte and draws a part of them chosen by a
 * scroll offset between 0 and -10. New lines enter at the front, while the length cap and the
 * timed expiry take from the back, so the list stays newest first. Every method holds the lock
 * throughout, since adding and expiring change the list that Render walks.
 */
#include "shell/hud/ChatHistory.h"

#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"

#include <cstring>

namespace {
constexpr COLORREF CHAT_WHITE = 0xFFFFFF;
constexpr COLORREF CHAT_GREEN = 0x00FF00;
}

void CChatHistory::Add(BYTE byKind, const char* pszText, BYTE byLength)
{
    CAutoLock lock(m_Lock);
    if (int(m_lines.size()) >= CHAT_HISTORY_MAX_LINES) m_lines.pop_back();
    // length + 2 zeroed bytes: the kind, the text and its terminator.
    std::string line(size_t(byLength) + 2, '\0');
    line[0] = char(byKind);
    if (pszText) std::memcpy(line.data() + 1, pszText, strnlen(pszText, byLength));
    m_lines.push_front(std::move(line));
}

void CChatHistory::ScrollUp()
{
    CAutoLock lock(m_Lock);
    if (m_nScrollOffset > CHAT_HISTORY_SCROLL_MIN) --m_nScrollOffset;
}

void CChatHistory::ScrollDown()
{
    CAutoLock lock(m_Lock);
    if (m_nScrollOffset < 0) ++m_nScrollOffset;
}

void CChatHistory::Render()
{
    CAutoLock lock(m_Lock);
    // The timer also runs while the list is empty and Add does not restart it, so a lone new line
    // can go sooner than 8 s.
    if (g_dwFrameTime - m_dwLastExpiry > CHAT_HISTORY_EXPIRY_MS) {
        m_dwLastExpiry = g_dwFrameTime;
        if (!m_lines.empty()) m_lines.pop_back();
    }
    m_nLineCountSnapshot = int(m_lines.size());
    IDirectDrawSurface7* pBack = g_pGraphics ? g_pGraphics->GetBackBuffer() : nullptr;
    m_nDrawnCounter = 0;
    int nRow = 0;
    for (const std::string& line : m_lines) {
        if (m_nScrollOffset >= m_nDrawnCounter) {
            if (pBack) {
                const COLORREF cr = BYTE(line[0]) == CHATLINE_GREEN ? CHAT_GREEN : CHAT_WHITE;
                g_pGraphics->PrintText(pBack, CHAT_HISTORY_X, CHAT_HISTORY_Y + CHAT_HISTORY_ROW_HEIGHT * nRow, cr,
                                       PRINTTEXT_TRANSPARENT, "%s", line.c_str() + 1);
            }
            --nRow;
        }
        --m_nDrawnCounter;
        if (m_nDrawnCounter < m_nScrollOffset - (CHAT_HISTORY_ROWS - 1)) break;
    }
}

void CChatHistory::Clear()
{
    CAutoLock lock(m_Lock);
    m_lines.clear();
    m_nScrollOffset = 0;
}
