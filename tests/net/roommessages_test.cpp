// The room requests byte for byte and the room answers' parsers against short and lying payloads.

#include "net/msgcatalogue.h"
#include "net/roommessages.h"
#include "tests/net/netbytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the room messages in both directions without a socket. Requests are built into a message
// buffer and compared with bytes assembled independently by Payload and Body, so a field of the
// wrong width, order or length shows up. Answers go the other way: hand-made payloads are parsed,
// then cut short or given counts and lengths that their bytes do not back, and the parser must
// refuse them. Offsets in the tests count from the start of the payload, whose header takes 8
// bytes.
constexpr uint32_t kId = 0x0A0B0C0D;

// Copies Size() bytes rather than the whole buffer, so a comparison also catches a message that is
// too long or too short.
template <int N> Bytes Of(const CMsgBuilderOf<N>& msg) { return Bytes(msg.Data(), msg.Data() + msg.Size()); }

// Value-initialized first, so a SaleSlot field that is not set here is zero rather than
// indeterminate.
SaleSlot Slot(uint16_t wCode, uint8_t byPos, uint8_t byCell, uint32_t dwPrice)
{
    SaleSlot s{};
    s.wCode = wCode;
    s.byInvenPos = byPos;
    s.byCell = byCell;
    s.dwPrice = dwPrice;
    return s;
}

}  // namespace

TEST(RoomRequests, FixedLayoutsTable)
{
    struct Case {
        const char* name;
        int16_t code;
        void (*build)(CRoomMsg&);
        // The expected bytes after the header. Payload puts the size, code and id in front, so the
        // comparison covers the header too.
        Bytes body;
    };
    // The two kinds of text differ in their length byte. A spoken line counts its characters
    // alone, so "Me : hi" has 7, while an item text counts its NUL as well, so "axe" has 4 and
    // "blade" 6. The password has no length byte: it is a field of 5 bytes, four digits and a NUL.
    const Case cases[] = {
        {"join chat room with a password cut to four digits", TSMSG_REQUEST_JOIN_CHAT_ROOM,
         [](CRoomMsg& m) { BuildJoinChatRoomMsg(m, 0x11223344, "123456"); },
         Body().U32(0x11223344).Text("1234", 5)},
        {"leave", TSMSG_LEAVE_CHAT_ROOM, [](CRoomMsg& m) { BuildRoomIdMsg(m, 7); }, Body().U32(7)},
        {"say", TSMSG_CHAT_ROOM_SAY, [](CRoomMsg& m) { BuildRoomSayMsg(m, 9, "Me : hi"); },
         Body().U32(9).U8(7).Text("Me : hi", 7)},
        {"buy carries the chosen inventory cell", TSMSG_TRADE_ROOM_BUY,
         [](CRoomMsg& m) { BuildTradeRoomBuyMsg(m, 5, 42, 0x99); }, Body().U8(5).U8(42).U32(0x99)},
        {"edit mode", TSMSG_TRADE_ROOM_EDIT_MODE, [](CRoomMsg& m) { BuildTradeRoomEditModeMsg(m, 1, 3); },
         Body().U8(1).U32(3)},
        {"price", TSMSG_TRADE_ROOM_PRICE, [](CRoomMsg& m) { BuildTradeRoomPriceMsg(m, 1500, 3, 2, "axe"); },
         Body().U32(1500).U32(3).U8(2).U8(4).Text("axe", 4)},
        {"delete", TSMSG_TRADE_ROOM_DELETE_ITEM, [](CRoomMsg& m) { BuildTradeRoomDeleteItemMsg(m, 3, 31); },
         Body().U32(3).U8(31)},
        {"away", TSMSG_TRADE_ROOM_AWAY, [](CRoomMsg& m) { BuildTradeRoomAwayMsg(m, 3, 1); }, Body().U32(3).U8(1)},
        {"upgraded item", TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM,
         [](CRoomMsg& m) { BuildTradeRoomAddUpgradedItemMsg(m, Slot(0x41, 12, 4, 70000), 0x16, 3, "blade"); },
         Body().U16(0x41).U32(0x16).U8(12).U8(4).U32(70000).U8(6).U32(3).Text("blade", 6)},
    };
    for (const Case& c : cases) {
        CRoomMsg msg(c.code, kId);
        c.build(msg);
        // Checked before the bytes, because a message that did not fit its buffer has no layout
        // worth comparing.
        ASSERT_TRUE(msg.Ok()) << c.name;
        EXPECT_EQ(Of(msg), Payload(c.code, kId, c.body)) << c.name;
        const MsgCatalogueEntry* e = FindClientRequest(c.code);
        ASSERT_TRUE(e) << c.name;
        // For a variable request the catalogue's size is a lower bound; for a fixed one it must
        // match exactly. A builder and its catalogue entry therefore have to change together.
        EXPECT_TRUE(e->bVariable ? msg.Size() >= e->nSize : msg.Size() == e->nSize) << c.name;
    }
}

