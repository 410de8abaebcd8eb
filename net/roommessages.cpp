/*
 * Builds and queues the room requests, and turns the server's room messages into calls on the room
 * windows. Outgoing, a Send function puts the own id in the header, a Build function fills the
 * body and Queue posts the result unless it overflowed. Incoming, the payload is checked before
 * any window is touched, and a message for a room that is not open is dropped. Stall messages that
 * name an owner must also match the owner of the visible shop room; when that owner is the own
 * player, the add, price and delete messages only cancel the pending move.
 */
#include "net/roommessages.h"

#include "net/gameclient.h"
#include "net/msgcatalogue.h"
#include "net/moverequests.h"
#include "net/payloadreader.h"
#include "platform/cp949.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "ui/UIChatRoom.h"
#include "ui/UIRoomMng.h"
#include "ui/UIWndMng.h"

#include <algorithm>
#include <cstring>

namespace {

// Text bytes cut on a character boundary.
std::string CutText(const char* pszText, size_t nMax)
{
    // The extra byte leaves room for the terminator; the string is then shrunk to the count that
    // was copied, so size() can serve as a length on the wire. A null text counts as empty.
    std::string out(nMax + 1, '\0');
    const size_t n = CopyCp949Text(out.data(), out.size(), pszText ? pszText : "");
    out.resize(n);
    return out;
}

int Queue(const void* pData, int nSize)
{
    return g_pNetClient ? g_pNetClient->PostPacket(pData, nSize) : 0;
}

// Every request made with a builder passes here, so an overflow is caught once and the Build
// functions need no check of their own.
template <int N> int Queue(const CMsgBuilderOf<N>& msg)
{
    if (!msg.Ok()) {
        // The message code is read back from header bytes 2 and 3, low byte first: 3F 06 gives
        // 0x063F, which is logged as 1599.
        WriteLog(nullptr, 1, "room request %d does not fit its buffer, not sent\n", int(int16_t(msg.Data()[2] | msg.Data()[3] << 8)));
        return 0;
    }
    return Queue(msg.Data(), msg.Size());
}

DWORD OwnId() { return GetOwnRequestState().dwId; }

// A 5-byte password field: at most four bytes of the text.
template <int N> void PutPassword(CMsgBuilderOf<N>& msg, const char* pszPassword)
{
    // The array starts as zeros and at most four characters are copied, so the fifth byte stays
    // zero: "12345" becomes "1234" and a terminator. A null password leaves five zeros.
    char szField[ROOM_PASSWORD_SIZE] = {};
    if (pszPassword) std::memcpy(szField, pszPassword, strnlen(pszPassword, ROOM_PASSWORD_SIZE - 1));
    msg.Name(szField, ROOM_PASSWORD_SIZE);
}

// u8 n + 1 and the name with its terminator.
template <int N> void PutCountedName(CMsgBuilderOf<N>& msg, const std::string& name)
{
    // The name is cut before its length is written, so count and bytes agree. "Sword" gives the
    // count 6 and six bytes; an empty name gives the count 1 and a single zero.
    const std::string cut = CutText(name.c_str(), ROOM_SALE_NAME_MAX);
    msg.U8(uint8_t(cut.size() + 1));
    msg.Bytes(cut.c_str(), int(cut.size() + 1));
}

// Reads a field of n bytes and ends it at the first zero byte, so a padded fixed-size name comes
// out without its padding. A range outside the payload gives an empty string.
std::string ReadText(CPayloadReader& r, size_t nAt, size_t n)
{
    std::string out;
    if (!r.Covers(nAt, n)) return out;
    for (size_t i = 0; i < n; ++i) out += char(r.U8At(nAt + i));
    out.resize(strnlen(out.c_str(), out.size()));
    return out;
}

// A counted name of a record: u8 l then l bytes; the memo keeps at most 20 bytes.
bool ReadCountedName(CPayloadReader& r, size_t& nAt, std::string& out)
{
    if (!r.Covers(nAt, 1)) return false;
    const size_t n = r.U8At(nAt);
    if (!r.Covers(nAt + 1, n)) return false;
    out = CutText(ReadText(r, nAt + 1, n).c_str(), ROOM_SALE_NAME_MAX);
    // The position moves by the length on the wire and not by what was kept: a 30-byte name
    // advances 31 bytes although at most 20 are stored. On failure it is left where it was.
    nAt += 1 + n;
    return true;
}

// While no item table exists, any code below ITEM_CODE_NONE passes; with a table the code must
// also have a record.
bool KnownItem(uint16_t wCode)
{
    return wCode < ITEM_CODE_NONE && (!g_pItemTable || g_pItemTable->GetRecordOfCode(wCode));
}

// A record that may reach the shop room.
bool SaleRecordOk(const SaleRecord& rec, const char* pszWhat)
{
    // Slots 0 to 31 pass. The check stands before the record reaches the shop room, which is
    // handed the slot number as received.
    if (rec.bySlot >= ROOM_SALE_SLOTS) {
        WriteLog(nullptr, 1, "%s: sale slot %u outside the stall, dropped\n", pszWhat, unsigned(rec.bySlot));
        return false;
    }
    if (!KnownItem(rec.wCode)) {
        WriteLog(nullptr, 1, "%s: item code %u unknown, dropped\n", pszWhat, unsigned(rec.wCode));
        return false;
    }
    return true;
}

// The members from 20-byte names at nAt, at most the capacity (16 at most) of them.
bool ReadMembers(CPayloadReader& r, size_t nAt, size_t nCount, size_t nCapacity, std::vector<std::string>& out,
                 const char* pszWhat)
{
    // The check covers all announced names, even those that will not be taken, because the
    // trade-room parser steps over the whole block to find the sale records.
    if (!r.Covers(nAt, nCount * ROOM_MEMBER_NAME_SIZE)) {
        WriteLog(nullptr, 1, "%s: %u members announced, the message is shorter\n", pszWhat, unsigned(nCount));
        return false;
    }
    // With 20 names announced for a room of 8, all 400 bytes must be present but only the first 8
    // names are read; a capacity of 40 would still stop at 16.
    const size_t nTaken = std::min({nCount, nCapacity, size_t(ROOM_MEMBER_MAX)});
    if (nTaken < nCount)
        WriteLog(nullptr, 1, "%s: %u members for a room of %u, %u taken\n", pszWhat, unsigned(nCount),
                 unsigned(nCapacity), unsigned(nTaken));
    for (size_t i = 0; i < nTaken; ++i) out.push_back(ReadText(r, nAt + i * ROOM_MEMBER_NAME_SIZE, ROOM_MEMBER_NAME_SIZE));
    return true;
}

CUIWndMng* Root() { return g_pUIWndMng; }

// A room counts as open only while its window is visible. The window belongs to the window
// manager, so the pointer is borrowed and is looked up again for each message.
CUIChatRoom* OpenChatRoom()
{
    return Root() && Root()->m_ChatRoom.IsVisible() ? &Root()->m_ChatRoom : nullptr;
}

CUIShopRoom* OpenShopRoom()
{
    return Root() && Root()->m_ShopRoom.IsVisible() ? &Root()->m_ShopRoom : nullptr;
}

// The name of a player the client knows (the own player or another).
const char* KnownPlayerName(uint32_t dwId, char (&szName)[sizeof(CGameObject::m_szName) + 1])
{
    const CGameObject* p = nullptr;
    // The own player is tried first, so its name is found even when there is no object manager.
    if (g_pMyPlayer && g_pMyPlayer->m_dwObjectId == dwId) p = g_pMyPlayer;
    else if (g_pObjectManager) p = g_pObjectManager->FindPlayer(int32_t(dwId));
    if (!p) return nullptr;
    // The name field may be full and carry no terminator. The bounded length and the caller's
    // buffer, one byte larger than the field, make room for the zero added here.
    const size_t n = strnlen(p->m_szName, sizeof p->m_szName);
    std::memcpy(szName, p->m_szName, n);
    szName[n] = 0;
    return szName;
}

// Shared by both room kinds for entering and leaving. The message carries only an id, so the name
// comes from the players the client knows; for an unknown id neither the list nor the chat
// changes.
void MemberEvent(CUIRoomWnd* pWnd, const BYTE* pPayload, int nLength, bool bEnter)
{
    CPayloadReader r(pPayload, nLength);
    const uint32_t dwMember = r.U32At(8);
    if (!r.Ok() || !pWnd) return;
    char szName[sizeof(CGameObject::m_szName) + 1];
    if (!KnownPlayerName(dwMember, szName)) return;
    char szLine[UI_TEXT_SIZE];
    if (bEnter) {
        pWnd->AddEntry(szName);
        std::snprintf(szLine, sizeof szLine, MessageLine(384), szName);
        pWnd->AddColoredLine(szLine, 0x6400FF);
        return;
    }
    // When the own player leaves, the window is closed as a whole, with no entry removed and no
    // line written.
    if (g_pMyPlayer && dwMember == g_pMyPlayer->m_dwObjectId) {
        pWnd->OnRoomClosed();
        return;
    }
    pWnd->DeleteEntry(szName);
    if (!pWnd->IsVisible()) return;  // the owner left: the room is gone
    std::snprintf(szLine, sizeof szLine, MessageLine(383), szName);
    pWnd->AddColoredLine(szLine, 0xFF64FF);
}

// Without an open window of the right kind the message is dropped before it is parsed, so it
// leaves no log line either.
void RoomSay(CUIRoomWnd* pWnd, const BYTE* pPayload, int nLength)
{
    if (!pWnd) return;
    std::string text;
    if (!ParseRoomSay(pPayload, nLength, text)) return;
    // The buffer stays empty while there is no own player, and RoomLineNamesMe answers false for
    // an empty name, so the line is then added unmarked.
    char szOwn[sizeof(CGameObject::m_szName) + 1] = {};
    if (g_pMyPlayer) KnownPlayerName(g_pMyPlayer->m_dwObjectId, szOwn);
    pWnd->AddChatLine(text.c_str(), RoomLineNamesMe(text, szOwn));
}

// The open shop room of that owner, for the owner-addressed messages.
CUIShopRoom* ShopRoomOf(uint32_t dwOwner)
{
    CUIShopRoom* p = OpenShopRoom();
    return p && uint32_t(p->m_nOwnerId) == dwOwner ? p : nullptr;
}

bool IsOwnId(uint32_t dwId) { return g_pMyPlayer && g_pMyPlayer->m_dwObjectId == dwId; }

}  // namespace

