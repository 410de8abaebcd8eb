// The resurrection window: the losses, the potion search, the town of each area, what each choice
// asks of the server and the screen, the town's map change behind the loading screen, and the
// window opened by the HUD's revival button.

#include "shell/config/accountinfo.h"
#include "shell/hud/HudServices.h"
#include "tests/ui/ui_window_fixture.h"
#include "ui/ExpLoss.h"
#include "ui/UIResurrect.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"

#include <string>
#include <vector>

namespace {

// Takes the place of the server, screen, sound and map services. A call leaves one line of text in
// m_Calls, arguments included, so that a test can compare the whole sequence in order. Nothing is
// sent, and Wait returns at once.
class CRecordingResurrectServices : public IResurrectServices {
public:
    void SendRevival() override { Note("revival"); }
    void SendRevivalInTown() override { Note("revival in town"); }
    void SendRevivePlayer(DWORD dwPlayerId, int nPotionPosition) override
    {
        Note("revive player " + std::to_string(dwPlayerId) + " " + std::to_string(nPotionPosition));
    }
    void ReturnScreenFade(DWORD dwMs) override { Note("fade " + std::to_string(dwMs)); }
    void RestoreRevivalButton() override { Note("revival button"); }
    void ClearWalkEnabled() override { Note("walk off"); }
    void CreateLoadingScreen() override { Note("loading screen"); }
    void StopAllSounds() override { Note("sounds off"); }
    void StartLoadingScreen() override { Note("loading start"); }
    // Answers with m_bMapLoads, so that a test can have the map refused.
    int ChangeMap(int nWorld, int nArea) override
    {
        Note("map " + std::to_string(nWorld) + " " + std::to_string(nArea));
        return m_bMapLoads;
    }
    void FinishLoadingScreen() override { Note("loading done"); }
    void ChangeMiniMap(int nWorld, int nArea) override
    {
        Note("minimap " + std::to_string(nWorld) + " " + std::to_string(nArea));
    }
    void Wait(DWORD dwMs) override { Note("wait " + std::to_string(dwMs)); }
    void DeleteLoadingScreen() override { Note("loading deleted"); }

    void Note(const std::string& s) { m_Calls.push_back(s); }
    std::vector<std::string> m_Calls;
    int m_bMapLoads = 1;
};

// Puts a level 50 player, an account and the recorder behind the globals that the window works
// with. The window is the root's own, so focus and front order can be checked on the root.
class UIResurrectTest : public UIWindowFixture {
protected:
    void SetUp() override
    {
        UIWindowFixture::SetUp();
        m_pSavedServices = g_pResurrectServices;
        // This global and the account's are saved and put back in TearDown, because the recorder
        // and the account live no longer than the test.
        g_pResurrectServices = &m_Spy;
        m_pSavedAccount = g_pAccountInfo;
        g_pAccountInfo = &m_Account;
        g_pMyPlayer = new CMyPlayer(4242, 10, 10, 0, "dead");
        OwnCharacterValues& v = g_pMyPlayer->m_Values;
        v.byLevel = 50;
        v.dwExp = 1000000;
        // The two maxima differ, so a refill that mixes up HP and MP is noticed.
        v.sHpMax = 300;
        v.wMpMax = 120;
        MakeWindow(m_Wnd, "resurrection.inf", 440, 175, 200, 200);
        // Hidden after loading, so that a test can see Open show it.
        m_Wnd.Show(false);
    }
    void TearDown() override
    {
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        g_pAccountInfo = m_pSavedAccount;
        g_pResurrectServices = m_pSavedServices;
        UIWindowFixture::TearDown();
    }
    // Sets the item code and nothing else, which is enough for the potion search.
    void PutItem(int nPosition, int nCategory, int nIndex)
    {
        g_pMyPlayer->m_aInventory[nPosition].m_ItemData.m_wCode = MakeItemCode(nCategory, nIndex);
    }
    // A release over choice k after a press over it.
    void Click(int k)
    {
        // The release handler takes the choice when the button is marked 1. The mark is cleared
        // afterwards, because no real mouse input does it here and the next click should start
        // from a released button.
        m_Wnd.m_aChoices[k].m_nPressed = 1;
        m_Wnd.OnLButtonUp(&m_Wnd.m_aChoices[k], 0, 0);
        m_Wnd.m_aChoices[k].m_nPressed = 0;
    }

