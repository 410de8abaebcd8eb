/*
 * Simulates chat rooms and trade stalls around one player, with three peers who each own a room.
 * OnJoin has to come first, since it resets m_Rooms and sets the player's id that the other
 * methods compare with. OnRequest answers the client, Whisper lets the player make the peers act,
 * and Tick lets somebody in the player's room speak. A room is known by its owner's id. Stall
 * trades change the inventory and gold in m_Own.
 */
#include "tools/test-server/world_rooms.h"

#include "tools/test-server/worldbytes.h"

#include "net/msgcatalogue.h"
#include "tools/writers/npc_sample.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace worldbytes;

// A server message body written field by field.
struct Out {
    // The writers append here and return the object, so the call order is the field order on the
    // wire: Out().U32(x).U8(1).b is five bytes long.
    worldmsg::Bytes b;
    Out& U8(uint32_t v) { return N(v, 1); }
    Out& U16(uint32_t v) { return N(v, 2); }
    Out& U32(uint32_t v) { return N(v, 4); }
    Out& N(uint32_t v, int n)
    {
        Put(b, v, n);
        return *this;
    }
    Out& Name(const std::string& s, size_t width)
    {
        PutName(b, s, width);
        return *this;
    }
    Out& Raw(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// The ids must stay consecutive and in the order of PEER_NAMES, because NameOf subtracts CHATTER
// to get the index: 9602 gives 1, Keeper.
constexpr uint32_t CHATTER = 9601, KEEPER = 9602, MERCHANT = 9603;  // clear of the social peers
constexpr int PEER_X = 5, PEER_Y = 5;
constexpr uint64_t SAY_MS = 10000;
const char* const PEER_NAMES[] = {"Chatter", "Keeper", "Merchant"};
const char* const PEER_LINE = "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4! \xC1\xF1\xB0\xC5\xBF\xEE \xC7\xCF\xB7\xE7 "
                              "\xB5\xC7\xBC\xBC\xBF\xE4.";  // 안녕하세요! 즐거운 하루 되세요.

constexpr uint16_t ItemCode(int category, int index) { return uint16_t((index << 6) | category); }

}  // namespace

// Returns null when the owner has no room. The pointer leads into m_Rooms, so it must not be used
// after a room is added or erased.
CTestRoomWorld::Room* CTestRoomWorld::FindRoom(uint32_t dwOwner)
{
    auto it = std::find_if(m_Rooms.begin(), m_Rooms.end(), [&](const Room& r) { return r.dwOwner == dwOwner; });
    return it == m_Rooms.end() ? nullptr : &*it;
}

// Finds the room the player sits in, whether their own or a peer's, whereas FindRoom(m_dwOwnId)
// finds only their own.
CTestRoomWorld::Room* CTestRoomWorld::PlayerRoom()
{
    for (Room& r : m_Rooms)
        if (std::find(r.members.begin(), r.members.end(), m_dwOwnId) != r.members.end()) return &r;
    return nullptr;
}

std::string CTestRoomWorld::NameOf(uint32_t dwId) const
{
    if (dwId == m_dwOwnId) return m_OwnName;
    if (dwId >= CHATTER && dwId <= MERCHANT) return PEER_NAMES[dwId - CHATTER];
    return "?";
}

worldmsg::Bytes CTestRoomWorld::PeerAppear(uint32_t dwId) const
{
    worldmsg::PlayerLook look;
    look.name = NameOf(dwId);
    look.cls = uint8_t(dwId & 1);
    return worldmsg::UserAppear(dwId, PEER_X, PEER_Y, look);
}

void CTestRoomWorld::OnJoin(uint32_t dwOwnId, const std::string& ownName, std::vector<worldmsg::Bytes>& subs)
{
    m_dwOwnId = dwOwnId;
    m_OwnName = ownName;
    m_Rooms.clear();
    Room chat;
    chat.dwOwner = CHATTER;
    chat.title = "\xBE\xEE\xBC\xAD \xBF\xC0\xBC\xBC\xBF\xE4";  // 어서 오세요
    chat.members = {CHATTER};
    Room locked = chat;
    locked.dwOwner = KEEPER;
    locked.bPrivate = true;
    locked.password = "1234";
    locked.title = "\xBA\xF1\xB9\xD0 \xB9\xE6";  // 비밀 방
    locked.nCapacity = 4;
    locked.members = {KEEPER};
    Room stall;
    stall.dwOwner = MERCHANT;
    stall.bTrade = true;
    stall.title = "\xC1\xC1\xC0\xBA \xB9\xB0\xB0\xC7";  // 좋은 물건
    stall.members = {MERCHANT};
    using namespace npcsample;
    stall.goods[0] = {ItemCode(0, FIRST_WEAPON + 3), 1, 0, 1200, 255, "", true};
    // The flags 3 << 1 = 6 hold level 3, matching the +3 in the name. Being nonzero, they make
    // Join list the item among the upgraded ones.
    stall.goods[1] = {ItemCode(0, FIRST_WEAPON + 4), 1, 3 << 1, 25000, 255, "+3", true};
    stall.goods[2] = {ItemCode(3, LIFE_MATERIAL), 5, 0, 300, 255, "", true};
    m_Rooms = {chat, locked, stall};
    for (uint32_t id : {CHATTER, KEEPER, MERCHANT}) subs.push_back(PeerAppear(id));
    for (const Room& r : m_Rooms)
        subs.push_back(r.bTrade ? worldmsg::TradeRoomSign(r.dwOwner, r.title) : worldmsg::ChatRoomSign(r.dwOwner, r.bPrivate, r.title));
}

void CTestRoomWorld::Say(const Room& room, uint32_t dwSpeaker, const std::string& text, const SendFn& send)
{
    // The length goes out in one byte, so 255 is its limit. The message names the room but no
    // speaker, so Tick puts the speaker's name into the text.
    const std::string line = text.substr(0, 255);
    (void)dwSpeaker;
    send(worldmsg::Payload(room.bTrade ? TSMSG_TRADE_ROOM_SAY : TSMSG_CHAT_ROOM_SAY, 0,
                           Out().U32(room.dwOwner).U8(uint32_t(line.size())).Raw(line).b));
}

// Only sends the notice; the caller changes the member list itself. The message holds the member's
// id but no room, so callers send it for the room the player is in.
void CTestRoomWorld::Member(const Room& room, uint32_t dwMember, bool bEnter, const SendFn& send)
{
    const int16_t nCode = room.bTrade ? (bEnter ? TSMSG_TRADE_ROOM_MEMBER_ENTER : TSMSG_TRADE_ROOM_MEMBER_LEAVE)
                                      : (bEnter ? TSMSG_CHAT_ROOM_MEMBER_ENTER : TSMSG_CHAT_ROOM_MEMBER_LEAVE);
    send(worldmsg::Payload(nCode, 0, Out().U32(dwMember).b));
}

// The first failing test decides: 3 for a missing room or the wrong kind, 1 for a full one, 2 for
// a wrong password. A full locked room therefore answers 1 whatever the password.
void CTestRoomWorld::Join(const std::vector<uint8_t>& payload, bool bTrade, const SendFn& send)
{
    const uint32_t dwRoom = LE(payload, 8, 4);
    Room* r = FindRoom(dwRoom);
    uint8_t byResult = 0;
    if (!r || r->bTrade != bTrade) byResult = 3;
    else if (int(r->members.size()) >= r->nCapacity) byResult = 1;
    else if (!bTrade && r->bPrivate && NameAt(payload, 12, 5) != r->password) byResult = 2;
    m_log("ROOM join " + std::to_string(dwRoom) + " result " + std::to_string(byResult));
    Out o;
    o.U8(byResult).U32(dwRoom).U8(r ? uint32_t(r->nCapacity) : 0);
    // A refusal keeps the fixed fields of the full answer and sets them to zero: five bytes for a
    // stall, one member count for a chat room.
    if (byResult) {
        if (bTrade) o.U8(0).U8(0).U8(0).U8(0).U8(0);
        else o.U8(0);
        send(worldmsg::Payload(bTrade ? TSMSG_PERMIT_JOIN_TRADE_ROOM : TSMSG_PERMIT_JOIN_CHAT_ROOM, 0, o.b));
        return;
    }
    r->members.push_back(m_dwOwnId);
    if (!bTrade) {
        o.U8(uint32_t(r->members.size()));
        for (uint32_t m : r->members) o.Name(NameOf(m), 20);
        send(worldmsg::Payload(TSMSG_PERMIT_JOIN_CHAT_ROOM, 0, o.b));
        return;
    }
    int nPlain = 0, nUpgraded = 0;
    // Free slots add 0. The merchant's first stock gives two plain items, slots 0 and 2, and one
    // upgraded item, slot 1.
    for (const Goods& g : r->goods) (g.bTaken && g.dwFlags ? nUpgraded : nPlain) += g.bTaken ? 1 : 0;
    o.U8(r->bEditing).U8(r->bAway).U8(uint32_t(r->members.size())).U8(uint32_t(nPlain)).U8(uint32_t(nUpgraded));
    for (uint32_t m : r->members) o.Name(NameOf(m), 20);
    // The records follow the order of the two counts, plain first, because their layouts differ: a
    // plain one has a one-byte count where an upgraded one has four bytes of flags.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 32; ++i) {
            const Goods& g = r->goods[i];
            if (!g.bTaken || (g.dwFlags != 0) != (pass == 1)) continue;
            o.U16(g.wCode);
            if (pass) o.U32(g.dwFlags);
            else o.U8(g.byCount);
            o.U8(uint32_t(i)).U32(g.dwPrice).U8(uint32_t(g.name.size())).Raw(g.name);
        }
    send(worldmsg::Payload(TSMSG_PERMIT_JOIN_TRADE_ROOM, 0, o.b));
}