// ---- builders ---------------------------------------------------------------------------------

uint8_t ChatRoomFlags(int nCapacity, int bPrivate)
{
    // A private room of 8 gives 1 + 16 + 128 = 145, a public one 17. The mask keeps the capacity
    // out of bit 7; a capacity of 64 would wrap to 0.
    return uint8_t(1 | ((nCapacity & 0x3F) << 1) | (bPrivate ? 0x80 : 0));
}

std::string SaleRecordName(const char* pszMemo, const char* pszItemName)
{
    // An empty memo counts as none. If the item name is null as well, CutText turns it into an
    // empty record name.
    return CutText(pszMemo && pszMemo[0] ? pszMemo : pszItemName, ROOM_SALE_NAME_MAX);
}

void BuildCreateChatRoomMsg(CRoomMsg& msg, int nCapacity, int bPrivate, const char* pszTitle, const char* pszPassword)
{
    const std::string title = CutText(pszTitle, ROOM_TITLE_MAX);
    msg.U8(ChatRoomFlags(nCapacity, bPrivate));
    // For a public room the password field is sent as zeros, whatever text the caller passed.
    PutPassword(msg, bPrivate ? pszPassword : "");
    // The title goes out with its plain byte count and no terminator, unlike the names of sale
    // records, whose count includes one.
    msg.U8(uint8_t(title.size()));
    msg.Bytes(title.data(), int(title.size()));
}

