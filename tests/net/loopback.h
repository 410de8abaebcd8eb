#pragma once
// A loopback peer for the socket tests (a listener on 127.0.0.1 that accepts one client and reads
// or writes raw bytes) and a helper that connects the game client to it through the connect notice.

#include "net/gameclient.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

class CLoopbackPeer {
public:
    // A receive buffer set here holds from the handshake on, so the window never grows past it.
    explicit CLoopbackPeer(int nReceiveBuffer = 0)
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (nReceiveBuffer) setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &nReceiveBuffer, sizeof(nReceiveBuffer));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        listen(m_listen, 4);
        socklen_t len = sizeof(sa);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    ~CLoopbackPeer()
    {
        CloseClient();
        if (m_listen >= 0) close(m_listen);
    }
    int Port() const { return m_port; }
    bool Accept(int ms = 3000)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return false;
        m_client = accept(m_listen, nullptr, nullptr);
        return m_client >= 0;
    }
    bool Send(const Bytes& b) { return write(m_client, b.data(), b.size()) == ssize_t(b.size()); }
    // Reads exactly n bytes (or fewer when the time is up).
    Bytes Read(size_t n, int ms = 3000)
    {
        Bytes out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < n) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     until - std::chrono::steady_clock::now()).count());
            pollfd p{m_client, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) != 1) break;
            uint8_t buf[65536];
            const ssize_t got = read(m_client, buf, std::min(sizeof(buf), n - out.size()));
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    // Whatever arrives within ms.
    Bytes ReadAvailable(int ms) { return Read(1 << 20, ms); }
    void CloseClient()
    {
        if (m_client >= 0) close(m_client);
        m_client = -1;
    }
    void Reset()  // an abortive close
    {
        linger lg{1, 0};
        setsockopt(m_client, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
        CloseClient();
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

// Delivers the next posted connect notice to the client, as the window procedure does.
inline bool DeliverConnectNotice(CTestNetHost& host, DT_CClientIOCPEx& client, int* pResult = nullptr)
{
    PostedMessage m{};
    if (!host.WaitPosted(m) || m.nMsg != WM_SOCKET_NOTIFY) return false;
    const int r = client.OnSocketEvent(m.wParam, m.lParam);
    if (pResult) *pResult = r;
    return true;
}

// A started game client (of class TClient) installed as g_pNetClient, connected to a loopback peer.
template <class TClient> struct BasicConnectedClient {
    CTestNetHost host;
    CLoopbackPeer peer;
    TClient client;
    bool ok = false;
    explicit BasicConnectedClient(int nPeerReceiveBuffer = 0) : peer(nPeerReceiveBuffer)
    {
        g_pNetClient = &client;
        client.Start(host.Window());
        ok = client.Connect("127.0.0.1", peer.Port()) && DeliverConnectNotice(host, client) && peer.Accept() &&
             client.IsConnected();
    }
    ~BasicConnectedClient()
    {
        client.Close();
        g_pNetClient = nullptr;
    }
    // Runs receive drains until the condition holds (the I/O thread needs a moment).
    template <class F> bool DrainUntil(F done, int ms = 3000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            client.ProcessReceived();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};
using ConnectedClient = BasicConnectedClient<DT_CGameClient>;
