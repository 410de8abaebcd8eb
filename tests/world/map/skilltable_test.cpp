// The skill table: records read at their offsets from the writer's file, damaged files, the use
// and learn rules as tables, the throttled refusals, experience and mana, and the walks toward a
// cell or a target through a fake world.

#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "tools/writers/smc_writer.h"
#include "world/map/SkillTable.h"
#include "world/map/StepList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Drives the skill rules without a real world: each test sets up a fake host, calls the table,
// then reads what the host recorded. The fixture registers the host and loads the sample skills
// before each test, and the rules reach the player, targets, paths and messages through that host.
// Casts, walks and notices pile up in it, so a test clears a record before checking that a later
// call adds nothing. The frame time is set by hand, which makes the pauses between repeated
// messages exact. Levels, experience and the player's state carry over from step to step within a
// test.
struct AttackCall {
    DWORD dwTarget;
    int nKind, nAction, nSkill, nLevel;
};

// The world as the rules see it: one own player, some targets, a straight-line path finder.
class CFakeSkillHost : public CSkillHost {
public:
    // Hands out a copy, so a rule that changes only its own SkillUser leaves the player as it was;
    // mana reaches the player through SetUserMana. When it returns 0, *p is untouched.
    int GetUser(SkillUser* p) override
    {
        if (!bHaveUser) return 0;
        *p = user;
        return 1;
    }
    void SetUserMana(WORD w) override { user.wMana = w; }
    int GetCurrentSkill() override { return nCurrentSkill; }
    // Looks up by id alone and ignores the kind, so a wrong kind has to be turned down by the
    // rules, not by this lookup.
    int FindTarget(DWORD dwId, int, SkillTarget* p) override
    {
        auto it = targets.find(dwId);
        if (it == targets.end()) return 0;
        *p = it->second;
        return 1;
    }
    int GetPickedCell(int* x, int* y) override
    {
        *x = nPickX;
        *y = nPickY;
        return 1;
    }
    int IsShiftHeld() override { return bShift; }
    int IsSkillAllowedHere() override { return bAllowed; }
    void Attack(DWORD t, int k, int a, int s, int l) override { attacks.push_back({t, k, a, s, l}); }
    // Stored with kind 0, because this call carries no kind and shares the AttackCall record with
    // Attack.
    void SetTargetAction(DWORD t, int a, int s, int l) override { targetActions.push_back({t, 0, a, s, l}); }
    // Moves one cell per step on each axis towards the goal, diagonally while both differ, and
    // ignores obstacles. The start is not in the list but the goal is: (10, 10) to (17, 12) gives
    // (11, 11), (12, 12), (13, 12) and so on, 7 steps. Equal start and goal give an empty list and
    // still return 1.
    int FindPath(CStepList* pOut, int sx, int sy, int gx, int gy, int, int bAround) override
    {
        nLastAround = bAround;
        pOut->Clear();
        while (sx != gx || sy != gy) {
            // The difference of the two comparisons is the sign of the remaining distance: 1, -1,
            // or 0 once this axis has arrived.
            sx += (gx > sx) - (gx < sx);
            sy += (gy > sy) - (gy < sy);
            pOut->Push(sx, sy, 0);
        }
        return 1;
    }
    // Keeps just the latest path. The cells are read through a copy, while the cursor comes from
    // the path that was passed in, so tests see where the rules left it.
    void SetUserPath(const CStepList& path) override
    {
        walk.clear();
        CStepList copy;
        copy.CopyFrom(path);
        for (int i = 0; i < copy.GetCount(); ++i) walk.push_back({copy.GetAt(i)->m_sX, copy.GetAt(i)->m_sY});
        nWalkCursor = path.GetCursor();
    }
    // The text is copied into a std::string, so the record does not depend on how long the
    // caller's pointer lives.
    void Notify(const char* pszText, COLORREF cr) override { notices.push_back({pszText, cr}); }
    // Writes the cell even when it returns 0; the return value alone says whether the object
    // exists.
    int GetMapObjectCell(DWORD, int* x, int* y) override
    {
        *x = nObjX;
        *y = nObjY;
        return bHaveObject;
    }

