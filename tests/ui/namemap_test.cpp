// The name-keyed member map: the hash, keys shared by two names, insert, replace, remove, the
// 20-byte name limit and who frees the records.

#include "ui/NameMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(NameHash, IsTheComplementOfTheUsualCrc)
{
    EXPECT_EQ(HashName(""), 0xFFFFFFFFu);
    EXPECT_EQ(HashName("abc"), 0xCADBBE3Du);
    EXPECT_EQ(~HashName("123456789"), 0xCBF43926u);
    EXPECT_EQ(NameHashCrc32("abcdef", 3), 0xCADBBE3Du);
}

// Two different names of one key: a known pair of the CRC, checked here.
std::pair<std::string, std::string> CollidingNames()
{
    return {"plumless", "buckeroo"};
}

TEST(GuildMemberMap, NamesOfOneKeyAreBothKept)
{
    const auto [a, b] = CollidingNames();
    ASSERT_NE(a, b);
    ASSERT_EQ(HashName(a.c_str()), HashName(b.c_str()));
    CGuildMemberMap map("guild", 0, 0, "10100000", 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(map.m_byFlags, 0x05);
    EXPECT_EQ(map.AddMember(a.c_str(), 1, 0, 0, 0), 1);
    EXPECT_EQ(map.AddMember(b.c_str(), 2, 0, 0, 0), 1);
    EXPECT_EQ(map.Size(), 2u);
    ASSERT_NE(map.FindMember(a.c_str()), nullptr);
    ASSERT_NE(map.FindMember(b.c_str()), nullptr);
    EXPECT_EQ(map.FindMember(a.c_str())->m_dwValue, 1u);
    EXPECT_EQ(map.FindMember(b.c_str())->m_dwValue, 2u);
    EXPECT_EQ(map.Delete(a.c_str()), 1);
    EXPECT_EQ(map.FindMember(a.c_str()), nullptr);
    EXPECT_EQ(map.FindMember(b.c_str())->m_dwValue, 2u);
}

TEST(GuildMemberMap, InsertRefusesAPresentNameAndAddMemberReplaces)
{
    CGuildMemberMap map("guild", 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(map.AddMember("alpha", 7, 1, 2, 3), 1);
    GuildMember* pFirst = map.FindMember("alpha");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_byRank, 3);
    GuildMember intruder{99, "alpha", 0, 0, 0};
    EXPECT_EQ(map.Insert("alpha", &intruder), 0);
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(map.FindMember("alpha"), pFirst);

    EXPECT_EQ(map.AddMember("alpha", 8, 4, 5, 6), 1);
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(map.FindMember("alpha")->m_dwValue, 8u);
    EXPECT_EQ(map.FindMember("alpha")->m_byRank, 6);

    EXPECT_EQ(map.Remove("beta"), nullptr);
    EXPECT_EQ(map.Delete("beta"), 0);
    EXPECT_EQ(map.FindMember(nullptr), nullptr);
    GuildMember* pTaken = static_cast<GuildMember*>(map.Remove("alpha"));
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(map.Size(), 0u);
    delete pTaken;  // Remove hands the record over
}

TEST(GuildMemberMap, LongNamesAreCutBeforeTheyAreKeyed)
{
    CGuildMemberMap map("a guild name that is far too long", 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_STREQ(map.m_szGuildName, "a guild name that is");
    const std::string longName = "abcdefghijklmnopqrstuvwx";  // 24 bytes
    ASSERT_EQ(map.AddMember(longName.c_str(), 1, 0, 0, 0), 1);
    ASSERT_NE(map.FindMember(longName.c_str()), nullptr);
    EXPECT_STREQ(map.FindMember(longName.c_str())->m_szName, "abcdefghijklmnopqrst");
    EXPECT_EQ(map.AddMember(longName.c_str(), 2, 0, 0, 0), 1);
    EXPECT_EQ(map.Size(), 1u) << "the full name meets its cut record";
    EXPECT_EQ(map.FindMember("abcdefghijklmnopqrst")->m_dwValue, 2u);
    // Eleven Hangul characters are 22 bytes: cut to ten, never inside the eleventh.
    std::string hangul;
    for (int i = 0; i < 11; ++i) hangul += "\xB0\xA1";
    ASSERT_EQ(map.AddMember(hangul.c_str(), 3, 0, 0, 0), 1);
    EXPECT_EQ(std::strlen(map.FindMember(hangul.c_str())->m_szName), 20u);
    // After one ASCII byte the tenth character would end at byte 21: nine are kept.
    const std::string mixed = "x" + hangul;
    ASSERT_EQ(map.AddMember(mixed.c_str(), 4, 0, 0, 0), 1);
    EXPECT_EQ(std::strlen(map.FindMember(mixed.c_str())->m_szName), 19u);
}

// A map of records it does not own: the base destructor leaves them alone.
class CBorrowingMap : public CNameMap {
public:
    CBorrowingMap()
    {
        m_pfnCompare = [](const void* p, const char* name) { return std::strcmp(static_cast<const char*>(p), name); };
    }
};

TEST(NameMap, TheBaseFreesNoRecords)
{
    static char szOne[] = "one";
    static char szTwo[] = "two";
    {
        CBorrowingMap map;
        EXPECT_EQ(map.Insert(szOne, szOne), 1);
        EXPECT_EQ(map.Insert(szTwo, szTwo), 1);
        EXPECT_EQ(map.Find("two"), szTwo);
        map.Clear();
        EXPECT_EQ(map.Find("two"), nullptr);
        EXPECT_EQ(map.Insert(szTwo, szTwo), 1);
        EXPECT_EQ(map.Delete("two"), 1) << "taken out; nothing to free it with";
        EXPECT_EQ(map.Insert(szOne, szOne), 1);
    }
    EXPECT_STREQ(szOne, "one");
}

}  // namespace
