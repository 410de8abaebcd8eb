// The room creation window: its refusals, the capacity and private choices in the chat-room
// request, the trade-room request built from the goods in slot order, the sale registration with
// its refusals and the price dialog, and the two permits.

#include "tests/ui/room_fixture.h"

#include "shell/config/config.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/mapinfo_mif.h"
#include "ui/UIChatRoom.h"
#include "ui/UICreateRoom.h"
#include "world/map/Terrain.h"

#include <cstring>
#include <string>

namespace {

class CreateRoom : public RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        m_Config.LoadMapInfo(BuildMapInfoMif(SampleMapInfoMif()));
        g_pConfig = &m_Config;
        g_pTerrain = &m_Terrain;
        m_Terrain.m_bRegion = 0;
        m_Terrain.m_bMap = 0;  // the sample town
        BindInventory();
    }
    void TearDown() override
    {
        g_pTerrain = nullptr;
        g_pConfig = nullptr;
        RoomFixture::TearDown();
    }
    CUICreateRoom& Wnd() { return m_Root.m_CreateRoom; }
    // Opened afresh (an open window is not idle UI, so it is closed first).
    void OpenOn(int nPage, const char* pszTitle)
    {
        if (Wnd().IsVisible()) Wnd().Close();
        Wnd().Open();
        Wnd().SetPage(nPage);
        Wnd().m_TitleEdit.SetText(pszTitle);
    }
    void ReleaseCreate()
    {
        const RECT& rc = Wnd().m_CreateButton.m_rcAbsolute;
        Wnd().OnLButtonUp(&Wnd().m_CreateButton, rc.left + 2, rc.top + 2);
    }
    void PressCell(int nSlot)
    {
        const RECT rc = Wnd().m_Grid.CellRect(Wnd().m_rcAbsolute.left, Wnd().m_rcAbsolute.top, nSlot);
        Wnd().OnLButtonDown(&Wnd(), rc.left + 3, rc.top + 3);
    }
    // An inventory item at the position, taken into the hand as the inventory does.
    void Hold(int nPos, uint16_t wCode)
    {
        CItem& item = g_pMyPlayer->m_aInventory[nPos];
        item.m_ItemData.Reset();
        item.m_ItemData.m_wCode = wCode;
        item.m_ItemData.m_dwCount = 1;
        ResetHeldItem();
        g_HeldItem.m_bHolding = 1;
        g_HeldItem.m_nSourceKind = HELD_INVENTORY;
        g_HeldItem.m_nSourceIndex = nPos;
        g_HeldItem.m_Item.Assign(item);
        g_HeldItem.m_Item.m_ItemData = item.m_ItemData;
    }
    // The shop input dialog answered with OK.
    void AnswerPrice(const char* pszPrice, const char* pszMemo, int bMemoTicked)
    {
        m_Root.m_ShopInputDlg.m_Edit.SetText(pszPrice);
        m_Root.m_ShopInputDlg.m_SecondEdit.SetText(pszMemo);
        m_Root.m_ShopInputDlg.SetCheck(bMemoTicked);
        Wnd().PriceConfirmed();
    }
    std::string LastLog() const { return m_Root.m_SysChat.m_log.empty() ? std::string() : m_Root.m_SysChat.m_log.back().text; }

    CConfig m_Config;
    CTerrain m_Terrain;
};