TEST(RoomRequests, CreateChatRoomFlagsCapacityPasswordAndTitle)
{
    struct Case {
        int nCapacity, bPrivate;
        uint8_t byFlags;
    };
    // The expected flags fit twice the capacity, plus 1, plus 0x80 for a private room: 2 gives
    // 0x04 + 1 = 0x05, and a private 16 gives 0x20 + 0x80 + 1 = 0xA1.
    for (const Case& c : {Case{2, 0, 0x05}, Case{4, 0, 0x09}, Case{8, 1, 0x91}, Case{16, 1, 0xA1}}) {
        CRoomMsg msg(TSMSG_REQUEST_CREATE_CHAT_ROOM, kId);
        BuildCreateChatRoomMsg(msg, c.nCapacity, c.bPrivate, "room", "4321");
        EXPECT_EQ(Of(msg), Payload(TSMSG_REQUEST_CREATE_CHAT_ROOM, kId,
                                   Body().U8(c.byFlags).Text(c.bPrivate ? "4321" : "", 5).U8(4).Text("room", 4)))
            << c.nCapacity;
    }
    // A public room sends no password even when one was typed; a title is cut to 50 bytes.
    CRoomMsg msg(TSMSG_REQUEST_CREATE_CHAT_ROOM, kId);
    BuildCreateChatRoomMsg(msg, 8, 0, std::string(60, 'T').c_str(), "9999");
    // The 15 bytes are 8 of header, 1 of flags, 5 of password and 1 of title length. Byte 14 is
    // thus the title length and byte 9 the first password byte, which stays 0 in a public room.
    EXPECT_EQ(msg.Size(), 15 + 50);
    EXPECT_EQ(msg.Data()[14], 50);
    EXPECT_EQ(msg.Data()[9], 0);
}

TEST(RoomRequests, CreateTradeRoomCutsTheTitleAndHoldsThirtyTwoLongRecords)
{
    std::vector<SaleRequestItem> items;
    // Each record takes its longest form: the 40-byte name is cut to 20 and gets a NUL, which
    // makes 2 + 1 + 1 + 4 + 1 + 21 = 30 bytes. The index goes into the code, position and cell, so
    // a record written at the wrong place is noticed.
    for (int i = 0; i < ROOM_SALE_SLOTS; ++i)
        items.push_back({Slot(uint16_t(0x40 * i + 3), uint8_t(i), uint8_t(i), 4294967295u), std::string(40, 'n')});
    CTradeRoomCreateMsg msg(TSMSG_REQUEST_CREATE_TRADE_ROOM, kId);
    BuildCreateTradeRoomMsg(msg, 16, std::string(60, 'T').c_str(), items);
    ASSERT_TRUE(msg.Ok());
    EXPECT_EQ(msg.Size(), 11 + 50 + 32 * 30);
    // The largest possible request fills the buffer to the last byte: 11 + 50 + 960 = 1021. A
    // longer title, a longer name or another record needs a larger ROOM_CREATE_TRADE_CAPACITY.
    EXPECT_EQ(msg.Size(), ROOM_CREATE_TRADE_CAPACITY);
    const Bytes b = Of(msg);
    EXPECT_EQ(b[8], 16);
    EXPECT_EQ(b[9], 50);
    EXPECT_EQ(b[10], 32);
    // The last record: code, inventory position, cell, price, name length + 1, name and NUL.
    const size_t at = 11 + 50 + 31 * 30;
    const Bytes last(b.begin() + long(at), b.end());
    EXPECT_EQ(last, Body().U16(0x40 * 31 + 3).U8(31).U8(31).U32(4294967295u).U8(21).Text(std::string(20, 'n'), 21).b);

    // One record with a short name.
    CTradeRoomCreateMsg one(TSMSG_REQUEST_CREATE_TRADE_ROOM, kId);
    // The two length bytes are both 5 for different reasons: "stall" is counted without a NUL and
    // sent without one, while "ring" is counted and sent with its NUL.
    BuildCreateTradeRoomMsg(one, 8, "stall", {{Slot(0x83, 5, 0, 100), "ring"}});
    EXPECT_EQ(Of(one), Payload(TSMSG_REQUEST_CREATE_TRADE_ROOM, kId,
                               Body().U8(8).U8(5).U8(1).Text("stall", 5).U16(0x83).U8(5).U8(0).U32(100).U8(5).Text(
                                   "ring", 5)));
}

