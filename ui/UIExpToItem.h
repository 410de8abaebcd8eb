#pragma once
// The window that pays experience for a living weapon's level; its contents come with the
// window's own work.

#include "ui/UIGameWnd.h"

class CUIExpToItem : public CUIGameWnd {
};
