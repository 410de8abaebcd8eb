#pragma once
// The window that opens a chat or trade room; its pages come with the rooms' own work.

#include "ui/UIGameWnd.h"

#include <algorithm>
#include <vector>

// The inventory indexes a shop window lists for sale, with their prices and memos; the lists are
// filled by the rooms' own work.
class CUISaleList {
public:
    int IsItemRegistered(int nIndex) const
    {
        return std::find(m_RegisteredItems.begin(), m_RegisteredItems.end(), nIndex) != m_RegisteredItems.end();
    }
    // The price and the owner's memo of a listed item; 0 when it is not listed.
    int GetSaleEntry(int nIndex, unsigned int* pdwPrice, const char** ppszMemo) const
    {
        if (!IsItemRegistered(nIndex)) return 0;
        *pdwPrice = 0;
        *ppszMemo = "";
        return 1;
    }

    std::vector<int> m_RegisteredItems;
};

class CUICreateRoom : public CUIGameWnd, public CUISaleList {
public:
    // Shows the window for a new room.
    void Open() { ++m_nOpens; }

    int m_nOpens = 0;
};
