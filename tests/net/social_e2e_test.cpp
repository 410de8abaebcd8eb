// The social peers of the test server end to end: a party of five formed by invitations the peers
// accept, their hit points, a busy peer's refusals, and a friend's online check.

#include "net/chatmessages.h"
#include "net/characterdata.h"
#include "net/objectupdate.h"
#include "net/partymessages.h"
#include "net/socialrequests.h"
#include "tests/net/testroad.h"
#include "tests/support/tempdir.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The world as the program keeps it: other players in an object manager, the own player real.
class CPlayerWorld : public IObjectUpdateWorld, public IOwnCharacterWorld {
public:
    ~CPlayerWorld() override
    {
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
    }
    OwnCharacterValues* Values() override { return g_pMyPlayer ? &g_pMyPlayer->m_Values : nullptr; }
    bool CreateOwnPlayer(uint32_t id, int x, int y, int kind, const char* name) override
    {
        delete g_pMyPlayer;
        g_pMyPlayer = new CMyPlayer(id, x, y, uint8_t(kind), name);
        return true;
    }
    uint32_t OwnPlayerId() override { return g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0; }
    bool FindPlayer(uint32_t id) override { return m_Objects.FindPlayer(int32_t(id)) != nullptr; }
    int FindObjectType(uint32_t id) override
    {
        if (id == OwnPlayerId()) return OBJTYPE_OWN_PLAYER;
        return FindPlayer(id) ? OBJTYPE_PLAYER : OBJTYPE_NONE;
    }
    bool IsTileValid(int x, int y) override { return x >= 0 && y >= 0 && x < 8 && y < 8; }
    bool CreatePlayer(uint32_t id, int x, int y, int kind, const char* name) override
    {
        return m_Objects.CreatePlayer(int32_t(id), x, y, uint8_t(kind), name) != nullptr;
    }
    void PlaceOwnCharacter(const OwnPlacement&) override { m_bPlaced = true; }
    void RequestMemberHpOnce(uint32_t id) override { ::RequestMemberHpOnce(id); }

    CObjectManager m_Objects;
    bool m_bPlaced = false;
};

int Count(Road& road, int16_t code)
{
    int n = 0;
    for (const Bytes& p : road.client.m_received) n += p.size() >= 4 && int16_t(p[2] | p[3] << 8) == code;
    return n;
}

TEST(SocialEndToEnd, APartyOfFiveFormsWithThePeersAndAFriendIsFoundOnline)
{
    CPlayerWorld world;
    g_pObjectManager = &world.m_Objects;
    SetObjectUpdateWorld(&world);
    SetOwnCharacterWorld(&world);
    {
        Road road({"--account", "demo:secret1"});
        CTempDir dir(true);
        CUIWndMng root;
        g_pUIWndMng = &root;
        ASSERT_TRUE(road.RunToJoin());
        ASSERT_TRUE(road.RunUntil([&] { return world.m_bPlaced && world.m_Objects.GetPlayerCount() >= 6; }));
        CUIParty& party = root.m_Party;

        // A busy peer refuses first; then every peer accepts half a second after its invitation.
        SendWhisperMsg("Ara", "busy");
        ASSERT_TRUE(road.RunUntil([&] { return road.Logged("SOCIAL whisper Ara busy"); }));
        SendPartyInviteMsg("Ara");
        ASSERT_TRUE(road.RunUntil([&] { return road.Received(TSMSG_PARTY_INVITE_FAIL); }));
        EXPECT_EQ(party.GetMemberCount(), 0);
        for (const char* psz : {"Ara", "Bora", "Cho", "Dana"}) {
            const int nBefore = party.GetMemberCount();
            SendPartyInviteMsg(psz);
            ASSERT_TRUE(road.RunUntil([&] { return party.GetMemberCount() == std::max(nBefore, 1) + 1; })) << psz;
        }
        EXPECT_EQ(party.m_bLeader, 1);
        EXPECT_EQ(party.m_Members.front()->m_bOwn, 1);
        // Each member in view was asked for its hit points once, and the answers are kept.
        ASSERT_TRUE(road.RunUntil([&] {
            for (const PartyMember* p : party.m_Members) {
                const auto* pPlayer = static_cast<const CPlayer*>(world.m_Objects.FindPlayer(int32_t(p->m_dwId)));
                if (!p->m_bOwn && (!pPlayer || pPlayer->m_sPartyHpMax != 100)) return false;
            }
            return true;
        }));
        // A sixth is refused with reason 2: the server keeps parties of five.
        SendPartyInviteMsg("Ara");
        ASSERT_TRUE(road.RunUntil([&] { return Count(road, TSMSG_PARTY_INVITE_FAIL) == 2; }));

        // A friend online and a name that is not.
        root.m_Friend.AddFriend("Bora");
        root.m_Friend.AddFriend("Nobody");
        for (int i : {0, 1}) {
            g_dwFrameTime += 6000;
            std::strcpy(root.m_Friend.m_szPending, root.m_Friend.m_List.m_Entries[size_t(i)].m_szName);
            SendFriendOnlineCheckMsg(root.m_Friend.m_szPending);
            ASSERT_TRUE(road.RunUntil([&] { return root.m_Friend.m_szPending[0] == 0; }));
        }
        EXPECT_EQ(root.m_Friend.m_List.m_Entries[0].m_bOnline, 1);
        EXPECT_EQ(root.m_Friend.m_List.m_Entries[1].m_bOnline, 0);

        // Leaving as leader disbands the party on the server too.
        party.Leave();
        ASSERT_TRUE(road.RunUntil([&] { return road.Received(TSMSG_PARTY_DISBAND); }));
        EXPECT_EQ(party.GetMemberCount(), 0);
        for (const std::string& l : road.server.Lines()) EXPECT_EQ(l.find("BAD"), std::string::npos) << l;
        g_pUIWndMng = nullptr;
    }
    SetObjectUpdateWorld(nullptr);
    SetOwnCharacterWorld(nullptr);
    g_pObjectManager = nullptr;
}

}  // namespace
