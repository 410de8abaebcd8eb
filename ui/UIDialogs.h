#pragma once
// The confirm, number input and shop input dialogs every other window borrows from the UI root.
// Their texts, edit boxes and callbacks come with the dialogs' own work.

#include "ui/UIButton.h"
#include "ui/UIGameWnd.h"

class CUICommDlg : public CUIGameWnd {
public:
    // The OK and Cancel buttons, without callbacks yet.
    void CreateButtons() {}
};

class CUIInputDlg : public CUIGameWnd {
public:
    // The edit box and the OK and Cancel buttons at these rectangles (x, y, width, height).
    void CreateControls(const RECT& /*rcEdit*/, const RECT& /*rcOk*/, const RECT& /*rcCancel*/) {}
};

class CUIShopInputDlg : public CUIInputDlg {};
