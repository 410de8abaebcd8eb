#pragma once
// The windows of a joined chat room and shop room. Both keep the member list (the owner first),
// a coloured log and an input line, say through the room and leave it; the chat room resizes and
// scrolls its log with a thumb, the shop room shows the stall's goods, sells them to visitors and
// lets its owner edit them and step away.

#include "ui/UIButton.h"
#include "ui/UIChatLog.h"
#include "ui/UIEdit.h"
#include "ui/UIGameWnd.h"
#include "ui/UISaleGrid.h"
#include "ui/UIScrollBar.h"

#include <string>
#include <vector>

constexpr int ROOM_FLOOD_LINES = 10;
constexpr DWORD ROOM_FLOOD_MS = 5000;
constexpr uintptr_t ROOM_MUTE_TIMER_ID = 1125;
constexpr int ROOM_MIN_WIDTH = 300, ROOM_MIN_HEIGHT = 180;
constexpr int ROOM_THUMB_MIN = 10;
constexpr int ROOM_LOG_STEP_LINES = 3;
constexpr COLORREF ROOM_OWNER_COLOR = 0x6464FF;
constexpr COLORREF ROOM_OWN_NAME_COLOR = 0x64FF64;
constexpr COLORREF ROOM_HIGHLIGHT_COLOR = 0xFFFFA0;

// A child control at an offset from its parent's top-left corner.
inline void PlaceChildAt(CUIWnd& parent, CUIWnd& child, int x, int y)
{
    child.MoveTo(parent.m_rcAbsolute.left + x, parent.m_rcAbsolute.top + y, 0);
}
// A release that counts: on the visible control it was pressed on.
inline bool ReleasedOn(const CUIWnd& wnd, int x, int y)
{
    const RECT& rc = wnd.m_rcAbsolute;
    return wnd.IsVisible() && x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// What differs between the two kinds of room window.
struct RoomWndKind {
    int nKind;
    const char* pszClass;     // names the window in traces
    const char* pszRoomWord;  // 대화방 / 거래방
    int nLeaveLine;           // the owner's leave question
    int nClosedLine;
    int (*pfnSay)(uint32_t dwRoom, const char* pszText);
    int (*pfnLeave)(uint32_t dwRoom);
};

class CUIRoomWnd : public CUIGameWnd {
public:
    explicit CUIRoomWnd(const RoomWndKind& kind) : m_Kind(kind) {}

    // Common opening: the held item back, the title, shown in front, input ready, log cleared.
    void OpenRoom(const char* pszTitle);
    void ClearEntries();
    void AddEntry(const char* pszName);
    void DeleteEntry(const char* pszName);
    // A said line: highlighted when flagged.
    void AddChatLine(const char* pszText, int bHighlight);
    void AddColoredLine(const char* pszText, COLORREF crColor);
    virtual void OnRoomClosed();
    // The count in a title ending in "(n/m)" becomes the member count.
    void UpdateTitleCount();
    int IsOwner() const;
    // Enter: what the input line holds goes to the room, filtered and flood-checked.
    void Say();
    // Escape or the exit button: a visitor leaves at once, the owner is asked first.
    void Leave();
    // The owner's answer to the leave question.
    void LeaveConfirmed();
    void LeaveCancelled();

    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    const RoomWndKind& m_Kind;
    std::vector<std::string> m_Members;
    int32_t m_nOwnerId = -1;
    int m_bLeaving = 0;
    int m_bPrivate = 0;
    CUIChatLog m_Log;
    CUIEdit m_Input;
    CUIButton m_ExitButton;
    IDirectDrawSurface7* m_pIcon = nullptr;
    int m_nIconWidth = 0, m_nIconHeight = 0;

protected:
    // The room icon frame at a point of the screen.
    void RenderIcon(int nFrame, int x, int y) const;
    // Member names from (x, y) down in steps of 15 while above nBottom; the owner in its colour.
    void RenderMembers(int x, int y, int nBottom, COLORREF crOwner) const;
    // A caption centred on a button (at most nMax bytes of the text).
    void RenderCaption(const CUIWnd& button, const char* pszText, size_t nMax) const;
    void LoadIcon();
    void ReleaseIcon();
    virtual void AfterLineAdded() {}
    virtual bool InputBlocked() const { return m_bLeaving != 0; }
};

class CUIChatRoom : public CUIRoomWnd {
public:
    CUIChatRoom();
    ~CUIChatRoom() override;

    void OnCreate() override;
    void Open(const char* pszTitle, int bPrivate);
    // Lays the controls out for the window's size and the thumb for the log.
    void Layout();
    void LayoutThumb();
    // Resizes to at least 300 x 180 keeping the bottom-left corner.
    void ResizeTo(int nWidth, int nHeight);
    void ScrollLog(int nLines);

    void Render() override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;

    CUIButton m_ResizeButton;
    CUIButton m_UpArrow;
    CUIButton m_DownArrow;
    CUIButton m_Thumb;
    int m_nMinWidth = ROOM_MIN_WIDTH, m_nMinHeight = ROOM_MIN_HEIGHT;
    int m_nResizeX = 0, m_nResizeY = 0;
    int m_bThumbDrag = 0;
    int m_nThumbAnchorY = 0;
    int m_nThumbTop = 0, m_nThumbHeight = 0;

protected:
    void AfterLineAdded() override { LayoutThumb(); }
};

class CUIShopRoom : public CUIRoomWnd, public CUISaleList {
public:
    CUIShopRoom();
    ~CUIShopRoom() override;

    void OnCreate() override;
    void Open(const char* pszTitle);
    // The owner's own opening with the goods registered in the creation window.
    void OpenOwn(const char* pszTitle, int nCount, const SaleSlot* pSlots);
    // A slot record of the own goods: the own inventory item it names goes into the grid.
    void AddSaleItem(const SaleSlot& slot);
    void RegisterSaleItem(const SaleRecord& record);
    void SetSalePrice(int nSlot, uint32_t dwPrice, const char* pszMemo);
    void ClearSaleSlot(int nSlot);
    void ResetSales();
    void SetOwnerAway(int bAway);
    void SetSaleMode(int bEditing);
    void OnItemSold(const char* pszBuyer, int nSlot);
    int IsRegistered(int nInvenPos) const;
    void CancelPendingMove();
    void OnRoomClosed() override;

    // The visitor's purchase question answered.
    void BuyConfirmed();
    void BuyCancelled();
    // The owner's price dialog answered (a new item or an edited one).
    void PriceConfirmed();
    void PriceCancelled();

    void Render() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnRButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;

    CSaleGrid m_Grid;
    CUIScrollBar m_ScrollBar;
    CUIButton m_EditButton;
    CUIButton m_AwayButton;
    int m_bPurchasePending = 0;
    int m_nSelectedSlot = ROOM_SLOT_FREE;
    int m_nChosenCell = ROOM_SLOT_FREE;
    int m_bEditing = 0;
    int m_bAway = 0;
    // The owner's edit in the price dialog: the slot edited (-1 a new item) and the new item.
    int m_nEditSlot = -1;
    CItem m_NewItem;
    int m_nNewInvenPos = -1;

protected:
    const CSaleGrid& SaleGrid() const override { return m_Grid; }
    int ShowsOwnGoods() const override { return IsVisible() && IsOwner(); }
    void AfterLineAdded() override;
    bool InputBlocked() const override { return m_bLeaving || m_bPurchasePending; }
    // Sets the pending flag and starts the item-request watchdog.
    void StartPending();
    void PressOnGrid(int nSlot);
};

extern CUIShopRoom* g_pUIShopRoom;
