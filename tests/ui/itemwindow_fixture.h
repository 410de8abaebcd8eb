/*
 * Builds a small working item world around a bare UI root, so a test can put items into the
 * inventory, lift them into the hand and click through windows without the full program. SetUp
 * writes the database and the skins into the fixture's directory before it loads them, then points
 * the process-wide pointers at this fixture's own members; TearDown takes them back. Put has to
 * come before Hold, since Hold copies whatever stands at the position, and a window has to be made
 * before Click can find its buttons.
 */
#pragma once
// The item-trading windows' tests: a UI root with sample skins, an item database written for the
// tests, the own player with an inventory, a message table whose line n reads "L<n>", and the
// requests the windows queue.

#include "net/characterdata.h"
#include "shell/core/frameglobals.h"
#include "tests/net/nettesthost.h"
#include "tests/support/sentrequests.h"
#include "tests/ui/ui_fixture.h"
#include "tests/world/items/item_fixture.h"
#include "tools/writers/item_writers.h"
#include "ui/HeldItem.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UINameTables.h"
#include "world/objects/MyPlayer.h"

#include <memory>
#include <string>

// Weapon records of the test database, by index: grade, special kind.
struct TestWeapon {
    uint8_t grade, special, type;
};
// The row number is the item index that Put takes, so a row inserted in the middle renumbers those
// behind it. Row 8, {10, 1, 3}, becomes weapon W8 of grade 10 and special kind 1.
constexpr TestWeapon TEST_WEAPONS[] = {
    {25, 0, 3}, {26, 0, 3}, {45, 0, 3}, {46, 0, 3}, {65, 0, 3}, {66, 0, 3}, {85, 0, 3}, {86, 0, 3},
    {10, 1, 3}, {10, 7, 3}, {10, 6, 3}, {100, 0, 4}, {101, 0, 3},
};
constexpr int TEST_ARMOUR_COUNT = 4;  // grade 30 each; piece 3 is of special kind 1
constexpr int TEST_GENERAL_COUNT = 12;

