#pragma once
// What the players need from the rest of the program: the requests they send, the skill table's
// records and experience, the effect lists, the ground items and the inventory window, chat
// messages, window timers, the HUD and the map change of a warp. The program's services reach the
// real objects when they exist (and answer nothing while they don't); tests install fakes.

#include <cstdint>

class CItem;
class CStepList;

// What a player reads of a skill's record.
struct PlayerSkillInfo {
    int nAnimation = 0;
    int nTargetType = 0;    // 0-2 aim at the target (2 at its cell), 3 starts without one
    int bRestart = 0;       // restarts the frame and shows its effect at once
    int nTargetMode = 0;    // of the skill effect: 0 object, 1 map cell
    int nDeferred = 0;      // 1: the request goes when the motion ends
    int bAlwaysEffect = 0;  // the skill effect also shows without a restart
    uint32_t dwDelay = 0;   // ms between two uses
};

class IPlayerServices {
public:
    virtual ~IPlayerServices() = default;

    // Requests to the server.
    virtual void SendActionMsg(int nAnimation, int nAction, int nSkill, int bNotMonster, int nValue) = 0;
    virtual void SendActionTargetsMsg(int nAnimation, int nAction, int nSkill, int nCellX, int nCellY, int nBit) = 0;
    virtual void SendMovePathMsg(int nFromX, int nFromY, const CStepList& path) = 0;
    virtual void SendMoveStepMsg(int nDirection) = 0;
    virtual void SendFieldMoveMsg(int nWarp) = 0;
    virtual void SendTensionMsg(int nLevel) = 0;
    virtual void SendItemFromFieldToInvenMsg(int nCell, int nFlag) = 0;
    virtual void SendStackItemFromFieldToInvenMsg(int nInventoryIndex) = 0;
    virtual void SendConsumeItemUseMsg(int nInventoryIndex) = 0;
    virtual void SendCharacterAliveMsg() = 0;

    // The skill table; 0 for a skill it does not hold.
    virtual int GetSkillInfo(int nSkill, PlayerSkillInfo* pOut) = 0;
    virtual void AddMasteryExperience(int nWeaponKind) = 0;
    virtual void AddUseExperience(int nSkill) = 0;
    virtual void PayMana(int nSkill) = 0;

    // Effect lists.
    virtual void AddPointEffect(int nType, float fX, float fHeight, float fZ, int nP1, int nP2, uint32_t dwId1,
                                uint32_t dwId2) = 0;
    virtual void AddSkillEffect(int nSkill, int nLevel, uint32_t dwCaster, uint32_t dwTarget, int nTargetMode,
                                int nP2, int nP3, int nP4, int nP5) = 0;

    // Ground items and the inventory window.
    virtual const CItem* FindLandItem(uint32_t dwItemId) = 0;
    // The free inventory cell for an item, -1 when the inventory is full.
    virtual int FindFreeCell(const CItem& item) = 0;
    // The held item's request-pending flag (its watchdog is window timer 1124).
    virtual int IsItemRequestPending() = 0;
    virtual void SetItemRequestPending() = 0;
    // A message-table line to the chat log and the system chat.
    virtual void WriteSystemMessage(int nLine) = 0;

    // The HUD's tension button.
    virtual void EnableTensionButton(int bEnable) = 0;

    // A warp or a teleport: the loading screen shown around the map change.
    virtual void BeginMapChangeScreen() = 0;
    virtual void EndMapChangeScreen() = 0;
    virtual void UpdateMiniMap(int nRegion, int nMap) = 0;
    // A teleport scroll's destination; 0 for an index the table does not hold.
    virtual int GetTeleportDestination(int nIndex, int* pnRegion, int* pnMap, int* pnX, int* pnY) = 0;
    // The UI root's mark of the own player's monster form (its refused keys, the kill-bonus panel).
    virtual void MarkOwnForm(int /*bOn*/) {}
    // Every game window closed as the own player takes a form.
    virtual void CloseAllWindows() {}
    // The own form's keep-alive request every 5000 ms (window timer 1263), for the form's lifetime.
    virtual void SetOwnFormTimer(int /*bOn*/) {}
};

// The program's services by default; tests install fakes.
extern IPlayerServices* g_pPlayerServices;
