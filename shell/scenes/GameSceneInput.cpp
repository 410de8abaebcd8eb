// The world scene's mouse handlers and the two click actions they start.

#include "shell/scenes/GameScene.h"

#include "net/objectupdate.h"
#include "net/nethost.h"
#include "platform/random.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Mouse.h"
#include "shell/hud/MessageBox.h"
#include "ui/GuildInfo.h"
#include "ui/UIGuildDlgs.h"
#include "ui/UIRoomMng.h"
#include "ui/UIWndMng.h"
#include "shell/hud/WidgetManager.h"
#include "world/items/ItemTable.h"
#include "world/map/PathFinder.h"
#include "world/map/SkillTable.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/UserMob.h"

#include <cstring>

namespace {

constexpr COLORREF COLOR_REFUSAL = RGB(255, 1, 1);
constexpr COLORREF COLOR_TOO_FAR = RGB(255, 186, 0);
constexpr const char* TEXT_NO_COMBAT = "\xB8\xB6\xC0\xBB\xBF\xA1\xBC\xAD\xB4\xC2 \xB0\xF8\xB0\xDD\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";  // 마을에서는 공격할 수 없습니다.
constexpr const char* TEXT_TOO_FAR = "\xB0\xF8\xB0\xDD \xB0\xC5\xB8\xAE\xB0\xA1 \xB3\xCA\xB9\xAB \xB8\xD9\xB4\xCF\xB4\xD9.";  // 공격 거리가 너무 멉니다.
constexpr const char* TEXT_NO_PICKUP_INFECTED = "\xB9\xCC\xBD\xBA\xC6\xAE\xBF\xA1 \xB0\xA8\xBF\xB0\xB5\xC8 \xBB\xF3\xC5\xC2\xBF\xA1\xBC\xAD\xB4\xC2 \xBE\xC6\xC0\xCC\xC5\xDB\xC0\xBB \xBD\xC0\xB5\xE6\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";  // 미스트에 감염된 상태에서는 아이템을 습득할 수 없습니다
// Motion and attack type that a form's skill attack passes to Attack; its plain attack uses motion
// 3 or 4 and type 0.
constexpr int FORM_SKILL_MOTION = 5;
constexpr int FORM_SKILL_ATTACK_TYPE = 2;

// The high bit of GetAsyncKeyState means the key is down now. Reading it here lets the actions run
// without a mouse message's key flags.
bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }
// False when there is no mouse object, so callers still have to test g_pMouse themselves before
// using it.
bool Busy() { return g_pMouse && g_pMouse->m_bBusy; }
bool BoxVisible() { return g_pMessageBox && g_pMessageBox->IsVisible(); }

// Players and monster forms share the player lookup, since a form is reached through its player's
// id. Other kinds, such as ground items (7), give null even with a valid id.
CGameObject* FindObject(DWORD dwId, int nKind)
{
    if (!g_pObjectManager) return nullptr;
    switch (nKind) {
    case OBJTYPE_PLAYER:
    case OBJTYPE_MONSTER_FORM: return g_pObjectManager->FindPlayer(int32_t(dwId));
    case OBJTYPE_MONSTER: return g_pObjectManager->FindMonster(int32_t(dwId));
    case OBJTYPE_NPC: return g_pObjectManager->FindNpc(int32_t(dwId));
    default: return nullptr;
    }
}

// The object a form's attack aims at; one that cannot be a target drops both locked targets.
CGameObject* FindFormTarget(DWORD dwId, int nKind)
{
    // Null covers two cases: an object that is gone leaves the locks alone, while one that exists
    // but cannot be targeted clears them. Callers must have checked g_pMouse.
    CGameObject* pTarget = FindObject(dwId, nKind);
    if (pTarget && !pTarget->IsTargetable()) {
        g_pMouse->m_dwLeftLockTarget = g_pMouse->m_dwRightLockTarget = 0;
        return nullptr;
    }
    return pTarget;
}

