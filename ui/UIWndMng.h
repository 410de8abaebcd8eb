#pragma once
// The UI root of the world scene: owns every game window as a member, keeps the top-level
// z-order, decides which window is hovered, captured, focused and modal, drags and glues windows,
// routes the world scene's mouse and keys to the windows' owners, runs the global hotkeys and draws
// every window and the held item once per frame.

#include "platform/ime.h"
#include "platform/wintypes.h"
#include "ui/UIBank.h"
#include "ui/UIChatMacro.h"
#include "ui/UIChatRoom.h"
#include "ui/UICreateRoom.h"
#include "ui/UIDialogs.h"
#include "ui/UIExpToItem.h"
#include "ui/UIGuild.h"
#include "ui/UIGuildDlgs.h"
#include "ui/UIInventory.h"
#include "ui/UIJournal.h"
#include "ui/UILayoutFile.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMaking.h"
#include "ui/UIMiniMap.h"
#include "ui/UINpcDlg.h"
#include "ui/UIParty.h"
#include "ui/UIPkBonus.h"
#include "ui/UIQuickSlot.h"
#include "ui/UIResurrect.h"
#include "ui/UISkillMagic.h"
#include "ui/UIStatus.h"
#include "ui/UISysChat.h"
#include "ui/UISysMenu.h"
#include "ui/UITrade.h"
#include "ui/UIUpgrade.h"
#include "ui/UIWnd.h"

#include <list>
#include <vector>

// The help-tip timer of the main window the world entry starts.
constexpr uintptr_t UI_TIP_TIMER_ID = 1157;
constexpr UINT UI_TIP_TIMER_PERIOD = 10000;
// The sound of window toggles (effect table index).
constexpr int UI_TOGGLE_SOUND = 7;
// Line and colour of the refusal shown for item and skill keys while in monster form.
constexpr int UI_MIST_REFUSAL_LINE = 1372;
constexpr DWORD UI_MIST_REFUSAL_COLOR = 0x0101FF;

// Main-panel buttons the root presses and releases.
enum UIPanelButton {
    PANEL_STATUS = 0,
    PANEL_INVENTORY = 1,
    PANEL_SKILLMAGIC = 2,
    PANEL_JOURNAL = 3,
    PANEL_PARTY = 4,
    PANEL_CHAT = 5,
    PANEL_MINIMAP = 6,
    PANEL_GUILD = 7,
    PANEL_SYSMENU = 8,
};

class CUIWndMng {
public:
    CUIWndMng();
    ~CUIWndMng();
    CUIWndMng(const CUIWndMng&) = delete;
    CUIWndMng& operator=(const CUIWndMng&) = delete;

    // Builds every window with the character's saved layout; the root must be g_pUIWndMng (the
    // windows link themselves into its top-level list). 1.
    int Init();
    void GetImeContext();

