#include "net/nethost.h"

#include <atomic>

static INetHost s_NullHost;
static std::atomic<INetHost*> s_pHost{&s_NullHost};

INetHost* GetNetHost() { return s_pHost.load(std::memory_order_acquire); }

void SetNetHost(INetHost* pHost) { s_pHost.store(pHost ? pHost : &s_NullHost, std::memory_order_release); }
