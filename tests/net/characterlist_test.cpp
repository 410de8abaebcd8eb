// The character list, creation and deletion messages: the requests byte for byte, the slots and
// previews the answers fill, the checks of record counts, slot bytes and item counts, and the
// layout file a deletion removes only for a plain file name.

#include "net/characterlist.h"
#include "net/msgcatalogue.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "tests/net/loopback.h"
#include "tests/support/tempdir.h"
#include "world/objects/GameObject.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// One character record as a case describes it. slot is the zero-based slot byte and may be out of
// range on purpose; itemCount is what the record announces, not how many items follow.
struct SlotSpec {
    uint32_t id;
    std::string name;
    uint8_t slot, cls = 0, kind = 0, itemCount = 0;
};

// Lays the record out at fixed offsets: id at 0, name at 4, slot at 26, class at 27, kind at 29,
// item count at 33 and the 0x55 word at 34. Eight items of 12 bytes start at 36, so a record is
// 132 bytes whatever itemCount says.
Bytes SlotRecord(const SlotSpec& s)
{
    Body b;
    b.U32(s.id).Text(s.name, 20).U8(1).U8(2).U8(s.slot).U8(s.cls).U8(0).U8(s.kind).U8(0).U8(30).U8(7);
    b.U8(s.itemCount).U16(0x55);
    for (int i = 0; i < 8; ++i) b.U16(0x1000 + i).U8(0).U8(0).U8(0).U8(0).U8(0).U32(0).U8(uint32_t(i));
    return b;
}

// The count is written apart from the number of records, so a case can announce more than it
// holds. A message is 8 header bytes, 7 bytes ahead of the records and 132 for each record: 279
// for two.
Bytes ListMessage(uint8_t count, std::initializer_list<SlotSpec> slots, int16_t startLimit = 100)
{
    Body b;
    b.U32(0).U16(uint16_t(startLimit)).U8(count);
    Bytes body = b;
    for (const SlotSpec& s : slots) {
        const Bytes r = SlotRecord(s);
        body.insert(body.end(), r.begin(), r.end());
    }
    return Payload(TSMSG_CHARACTER_LIST, 0, body);
}

// The scene's side of the messages, recorded.
class CCharListHost : public CTestNetHost {
public:
    void OnCharacterSlotsCleared() override { events.push_back("cleared"); }
    void OnCharacterArranged(int n) override { events.push_back("arranged " + std::to_string(n)); }
    void SetPreviewMotion(int n, int m) override
    {
        events.push_back("motion " + std::to_string(n) + " " + std::to_string(m));
    }
    void RemoveSelectionMarker() override { events.push_back("marker off"); }
    std::vector<std::string> events;
};

// Messages go through the dispatcher as whole payloads, so a test covers the routing by code as
// well as the handler. The previews land in objects, where a preview's player id is its slot plus
// one.
class CharacterListTest : public ::testing::Test {
protected:
    void SetUp() override { g_pObjectManager = &objects; }
    void TearDown() override { g_pObjectManager = nullptr; }
    void Receive(const Bytes& payload) { DispatchServerMessage(payload.data(), int(payload.size())); }
    CAccountInfo& Account() { return host.Account(); }

    CCharListHost host;
    CObjectManager objects;
};

}  // namespace

TEST(CharacterListRequests, CreateAndDeleteAreBuiltByteForByte)
{
    ConnectedClient c;
    ASSERT_TRUE(c.ok);
    c.host.Account().m_bySelectedSlot = 0;
    // Woman (bit 2), class 2 (bits 8-11), slot 1 (bits 0-1); a name longer than the field is cut
    // before its last byte and never inside a double-byte character.
    EXPECT_EQ(SendCreateCharacterMsg(1, 2, 0, 0, 1, "Kay", 0x7E000001), 1);
    // The field keeps its last byte free, which leaves 19; the tenth character would end at byte
    // 20, so the cut falls back to 18.
    const std::string longName = Cp949("가나다라마바사아자차");  // 20 bytes
    EXPECT_EQ(SendCreateCharacterMsg(0, 1, 0, 0, 2, longName.c_str(), 5), 1);
    EXPECT_EQ(SendDeleteCharacterMsg(5002), 1);
    c.client.FlushSend();
    const Bytes expected = Cat({Frame(Payload(1105, 0, Body().U32(0x7E000001).Text("Kay", 20).U16(0x0205))),
                                Frame(Payload(1105, 0, Body().U32(5).Text(longName.substr(0, 18), 20).U16(0x0102))),
                                Frame(Payload(1107, 0, Body().U32(5002)))});
    EXPECT_EQ(c.peer.ReadAvailable(200), expected);
    // The catalogue sizes count the 8-byte header: 8 + 4 + 20 + 2 = 34 for a creation and 8 + 4 =
    // 12 for a deletion.
    EXPECT_EQ(FindClientRequest(1105)->nSize, 34);
    EXPECT_EQ(FindClientRequest(1107)->nSize, 12);
}