void BuildJoinChatRoomMsg(CRoomMsg& msg, uint32_t dwRoom, const char* pszPassword)
{
    msg.U32(dwRoom);
    PutPassword(msg, pszPassword);
}

void BuildRoomSayMsg(CRoomMsg& msg, uint32_t dwRoom, const char* pszText)
{
    // The limit of 255 is also the largest value the count byte below can hold, so the cast loses
    // nothing.
    const std::string text = CutText(pszText, ROOM_SAY_MAX);
    msg.U32(dwRoom);
    msg.U8(uint8_t(text.size()));
    msg.Bytes(text.data(), int(text.size()));
}

void BuildRoomIdMsg(CRoomMsg& msg, uint32_t dwRoom) { msg.U32(dwRoom); }

void BuildCreateTradeRoomMsg(CTradeRoomCreateMsg& msg, int nCapacity, const char* pszTitle,
                             const std::vector<SaleRequestItem>& items)
{
    const std::string title = CutText(pszTitle, ROOM_TITLE_MAX);
    // Items past the 32nd are left out without a message. At the limits the request takes 11 + 50
    // + 32 * 30 = 1021 bytes, which is exactly the capacity of its builder type.
    const size_t nCount = std::min(items.size(), size_t(ROOM_SALE_SLOTS));
    msg.U8(uint8_t(nCapacity));
    msg.U8(uint8_t(title.size()));
    msg.U8(uint8_t(nCount));
    msg.Bytes(title.data(), int(title.size()));
    for (size_t i = 0; i < nCount; ++i) {
        const SaleSlot& s = items[i].slot;
        // Eight fixed bytes, then the counted name with its terminator: at most 8 + 1 + 21 = 30
        // bytes a record, the figure the capacity is computed from.
        msg.U16(s.wCode).U8(s.byInvenPos).U8(s.byCell).U32(s.dwPrice);
        PutCountedName(msg, items[i].name);
    }
}

