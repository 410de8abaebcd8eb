/*
 * The fixture swaps the program's global pointers for its own members, so player code called by a
 * test reads known data and its outgoing calls end up as text or counters that the test compares.
 * A test makes players with MakeMe, MakeOther or MakeMonster, moves time with Advance, calls
 * Update or an action, then looks at the services and the player's fields. Time stands still
 * between those calls. TearDown undoes the wiring in an order that drops the objects before the
 * models and tables they were made with.
 */
#pragma once
// Shared fixture of the player tests: recording player services (requests, effects, chat lines,
// ground items, free cells), a character model with clips of known lengths, a small item database
// with weapons of chosen types and speeds, a configuration with one character kind, maps and warps,
// a cell grid, the mouse and the account, all under a test clock.

#include "platform/clock.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"
#include "tests/world/items/item_fixture.h"
#include "tests/world/map/map_fixture.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OtherPlayer.h"
#include "world/objects/PlayerServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Most calls become one text line, so the order of the arguments is part of what a test checks. A
// test may assign a fresh object to start over: g_pPlayerServices keeps pointing at the same
// member.
class CFakePlayerServices : public IPlayerServices {
public:
    std::vector<std::string> m_Sent;     // requests, as "name args"
    std::vector<std::string> m_Effects;  // point and skill effects
    std::vector<int> m_Lines;            // system messages
    std::map<int, PlayerSkillInfo> m_Skills;
    // The pointers are not owned; an item put here must live as long as it can be looked up.
    std::map<uint32_t, CItem*> m_LandItems;
    // The tests use -1 for a full inventory.
    int m_nFreeCell = 3;
    // Raised by SetItemRequestPending and never lowered here; a test that wants the answer to
    // arrive sets it to 0 itself.
    int m_bPending = 0;
    // Starts at -1 so that a test can tell "never called" from a call with 0.
    int m_nTensionButton = -1;
    int m_nScreens = 0;
    std::vector<std::string> m_Calls;  // mastery, use, mana, minimap

    // The fold appends the arguments from left to right, each after a space: Record(to, "step", 4)
    // stores "step 4", and without arguments the bare name is stored, as in "alive".
    template <class... A> void Record(std::vector<std::string>& to, const char* name, A... args)
    {
        std::string s = name;
        ((s += " " + std::to_string(args)), ...);
        to.push_back(s);
    }

    void SendActionMsg(int a, int b, int c, int d, int e) override { Record(m_Sent, "action", a, b, c, d, e); }
    void SendActionTargetsMsg(int a, int b, int c, int d, int e, int f) override
    {
        Record(m_Sent, "targets", a, b, c, d, e, f);
    }
    // Just the length of the path is kept, so "path 2 2 2" means cell (2, 2) and two steps,
    // whatever their directions.
    void SendMovePathMsg(int x, int y, const CStepList& path) override { Record(m_Sent, "path", x, y, path.GetCount()); }
    void SendMoveStepMsg(int d) override { Record(m_Sent, "step", d); }
    void SendFieldMoveMsg(int w) override { Record(m_Sent, "field", w); }
    void SendTensionMsg(int l) override { Record(m_Sent, "tension", l); }
    void SendItemFromFieldToInvenMsg(int c, int f) override { Record(m_Sent, "pickup", c, f); }
    void SendStackItemFromFieldToInvenMsg(int i) override { Record(m_Sent, "stack", i); }
    void SendConsumeItemUseMsg(int i) override { Record(m_Sent, "consume", i); }
    void SendCharacterAliveMsg() override { Record(m_Sent, "alive"); }

    int GetSkillInfo(int nSkill, PlayerSkillInfo* pOut) override
    {
        const auto it = m_Skills.find(nSkill);
        // An unlisted skill returns 0 and leaves *pOut as the caller had it.
        if (it == m_Skills.end()) return 0;
        *pOut = it->second;
        return 1;
    }
    void AddMasteryExperience(int w) override { Record(m_Calls, "mastery", w); }
    void AddUseExperience(int s) override { Record(m_Calls, "use", s); }
    void PayMana(int s) override { Record(m_Calls, "mana", s); }

    // The position and the second id are left out of the text, so comparisons do not depend on
    // floats.
    void AddPointEffect(int t, float, float, float, int p1, int, uint32_t id1, uint32_t) override
    {
        Record(m_Effects, "point", t, p1, int(id1));
    }
    void AddSkillEffect(int s, int l, uint32_t c, uint32_t t, int m, int, int, int, int) override
    {
        Record(m_Effects, "skill", s, l, int(c), int(t), m);
    }

