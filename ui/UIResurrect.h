#pragma once
// The resurrection window; its contents come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIResurrect : public CUIGameWnd {
};
