#pragma once
// The test server's social peers: four scripted players beside the own character's spawn that
// answer what a person would. They accept party invitations after 500 ms (one party of at most
// five), answer member hit points, reply to party chat and leave or disband on request; whispers
// to a peer are commands answered by a whisper back ("party": the peer invites the player, "busy":
// its next answer (to a party or a guild invitation) refuses, with reasons 0, 1 and 3 in turn, "leave": it leaves the party, "trade":
// it asks for a trade, "full": its side reports a full inventory at the next completion); a friend's
// online check answers 1 for the peers' names. A trade partner puts up one item (an upgraded
// weapon and a stack in turn) and 1000 gold a second after the trade opens, approves a second
// after the player approves, then asks where the items go and completes on a placement; the own
// registrations are permitted for what the server's copy of the inventory holds, which the
// completion changes.

#include "tools/test-server/world_npc.h"
#include "tools/writers/worldmsg_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTestSocialWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    explicit CTestSocialWorld(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

    // The peers appear around the own character's cell.
    void OnJoin(uint32_t dwOwnId, int nOwnX, int nOwnY, CTestNpcWorld* pItems, std::vector<worldmsg::Bytes>& subs);
    // True when the request was this world's.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    void Tick(uint64_t qwNowMs, const SendFn& send);
    // The server's copy of the own gold and items; null before a join.
    CTestNpcWorld* Items() const { return m_pItems; }

    struct Peer {
        uint32_t dwId;
        std::string name;
        int x, y;
        uint8_t byClass, bySex, byLevel;
        int nBusyAnswers = 0;  // refusals still to give
        int nNextRefusal = 0;
    };
    Peer* FindPeerByName(const std::string& name);
    std::vector<Peer> m_Peers;
    std::vector<uint32_t> m_Party;  // member ids, the leader first; empty: no party

private:
    struct Due {
        uint64_t qwAt;
        uint32_t dwPeer;
    };
    struct Trade {
        uint32_t dwPeer = 0;
        uint64_t qwOfferAt = 0, qwApproveAt = 0;
        std::vector<std::pair<int, int>> own;  // (cell, inventory index) registered
        uint32_t dwOwnGold = 0, dwPeerGold = 0;
        CTestNpcWorld::Slot offer{};
        bool bFull = false;
    };
    bool OnTradeRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    void OpenTrade(uint32_t dwPeer, const SendFn& send);
    Peer* FindPeer(uint32_t dwId);
    bool InParty(uint32_t dwId) const;
    // False for words that are not the peers' own.
    bool Whisper(const std::vector<uint8_t>& payload, const SendFn& send);
    worldmsg::Bytes Record(const Peer& peer, bool bLeader) const;

    std::function<void(const std::string&)> m_log;
    uint32_t m_dwOwnId = 0;
    uint64_t m_qwNow = 0;
    std::vector<Due> m_Accepts;
    CTestNpcWorld* m_pItems = nullptr;
    Trade m_Trade;
    int m_nOffers = 0;
    bool m_bNextFull = false;
};
