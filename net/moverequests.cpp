/*
 * Turns the own player's state into move, action and small place or progress requests and hands
 * them to g_pNetClient. The senders take a snapshot through GetOwnRequestState, fill in the fields
 * or let a builder do it, and pass the bytes to Queue, which gives 0 without a client. Moves are
 * written into two static buffers and go through QueueMove, which also wants a live connection. An
 * action on several targets first collects candidates, then sorts them into one grouped request
 * and single requests for the monster forms. QuitGame stands apart and posts a window message.
 */
#include "net/moverequests.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "platform/clock.h"
#include "platform/winmsg.h"
#include "shell/core/log.h"
#include "world/items/ItemTable.h"
#include "world/map/StepList.h"
#include "world/objects/GameObject.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/WorldClear.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void PutU16(BYTE* p, uint16_t v)
{
    // Low byte first whatever the host's byte order: 1041 (0x0411) is written as 0x11, 0x04.
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

void PutU32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

// Header and the start of TSMSG_MOVE into a cleared buffer; the step fields follow.
void BeginMoveMsg(BYTE (&abyBuffer)[MOVE_BUFFER_SIZE], const OwnRequestState& own)
{
    // The static buffers are used again for each move, so clearing removes what the last one left.
    std::memset(abyBuffer, 0, sizeof abyBuffer);
    PutU16(abyBuffer, MOVE_MSG_SIZE);
    PutU16(abyBuffer + 2, uint16_t(TSMSG_MOVE));
    PutU32(abyBuffer + 4, own.dwId);
    // Bit 0 holds the run flag. The builders OR the step count in from bit 1 upward, so this
    // assignment has to come before theirs.
    abyBuffer[8] = BYTE(own.bRunning ? 1 : 0);
    PutU16(abyBuffer + 9, uint16_t(int16_t(own.nTileX)));
    PutU16(abyBuffer + 11, uint16_t(int16_t(own.nTileY)));
}

bool IsNear(const ActionCandidate& c, int nCellX, int nCellY)
{
    // Accepts the cell itself and its eight neighbours, diagonals included: around (10, 10) both
    // coordinates may run from 9 to 11.
    return std::abs(c.nTileX - nCellX) <= 1 && std::abs(c.nTileY - nCellY) <= 1;
}

int Queue(const void* pData, int nSize)
{
    return g_pNetClient ? g_pNetClient->PostPacket(pData, nSize) : 0;
}

// A builder that ran out of room is refused here, so its incomplete message never reaches
// PostPacket.
int Queue(const CMsgBuilder& msg) { return msg.Ok() ? Queue(msg.Data(), msg.Size()) : 0; }

// The two move forms go only while connected; each has its buffer for the whole run.
int QueueMove(const BYTE* pData, int nSize)
{
    if (!g_pNetClient || !g_pNetClient->IsConnected()) return 0;
    return Queue(pData, nSize);
}

// Seam: other players take a monster form with the player class; until then none has one.
bool IsInMonsterForm(const CGameObject&) { return false; }

BYTE s_abyPathBuffer[MOVE_BUFFER_SIZE];
BYTE s_abyStepBuffer[MOVE_BUFFER_SIZE];

}  // namespace

// Nine steps of 3 bits fill 27 of the 32 bits in the step field, which is why the list is cut
// first. A list read to its end gives count 0 and an empty step field. The list is cut and rewound
// even when QueueMove then sends nothing.
int BuildMovePathMsg(BYTE (&abyBuffer)[MOVE_BUFFER_SIZE], const OwnRequestState& own, CStepList& steps)
{
    while (steps.GetCount() > MOVE_PATH_MAX_STEPS) steps.Pop();
    BeginMoveMsg(abyBuffer, own);
    uint32_t dwSteps = 0;
    int nCount = 0;
    for (int i = steps.GetCursor(); i < steps.GetCount(); ++i, ++nCount) {
        const PathStep* pStep = steps.GetAt(i);
        // The first step takes the lowest bits: directions 3 and 5 give 3 | (5 << 3) = 43.
        dwSteps += uint32_t(pStep->m_bDirection & 7) << (3 * nCount);
    }
    // Running with two steps gives 1 | (2 << 1) = 5.
    abyBuffer[8] = BYTE(abyBuffer[8] | (nCount << 1));
    PutU32(abyBuffer + 13, dwSteps);
    steps.Rewind();
    return MOVE_MSG_SIZE;
}

