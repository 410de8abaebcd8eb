// TSMSG_RESULT_CODE texts.

#include "net/msgcatalogue.h"
#include "net/resultcode.h"
#include "platform/cp949.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"

#include <gtest/gtest.h>

namespace {

// Feeds result-code messages through DispatchServerMessage into a fresh test host and checks what
// reaches its chat. A code with a text gives exactly one line, compared byte for byte in CP949 and
// with the value 0x0101FF, while the other codes leave the chat empty. The guildFoundation cases
// must also leave the same text in m_guildResult. A body too short for its code shows nothing.
TEST(ResultCode, CodesBecomeChatLinesOrNothing)
{
    struct Case {
        uint16_t code;
        const char* text;  // null: nothing shown
        bool guildFoundation;
    };
    const Case cases[] = {
        {1, "L325", false},
        {0, nullptr, false},
        {2, nullptr, false},
        {200, nullptr, false},
        {201, "리더의 소지금이 부족하여 길드생성에 실패하였습니다. (Code : 201)", true},
        {202, "다음 랭크 길드 기부금 한도를 초과하였습니다. (Code : 202)", false},
        {503, "동일 이름의 길드가 존재하여 길드생성에 실패하였습니다. (Code : 503)", true},
        {504, "길드 마스터만이 길드를 파괴할 수 있습니다. (Code : 504)", false},
        {518, "해당 길드의 정보가 없습니다. (Code :518)", false},
        {522, "한 계정상의 각각의 캐릭터는 같은 길드에 가입할 수 없습니다. (Code : 522)", false},
        {523, nullptr, false},
        {535, nullptr, false},
        {545, "임시 길드는 레벨업을 길드 생성후 일주일 후에 할 수 있습니다. (Code : 545)", false},
        {546, nullptr, false},
        {65535, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CTestNetHost host;
        const Bytes p = Payload(TSMSG_RESULT_CODE, 0, Body().U16(c.code));
        DispatchServerMessage(p.data(), int(p.size()));
        if (!c.text) {
            EXPECT_TRUE(host.m_chat.empty());
            continue;
        }
        ASSERT_EQ(host.m_chat.size(), 1u);
        EXPECT_EQ(host.m_chat[0].first, Cp949(c.text));
        EXPECT_EQ(host.m_chat[0].second, 0x0101FFu);
        EXPECT_EQ(host.m_guildResult, c.guildFoundation ? Cp949(c.text) : "");
    }
}

TEST(ResultCode, AShortMessageShowsNothing)
{
    CTestNetHost host;
    // One byte where the code takes two. The value is 1 because code 1 has a text, so a parser
    // that took the lone byte as the code would show L325.
    const Bytes p = Payload(TSMSG_RESULT_CODE, 0, Body().U8(1));
    DispatchServerMessage(p.data(), int(p.size()));
    EXPECT_TRUE(host.m_chat.empty());
}

}  // namespace