TEST(RoomRequests, AddItemFrameIsOneZeroByteLongerThanItsSizeField)
{
    const Bytes frame = BuildTradeRoomAddItemMsg(kId, Slot(0x0C, 7, 3, 250), 5, 77, "potion");
    Bytes expected = Payload(TSMSG_TRADE_ROOM_ADD_ITEM, kId,
                             Body().U16(0x0C).U8(5).U8(7).U8(3).U32(250).U8(7).U32(77).Text("potion", 7));
    // 8 bytes of header, 14 of fixed fields and 7 for "potion" with its NUL make 29. The size
    // field keeps that value although the frame sent has 30 bytes.
    EXPECT_EQ(expected[0] | expected[1] << 8, 23 + 6);
    // Appended after Payload has written the size field, so the extra byte is not counted in it.
    expected.push_back(0);
    EXPECT_EQ(frame, expected);
}

TEST(RoomRequests, RecordNameIsTheMemoElseTheItemNameCutOnACharacter)
{
    EXPECT_EQ(SaleRecordName("cheap!", "Long Sword"), "cheap!");
    EXPECT_EQ(SaleRecordName("", "Long Sword"), "Long Sword");
    // Nineteen ASCII bytes and a double-byte character: the character would pass 20 bytes.
    const std::string korean = std::string(19, 'a') + "\xB0\xA1";
    // A null memo counts as an empty one. The character would end at byte 21, so both its bytes go
    // and 19 remain; keeping the first alone would leave half a character.
    EXPECT_EQ(SaleRecordName(nullptr, korean.c_str()), std::string(19, 'a'));
}

// ---- server messages --------------------------------------------------------------------------

namespace {

// Each name takes a fixed field of 20 bytes, so the parser finds the next one by stepping 20
// bytes, not by looking for a terminator.
Bytes Members(std::initializer_list<const char*> names)
{
    Body b;
    for (const char* n : names) b.Text(n, 20);
    return b;
}

// The counts are written as given and never compared with rest, which lets a test claim more than
// it sends. The fixed part is 19 bytes, 8 of header and 11 of fields, and the list follows as
// members, plain records, upgraded records.
Bytes TradeJoin(uint8_t byMembers, uint8_t byPlain, uint8_t byUpgraded, const Bytes& rest, uint8_t byCapacity = 8)
{
    return Payload(TSMSG_PERMIT_JOIN_TRADE_ROOM, 0,
                   Cat({Body().U8(0).U32(0x55).U8(byCapacity).U8(1).U8(0).U8(byMembers).U8(byPlain).U8(byUpgraded), rest}));
}

// Unlike in the requests, the name length here leaves out a NUL and none is sent. A record is 9
// bytes plus the name.
Bytes PlainRecord(uint16_t code, uint8_t count, uint8_t slot, uint32_t price, const std::string& name)
{
    return Cat({Body().U16(code).U8(count).U8(slot).U32(price).U8(uint8_t(name.size())), Bytes(name.begin(), name.end())});
}

// Four bytes of flags stand where a plain record has one byte of count, so the fixed part is 12
// bytes. Reading one kind as the other would misplace everything after it.
Bytes UpgradedRecord(uint16_t code, uint32_t flags, uint8_t slot, uint32_t price, const std::string& name)
{
    return Cat(
        {Body().U16(code).U32(flags).U8(slot).U32(price).U8(uint8_t(name.size())), Bytes(name.begin(), name.end())});
}

}  // namespace

