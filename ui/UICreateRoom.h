#pragma once
// The window in which the own player sets up a room where it stands: page 0 a chat room (title,
// capacity, an optional 4-digit password), page 1 a trade room (title, capacity and the goods
// taken from the inventory, each with its price and memo). The request waits for the server's
// permit, which opens the own room window and puts up the own sign board.

#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIGameWnd.h"
#include "ui/UISaleGrid.h"

constexpr int ROOM_PAGE_NONE = -1;
constexpr int ROOM_PAGE_CHAT = 0;
constexpr int ROOM_PAGE_TRADE = 1;
constexpr int ROOM_CAPACITY_BUTTONS = 4;
constexpr int ROOM_CAPACITY_DEFAULT = 2;  // index: 8 members
constexpr int ROOM_LEVEL_MIN = 10;

class CUICreateRoom : public CUIGameWnd, public CUISaleList {
public:
    CUICreateRoom();

    void OnCreate() override;
    void Open();
    void Reset();
    void SetPage(int nPage);
    // The refusal line, or null when the room may be asked for; the refusal also becomes the
    // window's error line.
    const char* Validate();
    void SendRequest(int nPage);
    int IsRegistered(int nInvenPos) const;
    void PermitChatRoom(int nResult);
    void PermitTradeRoom(int nResult);
    void Close();
    // The sale registration answered in the shop input dialog.
    void PriceConfirmed();
    void PriceCancelled();
    int GetCapacity() const { return 1 << (m_nCapacityIndex + 1); }

    void Render() override;
    // The goods of the trade-room page, over the window's children.
    void PostRender() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnRButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    CUIButton m_CancelButton;
    CUIButton m_CreateButton;
    CUIButton m_ChatPageButton;
    CUIButton m_TradePageButton;
    CUIButton m_PrivateCheck;
    CUIButton m_aCapacityButtons[ROOM_CAPACITY_BUTTONS];
    CUIEdit m_TitleEdit;
    CUIEdit m_PasswordEdit;
    CSaleGrid m_Grid;
    POINT m_aCapacityPos[ROOM_CAPACITY_BUTTONS] = {{115, 147}, {155, 147}, {198, 147}, {248, 147}};
    POINT m_PrivatePos = {175, 181};
    char m_szError[52] = {};
    int m_nPage = ROOM_PAGE_NONE;
    char m_szTitle[51] = {};
    char m_szPassword[5] = {};
    int m_nCapacityIndex = ROOM_CAPACITY_DEFAULT;
    int m_bPrivate = 0;
    int m_bPending = 0;
    int m_nEditSlot = -1;  // the registered slot whose price is being edited, -1 a new item
    CItem m_NewItem;       // the item being registered
    int m_nNewInvenPos = -1;

protected:
    const CSaleGrid& SaleGrid() const override { return m_Grid; }
    int ShowsOwnGoods() const override { return IsVisible(); }

private:
    void PressOnGrid(int x, int y);
    void PressCreate();
    void SetPrivate(int bPrivate);
    void PressCapacity(int nIndex);
};
