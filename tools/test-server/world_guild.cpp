/*
 * Keeps a list of guilds in memory and answers the client's guild frames by changing that list and
 * sending the result back. m_pGuild points to the list element the player belongs to, or is null;
 * the helpers that send or dissolve need it set, and OnRequest splits its cases by it. OnJoin must
 * run first, since it puts Sample at the front, where Whisper looks for it. Founding and inviting
 * draw on the social world's party and peers, and gold is taken from and paid to the NPC world
 * reached through it.
 */
#include "tools/test-server/world_guild.h"

#include "net/msgcatalogue.h"
#include "tools/test-server/worldbytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using namespace worldbytes;

// Indexed by the present rank: going from 1 to 2 takes 10,000 points and 50,000,000 gold, while
// rank 0 needs nothing. The last entry is not read, as rank-up stops at 4.
constexpr uint32_t POINTS_PER_RANK[5] = {0, 10000, 30000, 100000, 0};
constexpr uint32_t GOLD_PER_RANK[5] = {0, 50000000, 150000000, 500000000, 0};
constexpr uint32_t FOUNDATION_GOLD = 10000000;
constexpr uint32_t SUPPORT_GOLD = 50000;
constexpr size_t GUILD_LEAST_MEMBERS = 10;
constexpr uint8_t ROLE_NEWCOMER = 4;

// Sample's members; its master invites the player.
const CTestGuildWorld::Member SAMPLE_MEMBERS[] = {{"Sammy", 9501, 55, 0, 0}, {"Sora", 9502, 40, 1, 1}, {"Taeho", 9503, 33, 2, 3}};

}  // namespace

void CTestGuildWorld::OnJoin(uint32_t dwOwnId, const std::string& ownName)
{
    m_dwOwnId = dwOwnId;
    m_OwnName = ownName;
    // The pointer is dropped before the list it points into is cleared. Sample then goes in first
    // and later guilds are added behind it, so front() stays Sample.
    m_pGuild = nullptr;
    m_Guilds.clear();
    Guild sample;
    sample.name = "Sample";
    sample.byRank = 1;
    sample.abyTown[1] = 7;
    // Two numbers share each byte: 3 above five bits holding 12 makes 108, and 9 above three bits
    // holding 5 makes 77.
    sample.byEmblemA = 3 * 32 + 12;
    sample.byEmblemB = 5 + 9 * 8;
    sample.notice = "Welcome to Sample.";
    sample.members.assign(std::begin(SAMPLE_MEMBERS), std::end(SAMPLE_MEMBERS));
    m_Guilds.push_back(sample);
}

void CTestGuildWorld::SendOwnBlock(const SendFn& send)
{
    const Guild& g = *m_pGuild;
    const Member* pOwn = FindMember(m_OwnName);
    worldmsg::Bytes block;
    PutName(block, g.name, 21);
    for (uint8_t v : {g.abyTown[0], g.abyTown[1], g.byEmblemA, g.byEmblemB, pOwn ? pOwn->byRole : uint8_t(0), g.byRank})
        Put(block, v, 1);
    send(worldmsg::Payload(TSMSG_OWN_GUILD_INFO, 0, block));
}

void CTestGuildWorld::Dissolve(int nCause, const SendFn& send)
{
    worldmsg::Bytes b;
    PutName(b, m_pGuild->name, 21);
    Put(b, uint32_t(nCause), 1);
    send(worldmsg::Payload(TSMSG_GUILD_DISSOLVE, 0, b));
    m_log("GUILD dissolved " + m_pGuild->name + (nCause ? " (too few members)" : ""));
    // Sample stays for the next invitation; a guild of the player's own goes.
    if (m_pGuild->name == "Sample") {
        // Undoes joins and kicks, so the next invitation meets the same three members.
        m_pGuild->members.assign(std::begin(SAMPLE_MEMBERS), std::end(SAMPLE_MEMBERS));
    } else {
        // Compared by address; the list keeps its other elements in place, so only pointers and
        // references to this guild become invalid.
        m_Guilds.remove_if([&](const Guild& g) { return &g == m_pGuild; });
    }
    m_pGuild = nullptr;
}