    bool bHaveUser = true;
    SkillUser user;
    int nCurrentSkill = 0;
    std::map<DWORD, SkillTarget> targets;
    int nPickX = 0, nPickY = 0;
    int bShift = 0;
    int bAllowed = 1;
    int bHaveObject = 0, nObjX = 0, nObjY = 0;
    // -1 means no path search has run yet, which differs from both values of the flag.
    int nLastAround = -1;
    std::vector<AttackCall> attacks;
    std::vector<AttackCall> targetActions;
    std::vector<std::pair<int, int>> walk;
    int nWalkCursor = 0;
    std::vector<std::pair<std::string, COLORREF>> notices;
};

// Target types as plain numbers, not bits: MAP_OBJECT is 5, a type of its own and not OWN with
// MONSTER. A skill's target flags are numbered separately; the self flag there is 0x4, while OWN
// is 1.
constexpr int OWN = 1, OTHER = 2, MONSTER = 4, MAP_OBJECT = 5;

class SkillTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message table is global and may already exist, so the fixture remembers whether it
        // made it and releases just its own in TearDown.
        m_bOwnTable = !g_pMessageTable;
        if (m_bOwnTable) {
            ASSERT_TRUE(InitMessageTable());
        }
        // Starts well above zero so that the first refusal of a test is not held back by the
        // message gap.
        g_dwFrameTime = 50000;
        SetSkillHost(&host);
        // Filled by position, so the order of the fields in SkillUser matters. The player has 100
        // mana, id 77 and stands at cell (10, 10), from which the distances in the tests below are
        // counted.
        host.user = SkillUser{0, 20, 100, 1, 0, 77, 10, 10, 10, 10};
        ASSERT_TRUE(table.LoadFromBytes(smcfile::BuildSmc(smcfile::SampleSkills())));
    }
    void TearDown() override
    {
        // The host is a member of this fixture and dies with it, so the global pointer must be
        // cleared first.
        SetSkillHost(nullptr);
        if (m_bOwnTable) ReleaseMessageTable();
    }
    // Gives an empty string when nothing was sent, which lets the case tables treat "no message"
    // as an ordinary expected value.
    std::string LastNotice() const { return host.notices.empty() ? "" : host.notices.back().first; }

    CFakeSkillHost host;
    CSkillTable table;
    bool m_bOwnTable = false;
};

}  // namespace

