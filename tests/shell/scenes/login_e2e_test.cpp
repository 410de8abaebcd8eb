// The log-in screen end to end: the client runs in a process of its own on the sample data against
// the test server (free ports), a newcomer's input is injected through the platform (account,
// Tab, password, Enter), and the test server's log shows the log-in request byte for byte and the
// road through to the character list. The log-in screen is saved as an artifact and checked
// loosely.

#include "tests/support/worldsession.h"
#include "tools/test-server/testserver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

// What the test server logs for the demo account's log-in request: the header (size 48, code
// 1100, the login id), the name in its 20 bytes, the password field masked.
std::string ExpectedLoginLine()
{
    std::vector<uint8_t> head = {48, 0, 0x4C, 0x04};
    for (int i = 0; i < 4; ++i) head.push_back(uint8_t(CTestServer::LOGIN_ID >> (8 * i)));
    std::vector<uint8_t> name(20, 0);
    std::memcpy(name.data(), "demo", 4);
    std::string pw;
    for (int i = 0; i < 20; ++i) pw += "**";
    return "RECV login TSMSG_LOGIN ok " + Hex(head) + Hex(name) + pw;
}

}  // namespace

TEST(LoginEndToEnd, NewcomerTypesTheDemoAccountAndReachesTheCharacterList)
{
    CClientSession s;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitLine("SEND login TSMSG_VERSION_RESULT", 20000)) << "no version check";

    // The log-in screen as a newcomer sees it.
    ASSERT_TRUE(s.Shot("login_screen.bmp"));
    const SCREEN& screen = s.Screen();
    ASSERT_EQ(screen.nWidth, 1024);
    ASSERT_EQ(screen.nHeight, 768);
    EXPECT_GT(screen.LitShare(0, 0, 1024, 768), 0.05) << "the screen is black";
    // The frames of the two fields and the LogIn and Exit buttons are drawn.
    for (int y : {547, 604}) {
        EXPECT_GT(screen.LitShare(426, y, 614, y + 2), 0.9) << "field frame at y " << y;
        EXPECT_LT(screen.LitShare(440, y + 8, 480, y + 25), 0.2) << "field inside at y " << y;
    }
    EXPECT_GT(screen.LitShare(824, 538, 962, 572), 0.2) << "LogIn button";
    EXPECT_GT(screen.LitShare(824, 616, 962, 650), 0.2) << "Exit button";
    EXPECT_GT(screen.LitShare(0, 0, 1024, 83), 0.5) << "top frame";
    // Between the logo and the form the backdrop shows under the scene's own lights.
    EXPECT_GT(screen.LitShare(300, 300, 724, 421), 0.04) << "the backdrop is unlit";

    ASSERT_TRUE(s.LogIn());
    EXPECT_TRUE(s.WaitLine("SEND world TSMSG_JOIN_INFO", 5000));
    EXPECT_GE(s.CountLines(ExpectedLoginLine()), 1) << ExpectedLoginLine();
    EXPECT_EQ(s.CountLines("REFUSED"), 0);
    EXPECT_TRUE(s.NoBadLines());
    EXPECT_TRUE(s.Quit());
}
