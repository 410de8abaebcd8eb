#pragma once
// The requests that report the own character's movement and combat, and the small requests that
// go with changing place and progress (warp, revival in town, tension release, blessing bonus).
// The builders are pure: they take what they need of the own player as values, so each layout is
// testable byte for byte; the senders gather those values from the world and queue the result.

#include "net/msgbuilder.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

class CStepList;

constexpr int MOVE_BUFFER_SIZE = 512;
constexpr int MOVE_MSG_SIZE = 17;
constexpr int MOVE_PATH_MAX_STEPS = 9;
constexpr int ACTION_TARGETS_HEADER_SIZE = 16;
constexpr int ACTION_TARGET_RECORD_SIZE = 5;
// Room for the records of the nine cells around a target; more candidates are cut, the current
// target kept first.
constexpr int ACTION_TARGETS_MAX = 50;
constexpr uint8_t ACTION_NONE = 255;

// What the requests read of the own player; the id is the selected slot's character id while
// there is no own player.
struct OwnRequestState {
    DWORD dwId = 0;
    int bRunning = 0;
    int nTileX = 0, nTileY = 0;
    DWORD dwTarget = 0;  // the current target
    int nKind = 0;       // character kind (the hit-frame table's row set)
};

// An object near a multi-target skill's cell.
enum class ActionCandidateKind : uint8_t { Monster, MonsterForm, Player };
struct ActionCandidate {
    uint32_t dwId;
    int nTileX, nTileY;
    ActionCandidateKind eKind;
};

// The result of the candidate walk: the records in order (current target first) and the monster
// forms, which get single-target requests of their own.
struct ActionTargetList {
    std::vector<uint32_t> Records;
    std::vector<uint32_t> Forms;
};

// The path form: cuts the list to 9 steps, writes the steps from the read cursor on and sets the
// cursor back to 0. Returns the size (17).
int BuildMovePathMsg(BYTE (&abyBuffer)[MOVE_BUFFER_SIZE], const OwnRequestState& own, CStepList& steps);
// The step form: one step in a direction from the tile before the step.
int BuildMoveStepMsg(BYTE (&abyBuffer)[MOVE_BUFFER_SIZE], const OwnRequestState& own, int nDirection);
// Hit count byte: the first byte of the hit-frame row of (kind, animation), 0 sent as 1.
uint8_t GetHitCount(int nKind, int nAnimation);
void BuildActionMsg(CMsgBuilder& msg, const OwnRequestState& own, uint8_t byHitCount, int nAction, int nSkill,
                    int nFlag, DWORD dwTarget);
ActionTargetList MakeActionTargets(const std::vector<ActionCandidate>& candidates, int nCellX, int nCellY,
                                   int bIncludePlayers, DWORD dwCurrentTarget);
std::vector<BYTE> BuildActionTargetsMsg(const OwnRequestState& own, uint8_t byHitCount, int nAction, int nSkill,
                                        int nCellX, int nCellY, const std::vector<uint32_t>& records);

// The own player's values as the requests read them now.
OwnRequestState GetOwnRequestState();
// Every monster, monster form and other player of the object manager with its tile.
std::vector<ActionCandidate> CollectActionCandidates();

int SendMovePathMsg();
int SendMoveStepMsg(int nDirection);
int SendActionMsg(uint16_t wAnimation, int nAction, int nSkill, int nFlag, DWORD dwTarget);
int SendActionTargetsMsg(uint16_t wAnimation, int nAction, int nSkill, int nCellX, int nCellY, int bIncludePlayers);
int SendFieldMoveMsg(int nWarp);
int SendRevivalInTownMsg();
int SendTensionMsg(int nLevel);
// The blessing bonus the status bar asks for at each experience tenth from level 10 on.
int SendBlessBonusMsg();
void QuitGame(int bQuit);