std::vector<BYTE> BuildTradeRoomAddItemMsg(DWORD dwHeaderId, const SaleSlot& slot, uint8_t byCount, uint32_t dwOwnId,
                                           const std::string& name)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_ADD_ITEM, dwHeaderId);
    msg.U16(slot.wCode).U8(byCount).U8(slot.byInvenPos).U8(slot.byCell).U32(slot.dwPrice);
    const std::string cut = CutText(name.c_str(), ROOM_SALE_NAME_MAX);
    // The owner id stands between the length and the name, so PutCountedName, which writes the two
    // together, cannot be used here.
    msg.U8(uint8_t(cut.size() + 1)).U32(dwOwnId);
    msg.Bytes(cut.c_str(), int(cut.size() + 1));
    // An empty frame is the sign of an overflow; the sender turns it into 0.
    if (!msg.Ok()) return {};
    // The frame is copied out because it must be one byte longer than the builder's message: a
    // 5-byte name gives a size of 28 and a frame of 29 bytes.
    std::vector<BYTE> frame(msg.Data(), msg.Data() + msg.Size());
    frame.push_back(0);  // the server reads one byte past the size field
    return frame;
}

void BuildTradeRoomAddUpgradedItemMsg(CRoomMsg& msg, const SaleSlot& slot, uint32_t dwFlags, uint32_t dwOwnId,
                                      const std::string& name)
{
    // A 32-bit flags field takes the place of the count byte, so everything from the inventory
    // position on lies three bytes later than in the plain request. No extra byte is appended.
    msg.U16(slot.wCode).U32(dwFlags).U8(slot.byInvenPos).U8(slot.byCell).U32(slot.dwPrice);
    const std::string cut = CutText(name.c_str(), ROOM_SALE_NAME_MAX);
    msg.U8(uint8_t(cut.size() + 1)).U32(dwOwnId);
    msg.Bytes(cut.c_str(), int(cut.size() + 1));
}

void BuildTradeRoomBuyMsg(CRoomMsg& msg, uint8_t bySlot, uint8_t byInvenCell, uint32_t dwRoom)
{
    msg.U8(bySlot).U8(byInvenCell).U32(dwRoom);
}

void BuildTradeRoomEditModeMsg(CRoomMsg& msg, int bEditing, uint32_t dwOwnId)
{
    // Any nonzero value becomes 1. The flag comes before the id here, whereas the away request
    // puts the id first.
    msg.U8(bEditing ? 1 : 0).U32(dwOwnId);
}

void BuildTradeRoomPriceMsg(CRoomMsg& msg, uint32_t dwPrice, uint32_t dwOwnId, uint8_t bySlot, const std::string& name)
{
    // The item is addressed by its stall slot alone, and the name is sent along with each price
    // change.
    msg.U32(dwPrice).U32(dwOwnId).U8(bySlot);
    PutCountedName(msg, name);
}

void BuildTradeRoomDeleteItemMsg(CRoomMsg& msg, uint32_t dwOwnId, uint8_t bySlot) { msg.U32(dwOwnId).U8(bySlot); }

void BuildTradeRoomAwayMsg(CRoomMsg& msg, uint32_t dwOwnId, int bAway) { msg.U32(dwOwnId).U8(bAway ? 1 : 0); }

// ---- senders ----------------------------------------------------------------------------------

int SendCreateChatRoomMsg(int nCapacity, int bPrivate, const char* pszTitle, const char* pszPassword)
{
    // The senders share one pattern: header with the own id, body, Queue. They return 0 when the
    // message overflowed or there is no network client, otherwise what PostPacket returned.
    CRoomMsg msg(TSMSG_REQUEST_CREATE_CHAT_ROOM, OwnId());
    BuildCreateChatRoomMsg(msg, nCapacity, bPrivate, pszTitle, pszPassword);
    return Queue(msg);
}

