// The UI name tables and the layout file name.

#include "platform/cp949.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "ui/UILayoutFile.h"
#include "ui/UINameTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the name tables that FillUINameTables fills from the message table, and the text
// MakeLayoutFileName and GetSelectedServerName produce. The table tests share a fixture that loads
// the message table first. The layout tests need no message table and work on a local buffer or a
// temporary CConfig.
class UINameTablesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitMessageTable()); }
    void TearDown() override
    {
        // The release comes before the refill, so the tables are left with empty texts and no
        // later test sees this one's names.
        ReleaseMessageTable();
        FillUINameTables();
    }
};

TEST_F(UINameTablesTest, EveryTableStartsWhereThePreviousEnds)
{
    FillUINameTables();
    struct Case {
        const char* pszEntry;
        const char* utf8;
    };
    // Probing first and later entries of neighbouring tables makes a wrong start or length show up
    // as a shifted name.
    const Case cases[] = {
        {g_aszClassName[0], "전사"},          {g_aszClassName[2], "메이지"},
        {g_aszSexName[0], "414"},             {g_aszAttackSpeedName[15], "431"},
        {g_aszWeaponTypeName[0], "마셜아츠"}, {g_aszWeaponTypeName[11], "도구"},
        {g_aszWeaponTypeName[13], "445"},     {g_aszArmorPartName[0], "투구"},
        {g_aszArmorPartName[6], "망토"},      {g_aszClassOnlyName[2], "메이지 전용"},
        {g_aszNpcJobName[0], "대장장이"},     {g_aszNpcJobName[10], "일반인"},
        {g_aszNpcMenuName[0], "거래"},        {g_aszNpcMenuName[15], "길드랭크업"},
        {g_aszShopTypeName[0], "무기거래"},   {g_aszShopTypeName[7], "무역물품거래"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.pszEntry, nullptr);
        // The entries are CP949 bytes, so they are converted before the comparison with the UTF-8
        // literals.
        EXPECT_EQ(Utf8(c.pszEntry), c.utf8);
    }
}

TEST_F(UINameTablesTest, EntriesAreEmptyTextsWithoutATable)
{
    ReleaseMessageTable();
    FillUINameTables();
    EXPECT_STREQ(g_aszClassName[0], "");
    EXPECT_STREQ(g_aszShopTypeName[7], "");
}

TEST(UILayoutFileTest, ForbiddenBytesBecomeXAfterTheLeadingDotBackslash)
{
    struct Case {
        const char* character;
        const char* server;
        const char* expected;
    };
    // Each forbidden byte becomes one X, so the six in the third server name give six. The
    // backslash of the leading ".\" stays.
    const Case cases[] = {
        {"Hero", "Alpha", ".\\UI_Hero(Alpha).ini"},
        {"a/b", "s:1", ".\\UI_aXb(sX1).ini"},
        {"q\"t", "<*?|>\\", ".\\UI_qXt(XXXXXX).ini"},
        {"", "", ".\\UI_().ini"},
    };
    for (const Case& c : cases) {
        char szPath[UI_LAYOUT_PATH_SIZE];
        MakeLayoutFileName(szPath, c.character, c.server);
        EXPECT_STREQ(szPath, c.expected) << c.character << " / " << c.server;
    }
}

TEST(UILayoutFileTest, DoubleByteNamesAreTestedBytewise)
{
    char szPath[UI_LAYOUT_PATH_SIZE];
    // A Korean name without a forbidden trail byte stays as it is.
    const std::string hangul = Cp949("용사");
    MakeLayoutFileName(szPath, hangul.c_str(), "S");
    EXPECT_EQ(std::string(szPath), ".\\UI_" + hangul + "(S).ini");
    // 0x815C: the trail byte is '\', which the byte-wise test replaces.
    MakeLayoutFileName(szPath, "\x81\x5C", "S");
    EXPECT_STREQ(szPath, ".\\UI_\x81X(S).ini");
}

TEST(UILayoutFileTest, LongNamesStayInsideTheBuffer)
{
    const std::string longName(400, 'n');
    char szPath[UI_LAYOUT_PATH_SIZE];
    MakeLayoutFileName(szPath, longName.c_str(), "S");
    // Uncut, the name would take 5 + 400 + 7 = 412 bytes; the result must stop one short of the
    // buffer size to leave room for the terminator.
    EXPECT_EQ(std::string(szPath).size(), size_t(UI_LAYOUT_PATH_SIZE - 1));
}

TEST(UILayoutFileTest, SelectedServerOutsideTheTableHasNoName)
{
    // The global is put back at the end because config is local and the pointer would outlive it.
    CConfig* pSaved = g_pConfig;
    CConfig config;
    g_pConfig = &config;
    // Valid entries are 0 to 7: group 1 with server 1 must reach entry 7, and server 2 is one past
    // the end.
    config.m_servers.resize(8);
    std::snprintf(config.m_servers[7].szName, sizeof(config.m_servers[7].szName), "%s", "Beta");
    config.m_bySelectedGroup = 1;
    config.m_bySelectedServer = 1;
    EXPECT_STREQ(GetSelectedServerName(), "Beta");
    config.m_bySelectedServer = 2;  // entry 8 of 8
    EXPECT_STREQ(GetSelectedServerName(), "");
    g_pConfig = nullptr;
    EXPECT_STREQ(GetSelectedServerName(), "");
    g_pConfig = pSaved;
}

}  // namespace
