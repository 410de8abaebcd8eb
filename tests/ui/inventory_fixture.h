/*
 * SetUp writes the sample database, loads it and points the global tables, UI root and player at
 * members of the fixture, so the window under test finds its surroundings through the globals it
 * normally reads. A test fills the bag with Put or Wear, calls Bind so that the window takes up
 * the items, then clicks through ClickCell or ClickSlot. The outcome is read back from CodeAt,
 * m_Sent or Log. TearDown takes the recorder and the globals away again before the members they
 * refer to are destroyed.
 */
#pragma once
// The inventory tests' surroundings: a working directory with the sample item database, a message
// table whose lines read "L<n>" (formats where the windows fill them in), a bare UI root with the
// inventory window at its place, the own player, and a recorder of the item requests.

#include "net/itemmessages.h"
#include "net/msgcatalogue.h"
#include "shell/config/messagetable.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"
#include "tests/support/tempdir.h"
#include "tests/world/items/item_fixture.h"
#include "tools/writers/item_writers.h"
#include "ui/UIItemGrid.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace invtest {

// Item codes of the sample database.
inline uint16_t Weapon(int i) { return MakeItemCode(ITEM_CAT_WEAPON, i); }
inline uint16_t Armour(int i) { return MakeItemCode(ITEM_CAT_ARMOUR, i); }
inline uint16_t Accessory(int i) { return MakeItemCode(ITEM_CAT_ACCESSORY, i); }
inline uint16_t General(int i) { return MakeItemCode(ITEM_CAT_GENERAL, i); }
inline uint16_t Consumable(int i) { return MakeItemCode(ITEM_CAT_CONSUMABLE, i); }
inline uint16_t Special(int i) { return MakeItemCode(ITEM_CAT_SPECIAL, i); }
constexpr uint16_t CLAW = 0, SWORD = 1, GREATSWORD = 2, BOW = 3;  // weapon indexes (types 0, 3, 4, 9)
constexpr int ORE = 1, HIDE = 2;                                  // general: 1 x 1 stack, 2 x 3
constexpr int POTION = 0, MANA = 1, SCROLL = 2, OLD_SCROLL = 3;    // consumables
constexpr int SHIELD = 5, CLOAK = 6;                               // armour of kinds 5 and 6

// ItemData is filled by position, so this line depends on the order of its members.
// Data(General(ORE), 20) gives a stack of 20 with no flags.
inline ItemData Data(uint16_t wCode, uint32_t dwCount = 1, uint32_t dwFlags = 0)
{
    return ItemData{wCode, 0, 100, dwCount, dwFlags, 0, 0};
}

}  // namespace invtest

class InventoryFixture : public testing::Test {
protected:
    static constexpr int WINDOW_X = 583, WINDOW_Y = 372;
    // The grid origin comes to (813, 417); CellX and CellY count from it.
    static constexpr int GRID_X = WINDOW_X + 230, GRID_Y = WINDOW_Y + 45;

