/*
 * Plays a small game world for one joined client, offering each request to its part worlds before
 * handling hits and pick-ups itself. OnJoin sets the own id, and until then OnRequest and Tick
 * return at once. A kill in OnRequest only marks the monster; Tick, which is given the clock,
 * turns the mark into a time and later brings the monster back. Monsters and ground item numbers
 * are members, so all three methods work on the same state.
 */
#include "tools/test-server/testworld.h"

#include "net/msgcatalogue.h"
#include "tools/writers/worldmsg_writer.h"

#include <algorithm>

namespace {

// Reads up to n bytes, lowest first, and takes bytes past the end as zero, so a short frame still
// yields a number: F1 23 00 00 gives 9201.
uint32_t LE(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n && at + size_t(i) < b.size(); ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

// The own character stands in the middle of the sample maps (8 x 8 cells).
constexpr int OWN_X = 3, OWN_Y = 4;
constexpr uint64_t WALK_MS = 2000, STRIKE_MS = 3000, RESPAWN_MS = 6000;

}  // namespace

void CTestWorld::OnJoin(uint32_t dwCharacterId, const SendFn& send)
{
    m_dwOwnId = dwCharacterId;
    worldmsg::CharacterData d;
    d.x = OWN_X;
    d.y = OWN_Y;
    d.hp = 120;
    d.mp = 40;
    d.stats[0] = 14;
    d.stats[1] = 12;
    d.stats[2] = 10;
    d.stats[3] = 8;
    d.gold = 500;
    d.damage[0][0] = 20;
    d.damage[0][1] = 8;
    m_NpcWorld.AddOwnItems(std::to_string(dwCharacterId), d);
    m_InventoryWorld.AddOwnItems(d, OWN_X, OWN_Y);
    m_StatusWorld.AddOwnStatus(d);
    // Beta can found a guild: level 50 (its list entry) and more than ten million gold.
    if (m_OwnName == "Beta") {
        // Both copies must agree: d goes to the client, while later charges and payments work on
        // m_NpcWorld's gold.
        d.gold = m_NpcWorld.m_dwGold = 20000000;
        d.exp = m_NpcWorld.m_dwExp = 500000;
    }
    m_MiscWorld.OnJoin(dwCharacterId, OWN_X, OWN_Y, d, m_NpcWorld.m_Inventory);
    m_ItemUseWorld.AddOwnItems(dwCharacterId, m_OwnItems.inventory, d);
    send(worldmsg::BuildCharacterData(dwCharacterId, d));
    send(worldmsg::Payload(TSMSG_WORLD_TIME, 0, {1, 0, 0, 0}));

    // Each return path undoes the way out: 9101 takes direction 6 three times from (1,6) to (4,6),
    // then direction 2 back to (1,6).
    m_Players = {{9101, 1, 6, {6, 6, 6}, {2, 2, 2}}, {9102, 6, 1, {4, 4, 4}, {0, 0, 0}}};
    m_Monsters = {{9201, 4, 2, 0}, {9202, 1, 2, 1}};  // on dry cells of the sample maps
    std::vector<worldmsg::Bytes> subs = {worldmsg::OwnAppear(dwCharacterId, OWN_X, OWN_Y, 0, 0)};
    for (const Walker& w : m_Players) {
        worldmsg::PlayerLook look;
        look.name = w.dwId == 9101 ? "Wanderer" : "Runner";
        look.cls = uint8_t(w.dwId & 1);
        subs.push_back(worldmsg::UserAppear(w.dwId, w.x, w.y, look));
    }
    subs.push_back(worldmsg::NpcAppear(9301, 2, 1, 0));
    subs.push_back(worldmsg::NpcAppear(9302, 5, 3, 1));
    CTestNpcWorld::AddNpcs(subs);
    m_SocialWorld.OnJoin(dwCharacterId, OWN_X, OWN_Y, &m_NpcWorld, subs);
    m_GuildWorld.OnJoin(dwCharacterId, m_OwnName);
    m_RoomWorld.OnJoin(dwCharacterId, m_OwnName, subs);
    for (const Monster& m : m_Monsters) subs.push_back(worldmsg::MonsterAppear(m.dwId, m.x, m.y, m.byKind, 3));
    // The number is stored before the next line raises it, so the drop sent and the one accepted
    // for pick-up are the same, 700 at first.
    m_Items.push_back(m_wNextItem);
    subs.push_back(worldmsg::ItemDrop(m_wNextItem++, 1, 1, 4, 6));
    send(worldmsg::Bundle(subs));
    m_log("WORLD placed " + std::to_string(dwCharacterId));
    m_ChatWorld.OnJoin(dwCharacterId, send);
}

void CTestWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    if (!IsJoined()) return;
    // The first part to return true ends the search, so order matters: the chat part checks
    // whispers and party chat before the social and guild parts can see them.
    if (m_ItemUseWorld.OnRequest(nCode, payload, send, m_OwnItems.inventory)) return;
    if (m_InventoryWorld.OnRequest(nCode, payload, send)) return;
    if (m_NpcWorld.OnRequest(nCode, payload, send)) return;
    if (m_MiscWorld.OnRequest(nCode, payload, send)) return;
    if (m_RoomWorld.OnRequest(nCode, payload, send)) return;
    if (m_ChatWorld.OnRequest(nCode, payload, send)) return;
    if (m_SocialWorld.OnRequest(nCode, payload, send)) return;
    if (m_GuildWorld.OnRequest(nCode, payload, send)) return;
    if (m_StatusWorld.OnRequest(nCode, payload, send)) return;
    if (nCode == TSMSG_ACTION) {
        const uint32_t dwTarget = LE(payload, 10, 4);
        auto it = std::find_if(m_Monsters.begin(), m_Monsters.end(),
                               [&](const Monster& m) { return m.dwId == dwTarget && m.nHp > 0; });
        if (it == m_Monsters.end()) return;
        // From 100 points, hits leave 60, 20 and -20, so the third one kills; a dead monster no
        // longer matches the search above.
        it->nHp -= HIT_DAMAGE;
        std::vector<worldmsg::Bytes> subs = {worldmsg::Damage(it->dwId, uint16_t(HIT_DAMAGE << 1), 2)};
        if (it->nHp <= 0) {
            subs.push_back(worldmsg::MonsterDisappear(it->dwId, 0));
            m_Items.push_back(m_wNextItem);
            subs.push_back(worldmsg::MoneyDrop(m_wNextItem++, 120, it->x, it->y));
            it->qwRespawn = 1;  // set to a time at the next tick
            m_log("WORLD monster " + std::to_string(it->dwId) + " died");
        }
        send(worldmsg::Bundle(subs));
    } else if (nCode == TSMSG_ITEM_REQUEST_FROM_FIELD_TO_INVEN) {
        const uint16_t wItem = uint16_t(LE(payload, 8, 2));
        auto it = std::find(m_Items.begin(), m_Items.end(), wItem);
        if (it == m_Items.end()) return;
        m_Items.erase(it);
        send(worldmsg::Bundle({worldmsg::ItemDestroyWord(wItem)}));
        m_log("WORLD picked up " + std::to_string(wItem));
    }
}