bool IsLargeMonster(const CGameObject* pObject, int nKind)
{
    // The kind is tested first because m_bKind is looked up in the monster table, which means
    // nothing for other objects. A kind without a record counts as not large.
    if (nKind != OBJTYPE_MONSTER || !g_pConfig) return false;
    const MonsterInfo* pInfo = g_pConfig->GetMonsterInfo(pObject->m_bKind);
    return pInfo && pInfo->byLarge;
}

void PickCell()
{
    // The result is left in the terrain's picked cell and its X and Y, which the callers read
    // afterwards. The ray is the one last stored in the mouse, so a new cursor position needs
    // UpdatePickRay first.
    if (g_pTerrain && g_pMouse) g_pTerrain->PickCell(g_pMouse->m_vPickDir, g_pMouse->m_vPickOrigin);
}

CUserMob* OwnForm() { return g_pMyPlayer ? g_pMyPlayer->m_pUserMob : nullptr; }

// The path of an attacker to its target without the target's cell (and the cell around a large
// monster); 0 when no path is found.
int FindAttackPath(const CGameObject& from, const CGameObject& target, int nKind, CStepList* pPath)
{
    const bool bLarge = IsLargeMonster(&target, nKind);
    pPath->Create(PLAYER_STEP_CAPACITY);
    if (!g_pPathFinder ||
        !g_pPathFinder->FindPath(pPath, from.m_nTileX, from.m_nTileY, target.m_nTileX, target.m_nTileY, 1, bLarge ? 1 : 0))
        return 0;
    // An adjacent target has a path of one step, which this empties: success with no steps left
    // means the attacker is in reach. A large monster loses two steps, so it is in reach from two
    // steps away.
    pPath->Pop();
    if (bLarge) pPath->Pop();
    return 1;
}

// A missing step matches no end, so an empty path can be passed through Last() without a separate
// test.
bool IsPathEnd(const PathStep* pStep, int nX, int nY) { return pStep && pStep->m_sX == nX && pStep->m_sY == nY; }

}  // namespace

void CGameScene::StopFreeWalk()
{
    CMyPlayer& me = *g_pMyPlayer;
    // Only a walk without queued steps is stopped; one that still follows a path goes on. Clearing
    // the stepping flag also matters for DoRightAction, which refuses to act while it is set.
    if (!me.m_StepList.HasSteps() && me.m_bStepping) {
        me.m_bStepping = 0;
        me.m_StepList.Clear();
        // With status bit 0x40000 the walk flag is cleared but the current action is left running.
        // The form below has no such exception.
        if (!me.HasStatus(0x40000)) me.EndAction();
    }
    if (CUserMob* pForm = OwnForm(); pForm && !pForm->m_StepList.HasSteps() && pForm->m_bStepping) {
        pForm->m_bStepping = 0;
        pForm->m_StepList.Clear();
        pForm->EndAction();
    }
}

void CGameScene::OnMouseMove(HWND, int nX, int nY, WPARAM)
{
    if (Busy() || !g_pMouse) return;
    // The position is stored and the cursor drawn before the player is tested, so the cursor
    // follows the mouse even while there is no own player.
    g_pMouse->SetPosition(nX, nY);
    g_pMouse->DrawFront();
    if (!g_pMyPlayer) return;
    if (BoxVisible()) {
        g_pMessageBox->OnMouseMove(nX, nY);
        return;
    }
    if (g_pUIRoomMng) {
        g_pUIRoomMng->m_pHovered = g_pUIRoomMng->HitTest(nX, nY);
        // A board covers the world behind it, so the hovered kind is cleared while one is under
        // the mouse.
        if (g_pUIRoomMng->m_pHovered) g_pMouse->m_byHoverKind = 0;
    }
    m_Widgets.OnMouseMove(nX, nY);
    if (g_pUIWndMng) g_pUIWndMng->OnMouseMove(nX, nY);
}

