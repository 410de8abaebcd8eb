/*
 * Answers party, trade, friend and whisper requests on behalf of four fixed peers. OnJoin has to
 * run first, since it fills the peer list and sets the own id and the item model that the handlers
 * use. OnRequest deals with whispers, party and friend messages itself and hands the rest to
 * OnTradeRequest. Whatever must happen later is stamped with a due time and carried out by Tick.
 * Tick also sets the clock those stamps are computed from, so a delay counts from the last tick
 * and not from the request's arrival.
 */
#include "tools/test-server/world_social.h"

#include "net/msgcatalogue.h"
#include "tools/test-server/worldbytes.h"
#include "tools/writers/npc_sample.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace worldbytes;

// The body is a single 32-bit value, so the trade messages use it for gold amounts as well as ids.
worldmsg::Bytes IdMessage(int16_t nCode, uint32_t dwId)
{
    worldmsg::Bytes body;
    Put(body, dwId, 4);
    return worldmsg::Payload(nCode, 0, body);
}

constexpr uint64_t ACCEPT_DELAY_MS = 500;
// m_Party lists the player too, so five leaves room for all four peers.
constexpr size_t PARTY_MAX = 5;

}  // namespace

void CTestSocialWorld::OnJoin(uint32_t dwOwnId, int nOwnX, int nOwnY, CTestNpcWorld* pItems,
                              std::vector<worldmsg::Bytes>& subs)
{
    m_dwOwnId = dwOwnId;
    m_pItems = pItems;
    // A new join drops a trade, party or acceptance still pending; otherwise Tick would go on with
    // it in the new session.
    m_Trade = Trade{};
    m_Party.clear();
    m_Accepts.clear();
    // Each peer takes the cell one step away along an axis. Refilling the list also sets the
    // refusal counters back to 0 and invalidates Peer pointers taken earlier.
    m_Peers = {{9401, "Ara", nOwnX - 1, nOwnY, 0, 1, 28},
               {9402, "Bora", nOwnX + 1, nOwnY, 1, 0, 35},
               {9403, "Cho", nOwnX, nOwnY - 1, 2, 1, 12},
               {9404, "Dana", nOwnX, nOwnY + 1, 1, 1, 60}};
    for (const Peer& p : m_Peers) {
        worldmsg::PlayerLook look;
        look.name = p.name;
        look.cls = p.byClass;
        look.kind = p.bySex;
        subs.push_back(worldmsg::UserAppear(p.dwId, p.x, p.y, look));
    }
}

// Null for an id that is no peer's. The pointer leads into m_Peers and must not be kept across a
// refill of that list.
CTestSocialWorld::Peer* CTestSocialWorld::FindPeer(uint32_t dwId)
{
    auto it = std::find_if(m_Peers.begin(), m_Peers.end(), [&](const Peer& p) { return p.dwId == dwId; });
    return it == m_Peers.end() ? nullptr : &*it;
}

// The match is exact, including case; the empty name that NameAt returns for a short payload finds
// no peer.
CTestSocialWorld::Peer* CTestSocialWorld::FindPeerByName(const std::string& name)
{
    auto it = std::find_if(m_Peers.begin(), m_Peers.end(), [&](const Peer& p) { return p.name == name; });
    return it == m_Peers.end() ? nullptr : &*it;
}

bool CTestSocialWorld::InParty(uint32_t dwId) const
{
    return std::find(m_Party.begin(), m_Party.end(), dwId) != m_Party.end();
}

worldmsg::Bytes CTestSocialWorld::Record(const Peer& peer, bool bLeader) const
{
    worldmsg::Bytes b;
    PutName(b, peer.name, 20);
    Put(b, peer.dwId, 4);
    // Level fills the bits from 0, class those from 12, sex is bit 16 and leader bit 17. Ara
    // (level 28, class 0, sex 1) as leader gives 28 + 65536 + 131072 = 196636.
    Put(b, uint32_t(peer.byLevel) | uint32_t(peer.byClass) << 12 | uint32_t(peer.bySex) << 16 | uint32_t(bLeader) << 17, 4);
    return b;
}