void CTestRoomWorld::Leave(uint32_t dwRoom, const SendFn& send)
{
    Room* r = FindRoom(dwRoom);
    if (!r) return;
    if (dwRoom == m_dwOwnId) {
        // The owner leaving closes the room for everybody in it.
        Member(*r, m_dwOwnId, false, send);
        // r points into m_Rooms, so the notice that reads it goes out before the erase. Its
        // distance from the first room gives the index.
        m_Rooms.erase(m_Rooms.begin() + (r - m_Rooms.data()));
        m_log("ROOM closed " + std::to_string(dwRoom));
        return;
    }
    r->members.erase(std::remove(r->members.begin(), r->members.end(), m_dwOwnId), r->members.end());
    m_log("ROOM left " + std::to_string(dwRoom));
}

void CTestRoomWorld::Create(const std::vector<uint8_t>& payload, bool bTrade, const SendFn& send)
{
    const int16_t nPermit = bTrade ? TSMSG_PERMIT_CREATE_TRADE_ROOM : TSMSG_PERMIT_CREATE_CHAT_ROOM;
    if (m_bFailNext || FindRoom(m_dwOwnId)) {
        m_bFailNext = false;
        send(worldmsg::Payload(nPermit, 0, Out().U8(1).b));
        m_log("ROOM REFUSED own room");
        return;
    }
    Room r;
    r.dwOwner = m_dwOwnId;
    r.bTrade = bTrade;
    r.members = {m_dwOwnId};
    if (bTrade) {
        r.nCapacity = int(LE(payload, 8, 1));
        const size_t t = LE(payload, 9, 1), k = LE(payload, 10, 1);
        r.title = NameAt(payload, 11, t);
        // The records follow the title, each 9 bytes plus its name: after a 5-byte title the first
        // starts at 16, and with a 3-byte name the next starts at 28. The loop ends early when
        // fewer than 9 bytes are left.
        size_t at = 11 + t;
        for (size_t i = 0; i < k && at + 9 <= payload.size(); ++i) {
            Goods g;
            g.wCode = uint16_t(LE(payload, at, 2));
            g.byInvenPos = uint8_t(LE(payload, at + 2, 1));
            // The request gives only the inventory cell; count and flags are looked up in the
            // player's inventory.
            if (auto it = m_Own.inventory.find(g.byInvenPos); it != m_Own.inventory.end()) {
                g.byCount = it->second.byCount;
                g.dwFlags = it->second.dwFlags;
            }
            const uint8_t byCell = uint8_t(LE(payload, at + 3, 1));
            g.dwPrice = LE(payload, at + 4, 4);
            const size_t n = LE(payload, at + 8, 1);
            g.name = NameAt(payload, at + 9, n);
            g.bTaken = true;
            // An item for a cell beyond the 32 slots is dropped, but at still moves on, so the
            // next record is read from the right place.
            if (byCell < 32) r.goods[byCell] = g;
            at += 9 + n;
        }
    } else {
        const uint8_t byFlags = uint8_t(LE(payload, 8, 1));
        // Bits 1 to 6 hold the capacity and bit 7 the lock: 0x88 is a private room for 4.
        r.nCapacity = (byFlags >> 1) & 0x3F;
        r.bPrivate = (byFlags & 0x80) != 0;
        r.password = NameAt(payload, 9, 5);
        r.title = NameAt(payload, 15, LE(payload, 14, 1));
    }
    m_Rooms.push_back(r);
    send(worldmsg::Payload(nPermit, 0, Out().U8(0).b));
    m_log(std::string("ROOM own ") + (bTrade ? "stall" : "chat room") + " of " + std::to_string(r.nCapacity));
    // Comes after the permit, so the client has been granted its room before the visitor enters.
    // Visit gets the stored room, since r is a local copy.
    if (!bTrade && m_bVisitNext) {
        m_bVisitNext = false;
        Visit(m_Rooms.back(), send);
    }
}

