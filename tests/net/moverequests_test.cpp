/*
 * Checks the bytes that the move and action builders produce, and what quitting the game logs and
 * posts. The builder tests pass the fixed state from Own to a builder and compare the result with
 * hand-written bytes: the eight-byte header from Header, then the body. The path builder also
 * changes the step list it is given, so those tests look at the list afterwards. Only the quit
 * test needs a CTestNetHost, since it alone waits for a posted message.
 */
#include "net/moverequests.h"
#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "platform/winmsg.h"
#include "shell/core/log.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "tests/support/tempdir.h"
#include "world/map/StepList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The id has four different bytes, so a wrong byte order shows. The negative y must go out as
// two's complement (-2 is FE FF), and 77 is the target an action falls back to when the call
// passes 0.
OwnRequestState Own(int bRunning = 0)
{
    OwnRequestState own;
    own.dwId = 0x01020304;
    own.bRunning = bRunning;
    own.nTileX = 300;
    own.nTileY = -2;
    own.dwTarget = 77;
    return own;
}

// The caller gives the size of the whole message, header included, because the body is appended
// later.
Bytes Header(int16_t code, uint32_t id, uint32_t size)
{
    Bytes b;
    PutLE(b, size, 2);
    PutLE(b, uint16_t(code), 2);
    PutLE(b, id, 4);
    return b;
}

Bytes Of(const BYTE* p, size_t n) { return Bytes(p, p + n); }

// Steps are pushed at x = 1, 2, 3 and so on with y = 0 whatever the direction, so the expected
// step bits come from the directions alone.
CStepList Steps(std::initializer_list<int> directions)
{
    CStepList list;
    list.Create(PLAYER_STEP_CAPACITY);
    int x = 0;
    for (int d : directions) list.Push(++x, 0, uint8_t(d));
    return list;
}

}  // namespace