// On false nothing has been sent or changed, so the caller can offer the same whisper to another
// handler.
bool CTestSocialWorld::Whisper(const std::vector<uint8_t>& payload, const SendFn& send)
{
    Peer* pPeer = FindPeerByName(NameAt(payload, 8, 20));
    if (!pPeer) return false;
    const std::string text = WhisperText(payload);
    std::string answer = "ok";
    if (text == "party") {
        // Only the invitation goes out here; m_Party stays empty until the client's
        // TSMSG_PARTY_INVITE_ACCEPT arrives.
        if (m_Party.empty()) {
            worldmsg::Bytes body;
            PutName(body, pPeer->name, 20);
            Put(body, pPeer->dwId, 4);
            send(worldmsg::Payload(TSMSG_PARTY_INVITE, 0, body));
        } else {
            answer = "you are in a party";
        }
    } else if (text == "busy") {
        // Set and not added up, so saying "busy" twice still yields one refusal.
        pPeer->nBusyAnswers = 1;
    } else if (text == "leave") {
        if (InParty(pPeer->dwId)) {
            m_Party.erase(std::find(m_Party.begin(), m_Party.end(), pPeer->dwId));
            send(IdMessage(TSMSG_PARTY_LEAVERS, pPeer->dwId));
            // One member alone is no party. Clearing the list keeps "empty means no party" true,
            // which the "party" whisper and the accept handler test.
            if (m_Party.size() <= 1) m_Party.clear();
        } else {
            answer = "not in your party";
        }
    } else if (text == "trade") {
        worldmsg::Bytes body;
        PutName(body, pPeer->name, 20);
        Put(body, pPeer->dwId, 4);
        // The trade itself opens only when the client answers with TSMSG_TRADE_ACCEPT.
        send(worldmsg::Payload(TSMSG_TRADE_REQUEST, 0, body));
    } else if (text == "full") {
        // Kept until the next OpenTrade, which moves it into that trade; one already open is not
        // affected.
        m_bNextFull = true;
    } else {
        return false;
    }
    send(WhisperFrom(pPeer->name, answer));
    m_log("SOCIAL whisper " + pPeer->name + " " + text);
    return true;
}

bool CTestSocialWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    switch (nCode) {
    case TSMSG_WHISPER: return Whisper(payload, send);
    case TSMSG_REQUEST_PARTY_INVITE: {
        Peer* pPeer = FindPeerByName(NameAt(payload, 8, 20));
        // A name that is no peer's still counts as handled, but gets no reply.
        if (!pPeer) return true;
        worldmsg::Bytes fail;
        PutName(fail, pPeer->name, 20);
        Put(fail, 0, 4);
        if (pPeer->nBusyAnswers > 0) {
            static const uint8_t kReasons[] = {0, 1, 3};
            // The counter belongs to the peer and outlives each "busy", so successive refusals
            // give 0, 1, 3, then 0 again. Reason 2 is the one sent below for a full party or a
            // present member.
            fail.push_back(kReasons[pPeer->nNextRefusal++ % 3]);
            --pPeer->nBusyAnswers;
            send(worldmsg::Payload(TSMSG_PARTY_INVITE_FAIL, 0, fail));
        } else if (m_Party.size() >= PARTY_MAX || InParty(pPeer->dwId)) {
            fail.push_back(2);
            send(worldmsg::Payload(TSMSG_PARTY_INVITE_FAIL, 0, fail));
        } else {
            // The party is unchanged until Tick finds the entry due: with the clock at 10000 the
            // peer joins at the first tick from 10500 on.
            m_Accepts.push_back({m_qwNow + ACCEPT_DELAY_MS, pPeer->dwId});
        }
        m_log("SOCIAL invite " + pPeer->name);
        return true;
    }
    case TSMSG_PARTY_INVITE_ACCEPT: {
        Peer* pPeer = FindPeer(LE(payload, 8, 4));
        if (!pPeer || !m_Party.empty()) return true;
        // The first id is the leader, so here the peer leads and the player follows.
        m_Party = {pPeer->dwId, m_dwOwnId};
        worldmsg::Bytes body{uint8_t(1 << 4)};
        // Only the peer's record is sent, flagged as leader; the player's own is left out.
        const worldmsg::Bytes record = Record(*pPeer, true);
        body.insert(body.end(), record.begin(), record.end());
        send(worldmsg::Payload(TSMSG_PARTY_INFO, 0, body));
        m_log("SOCIAL joined the party of " + pPeer->name);
        return true;
    }
    case TSMSG_PARTY_INVITE_REFUSE: return true;
    case TSMSG_REQUEST_MEMBER_HP: {
        const uint32_t dwId = LE(payload, 8, 4);
        if (!FindPeer(dwId)) return true;
        worldmsg::Bytes body;
        Put(body, dwId, 4);
        // The value depends on the id alone, so it stays constant and differs per peer: 9401 % 5
        // is 1 and gives 52, 9404 gives 88, each beside a fixed 100.
        Put(body, uint32_t(40 + (dwId % 5) * 12), 2);
        Put(body, 100, 2);
        send(worldmsg::Payload(TSMSG_MEMBER_HP, 0, body));
        return true;
    }
    case TSMSG_PARTY_KICK: {
        const uint32_t dwId = LE(payload, 8, 4);
        // Guards the erase below, which would be undefined for an id that find does not locate.
        if (!InParty(dwId)) return true;
        m_Party.erase(std::find(m_Party.begin(), m_Party.end(), dwId));
        send(IdMessage(TSMSG_PARTY_KICK, dwId));
        if (m_Party.size() <= 1) m_Party.clear();
        return true;
    }
    case TSMSG_PARTY_LEAVE:
        m_Party.clear();  // the scripted peers do not keep a party among themselves
        send(IdMessage(TSMSG_PARTY_LEAVERS, m_dwOwnId));
        return true;
    case TSMSG_PARTY_DISBAND:
        m_Party.clear();
        send(worldmsg::Payload(TSMSG_PARTY_DISBAND, 0, {}));
        return true;
    case TSMSG_PARTY_CHAT: {
        // The first peer of the party answers.
        auto it = std::find_if(m_Party.begin(), m_Party.end(), [&](uint32_t id) { return FindPeer(id) != nullptr; });
        // The player's own id is skipped because FindPeer does not know it; with no peer in the
        // party the line stays unanswered.
        if (it == m_Party.end()) return true;
        const std::string line = "[" + FindPeer(*it)->name + "] ok!";
        // The count includes the closing NUL: "[Ara] ok!" has 9 characters and is counted as 10.
        // WhisperFrom counts without it.
        worldmsg::Bytes body{uint8_t(line.size() + 1)};
        body.insert(body.end(), line.begin(), line.end());
        body.push_back(0);
        send(worldmsg::Payload(TSMSG_PARTY_CHAT, *it, body));
        return true;
    }
    case TSMSG_FRIEND_ONLINE_CHECK: {
        worldmsg::Bytes body;
        Put(body, FindPeerByName(NameAt(payload, 8, 20)) ? 1 : 0, 4);
        send(worldmsg::Payload(TSMSG_FRIEND_ONLINE_RESULT, 0, body));
        return true;
    }
    default: return OnTradeRequest(nCode, payload, send);
    }
}

