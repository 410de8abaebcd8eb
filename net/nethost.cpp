/*
 * Keeps the current host in an atomic pointer that falls back to a default object, so GetNetHost
 * never returns null and callers need no check.
 */
#include "net/nethost.h"

#include "net/gameclient.h"
#include "platform/window.h"

#include <atomic>

static INetHost s_NullHost;
static std::atomic<INetHost*> s_pHost{&s_NullHost};

INetHost* GetNetHost() { return s_pHost.load(std::memory_order_acquire); }

void SetNetHost(INetHost* pHost) { s_pHost.store(pHost ? pHost : &s_NullHost, std::memory_order_release); }

void INetHost::PostWindowMessage(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (g_pNetClient && g_pNetClient->GetWindow()) PostMessage(g_pNetClient->GetWindow(), nMsg, wParam, lParam);
}