    const CItem* FindLandItem(uint32_t id) override
    {
        const auto it = m_LandItems.find(id);
        return it == m_LandItems.end() ? nullptr : it->second;
    }
    int FindFreeCell(const CItem&) override { return m_nFreeCell; }
    int IsItemRequestPending() override { return m_bPending; }
    void SetItemRequestPending() override { m_bPending = 1; }
    void WriteSystemMessage(int nLine) override { m_Lines.push_back(nLine); }
    void EnableTensionButton(int b) override { m_nTensionButton = b; }
    void BeginMapChangeScreen() override { ++m_nScreens; }
    void EndMapChangeScreen() override {}
    void UpdateMiniMap(int r, int m) override { Record(m_Calls, "minimap", r, m); }
    void CloseAllWindows() override { Record(m_Calls, "close windows"); }
    void MarkOwnForm(int b) override { Record(m_Calls, "form mark", b); }
    void SetOwnFormTimer(int b) override { Record(m_Calls, "form timer", b); }
    int GetTeleportDestination(int nIndex, int* r, int* m, int* x, int* y) override
    {
        // Index 2 is the one known destination; for other indices the four outputs stay untouched.
        if (nIndex != 2) return 0;
        *r = 0, *m = 1, *x = 4, *y = 5;
        return 1;
    }
};

// Animation id -> frames of a clip; each frame lasts 100 ms.
inline void AddClip(CharacterModel& model, int nAnimation, int nFrames, int16_t sSound = -1, uint8_t bSoundFrame = 0)
{
    // An earlier clip with the same id is overwritten, which lets a test lengthen one that SetUp
    // made. The count is stored in a byte, so nFrames must stay below 256.
    AnimationClip& c = model.m_Clips[size_t(nAnimation)];
    c.m_bFrameCount = uint8_t(nFrames);
    c.m_bBoneCount = 1;
    c.m_dwDuration = uint32_t(nFrames) * 100;
    c.m_sSoundId = sSound;
    c.m_bSoundFrame = bSoundFrame;
    D3DMATRIX m;
    MatrixIdentity(&m);
    // One matrix per frame is enough because the clip has one bone.
    c.m_Frames.assign(size_t(nFrames), m);
}

// Item codes of the fixture database.
namespace playerfix {
// The low six bits hold the item's class and the rest its row: kBow is 2 << 6 | 0 = 128, row 2 of
// the weapons. LoadItems adds the weapons in this order, so both lists must change together.
constexpr uint16_t kSword = 0 << 6 | 0;   // weapon type 0, speed +5
constexpr uint16_t kDagger = 1 << 6 | 0;  // weapon type 0, speed +5
constexpr uint16_t kBow = 2 << 6 | 0;     // weapon type 9, speed -20
constexpr uint16_t kShield = 3 << 6 | 0;  // weapon type 3
constexpr uint16_t kCloak = 6 << 6 | 1;   // armour of kind 6 on slot 5
constexpr uint16_t kHelmet = 1 << 6 | 1;  // armour on slot 0
constexpr uint16_t kGold = 0 << 6 | 3;
constexpr uint16_t kPotion = 0 << 6 | 4;  // stackable consumable
constexpr uint16_t kRing = 0 << 6 | 2;
}  // namespace playerfix

// The id is derived from the code, for example 503 for gold, so two items of one code share an id.
inline CItem MakeItem(uint16_t wCode, uint32_t dwCount = 1, int nX = 0, int nY = 0)
{
    CItem item;
    item.m_ItemData.Reset();
    item.m_ItemData.m_wCode = wCode;
    item.m_ItemData.m_dwCount = dwCount;
    item.m_ItemData.m_dwItemId = 500 + wCode;
    item.m_nTileX = nX;
    item.m_nTileY = nY;
    return item;
}