// Replaces any trade still open. dwPeer must be a known peer, because the log line dereferences
// the lookup unchecked; the caller tests that first.
void CTestSocialWorld::OpenTrade(uint32_t dwPeer, const SendFn& send)
{
    m_Trade = Trade{};
    m_Trade.dwPeer = dwPeer;
    m_Trade.qwOfferAt = m_qwNow + 1000;
    m_Trade.bFull = m_bNextFull;
    m_bNextFull = false;
    send(IdMessage(TSMSG_TRADE_ACCEPT, dwPeer));
    m_log("SOCIAL trade with " + FindPeer(dwPeer)->name);
}

// A nonzero m_Trade.dwPeer means a trade is open, and steps arriving without one are dropped
// silently. The order is opening, the peer's offer from Tick, the player's registrations and
// confirmation, the peer's approval from Tick, then the placement.
bool CTestSocialWorld::OnTradeRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    switch (nCode) {
    case TSMSG_REQUEST_TRADE:
    case TSMSG_TRADE_ACCEPT:
        // The player's own request and its yes to a peer's request lead to the same opening,
        // without a further question.
        if (FindPeer(LE(payload, 8, 4))) OpenTrade(LE(payload, 8, 4), send);
        return true;
    case TSMSG_TRADE_REFUSE:
    case TSMSG_TRADE_CANCEL:
        if (m_Trade.dwPeer) m_log("SOCIAL trade called off");
        m_Trade = Trade{};
        return true;
    case TSMSG_TRADE_ITEM_REGISTER: {
        const int nIndex = int(LE(payload, 8, 1)), nCell = int(LE(payload, 9, 1));
        // An index the server's inventory does not hold gets no permit and is not registered.
        if (!m_Trade.dwPeer || !m_pItems || !m_pItems->m_Inventory.count(nIndex)) return true;
        m_Trade.own.push_back({nCell, nIndex});
        send(worldmsg::Payload(TSMSG_PERMIT_TRADE_ITEM_REGISTER, 0, {uint8_t(nIndex)}));
        return true;
    }
    case TSMSG_TRADE_GOLD_REGISTER: {
        if (!m_Trade.dwPeer || !m_pItems) return true;
        // The reply carries the capped amount: asking for 5000 while holding 1200 registers and
        // permits 1200.
        m_Trade.dwOwnGold = std::min(LE(payload, 8, 4), m_pItems->m_dwGold);
        send(IdMessage(TSMSG_PERMIT_TRADE_GOLD_REGISTER, m_Trade.dwOwnGold));
        return true;
    }
    case TSMSG_TRADE_CONFIRM:
        // Confirming again before the approval moves it back to a second from the current tick.
        if (m_Trade.dwPeer && LE(payload, 8, 1) == 1) m_Trade.qwApproveAt = m_qwNow + 1000;
        return true;
    case TSMSG_TRADE_ITEM_PLACEMENT: {
        if (!m_Trade.dwPeer || LE(payload, 8, 4) != 1 || !m_pItems) return true;
        const int n = int(LE(payload, 12, 1));
        // The given items go first, so that a received one may land in a slot just freed; the
        // other way round this erase would remove it again.
        for (const auto& registered : m_Trade.own) m_pItems->m_Inventory.erase(registered.second);
        // The target slots are single bytes two apart: for n = 2 they are read at 14 and 16.
        for (int i = 0; i < n; ++i) m_pItems->m_Inventory[int(LE(payload, 14 + 2 * size_t(i), 1))] = m_Trade.offer;
        // For example 5000 held, 1000 received and 200 given leave 5800.
        m_pItems->m_dwGold = m_pItems->m_dwGold + m_Trade.dwPeerGold - m_Trade.dwOwnGold;
        send(worldmsg::Payload(TSMSG_TRADE_COMPLETE, 0, {}));
        m_log("SOCIAL trade complete");
        // Closes the trade, so a repeated placement is ignored.
        m_Trade = Trade{};
        return true;
    }
    default: return false;
    }
}

