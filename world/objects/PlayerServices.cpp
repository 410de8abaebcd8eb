/*
 * Connects the player code to the rest of the program: calls made through g_pPlayerServices are
 * passed on to network requests, effect lists, the item table, the windows and the system log. The
 * one static object holds no data of its own; it reads the global subsystems at each call and does
 * nothing, or answers null, 0 or -1, where one it checks is absent. Several methods are empty or
 * answer 0, so callers have to cope with getting no result. Ground item requests take their item
 * from the own player's target, which must be set before the call.
 */
#include "world/objects/PlayerServices.h"

#include "fx/point/PointEffectList.h"
#include "fx/skill/SkillEffectList.h"
#include "net/chatmessages.h"
#include "net/itemmessages.h"
#include "net/moverequests.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "shell/hud/WidgetManager.h"
#include "world/items/ItemTable.h"
#include "ui/HeldItem.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/UserMob.h"

namespace {

// The program's side. The item requests, the skill table, the inventory window and the loading
// screen answer nothing until their own subsystems are in place.
class CProgramPlayerServices : public IPlayerServices {
public:
    // The leading :: picks the free function; without it the method would call itself endlessly.
    // The same holds for the other send methods.
    void SendActionMsg(int nAnimation, int nAction, int nSkill, int bNotMonster, int nValue) override
    {
        ::SendActionMsg(uint16_t(nAnimation), nAction, nSkill, bNotMonster, DWORD(nValue));
    }
    void SendActionTargetsMsg(int nAnimation, int nAction, int nSkill, int nCellX, int nCellY, int nBit) override
    {
        ::SendActionTargetsMsg(uint16_t(nAnimation), nAction, nSkill, nCellX, nCellY, nBit);
    }
    // The request reads the path and the cell from the own player itself.
    void SendMovePathMsg(int, int, const CStepList&) override { ::SendMovePathMsg(); }
    void SendMoveStepMsg(int nDirection) override { ::SendMoveStepMsg(nDirection); }
    void SendFieldMoveMsg(int nWarp) override { ::SendFieldMoveMsg(nWarp); }
    void SendTensionMsg(int nLevel) override { ::SendTensionMsg(nLevel); }
    // The ground item asked for is the own player's target.
    void SendItemFromFieldToInvenMsg(int nCell, int nFlag) override
    {
        if (g_pMyPlayer) ::SendItemFromFieldToInvenMsg(g_pMyPlayer->m_dwTargetId, nCell, nFlag);
    }
    void SendStackItemFromFieldToInvenMsg(int nInventoryIndex) override
    {
        if (g_pMyPlayer) ::SendStackItemFromFieldToInvenMsg(g_pMyPlayer->m_dwTargetId, nInventoryIndex);
    }
    void SendConsumeItemUseMsg(int nInventoryIndex) override { ::SendConsumeItemUseMsg(nInventoryIndex); }
    void SendCharacterAliveMsg() override {}

    // Answers 0 and leaves the struct untouched, so a caller must not read it after a 0.
    int GetSkillInfo(int, PlayerSkillInfo*) override { return 0; }
    void AddMasteryExperience(int) override {}
    void AddUseExperience(int) override {}
    void PayMana(int) override {}

    void AddPointEffect(int nType, float fX, float fHeight, float fZ, int nP1, int nP2, uint32_t dwId1,
                        uint32_t dwId2) override
    {
        // Type and parameters are narrowed to 16 bits: -1 arrives as 65535 and 70000 as 4464.
        if (g_pPointEffectList)
            g_pPointEffectList->Add(uint16_t(nType), fX, fHeight, fZ, uint16_t(nP1), uint16_t(nP2), dwId1, dwId2);
    }
    void AddSkillEffect(int nSkill, int nLevel, uint32_t dwCaster, uint32_t dwTarget, int nTargetMode, int nP2,
                        int nP3, int nP4, int nP5) override
    {
        if (g_pSkillEffectList) g_pSkillEffectList->Add(nSkill, nLevel, dwCaster, dwTarget, nTargetMode, nP2, nP3, nP4, nP5);
    }

    const CItem* FindLandItem(uint32_t dwItemId) override
    {
        return g_pItemTable ? g_pItemTable->FindLandItem(dwItemId) : nullptr;
    }
    int FindFreeCell(const CItem& item) override
    {
        // Stays -1 when there is no window manager; a failed search also gives -1, whatever it
        // left in nIndex.
        int nIndex = -1;
        return g_pUIWndMng && g_pUIWndMng->m_Inventory.FindFreeCell(&nIndex, item) ? nIndex : -1;
    }
    int IsItemRequestPending() override { return g_HeldItem.m_bPending; }
    void SetItemRequestPending() override { BeginItemRequest(); }
    void WriteSystemMessage(int nLine) override
    {
        // A number without a message writes nothing. The line goes in as an argument, so a percent
        // sign in it is not read as a format.
        if (const char* pszLine = MessageLine(nLine)) WriteLog(nullptr, 1, "%s\n", pszLine);
    }

    void EnableTensionButton(int bEnable) override
    {
        if (!g_pWidgetManager) return;
        if (bEnable)
            g_pWidgetManager->m_TensionBtn.Show(0);
        else
            g_pWidgetManager->m_TensionBtn.SetStyle(WIDGET_HIDDEN, 1);
    }

    void BeginMapChangeScreen() override {}
    void EndMapChangeScreen() override {}
    void UpdateMiniMap(int nRegion, int nMap) override
    {
        if (g_pUIWndMng) g_pUIWndMng->m_MiniMap.ChangeMap(nRegion, nMap);
    }
    int GetTeleportDestination(int nIndex, int* pnRegion, int* pnMap, int* pnX, int* pnY) override
    {
        // The outputs are written only for an index inside the table; on 0 they keep their old
        // values.
        if (nIndex < 0 || nIndex >= TELEPORT_DESTINATION_COUNT) return 0;
        const TeleportDestination& d = g_TeleportDestinations[nIndex];
        *pnRegion = d.byRegion;
        *pnMap = d.byMap;
        *pnX = d.wCellX;
        *pnY = d.wCellY;
        return 1;
    }
    void MarkOwnForm(int bOn) override
    {
        if (g_pUIWndMng) g_pUIWndMng->SetMistForm(bOn);
    }
    // The quick bar and the party stay: the form leaves neither by itself.
    void CloseAllWindows() override
    {
        if (g_pUIWndMng) g_pUIWndMng->CloseAll(1);
    }
    void SetOwnFormTimer(int bOn) override
    {
        const HWND hWnd = GetUIMainWindow();
        if (!hWnd) return;
        // Window and id together name the timer, so switching on twice restarts the one timer and
        // a single KillTimer ends it.
        if (bOn)
            SetTimer(hWnd, USERMOB_TIMER_ID, USERMOB_TIMER_PERIOD, &UserMobTimerProc);
        else
            KillTimer(hWnd, USERMOB_TIMER_ID);
    }
    // Static because Windows calls it without an object; it runs from the window's message loop.
    static void UserMobTimerProc(HWND, UINT, uintptr_t, DWORD) { SendUserMobTimerMsg(); }
};

CProgramPlayerServices s_ProgramServices;

}  // namespace

// Points at the static object from program start, yet is not const, so another implementation can
// be put in its place.
IPlayerServices* g_pPlayerServices = &s_ProgramServices;