TEST(MoveRequests, PathFormTable)
{
    struct Case {
        const char* name;
        std::initializer_list<int> steps;
        int bRunning;
        // Bit 0 is the running flag and the step count sits above it: one running step gives 1 <<
        // 1 | 1 = 3, three walking steps give 6.
        uint8_t byMove;
        // Three bits per direction, the first step lowest; nine steps take 27 of the 32 bits.
        uint32_t dwSteps;
        // Steps left in the list after the call: the builder shortens the list itself, so twelve
        // become nine there as well as in the message.
        int nLeft;
    };
    const Case cases[] = {
        {"no steps", {}, 0, 0x00, 0, 0},
        {"one step running", {5}, 1, 0x03, 5, 1},
        {"three steps", {1, 2, 7}, 0, 0x06, 1u | 2u << 3 | 7u << 6, 3},
        {"twelve steps are cut to nine", {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4}, 0, 9 << 1,
         1u | 2u << 3 | 3u << 6 | 4u << 9 | 5u << 12 | 6u << 15 | 7u << 18 | 0u << 21 | 1u << 24, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE buf[MOVE_BUFFER_SIZE];
        // The non-zero fill makes the check of buf[17], one byte past the message, prove that the
        // builder cleared it.
        std::memset(buf, 0xAA, sizeof buf);
        CStepList steps = Steps(c.steps);
        steps.Begin();  // a cursor left behind by a walk is reset
        steps.Rewind();
        ASSERT_EQ(BuildMovePathMsg(buf, Own(c.bRunning), steps), 17);
        Bytes expect = Header(TSMSG_MOVE, 0x01020304, 17);
        PutLE(expect, c.byMove, 1);
        PutLE(expect, 300, 2);
        PutLE(expect, 0xFFFE, 2);
        PutLE(expect, c.dwSteps, 4);
        EXPECT_EQ(Of(buf, 17), expect);
        EXPECT_EQ(buf[17], 0) << "the buffer is cleared before it is filled";
        EXPECT_EQ(steps.GetCount(), c.nLeft);
        EXPECT_EQ(steps.GetCursor(), 0);
    }
}

TEST(MoveRequests, PathFormReadsFromTheCursor)
{
    BYTE buf[MOVE_BUFFER_SIZE];
    CStepList steps = Steps({3, 4, 6});
    steps.Begin();  // cursor 1: the first step is walked already
    BuildMovePathMsg(buf, Own(), steps);
    // Only directions 4 and 6 are still to walk, so the count is 2 and the step bits are 4 | 6 <<
    // 3 = 52. They start at byte 13, after the header, the move byte and two 16-bit coordinates.
    EXPECT_EQ(buf[8], 2 << 1);
    EXPECT_EQ(Of(buf + 13, 4), (Bytes{4 | 6 << 3, 0, 0, 0}));
    EXPECT_EQ(steps.GetCursor(), 0);
}

TEST(MoveRequests, StepForm)
{
    BYTE buf[MOVE_BUFFER_SIZE];
    ASSERT_EQ(BuildMoveStepMsg(buf, Own(1), 5), 17);
    Bytes expect = Header(TSMSG_MOVE, 0x01020304, 17);
    expect.insert(expect.end(), {0x03, 0x2C, 0x01, 0xFE, 0xFF, 5, 0, 0, 0});
    EXPECT_EQ(Of(buf, 17), expect);
}

TEST(MoveRequests, SingleTargetAction)
{
    struct Case {
        int nAction, nSkill, nFlag;
        uint32_t dwTarget;
        uint8_t byHits;
        Bytes body;
    };
    // The first body byte holds the action in its low five bits and the flag in bit 5: 9 with flag
    // 1 gives 0x29, while 255 is cut to 0x1F. The skill, the 32-bit target and the hit count
    // follow.
    const Case cases[] = {
        {7, 0, 0, 500, 3, {0x07, 0, 0xF4, 0x01, 0, 0, 3}},
        {9, 12, 1, 0, 2, {0x29, 12, 77, 0, 0, 0, 2}},      // target 0: the current target
        {31, 4, 1, 9, 2, {0x3F, 4, 9, 0, 0, 0, 2}},
        {255, 1, 0, 9, 4, {0x1F, 1, 9, 0, 0, 0, 1}},       // action 255 always counts one hit
    };
    for (const Case& c : cases) {
        CMsgBuilder msg(TSMSG_ACTION, 0x01020304);
        BuildActionMsg(msg, Own(), c.byHits, c.nAction, c.nSkill, c.nFlag, c.dwTarget);
        EXPECT_EQ(Of(msg.Data(), size_t(msg.Size())), Cat({Header(TSMSG_ACTION, 0x01020304, 15), c.body}))
            << "action " << c.nAction;
    }
}

TEST(MoveRequests, MultiTargetListPutsTheTargetFirstAndSkipsPlayersUnlessAsked)
{
    const std::vector<ActionCandidate> around = {
        {11, 10, 10, ActionCandidateKind::Monster},
        {77, 11, 9, ActionCandidateKind::Monster},  // the current target
        {12, 12, 10, ActionCandidateKind::Monster}, // two cells away
        {20, 10, 11, ActionCandidateKind::Player},
        {30, 9, 9, ActionCandidateKind::MonsterForm},
    };
    // Diagonal neighbours count as near, so 77 at (11, 9) is in. Candidates of kind MonsterForm go
    // to a list of their own.
    ActionTargetList list = MakeActionTargets(around, 10, 10, 0, 77);
    EXPECT_EQ(list.Records, (std::vector<uint32_t>{77, 11}));
    EXPECT_EQ(list.Forms, (std::vector<uint32_t>{30}));
    list = MakeActionTargets(around, 10, 10, 8, 20);
    // The target trades places with the first entry: 11, 77, 20 becomes 20, 77, 11. The rest does
    // not keep its order.
    EXPECT_EQ(list.Records, (std::vector<uint32_t>{20, 77, 11}));

    const std::vector<BYTE> msg = BuildActionTargetsMsg(Own(), 2, 9, 40, 10, 10, {77, 11});
    // Sixteen bytes precede the targets, the last of them the count. Each target adds five, a zero
    // byte and the id, so two make 16 + 2 * 5 = 26.
    Bytes expect = Header(TSMSG_ACTION_TARGETS, 0x01020304, 26);
    expect.insert(expect.end(), {9, 2, 40, 10, 0, 10, 0, 2, 0, 77, 0, 0, 0, 0, 11, 0, 0, 0});
    EXPECT_EQ(Bytes(msg.begin(), msg.end()), expect);
    EXPECT_EQ(BuildActionTargetsMsg(Own(), 1, 9, 40, 1, 2, {}).size(), 16u);
}

TEST(MoveRequests, MoreThanFiftyTargetsAreCutWithTheTargetKept)
{
    std::vector<ActionCandidate> crowd;
    for (uint32_t i = 1; i <= 80; ++i) crowd.push_back({i, 5, 5, ActionCandidateKind::Monster});
    // The target is the last candidate, so cutting the list before bringing it forward would lose
    // it.
    const ActionTargetList list = MakeActionTargets(crowd, 5, 5, 0, 80);
    ASSERT_EQ(list.Records.size(), size_t(ACTION_TARGETS_MAX));
    EXPECT_EQ(list.Records.front(), 80u);
    // The message builder applies the limit on its own too, and equal ids are not merged.
    std::vector<uint32_t> tooMany(70, 3);
    const std::vector<BYTE> msg = BuildActionTargetsMsg(Own(), 1, 9, 1, 5, 5, tooMany);
    EXPECT_EQ(msg.size(), size_t(16 + 5 * ACTION_TARGETS_MAX));
    EXPECT_EQ(msg[15], ACTION_TARGETS_MAX);
    EXPECT_EQ(msg[0] | msg[1] << 8, int(msg.size()));
}

TEST(MoveRequests, QuitWaitsASecondLogsAndPostsTheShutdown)
{
    CTempDir dir(true);
    CTestNetHost host;
    QuitGame(0);
    PostedMessage posted{};
    EXPECT_FALSE(host.WaitPosted(posted, 50));
    const auto start = std::chrono::steady_clock::now();
    // The call blocks for the whole second, so the message is already queued when it returns and a
    // short wait is enough.
    QuitGame(1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    ASSERT_TRUE(host.WaitPosted(posted, 50));
    EXPECT_EQ(posted.nMsg, UINT(WM_DESTROY));
    std::ifstream in(LOG_FILE_NAME, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log may hold the line as UTF-8 or as CP949; either passes.
    const std::string line = "아이템을 정렬하고 종료한다.\r\n";
    EXPECT_TRUE(log.find(line) != std::string::npos || log.find(Cp949(line)) != std::string::npos) << log;
}