    void SetUp() override
    {
        // Paths looked up by an earlier test belong to another directory, so the cache is emptied
        // before the first file access here and again in TearDown.
        FlushPathCache();
        // Kept so that TearDown can put it back. The recording services go in before the item
        // table exists and must stay until it is destroyed.
        m_pOldItemServices = g_pItemServices;
        g_pItemServices = &m_ItemServices;
        m_ItemServices.m_Lines[231] = "Strong";
        // A fatal failure from here on ends SetUp and skips the test body, but googletest still
        // runs TearDown, so TearDown has to cope with pointers that were never filled.
        ASSERT_TRUE(itemfiles::WriteDatabase(".", itemfiles::InventorySampleDatabase()));
        m_pTable = std::make_unique<CItemTable>();
        g_pItemTable = m_pTable.get();
        ASSERT_TRUE(m_pTable->Load());
        LoadLines();
        g_pUIWndMng = &m_Root;
        const RECT rc{WINDOW_X, WINDOW_Y, 0, 0};
        m_Root.m_Inventory.Create("", "inventory.inf", 0x24, &rc, nullptr);
        // Without a skin the window has no size: give it the sample's.
        m_Root.m_Inventory.m_rcAbsolute = m_Root.m_Inventory.m_rcRelative =
            RECT{WINDOW_X, WINDOW_Y, WINDOW_X + 440, WINDOW_Y + 400};
        m_Root.m_Inventory.OnCreate();
        m_pMe = std::make_unique<CMyPlayer>(77, 5, 5, 0, "Me");
        g_pMyPlayer = m_pMe.get();
        m_pMe->m_bClass = 0;
        // The held item is global state; an item left in the hand by one test would change what
        // the next test's clicks do.
        ResetHeldItem();
        SetItemRequestRecorder([this](const BYTE* p, int n) { m_Sent.emplace_back(p, p + n); });
    }
    void TearDown() override
    {
        // The recorder's lambda holds this fixture's pointer, so it must be removed before the
        // fixture goes.
        SetItemRequestRecorder(nullptr);
        ResetHeldItem();
        g_pMyPlayer = nullptr;
        g_pUIWndMng = nullptr;
        g_pItemTable = nullptr;
        m_pTable.reset();  // its textures go back to the recording services
        g_pItemServices = m_pOldItemServices;
        g_pMessageTable = nullptr;
        FlushPathCache();
    }
    // Builds 1500 lines, numbers 0 to 1499, whose position is the message number: 328 reads "%d
    // gold", while 333 has no format and reads "L333". The placeholders must agree in type and
    // order with the arguments the windows pass.
    void LoadLines()
    {
        std::map<int, std::string> formats = {
            {327, "%s stacked"}, {328, "%d gold"}, {329, "%s got"}, {330, "%d gold (life)"}, {331, "%s got (life)"},
            {334, "%s dropped"}, {335, "%s dropped (bank)"}, {371, "bless: "}, {372, "%s bless: "}, {403, "Code(%d)"},
            {690, "%s kind"}, {691, "grade %d"}, {692, "need %s %d"}, {693, "delay %d"}, {694, "magic %d"},
            {695, "dmg %d ~ %d"}, {696, "fire %d ~ %d"}, {697, "ice %d ~ %d"}, {698, "light %d ~ %d"},
            {699, "level %d"}, {700, "fire level %d"}, {701, "ice level %d"}, {702, "light level %d"},
            {703, "wear %d/7"}, {704, "%s armour"}, {705, "move %d"}, {706, "evade %d"}, {707, "def %d"},
            {708, "res fire %d"}, {709, "res ice %d"}, {710, "res light %d"}, {711, "res neutral %d"},
            {712, "armour level %d"}, {713, "res fire level %d"}, {714, "res ice level %d"},
            {715, "res light level %d"}, {716, "[%s]"}, {717, "to %s"}, {718, "mob %s"}, {719, "kills %d"},
            {720, "bounty %d"}, {721, "%s skills"}, {723, "char level %d"}, {724, "%s level %d"},
            {725, "%s level %d"}, {726, "price %s"}, {727, "sale %s"}, {749, "block %d"}, {750, "health %d"},
        };
        std::string text;
        for (int i = 0; i < 1500; ++i) {
            auto it = formats.find(i);
            text += (it != formats.end() ? it->second : "L" + std::to_string(i)) + "\r\n";
        }
        m_Lines.Load(text.data(), text.size());
        g_pMessageTable = &m_Lines;
    }

    CUIInventory& Inv() { return m_Root.m_Inventory; }
    CMyPlayer& Me() { return *m_pMe; }
    // Writes straight into the player's bag without a range check on nIndex and without telling
    // the window.
    void Put(int nIndex, uint16_t wCode, uint32_t dwCount = 1, uint32_t dwFlags = 0)
    {
        Me().m_aInventory[nIndex].m_ItemData = invtest::Data(wCode, dwCount, dwFlags);
    }
    // Goes through EquipItem rather than writing a field, so the player's own equipping code runs.
    void Wear(int nSlot, uint16_t wCode, uint32_t dwFlags = 0)
    {
        CItem item(invtest::Data(wCode, 1, dwFlags));
        Me().EquipItem(&item, nSlot, 1);
    }
    // Binds the window to the items put so far.
    void Bind() { Inv().AutoSort(); }
    // The screen point at the centre of a grid cell of the current page.
    static int CellX(int nColumn) { return GRID_X + 32 * nColumn + 16; }
    // Cell (1, 2) is clicked at x = 813 + 32 + 16 = 861 and y = 417 + 64 + 16 = 497.
    static int CellY(int nRow) { return GRID_Y + 32 * nRow + 16; }
    void ClickCell(int nColumn, int nRow) { Inv().OnLButtonDown(&Inv(), CellX(nColumn), CellY(nRow)); }
    void ClickSlot(int nSlot)
    {
        // The slot's place comes from the window itself, so the tests follow its layout.
        const RECT& rc = Inv().m_rcSlots[nSlot];
        Inv().OnLButtonDown(&Inv(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    uint16_t CodeAt(int nIndex) const { return m_pMe->m_aInventory[nIndex].m_ItemData.m_wCode; }
    // The name is relative to the working directory. A log that does not exist yields an empty
    // string, not a failure.
    std::string Log() const
    {
        std::ifstream in(LOG_FILE_NAME_FOR_TESTS);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static constexpr const char* LOG_FILE_NAME_FOR_TESTS = "Quelmar.RPT";

    // Declared first and so destroyed last: the other members go while the directory still exists.
    CTempDir m_Dir{true};
    CTestNetHost m_Host;
    CRecordingItemServices m_ItemServices;
    IItemServices* m_pOldItemServices = nullptr;
    std::unique_ptr<CItemTable> m_pTable;
    CMessageTable m_Lines;
    CUIWndMng m_Root;
    std::unique_ptr<CMyPlayer> m_pMe;
    // One entry per recorded request, in sending order.
    std::vector<Bytes> m_Sent;
};
