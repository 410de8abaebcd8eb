#include "ui/UIBank.h"

#include "net/shopmessages.h"
#include "shell/gfx/Mouse.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIWndMng.h"

void CUIBank::Open()
{
    Show(true);
    Center();
    OnMoved(nullptr, 0, 0);
    ShowInventoryBeside();
    if (g_pMouse) g_pMouse->m_bBusy = 1;
    SendBankOpenMsg();
}