class ItemWindowTest : public UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        FillUINameTables();
        // Kept so that TearDown can restore it; m_Services dies with this fixture and must not
        // stay behind the global.
        m_pPreviousServices = g_pItemServices;
        g_pItemServices = &m_Services;
        ASSERT_TRUE(itemfiles::WriteDatabase(m_Dir.Path(), Database()));
        FlushPathCache();
        m_pTable = std::make_unique<CItemTable>();
        g_pItemTable = m_pTable.get();
        // A failed assertion here skips the test body, but TearDown still runs, also when the
        // table was never made.
        ASSERT_EQ(m_pTable->Load(), 1);
        ASSERT_TRUE(skinfile::WriteSampleSkins(m_Dir.Path()));
        FlushPathCache();
        m_Root.m_ButtonShapes.Create("", "btn.inf", 0, &ORIGIN, nullptr);
        m_Me.m_Values.byLevel = 30;
        m_Me.m_Values.dwGold = 1000000;
        m_Me.m_Values.dwExp = 50000;
        for (CItem& item : m_Me.m_aInventory) item.m_ItemData.Reset();
        g_pMyPlayer = &m_Me;
        ResetHeldItem();
        g_dwFrameTime = 100000;
    }
    void TearDown() override
    {
        ResetHeldItem();
        g_pMyPlayer = nullptr;
        // The global is cleared before the table it points at is freed.
        g_pItemTable = nullptr;
        m_pTable.reset();
        g_pItemServices = m_pPreviousServices;
        UIFixture::TearDown();
    }

    static itemfiles::Database Database()
    {
        using namespace itemfiles;
        itemfiles::Database db = SampleDatabase(TEST_ARMOUR_COUNT);
        // A copy, because the clear below would leave a reference dangling. Each test weapon
        // starts from it and differs in its body only.
        const itemfiles::Weapon model = db.weapons[0];
        db.weapons.clear();
        for (const TestWeapon& t : TEST_WEAPONS) {
            WeaponFields f;
            f.name = "W" + std::to_string(db.weapons.size());
            f.grade = t.grade;
            f.specialKind = t.special;
            f.weaponType = t.type;
            f.price = 1000;
            f.magic = 7;
            f.damage = {10, 20, 0, 0, 0, 0, 0, 0};
            itemfiles::Weapon w = model;
            w.body = WeaponBody(f);
            db.weapons.push_back(w);
        }
        for (int i = 0; i < TEST_ARMOUR_COUNT; ++i) {
            ArmourFields f;
            f.name = "A" + std::to_string(i);
            f.grade = 30;
            f.specialKind = i == 3 ? 1 : 0;
            db.armour[size_t(i)].body = ArmourBody(f);
        }
        db.raw[3].clear();
        for (int i = 0; i < TEST_GENERAL_COUNT; ++i)
            db.raw[3].push_back(RawRecord(3, {0, "G" + std::to_string(i), 100, uint8_t(i >= 9), -1, -1}));
        db.raw[5][0][RawBody::KIND] = 2;  // a bounty
        db.raw[4].clear();
        for (int i = 0; i < 12; ++i) db.raw[4].push_back(RawRecord(4, {0, "C" + std::to_string(i), 30, 1, -1, -1}));
        return db;
    }

    // An inventory item; its code is returned.
    uint16_t Put(int nPosition, int nCategory, int nIndex, uint32_t dwFlags = 0, uint32_t dwCount = 1)
    {
        // Reset comes first, so nothing of an earlier item at the position survives beside the
        // three fields set here.
        ItemData& d = m_Me.m_aInventory[nPosition].m_ItemData;
        d.Reset();
        d.m_wCode = MakeItemCode(nCategory, nIndex);
        d.m_dwFlags = dwFlags;
        d.m_dwCount = dwCount;
        return d.m_wCode;
    }
    // The inventory item at the position taken into the hand.
    void Hold(int nPosition)
    {
        ResetHeldItem();
        g_HeldItem.m_bHolding = 1;
        g_HeldItem.m_nSourceKind = HELD_INVENTORY;
        g_HeldItem.m_nSourceIndex = nPosition;
        // The hand gets copies and the inventory keeps its item, so a test that needs the position
        // empty must clear it itself.
        g_HeldItem.m_Item.Assign(m_Me.m_aInventory[nPosition]);
        g_HeldItem.m_Item.m_ItemData = m_Me.m_aInventory[nPosition].m_ItemData;
    }
    // A member window made from its sample skin at (100, 100).
    void Make(CUIWnd& wnd, const char* pszSkin)
    {
        const RECT rc = {100, 100, 0, 0};
        wnd.Create("", pszSkin, UIS_VISIBLE, &rc, nullptr);
        wnd.OnCreate();
        wnd.MoveTo(100, 100, 0);
    }
    // A press and release of a child button through the root.
    void Click(CUIWnd& button)
    {
        // The point is taken once, so the release lands where the press did even if the press
        // moves the button.
        const int x = button.m_rcAbsolute.left + 2, y = button.m_rcAbsolute.top + 2;
        m_Root.OnMouseMove(x, y);
        m_Root.OnLButtonDown(x, y);
        m_Root.OnLButtonUp(x, y);
    }
    std::vector<std::string> ChatLines() const
    {
        std::vector<std::string> lines;
        for (const UIChatLine& l : m_Root.m_SysChat.m_log) lines.push_back(l.text);
        return lines;
    }

    static constexpr RECT ORIGIN = {0, 0, 0, 0};
    CTestNetHost m_Host;
    CSentRequests m_Sent;
    CRecordingItemServices m_Services;
    IItemServices* m_pPreviousServices = nullptr;
    std::unique_ptr<CItemTable> m_pTable;
    CMyPlayer m_Me;
};
