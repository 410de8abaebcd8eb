#pragma once
// The requests the client queued, taken off an unconnected game client's send pool: windows and
// senders run as in the game, and the test reads each payload byte for byte.

#include "net/gameclient.h"
#include "net/packet.h"
#include "tests/net/netbytes.h"

#include <vector>

class CSentRequests {
public:
    CSentRequests()
    {
        m_Client.GetSendPool().Create(64);
        m_pPrevious = g_pNetClient;
        g_pNetClient = &m_Client;
    }
    ~CSentRequests() { g_pNetClient = m_pPrevious; }
    CSentRequests(const CSentRequests&) = delete;
    CSentRequests& operator=(const CSentRequests&) = delete;

    // Every payload queued since the last call, oldest first.
    std::vector<Bytes> Take()
    {
        std::vector<Bytes> out;
        while (DT_CPacket* pPacket = m_Client.GetSendPool().PopQueued()) {
            int n = 0;
            const BYTE* p = pPacket->GetPayload(&n);
            out.emplace_back(p, p + n);
            m_Client.GetSendPool().Recycle(pPacket);
        }
        return out;
    }

private:
    DT_CGameClient m_Client;
    DT_CGameClient* m_pPrevious = nullptr;
};
