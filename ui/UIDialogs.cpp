/*
 * Answers to the dialogs reach their callers through four global function pointers. Released
 * buttons and, in the confirm and number dialogs, Enter and Esc end up in Answer, which runs the
 * callback first and then looks at what it left behind. The callback is expected to hide the
 * dialog; nothing here does that for it. The shop dialog builds on the number dialog, adds a
 * second box whose input a check button turns on and off, and uses Tab to move between the boxes.
 */
#include "ui/UIDialogs.h"

#include "platform/editcontrol.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"

#include <cstdio>

// Null means that no answer is awaited: Enter and Esc then do nothing, while a released button
// still plays its sound and drops the root's focus.
UIDialogCallback g_pfnCommDlgOk = nullptr;
UIDialogCallback g_pfnCommDlgCancel = nullptr;
UIDialogCallback g_pfnInputDlgOk = nullptr;
UIDialogCallback g_pfnInputDlgCancel = nullptr;

namespace {

constexpr const char* EDIT_FRAME_IMAGE = "ct_bg.dat";  // of the UI folder
constexpr DWORD DIGIT_EDIT_STYLE = ES_NUMBER | ES_AUTOHSCROLL;
constexpr DWORD TEXT_EDIT_STYLE = ES_AUTOHSCROLL;
constexpr DWORD CHECK_BUTTON_STYLE = UIS_TOOLTIP | UIS_KEEP_PRESSED | UIS_VISIBLE;
constexpr int CHECK_BUTTON_SHAPE = 63;
// The confirm dialog's text box, relative to the dialog: (16, 36)-(161, 113).
constexpr int COMMDLG_TEXT_X = 16, COMMDLG_TEXT_Y = 36, COMMDLG_TEXT_W = 146, COMMDLG_TEXT_H = 78;
constexpr UINT COMMDLG_TEXT_FORMAT = DT_CENTER | DT_WORDBREAK;

void PlaySound(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

void MakeButton(CUIButton& button, int nLine, int nShape, DWORD dwStyle, const RECT& rc, CUIWnd* pParent)
{
    // A negative nLine gives a button without a title, as the check button of the shop dialog has.
    // Without the UI root there are no shapes to hand over.
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    button.CreateFromShape(nLine >= 0 ? MessageLine(nLine) : "", pShapes, nShape, dwStyle, &rc, pParent);
}

void MakeEdit(CUIEdit& edit, const RECT& rc, CUIWnd* pParent, DWORD dwEditStyle, int nLimit)
{
    edit.Create("", EDIT_FRAME_IMAGE, UIS_VISIBLE, &rc, pParent, dwEditStyle);
    // Create has already set the general limit of every box, so the dialog's own limit has to be
    // sent after it. The window can be absent when the main window does not exist yet.
    if (edit.GetEditWindow()) SendMessage(edit.GetEditWindow(), EM_LIMITTEXT, WPARAM(nLimit), 0);
}

// An answer: the callback when one is set (with its sound), then the root's focus dropped. A
// dialog its callback hid while it was still the root's modal window ends modal mode too, or the
// hidden window would keep swallowing every later press.
void Answer(CUIWnd& dlg, UIDialogCallback pfn, int nSound, bool bSoundWithoutCallback)
{
    // The callback runs first because the last test depends on what it did to the dialog. pfn is a
    // copy of the global, so a callback that installs new callbacks does not change whether this
    // answer sounds.
    if (pfn) pfn();
    if (pfn || bSoundWithoutCallback) PlaySound(nSound);
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_pFocused = nullptr;
    // Modal mode ends only if this dialog still holds it; a callback that made another window
    // modal keeps that one.
    if (!dlg.IsVisible() && g_pUIWndMng->m_bModalMode && g_pUIWndMng->m_pModal == &dlg) g_pUIWndMng->ResetPointers();
}

bool IsPressed(const CUIWnd* pSender, const CUIButton& button)
{
    return pSender == &button && button.m_nPressed == 1;
}

// A released OK or Cancel button answers with its callback and sound.
void AnswerButton(CUIWnd& dlg, const CUIWnd* pSender, const CUIButton& ok, const CUIButton& cancel,
                  UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    if (IsPressed(pSender, ok))
        Answer(dlg, pfnOk, DIALOG_OK_SOUND, true);
    else if (IsPressed(pSender, cancel))
        Answer(dlg, pfnCancel, DIALOG_CANCEL_SOUND, true);
}

// Enter and Esc answer only with their callback set.
void AnswerKey(CUIWnd& dlg, int nVirtualKey, UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    // Testing the callback here keeps an unanswered key out of Answer altogether, so the root's
    // focus and modal state stay as they are.
    if (nVirtualKey == VK_RETURN && pfnOk)
        Answer(dlg, pfnOk, DIALOG_OK_SOUND, false);
    else if (nVirtualKey == VK_ESCAPE && pfnCancel)
        Answer(dlg, pfnCancel, DIALOG_CANCEL_SOUND, false);
}

void DropDraggedSkill()
{
    if (g_pUIWndMng) g_pUIWndMng->m_SkillMagic.CancelDrag();
}

void FocusEdit(CUIEdit& edit)
{
    // The box draws nothing while m_bDraw is 0, so focus alone would leave the typing unseen.
    // Unlike a press handled by CUIEdit itself, this keeps the text already typed.
    edit.m_bDraw = 1;
    edit.Activate();
}

}  // namespace

// --- confirm dialog -------------------------------------------------------------------------

void CUICommDlg::CreateButtons(UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    MakeButton(m_OkButton, DIALOG_OK_LINE, DIALOG_BUTTON_SHAPE, DIALOG_BUTTON_STYLE, m_rcOk, this);
    MakeButton(m_CancelButton, DIALOG_CANCEL_LINE, DIALOG_BUTTON_SHAPE, DIALOG_BUTTON_STYLE, m_rcCancel, this);
    // The globals are written directly instead of through SetCallbacks, which would hide both
    // buttons when the default null callbacks are passed.
    g_pfnCommDlgOk = pfnOk;
    g_pfnCommDlgCancel = pfnCancel;
    m_szText[0] = 0;
}

void CUICommDlg::SetText(const char* pszText)
{
    // A null text becomes empty and a long one is cut to the buffer. The "%s" keeps percent signs
    // in the text from being read as formats.
    std::snprintf(m_szText, sizeof m_szText, "%s", pszText ? pszText : "");
}

void CUICommDlg::Ask(const char* pszTitle, const char* pszText, UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    SetTitle(pszTitle);
    SetText(pszText);
    SetCallbacks(pfnOk, pfnCancel);
    Show(true);
}

// Only visibility changes here, not position: after ShowSingleButton the OK button stays in the
// middle until RestoreButtons is called.
void CUICommDlg::SetCallbacks(UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    m_OkButton.Show(pfnOk != nullptr);
    m_CancelButton.Show(pfnCancel != nullptr);
    g_pfnCommDlgOk = pfnOk;
    g_pfnCommDlgCancel = pfnCancel;
}

void CUICommDlg::ShowSingleButton()
{
    // MoveTo gets screen positions, so the offsets are added to where the dialog stands now: with
    // its left edge at 300, OK goes to 300 + 44 = 344. The Cancel callback is left set, so Esc
    // still answers if there is one.
    m_OkButton.MoveTo(m_rcAbsolute.left + COMMDLG_SINGLE_OK_X, m_rcAbsolute.top + COMMDLG_BUTTON_Y, 0);
    m_CancelButton.Show(false);
}

void CUICommDlg::RestoreButtons()
{
    m_OkButton.MoveTo(m_rcAbsolute.left + COMMDLG_OK_X, m_rcAbsolute.top + COMMDLG_BUTTON_Y, 0);
    m_CancelButton.Show(true);
}

void CUICommDlg::Render()
{
    CUIGameWnd::Render();
    // An empty text returns before a device context is taken.
    if (!m_szText[0]) return;
    CUITextDC dc(true);
    if (dc.Ok())
        DrawTextXY(dc.Get(), COMMDLG_TEXT_X, COMMDLG_TEXT_Y, COMMDLG_TEXT_W, COMMDLG_TEXT_H, COMMDLG_TEXT_FORMAT, "%s",
                   m_szText);
}

void CUICommDlg::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    AnswerButton(*this, pSender, m_OkButton, m_CancelButton, g_pfnCommDlgOk, g_pfnCommDlgCancel);
}

