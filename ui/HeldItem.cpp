#include "ui/HeldItem.h"

CHeldItem g_HeldItem;

int ResetHeldItem()
{
    CHeldItem& h = g_HeldItem;
    h.m_bHolding = 0;
    h.m_bPending = 0;
    h.m_nDropX = h.m_nDropY = 0;
    h.m_nSourceKind = h.m_nDestKind = HELD_NONE;
    h.m_nSourceIndex = h.m_nDestIndex = -1;
    h.m_SourceCell = GridCell{};
    h.m_Item.m_ItemData.Reset();
    h.m_Item.m_nSlot = -1;
    return -1;
}