void CTestSocialWorld::Tick(uint64_t qwNowMs, const SendFn& send)
{
    // Set before anything else, since requests handled until the next tick compute their due times
    // from it.
    m_qwNow = qwNowMs;
    if (m_Trade.dwPeer && m_Trade.qwOfferAt && qwNowMs >= m_Trade.qwOfferAt) {
        // Zero marks the offer as made, so it goes out once per trade.
        m_Trade.qwOfferAt = 0;
        worldmsg::Bytes body;
        // The counter runs on across trades, which makes the two kinds alternate. Each has its own
        // message: the weapon's carries flags, the stack's a count.
        if (m_nOffers++ % 2 == 0) {
            m_Trade.offer = {uint16_t((npcsample::FIRST_WEAPON + 1) << 6), 1, 1 | (3u << 1)};
            Put(body, m_Trade.offer.wCode, 2);
            Put(body, m_Trade.offer.dwFlags, 4);
            send(worldmsg::Payload(TSMSG_TRADE_ITEM_REGISTERED_EX, 0, body));
        } else {
            m_Trade.offer = {uint16_t((npcsample::LIFE_MATERIAL << 6) | 3), 4, 0};
            Put(body, m_Trade.offer.wCode, 2);
            body.push_back(m_Trade.offer.byCount);
            send(worldmsg::Payload(TSMSG_TRADE_ITEM_REGISTERED, 0, body));
        }
        m_Trade.dwPeerGold = 1000;
        send(IdMessage(TSMSG_TRADE_GOLD_REGISTER, m_Trade.dwPeerGold));
    }
    if (m_Trade.dwPeer && m_Trade.qwApproveAt && qwNowMs >= m_Trade.qwApproveAt) {
        m_Trade.qwApproveAt = 0;
        send(worldmsg::Payload(TSMSG_TRADE_CONFIRM, 0, {1}));
        if (m_Trade.bFull) {
            send(worldmsg::Payload(TSMSG_TRADE_FAIL_INVEN_FULL, 0, {}));
            // The trade stays open after the refusal, so confirming once more leads to the request
            // for a placement.
            m_Trade.bFull = false;
        } else {
            send(worldmsg::Payload(TSMSG_TRADE_ITEMS_ARRIVE, 0, {}));
        }
    }
    for (auto it = m_Accepts.begin(); it != m_Accepts.end();) {
        if (it->qwAt > qwNowMs) {
            ++it;
            continue;
        }
        const Peer* pPeer = FindPeer(it->dwPeer);
        // Taken out before the checks, so a dropped acceptance is not tried again. erase returns
        // the next entry, hence no increment on this path.
        it = m_Accepts.erase(it);
        // Tested again because the party may have changed during the delay: two quick invitations
        // to one peer would otherwise add it twice.
        if (!pPeer || m_Party.size() >= PARTY_MAX || InParty(pPeer->dwId)) continue;
        // With no party yet the player founds it and, being first, leads it.
        if (m_Party.empty()) m_Party = {m_dwOwnId};
        m_Party.push_back(pPeer->dwId);
        worldmsg::Bytes body(4, 0);
        const worldmsg::Bytes record = Record(*pPeer, false);
        body.insert(body.end(), record.begin(), record.end());
        send(worldmsg::Payload(TSMSG_PARTY_JOIN, 0, body));
        m_log("SOCIAL " + pPeer->name + " joined");
    }
}
