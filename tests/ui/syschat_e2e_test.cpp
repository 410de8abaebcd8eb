// The chat window end to end: the client runs in its own process on the sample data against the
// test server; in the world a typed Korean line goes out filtered, a whisper to Echo comes back and
// floats over the input line while the window is hidden, and C shows the window with its log. The
// screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/net/testserverprocess.h"
#include "tests/support/injectedclient.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

void Sleep(int nMs) { std::this_thread::sleep_for(std::chrono::milliseconds(nMs)); }

}  // namespace

TEST(ChatWindowEndToEnd, TypedLinesGoOutFilteredAndWhispersComeBack)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    CTestServerProcess server({});
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(PrepareSampleRun(dir.Path(), server));

    CClientProcess client(dir.Path());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(StartFirstCharacterAsDemo(client, server)) << "Alpha did not enter the world";
    SCREEN screen;
    ASSERT_TRUE(WaitForField(client, dir.Path(), "chat_field.bmp", screen, false)) << "the field did not show";

    // Enter, a Korean line with a listed word, Enter: the server gets it replaced.
    client.Command("key " + std::to_string(VK_RETURN));
    Sleep(300);
    client.Command("text 안녕 바보");
    Sleep(300);
    client.Command("key " + std::to_string(VK_RETURN));
    EXPECT_TRUE(server.WaitLine("CHAT chat '안녕친구'", 10000)) << "the typed line did not arrive filtered";

    // A whisper to Echo through the command; the answer floats over the input line.
    client.Command("key " + std::to_string(VK_RETURN));
    Sleep(300);
    client.Command("text /@ Echo 반가워");
    Sleep(300);
    client.Command("key " + std::to_string(VK_RETURN));
    EXPECT_TRUE(server.WaitLine("CHAT whisper to Echo '[Alpha] 반가워'", 10000));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "chat_whisper_floating.bmp", screen));

    // C shows the window with its log.
    client.Command("key " + std::to_string('C'));
    Sleep(800);
    ASSERT_TRUE(TakeShotArtifact(client, dir.Path(), "chat_window.bmp", screen));
    EXPECT_GT(screen.LitShare(6, 514, 534, 748), 0.5) << "the chat window's log area";

    for (const std::string& l : server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    client.Command("quit");
    EXPECT_EQ(client.Wait(15000), 0);
}
