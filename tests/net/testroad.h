#pragma once
// The client side of an end-to-end run against the test server process: the handlers'
// surroundings, the server, a game client that keeps every payload it received, and the frame's
// pumps.

#include "net/characterdata.h"
#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "platform/bytereader.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "tests/net/testserverprocess.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CRecordingGameClient : public DT_CGameClient {
public:
    void OnReceivePacket(const BYTE* p, int n, int s1, int s2) override
    {
        m_received.emplace_back(p, p + n);
        DT_CGameClient::OnReceivePacket(p, n, s1, s2);
    }
    std::vector<Bytes> m_received;
};

// The own character's values alone, installed for its lifetime: for runs that watch only what the
// server says about them (declare it before the Road, so the road closes first).
class COwnValuesWorld : public IOwnCharacterWorld {
public:
    COwnValuesWorld() { SetOwnCharacterWorld(this); }
    ~COwnValuesWorld() override { SetOwnCharacterWorld(nullptr); }
    std::unique_ptr<OwnCharacterValues> m_pValues;
    OwnCharacterValues* Values() override { return m_pValues.get(); }
    uint32_t OwnPlayerId() override { return 5001; }
    bool CreateOwnPlayer(uint32_t, int, int, int, const char*) override
    {
        m_pValues = std::make_unique<OwnCharacterValues>();
        return true;
    }
};

inline std::string Hex(const Bytes& b)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) s += {d[c >> 4], d[c & 15]};
    return s;
}

// The client of one run: the handlers' surroundings, the server process and the frame's pumps.
struct Road {
    CTestNetHost host;
    CTestServerProcess server;
    CRecordingGameClient client;
    int nReconnects = 0;

    explicit Road(std::vector<std::string> args, const char* pszPassword = "secret1") : server(std::move(args))
    {
        g_pNetClient = &client;
        client.Start(host.Window());
        host.m_nLoginPort = server.LoginPort();
        host.m_nWorldPort = server.WorldPort();
        host.AddServer("127.0.0.1");
        host.Account().SetPassword(pszPassword);
    }
    ~Road()
    {
        client.Close();
        g_pNetClient = nullptr;
    }
    // One frame as the loop runs it: window messages, the receive drain, the send pump.
    void Frame()
    {
        PostedMessage m{};
        while (host.WaitPosted(m, 0)) {
            if (m.nMsg == WM_SOCKET_NOTIFY) client.OnSocketEvent(m.wParam, m.lParam);
            if (m.nMsg == WM_RECONNECT) ++nReconnects;
        }
        client.ProcessReceived();
        client.FlushSend();
    }
    bool RunUntil(const std::function<bool()>& done, int ms = 6000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool Received(int16_t code)
    {
        for (const Bytes& p : client.m_received)
            if (p.size() >= 4 && int16_t(p[2] | p[3] << 8) == code) return true;
        return false;
    }
    // What the server logged as received: "<role> <name> <hex>", in order.
    std::vector<std::string> Requests()
    {
        std::vector<std::string> out;
        for (const std::string& l : server.Lines()) {
            if (l.rfind("RECV ", 0) != 0) continue;
            char role[16], name[64], status[8];
            if (std::sscanf(l.c_str(), "RECV %15s %63s %7s", role, name, status) != 3) continue;
            out.push_back(std::string(role) + " " + name + " " + status + " " + l.substr(l.rfind(' ') + 1));
        }
        return out;
    }
    // The character list's own handler fills the slots; here the road does it from the payloads
    // received. False for a slot the list cannot hold.
    bool ReadCharacterList()
    {
        CAccountInfo& account = host.Account();
        for (const Bytes& p : client.m_received) {
            if (p.size() < 4 || int16_t(p[2] | p[3] << 8) != TSMSG_CHARACTER_LIST) continue;
            CByteReader r(p.data(), p.size());
            r.Seek(14);
            const int n = r.U8();
            for (int i = 0; i < n; ++i) {
                CharacterSlot slot{};
                if (!ReadCharacterSlot(r, slot) || slot.bySlot >= ACCOUNT_SLOT_COUNT) return false;
                account.m_aSlots[slot.bySlot] = slot;
            }
        }
        return true;
    }
    // The whole road with the first character: log-in, character list, selection and the join.
    bool RunToJoin()
    {
        if (!server.Ok() || ConnectToLoginServer() != 1) return false;
        if (!RunUntil([&] { return host.Config().m_bVersionAccepted == 1; }) || SendLoginMsg() != 1) return false;
        if (!RunUntil([&] { return Received(TSMSG_JOIN_INFO); })) return false;
        CAccountInfo& account = host.Account();
        if (!ReadCharacterList()) return false;
        account.m_bySelectedSlot = 1;
        if (SendSelectCharacterMsg() != 1 || !RunUntil([&] { return account.m_bReady == 1; })) return false;
        return JoinGame() == 1 && RunUntil([&] { return Logged("JOINED "); });
    }
    bool Logged(const std::string& prefix)
    {
        for (const std::string& l : server.Lines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

