#pragma once
// The window that opens a chat or trade room; its pages come with the rooms' own work.

#include "ui/UIGameWnd.h"

class CUICreateRoom : public CUIGameWnd {
public:
    // Shows the window for a new room.
    void Open() { ++m_nOpens; }

    int m_nOpens = 0;
};