void CTestRoomWorld::Buy(const std::vector<uint8_t>& payload, const SendFn& send)
{
    const uint8_t bySlot = uint8_t(LE(payload, 8, 1));
    const uint32_t dwRoom = LE(payload, 10, 4);
    Room* r = FindRoom(dwRoom);
    if (!r || bySlot >= 32 || !r->goods[bySlot].bTaken || r->bEditing) {
        m_log("ROOM BAD purchase of slot " + std::to_string(bySlot));
        return;
    }
    Goods& g = r->goods[bySlot];
    const int nCell = int(LE(payload, 9, 1));
    // The price check keeps the unsigned gold from wrapping in the subtraction below, and the cell
    // must be empty so that no item is overwritten.
    if (m_Own.dwGold < g.dwPrice || m_Own.inventory.count(nCell)) {
        m_log("ROOM BAD purchase of slot " + std::to_string(bySlot) + " into cell " + std::to_string(nCell));
        return;
    }
    m_Own.dwGold -= g.dwPrice;
    m_Own.inventory[nCell] = {g.wCode, g.byCount, g.dwFlags};
    g.bTaken = false;
    send(worldmsg::Payload(TSMSG_TRADE_ROOM_ITEM_SOLD, 0, Out().U32(dwRoom).U8(bySlot).Name(m_OwnName, 19).U8(g.byCount).b));
    m_log("ROOM bought slot " + std::to_string(bySlot) + " into cell " + std::to_string(nCell));
}