    CUIResurrect& m_Wnd = m_Root.m_Resurrect;
    CRecordingResurrectServices m_Spy;
    IResurrectServices* m_pSavedServices = nullptr;
    CAccountInfo m_Account;
    CAccountInfo* m_pSavedAccount = nullptr;
};

TEST(ResurrectLoss, ByLevelWithNothingBelowLevelSixOrPastTheTable)
{
    struct Case {
        int nLevel;
        uint32_t revival, potion;
    };
    // The revival costs one per cent of the level's table entry and the potion half of that, both
    // cut to whole numbers: 12738 gives 127.38 and 63.69, hence 127 and 63.
    const Case cases[] = {
        {1, 0, 0},
        {5, 0, 0},
        {6, uint32_t(double(g_ExpTable[6]) * 0.01), uint32_t(double(g_ExpTable[6]) * 0.005)},
        {10, 127, 63},       // 12738
        {50, 38430, 19215},  // 3843077
        {99, 0, 0},          // the last level has no next one
        {100, 0, 0},
        {150, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLevel);
        EXPECT_EQ(RevivalExpLoss(c.nLevel), c.revival);
        EXPECT_EQ(PotionExpLoss(c.nLevel), c.potion);
    }
    // The case for level 6 takes its expected values from the table and would also pass with an
    // entry of zero. This makes sure that the first charged level really costs something.
    EXPECT_GT(RevivalExpLoss(6), 0u);
}

TEST(ResurrectTown, WorldOneGoesToAreaZeroAndWorldZeroByArea)
{
    // In world 0 the areas 2, 5 and 6 lead to area 7 and the others listed to area 0. Area 7
    // itself also leads to 0. In world 1 the area makes no difference.
    const struct {
        int world, area, townWorld, townArea;
    } cases[] = {{0, 0, 0, 0}, {0, 2, 0, 7}, {0, 5, 0, 7}, {0, 6, 0, 7}, {0, 7, 0, 0}, {0, 3, 0, 0},
                 {1, 0, 1, 0}, {1, 4, 1, 0}};
    for (const auto& c : cases) {
        // -1 is no town, so an output that was left unwritten fails the test.
        int w = -1, a = -1;
        GetRevivalTown(c.world, c.area, &w, &a);
        EXPECT_EQ(w, c.townWorld) << c.world << " " << c.area;
        EXPECT_EQ(a, c.townArea) << c.world << " " << c.area;
    }
}

TEST_F(UIResurrectTest, OpenFindsAConsumablePotionNotAWeaponOfTheSameIndex)
{
    // These share the potion's index but not its category, so a search by index alone would stop
    // here.
    PutItem(3, ITEM_CAT_WEAPON, 9);  // item code 576
    PutItem(5, ITEM_CAT_ARMOUR, 9);
    // The phase and the choice mark start with other values than Open should leave, so the checks
    // below prove that it sets both.
    m_Account.m_byWorldEntryPhase = 0;
    m_Wnd.m_bChoiceMade = 1;
    m_Wnd.Open();
    EXPECT_TRUE(m_Wnd.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, &m_Wnd);
    EXPECT_EQ(m_Root.m_TopLevel.back(), &m_Wnd);
    EXPECT_EQ(m_Wnd.m_nPotionPosition, -1);
    // Without a potion this style bit is set on the fourth choice; the second Open finds one and
    // clears it.
    EXPECT_NE(m_Wnd.m_aChoices[RESURRECT_POTION].m_dwStyle & UIS_PRESS_OFFSET, 0u);
    EXPECT_EQ(m_Account.m_byWorldEntryPhase, 2);
    EXPECT_EQ(m_Wnd.m_bChoiceMade, 0);

    PutItem(40, ITEM_CAT_CONSUMABLE, 9);
    PutItem(60, ITEM_CAT_CONSUMABLE, 9);
    PutItem(96, ITEM_CAT_CONSUMABLE, 9);  // the buffer is not searched
    // Open searches the inventory anew, so items received since the last time count. Of the
    // potions at 40 and 60 the lower position is taken.
    m_Wnd.Open();
    EXPECT_EQ(m_Wnd.m_nPotionPosition, 40);
    EXPECT_EQ(m_Wnd.m_aChoices[RESURRECT_POTION].m_dwStyle & UIS_PRESS_OFFSET, 0u);
    // The fourth button took the potion's shape at the fourth place.
    EXPECT_NEAR(m_Wnd.m_aChoices[RESURRECT_POTION].m_rcRelative.left, 6, 1);
    EXPECT_NEAR(m_Wnd.m_aChoices[RESURRECT_POTION].m_rcRelative.top, 131, 1);
}

TEST_F(UIResurrectTest, EachChoiceAsksTheServerAndReturnsTheScreen)
{
    const uint32_t dwLoss = RevivalExpLoss(50);
    struct Case {
        int nChoice;
        uint32_t dwExpAfter;
        bool bRefilled, bChoiceMade;
        std::vector<std::string> calls;
    };
    PutItem(12, ITEM_CAT_CONSUMABLE, 9);
    // At level 50 the start point costs 38430 and leaves 961570, and the potion costs 19215 and
    // leaves 980785. Waiting costs nothing, refills nothing and makes no choice, but gives the HUD
    // its revival button back, through which the window can be opened again.
    const Case cases[] = {
        {RESURRECT_START_POINT, 1000000 - dwLoss, true, true, {"revival", "fade 700"}},
        {RESURRECT_WAIT, 1000000, false, false, {"revival button", "fade 1000"}},
        {RESURRECT_POTION, 1000000 - PotionExpLoss(50), true, true, {"revive player 4242 12", "fade 700"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nChoice);
        // The case before changed experience, HP and MP, so they are put back to those of a dead
        // player.
        g_pMyPlayer->m_Values.dwExp = 1000000;
        g_pMyPlayer->m_Values.sHp = 0;
        g_pMyPlayer->m_Values.wMp = 0;
        m_Spy.m_Calls.clear();
        m_Wnd.Open();
        Click(c.nChoice);
        // The potion's request names position 12, where PutItem placed it, so the search result
        // has to reach the server call.
        EXPECT_EQ(m_Spy.m_Calls, c.calls);
        EXPECT_FALSE(m_Wnd.IsVisible());
        // Closing must give up the focus as well, or the root would keep a hidden window as its
        // focused one.
        EXPECT_EQ(m_Root.m_pFocused, nullptr);
        EXPECT_EQ(m_Wnd.m_bChoiceMade, int(c.bChoiceMade));
        EXPECT_EQ(g_pMyPlayer->m_Values.dwExp, c.dwExpAfter);
        EXPECT_EQ(g_pMyPlayer->m_Values.sHp, c.bRefilled ? 300 : 0);
        EXPECT_EQ(g_pMyPlayer->m_Values.wMp, c.bRefilled ? 120 : 0);
    }
}

TEST_F(UIResurrectTest, TheTownLoadsItsMapBehindTheLoadingScreen)
{
    m_Account.m_byRegion = 0;
    m_Account.m_byMap = 5;
    g_pMyPlayer->m_Values.dwExp = 100;  // less than the loss: nothing is left
    m_Wnd.Open();
    Click(RESURRECT_TOWN);
    // The server is asked first, and the loading screen is up before the map changes. Area 5 of
    // world 0 leads to area 7. The loading screen goes last, after a wait of 1000 ms that outlasts
    // the fade of 700.
    EXPECT_EQ(m_Spy.m_Calls, (std::vector<std::string>{"revival in town", "walk off", "loading screen", "sounds off",
                                                        "loading start", "map 0 7", "loading done", "minimap 0 7",
                                                        "fade 700", "wait 1000", "loading deleted"}));
    EXPECT_EQ(m_Account.m_byRegion, 0);
    // The account takes over the town's area, so code that asks it for the current map finds 7 and
    // not 5.
    EXPECT_EQ(m_Account.m_byMap, 7);
    // The loss of 38430 is cut to the 100 there are; a plain unsigned subtraction would wrap to a
    // huge number.
    EXPECT_EQ(g_pMyPlayer->m_Values.dwExp, 0u);
    EXPECT_EQ(g_pMyPlayer->m_Values.sHp, 300);
    EXPECT_FALSE(m_Wnd.IsVisible());
    EXPECT_EQ(m_Wnd.m_bChoiceMade, 1);
}

TEST_F(UIResurrectTest, ARefusedTownMapStillEndsTheLoadingScreen)
{
    m_Spy.m_bMapLoads = 0;
    m_Account.m_byRegion = 1;
    m_Account.m_byMap = 3;
    m_Wnd.Open();
    Click(RESURRECT_TOWN);
    // ChangeMap returned 0, so the minimap is left alone. The loading screen is still finished and
    // deleted and the screen still fades back, so the player isn't stuck behind it.
    EXPECT_EQ(m_Spy.m_Calls, (std::vector<std::string>{"revival in town", "walk off", "loading screen", "sounds off",
                                                        "loading start", "map 1 0", "loading done", "fade 700",
                                                        "wait 1000", "loading deleted"}));
}

TEST_F(UIResurrectTest, WithoutAPotionTheFourthChoiceDoesNothing)
{
    // A weapon with the potion's index doesn't count, so Open finds no position for the fourth
    // choice.
    PutItem(3, ITEM_CAT_WEAPON, 9);
    m_Wnd.Open();
    Click(RESURRECT_POTION);
    EXPECT_TRUE(m_Spy.m_Calls.empty());
    // The window has to stay, because the player still needs one of the other choices.
    EXPECT_TRUE(m_Wnd.IsVisible());
    EXPECT_EQ(g_pMyPlayer->m_Values.dwExp, 1000000u);
    // A release away from a button chooses nothing either.
    m_Wnd.m_aChoices[RESURRECT_START_POINT].m_nPressed = 2;
    m_Wnd.OnLButtonUp(&m_Wnd.m_aChoices[RESURRECT_START_POINT], 0, 0);
    EXPECT_TRUE(m_Spy.m_Calls.empty());
}

TEST_F(UIResurrectTest, TheRevivalButtonOpensTheWindow)
{
    CProgramHudServices hud;
    // The HUD's service finds the window through the UI root. The focus and the phase of 2 show
    // that it does the work of Open and doesn't merely make the window visible.
    hud.OpenResurrection();
    EXPECT_TRUE(m_Wnd.IsVisible());
    EXPECT_EQ(m_Root.m_pFocused, &m_Wnd);
    EXPECT_EQ(m_Account.m_byWorldEntryPhase, 2);
}

TEST_F(UIResurrectTest, TheWindowShowsItsChoicesAndLosses)
{
    m_Wnd.Open();
    m_Root.m_ButtonShapes.Show(false);
    const std::vector<WORD> px = Frame(
        [&] {
            // The window and its buttons are drawn one by one, since the root itself isn't
            // rendered here.
            m_Wnd.Render();
            for (CUIButton& b : m_Wnd.m_aChoices) b.Render();
        },
        0, "resurrect_window");
    // The grey fourth line without a potion, white text above it.
    int nGrey = 0, nWhite = 0;
    // With an empty inventory the fourth line, from 131 down, is grey, while the first, from 24
    // down, stays white. Letters cover a part of a line, so more than 30 pixels of the colour are
    // enough.
    for (int y = 131; y < 165; ++y)
        for (int x = 45; x < 250; ++x) nGrey += Matches(At(px, 200 + x, 200 + y), Rgb555(16, 16, 16));
    for (int y = 24; y < 58; ++y)
        for (int x = 45; x < 250; ++x) nWhite += At(px, 200 + x, 200 + y) == 0xFFFF;
    EXPECT_GT(nGrey, 30);
    EXPECT_GT(nWhite, 30);
}

}  // namespace
