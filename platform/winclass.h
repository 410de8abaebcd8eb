#pragma once
// The layer's own window classes ("edit", "RichEdit20A", ...): each control file adds its row to
// the table in platform/winclass.cpp; the registry registers them on first use. Class names
// compare case-insensitively, as on Windows ("EDIT" and "edit" are one class).

#include "platform/window.h"

#include <memory>
#include <span>

struct BUILTINCLASS {
    const char* pszName;
    UINT uStyle;
    WNDPROC pfnWndProc;
};

std::span<const BUILTINCLASS> GetBuiltinClasses();

// A control's own state, owned by its window: destroyed after the window's WM_NCDESTROY.
class CControlState {
public:
    virtual ~CControlState() = default;
};
void SetControlState(HWND hwnd, std::unique_ptr<CControlState> state);
CControlState* GetControlState(HWND hwnd);  // null when none or no such window
