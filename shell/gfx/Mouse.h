#pragma once
// The client's own cursor and the mouse input state the scenes share. For now it keeps the state
// start-up and the window procedure set and draws nothing; the picture, animation and pick ray
// come with the cursor's own work.

#include "platform/wintypes.h"

class CMouse {
public:
    CMouse() = default;

    void SetShape(int nShape) { m_byShape = BYTE(nShape); }
    void SetLimits(int nWidth, int nHeight)
    {
        m_nRightLimit = nWidth - 1;
        m_nBottomLimit = nHeight - 1;
    }
    void Draw(int /*nMode*/) {}
    void ClearHeldButtons() { m_bLButtonHeld = m_bRButtonHeld = 0; }

    int m_bShow = 0;
    BYTE m_byShape = 0;
    int m_nRightLimit = 0;
    int m_nBottomLimit = 0;
    int m_bLButtonHeld = 0;
    int m_bRButtonHeld = 0;
    int m_bBusy = 0;
};

extern CMouse* g_pMouse;
