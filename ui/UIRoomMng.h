#pragma once
// The player-opened chat and trade rooms as every nearby client sees them: a sign board with the
// room's title above the owner's head, stacked when several owners stand on one cell. The manager
// keeps the boards sorted by cell, draws them after the weather, finds the board under the mouse
// and sends the join a double click asks for, one at a time until the answer or 10 s.

#include "platform/d3ddevice.h"
#include "platform/wintypes.h"
#include "ui/UIMesh.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

constexpr int ROOM_KIND_CHAT = 0;
constexpr int ROOM_KIND_TRADE = 1;
constexpr int ROOM_BOARD_TITLE_SIZE = 52;
constexpr int ROOM_BOARD_WIDTH = 220;
constexpr int ROOM_BOARD_HEIGHT = 38;    // also the step between stacked boards
constexpr float ROOM_BOARD_RAISE = 150.0f;
constexpr int ROOM_TITLE_LINE_BYTES = 28;
constexpr DWORD ROOM_JOIN_WAIT_MS = 10000;
constexpr int ROOM_ICON_SIZE_X = 16, ROOM_ICON_SIZE_Y = 15;
constexpr const char* ROOM_SIGN_SKIN = "./UI/titlebg.inf";
constexpr COLORREF ROOM_REFUSAL_COLOR = 0x0101FF;

class IRoom {
public:
    // Finds the owner (the own player or another player): its position raised by 150 and its cell;
    // an owner not found leaves the id -1. The first board loads the shared skin.
    IRoom(int32_t nOwnerId, int32_t nKind, const char* pszTitle);
    virtual ~IRoom();
    IRoom(const IRoom&) = delete;
    IRoom& operator=(const IRoom&) = delete;

    virtual void RequestJoin() = 0;
    void SetName(const char* pszTitle);
    // The board's screen position; 0 when the point cannot be projected.
    int GetScreenPos(int* pnX, int* pnY) const;
    int HitTest(int x, int y) const;
    void Render(int bHighlight);

    int32_t m_nOwnerId;
    int32_t m_nKind;
    char m_szTitle[ROOM_BOARD_TITLE_SIZE];
    float m_fX, m_fY, m_fZ;
    int32_t m_nLevel = 0;
    int32_t m_nCellX = 0, m_nCellY = 0;
};

class CChatRoom : public IRoom {
public:
    CChatRoom(int32_t nOwnerId, const char* pszTitle, int bPrivate);
    // A public room is joined at once; a private one asks for its 4-digit password first.
    void RequestJoin() override;

    int32_t m_bPrivate;
};

class CShopRoom : public IRoom {
public:
    CShopRoom(int32_t nOwnerId, const char* pszTitle);
    void RequestJoin() override;
};

// The shared board skin and the number of boards that use it.
extern CUIMesh* g_pRoomSignMesh;
extern int g_nRoomCount;
// The last time the join wait was reset and the owner of a private room being joined.
extern DWORD g_dwRoomJoinResetTime;
extern int32_t g_nPrivateJoinOwner;

// The back buffer's GDI context in a UI font with a transparent background for the scope (null
// without one); with bRestart the 3-D scene is ended and begun again first, so the text lands on
// what was drawn before it.
class CRoomTextDC {
public:
    explicit CRoomTextDC(int nFont = 0, bool bRestart = true);
    ~CRoomTextDC();
    CRoomTextDC(const CRoomTextDC&) = delete;
    CRoomTextDC& operator=(const CRoomTextDC&) = delete;
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC = nullptr;
};

// Bytes of a board title's first line: at most 28, walked by characters from the start so a
// double-byte character is never split.
int RoomTitleFirstLine(const char* pszTitle);

class CUIRoomMng {
public:
    CUIRoomMng();
    ~CUIRoomMng();
    CUIRoomMng(const CUIRoomMng&) = delete;
    CUIRoomMng& operator=(const CUIRoomMng&) = delete;

    // Takes the board; one without owner is deleted and refused (0).
    int AddRoom(IRoom* pRoom);
    int DeleteRoom(int32_t nOwnerId);
    // Every room sign board goes; they stand over players, so the players' clearing calls it.
    void DeleteAll();
    IRoom* FindRoom(int32_t nOwnerId) const;
    // The last board under the point (the topmost of a stack); null for none.
    IRoom* HitTest(int x, int y) const;
    void Render();
    // A double click in the world joins the room whose sign board is under the point. 1 when a
    // join was asked for.
    int OnLButtonDblClk(int x, int y);
    // The server's answer to a join of a room of that kind; names are the members in order.
    void OnJoinAnswer(int32_t nOwnerId, int nResult, int nCapacity, const std::vector<std::string>& names,
                      int nKind);

    int GetCount() const { return int(m_Rooms.size()); }

    std::list<std::unique_ptr<IRoom>> m_Rooms;  // sorted by cell
    IRoom* m_pHovered = nullptr;
    int m_bJoinWait = 0;
    D3DLIGHT7 m_Light{};
};

extern CUIRoomMng* g_pUIRoomMng;