class PlayerTest : public testing::Test {
public:
    void SetUp() override
    {
        // The clock and the frame time must agree, since player code may read either; SetTime
        // keeps them together later.
        SetTestClock(10000);
        g_dwFrameTime = 10000;
        m_pOldServices = g_pPlayerServices;
        g_pPlayerServices = &m_Services;
        m_pOldItemServices = g_pItemServices;
        g_pItemServices = &m_ItemServices;
        LoadItems();
        m_Objects.m_CharacterModels.resize(1);
        CharacterModel& model = m_Objects.m_CharacterModels[0];
        model.m_Bones.resize(1);
        MatrixIdentity(&model.m_Bones[0]);
        for (int a : {0, 1, 2, 6, 7, 8, 13, 14, 15, 18, 19, 40, 41, 99}) AddClip(model, a, 4);
        // Five frames, so the last one is frame 4, which the dead pose test expects.
        AddClip(model, 46, 5);
        AddClip(model, 60, 4);  // the fixture skill's animation
        g_pObjectManager = &m_Objects;
        m_Config.m_characterKinds.assign(1, CharacterKindInfo{0, 4, 150, "Fix"});
        // A higher class walks faster: the kind's class 4 gives 1000 - 50 * 4 = 800 ms for a cell.
        for (int i = 0; i < CONFIG_STEP_TIME_COUNT; ++i) m_Config.m_anCharacterStepTime[i] = 1000 - 50 * i;
        MapSet& set = m_Config.m_aMapSets[0];
        set.m_maps.assign(2, MapInfo{});
        // Map 1 allows combat and map 0 does not, which the stamina test relies on.
        set.m_maps[1].byCombatAllowed = 1;
        set.m_warps.assign(2, {});
        // Zone n of a cell uses entry n - 1, so zone 3 lies beyond this list. The first entry
        // leads to map 1, cell (7, 8).
        set.m_warps[0] = {WarpInfo{0, 1, 7, 8, 1}, WarpInfo{0, 1, 2, 2, 0}};  // zone 1 warps, zone 2 disabled
        g_pConfig = &m_Config;
        g_pAccountInfo = &m_Account;
        m_Mouse.m_bWalkEnabled = 1;
        g_pMouse = &m_Mouse;
        FillCells(m_Terrain, {"........", "........", "........", "........", "........", "........"});
        g_pTerrain = &m_Terrain;
    }
    void TearDown() override
    {
        g_pMyPlayer = nullptr;
        g_pTerrain = nullptr;
        g_pMouse = nullptr;
        g_pAccountInfo = nullptr;
        g_pConfig = nullptr;
        m_Objects.ClearPlayers();
        m_Objects.ClearMonsters();
        m_Objects.m_CharacterModels.clear();
        g_pObjectManager = nullptr;
        // The global is cleared before the table is freed, so it never points at a deleted table.
        g_pItemTable = nullptr;
        m_Items.reset();
        g_pItemServices = m_pOldItemServices;
        g_pPlayerServices = m_pOldServices;
        g_dwFrameTime = 0;
        ClearTestClock();
        FlushPathCache();
    }

    void LoadItems()
    {
        using namespace itemfiles;
        Database db = SampleDatabase(7);
        // A copy, not a reference: the next line empties the list it comes from.
        const Weapon base = db.weapons[0];
        db.weapons.clear();
        db.graphics[0].resize(1);
        db.list.graphics[0].resize(1);
        for (auto [type, speed] : {std::pair{0, 5}, {0, 5}, {9, -20}, {3, 0}}) {
            WeaponFields f;
            f.name = "w";
            f.weaponType = uint8_t(type);
            f.speed = speed;
            Weapon w = base;
            w.body = WeaponBody(f);
            db.weapons.push_back(w);
        }
        ASSERT_TRUE(WriteDatabase(m_Dir.Path(), db));
        // Flushed between writing and loading, so a lookup remembered from before cannot hide the
        // new files.
        FlushPathCache();
        m_Items = std::make_unique<CItemTable>();
        g_pItemTable = m_Items.get();
        m_Items->Load();
    }

    void SetTime(uint32_t t)
    {
        SetTestClock(t);
        g_dwFrameTime = t;
    }
    void Advance(uint32_t ms) { SetTime(g_dwFrameTime + ms); }

    // Each call replaces the own player, and references from earlier calls are then dangling. The
    // id 77 is what recorded effects show for the own player.
    CMyPlayer& MakeMe(int x = 2, int y = 2)
    {
        m_pMe = std::make_unique<CMyPlayer>(77, x, y, 0, "Me");
        g_pMyPlayer = m_pMe.get();
        return *m_pMe;
    }
    // The object manager owns the result; TearDown deletes it through ClearPlayers. The cast
    // relies on CreatePlayer making a COtherPlayer.
    COtherPlayer& MakeOther(int32_t id, int x, int y)
    {
        return *static_cast<COtherPlayer*>(m_Objects.CreatePlayer(id, x, y, 0, "Other"));
    }
    // A monster standing at a cell, targetable.
    CGameObject& MakeMonster(int32_t id, int x, int y)
    {
        m_Objects.CreateMonster(id, x, y, 0);
        return *m_Objects.FindMonster(id);
    }
    // The last argument 1 puts the item on. The result is not checked, so a refusal shows up in
    // the test's own expectations.
    void Equip(CPlayer& p, uint16_t wCode, int nSlot)
    {
        CItem item = MakeItem(wCode);
        p.EquipItem(&item, nSlot, 1);
    }

    CTempDir m_Dir{true};
    CRecordingItemServices m_ItemServices;
    IItemServices* m_pOldItemServices = nullptr;
    std::unique_ptr<CItemTable> m_Items;
    CFakePlayerServices m_Services;
    IPlayerServices* m_pOldServices = nullptr;
    CObjectManager m_Objects;
    CConfig m_Config;
    CAccountInfo m_Account;
    CMouse m_Mouse;
    CTerrain m_Terrain;
    // Destroyed with the fixture, after TearDown, when the global pointers are already cleared or
    // put back.
    std::unique_ptr<CMyPlayer> m_pMe;
};