TEST_F(CreateRoom, RefusalsNameTheFirstMissingCondition)
{
    struct Case {
        int nLevel;
        const char* pszTitle;
        int nMap;  // 0 the town, 1 the field
        int nPage, bPrivate;
        const char* pszPassword;
        int nLine;  // 0: no refusal
    };
    const Case cases[] = {
        {9, "talk", 0, ROOM_PAGE_CHAT, 0, "", 1288},  {10, "", 0, ROOM_PAGE_CHAT, 0, "", 1289},
        {10, "talk", 1, ROOM_PAGE_CHAT, 0, "", 1291}, {10, "talk", 0, ROOM_PAGE_CHAT, 1, "", 1290},
        {10, "talk", 0, ROOM_PAGE_CHAT, 1, "12", 0},  {10, "talk", 0, ROOM_PAGE_CHAT, 0, "", 0},
        {10, "shop", 0, ROOM_PAGE_TRADE, 0, "", 0},   {9, "", 1, ROOM_PAGE_TRADE, 0, "", 1288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nLevel) + " '" + c.pszTitle + "' map " + std::to_string(c.nMap) + " page " +
                     std::to_string(c.nPage) + (c.bPrivate ? " private" : ""));
        g_pMyPlayer->m_Values.byLevel = uint8_t(c.nLevel);
        m_Terrain.m_bMap = uint8_t(c.nMap);
        OpenOn(c.nPage, c.pszTitle);
        if (c.bPrivate) Wnd().OnLButtonDown(&Wnd().m_PrivateCheck, 0, 0);
        Wnd().m_PasswordEdit.SetText(c.pszPassword);
        const char* pszError = Wnd().Validate();
        if (!c.nLine) {
            EXPECT_EQ(pszError, nullptr);
            continue;
        }
        ASSERT_NE(pszError, nullptr);
        EXPECT_STREQ(pszError, MessageLine(c.nLine));
        EXPECT_STREQ(Wnd().m_szError, MessageLine(c.nLine));
        // The Create button gives the refusal in the log and sends nothing.
        ReleaseCreate();
        EXPECT_EQ(LastLog(), MessageLine(c.nLine));
        EXPECT_TRUE(Sent().empty());
        EXPECT_FALSE(Wnd().m_bPending);
    }
}

TEST_F(CreateRoom, CapacityAndPrivateChoicesMakeTheChatRoomRequest)
{
    // Eight members at the start; each capacity button is the only one pressed.
    OpenOn(ROOM_PAGE_CHAT, "talk");
    EXPECT_EQ(Wnd().GetCapacity(), 8);
    EXPECT_TRUE(Wnd().m_aCapacityButtons[2].m_nPressed);
    RenderFrame("createroom_chat_page.ppm");
    struct Case {
        int nButton, bPrivate;
        uint8_t byFlags;
    };
    for (const Case& c : {Case{0, 0, 0x05}, Case{1, 0, 0x09}, Case{2, 1, 0x91}, Case{3, 1, 0xA1}}) {
        SCOPED_TRACE(c.nButton);
        OpenOn(ROOM_PAGE_CHAT, "talk");
        Wnd().OnLButtonDown(&Wnd().m_aCapacityButtons[c.nButton], 0, 0);
        for (int i = 0; i < ROOM_CAPACITY_BUTTONS; ++i) EXPECT_EQ(Wnd().m_aCapacityButtons[i].m_nPressed != 0, i == c.nButton);
        EXPECT_EQ(Wnd().GetCapacity(), 2 << c.nButton);
        if (c.bPrivate) Wnd().OnLButtonDown(&Wnd().m_PrivateCheck, 0, 0);
        Wnd().m_PasswordEdit.SetText("0815");
        Wnd().OnKeyDown(&Wnd().m_TitleEdit, VK_RETURN);  // Enter in the title box creates
        const std::vector<Bytes> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        const Bytes& p = sent[0];
        ASSERT_EQ(Code(p), TSMSG_REQUEST_CREATE_CHAT_ROOM);
        ASSERT_EQ(p.size(), 15u + 4);
        EXPECT_EQ(p[8], c.byFlags);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[9])), c.bPrivate ? "0815" : "");
        EXPECT_EQ(p[14], 4);
        EXPECT_EQ(std::string(p.begin() + 15, p.end()), "talk");
        EXPECT_STREQ(Wnd().m_szError, MessageLine(1292));
        // Pending: a second Enter sends nothing.
        Wnd().OnKeyDown(&Wnd().m_TitleEdit, VK_RETURN);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(CreateRoom, TradeRoomRequestCarriesTheGoodsInSlotOrderAndNeedsSome)
{
    OpenOn(ROOM_PAGE_TRADE, "shop");
    ReleaseCreate();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(LastLog(), MessageLine(1302));
    EXPECT_FALSE(Wnd().m_bPending);

    // Two goods, the later slot registered first; the memo stands for the name when there is one.
    for (auto [nPos, nIndex, dwPrice, pszMemo] : {std::tuple{7, 3, 500u, "cheap"}, std::tuple{2, 4, 70000u, ""}}) {
        Hold(nPos, MakeItemCode(0, uint16_t(nIndex)));
        PressCell(0);
        ASSERT_TRUE(m_Root.m_ShopInputDlg.IsVisible());
        AnswerPrice(std::to_string(dwPrice).c_str(), pszMemo, pszMemo[0] != 0);
    }
    Wnd().m_Grid.Free(0);  // a new item takes the freed slot 0: slot order is not registration order
    Hold(9, MakeItemCode(0, 5));
    PressCell(0);
    AnswerPrice("1", "", 0);
    ASSERT_TRUE(Wnd().m_Grid.IsTaken(0));
    RenderFrame("createroom_trade_page.ppm");
    ReleaseCreate();
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& p = sent[0];
    ASSERT_EQ(Code(p), TSMSG_REQUEST_CREATE_TRADE_ROOM);
    EXPECT_EQ(p[8], 8);  // the capacity
    EXPECT_EQ(p[9], 4);
    EXPECT_EQ(p[10], 2);
    EXPECT_EQ(std::string(p.begin() + 11, p.begin() + 15), "shop");
    // Records: code, inventory position, cell, price, name length + 1, name and its NUL.
    size_t at = 15;
    for (auto [nPos, nSlot, dwPrice] : {std::tuple{9, 0, 1u}, std::tuple{2, 1, 70000u}}) {
        SCOPED_TRACE(nPos);
        ASSERT_LT(at + 9, p.size());
        EXPECT_EQ(p[at + 2], nPos);
        EXPECT_EQ(p[at + 3], nSlot);
        EXPECT_EQ(uint32_t(p[at + 4] | p[at + 5] << 8 | p[at + 6] << 16 | uint32_t(p[at + 7]) << 24), dwPrice);
        const size_t n = p[at + 8];
        ASSERT_LE(at + 9 + n, p.size());
        EXPECT_EQ(p[at + 9 + n - 1], 0);
        at += 9 + n;
    }
    EXPECT_EQ(at, p.size());
    EXPECT_TRUE(Wnd().m_bPending);
}

