/*
 * Exercises window-to-window WM_COPYDATA delivery and ShellOpen. CopyDataProc stores what the last
 * message carried in globals, so a test sends and then reads those globals in the same process.
 * The cross-process test starts a helper program, waits until its window can be found by title and
 * then compares the file it leaves. RawExchange bypasses SendCopyData and talks to the window's
 * socket directly with frames built by Request, which lets a test send broken ones. The titles
 * that windows are created with carry the process id, as do the temporary folders, so parallel
 * runs stay apart.
 */
#include "platform/window.h"
#include "platform/windowinternal.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Keeps its value from one test to the next, so a case that expects no delivery must plant a known
// value first.
std::string g_strReceived;
uintptr_t g_dwData = 0;
HWND g_hFrom = nullptr;

LRESULT CopyDataProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The length comes from cbData, as the bytes need not end in a zero. They are copied
        // because lpData may only be relied on while the message is being handled.
        g_strReceived.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        g_dwData = cds->dwData;
        g_hFrom = reinterpret_cast<HWND>(wParam);
        // Travels back to the sender, which can tell by it that this procedure took the message.
        return 77;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A file that cannot be opened gives an empty string, so it shows up as a failed comparison in the
// caller.
std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::filesystem::path TempDir(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(CopyData, FindsAWindowOfThisProcessByTitleAndHandsItTheBytes)
{
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, CopyDataProc, "QuelmarCopyDataTest", nullptr};
    RegisterClassEx(&wc);
    std::string title = "local updater " + std::to_string(getpid());
    HWND hwnd = CreateWindowEx(0, "QuelmarCopyDataTest", title.c_str(), WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), hwnd);
    // Class names match without regard to case, and a wrong class rules out a window whose title
    // fits.
    EXPECT_EQ(FindWindow("quelmarcopydatatest", title.c_str()), hwnd);
    EXPECT_EQ(FindWindow("OtherClass", title.c_str()), nullptr);
    EXPECT_EQ(FindWindow(nullptr, ("no window " + title).c_str()), nullptr);

    const char text[] = "193 1";
    // The array has 6 bytes with its terminator; a count of 5 leaves that zero out.
    COPYDATASTRUCT cds{0, 5, text};
    EXPECT_EQ(SendCopyData(hwnd, nullptr, &cds), 77);
    EXPECT_EQ(g_strReceived, "193 1");

    // A title set later is found by the new title only.
    SetWindowText(hwnd, "renamed");
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "renamed"), hwnd);
    DestroyWindow(hwnd);
    EXPECT_EQ(FindWindow(nullptr, "renamed"), nullptr);
}

// The game's "GETVERSION" answer: another process owns the window; the bytes go over the socket
// without a terminating zero, and the receiver's result comes back.
TEST(CopyData, HandsBytesToAWindowOfAnotherProcess)
{
    std::filesystem::path peer = std::filesystem::path(QUELMAR_TEST_BINARY_DIR) / "tools/copydata_peer/quelmar_copydata_peer";
    ASSERT_TRUE(std::filesystem::exists(peer)) << peer;
    std::filesystem::path out = TempDir("quelmar-copydata") / "received";
    // Clears a leftover, so the comparison at the end can only see what this peer wrote.
    std::filesystem::remove(out);
    // A code page 949 title, as the updater's is, made unique for parallel runs.
    std::string title = "\xC4\xDA\xB8\xB6\xB8\xA3 update " + std::to_string(getpid());
    std::string peerPath = peer.string(), outPath = out.string();
    char* argv[] = {peerPath.data(), title.data(), outPath.data(), const_cast<char*>("20"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, peerPath.c_str(), nullptr, nullptr, argv, environ), 0);

    HWND target = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The peer needs time to start and create its window, so the title is polled every 20 ms for
    // up to 15 s.
    while (!(target = FindWindow(nullptr, title.c_str())) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(IsWindow(target));  // a window of another process: a handle to send to only
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), target);

    const char version[] = "193 1";
    COPYDATASTRUCT cds{0, DWORD(sizeof(version) - 1), version};
    // The result 4321 can only come from the peer, since CopyDataProc returns 77.
    EXPECT_EQ(SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 4321);
    int status = -1;
    // Waiting for the exit first means the file is complete when it is read and the peer's window
    // is gone for the last checks.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(out), std::string("0 5\n193 1"));

    // The peer is gone: nothing answers any more.
    EXPECT_EQ(SendCopyData(target, nullptr, &cds), 0);
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), nullptr);
    std::filesystem::remove_all(out.parent_path());
}

