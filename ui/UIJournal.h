#pragma once
// The journal of hunted monster-form players; its contents come with the window's own work.

#include "ui/UIGameWnd.h"

class CUIJournal : public CUIGameWnd {
public:
    CUIJournal() : CUIGameWnd("JOURNAL") {}
};
