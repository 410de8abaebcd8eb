#pragma once
// Swallows the keys that would switch away from the game or open the desktop's menu while the
// client runs: Alt+Tab, Alt+Esc, Ctrl+Esc, both Windows keys and the Menu key. The platform's key
// filter sees only this program's own window, before any translation.

#include <cstdint>

constexpr int32_t KEYHOOK_S_OK = 0;
constexpr int32_t KEYHOOK_E_POINTER = int32_t(0x80004003u);
constexpr int32_t KEYHOOK_E_FAIL = int32_t(0x80004005u);

class CKeyHook {
public:
    CKeyHook();

    // 0 when installed; KEYHOOK_E_FAIL when a hook is already installed.
    int32_t Install(void* hInstance);
    // 0 when removed; KEYHOOK_E_POINTER when none is installed.
    int32_t Remove();

    // The rule: altDown with Tab or Esc; Esc with either Ctrl key down; the Windows and Menu keys.
    static bool IsSwallowed(int nVirtKey, bool bAltDown, bool bCtrlDown);

    int32_t m_nPlatform;  // always the low-level kind here
};

extern CKeyHook* g_pKeyHook;