TEST_F(CharacterListTest, AnEmptyListLeavesEverySlotEmptyAndNoneSelected)
{
    Account().m_aSlots[1].dwCharacterId = 9;  // from an earlier list
    objects.CreatePlayer(2, 0, 0, 0, "");
    host.Config().SetNotice("wait");
    Receive(ListMessage(0, {}));
    EXPECT_EQ(Account().m_byLoginResult, 1);
    EXPECT_EQ(Account().m_byCharacterCount, 0);
    EXPECT_EQ(Account().m_bySelectedSlot, 0);
    for (const CharacterSlot& s : Account().m_aSlots) EXPECT_EQ(s.dwCharacterId, 0u);
    EXPECT_EQ(objects.GetPlayerCount(), 0) << "the old preview went with its slot";
    EXPECT_EQ(host.events, std::vector<std::string>{"cleared"});
    EXPECT_FALSE(host.Config().HasNotice());
}

TEST_F(CharacterListTest, RecordsGoToTheSlotsTheyNameAndTheFirstIsSelected)
{
    Receive(ListMessage(2, {{5002, "Beta", 2, 2, 1, 3}, {5001, "Alpha", 0, 1, 0, 9}}, 300));
    EXPECT_EQ(Account().m_byCharacterCount, 2);
    // The selection is one-based, with 0 for none. The first record in the message names slot 2,
    // so 3 is selected although slot 0 is filled too.
    EXPECT_EQ(Account().m_bySelectedSlot, 3);
    EXPECT_EQ(Account().m_wStartLimit, 300);
    EXPECT_EQ(Account().m_aSlots[2].dwCharacterId, 5002u);
    EXPECT_STREQ(Account().m_aSlots[2].szName, "Beta");
    EXPECT_EQ(Account().m_aSlots[2].wStartValue, 0x55);
    EXPECT_EQ(Account().m_aSlots[0].dwCharacterId, 5001u);
    EXPECT_EQ(Account().m_aSlots[1].dwCharacterId, 0u);
    // Nine items announced: eight shown.
    EXPECT_EQ(Account().m_aSlots[0].byItemCount, 8);
    EXPECT_EQ(Account().m_aSlots[0].aItems[7].wCode, 0x1007);
    EXPECT_EQ(Account().m_aSlots[2].byItemCount, 3);
    // Previews 3 and 1 with model kinds class x 3 + kind.
    ASSERT_NE(objects.FindPlayer(3), nullptr);
    // Class 2 and kind 1 give 2 x 3 + 1 = 7; for preview 1, class 1 and kind 0 give 3.
    EXPECT_EQ(objects.FindPlayer(3)->m_bKind, 7);
    ASSERT_NE(objects.FindPlayer(1), nullptr);
    EXPECT_EQ(objects.FindPlayer(1)->m_bKind, 3);
    // Both arrangements carry the selected 3; the second record's own preview, 1, does not replace
    // it.
    EXPECT_EQ(host.events, (std::vector<std::string>{"cleared", "arranged 3", "arranged 3"}));
}

TEST_F(CharacterListTest, CountsAndSlotBytesTheMessageCannotHoldAreNotTrusted)
{
    // The cases share one fixture, so a list also has to clear what the one before it left: the
    // second case ends with one character although the first filled two.
    struct Case {
        const char* what;
        Bytes message;
        int nFilled;
        int nSelected;
    } cases[] = {
        {"four announced, two present", ListMessage(4, {{1, "A", 0}, {2, "B", 1}}), 2, 1},
        {"three announced, one present", ListMessage(3, {{1, "A", 1}}), 1, 2},
        {"two announced, cut inside the second", [] {
             Bytes b = ListMessage(2, {{1, "A", 0}, {2, "B", 1}});
             b.resize(b.size() - 10);
             // The size field is lowered with the buffer, from 279 to 269 (bytes 0x0D and 0x01),
             // so the message agrees with itself and just the second record is 10 bytes short.
             b[0] = uint8_t(b.size());
             b[1] = uint8_t(b.size() >> 8);
             return b;
         }(), 1, 1},
        {"slot byte 3 and 200 skipped", ListMessage(3, {{1, "A", 3}, {2, "B", 200}, {3, "C", 2}}), 1, 3},
        {"nine announced, three taken", ListMessage(9, {{1, "A", 0}, {2, "B", 1}, {3, "C", 2}, {4, "D", 0}}), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.message);
        EXPECT_EQ(Account().m_byCharacterCount, c.nFilled);
        EXPECT_EQ(CountFilledSlots(), c.nFilled);
        EXPECT_EQ(Account().m_bySelectedSlot, c.nSelected);
        EXPECT_EQ(objects.GetPlayerCount(), c.nFilled);
    }
    // A header without the count byte changes nothing.
    Receive(Payload(TSMSG_CHARACTER_LIST, 0, Body().U32(0).U16(1)));
    // The 3 is left from the last case, so a handler that cleared the slots before checking the
    // length would fail here.
    EXPECT_EQ(Account().m_byCharacterCount, 3);
}