int SendJoinChatRoomMsg(uint32_t dwRoom, const char* pszPassword)
{
    CRoomMsg msg(TSMSG_REQUEST_JOIN_CHAT_ROOM, OwnId());
    BuildJoinChatRoomMsg(msg, dwRoom, pszPassword);
    return Queue(msg);
}

int SendChatRoomSayMsg(uint32_t dwRoom, const char* pszText)
{
    CRoomMsg msg(TSMSG_CHAT_ROOM_SAY, OwnId());
    BuildRoomSayMsg(msg, dwRoom, pszText);
    return Queue(msg);
}

int SendLeaveChatRoomMsg(uint32_t dwRoom)
{
    CRoomMsg msg(TSMSG_LEAVE_CHAT_ROOM, OwnId());
    BuildRoomIdMsg(msg, dwRoom);
    return Queue(msg);
}

int SendCreateTradeRoomMsg(int nCapacity, const char* pszTitle, const std::vector<SaleRequestItem>& items)
{
    CTradeRoomCreateMsg msg(TSMSG_REQUEST_CREATE_TRADE_ROOM, OwnId());
    BuildCreateTradeRoomMsg(msg, nCapacity, pszTitle, items);
    return Queue(msg);
}

int SendJoinTradeRoomMsg(uint32_t dwRoom)
{
    CRoomMsg msg(TSMSG_REQUEST_JOIN_TRADE_ROOM, OwnId());
    BuildRoomIdMsg(msg, dwRoom);
    return Queue(msg);
}

int SendLeaveTradeRoomMsg(uint32_t dwRoom)
{
    CRoomMsg msg(TSMSG_LEAVE_TRADE_ROOM, OwnId());
    BuildRoomIdMsg(msg, dwRoom);
    return Queue(msg);
}

int SendTradeRoomSayMsg(uint32_t dwRoom, const char* pszText)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_SAY, OwnId());
    BuildRoomSayMsg(msg, dwRoom, pszText);
    return Queue(msg);
}

int SendTradeRoomAddItemMsg(const SaleSlot& slot, uint8_t byCount, const std::string& name)
{
    // The own id goes into both the header and the body. The finished frame uses the raw Queue,
    // since the builder overload would post the message without its trailing byte.
    const std::vector<BYTE> frame = BuildTradeRoomAddItemMsg(OwnId(), slot, byCount, OwnId(), name);
    return frame.empty() ? 0 : Queue(frame.data(), int(frame.size()));
}

int SendTradeRoomAddUpgradedItemMsg(const SaleSlot& slot, uint32_t dwFlags, const std::string& name)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM, OwnId());
    BuildTradeRoomAddUpgradedItemMsg(msg, slot, dwFlags, OwnId(), name);
    return Queue(msg);
}

int SendTradeRoomBuyMsg(uint8_t bySlot, uint8_t byInvenCell, uint32_t dwRoom)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_BUY, OwnId());
    BuildTradeRoomBuyMsg(msg, bySlot, byInvenCell, dwRoom);
    return Queue(msg);
}

int SendTradeRoomEditModeMsg(int bEditing)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_EDIT_MODE, OwnId());
    BuildTradeRoomEditModeMsg(msg, bEditing, OwnId());
    return Queue(msg);
}

int SendTradeRoomPriceMsg(uint32_t dwPrice, uint8_t bySlot, const std::string& name)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_PRICE, OwnId());
    BuildTradeRoomPriceMsg(msg, dwPrice, OwnId(), bySlot, name);
    return Queue(msg);
}

int SendTradeRoomDeleteItemMsg(uint8_t bySlot)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_DELETE_ITEM, OwnId());
    BuildTradeRoomDeleteItemMsg(msg, OwnId(), bySlot);
    return Queue(msg);
}

int SendTradeRoomAwayMsg(int bAway)
{
    CRoomMsg msg(TSMSG_TRADE_ROOM_AWAY, OwnId());
    BuildTradeRoomAwayMsg(msg, OwnId(), bAway);
    return Queue(msg);
}

// ---- parsers ----------------------------------------------------------------------------------

bool ParseChatRoomJoin(const BYTE* pPayload, int nLength, RoomJoinAnswer& out)
{
    CPayloadReader r(pPayload, nLength);
    // The answer is reset first, so a reused object keeps no members or items from an earlier
    // message.
    out = RoomJoinAnswer{};
    out.byResult = r.U8At(8);
    out.dwRoom = r.U32At(9);
    out.byCapacity = r.U8At(13);
    const size_t nCount = r.U8At(14);
    if (!r.Ok()) {
        WriteLog(nullptr, 1, "TSMSG_PERMIT_JOIN_CHAT_ROOM: message too short, ignored\n");
        return false;
    }
    // A refusal is a valid answer: the caller gets true with the result code and empty lists. The
    // fixed fields up to byte 14 must be present even then.
    if (out.byResult != 0) return true;
    return ReadMembers(r, 15, nCount, out.byCapacity, out.members, "TSMSG_PERMIT_JOIN_CHAT_ROOM");
}

