#include "ui/UIInventory.h"

#include "ui/HeldItem.h"

int CUIInventory::ReturnHeldItem()
{
    if (g_HeldItem.m_bPending) return 0;
    ResetHeldItem();
    return 1;
}