TEST_F(CharacterListTest, ACreatedCharacterTakesItsSlotAndTheSelection)
{
    Receive(ListMessage(1, {{5001, "Alpha", 0}}));
    host.events.clear();
    Bytes record = SlotRecord({6000, "Neo", 2, 1, 1, 2});
    // SlotRecord puts 7 in this byte. Even with 9 in it the new slot's byCreated must read 0.
    record[32] = 9;
    Receive(Payload(TSMSG_CHARACTER_CREATED, 0, record));
    EXPECT_EQ(Account().m_aSlots[2].dwCharacterId, 6000u);
    EXPECT_EQ(Account().m_aSlots[2].byCreated, 0);
    EXPECT_EQ(Account().m_byCharacterCount, 2);
    EXPECT_EQ(Account().m_bySelectedSlot, 3);
    ASSERT_NE(objects.FindPlayer(3), nullptr);
    EXPECT_EQ(objects.FindPlayer(3)->m_bKind, 4);
    // Preview 1, selected until now, gets motion 5 before the new preview 3 is arranged.
    EXPECT_EQ(host.events, (std::vector<std::string>{"motion 1 5", "arranged 3"}));
    // A record naming no slot, or a short one, changes nothing.
    Receive(Payload(TSMSG_CHARACTER_CREATED, 0, SlotRecord({6001, "Bad", 3})));
    // All bytes are 1, so the slot byte would name the free slot 1; the record is refused for its
    // 100 bytes against the 132 it needs.
    Receive(Payload(TSMSG_CHARACTER_CREATED, 0, Bytes(100, 1)));
    EXPECT_EQ(Account().m_byCharacterCount, 2);
    EXPECT_EQ(objects.GetPlayerCount(), 2);
}

TEST_F(CharacterListTest, DeletionRemovesTheCharacterItsPreviewAndOnlyAPlainLayoutFile)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string old = std::filesystem::current_path().string();
    // The layout files are named relative to the working directory, so the test moves into a
    // temporary one and goes back at the end.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    ServerEntry server{};
    // The slash cannot stand in a file name and becomes X, which is why the files below carry
    // SvX1.
    std::strcpy(server.szName, "Sv/1");
    host.Config().m_servers.assign(7, server);
    host.Config().m_bySelectedGroup = 1;
    host.Config().m_bySelectedServer = 0;
    auto touch = [](const std::string& name) { std::ofstream(name) << "[x]\n"; };
    touch("UI_Alpha(SvX1).ini");
    touch("UI_x(SvX1).ini");
    std::filesystem::create_directory("sub");
    touch("sub/UI_x(SvX1).ini");

    Receive(ListMessage(2, {{5001, "Alpha", 0}, {5002, "..\\sub\\UI_x", 1}}));
    // The answer carries a result and no slot, so the slot has to be noted before it arrives. Slot
    // 0 belongs to player 1.
    Account().m_nDeletionSlot = 0;
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0, Body().U8(1)));
    EXPECT_FALSE(std::filesystem::exists("UI_Alpha(SvX1).ini"));
    EXPECT_EQ(Account().m_aSlots[0].dwCharacterId, 0u);
    EXPECT_EQ(objects.FindPlayer(1), nullptr);
    EXPECT_EQ(host.events.back(), "marker off");

    // A name with separators and dots: the character goes, no file is touched.
    Account().m_nDeletionSlot = 1;
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0, Body().U8(1)));
    EXPECT_EQ(Account().m_byCharacterCount, 0);
    EXPECT_TRUE(std::filesystem::exists("UI_x(SvX1).ini"));
    EXPECT_TRUE(std::filesystem::exists("sub/UI_x(SvX1).ini"));
    // Deleting an empty slot again does nothing.
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0, Body().U8(1)));
    EXPECT_EQ(Account().m_byCharacterCount, 0);
    ASSERT_EQ(chdir(old.c_str()), 0);

    // Refusals are boxes; other results nothing.
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0, Body().U8(0)));
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0, Body().U8(3)));
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0, Body().U8(2)));
    Receive(Payload(TSMSG_DELETE_CHARACTER_RESULT, 0));
    ASSERT_EQ(host.m_boxes.size(), 2u);
    EXPECT_EQ(host.m_boxes[0].title, "L301");
    EXPECT_EQ(host.m_boxes[0].text, "L302");
    EXPECT_EQ(host.m_boxes[1].title, "L301");
    EXPECT_EQ(host.m_boxes[1].text, Cp949("길드마스터캐릭터는 삭제할 수 없습니다."));
}

TEST(CharacterLayoutFile, PlainNamesOnly)
{
    for (const char* ok : {"Alpha", "a.b", "x y"}) EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    for (const char* bad : {"", "..", "a..b", "a/b", "a\\b", "c:x", "a\x01", "a\x7f"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    // The Hangul bytes are above 0x7F and negative in a signed char, so a plain comparison with
    // the space character would refuse them as control characters.
    EXPECT_TRUE(IsPlainFileName(Cp949("한글").c_str()));
}