void CTestWorld::Tick(uint64_t qwNowMs, const SendFn& send)
{
    if (!IsJoined()) return;
    m_NpcWorld.Tick(qwNowMs, send);
    m_MiscWorld.Tick(qwNowMs, send);
    m_SocialWorld.Tick(qwNowMs, send);
    m_RoomWorld.Tick(qwNowMs, send);
    m_ChatWorld.Tick(qwNowMs, send);
    std::vector<worldmsg::Bytes> subs;
    if (qwNowMs >= m_qwNextWalk) {
        // Counted from now, not from the missed time, so a late tick causes one walk and no
        // catching up. The first tick walks at once, as the time starts at 0.
        m_qwNextWalk = qwNowMs + WALK_MS;
        for (Walker& w : m_Players) {
            const std::vector<int>& dirs = w.bOut ? w.out : w.back;
            // The message carries the starting cell, so it is built before the loop below moves
            // the walker.
            subs.push_back(worldmsg::PlayerMove(w.dwId, w.x, w.y, dirs, (m_nTurn & 1) != 0));
            static const int dx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
            for (int d : dirs) {
                w.x += dx[d];
                w.y += dy[d];
            }
            w.bOut = !w.bOut;
        }
        ++m_nTurn;
    }
    for (Monster& m : m_Monsters) {
        if (m.nHp > 0 || !m.qwRespawn) continue;
        // The mark becomes a time on the first tick after death: seen at 10000, it gives 16000,
        // and the monster returns with full points at the first tick from then on.
        if (m.qwRespawn == 1) {
            m.qwRespawn = qwNowMs + RESPAWN_MS;
        } else if (qwNowMs >= m.qwRespawn) {
            m.nHp = MONSTER_HP;
            m.qwRespawn = 0;
            subs.push_back(worldmsg::MonsterAppear(m.dwId, m.x, m.y, m.byKind, 3));
        }
    }
    // Comes after the respawns, so a monster that returns in this tick can strike in the same
    // bundle, behind its appearance.
    if (qwNowMs >= m_qwNextStrike) {
        m_qwNextStrike = qwNowMs + STRIKE_MS;
        for (const Monster& m : m_Monsters)
            if (m.nHp > 0) subs.push_back(worldmsg::MonsterHit(m.dwId, 1, 10 << 1, m_dwOwnId));
    }
    if (!subs.empty()) send(worldmsg::Bundle(subs));
}