void CTestRoomWorld::Visit(Room& own, const SendFn& send)
{
    // The visitor shows up first: the client lists only members it knows.
    send(worldmsg::Bundle({PeerAppear(CHATTER)}));
    own.members.push_back(CHATTER);
    Member(own, CHATTER, true, send);
    m_log("ROOM visit by " + NameOf(CHATTER));
}

// The commands roomfail, visit, buy, leave and back work whoever is whispered to; the others act
// on the room of the peer addressed.
bool CTestRoomWorld::Whisper(const std::vector<uint8_t>& payload, const SendFn& send)
{
    const std::string target = NameAt(payload, 8, 21), text = WhisperText(payload);
    uint32_t dwPeer = 0;
    for (uint32_t id : {CHATTER, KEEPER, MERCHANT})
        if (NameOf(id) == target) dwPeer = id;
    Room* own = FindRoom(m_dwOwnId);
    if (text == "roomfail") {
        m_bFailNext = true;
    } else if (text == "visit") {
        // Into the open own chat room, or into the next one the player opens.
        m_bVisitNext = !own || own->bTrade;
        if (!m_bVisitNext) Visit(*own, send);
    } else if (text == "buy" && own && own->bTrade) {
        for (int i = 0; i < 32; ++i) {
            if (!own->goods[i].bTaken) continue;
            Goods& g = own->goods[i];
            g.bTaken = false;
            send(worldmsg::Payload(TSMSG_TRADE_ROOM_ITEM_SOLD, 0,
                                   Out().U32(m_dwOwnId).U8(uint32_t(i)).Name(PEER_NAMES[0], 19).U8(g.byCount).b));
            m_Own.inventory.erase(g.byInvenPos);
            // Summed in 64 bits and then capped: 4294967000 plus 500 ends at 4294967295.
            m_Own.dwGold = uint32_t(std::min<uint64_t>(uint64_t(m_Own.dwGold) + g.dwPrice, UINT32_MAX));
            m_log("ROOM sold slot " + std::to_string(i));
            break;
        }
    } else if ((text == "leave" || text == "back") && PlayerRoom()) {
        // A visitor other than the owner steps out of the player's room and comes back.
        Room& r = *PlayerRoom();
        // Keeper steps in when Chatter owns the room, as the owner cannot be the visitor.
        const uint32_t dwVisitor = r.dwOwner == CHATTER ? KEEPER : CHATTER;
        const bool bThere = std::find(r.members.begin(), r.members.end(), dwVisitor) != r.members.end();
        // Leaving needs the visitor present and coming back needs them absent; otherwise nothing
        // is sent and the list gets no duplicate.
        if ((text == "leave") != bThere) return true;
        if (bThere) r.members.erase(std::remove(r.members.begin(), r.members.end(), dwVisitor), r.members.end());
        else r.members.push_back(dwVisitor);
        Member(r, dwVisitor, text == "back", send);
    } else if (Room* r = dwPeer ? FindRoom(dwPeer) : nullptr) {
        // A stall's state changes either way, but the notices of it go out only while the player
        // is inside; a later Join shows the new state.
        const bool bIn = PlayerRoom() == r;
        if (text == "close") {
            if (bIn) Member(*r, dwPeer, false, send);
            send(worldmsg::Bundle({worldmsg::RoomClose(r->bTrade, dwPeer)}));
            m_Rooms.erase(m_Rooms.begin() + (r - m_Rooms.data()));
        } else if (r->bTrade && text == "edit") {
            r->bEditing = !r->bEditing;
            if (bIn) send(worldmsg::Payload(TSMSG_TRADE_ROOM_EDIT_MODE, 0, Out().U8(r->bEditing).b));
        } else if (r->bTrade && text == "away") {
            r->bAway = !r->bAway;
            if (bIn) send(worldmsg::Payload(TSMSG_TRADE_ROOM_AWAY, 0, Out().U32(dwPeer).U8(r->bAway).b));
        } else if (r->bTrade && text == "price" && r->goods[0].bTaken) {
            // The slot numbers here and below rest on the stock set in OnJoin: slot 0 goes from
            // 1200 to 1300, slot 2 is removed, and slot 3 starts free for the added item.
            r->goods[0].dwPrice += 100;
            if (bIn)
                send(worldmsg::Payload(TSMSG_TRADE_ROOM_PRICE, 0,
                                       Out().U32(r->goods[0].dwPrice).U32(dwPeer).U8(0).U8(1).U8(0).b));
        } else if (r->bTrade && text == "remove" && r->goods[2].bTaken) {
            r->goods[2].bTaken = false;
            if (bIn) send(worldmsg::Payload(TSMSG_TRADE_ROOM_DELETE_ITEM, 0, Out().U32(dwPeer).U8(2).b));
        } else if (r->bTrade && text == "add" && !r->goods[3].bTaken) {
            r->goods[3] = {ItemCode(0, npcsample::FIRST_WEAPON + 5), 1, 2 << 1, 8000, 255, "+2", true};
            if (bIn)
                send(worldmsg::Payload(TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM, 0,
                                       Out().U16(r->goods[3].wCode).U32(r->goods[3].dwFlags).U8(255).U8(3).U32(8000).U8(3)
                                           .U32(dwPeer).Raw("+2").U8(0).b));
        } else {
            return false;
        }
    } else {
        return false;
    }
    m_log("ROOM whisper " + text);
    return true;
}

