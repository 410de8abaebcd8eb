/*
 * Registers a filter with the window layer that drops the keys IsSwallowed names. Install and
 * Remove share one file-wide flag, so a single hook is active however many CKeyHook objects exist.
 */
#include "shell/app/KeyHook.h"

#include "platform/window.h"

CKeyHook* g_pKeyHook = nullptr;

namespace {

constexpr int32_t PLATFORM_LOW_LEVEL = 1;
bool s_bInstalled = false;

bool LowLevelKeyboardProc(int nVirtKey, bool /*bDown*/, bool bAltDown)
{
    // The filter is not told the Ctrl state, so both sides are polled here.
    const bool bCtrlDown = GetAsyncKeyState(VK_LCONTROL) != 0 || GetAsyncKeyState(VK_RCONTROL) != 0;
    return CKeyHook::IsSwallowed(nVirtKey, bAltDown, bCtrlDown);
}

}  // namespace

CKeyHook::CKeyHook() : m_nPlatform(PLATFORM_LOW_LEVEL) {}

int32_t CKeyHook::Install(void*)
{
    if (s_bInstalled) return KEYHOOK_E_FAIL;
    SetKeyFilter(LowLevelKeyboardProc);
    s_bInstalled = true;
    return KEYHOOK_S_OK;
}

int32_t CKeyHook::Remove()
{
    if (!s_bInstalled) return KEYHOOK_E_POINTER;
    SetKeyFilter(nullptr);
    s_bInstalled = false;
    return KEYHOOK_S_OK;
}

bool CKeyHook::IsSwallowed(int nVirtKey, bool bAltDown, bool bCtrlDown)
{
    if (nVirtKey == VK_LWIN || nVirtKey == VK_RWIN || nVirtKey == VK_APPS) return true;
    // Alt decides alone: Alt+F4 passes, whatever Ctrl is doing.
    if (bAltDown) return nVirtKey == VK_TAB || nVirtKey == VK_ESCAPE;
    return nVirtKey == VK_ESCAPE && bCtrlDown;
}
