#pragma once
// The menu Esc opens in the world: help, options, back to the server list and quit. Leaving in
// monster form costs experience, so both ways out ask first and name the loss; going back to the
// server list blocks for a five-second countdown drawn over its button.

#include "platform/wintypes.h"
#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

constexpr int SYSMENU_BUTTON_COUNT = 4;
constexpr int SYSMENU_COUNTDOWN_FROM = 5;
constexpr DWORD SYSMENU_COUNTDOWN_STEP_MS = 1000;
constexpr int SYSMENU_COUNTDOWN_FONT = 3;
constexpr COLORREF SYSMENU_COUNTDOWN_COLOR = 0x0006FF;

enum SysMenuButton : int { SYSMENU_HELP = 0, SYSMENU_OPTIONS = 1, SYSMENU_MAIN_MENU = 2, SYSMENU_QUIT = 3 };

// What leaving does outside the menu; tests install a recorder.
class ISysMenuServices {
public:
    virtual ~ISysMenuServices() = default;
    // The migration request back to the server list: stage 2, flags 0, 1, 0, 1.
    virtual void SendReturnRequest() = 0;
    // Blocks the main thread.
    virtual void Wait(DWORD dwMs) = 0;
    // QuitGame (1): a second's wait, the log line and the ordered shutdown.
    virtual void Quit() = 0;
};

class CProgramSysMenuServices : public ISysMenuServices {
public:
    void SendReturnRequest() override;
    void Wait(DWORD dwMs) override;
    void Quit() override;
};

extern ISysMenuServices* g_pSysMenuServices;

// The Yes answer of the main-menu question, and the menu's direct action: the request, then the
// countdown 5 to 1 on the front surface.
void ReturnToServerList();
void SysMenuQuitYesCallback();
// Hides the question and ends the modal state the menu gave it.
void SysMenuNoCallback();
// The experience the own player loses by leaving in monster form (0 out of it).
uint32_t OwnLogoutExpLoss();

class CUISysMenu : public CUIGameWnd {
public:
    CUISysMenu() = default;

    void OnCreate() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    CUIButton m_CloseBtn;
    CUIButton m_aButtons[SYSMENU_BUTTON_COUNT];
    int m_bHelpShown = 0;  // the world scene draws the help picture while set

private:
    void Close();
    // The root's confirm dialog with the loss in the text line, centred, in front and modal.
    void Ask(int nTitleLine, int nTextLine, void (*pfnYes)());
};