// A press is offered to the message box, the widgets and the windows before it reaches the world.
// Locks are dropped first, so even a press that goes no further ends a locked attack.
void CGameScene::OnLButtonDown(HWND, int, int nX, int nY, WPARAM)
{
    if (!g_pMouse) return;
    g_pMouse->m_dwLeftLockTarget = g_pMouse->m_dwRightLockTarget = 0;
    if (Busy() || !g_pMyPlayer) return;
    if (BoxVisible()) {
        g_pMessageBox->OnLButtonDown(nX, nY);
        return;
    }
    if (KeyDown(VK_RBUTTON) || m_Widgets.OnLButtonDown(nX, nY)) return;
    g_pMouse->m_bLButtonHeld = 1;
    g_pMouse->UpdatePickRay();
    // The hovered object is copied so that the action and its later repeats keep their target when
    // the mouse moves off it.
    g_pMouse->m_dwHeldId = g_pMouse->m_dwHoverId;
    g_pMouse->m_byHeldKind = g_pMouse->m_byHoverKind;
    if (g_pUIWndMng) g_pUIWndMng->OnLButtonDown(nX, nY);  // sets or clears the UI-press flag
    if (g_pUIRoomMng && g_pUIRoomMng->m_pHovered) {
        // Boards are joined by a double click; a press on one does nothing in the world.
        g_pMouse->m_byHoverKind = g_pMouse->m_byHeldKind = 0;
        // The held flag was set above for an ordinary press, so it has to be taken back here.
        g_pMouse->m_bLButtonHeld = 0;
        return;
    }
    // In phases other than 0 and 255 the windows still get the press, but nothing happens in the
    // world.
    if (g_pAccountInfo && g_pAccountInfo->m_byWorldEntryPhase != 0 && g_pAccountInfo->m_byWorldEntryPhase != 255)
        return;
    g_pMouse->m_dwLButtonDownTime = g_dwFrameTime;
    StopFreeWalk();
    // Remembered only for a press on bare ground. OnLButtonUp compares it with the cell under the
    // release to tell a click from a drag.
    if (!g_pMouse->m_dwHeldId && g_pTerrain) g_pMouse->m_nPressCell = g_pTerrain->m_nPickedCell;
    // PressHeldObject can open a dialog and set the UI-press flag itself, which is why the flag is
    // tested again below and in DoLeftAction.
    if (!g_pMouse->m_byUIPress && g_pMouse->m_dwHeldId) PressHeldObject();
    if (!g_pMouse->m_byUIPress && g_pMouse->m_dwLastPickUpId && g_pMyPlayer->m_bPendingAction == ACTION_PICKUP &&
        g_pMouse->m_byHeldKind != 7) {
        // Pressing anything but a ground item cancels the pending pick-up. Forgetting the id as
        // well lets a new press on the same item send its request at once.
        g_pMouse->m_dwLastPickUpId = 0;
        g_pMyPlayer->m_bPendingAction = 0;
    }
    DoLeftAction();
    // Cleared only after the action, which reads the mode for guild invitations and social picks.
    // One press therefore uses up the mode.
    g_pMouse->m_nActionMode = 0;
}

