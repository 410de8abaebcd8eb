#pragma once
// The confirm, number input and shop input dialogs every other window borrows from the UI root.
// The callers fill in title, text and callbacks, show, centre, raise and usually make the dialog
// modal; the callbacks do the work and hide it. The callbacks are shared globals, so one confirm
// question and one input question wait for an answer at a time.

#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIGameWnd.h"

using UIDialogCallback = void (*)();

extern UIDialogCallback g_pfnCommDlgOk;
extern UIDialogCallback g_pfnCommDlgCancel;
extern UIDialogCallback g_pfnInputDlgOk;
extern UIDialogCallback g_pfnInputDlgCancel;

// Message lines of the button titles and the sounds of the answers.
constexpr int DIALOG_OK_LINE = 501;      // 승인
constexpr int DIALOG_CANCEL_LINE = 502;  // 취소
constexpr int DIALOG_OK_SOUND = 7;
constexpr int DIALOG_CANCEL_SOUND = 8;
constexpr int DIALOG_BUTTON_SHAPE = 2;
constexpr DWORD DIALOG_BUTTON_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
constexpr int INPUT_DIGIT_LIMIT = 12;
constexpr int SHOP_INPUT_TEXT_LIMIT = 20;
// The one-button information form: the OK button's place relative to the dialog.
constexpr int COMMDLG_OK_X = 4, COMMDLG_SINGLE_OK_X = 44, COMMDLG_BUTTON_Y = 92;

class CUICommDlg : public CUIGameWnd {
public:
    // OK and Cancel from the root's button shapes at (4, 92) and (86, 92); the callbacks; no text.
    void CreateButtons(UIDialogCallback pfnOk = nullptr, UIDialogCallback pfnCancel = nullptr);
    void SetText(const char* pszText);
    // Each button is visible exactly when its callback is set; both globals take the values.
    void SetCallbacks(UIDialogCallback pfnOk, UIDialogCallback pfnCancel);
    // A question: its title, text and answers, shown; the caller places and raises it.
    void Ask(const char* pszTitle, const char* pszText, UIDialogCallback pfnOk, UIDialogCallback pfnCancel);
    // The information form: OK alone in the middle; RestoreButtons puts both back.
    void ShowSingleButton();
    void RestoreButtons();

    void Render() override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    CUIButton m_OkButton;
    CUIButton m_CancelButton;
    RECT m_rcOk = {4, 92, 82, 35};
    RECT m_rcCancel = {86, 92, 82, 35};
    char m_szText[UI_TEXT_SIZE] = {};
};

class CUIInputDlg : public CUIGameWnd {
public:
    using CUIGameWnd::Create;
    // The digits-only box of at most 12 characters and OK and Cancel at these rectangles (x, y,
    // width, height, relative to the dialog); the callbacks.
    virtual void Create(const RECT& rcEdit, const RECT& rcOk, const RECT& rcCancel, UIDialogCallback pfnOk,
                        UIDialogCallback pfnCancel);
    // Only the two globals; both buttons stay visible.
    void SetCallbacks(UIDialogCallback pfnOk, UIDialogCallback pfnCancel);
    // Opens with its title over the window that asks for an amount, in front and modal.
    void OpenOver(CUIWnd* pOwner, const char* pszTitle);
    // The amount typed (digits only); an empty text when nothing is typed.
    int GetText(char* pszBuffer, int nSize) const { return m_Edit.GetText(pszBuffer, nSize); }

    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    CUIEdit m_Edit;
    CUIButton m_OkButton;
    CUIButton m_CancelButton;
};

class CUIShopInputDlg : public CUIInputDlg {
public:
    using CUIInputDlg::Create;
    // The buttons at (21, 101) and (103, 101), the first box 180 wide, then the input dialog; the
    // second box at (26, 81) and the check button at (8, 83); the check off.
    void Create(const RECT& rcEdit, const RECT& rcOk, const RECT& rcCancel, UIDialogCallback pfnOk,
                UIDialogCallback pfnCancel) override;
    // The second box takes input exactly while the state is not 0.
    void SetCheck(int nState);

    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    CUIEdit m_SecondEdit;
    CUIButton m_CheckButton;
    int m_nCheck = 0;
};

// The Cancel callback of the gold dialogs: hides the root's input dialog, ends its modal state,
// lets its box go and empties it.
void MoneyDialogCancelCallback();
