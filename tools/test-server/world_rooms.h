#pragma once
// The test server's player rooms, kept in memory for the session: three scripted peers near the
// spawn hold a public chat room "어서 오세요", a private one (password "1234") and a stall of three
// items; joins are answered with their refusals (full, wrong password, gone), says are relayed, a
// peer speaks every 10 s in the room the player is in, and whispers steer the peers: "leave",
// "back" and "close" (to a room's owner), "edit", "away", "price", "remove" and "add" (to the
// stall's owner), "roomfail" (the next own room is refused), "visit" and "buy" (a peer comes into
// the player's chat room, now or when it opens, or buys from its stall). The player's own rooms are permitted, its stall
// edits echoed, and a purchase moves the item and the gold.

#include "tools/test-server/world_items.h"
#include "tools/writers/worldmsg_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTestRoomWorld {
public:
    using SendFn = std::function<void(const std::vector<uint8_t>&)>;

    // The own items and gold are the server's model of the own character's.
    CTestRoomWorld(std::function<void(const std::string&)> log, CTestOwnItems& own) : m_log(std::move(log)), m_Own(own) {}

    // The peers' appearances and their signs for the first bundle.
    void OnJoin(uint32_t dwOwnId, const std::string& ownName, std::vector<worldmsg::Bytes>& subs);
    // True when the request was this world's.
    bool OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send);
    void Tick(uint64_t qwNowMs, const SendFn& send);

    struct Goods {
        uint16_t wCode = 0;
        uint8_t byCount = 1;
        uint32_t dwFlags = 0;
        uint32_t dwPrice = 0;
        uint8_t byInvenPos = 255;
        std::string name;
        bool bTaken = false;
    };
    struct Room {
        uint32_t dwOwner = 0;
        bool bTrade = false, bPrivate = false;
        std::string title, password;
        int nCapacity = 8;
        std::vector<uint32_t> members;  // the owner first
        Goods goods[32];
        bool bEditing = false, bAway = false;
    };

private:
    Room* FindRoom(uint32_t dwOwner);
    Room* PlayerRoom();  // the room the player is in
    std::string NameOf(uint32_t dwId) const;
    worldmsg::Bytes PeerAppear(uint32_t dwId) const;
    void Join(const std::vector<uint8_t>& payload, bool bTrade, const SendFn& send);
    void Leave(uint32_t dwRoom, const SendFn& send);
    void Create(const std::vector<uint8_t>& payload, bool bTrade, const SendFn& send);
    void Buy(const std::vector<uint8_t>& payload, const SendFn& send);
    bool Whisper(const std::vector<uint8_t>& payload, const SendFn& send);
    void Say(const Room& room, uint32_t dwSpeaker, const std::string& text, const SendFn& send);
    void Visit(Room& own, const SendFn& send);
    void Member(const Room& room, uint32_t dwMember, bool bEnter, const SendFn& send);

    std::function<void(const std::string&)> m_log;
    uint32_t m_dwOwnId = 0;
    std::string m_OwnName;
    CTestOwnItems& m_Own;
    std::vector<Room> m_Rooms;
    bool m_bFailNext = false;
    bool m_bVisitNext = false;
    uint64_t m_qwNextSay = 0;
    int m_nSayTurn = 0;
};