void CGameScene::PressHeldObject()
{
    CMyPlayer& me = *g_pMyPlayer;
    const DWORD dwHeld = g_pMouse->m_dwHeldId;
    const int nKind = g_pMouse->m_byHeldKind;
    // A transformed player can only lock a monster with Ctrl. The return below also keeps it from
    // talking to NPCs and from picking up items.
    if (me.IsTransformed()) {
        if (nKind == OBJTYPE_MONSTER && IsCombatAllowedHere() && FindObject(dwHeld, OBJTYPE_MONSTER) &&
            KeyDown(VK_CONTROL)) {
            g_pMouse->m_dwLeftLockTarget = dwHeld;
            g_pMouse->m_byLockKind = OBJTYPE_MONSTER;
        } else if (nKind == 7) {
            ChatNoticeBoth(TEXT_NO_PICKUP_INFECTED, COLOR_REFUSAL);
        }
        return;
    }
    switch (nKind) {
    case OBJTYPE_NPC: {
        CNpc* pNpc = g_pObjectManager ? g_pObjectManager->FindNpc(int32_t(dwHeld)) : nullptr;
        // A conversation starts only when no steps are queued and no window is in the way.
        if (me.m_StepList.HasSteps() || !pNpc || !g_pUIWndMng || !g_pUIWndMng->IsIdle()) break;
        const NpcTableEntry* pEntry = g_pObjectManager->GetNpcTableEntry(pNpc->m_bTableIndex);
        if (!pEntry) break;
        // Tested before the menu codes, so a banker opens the bank even if its entry also has a
        // menu.
        if (pEntry->bDialogImage == NPC_JOB_BANKER) {
            g_pUIWndMng->m_Bank.Open();
        } else if (!pEntry->MenuCodes.empty()) {
            g_pUIWndMng->m_NpcDlg.Open(dwHeld, pNpc);
        } else {
            break;
        }
        // Marks the press as taken by the UI, so the DoLeftAction that follows neither walks nor
        // attacks behind the new window.
        g_pMouse->m_byUIPress = 1;
        g_pMouse->SetShape(CURSOR_NORMAL);
        break;
    }
    case OBJTYPE_MONSTER:
        if (FindObject(dwHeld, OBJTYPE_MONSTER) && KeyDown(VK_CONTROL)) {
            // The lock outlives the hover and the release: DoLeftAction prefers it to the held
            // object until the next press of either button clears it. Both buttons' locks share
            // one kind field.
            g_pMouse->m_dwLeftLockTarget = dwHeld;
            g_pMouse->m_byLockKind = OBJTYPE_MONSTER;
        }
        break;
    case 7: {
        int nX = 0, nY = 0;
        // The item may have vanished since it was hovered; then no request is made and nothing is
        // recorded.
        if (!GetObjectUpdateWorld()->FindLandItemTile(dwHeld, &nX, &nY)) break;
        if (ShouldRequestPickUp(g_pMouse->m_dwLastPickUpId, g_pMouse->m_dwLastPickUpTime, dwHeld, g_dwFrameTime)) {
            if (g_pPathFinder && g_pPathFinder->FindPath(&me.m_StepList, me.m_nTileX, me.m_nTileY, nX, nY, 1, 0))
                me.m_StepList.Pop();
            // Time and id change only with a new request, so refused presses do not prolong the
            // waiting time.
            g_pMouse->m_dwLastPickUpTime = g_dwFrameTime;
            g_pMouse->m_dwLastPickUpId = dwHeld;
            me.m_dwTargetId = dwHeld;
            me.SetAction(ACTION_PICKUP, 0);
        }
        break;
    }
    default: break;
    }
}

void CGameScene::FormAttackClick(DWORD dwTarget, int nKind, bool bSkill)
{
    // The form is used without a test, so callers may come here only while the own player has one.
    CUserMob& form = *OwnForm();
    if (!IsCombatAllowedHere()) {
        ChatNoticeBoth(TEXT_NO_COMBAT, COLOR_REFUSAL);
        return;
    }
    CGameObject* pTarget = FindFormTarget(dwTarget, nKind);
    if (!pTarget) return;
    const int nMotion = bSkill ? FORM_SKILL_MOTION : Rand() % 2 + 3;
    const int nAttackType = bSkill ? FORM_SKILL_ATTACK_TYPE : 0;
    CStepList path;
    if (FindAttackPath(form, *pTarget, nKind, &path)) {
        // No steps left after FindAttackPath means the target is in reach, so the attack starts
        // from the present cell.
        if (!path.HasSteps()) {
            form.Attack(dwTarget, uint8_t(nKind), nMotion, nAttackType, 0, 0);
        } else if (!IsPathEnd(path.Last(), m_nFormPathEndX, m_nFormPathEndY)) {
            // Reached only when the path ends somewhere other than the remembered end, so
            // repeating the click does not restart a walk to the same cell. A plain attack takes
            // the whole path; a skill attack first looks at the distance.
            if (!bSkill) {
                form.m_StepList.CopyFrom(path);
            } else if (GetCellDistance(form.m_nTileX, form.m_nTileY, pTarget->m_nTileX, pTarget->m_nTileY) <
                       PROJECTILE_RANGE) {
                // With PROJECTILE_RANGE 6, a target 5 cells away is hit from here, while at 6
                // cells the form has to come closer.
                form.Attack(dwTarget, uint8_t(nKind), nMotion, nAttackType, 0, 0);
            } else if (KeyDown(VK_SHIFT)) {
                // Shift means attack without walking, so out of range there is only the notice.
                // The return leaves the remembered path end as it was.
                ChatNoticeBoth(TEXT_TOO_FAR, COLOR_TOO_FAR);
                return;
            } else {
                // Only one step is queued, so the next click measures the distance again from the
                // new cell. RememberPathEnd then stores this step, not the end of the full path.
                const PathStep* pFirst = path.GetAt(0);
                form.m_StepList.Clear();
                form.m_StepList.Push(pFirst->m_sX, pFirst->m_sY, pFirst->m_bDirection);
            }
        }
    }
    RememberPathEnd();
}

