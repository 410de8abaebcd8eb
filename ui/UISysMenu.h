#pragma once
// The system menu Esc opens; its entries come with the menu's own work.

#include "ui/UIGameWnd.h"

class CUISysMenu : public CUIGameWnd {
public:
    int m_bHelpShown = 0;  // the world scene draws the help picture while set
};
