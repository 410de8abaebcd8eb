/*
 * Builds a column of menu buttons and acts when one is released. Help only sets a flag, while
 * returning to the server list and quitting go through the replaceable g_pSysMenuServices. In
 * monster form both first pass through the root's shared confirm dialog, whose answers arrive in
 * plain functions that find the window again through g_pUIWndMng. The dialog is made modal for the
 * question, so the No answer has to end that state as well as hide it.
 */
#include "ui/UISysMenu.h"

#include "net/loginroad.h"
#include "net/moverequests.h"
#include "platform/clock.h"
#include "platform/ddraw.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"
#include "ui/ExpLoss.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <cstdio>

namespace {

constexpr int CLOSE_LINE = 872;
constexpr int FIRST_BUTTON_LINE = 873;
constexpr int MAIN_MENU_TITLE_LINE = 877, MAIN_MENU_TEXT_LINE = 878;
constexpr int QUIT_TITLE_LINE = 879, QUIT_TEXT_LINE = 880;
constexpr int MENU_BUTTON_SHAPE = 18;
constexpr DWORD MENU_BUTTON_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822

void PlayMenuSound()
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(UI_TOGGLE_SOUND);
}

// A true result also guarantees a player, which OwnLogoutExpLoss relies on when it reads the
// values.
bool OwnInMonsterForm() { return g_pMyPlayer && g_pMyPlayer->IsTransformed(); }

CProgramSysMenuServices s_ProgramServices;

}  // namespace

// The menu calls through this pointer without a null test, so a replacement has to stay alive
// while it is installed.
ISysMenuServices* g_pSysMenuServices = &s_ProgramServices;

void CProgramSysMenuServices::SendReturnRequest()
{
    // Without account info no request is sent, yet the countdown in ReturnToServerList still runs.
    if (g_pAccountInfo) SendMigrationRequestMsg(g_pAccountInfo->m_dwLoginTicket, 2, 0, 1, 0, 1);
}

void CProgramSysMenuServices::Wait(DWORD dwMs) { Sleep(dwMs); }

void CProgramSysMenuServices::Quit() { QuitGame(1); }

uint32_t OwnLogoutExpLoss()
{
    if (!OwnInMonsterForm()) return 0;
    return LogoutExpLoss(g_pMyPlayer->m_Values.byLevel, g_pMyPlayer->m_Values.dwExp);
}

void ReturnToServerList()
{
    g_pSysMenuServices->SendReturnRequest();
    RECT rcButton = {};
    if (g_pUIWndMng) rcButton = g_pUIWndMng->m_SysMenu.m_aButtons[SYSMENU_MAIN_MENU].m_rcAbsolute;
    IDirectDrawSurface7* pFront = g_pGraphics ? g_pGraphics->GetPrimary() : nullptr;
    for (int n = SYSMENU_COUNTDOWN_FROM; n >= 1; --n) {
        // The wait comes before the drawing and the surface test: 5 appears after one second and 1
        // after five, and the five seconds pass even when nothing can be drawn.
        g_pSysMenuServices->Wait(SYSMENU_COUNTDOWN_STEP_MS);
        // Nothing else is drawn meanwhile, so each number goes straight to the screen; the
        // context is given back after each, which is when the screen shows it.
        HDC hDC = nullptr;
        if (!pFront || FAILED(pFront->GetDC(&hDC)) || !hDC) continue;
        SelectUIFont(hDC, SYSMENU_COUNTDOWN_FONT);
        SetTextColor(hDC, SYSMENU_COUNTDOWN_COLOR);
        SetBkColor(hDC, RGB(255, 255, 255));
        char szNumber[4];
        std::snprintf(szNumber, sizeof szNumber, "%d", n);
        RECT rc = rcButton;
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        DrawTextA(hDC, szNumber, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pFront->ReleaseDC(hDC);
    }
}

void SysMenuQuitYesCallback() { g_pSysMenuServices->Quit(); }

// The modal state is ended only if this dialog holds it, so another modal window keeps its own.
void SysMenuNoCallback()
{
    if (!g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    root.m_CommDlg.Show(false);
    // The menu made the question modal: a hidden modal window would take every later press.
    if (root.m_bModalMode && root.m_pModal == &root.m_CommDlg) root.ResetPointers();
}

// --- window ---------------------------------------------------------------------------------

void CUISysMenu::OnCreate()
{
    CUIGameWnd::OnCreate();
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    // The rectangle holds left, top, width and height, not right and bottom.
    const RECT rcClose = {70, 298, 108, 35};
    m_CloseBtn.CreateFromShape(MessageLine(CLOSE_LINE), pShapes, 0, MENU_BUTTON_STYLE, &rcClose, this);
    for (int i = 0; i < SYSMENU_BUTTON_COUNT; ++i) {
        // The tops are 66, 117, 168 and 219; a height of 36 leaves 15 pixels between buttons.
        const RECT rc = {51, 66 + 51 * i, 144, 36};
        m_aButtons[i].CreateFromShape(MessageLine(FIRST_BUTTON_LINE + i), pShapes, MENU_BUTTON_SHAPE,
                                      MENU_BUTTON_STYLE, &rc, this);
    }
}

void CUISysMenu::Close()
{
    if (g_pUIWndMng) {
        g_pUIWndMng->m_pFocused = nullptr;
        // The main panel's button is released too, so that it does not stay pressed after the menu
        // has closed.
        g_pUIWndMng->m_MainPanel.m_aButtons[PANEL_SYSMENU].m_nPressed = 0;
    }
    Show(false);
    PlayMenuSound();
}

void CUISysMenu::Ask(int nTitleLine, int nTextLine, void (*pfnYes)())
{
    if (!g_pUIWndMng) return;
    CUIWndMng& root = *g_pUIWndMng;
    CUICommDlg& dlg = root.m_CommDlg;
    char szText[UI_TEXT_SIZE];
    // The text line serves as the format and receives the loss, computed at the moment of asking.
    FormatUITextF(szText, MessageLine(nTextLine), int(OwnLogoutExpLoss()));
    dlg.Ask(MessageLine(nTitleLine), szText, pfnYes, SysMenuNoCallback);
    dlg.Center();
    root.BringToFront(&dlg);
    root.SetModal(&dlg);
}

void CUISysMenu::OnLButtonDown(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    if (!g_pUIWndMng) return;
    if (g_HeldItem.m_bHolding) g_pUIWndMng->m_Inventory.ReturnHeldItem();
    g_pUIWndMng->m_SkillMagic.CancelDrag();
}

void CUISysMenu::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // A release counts only on a button that is still pressed.
    if (!pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_CloseBtn) {
        Close();
    } else if (pSender == &m_aButtons[SYSMENU_HELP]) {
        m_bHelpShown = 1;
        PlayMenuSound();
    } else if (pSender == &m_aButtons[SYSMENU_MAIN_MENU]) {
        if (OwnInMonsterForm())
            Ask(MAIN_MENU_TITLE_LINE, MAIN_MENU_TEXT_LINE, ReturnToServerList);
        else
            ReturnToServerList();
    } else if (pSender == &m_aButtons[SYSMENU_QUIT]) {
        if (OwnInMonsterForm())
            Ask(QUIT_TITLE_LINE, QUIT_TEXT_LINE, SysMenuQuitYesCallback);
        else
            g_pSysMenuServices->Quit();
        PlayMenuSound();
    }
    // The options button has no window.
}

void CUISysMenu::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    if (nVirtualKey == VK_ESCAPE) Close();
}
