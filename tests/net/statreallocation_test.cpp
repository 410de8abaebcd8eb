// The stat correction's answer: the 81 bytes stored field by field, the stat buttons for unspent
// points and the completion line; a short answer changes nothing.

#include "net/characterdata.h"
#include "net/msgcatalogue.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"

#include <gtest/gtest.h>

namespace {

// Checks how the handler of the stat answer changes the own character. Answer builds the packet
// byte by byte, DispatchServerMessage runs it, and RecordingWorld, installed as the character's
// world, holds what the handler stored or called. One world serves three answers in a row, so the
// button counter carries over from one to the next.
class RecordingWorld : public IOwnCharacterWorld {
public:
    OwnCharacterValues m_Values;
    int m_nStatButtons = 0;
    std::vector<std::pair<std::string, COLORREF>> m_Lines;
    OwnCharacterValues* Values() override { return &m_Values; }
    void ShowStatButtons() override { ++m_nStatButtons; }
    void ChatNotice(const char* text, COLORREF color) override { m_Lines.emplace_back(text, color); }
};

// The answer with every field a value of its own.
Bytes Answer(int16_t sBonus, size_t nCut = 0)
{
    Bytes b(81, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        // Low byte first: 77777 is 0x12FD1 and goes out as D1 2F 01 00.
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // The size field stays 81 whatever nCut is, so an answer cut by one byte still claims 81 while
    // 80 arrive.
    put(0, 81, 2);
    put(2, uint16_t(TSMSG_STAT_REALLOCATION), 2);
    put(12, 77777, 4);
    put(21, 31, 2);
    put(23, 32, 2);
    put(25, 33, 2);
    for (size_t i = 0; i < 4; ++i) {
        // Maximum before minimum, four bytes a pair: pair 3 puts 103 at offset 39 and 53 at 41.
        put(27 + 4 * i, 100 + uint32_t(i), 2);
        put(29 + 4 * i, 50 + uint32_t(i), 2);
    }
    for (size_t i = 0; i < 4; ++i) put(43 + i, 60 + uint32_t(i), 1);
    put(57, 300, 2);
    put(59, 250, 2);
    put(61, 90, 2);
    put(63, 80, 2);
    for (size_t i = 0; i < 4; ++i) put(65 + i, 11 + uint32_t(i), 1);
    put(72, uint16_t(sBonus), 2);
    put(77, 424242, 4);
    b.resize(b.size() - nCut);
    return b;
}

}  // namespace

TEST(StatReallocation, StoresTheAnswerAndShowsTheButtonsForUnspentPoints)
{
    CTestNetHost host;
    RecordingWorld world;
    SetOwnCharacterWorld(&world);
    const Bytes msg = Answer(7);
    DispatchServerMessage(msg.data(), int(msg.size()));
    const OwnCharacterValues& v = world.m_Values;
    EXPECT_EQ(v.wDodge, 31);
    EXPECT_EQ(v.wDefence, 32);
    EXPECT_EQ(v.wHitRating, 33);
    EXPECT_EQ(v.aDamage[0].wMax, 100);
    EXPECT_EQ(v.aDamage[3].wMin, 53);
    EXPECT_EQ(v.abyResist[3], 63);
    EXPECT_EQ(v.sHpMax, 300);
    EXPECT_EQ(v.sHp, 250);
    EXPECT_EQ(v.wMpMax, 90);
    EXPECT_EQ(v.wMp, 80);
    EXPECT_EQ(v.abyStats[0], 11);
    EXPECT_EQ(v.abyStats[3], 14);
    EXPECT_EQ(v.sBonus, 7);
    EXPECT_EQ(v.dwGold, 424242u) << "the gold of offset 77";
    EXPECT_EQ(world.m_nStatButtons, 1);
    ASSERT_EQ(world.m_Lines.size(), 1u);
    // 능력치 보정이 완료되었습니다. in code page 949
    EXPECT_EQ(world.m_Lines[0].first, "\xB4\xC9\xB7\xC2\xC4\xA1 \xBA\xB8\xC1\xA4\xC0\xCC \xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.");
    // A COLORREF keeps red in the low byte: red 0x79, green 0xFA, blue 0xFC.
    EXPECT_EQ(world.m_Lines[0].second, 0xFCFA79u);

    const Bytes spent = Answer(0);
    DispatchServerMessage(spent.data(), int(spent.size()));
    EXPECT_EQ(world.m_nStatButtons, 1) << "no points left: no buttons";
    const Bytes cut = Answer(3, 1);
    // The cut answer still holds its bonus of 3 whole at offset 72, so a handler that stored
    // fields before checking the size would show here.
    world.m_Values.sBonus = 0;
    DispatchServerMessage(cut.data(), int(cut.size()));
    EXPECT_EQ(world.m_Values.sBonus, 0);
    SetOwnCharacterWorld(nullptr);
}