// Collects the facts into an AttackClick, lets DecideAttack choose, and carries out the choice.
// Keeping the decision free of globals means its rules can be changed without touching this code.
void CGameScene::AttackClickOn(DWORD dwTarget, int nKind)
{
    CMyPlayer& me = *g_pMyPlayer;
    AttackClick click;
    click.bCombatAllowed = IsCombatAllowedHere();
    CGameObject* pTarget = FindObject(dwTarget, nKind);
    click.bExists = pTarget != nullptr;
    click.bTargetable = pTarget && pTarget->IsTargetable();
    click.nWeaponKind = me.m_bWeaponKind;
    click.bShift = KeyDown(VK_SHIFT);
    CStepList path;
    // The path search is skipped for a click that will be refused; the path fields then keep their
    // defaults, among them bPathFound true.
    if (pTarget && click.bCombatAllowed && click.bTargetable) {
        click.bPathFound = FindAttackPath(me, *pTarget, nKind, &path) != 0;
        click.nStepsLeft = path.GetCount();
        click.bLastStepIsPathEnd = IsPathEnd(path.Last(), m_nPathEndX, m_nPathEndY);
        click.nCellDistance = GetCellDistance(me.m_nTileX, me.m_nTileY, pTarget->m_nTileX, pTarget->m_nTileY);
    }
    switch (DecideAttack(click)) {
    case AttackDecision::TownRefusal: ChatNoticeBoth(TEXT_NO_COMBAT, COLOR_REFUSAL); break;
    case AttackDecision::ClearLocks: g_pMouse->m_dwLeftLockTarget = g_pMouse->m_dwRightLockTarget = 0; break;
    case AttackDecision::Attack: me.Attack(dwTarget, uint8_t(nKind), Rand() % 2 + ACTION_ATTACK1, 0, 0, 0); break;
    case AttackDecision::TakeFirstStep: {
        // The rest of the path is discarded, so a later click searches again from where the player
        // then stands.
        const PathStep* pFirst = path.GetAt(0);
        me.m_StepList.Clear();
        me.m_StepList.Push(pFirst->m_sX, pFirst->m_sY, pFirst->m_bDirection);
        break;
    }
    case AttackDecision::TakePath: me.m_StepList.CopyFrom(path); break;
    // The only outcome that returns early: the player does not move, so the remembered path end
    // must not change.
    case AttackDecision::TooFar: ChatNoticeBoth(TEXT_TOO_FAR, COLOR_TOO_FAR); return;
    case AttackDecision::Nothing: break;
    }
    RememberPathEnd();
}

void CGameScene::RememberPathEnd()
{
    // While a form exists its steps and its own pair of fields are used, otherwise the player's.
    // An empty step list keeps the old end, so it can outlast the walk it came from.
    CUserMob* pForm = OwnForm();
    CStepList& steps = pForm ? pForm->m_StepList : g_pMyPlayer->m_StepList;
    if (!steps.HasSteps()) return;
    const PathStep* pLast = steps.Last();
    (pForm ? m_nFormPathEndX : m_nPathEndX) = pLast->m_sX;
    (pForm ? m_nFormPathEndY : m_nPathEndY) = pLast->m_sY;
}

