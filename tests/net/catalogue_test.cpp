// The message catalogue and the dispatcher made from it.

#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "tests/net/netbytes.h"
#include "tests/net/nettesthost.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MessageCatalogue, HoldsEveryCodeOfBothDirections)
{
    // One set per direction, because a code may be used once by the server and once by the client,
    // as 1106 is. Within a direction, insert reports a repeated code through second being false.
    std::set<int> server, client;
    int ignored = 0;
    for (int i = 0; i < g_nMsgCatalogueCount; ++i) {
        const MsgCatalogueEntry& e = g_aMsgCatalogue[i];
        if (i) {
            // Equal neighbours are allowed, since a code shared by both directions has two
            // entries.
            EXPECT_LE(g_aMsgCatalogue[i - 1].nCode, e.nCode) << "table in code order";
        }
        if (e.eDirection == MSGDIR_SERVER_TO_CLIENT) {
            EXPECT_TRUE(server.insert(e.nCode).second) << e.nCode;
            if (!e.pszName) ++ignored;
        } else {
            EXPECT_TRUE(client.insert(e.nCode).second) << e.nCode;
            EXPECT_GE(e.nSize, 8) << e.pszName;
        }
    }
    // Exact totals: adding or removing a catalogue entry means changing these numbers too.
    EXPECT_EQ(server.size(), 145u);
    EXPECT_EQ(client.size(), 102u);
    EXPECT_EQ(ignored, 2);
}

TEST(MessageCatalogue, EveryServerCodeReachesItsHandler)
{
    CTestNetHost host;  // handlers that act talk to a host that records
    for (int i = 0; i < g_nMsgCatalogueCount; ++i) {
        const MsgCatalogueEntry& e = g_aMsgCatalogue[i];
        if (e.eDirection != MSGDIR_SERVER_TO_CLIENT) continue;
        const Bytes p = Payload(e.nCode, 0);  // header only: handlers must cope with it
        // The dispatcher returns the handler it chose, so comparing function pointers shows that
        // the code was routed to its own entry.
        EXPECT_EQ(DispatchServerMessage(p.data(), int(p.size())), e.pfnHandler) << e.nCode;
        // Compares addresses: the lookup must return the table's own entry, not merely one with
        // the same code.
        EXPECT_EQ(FindServerMessage(e.nCode), &e);
    }
}

TEST(MessageCatalogue, SharedCodesAndIgnoredCodesDispatchByDirection)
{
    struct Case {
        int16_t code;
        PFN_MSGHANDLER handler;
    };
    // Codes 1106 and 2105 exist in both directions, and the dispatcher must pick the server's
    // meaning. Ignored codes still have a handler, while request-only, zero, negative and unknown
    // codes give null.
    const Case cases[] = {
        {1106, &Receive_TS_CharacterCreated},  // never a join
        {2105, &Receive_TS_ResultCode},
        {1547, &Receive_TS_ArmorUpgradeResult},
        {1201, &Receive_TS_LoginOk},
        {1297, &IgnoredServerMessage},
        {1588, &IgnoredServerMessage},
        {1100, nullptr},  // a request code only
        {0, nullptr},
        {-1, nullptr},
        {9999, nullptr},
    };
    CTestNetHost host;
    for (const Case& c : cases) {
        const Bytes p = Payload(c.code, 0, Bytes(4, 0));
        EXPECT_EQ(DispatchServerMessage(p.data(), int(p.size())), c.handler) << c.code;
    }
    // The same number looked up by direction yields two different messages.
    EXPECT_STREQ(FindClientRequest(1106)->pszName, "TSMSG_JOIN_GAME");
    EXPECT_STREQ(FindServerMessage(1106)->pszName, "TSMSG_CHARACTER_CREATED");
    EXPECT_STREQ(FindClientRequest(2105)->pszName, "TSMSG_GAME_SERVER_LOGIN");
    EXPECT_EQ(FindClientRequest(1297), nullptr);
    // A payload too short to hold a code reaches nothing.
    const BYTE two[2] = {4, 0};
    EXPECT_EQ(DispatchServerMessage(two, 2), nullptr);
    EXPECT_EQ(DispatchServerMessage(nullptr, 0), nullptr);
}

TEST(MessageCatalogue, RequestSizesOfTheLogInRoad)
{
    struct Case {
        int16_t code;
        int size;
    };
    // Sizes are written out as numbers so that a changed request layout shows up here.
    const Case cases[] = {{TSMSG_LOGIN, 48}, {TSMSG_SELECT_CHARACTER, 10}, {TSMSG_JOIN_GAME, 102},
                          {TSMSG_VERSION, 11}, {TSMSG_JOIN_SERVER, 21}, {TSMSG_MIGRATION_JOIN_GAME, 34},
                          {TSMSG_FORCE_LOGIN, 13}, {TSMSG_GAME_SERVER_LOGIN, 12}, {TSMSG_MIGRATION_REQUEST, 13},
                          {TSMSG_DISCONNECT, 10}, {TSMSG_GAME_SERVER_ENTER, 20}, {TSMSG_ALIVE, 8},
                          {TSMSG_CHARACTER_ALIVE, 12}};
    for (const Case& c : cases) {
        const MsgCatalogueEntry* e = FindClientRequest(c.code);
        // Asserted rather than expected, because the entry is dereferenced next.
        ASSERT_NE(e, nullptr) << c.code;
        EXPECT_EQ(e->nSize, c.size) << e->pszName;
        EXPECT_EQ(e->bVariable, 0) << e->pszName;
    }
    // Chat is the counter-case: it is flagged as variable, where every request above has a fixed
    // size.
    EXPECT_EQ(FindClientRequest(TSMSG_CHAT)->bVariable, 1);
    EXPECT_EQ(FindClientRequest(TSMSG_CHAT)->nSize, 9);
}

}  // namespace