bool ParseTradeRoomJoin(const BYTE* pPayload, int nLength, RoomJoinAnswer& out)
{
    static const char* const WHAT = "TSMSG_PERMIT_JOIN_TRADE_ROOM";
    CPayloadReader r(pPayload, nLength);
    out = RoomJoinAnswer{};
    out.byResult = r.U8At(8);
    out.dwRoom = r.U32At(9);
    out.byCapacity = r.U8At(13);
    out.byEditMode = r.U8At(14);
    out.byAway = r.U8At(15);
    const size_t nMembers = r.U8At(16), nPlain = r.U8At(17), nUpgraded = r.U8At(18);
    if (!r.Ok()) {
        WriteLog(nullptr, 1, "%s: message too short, ignored\n", WHAT);
        return false;
    }
    if (out.byResult != 0) return true;
    if (!ReadMembers(r, 19, nMembers, out.byCapacity, out.members, WHAT)) return false;
    // All announced names are stepped over, including those ReadMembers left out; with 3 members
    // the first sale record starts at 19 + 60 = 79.
    size_t nAt = 19 + nMembers * ROOM_MEMBER_NAME_SIZE;
    // The plain records come first and the upgraded ones follow in the same run: with 2 plain and
    // 1 upgraded, only index 2 is read as upgraded.
    for (size_t i = 0; i < nPlain + nUpgraded; ++i) {
        const bool bUpgraded = i >= nPlain;
        // A plain record holds code 2, count 1, slot 1 and price 4 bytes; an upgraded one has 4
        // bytes of flags instead of the count. The offsets below follow from this.
        const size_t nFixed = bUpgraded ? 11 : 8;
        if (!r.Covers(nAt, nFixed)) {
            WriteLog(nullptr, 1, "%s: record %u cut short, ignored\n", WHAT, unsigned(i));
            return false;
        }
        SaleRecord rec;
        rec.wCode = r.U16At(nAt);
        // Only one of the two fields is on the wire; the other keeps its default, a count of 1 or
        // flags of 0.
        if (bUpgraded) rec.dwFlags = r.U32At(nAt + 2);
        else rec.dwCount = r.U8At(nAt + 2);
        rec.bySlot = r.U8At(nAt + (bUpgraded ? 6 : 3));
        rec.dwPrice = r.U32At(nAt + (bUpgraded ? 7 : 4));
        nAt += nFixed;
        if (!ReadCountedName(r, nAt, rec.memo)) {
            WriteLog(nullptr, 1, "%s: name of record %u cut short, ignored\n", WHAT, unsigned(i));
            return false;
        }
        // An unusable item is skipped and reading goes on, since the position already stands at
        // the next record. A record that is cut short ends the parse instead, because the position
        // of what follows is unknown.
        if (SaleRecordOk(rec, WHAT)) out.items.push_back(rec);
    }
    return true;
}

bool ParseRoomSay(const BYTE* pPayload, int nLength, std::string& text)
{
    CPayloadReader r(pPayload, nLength);
    const size_t n = r.U8At(12);
    // The text length is at offset 12 and the text starts at 13, so a length of 10 needs a payload
    // of at least 23 bytes.
    if (!r.Ok() || !r.Covers(13, n)) {
        WriteLog(nullptr, 1, "room say: text of %u bytes beyond the message, ignored\n", unsigned(n));
        return false;
    }
    text = ReadText(r, 13, n);
    return true;
}

