#pragma once
// Speech balloons of players. Each visible speaker queues its text at its head's screen point
// during the frame; once per world render the list lays the texts out (a balloon overlapping the
// one before it in the list is pushed up onto it), draws them on darkened boxes in each speaker's
// colour and empties itself.

#include <cstddef>
#include <vector>

#include "platform/gdi.h"
#include "platform/wintypes.h"

class CPlayer;

constexpr size_t OVERHEAD_TEXT_SIZE = 128;

struct OverheadText {
    const CPlayer* m_pOwner;
    COLORREF m_crColor;  // the owner's speech colour when it queued the text
    float m_fX;
    float m_fY;
    char m_szText[OVERHEAD_TEXT_SIZE];
    RECT m_rcBox;
    int m_nWidth;
    int m_nHeight;
};

class COverheadTextList {
public:
    COverheadTextList() = default;
    ~COverheadTextList() { Clear(); }
    COverheadTextList(const COverheadTextList&) = delete;
    COverheadTextList& operator=(const COverheadTextList&) = delete;

    // A new entry at the front; the text is cut to 127 bytes, never inside a two-byte character.
    void Add(const CPlayer* pOwner, COLORREF crColor, const char* pszText, float fX, float fY);
    // Lays out, draws and deletes every entry (nothing when there is none).
    void Render();
    // The layout step alone, with a text measure (tests and Render share it).
    template <class Measure> void Layout(Measure measure);
    void Clear() { m_Entries.clear(); }

    size_t GetCount() const { return m_Entries.size(); }
    // Entry i in list order (0 the newest).
    const OverheadText& Get(size_t i) const { return m_Entries[m_Entries.size() - 1 - i]; }

private:
    // Kept oldest first so the front of the list is the back of the vector; no entry moves.
    std::vector<OverheadText> m_Entries;
};

// Whether two boxes share any pixel (touching edges do not).
inline bool BoxesOverlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

template <class Measure> void COverheadTextList::Layout(Measure measure)
{
    const RECT* pPrevious = nullptr;
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
        OverheadText& e = *it;
        const SIZE size = measure(e.m_szText);
        const int x = int(e.m_fX), y = int(e.m_fY);
        e.m_rcBox = {x - size.cx / 2, y - size.cy - 14, x - size.cx / 2 + size.cx, y - 10};
        if (pPrevious && BoxesOverlap(e.m_rcBox, *pPrevious)) {
            const LONG dy = e.m_rcBox.bottom - pPrevious->top;
            e.m_rcBox.top -= dy;
            e.m_rcBox.bottom -= dy;
        }
        e.m_nWidth = size.cx;
        e.m_nHeight = size.cy;
        pPrevious = &e.m_rcBox;
    }
}

extern COverheadTextList* g_pOverheadTextList;
