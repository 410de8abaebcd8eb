#pragma once
// The window side of the layer's controls: one model per window of the class, made at WM_CREATE
// from the creation style and size, dropped at WM_NCDESTROY; the model answers what it knows and
// everything else goes to DefWindowProc (so SetWindowText and GetWindowText reach the model).

#include "platform/window.h"

#include <memory>
#include <unordered_map>

template <class TControl>
class CControlWindows {
public:
    // The windows of one control class, shared by its window procedure and its lookup.
    static CControlWindows& Instance()
    {
        static CControlWindows windows;
        return windows;
    }

    LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_CREATE) {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            if (!cs) return -1;
            auto control = std::make_unique<TControl>(DWORD(cs->style), cs->cx, cs->cy);
            if (cs->lpszName && *cs->lpszName) control->Send(WM_SETTEXT, 0, LPARAM(cs->lpszName));
            m_controls[hwnd] = std::move(control);
            return 0;
        }
        auto it = m_controls.find(hwnd);
        if (it == m_controls.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
        if (msg == WM_NCDESTROY) {
            m_controls.erase(it);
            return 0;
        }
        LRESULT result = 0;
        if (it->second->HandleMessage(msg, wParam, lParam, result)) return result;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    TControl* Find(HWND hwnd)
    {
        auto it = m_controls.find(hwnd);
        return it == m_controls.end() ? nullptr : it->second.get();
    }

private:
    std::unordered_map<HWND, std::unique_ptr<TControl>> m_controls;
};