TEST_F(CreateRoom, SaleRegistrationRefusesWhatCannotBeSoldAndChecksThePrice)
{
    OpenOn(ROOM_PAGE_TRADE, "shop");
    // From the inventory's buffer, from another window, the basic consumable, twice, a full grid.
    Hold(4, MakeItemCode(0, 3));
    g_HeldItem.m_nDestIndex = 96;
    PressCell(0);
    EXPECT_EQ(LastLog(), MessageLine(1303));
    EXPECT_FALSE(m_Root.m_ShopInputDlg.IsVisible());

    Hold(4, MakeItemCode(0, 3));
    g_HeldItem.m_nSourceKind = HELD_EQUIPMENT;
    PressCell(0);
    EXPECT_FALSE(g_HeldItem.m_bHolding) << "an item of another window goes back";
    EXPECT_FALSE(m_Root.m_ShopInputDlg.IsVisible());

    Hold(5, MakeItemCode(4, 11));
    PressCell(0);
    EXPECT_EQ(LastLog(), MessageLine(899));

    // Prices: 0 and 4294967296 keep the dialog with line 1301; 4294967295 is taken.
    Hold(4, MakeItemCode(0, 3));
    PressCell(0);
    ASSERT_TRUE(m_Root.m_ShopInputDlg.IsVisible());
    for (const char* pszBad : {"0", "4294967296", ""}) {
        SCOPED_TRACE(pszBad);
        AnswerPrice(pszBad, "", 0);
        EXPECT_EQ(LastLog(), MessageLine(1301));
        EXPECT_TRUE(m_Root.m_ShopInputDlg.IsVisible());
        EXPECT_FALSE(Wnd().m_Grid.IsTaken(0));
    }
    AnswerPrice("4294967295", "memo left out", 0);
    ASSERT_TRUE(Wnd().m_Grid.IsTaken(0));
    EXPECT_EQ(Wnd().m_Grid.m_aSlots[0].dwPrice, 4294967295u);
    EXPECT_STREQ(Wnd().m_Grid.m_aSlots[0].szMemo, "");
    EXPECT_EQ(LastLog(), MessageLine(1299));
    EXPECT_FALSE(m_Root.m_ShopInputDlg.IsVisible());
    EXPECT_TRUE(Wnd().IsRegistered(4));

    Hold(4, MakeItemCode(0, 3));
    PressCell(1);
    EXPECT_EQ(LastLog(), MessageLine(901));

    // A press on a registered item edits it; the ticked memo is kept.
    ResetHeldItem();
    PressCell(0);
    ASSERT_TRUE(m_Root.m_ShopInputDlg.IsVisible());
    AnswerPrice("1", "half off", 1);
    EXPECT_EQ(Wnd().m_Grid.m_aSlots[0].dwPrice, 1u);
    EXPECT_STREQ(Wnd().m_Grid.m_aSlots[0].szMemo, "half off");

    // A right press removes it.
    const RECT rc = Wnd().m_Grid.CellRect(Wnd().m_rcAbsolute.left, Wnd().m_rcAbsolute.top, 0);
    Wnd().OnRButtonDown(&Wnd(), rc.left + 3, rc.top + 3);
    EXPECT_FALSE(Wnd().m_Grid.IsTaken(0));
    EXPECT_FALSE(Wnd().IsRegistered(4));

    // A full grid: line 1300.
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i) {
        SaleSlot slot = EmptySaleSlot();
        slot.wCode = MakeItemCode(0, 3);
        slot.byInvenPos = uint8_t(40 + i);
        Wnd().m_Grid.Set(i, slot, g_pMyPlayer->m_aInventory[4]);
    }
    Hold(4, MakeItemCode(0, 3));
    PressCell(0);
    EXPECT_EQ(LastLog(), MessageLine(1300));
    EXPECT_FALSE(m_Root.m_ShopInputDlg.IsVisible());
}