void CGameScene::DoLeftAction()
{
    if (Busy() || !g_pMouse || !g_pMyPlayer || !g_pMouse->m_bWalkEnabled) return;
    g_pMouse->m_dwLastLeftAction = g_dwFrameTime;
    // Id and kind must come from the same source: both from the lock if there is one, otherwise
    // both from the held object.
    const bool bLocked = g_pMouse->m_dwLeftLockTarget != 0;
    const DWORD dwTarget = bLocked ? g_pMouse->m_dwLeftLockTarget : g_pMouse->m_dwHeldId;
    const int nKind = bLocked ? g_pMouse->m_byLockKind : g_pMouse->m_byHeldKind;
    if (g_pMouse->m_byUIPress) {
        // A UI press stops the world action, with one exception: in guild pick mode a held player
        // is asked to join.
        if (g_pMouse->m_byUIPress == 1 && dwTarget && g_pMouse->m_nActionMode == GUILD_PICK_MODE)
            if (const CGameObject* pTarget = FindObject(dwTarget, OBJTYPE_PLAYER)) AskGuildInvitation(dwTarget, pTarget->m_szName);
        return;
    }
    PickCell();
    CMyPlayer& me = *g_pMyPlayer;
    if (!dwTarget) {
        // Without terrain or a picked cell the value is negative and the cursor stays normal. A
        // blocked cell changes only the cursor; the free move is started all the same.
        const int nCell = g_pTerrain ? g_pTerrain->m_nPickedCell : -1;
        const bool bBlocked = nCell >= 0 && g_pTerrain->GetCellBlocked(g_pTerrain->m_nPickedX, g_pTerrain->m_nPickedY);
        g_pMouse->SetShape(bBlocked ? CURSOR_BLOCKED : CURSOR_NORMAL);
        me.BeginFreeMove();
        return;
    }
    // Placed after the walking branch, so a player who cannot attack can still move.
    if (!me.CanAttack()) return;
    if (me.IsTransformed()) {
        // A form attacks players with a plain click but monsters only with Shift held.
        if (nKind == OBJTYPE_PLAYER || (nKind == OBJTYPE_MONSTER && KeyDown(VK_SHIFT)))
            FormAttackClick(dwTarget, nKind, false);
        return;
    }
    switch (nKind) {
    case OBJTYPE_PLAYER: {
        // Seam: the resurrection-potion pick comes with the item use.
        const CGameObject* pTarget = FindObject(dwTarget, OBJTYPE_PLAYER);
        // The sizeof does not evaluate pTarget, so a null target does no harm here. The extra zero
        // byte ends a name that fills its whole field.
        char szName[sizeof pTarget->m_szName + 1] = {};
        if (pTarget) std::memcpy(szName, pTarget->m_szName, strnlen(pTarget->m_szName, sizeof pTarget->m_szName));
        const int nSocial = pTarget ? SocialPickAction(g_pMouse->m_nActionMode, dwTarget, szName) : 0;
        if (nSocial == SOCIAL_PICK_DONE) break;
        // A social pick can order the attack without PK mode. If the player is gone, AttackClickOn
        // finds no target either and passes that on to the decision.
        if (nSocial == SOCIAL_PICK_ATTACK || (me.m_wState & STATE_PK_MODE)) AttackClickOn(dwTarget, nKind);
        break;
    }
    case OBJTYPE_MONSTER:
    case OBJTYPE_MONSTER_FORM: AttackClickOn(dwTarget, nKind); break;
    // NPCs and ground items were dealt with by PressHeldObject, so repeating this action does
    // nothing more to them.
    default: break;
    }
}

