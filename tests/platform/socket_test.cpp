/*
 * Runs the Winsock-style socket calls against plain POSIX sockets on loopback and checks return
 * values, error codes, notices and overlapped completions. CListener plays the server and
 * SocketTest supplies the window that connect notices are posted to, so a typical test goes
 * MakeGameSocket, WSAConnect, WaitNotice, Accept, which Connected bundles. Receive tests hand the
 * connected socket to CIoThread, whose completion routine runs inside its alertable wait and
 * records results under a mutex while the test thread waits on a condition variable. Send tests
 * fill the connection until a send stays pending, then read at the server end to see what arrives.
 */
#include "platform/socket.h"

#include "platform/sync.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// WSAAsyncSelect is asked to post this message and WaitNotice filters on it, so both must use the
// same value.
constexpr UINT kNoticeMsg = 0x464;
using Clock = std::chrono::steady_clock;

// Gives the test window default handling. Notices don't pass through here: WaitNotice takes them
// straight from the queue and nothing dispatches them.
LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A plain listening socket on 127.0.0.1 standing in for the server.
class CListener {
public:
    // Binds with port 0, so the kernel picks a free port and tests don't compete for a fixed one.
    // Port() then tells clients where to connect. A nonzero receiveBuffer shrinks the server's
    // receive window, which makes a client's sends back up sooner.
    explicit CListener(int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before listen, because accepted connections take their buffer size from the
        // listening socket. Set later, it could miss a connection whose handshake is already done.
        if (receiveBuffer) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(m_fd, 4);
        // bind was given port 0, so the real port has to be read back from the kernel. It comes in
        // network byte order, hence the ntohs.
        socklen_t len = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_nPort = ntohs(a.sin_port);
    }
    ~CListener()
    {
        // Covers the listening descriptor alone. Connections returned by Accept belong to the
        // caller.
        if (m_fd >= 0) ::close(m_fd);
    }
    // The accepted connection, or -1 after 5 s.
    int Accept() const
    {
        // accept4 on a blocking socket would hang the test if no client came, so poll puts a limit
        // on the wait first. A poll error gives -1 as well.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    uint16_t Port() const { return m_nPort; }
    // Stops listening early, so that a connect to the port is refused. Setting -1 keeps the
    // destructor from closing a descriptor number that may since have been given to something
    // else.
    void Close()
    {
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    uint16_t m_nPort = 0;
};

// Address of the given port on 127.0.0.1. The port is passed in host order, as CListener::Port()
// returns it, and swapped here.
sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    a.sin_port = htons(port);
    return a;
}

// Everything the server side reads until the client closes (or 10 s pass); the close is reported as
// orderly (true) or reset.
std::string ReadAll(int fd, bool* orderly)
{
    std::string got;
    char buf[65536];
    *orderly = false;
    // The wait is cut into 100 ms polls so that the deadline is looked at even when the peer stays
    // silent. Running out of time leaves *orderly false, the same as a reset, and returns the
    // bytes read so far.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        // Zero bytes from recv is the peer's FIN, the one case that counts as orderly.
        if (n == 0) {
            *orderly = true;
            break;
        }
        // A reset shows up as a recv error. Bytes collected before it are still returned.
        if (n < 0) break;
        got.append(buf, size_t(n));
    }
    return got;
}

// The game's I/O thread: waits on start-receive, stop and its posted receive; a completion posts
// the next receive; a peer close closes the socket, so the next post fails and the thread ends.
class CIoThread {
public:
    // Takes the socket but not its ownership: the destructor doesn't close it. It is closed either
    // by Routine when the peer closes or by the test itself.
    explicit CIoThread(SOCKET s) : m_socket(s)
    {
        // Both events are manual-reset and start unsignalled, so Run has to reset them itself
        // after waking on them.
        m_hStart = CreateEvent(TRUE, FALSE);
        m_hStop = CreateEvent(TRUE, FALSE);
        // With a completion routine given, Winsock leaves hEvent alone, which frees it to carry
        // the object pointer. Routine is static and gets its object back from here.
        m_overlapped.hEvent = reinterpret_cast<HANDLE>(this);
        // Has to come last: Run begins at once and uses the events and the overlapped structure
        // set up above.
        m_hThread = CreateThread([this] { Run(); });
    }
    ~CIoThread()
    {
        // Harmless if the thread has already ended. Otherwise it gets Run out of its wait, and the
        // thread should be over before the handles are closed and the members it uses are
        // destroyed.
        SetEvent(m_hStop);
        WaitForSingleObject(m_hThread, 5000);
        CloseHandle(m_hThread);
        CloseHandle(m_hStart);
        CloseHandle(m_hStop);
    }
    // Has the I/O thread post the first receive. The post can't be made from the calling thread,
    // since the completion routine runs on the thread that posted.
    void Start() { SetEvent(m_hStart); }
    void Stop() { SetEvent(m_hStop); }
    HANDLE Thread() const { return m_hThread; }