int BuildMoveStepMsg(BYTE (&abyBuffer)[MOVE_BUFFER_SIZE], const OwnRequestState& own, int nDirection)
{
    BeginMoveMsg(abyBuffer, own);
    abyBuffer[8] = BYTE(abyBuffer[8] | (1 << 1));
    PutU32(abyBuffer + 13, uint32_t(nDirection & 7));
    return MOVE_MSG_SIZE;
}

uint8_t GetHitCount(int nKind, int nAnimation)
{
    const HitFrameRow* pRow = g_pObjectManager ? g_pObjectManager->m_HitFrames.GetRow(nKind, nAnimation) : nullptr;
    // A missing manager, a missing row and a count of 0 all end as 1.
    return pRow && pRow->bHitCount ? pRow->bHitCount : 1;
}

void BuildActionMsg(CMsgBuilder& msg, const OwnRequestState& own, uint8_t byHitCount, int nAction, int nSkill,
                    int nFlag, DWORD dwTarget)
{
    // The action keeps the low 5 bits and the flag starts at bit 5: action 3 with flag 1 gives 35.
    // ACTION_NONE (255) is cut to 31.
    msg.U8(uint8_t((nAction & 0x1F) | (nFlag << 5)));
    msg.U8(uint8_t(nSkill));
    // A dwTarget of 0 means the current target from the snapshot.
    msg.U32(dwTarget ? dwTarget : own.dwTarget);
    msg.U8(nAction == ACTION_NONE ? 1 : byHitCount);
}

ActionTargetList MakeActionTargets(const std::vector<ActionCandidate>& candidates, int nCellX, int nCellY,
                                   int bIncludePlayers, DWORD dwCurrentTarget)
{
    ActionTargetList list;
    int nTargetAt = -1;
    // Monsters first, then (when asked) the other players, each group in the manager's order.
    for (ActionCandidateKind eGroup : {ActionCandidateKind::Monster, ActionCandidateKind::Player}) {
        if (eGroup == ActionCandidateKind::Player && !bIncludePlayers) continue;
        for (const ActionCandidate& c : candidates) {
            if (c.eKind != eGroup || !IsNear(c, nCellX, nCellY)) continue;
            // The index is noted before the push, so it is the place the record is about to take.
            if (c.dwId == dwCurrentTarget && nTargetAt < 0) nTargetAt = int(list.Records.size());
            list.Records.push_back(c.dwId);
        }
    }
    for (const ActionCandidate& c : candidates)
        if (c.eKind == ActionCandidateKind::MonsterForm && IsNear(c, nCellX, nCellY)) list.Forms.push_back(c.dwId);
    // Index 0 needs no swap and -1 means the target is not in the list. With 11, 12, 13 and target
    // 13 the order becomes 13, 12, 11.
    if (nTargetAt > 0) std::swap(list.Records[0], list.Records[size_t(nTargetAt)]);
    // The target leads, so cutting the tail never drops it.
    if (list.Records.size() > size_t(ACTION_TARGETS_MAX)) list.Records.resize(ACTION_TARGETS_MAX);
    return list;
}

std::vector<BYTE> BuildActionTargetsMsg(const OwnRequestState& own, uint8_t byHitCount, int nAction, int nSkill,
                                        int nCellX, int nCellY, const std::vector<uint32_t>& records)
{
    // The same limit as in MakeActionTargets, repeated because this builder accepts any list; it
    // also keeps the count within its single byte.
    const size_t n = std::min(records.size(), size_t(ACTION_TARGETS_MAX));
    std::vector<BYTE> msg(ACTION_TARGETS_HEADER_SIZE + ACTION_TARGET_RECORD_SIZE * n, 0);
    PutU16(msg.data(), uint16_t(msg.size()));
    PutU16(msg.data() + 2, uint16_t(TSMSG_ACTION_TARGETS));
    PutU32(msg.data() + 4, own.dwId);
    msg[8] = BYTE(nAction & 0x1F);
    msg[9] = byHitCount;
    msg[10] = BYTE(nSkill);
    PutU16(msg.data() + 11, uint16_t(nCellX));
    PutU16(msg.data() + 13, uint16_t(nCellY));
    msg[15] = BYTE(n);
    // The first byte of each 5-byte record stays 0 and the id follows: record 0 has its id at
    // bytes 17 to 20. Three records make 16 + 15 = 31 bytes.
    for (size_t i = 0; i < n; ++i) PutU32(msg.data() + ACTION_TARGETS_HEADER_SIZE + ACTION_TARGET_RECORD_SIZE * i + 1, records[i]);
    return msg;
}

