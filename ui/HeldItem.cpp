/*
 * Keeps the state of the one dragged item and guards its server request with a window timer.
 * BeginItemRequest raises the pending flag and starts the timer, EndItemRequest undoes both, and
 * OnHeldItemTimeout reports a request that is still pending when the time is up.
 */
#include "ui/HeldItem.h"

#include "net/nethost.h"
#include "platform/window.h"
#include "shell/config/messagetable.h"
#include "ui/UIWndMng.h"

CHeldItem g_HeldItem;

// The timer is left alone; if it fires later, OnHeldItemTimeout finds the flag cleared and shows
// nothing.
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

void BeginItemRequest()
{
    g_HeldItem.m_bPending = 1;
    // Setting a timer with the same id again replaces the running one, so a new request gets the
    // full 20 seconds.
    if (HWND hWnd = GetUIMainWindow()) SetTimer(hWnd, ITEM_REQUEST_TIMER_ID, ITEM_REQUEST_TIMEOUT_MS, &OnHeldItemTimeout);
}

void StopItemRequestTimer()
{
    if (HWND hWnd = GetUIMainWindow()) KillTimer(hWnd, ITEM_REQUEST_TIMER_ID);
}

void EndItemRequest()
{
    g_HeldItem.m_bPending = 0;
    StopItemRequestTimer();
}

void OnHeldItemTimeout(HWND hWnd, UINT, uintptr_t nId, DWORD)
{
    // A timer left behind by an answer that forgot it stops here too.
    KillTimer(hWnd, nId);
    if (!g_HeldItem.m_bPending) return;
    GetNetHost()->ShowMessageBox(1, MessageLine(HELD_ITEM_TIMEOUT_TITLE_LINE), MessageLine(HELD_ITEM_TIMEOUT_TEXT_LINE),
                                 HELD_ITEM_TIMEOUT_RESULT, 0);
}