bool CTestGuildWorld::Whisper(const std::vector<uint8_t>& payload, const SendFn& send)
{
    const std::string to = NameAt(payload, 8, 20), words = WhisperText(payload);
    std::string answer;
    if (words == "guild") {
        if (m_pGuild) {
            answer = "you are in a guild already";
        } else {
            const Guild& sample = m_Guilds.front();
            worldmsg::Bytes b;
            Put(b, sample.members.front().dwId, 4);
            Put(b, 0, 4);
            PutName(b, sample.name, 21);  // the arrival line names the guild
            PutName(b, sample.name, 21);
            send(worldmsg::Payload(TSMSG_GUILD_JOIN_REQUEST, 0, b));
            answer = "Sample invites you";
        }
    } else if (words == "expire") {
        if (!m_pGuild) {
            answer = "you are in no guild";
        } else if (m_pGuild->members.size() >= GUILD_LEAST_MEMBERS) {
            answer = "the guild has enough members";
        } else {
            // A newly founded guild of five, or Sample with the player as fourth member, is below
            // ten and ends here with cause 1.
            Dissolve(1, send);
            answer = "the guild expired";
        }
    } else if (words == "support") {
        CTestNpcWorld* pItems = m_Social.Items();
        const Member* pOwn = FindMember(m_OwnName);
        if (!pOwn || pOwn->byRole != 0 || !pItems) {
            answer = "only a guild master gets support";
        } else {
            // The message carries the new total, not the payment: 10,000,000 becomes 10,050,000.
            pItems->m_dwGold += SUPPORT_GOLD;
            worldmsg::Bytes b;
            Put(b, pItems->m_dwGold, 4);
            send(worldmsg::Payload(TSMSG_GUILD_SUPPORT_MONEY, 0, b));
            answer = "support paid";
        }
    } else {
        return false;
    }
    send(WhisperFrom(to, answer));
    m_log("GUILD whisper " + words);
    return true;
}

// The result points into the members vector, so it must not be used after a member is added or
// removed. Null means no guild or no such name.
CTestGuildWorld::Member* CTestGuildWorld::FindMember(const std::string& name)
{
    if (!m_pGuild) return nullptr;
    auto it = std::find_if(m_pGuild->members.begin(), m_pGuild->members.end(), [&](const Member& m) { return m.name == name; });
    return it == m_pGuild->members.end() ? nullptr : &*it;
}

// Event codes used here are 0 joined, 1 left, 2 kicked, 3 new role and 4 new guild rank; nValue
// carries the role or rank for the last two and is 0 otherwise.
void CTestGuildWorld::SendMemberEvent(const Member& member, int nEvent, int nValue, const SendFn& send)
{
    worldmsg::Bytes b;
    PutName(b, member.name, 21);
    PutName(b, m_pGuild->name, 21);
    Put(b, member.dwId, 4);
    Put(b, uint32_t(nEvent), 1);
    Put(b, uint32_t(nValue), 1);
    send(worldmsg::Payload(TSMSG_GUILD_MEMBER_EVENT, 0, b));
}

void CTestGuildWorld::SendInfo(int nKind, const SendFn& send)
{
    const Guild& g = *m_pGuild;
    auto status = [&] {
        worldmsg::Bytes b;
        Put(b, g.byRank, 1);
        Put(b, uint32_t(g.members.size()), 1);
        Put(b, g.dwPoints, 4);
        send(worldmsg::Payload(TSMSG_GUILD_STATUS, 0, b));
    };
    auto funds = [&] {
        worldmsg::Bytes b;
        Put(b, g.dwPoints, 4);
        Put(b, g.dwGold, 4);
        send(worldmsg::Payload(TSMSG_GUILD_FUNDS, 0, b));
    };
    if (nKind == 0) {
        SendOwnBlock(send);
        status();
        funds();
        worldmsg::Bytes n;
        PutName(n, g.name, 21);
        PutName(n, g.notice, 101);
        PutName(n, g.officerNotice, 101);
        PutName(n, g.slogan, 61);
        send(worldmsg::Payload(TSMSG_GUILD_NOTICE_ARRIVED, 0, n));
    } else if (nKind == 1) {
        // The status resets the member list, so the list comes after it.
        status();
        worldmsg::Bytes b;
        // One count byte, then 23 bytes a member, so three members make 70.
        Put(b, uint32_t(g.members.size()), 1);
        for (const Member& m : g.members) {
            PutName(b, m.name, 21);  // twenty bytes of name, then the three member bytes
            b.pop_back();
            Put(b, m.byLevel, 1);
            Put(b, m.byClass, 1);
            Put(b, m.byRole, 1);
        }
        send(worldmsg::Payload(TSMSG_GUILD_MEMBER_LIST, 0, b));
    } else {
        status();
        funds();
    }
}

