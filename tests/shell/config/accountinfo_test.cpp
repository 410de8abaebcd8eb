/*
 * Checks the account state kept through log-in: its starting values, the bounded and wiped
 * password, the group states of a log-in answer, and the decoding of character slot records. The
 * first three tests work on a CAccountInfo directly. The last one builds raw records with
 * SlotBytes, runs them through a CByteReader into ReadCharacterSlot and compares the decoded
 * fields with the bytes written.
 */
#include "shell/config/accountinfo.h"

#include "platform/bytereader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

TEST(AccountInfoTest, StartsWithNothingChosen)
{
    CAccountInfo a;
    EXPECT_EQ(a.m_byLoginResult, LOGIN_RESULT_NONE);
    EXPECT_EQ(a.m_byWorldEntryPhase, WORLD_ENTRY_NONE);
    EXPECT_EQ(a.m_bySelectedSlot, 1);  // request headers carry slot 0's character id
    EXPECT_EQ(a.m_nPendingTeleportDest, -1);
    EXPECT_EQ(a.m_byCharacterCount, 0);
    EXPECT_EQ(a.m_bReady, 0);
    EXPECT_EQ(a.m_dwLoginTicket, 0u);
    EXPECT_EQ(a.m_aSlots[0].dwCharacterId, 0u);
    EXPECT_STREQ(a.m_szAccount, "");
    EXPECT_STREQ(a.m_szPassword, "");
    EXPECT_STREQ(a.m_szGameServerAddress, "");
    EXPECT_TRUE(a.m_serverGroupStates.empty());
    const CharacterSlot empty{};
    // A byte comparison also reaches the item list and the tail of the name, which a check by
    // field would pass over.
    for (const auto& slot : a.m_aSlots) EXPECT_EQ(std::memcmp(&slot, &empty, sizeof(slot)), 0);
}

TEST(AccountInfoTest, PasswordIsBoundedAndWiped)
{
    CAccountInfo a;
    a.SetPassword("secret");
    EXPECT_STREQ(a.m_szPassword, "secret");
    a.SetPassword("a-password-longer-than-the-field");
    EXPECT_EQ(std::strlen(a.m_szPassword), size_t(ACCOUNT_NAME_SIZE - 1));
    a.ClearPassword();
    const char zero[ACCOUNT_NAME_SIZE] = {};
    // The whole field is compared, because a NUL in the first byte alone would leave the rest of
    // the password in memory.
    EXPECT_EQ(std::memcmp(a.m_szPassword, zero, sizeof(zero)), 0);

    // The destructor wipes what is left.
    alignas(CAccountInfo) unsigned char storage[sizeof(CAccountInfo)];
    // Placement new keeps the storage valid after the destructor has run, so its bytes can still
    // be read. The field's offset is taken while the object is alive.
    CAccountInfo* p = new (storage) CAccountInfo;
    p->SetPassword("hunter2");
    const size_t offset = size_t(reinterpret_cast<unsigned char*>(p->m_szPassword) - storage);
    p->~CAccountInfo();
    EXPECT_EQ(std::memcmp(storage + offset, zero, sizeof(zero)), 0);
}

TEST(AccountInfoTest, EachLoginAnswerInstallsItsOwnGroupStates)
{
    CAccountInfo a;
    EXPECT_EQ(a.GetServerGroupState(0), 0);
    const BYTE first[] = {1, 0, 1, 1, 0, 1, 1};
    a.SetServerGroupStates(first, sizeof(first));
    EXPECT_EQ(a.GetServerGroupState(0), 1);
    EXPECT_EQ(a.GetServerGroupState(1), 0);
    EXPECT_EQ(a.GetServerGroupState(6), 1);
    const BYTE second[] = {0, 1};
    // The shorter answer replaces the list instead of overwriting its front, so index 6, which was
    // 1, reads 0 afterwards.
    a.SetServerGroupStates(second, sizeof(second));
    EXPECT_EQ(a.m_serverGroupStates.size(), 2u);
    EXPECT_EQ(a.GetServerGroupState(0), 0);
    EXPECT_EQ(a.GetServerGroupState(1), 1);
    for (int n : {2, 6, -1}) EXPECT_EQ(a.GetServerGroupState(n), 0) << n;
    a.SetServerGroupStates(nullptr, 5);
    EXPECT_TRUE(a.m_serverGroupStates.empty());
}

// Lays out one record with little-endian numbers; bytes not set stay 0. The name starts at byte 4
// and the region sits at 24, so nameLen must not exceed 20.
std::vector<uint8_t> SlotBytes(uint32_t id, const char* name, size_t nameLen, uint8_t slot, uint8_t items)
{
    std::vector<uint8_t> b(CHARACTER_SLOT_SIZE, 0);
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 4, name, nameLen);
    b[24] = 1;  // region
    b[25] = 3;  // map
    b[26] = slot;
    b[31] = 17;  // level
    b[33] = items;
    b[34] = 0x34;
    b[35] = 0x12;
    b[36] = 0xCD;  // first item code
    b[37] = 0xAB;
    b[47] = 6;  // its equipment slot
    return b;
}

TEST(AccountInfoTest, ReadsCharacterSlotRecords)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool bOk;
        const char* slotName;
        uint8_t items;
    };
    // A full 20-byte name loses its last character to the NUL, and a count of 200 is cut to 8. A
    // short record is refused with name and count empty.
    const Case cases[] = {
        {"whole record", SlotBytes(77, "Hero", 4, 2, 1), true, "Hero", 1},
        {"name without NUL", SlotBytes(5, "ABCDEFGHIJKLMNOPQRST", 20, 0, 0), true, "ABCDEFGHIJKLMNOPQRS", 0},
        {"item count above 8", SlotBytes(5, "x", 1, 0, 200), true, "x", 8},
        {"one byte short", std::vector<uint8_t>(CHARACTER_SLOT_SIZE - 1, 0x41), false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CByteReader r(c.bytes.data(), c.bytes.size());
        CharacterSlot slot;
        EXPECT_EQ(ReadCharacterSlot(r, slot), c.bOk);
        EXPECT_STREQ(slot.szName, c.slotName);
        EXPECT_EQ(slot.byItemCount, c.items);
    }
    const auto bytes = SlotBytes(77, "Hero", 4, 2, 1);
    CByteReader r(bytes.data(), bytes.size());
    CharacterSlot slot;
    ASSERT_TRUE(ReadCharacterSlot(r, slot));
    EXPECT_EQ(slot.dwCharacterId, 77u);
    EXPECT_EQ(slot.byRegion, 1);
    EXPECT_EQ(slot.byMap, 3);
    EXPECT_EQ(slot.bySlot, 2);
    EXPECT_EQ(slot.byLevel, 17);
    EXPECT_EQ(slot.wStartValue, 0x1234);
    EXPECT_EQ(slot.aItems[0].wCode, 0xABCD);
    EXPECT_EQ(slot.aItems[0].bySlot, 6);
    // The reader must stand just past the record, so that a following one can be read from there.
    EXPECT_EQ(r.Pos(), CHARACTER_SLOT_SIZE);
}

}  // namespace