void CGameScene::OnLButtonUp(HWND, int nX, int nY, WPARAM)
{
    if (!g_pMouse) return;
    // Cleared before any return, so the button cannot stay marked as held when a box or the busy
    // state takes the release.
    g_pMouse->m_bLButtonHeld = 0;
    if (BoxVisible()) {
        m_byMessageBoxResult = BYTE(g_pMessageBox->OnLButtonUp(nX, nY));
        // Result 2 closes the program by posting WM_DESTROY to the window.
        if (m_byMessageBoxResult == 2) GetNetHost()->PostWindowMessage(WM_DESTROY, 0, 0);
        return;
    }
    if (Busy() || !g_pMyPlayer) {
        g_pMouse->m_dwLButtonDownTime = 0;
        return;
    }
    m_Widgets.OnLButtonUp(nX, nY);
    if (g_pUIWndMng) g_pUIWndMng->OnLButtonUp(nX, nY);
    if (g_pAccountInfo && g_pAccountInfo->m_byWorldEntryPhase != 0 && g_pAccountInfo->m_byWorldEntryPhase != 255)
        return;
    if (g_pMouse->m_byUIPress) {
        g_pMouse->m_dwHeldId = 0;
    } else if (!(KeyDown(VK_RBUTTON) && !g_pMouse->m_dwHeldId)) {
        g_pMouse->m_dwHeldId = 0;
        StopFreeWalk();
        CMyPlayer& me = *g_pMyPlayer;
        if (g_pMouse->m_bWalkEnabled && g_pMouse->m_byShape != CURSOR_PICK_TARGET &&
            (me.m_bMotion < ACTION_ATTACK1 || me.m_bMotion > ACTION_SKILL) && g_pTerrain) {
            // The ray and the cell are renewed because the mouse may have moved since the press.
            g_pMouse->UpdatePickRay();
            PickCell();
            const int nCell = g_pTerrain->m_nPickedCell;
            // Cells are numbered row by row: with a width of 100, tile X 5, Y 3 is cell 305.
            const int nOwnCell = me.m_nTileY * g_pTerrain->m_nCellWidth + me.m_nTileX;
            // Only a release in the pressed cell counts as a click and walks there by path. A drag
            // to another cell, or a click on the player's own cell, finds no path.
            if (nCell >= 0 && nCell == g_pMouse->m_nPressCell && nCell != nOwnCell && g_pPathFinder)
                g_pPathFinder->FindPath(&me.m_StepList, me.m_nTileX, me.m_nTileY, g_pTerrain->m_nPickedX,
                                        g_pTerrain->m_nPickedY, 0, 0);
        }
    }
    g_pMouse->m_dwLButtonDownTime = 0;
}

// The second press of a double click goes to the windows and widgets only: it sets no held flag
// and starts no walk or attack.
void CGameScene::OnLButtonDblClk(HWND, int, int nX, int nY, WPARAM)
{
    if (Busy() || !g_pMyPlayer || BoxVisible() || !g_pMouse) return;
    if (g_pUIWndMng) g_pUIWndMng->OnLButtonDblClk(nX, nY);  // the focused window, then the room boards
    m_Widgets.OnRButtonDown(nX, nY);
    g_pMouse->m_dwLButtonDownTime = 0;
}

void CGameScene::OnRButtonDown(HWND, int, int nX, int nY, WPARAM)
{
    if (!g_pMouse) return;
    g_pMouse->m_dwLeftLockTarget = g_pMouse->m_dwRightLockTarget = 0;
    if (Busy() || !g_pMyPlayer || BoxVisible()) return;
    // The left button has priority in the world, but a press that belongs to the UI lets the right
    // one through.
    if (!g_pMouse->m_byUIPress && KeyDown(VK_LBUTTON)) return;
    g_pMouse->m_bRButtonHeld = 1;
    m_Widgets.OnRButtonUp(nX, nY);
    if (g_pUIWndMng) g_pUIWndMng->OnRButtonDown(nX, nY);
    g_pMouse->UpdatePickRay();
    g_pMouse->m_dwHeldId = g_pMouse->m_dwHoverId;
    g_pMouse->m_byHeldKind = g_pMouse->m_byHoverKind;
    if (!g_pMouse->m_byUIPress && g_pMouse->m_dwHeldId) {
        // A monster form without a skill attack has no right action.
        if (CUserMob* pForm = OwnForm(); pForm && !pForm->m_bSkillAttack) return;
    }
    // Unlike the left lock this one is closed to monster forms. Combat permission is not asked
    // here, since DoRightAction tests it before using the skill.
    if (!g_pMouse->m_byUIPress && g_pMouse->m_dwHeldId && !OwnForm() && g_pMouse->m_byHeldKind == OBJTYPE_MONSTER &&
        FindObject(g_pMouse->m_dwHeldId, OBJTYPE_MONSTER) && KeyDown(VK_CONTROL)) {
        g_pMouse->m_dwRightLockTarget = g_pMouse->m_dwHeldId;
        g_pMouse->m_byLockKind = OBJTYPE_MONSTER;
    }
    DoRightAction();
}