OwnRequestState GetOwnRequestState()
{
    OwnRequestState own;
    // Without an own player only the id is filled; tile, target and kind stay 0.
    if (!g_pMyPlayer) {
        own.dwId = GetRequestId();
        return own;
    }
    own.dwId = g_pMyPlayer->m_dwObjectId;
    own.bRunning = (g_pMyPlayer->m_wState & GOSTATE_RUNNING) ? 1 : 0;
    own.nTileX = g_pMyPlayer->m_nTileX;
    own.nTileY = g_pMyPlayer->m_nTileY;
    own.dwTarget = g_pMyPlayer->m_dwTargetId;
    own.nKind = g_pMyPlayer->m_bKind;
    return own;
}

std::vector<ActionCandidate> CollectActionCandidates()
{
    std::vector<ActionCandidate> out;
    if (!g_pObjectManager) return out;
    g_pObjectManager->ForEachMonster([&](const CGameObject& o) {
        out.push_back({o.m_dwObjectId, o.m_nTileX, o.m_nTileY, ActionCandidateKind::Monster});
    });
    g_pObjectManager->ForEachPlayer([&](const CGameObject& o) {
        out.push_back({o.m_dwObjectId, o.m_nTileX, o.m_nTileY,
                       IsInMonsterForm(o) ? ActionCandidateKind::MonsterForm : ActionCandidateKind::Player});
    });
    return out;
}

int SendMovePathMsg()
{
    if (!g_pMyPlayer) return 0;
    const int nSize = BuildMovePathMsg(s_abyPathBuffer, GetOwnRequestState(), g_pMyPlayer->m_StepList);
    return QueueMove(s_abyPathBuffer, nSize);
}

int SendMoveStepMsg(int nDirection)
{
    const int nSize = BuildMoveStepMsg(s_abyStepBuffer, GetOwnRequestState(), nDirection);
    return QueueMove(s_abyStepBuffer, nSize);
}

int SendActionMsg(uint16_t wAnimation, int nAction, int nSkill, int nFlag, DWORD dwTarget)
{
    const OwnRequestState own = GetOwnRequestState();
    CMsgBuilder msg(TSMSG_ACTION, own.dwId);
    BuildActionMsg(msg, own, GetHitCount(own.nKind, wAnimation), nAction, nSkill, nFlag, dwTarget);
    return Queue(msg);
}

int SendActionTargetsMsg(uint16_t wAnimation, int nAction, int nSkill, int nCellX, int nCellY, int bIncludePlayers)
{
    const OwnRequestState own = GetOwnRequestState();
    const ActionTargetList list =
        MakeActionTargets(CollectActionCandidates(), nCellX, nCellY, bIncludePlayers, own.dwTarget);
    // Each form gets its own request with flag 1, ahead of the grouped one. The grouped request
    // follows even when it has no records.
    for (uint32_t dwForm : list.Forms) SendActionMsg(wAnimation, nAction, nSkill, 1, dwForm);
    const std::vector<BYTE> msg =
        BuildActionTargetsMsg(own, GetHitCount(own.nKind, wAnimation), nAction, nSkill, nCellX, nCellY, list.Records);
    return Queue(msg.data(), int(msg.size()));
}

int SendFieldMoveMsg(int nWarp)
{
    WriteLog(nullptr, 1, "SendFieldMoveMsg!!!!\n");
    // The id is read here, before ClearServerObjects empties the world.
    CMsgBuilder msg(TSMSG_FIELD_MOVE, GetOwnRequestState().dwId);
    msg.U8(uint8_t(nWarp));
    const int nSent = Queue(msg);
    // The world is emptied before the server's answer (the new map's bundle) arrives.
    ClearServerObjects();
    return nSent;
}

int SendRevivalInTownMsg()
{
    CMsgBuilder msg(TSMSG_REQUEST_REVIVAL_IN_TOWN, GetOwnRequestState().dwId);
    return Queue(msg);
}

int SendBlessBonusMsg()
{
    CMsgBuilder msg(TSMSG_REQUEST_BLESS_BONUS, GetOwnRequestState().dwId);
    return Queue(msg);
}

int SendTensionMsg(int nLevel)
{
    CMsgBuilder msg(TSMSG_TENSION, GetOwnRequestState().dwId);
    // Levels go out counted from 1, so level 0 is sent as 1.
    msg.U8(uint8_t(nLevel + 1));
    return Queue(msg);
}

void QuitGame(int bQuit)
{
    // Only the exact value 1 quits; other nonzero values are ignored too.
    if (bQuit != 1) return;
    // Blocks the calling thread for a second before the message is posted.
    Sleep(1000);
    WriteLog(nullptr, 1, "아이템을 정렬하고 종료한다.\n");
    GetNetHost()->PostWindowMessage(WM_DESTROY, 0, 0);
}