    // Waits until `n` data completions have come (5 s at most).
    bool WaitChunks(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate is checked before sleeping, so a chunk that arrived before this call
        // counts too. It returns false if 5 s pass with fewer than n chunks.
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_chunks.size() >= n; });
    }
    // Waits until the thread has posted `n` receives (5 s at most).
    bool WaitPosts(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_nPosts >= n; });
    }
    // True once Run has left its loop, whatever the cause: a stop, a failed post or a failed wait.
    // Gives up after 5 s.
    bool WaitEnded()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_bEnded; });
    }
    // Returns a copy made under the lock, so the caller can compare it while the I/O thread goes
    // on adding chunks.
    std::vector<std::string> Chunks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_chunks;
    }
    std::vector<DWORD> Closes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_closes;
    }
    // Takes no lock, so read it after WaitEnded has returned true. The thread writes the value no
    // more from then on.
    int LastPostError() const { return m_nPostError; }
    bool CompletionsOnIoThread() const { return !m_bForeignCompletion; }

private:
    // Completion routine, run by the alertable wait in Run. It sorts the result into a peer close
    // or a data chunk and wakes the waiting test. It doesn't post the next receive itself: Run
    // does so when the wait returns WSA_WAIT_IO_COMPLETION.
    static void Routine(DWORD error, DWORD bytes, WSAOVERLAPPED* ov, DWORD)
    {
        auto* self = reinterpret_cast<CIoThread*>(ov->hEvent);
        // m_ioThread is set before the first post, so it is valid whenever a completion comes. The
        // flag stays true after one foreign completion.
        if (std::this_thread::get_id() != self->m_ioThread) self->m_bForeignCompletion = true;
        std::lock_guard<std::mutex> lock(self->m_lock);
        // Zero bytes with no error is an orderly close, zero bytes with WSAECONNRESET a reset.
        // Other results go to the chunks, even an error with 0 bytes, which adds an empty chunk
        // and so makes the chunk comparisons fail.
        if (bytes == 0 && (error == 0 || error == DWORD(WSAECONNRESET))) {
            self->m_closes.push_back(error);
            // Closing here is what ends the thread: Run still calls Post after this completion,
            // and the post fails on the closed socket.
            closesocket(self->m_socket);
        } else {
            // Copied now, because the next Post hands the same buffer to the next receive.
            self->m_chunks.emplace_back(self->m_buffer.data(), bytes);
        }
        self->m_changed.notify_all();
    }
    // Posts one receive into the shared buffer and records the outcome. It returns false when the
    // receive was not accepted, which tells Run to end. At most one may be outstanding, since
    // m_overlapped and m_buffer are reused for each.
    bool Post()
    {
        WSABUF wb{uint32_t(m_buffer.size()), m_buffer.data()};
        DWORD received = 0, flags = 0;
        int rc = WSARecv(m_socket, &wb, 1, &received, &flags, &m_overlapped, Routine);
        // Taken after WSARecv and not around it, as Routine locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_lock);
        m_nPostError = rc == 0 ? 0 : WSAGetLastError();
        // WSA_IO_PENDING is the normal answer: the receive is accepted and Routine will report it.
        // Other errors mean that no completion will follow.
        if (rc != 0 && m_nPostError != WSA_IO_PENDING) return false;
        ++m_nPosts;
        m_changed.notify_all();
        return true;
    }
    void Run()
    {
        m_ioThread = std::this_thread::get_id();
        HANDLE events[2] = {m_hStart, m_hStop};
        for (;;) {
            // The final TRUE makes the wait alertable, which lets Routine run on this thread.
            // Without it receives would be posted but their completions never delivered here.
            DWORD r = WSAWaitForMultipleEvents(2, events, FALSE, WSA_INFINITE, TRUE);
            if (r == WSA_WAIT_IO_COMPLETION) {
                // Reached after a data chunk and after a close alike. After a close the socket is
                // gone, so this post fails and the loop ends.
                if (!Post()) break;
            } else if (r == WSA_WAIT_EVENT_0) {
                // The event is manual-reset. Left set, it would wake the next wait at once and
                // lead to a second post while the first is pending; that is refused, and Run would
                // take the refusal as its end.
                ResetEvent(m_hStart);
                if (!Post()) break;
            } else if (r == WSA_WAIT_EVENT_0 + 1) {
                ResetEvent(m_hStop);
                break;
            } else {
                break;
            }
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock and announced, so that WaitEnded can't miss it between checking the
        // flag and going to sleep.
        m_bEnded = true;
        m_changed.notify_all();
    }

    SOCKET m_socket;
    HANDLE m_hStart, m_hStop, m_hThread;
    WSAOVERLAPPED m_overlapped{};
    // Allocated once and never resized, so the pointer given to WSARecv stays valid while a
    // receive is pending.
    std::vector<char> m_buffer = std::vector<char>(39999);
    std::thread::id m_ioThread;
    std::atomic<bool> m_bForeignCompletion{false};
    int m_nPostError = 0;
    int m_nPosts = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_chunks;
    std::vector<DWORD> m_closes;
    bool m_bEnded = false;
};