bool CTestRoomWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    switch (nCode) {
    case TSMSG_REQUEST_CREATE_CHAT_ROOM: Create(payload, false, send); return true;
    case TSMSG_REQUEST_CREATE_TRADE_ROOM: Create(payload, true, send); return true;
    case TSMSG_REQUEST_JOIN_CHAT_ROOM: Join(payload, false, send); return true;
    case TSMSG_REQUEST_JOIN_TRADE_ROOM: Join(payload, true, send); return true;
    case TSMSG_LEAVE_CHAT_ROOM:
    case TSMSG_LEAVE_TRADE_ROOM: Leave(LE(payload, 8, 4), send); return true;
    case TSMSG_CHAT_ROOM_SAY:
    case TSMSG_TRADE_ROOM_SAY: {
        const Room* r = FindRoom(LE(payload, 8, 4));
        const std::string text = NameAt(payload, 13, LE(payload, 12, 1));
        m_log("ROOM say " + text);
        if (r) Say(*r, m_dwOwnId, text, send);
        return true;
    }
    case TSMSG_TRADE_ROOM_BUY: Buy(payload, send); return true;
    case TSMSG_TRADE_ROOM_EDIT_MODE:
        if (Room* r = FindRoom(m_dwOwnId)) r->bEditing = LE(payload, 8, 1) != 0;
        send(worldmsg::Payload(TSMSG_TRADE_ROOM_EDIT_MODE, 0, Out().U8(LE(payload, 8, 1)).b));
        return true;
    case TSMSG_TRADE_ROOM_AWAY:
        if (Room* r = FindRoom(m_dwOwnId)) r->bAway = LE(payload, 12, 1) != 0;
        send(worldmsg::Payload(TSMSG_TRADE_ROOM_AWAY, 0, Out().U32(m_dwOwnId).U8(LE(payload, 12, 1)).b));
        return true;
    case TSMSG_TRADE_ROOM_ADD_ITEM:
    case TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM:
    case TSMSG_TRADE_ROOM_PRICE:
    case TSMSG_TRADE_ROOM_DELETE_ITEM: {
        // The owner's edits come back as their echo, which ends the owner's pending request.
        std::vector<uint8_t> echo(payload.begin(), payload.begin() + std::min<size_t>(payload.size(), LE(payload, 0, 2)));
        // Only the bytes go back; the goods in m_Rooms keep what Create stored. The copy is cut to
        // the length in the message's first two bytes.
        send(echo);
        m_log("ROOM echo " + std::to_string(nCode));
        return true;
    }
    case TSMSG_WHISPER: return Whisper(payload, send);
    default: return false;
    }
}

void CTestRoomWorld::Tick(uint64_t qwNowMs, const SendFn& send)
{
    if (qwNowMs < m_qwNextSay) return;
    // The timer restarts even when nobody can speak, so a new visitor's first line may come at
    // once or take up to about SAY_MS.
    m_qwNextSay = qwNowMs + SAY_MS;
    Room* r = PlayerRoom();
    if (!r || r->members.size() < 2) return;
    // Create puts the player at index 0 of their own room, so index 1 is the first visitor; in a
    // peer's room the owner speaks.
    const uint32_t dwSpeaker = r->dwOwner == m_dwOwnId ? r->members[1] : r->dwOwner;
    Say(*r, dwSpeaker, NameOf(dwSpeaker) + " : " + PEER_LINE + " " + std::to_string(++m_nSayTurn), send);
}