void CGameScene::OnRButtonUp(HWND, int, int, WPARAM)
{
    if (!g_pMouse) return;
    g_pMouse->m_bRButtonHeld = 0;
    // Both buttons share the held id, so this ends the left button's held target too. A locked
    // target is kept.
    g_pMouse->m_dwHeldId = 0;
}

void CGameScene::DoRightAction()
{
    CUserMob* pForm = OwnForm();
    // The right action needs a standing player and form and a free left button, so it never
    // interrupts a walk.
    if (Busy() || !g_pMouse || !g_pMyPlayer || !g_pMouse->m_bWalkEnabled || g_pMyPlayer->m_bStepping ||
        (pForm && pForm->m_bStepping) || g_pMouse->m_bLButtonHeld || KeyDown(VK_LBUTTON))
        return;
    g_pMouse->m_dwLastRightAction = g_dwFrameTime;
    const bool bLocked = g_pMouse->m_dwRightLockTarget != 0;
    DWORD dwTarget = bLocked ? g_pMouse->m_dwRightLockTarget : g_pMouse->m_dwHeldId;
    int nKind = bLocked ? g_pMouse->m_byLockKind : g_pMouse->m_byHeldKind;
    if (g_pMouse->m_byUIPress) return;
    if (pForm) {
        // Called for any kind, because it also drops the locks of a target that can no longer be
        // attacked.
        if (!FindFormTarget(dwTarget, nKind)) return;
        if (pForm->CanAttack() && pForm->m_bSkillAttack && nKind == OBJTYPE_PLAYER) FormAttackClick(dwTarget, nKind, true);
        return;
    }
    // A party member's face under the mouse becomes the target.
    if (const uint32_t dwMember = g_pUIParty ? g_pUIParty->MemberAtPoint(g_pMouse->m_nX, g_pMouse->m_nY) : 0) {
        // A face in the party list wins over both the locked and the held target.
        dwTarget = dwMember;
        nKind = OBJTYPE_PLAYER;
    }
    PickCell();
    // Tested before the town check, so a player without a chosen skill gets no refusal notice.
    if (g_pMyPlayer->m_bSkillId == SKILL_NONE || !g_pMyPlayer->CanAttack()) return;
    if (!IsCombatAllowedHere()) {
        ChatNoticeBoth(TEXT_NO_COMBAT, COLOR_REFUSAL);
        return;
    }
    // The target id can be 0 here: a skill is passed on even when the press hit no object.
    if (g_pSkillTable) g_pSkillTable->UseSkill(g_pMyPlayer->m_bSkillId, dwTarget, nKind);
}

void CGameScene::OnMapObjectClick(uint8_t byPickFlag, uint8_t, uint8_t, uint8_t byPickMode)
{
    // Only pick flag 2 opens a window: mode 2 the weapon upgrade, mode 3 the armor upgrade. Other
    // modes do nothing.
    if (byPickFlag != 2 || !g_pUIWndMng) return;
    if (byPickMode == 2) g_pUIWndMng->m_Upgrade.OpenWeapon();
    if (byPickMode == 3) g_pUIWndMng->m_Upgrade.OpenArmor();
}