bool ParseTradeRoomAddItem(const BYTE* pPayload, int nLength, bool bUpgraded, SaleRecord& out, uint32_t& dwOwner)
{
    CPayloadReader r(pPayload, nLength);
    out = SaleRecord{};
    out.wCode = r.U16At(8);
    size_t nAt;
    if (bUpgraded) {
        out.dwFlags = r.U32At(10);
        out.byInvenPos = r.U8At(14);
        out.bySlot = r.U8At(15);
        out.dwPrice = r.U32At(16);
        // The owner id lies behind the name length at 20, not directly behind the price; the plain
        // layout has the same order with the length at 17.
        dwOwner = r.U32At(21);
        nAt = 20;
    } else {
        out.dwCount = r.U8At(10);
        out.byInvenPos = r.U8At(11);
        out.bySlot = r.U8At(12);
        out.dwPrice = r.U32At(13);
        dwOwner = r.U32At(18);
        nAt = 17;
    }
    const size_t n = r.U8At(nAt);
    // The 5 steps over the length byte and the owner id, so the name starts at 22 in the plain
    // layout and at 25 in the upgraded one. The owner may be used only when the parser returns
    // true.
    if (!r.Ok() || !r.Covers(nAt + 5, n)) {
        WriteLog(nullptr, 1, "trade-room item: message too short, ignored\n");
        return false;
    }
    out.memo = CutText(ReadText(r, nAt + 5, n).c_str(), ROOM_SALE_NAME_MAX);
    return true;
}

bool ParseTradeRoomPrice(const BYTE* pPayload, int nLength, SaleRecord& out, uint32_t& dwOwner)
{
    CPayloadReader r(pPayload, nLength);
    // Only price, slot and memo are filled from the message; the item code and the other members
    // keep their defaults, so this record must not go through SaleRecordOk.
    out = SaleRecord{};
    out.dwPrice = r.U32At(8);
    dwOwner = r.U32At(12);
    out.bySlot = r.U8At(16);
    size_t nAt = 17;
    if (!r.Ok() || !ReadCountedName(r, nAt, out.memo)) {
        WriteLog(nullptr, 1, "TSMSG_TRADE_ROOM_PRICE: message too short, ignored\n");
        return false;
    }
    return true;
}

bool RoomLineNamesMe(const std::string& line, const char* pszOwnName)
{
    // With an empty name the search text would be a single blank, which nearly any line contains.
    if (!pszOwnName || !pszOwnName[0]) return false;
    // For the name "Bo" the line "hi Bo there" matches, while "hi Bo" at the end of a line does
    // not. The comparison is case-sensitive.
    const std::string needle = std::string(pszOwnName) + ' ';
    return line.find(needle) != std::string::npos;
}

// ---- handlers ---------------------------------------------------------------------------------

void Receive_TS_PermitCreateChatRoom(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    const uint8_t byResult = r.U8At(8);
    // The result is passed on whether it grants or refuses the room; the creation window decides
    // what to do with it.
    if (r.Ok() && Root()) Root()->m_CreateRoom.PermitChatRoom(byResult);
}

void Receive_TS_PermitCreateTradeRoom(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    const uint8_t byResult = r.U8At(8);
    if (r.Ok() && Root()) Root()->m_CreateRoom.PermitTradeRoom(byResult);
}

void Receive_TS_PermitJoinChatRoom(const BYTE* pPayload, int nLength)
{
    RoomJoinAnswer a;
    if (!ParseChatRoomJoin(pPayload, nLength, a) || !g_pUIRoomMng) return;
    g_pUIRoomMng->OnJoinAnswer(int32_t(a.dwRoom), a.byResult, a.byCapacity, a.members, ROOM_KIND_CHAT);
}

void Receive_TS_PermitJoinTradeRoom(const BYTE* pPayload, int nLength)
{
    RoomJoinAnswer a;
    if (!ParseTradeRoomJoin(pPayload, nLength, a) || !g_pUIRoomMng) return;
    // This call must come before the lookup below: the goods can be registered only once the shop
    // room is visible and carries this owner. The room id of a stall is compared with the owner's
    // id.
    g_pUIRoomMng->OnJoinAnswer(int32_t(a.dwRoom), a.byResult, a.byCapacity, a.members, ROOM_KIND_TRADE);
    CUIShopRoom* pShop = ShopRoomOf(a.dwRoom);
    if (a.byResult != 0 || !pShop) return;
    for (const SaleRecord& rec : a.items) pShop->RegisterSaleItem(rec);
    // Both states are only switched on here; a zero in the answer leaves the window as the join
    // set it up.
    if (a.byEditMode) pShop->SetSaleMode(1);
    if (a.byAway) pShop->SetOwnerAway(1);
}

void Receive_TS_ChatRoomSay(const BYTE* pPayload, int nLength) { RoomSay(OpenChatRoom(), pPayload, nLength); }
void Receive_TS_TradeRoomSay(const BYTE* pPayload, int nLength) { RoomSay(OpenShopRoom(), pPayload, nLength); }

