#pragma once
// The chat-room and trade-room requests and server messages. The builders are pure (ids and
// texts as values) so each layout is testable byte for byte; the parsers turn a server message
// into a record after checking every count and length against the payload; the handlers act on
// the room manager and the two room windows.

#include "net/msgbuilder.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int ROOM_TITLE_MAX = 50;        // title bytes a request carries
constexpr int ROOM_PASSWORD_SIZE = 5;     // four digits and the terminator
constexpr int ROOM_MEMBER_NAME_SIZE = 20; // a member name in a join answer
constexpr int ROOM_MEMBER_MAX = 16;       // the largest room
constexpr int ROOM_SALE_SLOTS = 32;       // the stall's grid: 8 x 4 cells
constexpr int ROOM_SALE_MEMO_SIZE = 21;
constexpr int ROOM_SALE_NAME_MAX = 20;    // name bytes of a sale record without the terminator
constexpr int ROOM_SAY_MAX = 255;         // text bytes a say carries
constexpr int ROOM_BUYER_NAME_SIZE = 19;  // bytes 13-31 of the sold message
constexpr uint8_t ROOM_SLOT_FREE = 255;
// The trade-room request with a full title and 32 records of the longest name.
constexpr int ROOM_CREATE_TRADE_CAPACITY = 11 + ROOM_TITLE_MAX + ROOM_SALE_SLOTS * (9 + ROOM_SALE_NAME_MAX + 1);