void CUICommDlg::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    AnswerKey(*this, nVirtualKey, g_pfnCommDlgOk, g_pfnCommDlgCancel);
}

// --- number input dialog --------------------------------------------------------------------

void CUIInputDlg::Create(const RECT& rcEdit, const RECT& rcOk, const RECT& rcCancel, UIDialogCallback pfnOk,
                         UIDialogCallback pfnCancel)
{
    MakeEdit(m_Edit, rcEdit, this, DIGIT_EDIT_STYLE, INPUT_DIGIT_LIMIT);
    MakeButton(m_OkButton, DIALOG_OK_LINE, DIALOG_BUTTON_SHAPE, DIALOG_BUTTON_STYLE, rcOk, this);
    MakeButton(m_CancelButton, DIALOG_CANCEL_LINE, DIALOG_BUTTON_SHAPE, DIALOG_BUTTON_STYLE, rcCancel, this);
    g_pfnInputDlgOk = pfnOk;
    g_pfnInputDlgCancel = pfnCancel;
}

void CUIInputDlg::SetCallbacks(UIDialogCallback pfnOk, UIDialogCallback pfnCancel)
{
    g_pfnInputDlgOk = pfnOk;
    g_pfnInputDlgCancel = pfnCancel;
}

// Sets neither callback, so the caller has to install its own with SetCallbacks, or the previous
// question's would answer.
void CUIInputDlg::OpenOver(CUIWnd* pOwner, const char* pszTitle)
{
    SetTitle(pszTitle);
    CenterOn(pOwner);
    Show(true);
    if (!g_pUIWndMng) return;
    g_pUIWndMng->BringToFront(this);
    g_pUIWndMng->SetModal(this);
    g_pUIWndMng->m_bInputDlgOpen = 1;
}

