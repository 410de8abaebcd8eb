#pragma once
// The test server's guilds, kept for the run: the player founds one with the four social peers
// (a party of five led by the player), asks for its information and member list, invites, kicks
// and re-ranks peers, writes notices and the slogan (sent back), donates, ranks up and dissolves;
// guild chat comes back with the speaker's name. A guild named "Sample" exists already, so that
// name is refused. Whispers to anyone but "Echo": "guild" has Sample's master invite the player,
// "expire" dissolves the player's guild while it has fewer than ten members, "support" pays the
// master of a guild 50,000 gold. A peer that was whispered "busy" cannot take an invitation.

#include "tools/test-server/world_social.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

class CTestGuildWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    CTestGuildWorld(std::function<void(const std::string&)> log, CTestSocialWorld& social)
        : m_log(std::move(log)), m_Social(social)
    {
    }

    void OnJoin(uint32_t dwOwnId, const std::string& ownName);
    // True when the request was this world's.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);

    struct Member {
        std::string name;
        uint32_t dwId;
        uint8_t byLevel, byClass, byRole;
    };
    struct Guild {
        std::string name, greeting, notice, officerNotice, slogan;
        uint8_t abyTown[2] = {};
        uint8_t byEmblemA = 0, byEmblemB = 0, byRank = 0;
        uint32_t dwPoints = 0, dwGold = 0;
        std::vector<Member> members;
    };
    Guild* m_pGuild = nullptr;  // the player's
    std::list<Guild> m_Guilds;  // a guild dissolved leaves the others where they are

private:
    bool Whisper(const std::vector<uint8_t>& payload, const SendFn& send);
    void Dissolve(int nCause, const SendFn& send);
    void SendOwnBlock(const SendFn& send);
    void SendMemberEvent(const Member& member, int nEvent, int nValue, const SendFn& send);
    void SendInfo(int nKind, const SendFn& send);
    Member* FindMember(const std::string& name);

    std::function<void(const std::string&)> m_log;
    CTestSocialWorld& m_Social;
    uint32_t m_dwOwnId = 0;
    std::string m_OwnName;
};
