/*
 * Stages the own character's death and revivals, a peer's time as a user-mob and the own monster
 * form. Whispers start these scenes, and Tick then sends their later messages from two timers,
 * each of which is off while it holds 0. OnJoin has to run first: it stores the id and start cell
 * the revivals use and a pointer to the inventory the potion is taken from. Times are those passed
 * to Tick, so a scene started by a whisper counts from the latest tick.
 */
#include "tools/test-server/world_misc.h"

#include "net/msgcatalogue.h"
#include "net/objectupdate.h"
#include "tools/test-server/worldbytes.h"
#include "tools/writers/itemlist_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t POTION_CODE = (9 << 6) | 4;  // the consumable of index 9
constexpr uint64_t MIST_ENTRY_MS = 2000, MIST_MS = 30000, BONUS_MS = 5000;
// 30000 / 2000 gives 15 steps.
constexpr int MIST_STEPS = int(MIST_MS / MIST_ENTRY_MS);
constexpr uint16_t MIST_KIND = 0, OWN_FORM_KIND = 1;
constexpr uint32_t NO_MONSTER = 0xFFFFFF00;  // no monster infects: the form begins at once
constexpr uint8_t MIST_WORLD = 0, MIST_AREA = 1;
constexpr int TOWN_X = 3, TOWN_Y = 3;