// Gives each test a window to receive notices and a started socket layer, and takes both down
// afterwards. The helpers hold the steps that come before the behaviour being tested.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, TestProc, "QuelmarSocketTest", nullptr};
        RegisterClassEx(&wc);
        m_hWnd = CreateWindowEx(0, "QuelmarSocketTest", "", WS_POPUP, 0, 0, 1024, 768, nullptr, 0, nullptr);
        // A failed ASSERT here skips the test body, which would otherwise ask for notices on a
        // null window.
        ASSERT_NE(m_hWnd, nullptr);
        WSADATA data{};
        // Version 2.2, one number per byte. The layer must report the same version as granted.
        ASSERT_EQ(WSAStartup(0x0202, &data), 0);
        EXPECT_EQ(data.wVersion, 0x0202);
    }
    void TearDown() override
    {
        DestroyWindow(m_hWnd);
        WSACleanup();
    }

    // The game's socket: linger on with 1000 s, Nagle on, the connect notice asked for.
    SOCKET MakeGameSocket()
    {
        SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED);
        // The helpers return a value, and gtest's ASSERT macros work only in void functions. They
        // use EXPECT instead, so a failure is recorded and the test runs on.
        EXPECT_NE(s, INVALID_SOCKET);
        EXPECT_EQ(SetSocketLinger(s, TRUE, 1000), 0);
        EXPECT_EQ(SetSocketNoDelay(s, FALSE), 0);
        EXPECT_EQ(WSAAsyncSelect(s, m_hWnd, kNoticeMsg, FD_CONNECT), 0);
        return s;
    }
    // Connects and waits for the successful notice; the server's end comes back in *server.
    SOCKET Connected(CListener& listener, int* server)
    {
        SOCKET s = MakeGameSocket();
        sockaddr_in a = Loopback(listener.Port());
        int rc = WSAConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        // Either answer is fine for a connect that will succeed. The notice, not this return
        // value, tells how it ended.
        EXPECT_TRUE(rc == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
        MSG msg{};
        // The notice can come before Accept is called, since the kernel completes the handshake
        // for a connection waiting in the listen backlog.
        EXPECT_TRUE(WaitNotice(&msg));
        EXPECT_EQ(WSAGETSELECTERROR(msg.lParam), 0);
        *server = listener.Accept();
        EXPECT_GE(*server, 0);
        EXPECT_EQ(WSAAsyncSelect(s, m_hWnd, 0, 0), 0);
        return s;
    }
    // The next connect notice, within `ms`.
    bool WaitNotice(MSG* msg, int ms = 5000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        do {
            // Using kNoticeMsg as both ends of the filter leaves other window messages in the
            // queue. The do-while looks at least once even when `ms` is 0.
            if (PeekMessage(msg, m_hWnd, kNoticeMsg, kNoticeMsg, PM_REMOVE)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (Clock::now() < deadline);
        return false;
    }

    HWND m_hWnd = nullptr;
};

TEST_F(SocketTest, ConnectNoticeCarriesTheSocketAndFdConnect)
{
    CListener listener;
    SOCKET s = MakeGameSocket();
    // Both start as the opposite of what is expected, so a getter that wrote nothing would be
    // caught.
    BOOL noDelay = TRUE, on = FALSE;
    int seconds = 0;
    ASSERT_EQ(GetSocketNoDelay(s, &noDelay), 0);
    EXPECT_FALSE(noDelay);
    ASSERT_EQ(GetSocketLinger(s, &on, &seconds), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(seconds, 1000);
    sockaddr_in a = Loopback(listener.Port());
    int rc = WSAConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ASSERT_TRUE(rc == 0 || WSAGetLastError() == WSAEWOULDBLOCK) << WSAGetLastError();
    MSG msg{};
    ASSERT_TRUE(WaitNotice(&msg));
    EXPECT_EQ(msg.hwnd, m_hWnd);
    // wParam names the socket; lParam holds the event in its low word and the error in its high
    // word, which the two macros take apart.
    EXPECT_EQ(SOCKET(msg.wParam), s);
    EXPECT_EQ(WSAGETSELECTEVENT(msg.lParam), FD_CONNECT);
    EXPECT_EQ(WSAGETSELECTERROR(msg.lParam), 0);
    EXPECT_GE(listener.Accept(), 0);
    EXPECT_EQ(WSAAsyncSelect(s, m_hWnd, 0, 0), 0);  // cancel: the game's "release the notices"
    EXPECT_FALSE(WaitNotice(&msg, 100)) << "one notice per connect";
    ASSERT_EQ(SetSocketNoDelay(s, TRUE), 0);
    GetSocketNoDelay(s, &noDelay);
    EXPECT_TRUE(noDelay);
    // A second connect on a connected socket is refused.
    EXPECT_EQ(WSAConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEISCONN);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(SocketTest, RefusedConnectIsReportedOnceByTheNotice)
{
    CListener gone;
    // Read before Close, which leaves a port number that was valid a moment ago but has no
    // listener.
    const uint16_t port = gone.Port();
    gone.Close();  // nothing listens there now
    SOCKET s = MakeGameSocket();
    sockaddr_in a = Loopback(port);
    int rc = WSAConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // Loopback may refuse at once; the game still learns it from the notice.
    ASSERT_EQ(rc, SOCKET_ERROR);
    // Even an immediate refusal must look like a connect in progress here. The caller then has one
    // place to learn of the failure, the notice checked below.
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    MSG msg{};
    ASSERT_TRUE(WaitNotice(&msg));
    EXPECT_EQ(SOCKET(msg.wParam), s);
    EXPECT_EQ(WSAGETSELECTEVENT(msg.lParam), FD_CONNECT);
    EXPECT_EQ(WSAGETSELECTERROR(msg.lParam), WSAECONNREFUSED);
    // A refusal could be noticed both at the connect call and later by whatever watches the
    // socket; it must still give a single notice.
    EXPECT_FALSE(WaitNotice(&msg, 200));
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(SocketTest, CancelledNoticeIsNeverPosted)
{
    CListener listener;
    SOCKET s = MakeGameSocket();
    // Cancelled before the connect, so there is no moment in which a notice could be posted
    // legitimately.
    ASSERT_EQ(WSAAsyncSelect(s, m_hWnd, 0, 0), 0);
    sockaddr_in a = Loopback(listener.Port());
    WSAConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // Proves that the connection was really made, so the silence below comes from the cancel and
    // not from a failed connect.
    EXPECT_GE(listener.Accept(), 0);
    MSG msg{};
    EXPECT_FALSE(WaitNotice(&msg, 200));
    closesocket(s);
}

TEST_F(SocketTest, OneFrameSplitOverSeveralReceivesArrivesWholeOnTheIoThread)
{
    CListener listener;
    int server = -1;
    SOCKET s = Connected(listener, &server);
    CIoThread io(s);
    io.Start();
    // A frame: '#', the length, the payload; sent in three parts, each after the last has arrived.
    std::string frame = "#";
    // The count covers the whole frame: 1 byte for '#', 4 for the length itself and 2000 of
    // payload, 2005 in all.
    const uint32_t length = 5 + 2000;
    frame.append(reinterpret_cast<const char*>(&length), 4);
    for (int i = 0; i < 2000; ++i) frame.push_back(char('a' + i % 26));
    // Cuts of 3, 1000 and 1002 bytes. The first ends inside the length field, so the receiver sees
    // a frame whose length isn't complete yet.
    const std::string parts[] = {frame.substr(0, 3), frame.substr(3, 1000), frame.substr(1003)};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(::send(server, parts[i].data(), parts[i].size(), 0), ssize_t(parts[i].size()));
        // Waiting before the next send keeps TCP from merging two parts into one receive, which
        // would break the one-chunk-per-part comparison.
        ASSERT_TRUE(io.WaitChunks(i + 1)) << "part " << i;
    }
    auto chunks = io.Chunks();
    ASSERT_EQ(chunks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(chunks[i], parts[i]);
    EXPECT_TRUE(io.CompletionsOnIoThread());
    // Exactly one receive outstanding: a second post is refused while the thread's is pending.
    ASSERT_TRUE(io.WaitPosts(4));
    WSABUF wb{16, nullptr};
    char other[16];
    wb.buf = other;
    WSAOVERLAPPED ov{};
    DWORD got = 0, flags = 0;
    EXPECT_EQ(WSARecv(s, &wb, 1, &got, &flags, &ov, [](DWORD, DWORD, WSAOVERLAPPED*, DWORD) {}), SOCKET_ERROR);
    // The refusal must come at once, leaving the pending receive untouched; the close below still
    // has to reach it to end the thread.
    EXPECT_EQ(WSAGetLastError(), WSAEINPROGRESS);
    ::close(server);
    ASSERT_TRUE(io.WaitEnded());
}

// The peer's orderly close and its reset each reach the routine once; the routine's close makes
// the next post fail (WSAENOTSOCK), which ends the thread.
TEST_F(SocketTest, PeerCloseIsSeenOnceAndEndsTheIoThread)
{
    struct Case {
        const char* name;
        bool reset;
        DWORD error;
    } cases[] = {{"orderly close", false, 0}, {"reset", true, DWORD(WSAECONNRESET)}};
    for (const Case& c : cases) {
        CListener listener;
        int server = -1;
        SOCKET s = Connected(listener, &server);
        CIoThread io(s);
        io.Start();
        ASSERT_EQ(::send(server, "hello", 5, 0), 5);
        ASSERT_TRUE(io.WaitChunks(1)) << c.name;
        if (c.reset) {
            // Linger on with a time of 0 makes close send a reset instead of the normal FIN.
            linger abortive{1, 0};
            setsockopt(server, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
        }
        ::close(server);
        ASSERT_TRUE(io.WaitEnded()) << c.name;
        // Comparing with a one-element list checks the kind of close and also that it was reported
        // once.
        EXPECT_EQ(io.Closes(), std::vector<DWORD>{c.error}) << c.name;
        EXPECT_EQ(io.LastPostError(), WSAENOTSOCK) << c.name;
        // The close must not show up as an extra empty chunk, nor lose the data received before
        // it.
        EXPECT_EQ(io.Chunks(), std::vector<std::string>{"hello"}) << c.name;
    }
}

TEST_F(SocketTest, StopEventEndsTheIoThreadWithin3000ms)
{
    CListener listener;
    int server = -1;
    SOCKET s = Connected(listener, &server);
    CIoThread io(s);
    io.Start();
    ASSERT_EQ(::send(server, "x", 1, 0), 1);
    ASSERT_TRUE(io.WaitChunks(1));  // a receive is posted again and pending now
    io.Stop();
    // The pending receive must not hold the thread back: the stop event alone has to end its wait.
    EXPECT_EQ(WaitForSingleObject(io.Thread(), 3000), WAIT_OBJECT_0);
    // Closing after the thread ended drops its posted receive; the server sees an orderly end.
    EXPECT_EQ(closesocket(s), 0);
    bool orderly = false;
    // The client has read the one byte sent to it. That matters for an orderly end, since closing
    // a TCP socket with unread data makes the kernel send a reset.
    EXPECT_EQ(ReadAll(server, &orderly), "");
    EXPECT_TRUE(orderly);
    ::close(server);
}

// Frames of 30000 bytes, each numbered in every byte, so the server can check order.
std::vector<char> NumberedFrame(int n)
{
    // Fill bytes run from 'A' to 'A' + 49 and then repeat, so frame 50 looks like frame 0.
    // Neighbouring frames always differ, and '?' is outside the range, so a spoiled buffer can be
    // told from a real frame.
    return std::vector<char>(30000, char('A' + n % 50));
}

TEST_F(SocketTest, SendStaysInFlightWhileThePeerStopsReadingThenDrainsInOrder)
{
    CListener listener(4096);  // a small receive buffer on the server's side
    int server = -1;
    SOCKET s = Connected(listener, &server);
    WSAOVERLAPPED ov{};
    std::vector<std::vector<char>> frames;
    DWORD sent = 0;
    int n = 0;
    // The peer reads nothing: sooner or later a send does not fit and stays in flight.
    for (; n < 4000; ++n) {
        frames.push_back(NumberedFrame(n));
        WSABUF wb{uint32_t(frames.back().size()), frames.back().data()};
        sent = 0;
        // The same structure serves each send that completes at once. The loop stops at the first
        // pending one, so ov still describes that send when it is queried below.
        int rc = WSASend(s, &wb, 1, &sent, 0, &ov, nullptr);
        if (rc == SOCKET_ERROR) {
            ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING);
            break;
        }
        EXPECT_EQ(sent, 30000u);
    }
    // The limit of 4000 frames is 120,000,000 bytes, far more than the small receive buffer and
    // the send side should take in.
    ASSERT_LT(n, 4000) << "no send ever stayed in flight";
    DWORD bytes = 0, flags = 0;
    EXPECT_FALSE(WSAGetOverlappedResult(s, &ov, &bytes, FALSE, &flags));
    // Asked without waiting, a send still in flight gives FALSE and this code, which means "not
    // yet" and not a failure.
    EXPECT_EQ(WSAGetLastError(), WSA_IO_INCOMPLETE);
    // One more behind it, with its own structure: it must not overtake.
    WSAOVERLAPPED ov2{};
    frames.push_back(NumberedFrame(n + 1));
    WSABUF wb2{uint32_t(frames.back().size()), frames.back().data()};
    EXPECT_EQ(WSASend(s, &wb2, 1, &sent, 0, &ov2, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSA_IO_PENDING);
    // The caller's buffers are free again at once: spoil them.
    for (auto& f : frames) std::fill(f.begin(), f.end(), '?');

    // The server reads again: everything arrives, in order.
    std::string got;
    std::vector<char> buf(65536);
    // Frames 0 to n + 1 were sent. If send 40 was the first to stay pending, that makes 42 frames
    // or 1,260,000 bytes.
    const size_t expected = size_t(n + 2) * 30000;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (got.size() < expected && Clock::now() < deadline) {
        ssize_t r = ::recv(server, buf.data(), buf.size(), 0);
        if (r <= 0) break;
        got.append(buf.data(), size_t(r));
    }
    ASSERT_EQ(got.size(), expected);
    for (int i = 0; i <= n + 1; ++i)
        ASSERT_EQ(got[size_t(i) * 30000], i == n + 1 ? char('A' + (n + 1) % 50) : char('A' + i % 50)) << "frame " << i;
    // TRUE waits for the send to be marked complete, which may come slightly after the server has
    // read its bytes.
    EXPECT_TRUE(WSAGetOverlappedResult(s, &ov, &bytes, TRUE, &flags));
    EXPECT_EQ(bytes, 30000u);
    EXPECT_TRUE(WSAGetOverlappedResult(s, &ov2, &bytes, FALSE, &flags));
    EXPECT_EQ(bytes, 30000u);
    closesocket(s);
    ::close(server);
}

// Close returns at once whatever the linger time. With linger on the sends in flight still go out,
// whole and in order; with linger off they are dropped. The end is orderly either way.
TEST_F(SocketTest, CloseNeverWaitsAndLingerDeliversWhatIsInFlight)
{
    struct Case {
        const char* name;
        BOOL linger;
        bool delivered;
    } cases[] = {{"linger 1000 s", TRUE, true}, {"no linger", FALSE, false}};
    for (const Case& c : cases) {
        CListener listener(4096);
        int server = -1;
        SOCKET s = Connected(listener, &server);
        // Replaces the linger setting that MakeGameSocket made, which is the same as the first
        // case but not the second.
        ASSERT_EQ(SetSocketLinger(s, c.linger, c.linger ? 1000 : 0), 0);
        WSAOVERLAPPED ov{};
        std::vector<char> frame = NumberedFrame(1);
        WSABUF wb{uint32_t(frame.size()), frame.data()};
        DWORD sent = 0;
        size_t frames = 0;
        while (frames < 4000) {
            // Counted before the send, so the frame that stays pending is included in the expected
            // total.
            ++frames;
            if (WSASend(s, &wb, 1, &sent, 0, &ov, nullptr) == SOCKET_ERROR) break;
        }
        ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING) << c.name;
        const auto before = Clock::now();
        EXPECT_EQ(closesocket(s), 0);
        // The bound is far below the 1000 s linger time, and the server has read nothing yet, so a
        // close that waited for delivery would exceed it.
        EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500)) << c.name;
        DWORD bytes = 0, flags = 0;
        EXPECT_FALSE(WSAGetOverlappedResult(s, &ov, &bytes, FALSE, &flags));
        // After the close the socket value is unknown, so the query reports that and no longer
        // WSA_IO_INCOMPLETE.
        EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
        bool orderly = false;
        std::string got = ReadAll(server, &orderly);
        EXPECT_TRUE(orderly) << c.name;
        // With linger on, the total includes the frame pending at the close. With it off, what the
        // kernel had already taken may still arrive, so the check asks for less than the total and
        // not for nothing.
        if (c.delivered) EXPECT_EQ(got.size(), frames * 30000) << c.name;
        else EXPECT_LT(got.size(), frames * 30000) << c.name;
        // Each byte sent was 'B', the fill of frame 1, so anything else would be damage in
        // transit.
        EXPECT_EQ(got.find_first_not_of(char('A' + 1)), std::string::npos) << c.name;
        ::close(server);
    }
}

TEST_F(SocketTest, SocketValuesNeverCollideWithDescriptorZeroOrClosedSockets)
{
    // With descriptor 0 free, the kernel hands it to the next socket; the game's value is not 0.
    int savedStdin = ::dup(0);
    ::close(0);
    SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_NE(s, 0);
    EXPECT_GT(s, 0);
    EXPECT_EQ(INVALID_SOCKET, -1);
    EXPECT_EQ(closesocket(s), 0);
    // A closed socket's value names nothing, even after new sockets are made.
    SOCKET next = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
    // The kernel reuses the lowest free descriptor number, so raw descriptors could repeat here.
    // The layer's values must not, or a stale value would act on a stranger's socket.
    EXPECT_NE(next, s);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    char byte = 0;
    WSABUF wb{1, &byte};
    WSAOVERLAPPED ov{};
    DWORD n = 0, flags = 0;
    EXPECT_EQ(WSASend(s, &wb, 1, &n, 0, &ov, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSARecv(INVALID_SOCKET, &wb, 1, &n, &flags, &ov, [](DWORD, DWORD, WSAOVERLAPPED*, DWORD) {}),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    // Zero is refused like a closed socket, so a zeroed SOCKET field can't reach a real
    // descriptor.
    EXPECT_EQ(SetSocketLinger(0, TRUE, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAAsyncSelect(0, m_hWnd, kNoticeMsg, FD_CONNECT), SOCKET_ERROR);
    closesocket(next);
}

TEST_F(SocketTest, CallsOutsideWhatTheLayerSupportsAreRefused)
{
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer. INVALID_SOCKET and
        // SOCKET_ERROR are both -1, so calls that return a socket and calls that return a status
        // share one check.
        int (*call)(HWND);
        int error;
    } cases[] = {
        {"UDP", [](HWND) { return int(WSASocketA(AF_INET, SOCK_DGRAM, 0, nullptr, 0, 0)); }, WSAESOCKTNOSUPPORT},
        {"IPv6", [](HWND) { return int(WSASocketA(AF_INET6, SOCK_STREAM, 0, nullptr, 0, 0)); }, WSAEAFNOSUPPORT},
        {"read notice",
         [](HWND w) {
             SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
             int rc = WSAAsyncSelect(s, w, kNoticeMsg, FD_CONNECT | FD_READ);
             // Saved before closesocket and put back after it, because the loop reads the last
             // error once the lambda has returned and the close may change it.
             int e = WSAGetLastError();
             closesocket(s);
             WSASetLastError(e);
             return rc;
         },
         WSAEINVAL},
        {"short address",
         [](HWND) {
             SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
             sockaddr_in a = Loopback(1);
             // Four bytes are fewer than a sockaddr_in holds, so the call must fail on the length.
             // Port 1 is just a filler.
             int rc = WSAConnect(s, reinterpret_cast<sockaddr*>(&a), 4);
             int e = WSAGetLastError();
             closesocket(s);
             WSASetLastError(e);
             return rc;
         },
         WSAEFAULT},
        {"send without overlapped",
         [](HWND) {
             SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
             char b = 0;
             WSABUF wb{1, &b};
             DWORD n = 0;
             int rc = WSASend(s, &wb, 1, &n, 0, nullptr, nullptr);
             int e = WSAGetLastError();
             closesocket(s);
             WSASetLastError(e);
             return rc;
         },
         WSAEINVAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(m_hWnd), SOCKET_ERROR) << c.name;
        EXPECT_EQ(WSAGetLastError(), c.error) << c.name;
    }
    WSADATA data{};
    EXPECT_EQ(WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);  // granted as asked, so the game's 2.2 check fails
    // A version above the highest supported is not an error: 3.3 is asked for and 2.2 is granted.
    EXPECT_EQ(WSAStartup(0x0303, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0202);
}

// A receive into no room (a caller whose buffer is full) completes as on Windows: with 0 bytes and
// no error once bytes wait, which reads like the peer's close, so callers must not post one. The
// bytes stay for the next receive.
TEST_F(SocketTest, ZeroLengthReceiveCompletesOnlyWhenBytesWaitAndLeavesThem)
{
    CListener listener;
    int server = -1;
    SOCKET s = Connected(listener, &server);
    // Never signalled. It gives the wait something to wait on, so a return can only mean a
    // completion or a timeout.
    HANDLE never = CreateEvent(TRUE, FALSE);
    struct Outcome {
        int calls = 0;
        // 99 is a value no expected result has, so the zeros checked later must have been written
        // by the routine.
        DWORD error = 99, bytes = 99;
    } outcome;
    auto routine = [](DWORD error, DWORD bytes, WSAOVERLAPPED* ov, DWORD) {
        // The lambda has to be captureless to be passed as a completion routine, so its target
        // travels in hEvent, as in CIoThread.
        auto* o = reinterpret_cast<Outcome*>(ov->hEvent);
        ++o->calls, o->error = error, o->bytes = bytes;
    };
    char buffer[16];
    WSABUF none{0, buffer};
    WSAOVERLAPPED ov{};
    ov.hEvent = reinterpret_cast<HANDLE>(&outcome);
    DWORD got = 0, flags = 0;
    ASSERT_EQ(WSARecv(s, &none, 1, &got, &flags, &ov, routine), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSA_IO_PENDING);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &never, FALSE, 50, TRUE), WSA_WAIT_TIMEOUT) << "nothing to read yet";
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_EQ(::send(server, "abc", 3, 0), 3);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &never, FALSE, 5000, TRUE), WSA_WAIT_IO_COMPLETION);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error, 0u);
    // Zero bytes without an error is the pair that CIoThread::Routine treats as the peer's close,
    // although the peer is still connected here.
    EXPECT_EQ(outcome.bytes, 0u);

    WSABUF room{sizeof buffer, buffer};
    // The structure can be used again because its first receive has completed. "abc" was left
    // unread, so this one finishes without another send.
    ASSERT_EQ(WSARecv(s, &room, 1, &got, &flags, &ov, routine), SOCKET_ERROR);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &never, FALSE, 5000, TRUE), WSA_WAIT_IO_COMPLETION);
    EXPECT_EQ(outcome.calls, 2);
    EXPECT_EQ(outcome.bytes, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(closesocket(s), 0);
    CloseHandle(never);
    ::close(server);
}

