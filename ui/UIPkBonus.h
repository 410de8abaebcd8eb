#pragma once
// The kill-bonus panel of a player in monster form; its contents come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIPkBonus : public CUIGameWnd {
};