// Whispers, applications, invitation answers and foundings work without a guild and come first;
// the rest needs m_pGuild and gives false without it. True also covers requests that are dropped
// without a reply.
bool CTestGuildWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    switch (nCode) {
    case TSMSG_WHISPER: return Whisper(payload, send);
    case TSMSG_GUILD_APPLY: {
        const std::string name = NameAt(payload, 37, 21);
        auto it = std::find_if(m_Guilds.begin(), m_Guilds.end(), [&](const Guild& g) { return g.name == name; });
        if (it == m_Guilds.end() || m_pGuild) return true;
        m_pGuild = &*it;
        m_pGuild->members.push_back({m_OwnName, m_dwOwnId, 45, 0, ROLE_NEWCOMER});
        SendMemberEvent(m_pGuild->members.back(), 0, 0, send);
        SendOwnBlock(send);
        m_log("GUILD applied to " + name);
        return true;
    }
    case TSMSG_GUILD_JOIN_ANSWER:
        m_log("GUILD invitation answered " + std::to_string(LE(payload, 12, 1)));
        return true;
    case TSMSG_GUILD_CREATE: {
        const std::string name = NameAt(payload, 8, 21);
        const bool bTaken = std::any_of(m_Guilds.begin(), m_Guilds.end(), [&](const Guild& g) { return g.name == name; });
        if (bTaken || m_pGuild) {
            worldmsg::Bytes b;
            Put(b, 503, 2);
            send(worldmsg::Payload(TSMSG_RESULT_CODE, 0, b));
            m_log("GUILD refused " + name);
            return true;
        }
        if (m_Social.m_Party.size() != 5 || m_Social.m_Party.front() != m_dwOwnId) {
            m_log("GUILD refused " + name + " (not the leader of five)");
            return true;
        }
        Guild g;
        g.name = name;
        // A frame that ends early gives 0 for each missing byte instead of a read past its end.
        g.abyTown[0] = payload.size() > 29 ? payload[29] : 0;
        g.abyTown[1] = payload.size() > 30 ? payload[30] : 0;
        g.byEmblemA = payload.size() > 31 ? payload[31] : 0;
        g.byEmblemB = payload.size() > 32 ? payload[32] : 0;
        g.greeting = NameAt(payload, 53, 101);
        // The founder goes in first with role 0, the role the support whisper asks for, and
        // rank-up later names the first member in its event.
        g.members.push_back({m_OwnName, m_dwOwnId, 50, 0, 0});
        for (const CTestSocialWorld::Peer& p : m_Social.m_Peers)
            g.members.push_back({p.name, p.dwId, p.byLevel, p.byClass, ROLE_NEWCOMER});
        m_Guilds.push_back(g);
        // The list stored a copy, so the pointer must go to that and not to the local g, which
        // ends with this case.
        m_pGuild = &m_Guilds.back();
        // Gold is unsigned, so the charge is capped at what is there: 20,000,000 leaves
        // 10,000,000, and 4,000,000 leaves 0 rather than wrapping.
        if (CTestNpcWorld* pItems = m_Social.Items()) pItems->m_dwGold -= std::min(pItems->m_dwGold, FOUNDATION_GOLD);
        worldmsg::Bytes b;
        PutName(b, g.name, 21);
        for (uint8_t v : {g.abyTown[0], g.abyTown[1], g.byEmblemA, g.byEmblemB, uint8_t(0), uint8_t(0)}) Put(b, v, 1);
        send(worldmsg::Payload(TSMSG_TEMP_GUILD_CREATED, 0, b));
        worldmsg::Bytes greeting;
        PutName(greeting, g.name, 21);
        PutName(greeting, m_OwnName, 21);
        PutName(greeting, g.greeting, 101);
        send(worldmsg::Payload(TSMSG_GUILD_GREETING, 0, greeting));
        m_log("GUILD created " + name);
        return true;
    }
    default: break;
    }
    if (!m_pGuild) return false;
    // g must not be used after Dissolve, which may erase the guild it refers to; that case
    // therefore returns at once.
    Guild& g = *m_pGuild;
    switch (nCode) {
    case TSMSG_REQUEST_GUILD_INFO:
        SendInfo(int(LE(payload, 29, 1)), send);
        return true;
    case TSMSG_GUILD_NOTICE: {
        const std::string text = NameAt(payload, 29, 101);
        // The text field fills 29 to 129, so the kind follows at 130: 0 picks the notice, other
        // values the officers' one.
        const int nKind = int(LE(payload, 130, 1));
        (nKind ? g.officerNotice : g.notice) = text;
        // The request's body goes back unchanged; its 8 header bytes are left out because Payload
        // is given the body alone.
        send(worldmsg::Payload(TSMSG_GUILD_NOTICE, 0, std::vector<uint8_t>(payload.begin() + 8, payload.end())));
        m_log("GUILD notice " + std::to_string(nKind));
        return true;
    }
    case TSMSG_GUILD_SLOGAN:
        g.slogan = NameAt(payload, 29, 61);
        send(worldmsg::Payload(TSMSG_GUILD_SLOGAN, 0, std::vector<uint8_t>(payload.begin() + 8, payload.end())));
        m_log("GUILD slogan");
        return true;
    case TSMSG_GUILD_DONATION: {
        const uint32_t dwAmount = LE(payload, 29, 4);
        if (LE(payload, 33, 1) == 0) g.dwPoints += dwAmount;
        else g.dwGold += dwAmount;
        send(worldmsg::Payload(TSMSG_GUILD_DONATION, 0, std::vector<uint8_t>(payload.begin() + 8, payload.end())));
        m_log("GUILD donation " + std::to_string(dwAmount));
        return true;
    }
    case TSMSG_GUILD_JOIN_REQUEST: {
        const std::string target = NameAt(payload, 16, 21);
        CTestSocialWorld::Peer* pPeer = m_Social.FindPeerByName(target);
        if (!pPeer || FindMember(target)) return true;
        // Each busy answer uses up one count, so a peer with a count of 1 declines once and joins
        // at the next invitation.
        if (pPeer->nBusyAnswers > 0) {
            --pPeer->nBusyAnswers;
            worldmsg::Bytes b(4, 0);
            Put(b, 0, 1);
            PutName(b, pPeer->name, 21);
            send(worldmsg::Payload(TSMSG_GUILD_JOIN_ANSWER, 0, b));
            m_log("GUILD busy " + target);
            return true;
        }
        g.members.push_back({pPeer->name, pPeer->dwId, pPeer->byLevel, pPeer->byClass, ROLE_NEWCOMER});
        SendMemberEvent(g.members.back(), 0, 0, send);
        m_log("GUILD joined " + target);
        return true;
    }
    case TSMSG_GUILD_KICK:
    case TSMSG_GUILD_LEAVE: {
        const bool bKick = nCode == TSMSG_GUILD_KICK;
        const std::string name = NameAt(payload, bKick ? 16 : 12, 21);
        Member* pMember = FindMember(name);
        if (!pMember) return true;
        // Copied because the erase destroys the entry, while the code below still needs its name
        // and id.
        const Member gone = *pMember;
        g.members.erase(g.members.begin() + (pMember - g.members.data()));
        if (gone.dwId == m_dwOwnId) {
            worldmsg::Bytes b(25, 0);  // the guild name stands at 33
            PutName(b, g.name, 21);
            send(worldmsg::Payload(TSMSG_GUILD_LEAVE, 0, b));
            // Only the link is cut: the guild stays in the list, so its name is still taken and
            // can be applied to again.
            m_pGuild = nullptr;
        } else {
            SendMemberEvent(gone, bKick ? 2 : 1, 0, send);
        }
        m_log(std::string("GUILD ") + (bKick ? "kicked " : "left ") + name);
        return true;
    }
    case TSMSG_GUILD_CHANGE_RANK: {
        const std::string name = NameAt(payload, 12, 20);
        if (Member* pMember = FindMember(name)) {
            pMember->byRole = uint8_t(LE(payload, 53, 1));
            SendMemberEvent(*pMember, 3, pMember->byRole, send);
            m_log("GUILD rank " + name);
        }
        return true;
    }
    case TSMSG_GUILD_RANK_UP:
        // The rank test comes first and keeps the index inside the tables. The totals are
        // compared, not spent, so they count again towards the next rank.
        if (g.byRank < 4 && g.dwPoints >= POINTS_PER_RANK[g.byRank] && g.dwGold >= GOLD_PER_RANK[g.byRank]) {
            ++g.byRank;
            SendMemberEvent(g.members.front(), 4, g.byRank, send);
            m_log("GUILD ranked up");
        }
        return true;
    case TSMSG_GUILD_DISSOLVE: Dissolve(0, send); return true;
    case TSMSG_GUILD_CHAT: {
        const std::string text = "[" + m_OwnName + "] " + NameAt(payload, 30, 200);
        worldmsg::Bytes b;
        PutName(b, g.name, 21);
        // The length counts the closing NUL: "[Beta] hi" has 9 bytes and gives 10.
        Put(b, uint32_t(text.size() + 1), 1);
        for (char c : text) b.push_back(uint8_t(c));
        b.push_back(0);
        send(worldmsg::Payload(TSMSG_GUILD_CHAT, m_dwOwnId, b));
        return true;
    }
    default: return false;
    }
}