TEST(RoomAnswers, TradeRoomJoinReadsMembersAndBothRecordKinds)
{
    const Bytes tail = Cat({Members({"Owner", "Guest"}), PlainRecord(0x0C, 3, 2, 100, "potions"),
                            UpgradedRecord(0x41, 0x0A, 9, 5000, "sharp blade")});
    const Bytes payload = TradeJoin(2, 1, 1, tail);
    RoomJoinAnswer a;
    ASSERT_TRUE(ParseTradeRoomJoin(payload.data(), int(payload.size()), a));
    EXPECT_EQ(a.dwRoom, 0x55u);
    EXPECT_EQ(a.byCapacity, 8);
    EXPECT_EQ(a.byEditMode, 1);
    EXPECT_EQ(a.members, (std::vector<std::string>{"Owner", "Guest"}));
    ASSERT_EQ(a.items.size(), 2u);
    EXPECT_EQ(a.items[0].wCode, 0x0C);
    EXPECT_EQ(a.items[0].dwCount, 3u);
    EXPECT_EQ(a.items[0].bySlot, 2);
    EXPECT_EQ(a.items[0].memo, "potions");
    EXPECT_EQ(a.items[1].dwFlags, 0x0Au);
    EXPECT_EQ(a.items[1].bySlot, 9);
    EXPECT_EQ(a.items[1].dwPrice, 5000u);
    EXPECT_EQ(a.items[1].memo, "sharp blade");

    // Cut at every byte after the fixed part: never accepted, never read past the end.
    for (size_t n = 19; n < payload.size(); ++n) {
        Bytes cut(payload.begin(), payload.begin() + long(n));
        // Keeps the size field in step with the cut, so that the refusal has to come from the
        // counts and name lengths. The whole payload is 98 bytes, which fits the low byte alone.
        cut[0] = uint8_t(n);
        RoomJoinAnswer b;
        EXPECT_FALSE(ParseTradeRoomJoin(cut.data(), int(cut.size()), b)) << n;
    }
    for (size_t n = 0; n < 19; ++n) {
        RoomJoinAnswer b;
        EXPECT_FALSE(ParseTradeRoomJoin(payload.data(), int(n), b)) << n;
    }
}

TEST(RoomAnswers, TradeRoomJoinDropsBadSlotsAndUnknownCodesAndCapsMembers)
{
    // Slot 32 is one past the last valid slot, 31. A dropped record and the third member must
    // still be stepped over by their full length, or the last record would be read from the wrong
    // offset.
    const Bytes tail = Cat({Members({"A", "B", "C"}), PlainRecord(0x0C, 1, 32, 1, "x"), PlainRecord(0xFFC0, 1, 3, 1, "y"),
                            PlainRecord(0x0C, 1, 31, 1, std::string(30, 'z'))});
    const Bytes payload = TradeJoin(3, 3, 0, tail, 2);
    RoomJoinAnswer a;
    ASSERT_TRUE(ParseTradeRoomJoin(payload.data(), int(payload.size()), a));
    EXPECT_EQ(a.members, (std::vector<std::string>{"A", "B"})) << "no more members than the room holds";
    ASSERT_EQ(a.items.size(), 1u);
    EXPECT_EQ(a.items[0].bySlot, 31);
    EXPECT_EQ(a.items[0].memo, std::string(20, 'z')) << "a memo keeps 20 bytes";
}

TEST(RoomAnswers, ChatRoomJoinChecksTheMemberCountAndNamesAreBounded)
{
    Bytes names = Members({"Owner"});
    names.insert(names.end(), 20, 'X');  // a name without its terminator
    const Bytes ok = Payload(TSMSG_PERMIT_JOIN_CHAT_ROOM, 0, Cat({Body().U8(0).U32(0x66).U8(16).U8(2), names}));
    RoomJoinAnswer a;
    ASSERT_TRUE(ParseChatRoomJoin(ok.data(), int(ok.size()), a));
    EXPECT_EQ(a.members, (std::vector<std::string>{"Owner", std::string(20, 'X')}));
    const Bytes lying = Payload(TSMSG_PERMIT_JOIN_CHAT_ROOM, 0, Cat({Body().U8(0).U32(0x66).U8(16).U8(3), names}));
    // Three names need 60 bytes and only 40 follow the fixed part.
    EXPECT_FALSE(ParseChatRoomJoin(lying.data(), int(lying.size()), a));
    // A refusal carries no list.
    const Bytes refused = Payload(TSMSG_PERMIT_JOIN_CHAT_ROOM, 0, Body().U8(2).U32(0x66).U8(0).U8(0));
    // Parsing succeeds because the message is well formed; the refusal is in byResult. The answer
    // object is reused, so names from an earlier answer must not survive.
    ASSERT_TRUE(ParseChatRoomJoin(refused.data(), int(refused.size()), a));
    EXPECT_EQ(a.byResult, 2);
    EXPECT_TRUE(a.members.empty());
}

