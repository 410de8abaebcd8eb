/*
 * Hands a finished request to the installed sink or, when there is none, to the network client; a
 * message that overflowed its buffer reaches neither and yields 0.
 */
#include "net/requestqueue.h"

#include "net/gameclient.h"
#include "net/loginroad.h"

namespace {
RequestSink s_pfnSink = nullptr;
}

void SetRequestSink(RequestSink pfnSink)
{
    s_pfnSink = pfnSink;
}

int QueueRequest(const CMsgBuilder& msg)
{
    if (!msg.Ok()) return 0;
    if (s_pfnSink) {
        s_pfnSink(msg.Data(), msg.Size());
        return 1;
    }
    return g_pNetClient ? g_pNetClient->PostPacket(msg.Data(), msg.Size()) : 0;
}

int QueueIdRequest(int16_t nCode, uint32_t dwId)
{
    CMsgBuilder msg(nCode, GetRequestId());
    msg.U32(dwId);
    return QueueRequest(msg);
}
