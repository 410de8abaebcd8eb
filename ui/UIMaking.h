#pragma once
// The weapon crafting window; its contents come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIMaking : public CUIGameWnd {
public:
    CUIMaking() : CUIGameWnd("MAKING") {}
};
