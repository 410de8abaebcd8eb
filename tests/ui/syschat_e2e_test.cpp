// The chat window end to end: the client runs in its own process on the sample data against the
// test server; in the world a typed Korean line goes out filtered, a whisper to Echo comes back and
// floats over the input line while the window is hidden, and C shows the window with its log. The
// screens are saved as artifacts.

#include "platform/winmsg.h"
#include "tests/support/worldsession.h"

#include <gtest/gtest.h>

TEST(ChatWindowEndToEnd, TypedLinesGoOutFilteredAndWhispersComeBack)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.EnterField("chat_field.bmp"));

    // Enter, a Korean line with a listed word, Enter: the server gets it replaced.
    s.Say("안녕 바보");
    EXPECT_TRUE(s.WaitLine("CHAT chat '안녕친구'")) << "the typed line did not arrive filtered";

    // A whisper to Echo through the command; the answer floats over the input line.
    s.Whisper("Echo", "반가워");
    EXPECT_TRUE(s.WaitLine("CHAT whisper to Echo '[Alpha] 반가워'"));
    s.Pause(800);
    ASSERT_TRUE(s.Shot("chat_whisper_floating.bmp"));

    // C shows the window with its log.
    s.Key('C');
    s.Pause(800);
    ASSERT_TRUE(s.Shot("chat_window.bmp"));
    EXPECT_GT(s.Screen().LitShare(6, 514, 534, 748), 0.5) << "the chat window's log area";

    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
