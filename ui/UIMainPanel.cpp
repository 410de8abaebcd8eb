#include "ui/UIMainPanel.h"

#include "shell/config/messagetable.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <algorithm>
#include <iterator>

constexpr int FIRST_PANEL_TIP_LINE = 602;
constexpr DWORD PANEL_BUTTON_STYLE = UIS_TOOLTIP | UIS_TOGGLE | UIS_VISIBLE;

namespace {

constexpr int PANEL_SYSTEM = 8;
// What a player in monster form may still open: status, chat, minimap, system menu.
constexpr int MIST_PANEL_BUTTONS[] = {PANEL_STATUS, PANEL_CHAT, PANEL_MINIMAP, PANEL_SYSTEM};

// The window of a plain toggle button; null for the buttons with rules of their own.
CUIWnd* PlainWindow(CUIWndMng& root, int nButton)
{
    switch (nButton) {
    case PANEL_STATUS: return &root.m_Status;
    case PANEL_SKILLMAGIC: return &root.m_SkillMagic;
    case PANEL_JOURNAL: return &root.m_Journal;
    case PANEL_PARTY: return root.GetPartyTabWindow(root.m_nPartyTab);
    case PANEL_MINIMAP: return &root.m_MiniMap;
    case PANEL_SYSTEM: return &root.m_SysMenu;
    default: return nullptr;
    }
}

bool IsButtonWindowOpen(CUIWndMng& root, int nButton)
{
    if (CUIWnd* pWnd = PlainWindow(root, nButton)) return pWnd->IsVisible();
    switch (nButton) {
    case PANEL_INVENTORY: return root.m_Inventory.IsVisible();
    case PANEL_CHAT: return root.m_SysChat.IsVisible();
    case PANEL_GUILD: return root.m_Guild.IsOpen() != 0;
    default: return false;
    }
}

// A press that does nothing: the toggle the press flipped shows again what is open.
void KeepButtonState(CUIWndMng& root, int nButton)
{
    root.SetPanelButton(nButton, IsButtonWindowOpen(root, nButton));
}

void ToggleInventory(CUIWndMng& root)
{
    if (g_HeldItem.m_bPending) {
        KeepButtonState(root, PANEL_INVENTORY);
        return;
    }
    if (!root.m_Inventory.IsVisible()) {
        root.ShowWindow(root.m_Inventory, PANEL_INVENTORY);
        return;
    }
    root.HideWindow(root.m_Inventory, PANEL_INVENTORY);
    if (root.m_InputDlg.IsVisible()) MoneyDialogCancelCallback();
}

// Without a guild nothing opens and the toggle shows released; opening asks the server for the
// information and member tabs.
void ToggleGuildWindow(CUIWndMng& root)
{
    if (!root.ToggleGuild()) root.SetPanelButton(PANEL_GUILD, 0);
}

}  // namespace

void CUIMainPanel::OnCreate()
{
    CUIGameWnd::OnCreate();
    m_dwStyle = UIS_VISIBLE | UIS_DRAGGABLE;
    for (int i = 0; i < MAIN_PANEL_BUTTON_COUNT; ++i) {
        const RECT rc = {18 + 34 * i, 0, 34, 34};
        m_aButtons[i].CreateFromShape(MessageLine(FIRST_PANEL_TIP_LINE + i), &m_Mesh, i + 1, PANEL_BUTTON_STYLE, &rc,
                                      this);
    }
}

void CUIMainPanel::OnLButtonDown(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    CUIWndMng* pRoot = g_pUIWndMng;
    if (!pRoot) return;
    CUIWndMng& root = *pRoot;
    if (g_HeldItem.m_bHolding) root.m_Inventory.ReturnHeldItem();
    root.m_SkillMagic.CancelDrag();
    if (pSender == this) return;
    int nButton = -1;
    for (int i = 0; i < MAIN_PANEL_BUTTON_COUNT; ++i)
        if (pSender == &m_aButtons[i]) nButton = i;
    if (nButton < 0) return;
    if (root.m_bMistForm &&
        std::find(std::begin(MIST_PANEL_BUTTONS), std::end(MIST_PANEL_BUTTONS), nButton) == std::end(MIST_PANEL_BUTTONS)) {
        KeepButtonState(root, nButton);
        return;
    }
    if (CUIWnd* pWnd = PlainWindow(root, nButton)) {
        root.ToggleWindow(*pWnd, nButton);
        return;
    }
    switch (nButton) {
    case PANEL_INVENTORY: ToggleInventory(root); break;
    case PANEL_CHAT: root.ToggleChat(); break;
    case PANEL_GUILD: ToggleGuildWindow(root); break;
    default: break;
    }
}