#pragma pack(push, 1)
// One item put up for sale: its code, where it lies in the own inventory (255: the slot is
// free), its grid cell, the price and the memo shown to buyers.
struct SaleSlot {
    uint16_t wCode;
    uint8_t byInvenPos;
    uint8_t byCell;
    uint32_t dwPrice;
    uint8_t byReserved;
    char szMemo[ROOM_SALE_MEMO_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(SaleSlot) == 30);

// An item of a stall as the server names it.
struct SaleRecord {
    uint16_t wCode = 0;
    uint32_t dwCount = 1;
    uint32_t dwFlags = 0;
    uint8_t bySlot = 0;
    uint8_t byInvenPos = ROOM_SLOT_FREE;
    uint32_t dwPrice = 0;
    std::string memo;  // at most 20 bytes
};

// An item of a creation request: the slot and the name that goes with it.
struct SaleRequestItem {
    SaleSlot slot;
    std::string name;
};

// ---- requests ---------------------------------------------------------------------------------

using CRoomMsg = CMsgBuilder;
using CTradeRoomCreateMsg = CMsgBuilderOf<ROOM_CREATE_TRADE_CAPACITY>;

// Flags byte of the chat-room request: bit 0 set, the capacity in bits 1-6, bit 7 private.
uint8_t ChatRoomFlags(int nCapacity, int bPrivate);
// The record name: the memo when there is one, else the item name; cut to 20 bytes on a
// character boundary.
std::string SaleRecordName(const char* pszMemo, const char* pszItemName);

void BuildCreateChatRoomMsg(CRoomMsg& msg, int nCapacity, int bPrivate, const char* pszTitle, const char* pszPassword);
void BuildJoinChatRoomMsg(CRoomMsg& msg, uint32_t dwRoom, const char* pszPassword);
// Say of either room kind (TSMSG_CHAT_ROOM_SAY or TSMSG_TRADE_ROOM_SAY).
void BuildRoomSayMsg(CRoomMsg& msg, uint32_t dwRoom, const char* pszText);
// A request that carries only the room id (join trade room, leave chat or trade room).
void BuildRoomIdMsg(CRoomMsg& msg, uint32_t dwRoom);
void BuildCreateTradeRoomMsg(CTradeRoomCreateMsg& msg, int nCapacity, const char* pszTitle,
                             const std::vector<SaleRequestItem>& items);
// Add item: the size field is 23 + n, and the frame carries one zero byte after it.
std::vector<BYTE> BuildTradeRoomAddItemMsg(DWORD dwHeaderId, const SaleSlot& slot, uint8_t byCount,
                                           uint32_t dwOwnId, const std::string& name);
void BuildTradeRoomAddUpgradedItemMsg(CRoomMsg& msg, const SaleSlot& slot, uint32_t dwFlags, uint32_t dwOwnId,
                                      const std::string& name);
void BuildTradeRoomBuyMsg(CRoomMsg& msg, uint8_t bySlot, uint8_t byInvenCell, uint32_t dwRoom);
void BuildTradeRoomEditModeMsg(CRoomMsg& msg, int bEditing, uint32_t dwOwnId);
void BuildTradeRoomPriceMsg(CRoomMsg& msg, uint32_t dwPrice, uint32_t dwOwnId, uint8_t bySlot, const std::string& name);
void BuildTradeRoomDeleteItemMsg(CRoomMsg& msg, uint32_t dwOwnId, uint8_t bySlot);
void BuildTradeRoomAwayMsg(CRoomMsg& msg, uint32_t dwOwnId, int bAway);

int SendCreateChatRoomMsg(int nCapacity, int bPrivate, const char* pszTitle, const char* pszPassword);
int SendJoinChatRoomMsg(uint32_t dwRoom, const char* pszPassword);
int SendChatRoomSayMsg(uint32_t dwRoom, const char* pszText);
int SendLeaveChatRoomMsg(uint32_t dwRoom);
int SendCreateTradeRoomMsg(int nCapacity, const char* pszTitle, const std::vector<SaleRequestItem>& items);
int SendJoinTradeRoomMsg(uint32_t dwRoom);
int SendLeaveTradeRoomMsg(uint32_t dwRoom);
int SendTradeRoomSayMsg(uint32_t dwRoom, const char* pszText);
int SendTradeRoomAddItemMsg(const SaleSlot& slot, uint8_t byCount, const std::string& name);
int SendTradeRoomAddUpgradedItemMsg(const SaleSlot& slot, uint32_t dwFlags, const std::string& name);
int SendTradeRoomBuyMsg(uint8_t bySlot, uint8_t byInvenCell, uint32_t dwRoom);
int SendTradeRoomEditModeMsg(int bEditing);
int SendTradeRoomPriceMsg(uint32_t dwPrice, uint8_t bySlot, const std::string& name);
int SendTradeRoomDeleteItemMsg(uint8_t bySlot);
int SendTradeRoomAwayMsg(int bAway);

// ---- server messages --------------------------------------------------------------------------

// A join answer of either kind. For trade rooms also the stall's state and goods.
struct RoomJoinAnswer {
    uint8_t byResult = 0;
    uint32_t dwRoom = 0;
    uint8_t byCapacity = 0;
    uint8_t byEditMode = 0, byAway = 0;
    std::vector<std::string> members;
    std::vector<SaleRecord> items;
};

// Each parser returns false for a payload that does not hold what its counts announce; the
// reason goes to the log. Names and memos are copied bounded; members past the capacity (16 at
// most) are left out; records with a slot outside 0-31 or a code the item table does not know are
// dropped with a log line.
bool ParseChatRoomJoin(const BYTE* pPayload, int nLength, RoomJoinAnswer& out);
bool ParseTradeRoomJoin(const BYTE* pPayload, int nLength, RoomJoinAnswer& out);
// The say text (u8 t at 12, text at 13), checked against the payload.
bool ParseRoomSay(const BYTE* pPayload, int nLength, std::string& text);
// 1599 and 1600: the item and the owner id (which tells the owner's own echo).
bool ParseTradeRoomAddItem(const BYTE* pPayload, int nLength, bool bUpgraded, SaleRecord& out, uint32_t& dwOwner);
bool ParseTradeRoomPrice(const BYTE* pPayload, int nLength, SaleRecord& out, uint32_t& dwOwner);

// Whether the own name stands in the line followed by a blank.
bool RoomLineNamesMe(const std::string& line, const char* pszOwnName);