// Writes the low n bytes of v, lowest first: 9101 in four bytes becomes 8D 23 00 00.
void Put(std::vector<uint8_t>& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Fills a field of fixed width: shorter text is padded with zeros, longer text is cut and then has
// no closing zero.
void PutText(std::vector<uint8_t>& b, const std::string& text, size_t nField)
{
    for (size_t i = 0; i < nField; ++i) b.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

}  // namespace

void CTestMiscWorld::OnJoin(uint32_t dwOwnId, int x, int y, worldmsg::CharacterData& d,
                            std::map<int, CTestNpcWorld::Slot>& inventory)
{
    m_dwOwnId = dwOwnId;
    m_nStartX = x;
    m_nStartY = y;
    // The map is not copied, so it must stay alive as long as requests come in. Other code may
    // change it in between.
    m_pInventory = &inventory;
    inventory[POTION_POSITION] = {POTION_CODE, 1, 0};
    d.withItems = true;
    d.items.list1.push_back({POTION_CODE, uint8_t(POTION_POSITION << 1 | 1), 1, 0, 0, 0});
    // Stops scenes left from an earlier join. The alternating ending carries on from where it was.
    m_qwMistStart = 0;
    m_qwNextBonus = 0;
}

void CTestMiscWorld::Revive(int x, int y, const SendFn& send)
{
    send(worldmsg::Bundle({worldmsg::OwnAppear(m_dwOwnId, x, y, 0, 0)}));
}

bool CTestMiscWorld::Whisper(const std::vector<uint8_t>& payload, const SendFn& send)
{
    const std::string text = worldbytes::WhisperText(payload);
    if (text == "die") {
        send(worldmsg::Payload(TSMSG_CHARACTER_DEATH, 0, {0}));
    } else if (text == "mist") {
        // A start time of 0 would mean that no mist runs, so a whisper before the first tick
        // stores 1. Whispering again during a mist starts it over at step 0.
        m_qwMistStart = m_qwNow ? m_qwNow : 1;
        m_nMistStep = 0;
        std::vector<uint8_t> body;  // the peer's infection by no monster: its form begins
        Put(body, MIST_PEER, 4);
        Put(body, NO_MONSTER, 4);
        Put(body, MIST_KIND, 2);
        send(worldmsg::Bundle({worldmsg::RawSub(ODT_USER_INFECTION_MSG, 0, body)}));
        std::vector<uint8_t> created;
        PutText(created, "B2", 4);
        Put(created, 3000, 4);
        Put(created, MIST_KIND, 2);
        Put(created, MIST_WORLD, 1);
        Put(created, MIST_AREA, 1);
        send(worldmsg::Payload(TSMSG_USER_MOB_CREATED, 0, created));
    } else if (text == "infect") {
        std::vector<uint8_t> body;
        Put(body, NO_MONSTER, 4);
        Put(body, OWN_FORM_KIND, 2);
        send(worldmsg::Payload(TSMSG_USER_SELF_INFECTION_MSG, 0, body));
        // The first bonus is due 5 s after the latest tick, and the count restarts, which brings
        // the amounts back to their lowest.
        m_qwNextBonus = m_qwNow + BONUS_MS;
        m_dwKills = 0;
    } else {
        // Leaves before the log line, so that an unknown text passes as not handled.
        return false;
    }
    m_log("MISC whisper " + text);
    return true;
}

bool CTestMiscWorld::OnRequest(int16_t nCode, const std::vector<uint8_t>& payload, const SendFn& send)
{
    switch (nCode) {
    case TSMSG_WHISPER: return Whisper(payload, send);
    case TSMSG_REQUEST_REVIVAL:
        Revive(m_nStartX, m_nStartY, send);
        // Ends the own form's kill bonus; the other two revivals leave that timer alone.
        m_qwNextBonus = 0;
        m_log("MISC revival at the start point");
        return true;
    case TSMSG_REQUEST_REVIVAL_IN_TOWN:
        Revive(TOWN_X, TOWN_Y, send);
        m_log("MISC revival in town");
        return true;
    case TSMSG_REQUEST_REVIVE_PLAYER: {
        // The client may have sorted its inventory since the join: the potion is taken where the
        // model holds one.
        const int nPosition = payload.size() > 12 ? payload[12] : -1;
        // Before a join there is no map, and the empty iterator must not be compared with
        // anything. The conditions below therefore test the pointer first.
        auto it = m_pInventory ? m_pInventory->find(nPosition) : std::map<int, CTestNpcWorld::Slot>::iterator{};
        // A missing position byte gives -1, which like a wrong position leads to a search by code;
        // it finds the potion with the lowest index.
        if (m_pInventory && (it == m_pInventory->end() || it->second.wCode != POTION_CODE))
            it = std::find_if(m_pInventory->begin(), m_pInventory->end(),
                              [](const auto& e) { return e.second.wCode == POTION_CODE; });
        if (m_pInventory && it != m_pInventory->end()) {
            m_pInventory->erase(it);
            m_log("MISC potion taken, used from " + std::to_string(nPosition));
        } else {
            m_log("MISC BAD no potion for position " + std::to_string(nPosition));
        }
        // The revival is sent whether or not a potion was found; the log tells the two apart.
        Revive(m_nStartX, m_nStartY, send);
        return true;
    }
    default: return false;
    }
}

void CTestMiscWorld::Tick(uint64_t qwNowMs, const SendFn& send)
{
    // Stored before anything can return, because Whisper takes its start times from it.
    m_qwNow = qwNowMs;
    if (m_qwNextBonus && qwNowMs >= m_qwNextBonus) {
        // Counted from this tick, not from the due time, so a late tick delays the following
        // bonuses and sends no extra ones.
        m_qwNextBonus = qwNowMs + BONUS_MS;
        ++m_dwKills;
        std::vector<uint8_t> body;
        // The amounts grow with the count: the second bonus carries 1000, 2400 and 600.
        Put(body, 500 * m_dwKills, 4);   // bonus gold
        Put(body, 1200 * m_dwKills, 4);  // bonus experience
        Put(body, 300 * m_dwKills, 4);   // resurrection penalty
        Put(body, m_dwKills, 4);
        send(worldmsg::Payload(TSMSG_USER_KILL_BONUS, 0, body));
    }
    // Steps are due at fixed distances from the start, the first after 2 s and the last after 30
    // s. A call sends one step at most, so after a long gap the overdue steps follow on the next
    // calls.
    if (!m_qwMistStart || qwNowMs < m_qwMistStart + MIST_ENTRY_MS * uint64_t(m_nMistStep + 1)) return;
    ++m_nMistStep;
    const uint16_t wKills = uint16_t(m_nMistStep);
    // Steps 1 to 14 send a journal entry; the last one sends the ending instead.
    if (m_nMistStep < MIST_STEPS) {
        std::vector<uint8_t> entry;
        PutText(entry, "B2", 4);
        Put(entry, MIST_PEER, 4);
        Put(entry, 3000 + 100 * wKills, 4);
        Put(entry, wKills, 2);
        Put(entry, MIST_KIND, 2);
        Put(entry, MIST_WORLD, 1);
        Put(entry, MIST_AREA, 1);
        // Steps 1 to 3 give grade 0, 4 to 7 grade 1, 8 to 11 grade 2 and 12 to 14 grade 3.
        Put(entry, uint32_t(m_nMistStep / 4 % 4), 1);  // grade
        Put(entry, 0, 2);
        Put(entry, 0, 2);
        send(worldmsg::Payload(TSMSG_USER_MOB_JOURNAL_ENTRY, 0, entry));
    }
    // The fifth and tenth steps add an event of their own after the journal entry.
    if (m_nMistStep == 5) {
        std::vector<uint8_t> raised;
        PutText(raised, "B2", 4);
        Put(raised, MIST_PEER, 4);
        Put(raised, 5000, 4);
        Put(raised, wKills, 2);
        Put(raised, MIST_KIND, 2);
        Put(raised, MIST_WORLD, 1);
        Put(raised, MIST_AREA, 1);
        send(worldmsg::Payload(TSMSG_USER_MOB_BOUNTY_RAISED, 0, raised));
    } else if (m_nMistStep == 10) {
        std::vector<uint8_t> killed;
        PutText(killed, "Runner", 20);
        PutText(killed, "B2", 4);
        Put(killed, MIST_PEER, 4);
        Put(killed, wKills, 2);
        Put(killed, MIST_KIND, 2);
        Put(killed, MIST_WORLD, 1);
        Put(killed, MIST_AREA, 1);
        send(worldmsg::Payload(TSMSG_USER_MOB_KILL_COUNT, 0, killed));
    } else if (m_nMistStep >= MIST_STEPS) {
        std::vector<uint8_t> end;
        if (m_bFreedByKiller) {
            PutText(end, "Wanderer", 20);
            // This message has an eight-byte field for the text, where the others here use four.
            PutText(end, "B2", 8);
            Put(end, MIST_KIND, 2);
            Put(end, MIST_WORLD, 1);
            Put(end, MIST_AREA, 1);
            send(worldmsg::Payload(TSMSG_USER_MOB_KILLED, 0, end));
        } else {
            PutText(end, "B2", 4);
            Put(end, MIST_KIND, 2);
            Put(end, MIST_PEER, 4);
            Put(end, MIST_WORLD, 1);
            Put(end, MIST_AREA, 1);
            Put(end, 0, 1);
            send(worldmsg::Payload(TSMSG_USER_MOB_RELEASED, 0, end));
        }
        // Follows both endings and names the same peer as the infection that opened the mist.
        std::vector<uint8_t> recovery;
        Put(recovery, MIST_PEER, 4);
        Put(recovery, 0, 1);
        send(worldmsg::Bundle({worldmsg::RawSub(ODT_USER_RECOVERY_INFECTION_MSG, 0, recovery)}));
        m_log(std::string("MISC mist ends ") + (m_bFreedByKiller ? "killed" : "released"));
        // Flipped after the log line, which still needs the ending just sent. The first mist ends
        // with the kill, the second with the release.
        m_bFreedByKiller = !m_bFreedByKiller;
        m_qwMistStart = 0;
    }
}