    CUIWnd* HitTest(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnMouseWheel(int nDelta);
    // The world scene's double click: the focused window's owner, then the room sign boards.
    void OnLButtonDblClk(int x, int y);
    void OnKeyDown(int nVirtualKey);
    void TranslateJamoHotkey(HWND hWnd, UINT* pMsg, WPARAM* pwParam, LPARAM* plParam);
    void Render();

    void BringToFront(CUIWnd* pWnd);
    CUIWnd* SetModal(CUIWnd* pWnd);
    void ResetPointers();
    int IsIdle();
    void CloseAll(int bKeepQuickBar);
    // The own player's monster form begins (1) or ends (0): the refused keys and the kill-bonus panel.
    void SetMistForm(int bOn);

    void SetPanelButton(int nButton, int bPressed);

    // 1 when the hovered window scrolls with the wheel (the world then does not zoom).
    int HoveredScrollsWithWheel() const;

    // The window of the party tab the P key and the tab buttons show (0 party, 1 friends,
    // 2 companion).
    CUIWnd* GetPartyTabWindow(int nTab);

    // A window closing itself: hidden, focus dropped, its panel button released, UI sound 7.
    void HideWindow(CUIWnd& wnd, int nButton);
    // A press in a window: the held item goes back to the inventory and a skill drag ends.
    void ReturnHeldAndCancelDrag();

    HIMC m_hImc = nullptr;
    char m_szLayoutPath[UI_LAYOUT_PATH_SIZE] = {};
    CUIWnd* m_pHovered = nullptr;
    CUIWnd* m_pCaptured = nullptr;
    CUIWnd* m_pFocused = nullptr;
    CUIWnd* m_pModal = nullptr;
    std::list<CUIWnd*> m_TopLevel;  // first = bottom, last = top; outlives the windows below
    int m_bQuickBarShown = 1;
    int m_bMainPanelShown = 1;
    int m_bDragging = 0;
    int m_bModalMode = 0;
    int m_nDragOffsetX = 0;
    int m_nDragOffsetY = 0;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    int m_bMistForm = 0;  // the own player is in monster form: most keys are refused
    int m_bInputDlgOpen = 0;

    // Members in construction order; the destructor runs them backwards, so of the windows sharing
    // "PARTY" the party window writes last.
    CUIWnd m_ButtonShapes;  // hidden; holds the shapes of "btn.inf"
    CUICommDlg m_CommDlg;
    CUIInputDlg m_InputDlg;
    CUIShopInputDlg m_ShopInputDlg;
    CUIMainPanel m_MainPanel;
    CUIQuickSlot m_QuickSlot;
    CUIStatus m_Status;
    CUIInventory m_Inventory;
    CUISkillMagic m_SkillMagic;
    CUIMiniMap m_MiniMap;
    CUINpcDlg m_NpcDlg;
    CUINpcShop m_NpcShop;
    CUISysMenu m_SysMenu;
    CUITrade m_Trade;
    CUISysChat m_SysChat;
    CUIBank m_Bank;
    CUIParty m_Party;
    CUICompanion m_Companion;
    CUIFriend m_Friend;
    CUIMaking m_Making;
    CUIUpgrade m_Upgrade;
    CUIExpToItem m_ExpToItem;
    CUICreateRoom m_CreateRoom;
    CUIChatRoom m_ChatRoom;
    CUIShopRoom m_ShopRoom;
    CUIJournal m_Journal;
    CUIPkBonus m_PkBonus;
    CUIResurrect m_Resurrect;
    CUIGuildCreate m_GuildCreate;
    CUIGuildRole m_GuildRole;
    CUIGuildExp m_GuildExp;
    CUIGuildGold m_GuildGold;
    CUIGuildRankUp m_GuildRankUp;
    CUIGuild m_Guild;
    CUIChatMacro m_ChatMacro;

    int m_nPartyTab = 0;
    int m_nGuildState = 0;  // 5 once a temporary guild was founded
    // The windows and controls that scroll with the wheel; each window's own work names its log,
    // grid or list here in place of the window.
    std::vector<const CUIWnd*> m_WheelWindows;

    // The hotkeys' and the main panel's window switches.
    // Show: visible, focused, panel button pressed, in front; hide: invisible, focus dropped, button
    // released. UI sound 7 either way.
    void ToggleWindow(CUIWnd& wnd, int nButton);
    void ShowWindow(CUIWnd& wnd, int nButton);
    void ToggleChat();
    // 0 without a guild (nothing opens), 1 when the guild window was opened or closed.
    int ToggleGuild();

private:
    void HitTestTree(CUIWnd* pWnd, int x, int y, CUIWnd** ppHit);
    void RenderTree(CUIWnd* pWnd);
    void GlueToWindows(CUIWnd* pWnd);
    void GlueToScreen(CUIWnd* pWnd);
    // Moves the dragged window to its glued place (keeping the party and friends windows together).
    void MoveGlued(CUIWnd* pWnd, int nLeft, int nTop);
    void ToggleBar(CUIWnd& wnd, int* pbShown);
    void StepMiniMap();
    bool IsKeyFocusKeeper(const CUIWnd* pWnd) const;
    void HotKey(int nVirtualKey);
};

extern CUIWndMng* g_pUIWndMng;

// World entry: destroys an existing root, makes the new one g_pUIWndMng, builds its windows, takes
// the input context, points the minimap at the map and starts the help-tip timer of the window.
CUIWndMng* EnterWorldUI(HWND hWnd, int nRegion, int nMap);
// The main window (the keyboard focus goes back to it when a window lets it go); null before the
// graphics exist.
HWND GetUIMainWindow();