// The sender is ignored: a press on the dialog that arrives here, even one from a button, puts the
// typing into the amount box.
void CUIInputDlg::OnLButtonDown(CUIWnd* /*pSender*/, int /*x*/, int /*y*/)
{
    DropDraggedSkill();
    FocusEdit(m_Edit);
}

void CUIInputDlg::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    AnswerButton(*this, pSender, m_OkButton, m_CancelButton, g_pfnInputDlgOk, g_pfnInputDlgCancel);
}

void CUIInputDlg::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    AnswerKey(*this, nVirtualKey, g_pfnInputDlgOk, g_pfnInputDlgCancel);
}

// --- shop input dialog ----------------------------------------------------------------------

void CUIShopInputDlg::Create(const RECT& rcEdit, const RECT& rcOk, const RECT& rcCancel, UIDialogCallback pfnOk,
                             UIDialogCallback pfnCancel)
{
    // Rectangles hold width and height in right and bottom. Of the caller's values the box keeps
    // all but its width, and the buttons keep only their sizes: {20, 40, 100, 18} for the box
    // becomes {20, 40, 180, 18}.
    const RECT rcFirst = {rcEdit.left, rcEdit.top, 180, rcEdit.bottom};
    const RECT rcShopOk = {21, 101, rcOk.right, rcOk.bottom};
    const RECT rcShopCancel = {103, 101, rcCancel.right, rcCancel.bottom};
    CUIInputDlg::Create(rcFirst, rcShopOk, rcShopCancel, pfnOk, pfnCancel);
    const RECT rcSecond = {26, 81, 210, 18};
    MakeEdit(m_SecondEdit, rcSecond, this, TEXT_EDIT_STYLE, SHOP_INPUT_TEXT_LIMIT);
    // Drawn from the start, although it stays read-only until the check is set.
    m_SecondEdit.m_bDraw = 1;
    const RECT rcCheck = {8, 83, 13, 12};
    MakeButton(m_CheckButton, -1, CHECK_BUTTON_SHAPE, CHECK_BUTTON_STYLE, rcCheck, this);
    // Has to come last, since it writes to both the check button and the window of the second box.
    SetCheck(0);
}

// Keeps the state, the button's pressed look and the box's read-only flag in step, so change the
// state through here. The message takes 1 for read-only, hence the reversed value.
void CUIShopInputDlg::SetCheck(int nState)
{
    m_nCheck = nState;
    m_CheckButton.m_nPressed = nState ? 1 : 0;
    if (m_SecondEdit.GetEditWindow()) SendMessage(m_SecondEdit.GetEditWindow(), EM_SETREADONLY, nState ? 0 : 1, 0);
}

void CUIShopInputDlg::OnLButtonDown(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    DropDraggedSkill();
    if (pSender == &m_Edit) {
        FocusEdit(m_Edit);
    } else if (pSender == &m_SecondEdit) {
        // With the check off the press is ignored and the focus stays where it was.
        if (m_nCheck) FocusEdit(m_SecondEdit);
    } else if (pSender == &m_CheckButton) {
        SetCheck(!m_nCheck);
        // m_nCheck already holds the new state: switching on moves the typing to the second box,
        // switching off takes it back out of the box that has just become read-only.
        FocusEdit(m_nCheck ? m_SecondEdit : m_Edit);
    }
}

void CUIShopInputDlg::OnKeyDown(CUIWnd* pSender, int nVirtualKey)
{
    // Enter and Esc answer nothing here: the shop room's own buttons do.
    if (nVirtualKey != VK_TAB) return;
    // The sender is the box in which Tab was pressed, as the box's window procedure passes itself
    // to its owner. With the check off, Tab stays in the first box.
    if (pSender == &m_Edit) {
        if (m_nCheck) FocusEdit(m_SecondEdit);
    } else if (pSender == &m_SecondEdit) {
        FocusEdit(m_Edit);
    }
}

void MoneyDialogCancelCallback()
{
    if (!g_pUIWndMng) return;
    CUIInputDlg& dlg = g_pUIWndMng->m_InputDlg;
    dlg.Show(false);
    g_pUIWndMng->ResetPointers();
    // The box stops drawing until the next press on the dialog turns it on again, and the main
    // window gets the keyboard back.
    dlg.m_Edit.m_bDraw = 0;
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
    dlg.m_Edit.SetText("");
}
