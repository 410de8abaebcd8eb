#pragma once
// The NPC dialog and the NPC shop; menus, pages and trading come with their own work.

#include "ui/UIDialogs.h"
#include "ui/UIGameWnd.h"

class CUINpcDlg : public CUIGameWnd {};

class CUINpcShop : public CUIGameWnd {
public:
    // The shop's own confirmation; while it shows, the held item is not drawn.
    CUICommDlg m_ConfirmDlg;
};