void Receive_TS_ChatRoomMemberLeave(const BYTE* pPayload, int nLength)
{
    MemberEvent(OpenChatRoom(), pPayload, nLength, false);
}
void Receive_TS_ChatRoomMemberEnter(const BYTE* pPayload, int nLength)
{
    MemberEvent(OpenChatRoom(), pPayload, nLength, true);
}
void Receive_TS_TradeRoomMemberLeave(const BYTE* pPayload, int nLength)
{
    MemberEvent(OpenShopRoom(), pPayload, nLength, false);
}
void Receive_TS_TradeRoomMemberEnter(const BYTE* pPayload, int nLength)
{
    MemberEvent(OpenShopRoom(), pPayload, nLength, true);
}

namespace {

void AddItemMessage(const BYTE* pPayload, int nLength, bool bUpgraded)
{
    SaleRecord rec;
    uint32_t dwOwner = 0;
    if (!ParseTradeRoomAddItem(pPayload, nLength, bUpgraded, rec, dwOwner)) return;
    CUIShopRoom* pShop = ShopRoomOf(dwOwner);
    if (!pShop) return;
    // For the own stall the message is an echo of the own request: it ends the pending move, and
    // the record is neither checked nor registered again.
    if (IsOwnId(dwOwner)) {
        pShop->CancelPendingMove();
        return;
    }
    // The parser checks lengths only, so slot and item code are tested here, before the record
    // reaches the window.
    if (SaleRecordOk(rec, bUpgraded ? "TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM" : "TSMSG_TRADE_ROOM_ADD_ITEM"))
        pShop->RegisterSaleItem(rec);
}

}  // namespace

void Receive_TS_TradeRoomAddItem(const BYTE* pPayload, int nLength) { AddItemMessage(pPayload, nLength, false); }
void Receive_TS_TradeRoomAddUpgradedItem(const BYTE* pPayload, int nLength)
{
    AddItemMessage(pPayload, nLength, true);
}

void Receive_TS_TradeRoomItemSold(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    const uint32_t dwRoom = r.U32At(8);
    const uint8_t bySlot = r.U8At(12);
    const std::string buyer = ReadText(r, 13, ROOM_BUYER_NAME_SIZE);
    // The value is not used, but reading it makes the check below demand that byte 32 exists, so a
    // message ending right after the buyer's name is ignored.
    r.U8At(32);
    if (!r.Ok()) {
        WriteLog(nullptr, 1, "TSMSG_TRADE_ROOM_ITEM_SOLD: message too short, ignored\n");
        return;
    }
    if (CUIShopRoom* pShop = ShopRoomOf(dwRoom)) pShop->OnItemSold(buyer.c_str(), bySlot);
}

void Receive_TS_TradeRoomEditMode(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    const uint8_t byMode = r.U8At(8);
    // No owner is compared here, so the mode applies to whichever shop room is visible.
    if (r.Ok())
        if (CUIShopRoom* pShop = OpenShopRoom()) pShop->SetSaleMode(byMode != 0);
}

void Receive_TS_TradeRoomAway(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The flag is at offset 12; the four bytes before it are not evaluated, and the visible shop
    // room takes the state.
    const uint8_t byAway = r.U8At(12);
    if (r.Ok())
        if (CUIShopRoom* pShop = OpenShopRoom()) pShop->SetOwnerAway(byAway != 0);
}

void Receive_TS_TradeRoomPrice(const BYTE* pPayload, int nLength)
{
    SaleRecord rec;
    uint32_t dwOwner = 0;
    if (!ParseTradeRoomPrice(pPayload, nLength, rec, dwOwner)) return;
    CUIShopRoom* pShop = ShopRoomOf(dwOwner);
    if (!pShop) return;
    // The own echo only ends the pending move; for another player's stall the price and memo of
    // the slot are replaced together.
    if (IsOwnId(dwOwner)) pShop->CancelPendingMove();
    else pShop->SetSalePrice(rec.bySlot, rec.dwPrice, rec.memo.c_str());
}

void Receive_TS_TradeRoomDeleteItem(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    const uint32_t dwOwner = r.U32At(8);
    const uint8_t bySlot = r.U8At(12);
    // Owner and slot are read before this single check, so a message that lacks the slot byte
    // changes nothing.
    if (!r.Ok()) return;
    CUIShopRoom* pShop = ShopRoomOf(dwOwner);
    if (!pShop) return;
    if (IsOwnId(dwOwner)) pShop->CancelPendingMove();
    else pShop->ClearSaleSlot(bySlot);
}
