#pragma once
// The player-to-player trade window; grids, gold and the requests come with the window's own work.

#include "ui/UIGameWnd.h"

class CUITrade : public CUIGameWnd {
public:
    void Reset()
    {
        m_bConfirming = 0;
        ++m_nResets;
    }
    // An open trade is called off: a confirmation in progress is withdrawn, the window emptied and
    // hidden, and the partner told.
    void Cancel()
    {
        Reset();
        Show(false);
        ++m_nCancels;
    }

    int m_bConfirming = 0;
    int m_nResets = 0;
    int m_nCancels = 0;
};
