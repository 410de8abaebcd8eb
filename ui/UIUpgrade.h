#pragma once
// The upgrade window: it takes the crafting window's place and saves none of its own. Its contents
// come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIUpgrade : public CUIGameWnd {
public:
    CUIUpgrade() : CUIGameWnd("MAKING", false) {}
};