TEST_F(SkillTableTest, RecordsReadAtTheirOffsetsAndDamagedFilesLeaveTheTableEmpty)
{
    std::vector<smcfile::Skill> skills(2);
    skills[1].animation = 0x0123;
    skills[1].maxLevel = 7;
    skills[1].range = 9;
    skills[1].expLimit[3] = 0xA0B0C0D;
    skills[1].manaCost[3] = 0x4321;
    skills[1].linkedSkill = 0;
    skills[1].weaponKind = 6;
    skills[1].targetMode = 1;
    skills[1].prerequisite[1] = 0x102;
    skills[1].prerequisiteLevel[1] = 4;
    skills[1].targetFlags = 5;
    skills[1].classMask = 2;
    skills[1].reuseDelay = 0xBEEF;
    ASSERT_TRUE(table.LoadFromBytes(smcfile::BuildSmc(skills)));
    ASSERT_EQ(table.GetCount(), 2);
    const SkillData* p = table.GetSkill(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(table.GetAnimation(0), 255);
    // Only the low byte of the animation counts: 0x0123 is read as 0x23. The untouched record 0
    // gives 255, the same answer as a skill number outside the table.
    EXPECT_EQ(table.GetAnimation(1), 0x23);
    EXPECT_EQ(p->GetMaxLevel(), 7);
    EXPECT_EQ(p->GetRange(), 9);
    EXPECT_EQ(p->GetExperienceLimit(3), 0xA0B0C0Du);
    EXPECT_EQ(p->GetExperienceLimit(0), 0u);
    EXPECT_EQ(p->GetManaCost(3), 0x4321);
    EXPECT_EQ(p->GetLinkedSkill(), 0);
    EXPECT_EQ(p->GetWeaponKind(), 6);
    EXPECT_EQ(p->GetTargetMode(), 1);
    EXPECT_EQ(p->GetPrerequisite(1), 0x102);
    EXPECT_EQ(p->GetPrerequisiteLevel(1), 4);
    EXPECT_EQ(p->GetTargetFlags(), 5);
    EXPECT_EQ(p->GetClassMask(), 2);
    EXPECT_EQ(p->GetReuseDelay(), 0xBEEF);
    // A level far past the record's level fields reads nothing outside it.
    EXPECT_EQ(p->GetExperienceLimit(255), 0u);
    EXPECT_EQ(p->GetManaCost(255), 0);

    // More records promised than the file holds, a negative count, a cut header.
    for (const std::vector<uint8_t>& bad : {smcfile::BuildSmc(skills, 3), smcfile::BuildSmc(skills, -1),
                                            std::vector<uint8_t>{1}}) {
        // Two good records were loaded above, so the count of 0 shows that a failed load also
        // drops what was there before.
        EXPECT_EQ(table.LoadFromBytes(bad), 0);
        EXPECT_EQ(table.GetCount(), 0);
    }
    EXPECT_EQ(table.Load("no such file.smc"), 0);
}

TEST_F(SkillTableTest, SkillNumbersOutsideTheTableAreRefusedEverywhere)
{
    // 20 is the first number past the sample table, whose last skill is 19.
    for (int nSkill : {-1, 20, 255, 30000}) {
        EXPECT_FALSE(table.IsValidSkill(nSkill));
        EXPECT_EQ(table.SetLevel(nSkill, 1), 0);
        EXPECT_EQ(table.SetExperience(nSkill, 1), 0);
        EXPECT_EQ(table.CheckUse(nSkill), 0);
        EXPECT_EQ(table.CheckLearn(nSkill), 0);
        EXPECT_EQ(table.UseSkill(nSkill, 0, 0), 0);
        table.Cast(0, 0, nSkill);
        table.PayMana(nSkill);
        EXPECT_EQ(table.GetAnimation(nSkill), 255);
    }
    // AddUseExperience takes its skill from the host instead of an argument, so the bad number has
    // to be planted there.
    host.nCurrentSkill = 400;
    table.AddUseExperience();
    EXPECT_TRUE(host.attacks.empty());
    EXPECT_EQ(host.user.wMana, 100);
}

TEST_F(SkillTableTest, UseCheckTable)
{
    struct Case {
        const char* what;
        int nSkill, nLevel, nMana, nWeapon, bAllowed;
        int nResult;
        int nLine;  // 0: no message
    } cases[] = {
        {"not learned", 1, 0, 100, 1, 1, 0, 273},
        {"mana below the cost", 1, 2, 7, 1, 1, 0, 274},
        {"mana exactly the cost", 1, 2, 8, 1, 1, 1, 0},
        {"wrong weapon", 19, 1, 100, 2, 1, 0, 275},
        {"weapon kind 12 counts as 1", 19, 1, 100, 12, 1, 1, 0},
        {"weapon kind 12 in a town", 19, 1, 100, 12, 0, 0, 0},
        {"skill 17 wants weapon 10", 17, 1, 100, 10, 1, 1, 0},
        {"any weapon, in a town", 1, 1, 100, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases must not inherit a level from the row before; level 0 means not learned.
        table.ResetLevels();
        table.SetLevel(c.nSkill, c.nLevel);
        host.user.wMana = WORD(c.nMana);
        host.user.nWeaponKind = c.nWeapon;
        host.bAllowed = c.bAllowed;
        host.notices.clear();
        g_dwFrameTime += 5000;  // past the message gap
        EXPECT_EQ(table.CheckUse(c.nSkill), c.nResult);
        // A refusal in a town returns 0 without a word, so these rows expect an empty notice.
        EXPECT_EQ(LastNotice(), c.nLine ? MessageLine(c.nLine) : "");
        if (c.nLine) {
            // A COLORREF holds red in its low byte: 0x101FF is nearly pure red for a skill not
            // learned, 0xBAFF is orange for missing mana or a wrong weapon.
            EXPECT_EQ(host.notices.back().second, c.nLine == 273 ? 0x101FFu : 0xBAFFu);
        }
    }
    host.bHaveUser = false;
    table.SetLevel(1, 1);
    EXPECT_EQ(table.CheckUse(1), 0);
}

TEST_F(SkillTableTest, LevelAndManaRefusalsShareOneMessageClockWeaponRefusalsDoNot)
{
    // Calls fall at 0, 300, 600, 900 and 1200 ms. The one at 900 is still silent and the one at
    // 1200 speaks, so the gap lies between them. The loop leaves the time at 1500, just 300 ms
    // after the last message.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(table.CheckUse(15), 0);
        g_dwFrameTime += 300;
    }
    EXPECT_EQ(host.notices.size(), 2u) << "at 0 and 1200 ms";
    table.SetLevel(15, 1);
    host.user.wMana = 0;
    table.CheckUse(15);
    EXPECT_EQ(host.notices.size(), 2u) << "the mana refusal waits for the same clock";
    // Now 1301 ms have passed since the last message, so the mana refusal is heard.
    g_dwFrameTime += 1001;
    table.CheckUse(15);
    EXPECT_EQ(LastNotice(), MessageLine(274));
    table.SetLevel(19, 1);
    host.user.wMana = 100;
    host.user.nWeaponKind = 0;
    host.notices.clear();
    // Both calls come in the same frame and both are reported.
    table.CheckUse(19);
    table.CheckUse(19);
    EXPECT_EQ(host.notices.size(), 2u);
}

TEST_F(SkillTableTest, LearnCheckTable)
{
    struct Case {
        const char* what;
        int nSkill, nClass, nLevel, nPrereqLevel, nOwnLevel;
        int nResult, nLine;
    } cases[] = {
        {"fine", 16, 0, 10, 2, 0, 1, 0},
        {"class not in the mask", 17, 0, 50, 0, 0, 0, 276},
        {"class 2 in the mask", 17, 2, 50, 0, 0, 1, 0},
        {"class outside the mask's bits", 1, 9, 50, 0, 0, 0, 276},
        {"level below the required", 16, 0, 9, 2, 0, 0, 277},
        {"prerequisite too low", 16, 0, 10, 1, 0, 0, 278},
        {"already learned", 16, 0, 10, 2, 1, 0, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table.ResetLevels();
        // Skill 15 is the prerequisite of skill 16, which wants it at level 2.
        table.SetLevel(15, c.nPrereqLevel);
        table.SetLevel(c.nSkill, c.nOwnLevel);
        host.user.nClass = c.nClass;
        host.user.nLevel = c.nLevel;
        host.notices.clear();
        EXPECT_EQ(table.CheckLearn(c.nSkill), c.nResult);
        // The frame time never moves between the rows, yet each refusal arrives: learning has no
        // message gap.
        EXPECT_EQ(LastNotice(), c.nLine ? MessageLine(c.nLine) : "");
    }
    // The second prerequisite has a line of its own; one outside the table is never met.
    std::vector<smcfile::Skill> skills(2);
    skills[0].prerequisite[1] = 1;
    skills[0].prerequisiteLevel[1] = 1;
    // Only two records are loaded, so 900 names no skill and its required level 1 can never be
    // reached.
    skills[1].prerequisite[0] = 900;
    skills[1].prerequisiteLevel[0] = 1;
    ASSERT_TRUE(table.LoadFromBytes(smcfile::BuildSmc(skills)));
    host.notices.clear();
    EXPECT_EQ(table.CheckLearn(0), 0);
    EXPECT_EQ(table.CheckLearn(1), 0);
    ASSERT_EQ(host.notices.size(), 2u);
    EXPECT_EQ(host.notices[0].first, MessageLine(279));
    EXPECT_EQ(host.notices[1].first, MessageLine(278));
}

TEST_F(SkillTableTest, ManaAndExperienceStayWithinTheirLimits)
{
    table.SetLevel(18, 2);  // linked to mastery 0
    table.SetLevel(0, 1);
    table.PayMana(18);
    // Level 2 costs 8 mana, so 100 becomes 92. With 7 left the cost cannot be met, and the mana
    // stays at 7 instead of wrapping below zero.
    EXPECT_EQ(host.user.wMana, 92);
    host.user.wMana = 7;
    table.PayMana(18);
    EXPECT_EQ(host.user.wMana, 7) << "not enough mana: unchanged";

    host.nCurrentSkill = 18;
    // 120 uses are enough to run past both limits, 100 for the skill and 50 for the linked one, so
    // each must stop at its own.
    for (int i = 0; i < 120; ++i) table.AddUseExperience();
    EXPECT_EQ(table.GetExperience(18), 100u) << "limit of level 2";
    EXPECT_EQ(table.GetExperience(0), 50u) << "the linked skill's limit of level 1";
    table.AddUseExperience();
    EXPECT_EQ(table.GetExperience(18), 100u);

    // Weapon kind 12 trains mastery 0 for class 0; a kind without mastery or a class that may not
    // train it gains nothing; a mastery at its maximum level gains nothing.
    table.SetExperience(0, 0);
    host.user.nWeaponKind = 12;
    table.AddMasteryExperience();
    EXPECT_EQ(table.GetExperience(0), 1u);
    host.user.nWeaponKind = 11;
    table.AddMasteryExperience();
    host.user.nWeaponKind = 12;
    host.user.nClass = 2;
    table.AddMasteryExperience();
    // One check covers both calls above: the weapon kind without mastery and the class that may
    // not train it.
    EXPECT_EQ(table.GetExperience(0), 1u);
    host.user.nClass = 0;
    table.SetLevel(0, 10);
    table.AddMasteryExperience();
    EXPECT_EQ(table.GetExperience(0), 1u);
    EXPECT_EQ(CSkillTable::GetMasterySkill(0), 9);
    // "No mastery" needs a value of its own, because 0 is a valid skill number.
    EXPECT_EQ(CSkillTable::GetMasterySkill(14), SKILL_NUMBER_NONE);
    EXPECT_TRUE(CSkillTable::IsClassMastery(2, 13));
    EXPECT_FALSE(CSkillTable::IsClassMastery(2, 0));

    table.ResetLevels();
    EXPECT_EQ(table.GetLevel(18), 0);
    EXPECT_EQ(table.GetExperience(18), 0u);
}

TEST_F(SkillTableTest, GroundSkillCastsInRangeWalksBeyondItAndRefusesWithShift)
{
    table.SetLevel(14, 3);
    // The distance is the larger of the two axis differences: (15, 12) is 5 across and 2 down from
    // (10, 10), so 5.
    host.nPickX = 15;  // 5 cells
    host.nPickY = 12;
    EXPECT_EQ(table.UseSkill(14, 0, 0), 1);
    ASSERT_EQ(host.attacks.size(), 1u);
    // The ground cell travels in the target id, y in the high word and x in the low word.
    EXPECT_EQ(host.attacks[0].dwTarget, DWORD(12 << 16 | 15));
    EXPECT_EQ(host.attacks[0].nKind, SKILL_GROUND_KIND);
    EXPECT_EQ(host.attacks[0].nAction, SKILL_ACTION);
    EXPECT_EQ(host.attacks[0].nLevel, 3);

    host.nPickX = 17;  // 7 cells
    // Returns 1 although nothing was cast: starting the walk counts as handled. The path runs all
    // the way to the picked cell and does not stop once in range.
    EXPECT_EQ(table.UseSkill(14, 0, 0), 1);
    EXPECT_EQ(host.attacks.size(), 1u);
    ASSERT_EQ(host.walk.size(), 7u);
    EXPECT_EQ(host.walk.back(), std::make_pair(17, 12));
    EXPECT_EQ(host.nWalkCursor, 1);

    // The host keeps the old walk until a new path is set, so it must be emptied to show that
    // Shift prevents one.
    host.walk.clear();
    host.bShift = 1;
    EXPECT_EQ(table.UseSkill(14, 0, 0), 0);
    EXPECT_TRUE(host.walk.empty());
    EXPECT_EQ(LastNotice(), MessageLine(272));

    // A ground skill at a target object aims at its cell.
    host.targets[900] = SkillTarget{3, 4, 1, 0, 0};
    // (3, 4) is 7 cells away and Shift is still down, yet the cast goes out: UseSkill weighs range
    // and Shift, Cast does not.
    table.Cast(900, MONSTER, 14);
    EXPECT_EQ(host.attacks.back().dwTarget, DWORD(4 << 16 | 3));
}

TEST_F(SkillTableTest, ObjectTargetsByFlagsRangeAndSize)
{
    table.SetLevel(15, 1);  // players and self, range 4
    table.SetLevel(1, 1);   // monsters only, range 1
    // The player is listed as a target too, since a cast on the self has to find id 77 like any
    // other.
    host.targets[77] = SkillTarget{10, 10, 1, 0, 0};
    host.targets[500] = SkillTarget{12, 10, 1, 0, 0};
    host.targets[600] = SkillTarget{16, 10, 1, 0, 1};

    // No target: skill 15 falls to the own player and casts at once.
    EXPECT_EQ(table.UseSkill(15, 0, 0), 1);
    ASSERT_EQ(host.attacks.size(), 1u);
    EXPECT_EQ(host.attacks[0].dwTarget, 77u);
    EXPECT_EQ(host.attacks[0].nKind, OWN);
    // Skill 1 on a player is not allowed (no flag) unless the state flag 0x8 is set.
    EXPECT_EQ(table.UseSkill(1, 500, OTHER), 1);
    EXPECT_EQ(host.attacks.size(), 1u);
    host.user.dwState = 0x8;
    EXPECT_EQ(table.UseSkill(1, 500, OTHER), 1);
    EXPECT_EQ(host.attacks.size(), 1u) << "2 cells away, range 1: a walk";
    ASSERT_EQ(host.walk.size(), 1u);
    // The path to (12, 10) is cut one cell short, which leaves the single step to (11, 10),
    // already within range 1.
    EXPECT_EQ(host.walk[0], std::make_pair(11, 10));
    // Skill 15 on the self by type needs flag 0x4 (set); skill 1 does not have it.
    EXPECT_EQ(table.UseSkill(1, 77, OWN), 1);
    EXPECT_EQ(host.attacks.size(), 1u);
    // A large monster 6 cells away: the walk ends two cells short of it and the search lifts the
    // cells around it.
    host.walk.clear();
    // The monster stands at x = 16 and the fifth field of its record marks it as large, so the
    // walk covers x = 11 to 14.
    EXPECT_EQ(table.UseSkill(1, 600, MONSTER), 1);
    EXPECT_EQ(host.nLastAround, 1);
    ASSERT_EQ(host.walk.size(), 4u);
    EXPECT_EQ(host.walk.back(), std::make_pair(14, 10));
    // With Shift the walk is refused with line 271.
    host.walk.clear();
    host.bShift = 1;
    EXPECT_EQ(table.UseSkill(1, 600, MONSTER), 0);
    EXPECT_TRUE(host.walk.empty());
    EXPECT_EQ(LastNotice(), MessageLine(271));
    // A target that is gone, or an unknown type: nothing.
    EXPECT_EQ(table.UseSkill(1, 999, MONSTER), 1);
    EXPECT_EQ(table.UseSkill(1, 600, 7), 1);
    EXPECT_EQ(host.attacks.size(), 1u);
}

TEST_F(SkillTableTest, BlessingsAreNotCastOnAPlayerThatAlreadyHasOne)
{
    // 99 records make 98 the last valid number.
    std::vector<smcfile::Skill> skills(99);
    for (auto& s : skills) {
        // 0x6 joins 0x2 with the self flag 0x4. With range 5 and the targets one cell away, an
        // allowed skill casts at once and never turns into a walk.
        s.targetFlags = 0x6;
        s.range = 5;
    }
    ASSERT_TRUE(table.LoadFromBytes(smcfile::BuildSmc(skills)));
    table.SetLevel(98, 1);
    table.SetLevel(97, 1);
    // The fourth field is the target's state. Its value 1024 stops skill 98 on a living player.
    host.targets[500] = SkillTarget{11, 10, 1, 1024, 0};
    host.targets[501] = SkillTarget{11, 10, 0, 1024, 0};  // dead
    table.UseSkill(98, 500, OTHER);
    EXPECT_TRUE(host.attacks.empty());
    table.UseSkill(98, 501, OTHER);
    table.UseSkill(97, 500, OTHER);
    // One attack comes from skill 98 on the dead player and one from skill 97 on the living one,
    // so the block depends on both the skill and the target being alive.
    EXPECT_EQ(host.attacks.size(), 2u);
}

TEST_F(SkillTableTest, MapObjectTargetsStartAtOnceNextToTheObjectOrWalk)
{
    table.SetLevel(1, 2);
    host.bHaveObject = 1;
    host.nObjX = 11;
    host.nObjY = 10;
    // The object is one cell from the player, so the action starts through SetTargetAction and not
    // through Attack.
    EXPECT_EQ(table.UseSkill(1, 3000, MAP_OBJECT), 1);
    ASSERT_EQ(host.targetActions.size(), 1u);
    EXPECT_EQ(host.targetActions[0].dwTarget, 3000u);
    EXPECT_EQ(host.targetActions[0].nLevel, 2);
    host.nObjX = 14;
    EXPECT_EQ(table.UseSkill(1, 3000, MAP_OBJECT), 1);
    // From x = 10 to an object at 14 the walk is 11, 12, 13 and ends beside it, not on it.
    ASSERT_EQ(host.walk.size(), 3u);
    EXPECT_EQ(host.walk.back(), std::make_pair(13, 10));
    // Only the step cell moves to x = 14; the player's own position stays at 10. The step cell
    // alone is enough to keep a new walk from starting.
    host.user.nStepX = 14;
    host.walk.clear();
    EXPECT_EQ(table.UseSkill(1, 3000, MAP_OBJECT), 1);
    EXPECT_TRUE(host.walk.empty()) << "already stepping onto the object's cell";
}