TEST(RoomAnswers, SayTextIsCheckedAgainstThePayloadAndTheOwnNameNeedsABlank)
{
    const Bytes good = Payload(TSMSG_CHAT_ROOM_SAY, 0, Body().U32(1).U8(8).Text("Bo : Me ", 8));
    std::string text;
    ASSERT_TRUE(ParseRoomSay(good.data(), int(good.size()), text));
    // The trailing blank is kept. It matters to RoomLineNamesMe, which finds a name only when a
    // blank follows it.
    EXPECT_EQ(text, "Bo : Me ");
    const Bytes lying = Payload(TSMSG_CHAT_ROOM_SAY, 0, Body().U32(1).U8(200).Text("Bo : hi", 7));
    EXPECT_FALSE(ParseRoomSay(lying.data(), int(lying.size()), text));

    struct Case {
        const char* line;
        bool bHighlighted;
    };
    // "Me" at the end of a line or inside "Meet" does not count, for want of the blank. The
    // speaker's own name at the start does, so one's own lines are highlighted too.
    for (const Case& c : {Case{"Bo : hello Me there", true}, Case{"Bo : hello Me", false}, Case{"Bo : Meet", false},
                          Case{"Me : x", true}})
        EXPECT_EQ(RoomLineNamesMe(c.line, "Me"), c.bHighlighted) << c.line;
}

TEST(RoomAnswers, ItemAndPriceEchoesNameTheOwner)
{
    const Bytes add = Cat({Payload(TSMSG_TRADE_ROOM_ADD_ITEM, 0,
                                   Body().U16(0x0C).U8(4).U8(7).U8(3).U32(250).U8(4).U32(77).Text("pot", 4)),
                           Bytes{0}});
    SaleRecord rec;
    uint32_t dwOwner = 0;
    // The length passed is one more than the size field says, as with the request, and the parser
    // must accept it. The slot comes from the cell byte, 3, not from the inventory position, 7.
    ASSERT_TRUE(ParseTradeRoomAddItem(add.data(), int(add.size()), false, rec, dwOwner));
    EXPECT_EQ(dwOwner, 77u);
    EXPECT_EQ(rec.bySlot, 3);
    EXPECT_EQ(rec.dwCount, 4u);
    EXPECT_EQ(rec.memo, "pot");
    const Bytes up = Payload(TSMSG_TRADE_ROOM_ADD_UPGRADED_ITEM, 0,
                             Body().U16(0x41).U32(6).U8(7).U8(5).U32(999).U8(3).U32(78).Text("ax", 3));
    ASSERT_TRUE(ParseTradeRoomAddItem(up.data(), int(up.size()), true, rec, dwOwner));
    EXPECT_EQ(dwOwner, 78u);
    EXPECT_EQ(rec.dwFlags, 6u);
    EXPECT_EQ(rec.bySlot, 5);
    // Without its last byte the text is shorter than its length byte claims, so the message is
    // refused.
    EXPECT_FALSE(ParseTradeRoomAddItem(up.data(), int(up.size()) - 1, true, rec, dwOwner));
    const Bytes price = Payload(TSMSG_TRADE_ROOM_PRICE, 0, Body().U32(1234).U32(79).U8(6).U8(3).Text("ax", 3));
    ASSERT_TRUE(ParseTradeRoomPrice(price.data(), int(price.size()), rec, dwOwner));
    EXPECT_EQ(dwOwner, 79u);
    EXPECT_EQ(rec.dwPrice, 1234u);
    EXPECT_EQ(rec.memo, "ax");
    EXPECT_FALSE(ParseTradeRoomPrice(price.data(), int(price.size()) - 2, rec, dwOwner));
}