TEST_F(SocketTest, AlertableWaitReportsEventsAndTimesOut)
{
    HANDLE autoReset = CreateEvent(FALSE, FALSE);
    HANDLE manual = CreateEvent(TRUE, FALSE);
    HANDLE both[2] = {autoReset, manual};
    EXPECT_EQ(WSAWaitForMultipleEvents(2, both, FALSE, 20, TRUE), WSA_WAIT_TIMEOUT);
    SetEvent(manual);
    // The result is WSA_WAIT_EVENT_0 plus the position in the array. CIoThread::Run relies on this
    // to tell its start event from its stop event.
    EXPECT_EQ(WSAWaitForMultipleEvents(2, both, FALSE, 0, TRUE), WSA_WAIT_EVENT_0 + 1);
    EXPECT_EQ(WSAWaitForMultipleEvents(2, both, FALSE, 0, TRUE), WSA_WAIT_EVENT_0 + 1);  // stays set
    ResetEvent(manual);
    SetEvent(autoReset);
    EXPECT_EQ(WSAWaitForMultipleEvents(2, both, FALSE, 0, TRUE), WSA_WAIT_EVENT_0);
    EXPECT_EQ(WSAWaitForMultipleEvents(2, both, FALSE, 0, TRUE), WSA_WAIT_TIMEOUT);  // taken by the wait
    // Waiting for all events at once is refused outright, whatever state the events are in.
    EXPECT_EQ(WSAWaitForMultipleEvents(2, both, TRUE, 0, TRUE), WSA_WAIT_FAILED);
    CloseHandle(autoReset);
    CloseHandle(manual);
}

}  // namespace
