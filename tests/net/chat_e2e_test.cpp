// The test server's chat end to end: the join's notices, system line and user-mob news reach the
// chat window and the journal, a whisper to Echo comes back from Echo, and the server logs the
// client's chat frames as well-formed.

#include "net/chatmessages.h"
#include "platform/cp949.h"
#include "tests/net/testroad.h"
#include "ui/UIWndMng.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool HasLine(const std::vector<UIChatLine>& log, const std::string& utf8)
{
    return std::any_of(log.begin(), log.end(), [&](const UIChatLine& l) { return Utf8(l.text) == utf8; });
}

bool ServerSaid(Road& road, const std::string& utf8)
{
    const std::vector<std::string> lines = road.server.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == utf8; });
}

}  // namespace

TEST(ChatEndToEnd, NoticesWhispersAndChatTravelBothWays)
{
    CUIWndMng root;
    g_pUIWndMng = &root;
    {
        Road road({"--account", "demo:secret1"});
        ASSERT_TRUE(road.RunToJoin());
        const std::vector<UIChatLine>& log = root.m_SysChat.m_log;
        ASSERT_TRUE(road.RunUntil([&] { return log.size() >= 3 && root.m_Journal.FindEntry(9501); }));
        EXPECT_TRUE(HasLine(log, "테스트 서버에 오신 것을 환영합니다")) << "the grave accent's notice shows plain";
        EXPECT_TRUE(HasLine(log, "시스템: 채팅 서버가 준비되었습니다"));
        EXPECT_EQ(root.m_Journal.FindEntry(9501)->wKillCount, 3);

        ASSERT_EQ(SendWhisperMsg("Echo", Cp949("[demo] 안녕").c_str()), 1);
        ASSERT_EQ(SendChatMsg(Cp949("모두 안녕").c_str()), 1);
        ASSERT_TRUE(road.RunUntil([&] { return HasLine(log, "[FROM: Echo] 안녕"); }));
        EXPECT_STREQ(root.m_SysChat.m_szReplyName, "Echo");
        ASSERT_TRUE(road.RunUntil([&] { return ServerSaid(road, "CHAT chat '모두 안녕'"); }));
        EXPECT_TRUE(ServerSaid(road, "CHAT whisper to Echo '[demo] 안녕'"));
        for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
    }
    g_pUIWndMng = nullptr;
}