// The address reaches the opener as one argument, whatever it holds; an option-like one is refused.
TEST(ShellOpen, PassesTheAddressAsOneArgumentWithoutAShell)
{
    std::filesystem::path dir = TempDir("quelmar-opener");
    std::filesystem::path script = dir / "opener.sh", out = dir / "args";
    {
        std::ofstream f(script);
        // Writes the argument count, then one argument per line. The rename at the end matters
        // because the loop below waits only for the file to exist and could otherwise read it half
        // written.
        f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("QUELMAR_OPENER", script.c_str(), 1);

    // These hold characters that a shell would act on. If one saw the second address, its touch
    // command would create the file "pwned".
    const char* addresses[] = {"https://example.com/signup?a=1&b=2", "http://x/$(touch pwned); echo `id` | cat > y",
                               "https://example.com/a b\"c'd"};
    for (const char* address : addresses) {
        // Without this the wait would end at once on the previous address's output.
        std::filesystem::remove(out);
        ASSERT_TRUE(ShellOpen(address));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadFile(out), "1\n" + std::string(address) + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    std::filesystem::remove(out);
    EXPECT_FALSE(ShellOpen("--help"));
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_FALSE(ShellOpen(nullptr));
    // Gives an opener that was started by mistake time to write its file before its absence is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(out));
    unsetenv("QUELMAR_OPENER");
    std::filesystem::remove_all(dir);
}

namespace {

// Sends raw bytes to the window's socket and returns what came back (the 8-byte result or nothing).
std::string RawExchange(const std::string& title, const std::string& bytes)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string name = CopyDataSocketName(title);
    // A zero first byte in sun_path marks an abstract Linux socket name, which has no file. The
    // length passed to connect must then be exact, because trailing zeros would count as part of
    // the name.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0) {
        close(fd);
        return "no connection";
    }
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Marks the end of the request, so a short one is seen as cut off, while the answer can still
    // be received.
    shutdown(fd, SHUT_WR);
    // The window serves the request when its loop runs.
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    std::string answer;
    char buf[16];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof(buf), 0)) > 0)
        answer.append(buf, size_t(n));
    close(fd);
    return answer;
}

// Header in native byte order: magic at 0, dwData at 4, cbData at 12, then the payload. The fields
// are copied one by one because a struct would normally pad dwData to offset 8. cbData is passed
// apart from the payload so that the two can disagree.
std::string Request(uint32_t magic, uint64_t dwData, uint32_t cbData, const std::string& payload)
{
    std::string r(16, '\0');
    std::memcpy(r.data(), &magic, 4);
    std::memcpy(r.data() + 4, &dwData, 8);
    std::memcpy(r.data() + 12, &cbData, 4);
    return r + payload;
}

}  // namespace

TEST(CopyData, MalformedRequestsAreRefusedAndTheWindowKeepsServing)
{
    WNDCLASSEX wc{sizeof(WNDCLASSEX), 0, CopyDataProc, "QuelmarCopyDataTest", nullptr};
    RegisterClassEx(&wc);
    std::string title = "raw updater " + std::to_string(getpid());
    HWND hwnd = CreateWindowEx(0, "QuelmarCopyDataTest", title.c_str(), WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
    ASSERT_NE(hwnd, nullptr);
    const uint32_t MAGIC = 0x59504351;
    struct CASE {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"nothing", ""},
        {"header cut", Request(MAGIC, 0, 3, "abc").substr(0, 10)},
        {"wrong magic", Request(0x12345678, 0, 3, "abc")},
        {"more bytes announced than sent", Request(MAGIC, 0, 100, "abc")},
        {"over the size limit", Request(MAGIC, 0, 0x7FFFFFFF, "abc")},
    };
    for (const CASE& c : refused) {
        // No case sends this text, so finding it unchanged shows that the window procedure was not
        // called.
        g_strReceived = "untouched";
        EXPECT_EQ(RawExchange(title, c.bytes), "") << c.name;
        EXPECT_EQ(g_strReceived, "untouched") << c.name;
    }
    std::string answer = RawExchange(title, Request(MAGIC, 9, 3, "abc"));
    ASSERT_EQ(answer.size(), 8u);
    int64_t result;
    std::memcpy(&result, answer.data(), 8);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(g_strReceived, "abc");
    EXPECT_EQ(g_dwData, 9u);
    DestroyWindow(hwnd);
    EXPECT_EQ(RawExchange(title, Request(MAGIC, 0, 0, "")), "no connection");
}