TEST_F(CreateRoom, PermitsOpenTheOwnRoomsOrRefuse)
{
    OpenOn(ROOM_PAGE_CHAT, "talk");
    Wnd().OnLButtonDown(&Wnd().m_aCapacityButtons[1], 0, 0);
    Wnd().OnKeyDown(&Wnd().m_TitleEdit, VK_RETURN);
    Wnd().PermitChatRoom(1);
    EXPECT_FALSE(Wnd().IsVisible());
    EXPECT_EQ(m_Rooms.GetCount(), 0);
    EXPECT_FALSE(m_Root.m_ChatRoom.IsVisible());

    OpenOn(ROOM_PAGE_CHAT, "talk");
    Wnd().OnLButtonDown(&Wnd().m_aCapacityButtons[1], 0, 0);
    Wnd().OnKeyDown(&Wnd().m_TitleEdit, VK_RETURN);
    Sent();
    Wnd().PermitChatRoom(0);
    ASSERT_NE(m_Rooms.FindRoom(int32_t(OWN_ID)), nullptr);
    EXPECT_TRUE(m_Root.m_ChatRoom.IsVisible());
    EXPECT_STREQ(m_Root.m_ChatRoom.m_szTitle, "talk (1/4)");
    EXPECT_EQ(m_Root.m_ChatRoom.m_nOwnerId, int32_t(OWN_ID));
    m_Root.m_ChatRoom.OnRoomClosed();
    m_Rooms.DeleteAll();

    // The trade room opens for its owner with the registered goods.
    OpenOn(ROOM_PAGE_TRADE, "shop");
    Hold(6, MakeItemCode(0, 3));
    PressCell(0);
    AnswerPrice("900", "", 0);
    ReleaseCreate();
    Sent();
    Wnd().PermitTradeRoom(0);
    ASSERT_NE(m_Rooms.FindRoom(int32_t(OWN_ID)), nullptr);
    EXPECT_TRUE(m_Root.m_ShopRoom.IsVisible());
    EXPECT_STREQ(m_Root.m_ShopRoom.m_szTitle, "shop (1/8)");
    EXPECT_TRUE(m_Root.m_ShopRoom.IsRegistered(6));
    EXPECT_EQ(m_Root.m_ShopRoom.m_Grid.m_aSlots[0].dwPrice, 900u);
}

}  // namespace
