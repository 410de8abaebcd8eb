// What the object-update bundle and the own character's messages do to the program's world: the
// object manager, the players, the terrain, the lighting and the world scene. Start-up installs
// both; where a class of the world is not built yet, its step is a marked seam.

#include "shell/app/NetHost.h"

#include "net/characterdata.h"
#include "net/loginroad.h"
#include "net/nethost.h"
#include "net/objectupdate.h"
#include "net/partymessages.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Mouse.h"
#include "shell/gfx/SceneLighting.h"
#include "shell/hud/WidgetManager.h"
#include "shell/scenes/GameScene.h"
#include "shell/scenes/LoadingScene.h"
#include "ui/UIWndMng.h"
#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "fx/skill/SkillEffectList.h"
#include "world/items/Damage.h"
#include "world/items/Item.h"
#include "world/items/ItemTable.h"
#include "world/map/MapObjectManager.h"
#include "world/map/PathFinder.h"
#include "world/map/SkillTable.h"
#include "world/map/Terrain.h"
#include "world/map/Weather.h"
#include "world/objects/Monster.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OtherPlayer.h"
#include "world/objects/UserMob.h"
#include "world/objects/WorldClear.h"
#include "ui/UIRoomMng.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Values of the account's world entry phase. PlaceOwnCharacter refuses to run in the first and
// applies the town revival in the second.
constexpr uint8_t PHASE_NONE = 0;
constexpr uint8_t PHASE_TOWN_RETURN = 2;
constexpr int INFECTED_LINE = 338;  // "미스트에 감염되어 몬스터가 되었습니다."
// Byte order is 0x00BBGGRR, so this is a light cyan.
constexpr COLORREF INFECTED_COLOR = 0xFFFF64;

// Looks in the object manager alone and does not compare the id with the own player's; AnyPlayer
// does that first. Null also covers the time before the manager exists.
CPlayer* OtherPlayer(uint32_t id)
{
    return g_pObjectManager ? static_cast<CPlayer*>(g_pObjectManager->FindPlayer(int32_t(id))) : nullptr;
}

// The own player or another player.
CPlayer* AnyPlayer(uint32_t id)
{
    if (g_pMyPlayer && g_pMyPlayer->m_dwObjectId == id) return g_pMyPlayer;
    return OtherPlayer(id);
}

// Searches the own player, other players, monsters and NPCs in that order, and the first match
// wins.
CGameObject* AnyObject(uint32_t id)
{
    if (CPlayer* p = AnyPlayer(id)) return p;
    if (!g_pObjectManager) return nullptr;
    if (CGameObject* m = g_pObjectManager->FindMonster(int32_t(id))) return m;
    return g_pObjectManager->FindNpc(int32_t(id));
}

// Resets the whole record before filling in three fields, so the fields a caller does not supply
// have their reset values.
CItem MakeItem(uint16_t wCode, uint32_t dwFlags, uint32_t dwCount = 1)
{
    ItemData data{};
    data.Reset();
    data.m_wCode = wCode;
    data.m_dwCount = dwCount;
    data.m_dwFlags = dwFlags;
    return CItem(data);
}

// Monsters take their height from the monster table; other types look their kind up in the
// character table. A missing configuration or an unknown kind gives 0, so a number is still added,
// just without the extra height.
float KindHeight(const CGameObject& o)
{
    if (!g_pConfig) return 0.0f;
    if (o.m_bType == OT_MONSTER) {
        const MonsterInfo* p = g_pConfig->GetMonsterInfo(o.m_bKind);
        return p ? float(p->wLabelHeight) : 0.0f;
    }
    const CharacterKindInfo* p = g_pConfig->GetCharacterKindInfo(o.m_bKind);
    return p ? float(p->wLabelHeight) : 0.0f;
}

void AddNumber(const CGameObject& o, int nValue, int nFlag, DWORD dwDelay)
{
    if (g_pDamageManager) g_pDamageManager->Add(o.m_matWorld, KindHeight(o), nValue, nFlag, dwDelay);
}

// Carries out object updates on the global managers. Most methods turn an id into an object, act
// on it and do nothing when the id is unknown, so an update for an object already removed has no
// effect. The lookup used matters: AnyPlayer includes the own player, OtherPlayer leaves it out.
class CShellObjectUpdateWorld : public IObjectUpdateWorld {
public:
    uint32_t OwnPlayerId() override { return g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0; }
    // The own player is tested first and reported as such even in monster form; another player in
    // that form gets its own type, so callers can tell it from a real monster.
    int FindObjectType(uint32_t id) override
    {
        if (g_pMyPlayer && g_pMyPlayer->m_dwObjectId == id) return OBJTYPE_OWN_PLAYER;
        if (CPlayer* p = OtherPlayer(id)) return p->IsTransformed() ? OBJTYPE_MONSTER_FORM : OBJTYPE_PLAYER;
        if (FindMonster(id)) return OBJTYPE_MONSTER;
        if (FindNpc(id)) return OBJTYPE_NPC;
        return OBJTYPE_NONE;
    }
    bool FindPlayer(uint32_t id) override { return OtherPlayer(id) != nullptr; }
    bool FindMonster(uint32_t id) override { return g_pObjectManager && g_pObjectManager->FindMonster(int32_t(id)); }
    bool FindNpc(uint32_t id) override { return g_pObjectManager && g_pObjectManager->FindNpc(int32_t(id)); }
    bool IsInMonsterForm(uint32_t id) override
    {
        CPlayer* p = AnyPlayer(id);
        return p && p->IsTransformed();
    }
    bool IsTargetable(uint32_t id) override
    {
        CGameObject* o = AnyObject(id);
        return o && o->IsTargetable();
    }
    // Without a terrain no cell is valid.
    bool IsTileValid(int x, int y) override { return g_pTerrain && g_pTerrain->IsCellInside(x, y); }
    // Reading taken: the map record's combat byte says whether monsters live on the map.
    bool MapAllowsMonsters() override { return IsCombatAllowedHere(); }
    bool IsGroundSkill(int nSkill) override
    {
        const SkillData* pSkill = g_pSkillTable ? g_pSkillTable->GetSkill(nSkill) : nullptr;
        return pSkill && pSkill->GetTargetMode() == 1;
    }
    // Row in the high half, column in the low: x 5, y 3 gives 0x00030005. The mask keeps a
    // negative column from spilling its sign bits into the row. An unknown id gives 0, the same
    // value as cell (0, 0).
    uint32_t PackedCellOf(uint32_t id) override
    {
        CGameObject* o = AnyObject(id);
        return o ? uint32_t(o->m_nTileY) << 16 | uint32_t(o->m_nTileX & 0xFFFF) : 0;
    }
    bool FindLandItemTile(uint32_t itemId, int* x, int* y) override
    {
        if (!g_pItemTable) return false;
        g_pItemTable->GetLandItemTile(itemId, x, y);
        // The table reports through x, and -1 there means the item is not on the ground. Without a
        // table both outputs stay untouched, so callers must look at the result first.
        return *x != -1;
    }

    void PlaceOwnCharacter(const OwnPlacement& p) override;
    // Hit points stop at 0: 30 points less 50 damage leave 0, not -20. Reaching 0 starts no death
    // here; that is done by OwnDeath in the own character's class.
    void DamageOwnPlayer(int nAmount) override
    {
        if (!g_pMyPlayer) return;
        OwnCharacterValues& v = g_pMyPlayer->m_Values;
        v.sHp = int16_t(std::max(0, v.sHp - nAmount));
        g_pMyPlayer->AddTension(1);
    }

    bool CreatePlayer(uint32_t id, int x, int y, int kind, const char* name) override
    {
        return g_pObjectManager && g_pObjectManager->CreatePlayer(int32_t(id), x, y, uint8_t(kind), name);
    }
    // Moves another player without walking. The old steps are cleared first, or it would go on
    // along a path that starts at its former cell. Tile, current step and world position are then
    // set together so that they agree.
    void WarpPlayer(uint32_t id, int x, int y) override
    {
        CPlayer* p = OtherPlayer(id);
        if (!p) return;
        p->m_StepList.Clear();
        p->m_nTileX = x;
        p->m_nTileY = y;
        p->m_CurrentStep = PathStep{int16_t(x), int16_t(y), STEP_NO_DIRECTION};
        const float fHeight = g_pTerrain ? g_pTerrain->GetCellHeight(x, y) : 0.0f;
        p->SetPosition(CellCenterX(x), CellCenterZ(y), fHeight);
        // Replaces the whole state word, so the battle bit and any other state are dropped as
        // well.
        p->m_wState = GOSTATE_RUNNING;
    }
    void RemovePlayer(uint32_t id) override
    {
        if (g_pObjectManager) g_pObjectManager->RemovePlayer(int32_t(id));
    }
    void BeginUserMobForm(uint32_t id, int nKind, int nValue) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->BeginUserMobForm(nKind, nValue, 0);
    }
    void SetGuild(uint32_t id, const GuildBlock& g) override
    {
        CPlayer* p = AnyPlayer(id);
        if (!p) return;
        // Cuts a name that is too long for the field and still terminates it.
        std::snprintf(p->m_szGuildName, sizeof p->m_szGuildName, "%s", g.szName);
        p->m_bGuildOuterMark = g.byEmblemA;
        p->m_bGuildInnerMark = g.byEmblemB;
        p->m_bGuildGrade = g.byRank;
        p->m_bMemberGrade = g.byRole;
    }
    void SetGuildRank(uint32_t id, int r) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->m_bGuildGrade = uint8_t(r);
    }
    void SetGuildRole(uint32_t id, int r) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->m_bMemberGrade = uint8_t(r);
    }
    void EquipItem(uint32_t id, uint16_t code, uint32_t flags, int slot, int equip) override
    {
        if (CPlayer* p = AnyPlayer(id)) {
            // The item is a local copy, so the pointer handed over is good only for the duration
            // of the call.
            CItem item = MakeItem(code, flags);
            p->EquipItem(&item, slot, equip);
        }
    }
    void SetPlayerStatus(uint32_t id, uint32_t flags) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->SetStatusFlags(flags);
    }
    void SetDeadPose(uint32_t id) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->SetDeadPose();
    }
    void SetAction(uint32_t id, int a, int f) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->SetAction(a, f);
    }
    void SetAttackMode(uint32_t id, int on) override
    {
        // Changes the battle bit and leaves the other state bits alone.
        if (CPlayer* p = AnyPlayer(id)) p->m_wState = uint16_t(on ? (p->m_wState | GOSTATE_BATTLE) : (p->m_wState & ~GOSTATE_BATTLE));
    }
    void StartTeleportEffect(uint32_t id) override
    {
        if (CPlayer* p = AnyPlayer(id)) p->StartTeleportEffect(0);
    }
    // Level-up and blessing have slots of their own, so a second one replaces the first; other
    // types are added to the effect list and can run side by side.
    void ReplaceCharacterEffect(uint32_t id, int nType) override
    {
        CPlayer* p = AnyPlayer(id);
        if (!p) return;
        if (nType == CEFFECT_LEVEL_UP) p->ReplaceFixedEffect(FIXED_LEVEL_UP, p->MakeEffect(nType));
        else if (nType == CEFFECT_BLESSING) p->ReplaceFixedEffect(FIXED_BLESSING, p->MakeEffect(nType));
        else p->AddEffectList(p->MakeEffect(nType));
    }
    void StartTension(uint32_t id, int level) override
    {
        if (CPlayer* p = OtherPlayer(id)) p->StartTension(level);
    }
    void PlayerAttack(uint32_t id, uint32_t target, int kind, int action, int skill, int level) override
    {
        // The last argument is 1 for attacks reported for other players; the skill host below
        // passes 0 for the own player's.
        if (CPlayer* p = OtherPlayer(id)) p->Attack(target, uint8_t(kind), action, skill, level, 1);
    }
    // Shows the text over the speaker and adds it to the chat window. The name length is bounded
    // by the field size, so a name that fills its field without a terminator is not read past its
    // end.
    void Speak(uint32_t id, const char* text) override
    {
        CPlayer* p = AnyPlayer(id);
        if (!p) return;
        p->SetSpeech(text, 0xFFFFFF);
        // A player in monster form is named by its monster kind.
        const std::string name = p->m_pUserMob ? GetMonsterKindName(p->m_pUserMob->m_bKind)
                                               : std::string(p->m_szName, strnlen(p->m_szName, sizeof p->m_szName));
        if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddSpeechLine(name.c_str(), text);
    }
    void ApplyObjectPath(uint32_t id, int kind, int run, int sx, int sy, const std::vector<PathStepData>& steps) override;

    void CreateNpc(uint32_t id, int x, int y, int index) override
    {
        if (g_pObjectManager) g_pObjectManager->CreateNpc(int32_t(id), x, y, index);
    }
    void CreateMonster(uint32_t id, int x, int y, int kind, int mode, int level, int grade, int form) override
    {
        if (g_pObjectManager)
            g_pObjectManager->CreateMonster(int32_t(id), x, y, uint8_t(kind), mode, uint8_t(level), grade, uint8_t(form));
    }
    static CMonster* Monster(uint32_t id) { return g_pObjectManager ? g_pObjectManager->FindMonster(int32_t(id)) : nullptr; }
    void SetMonsterStatus(uint32_t id, uint32_t flags) override
    {
        if (CMonster* m = Monster(id)) m->SetStatusFlags(flags);
    }
    void TouchMonster(uint32_t id) override
    {
        // Stamps the monster with the frame's time, not the current tick, so all monsters touched
        // in one frame get the same value.
        if (CMonster* m = Monster(id)) m->m_dwLastMoved = g_dwFrameTime;
    }
    void MonsterDie(uint32_t id, int variant) override
    {
        if (CMonster* m = Monster(id)) m->Die(variant);
    }
    void MonsterLevelUp(uint32_t id) override
    {
        if (CMonster* m = Monster(id)) m->OnLevelUp();
    }
    void SetMonsterForm(uint32_t id, int form) override
    {
        if (CMonster* m = Monster(id)) m->SetForm(uint8_t(form));
    }
    void AddDamage(uint32_t id, int value, int flag, DWORD delay) override
    {
        if (CGameObject* o = AnyObject(id)) AddNumber(*o, value, flag, delay);
    }
    // Reaches other players and monsters. A hit on the own player arrives through OnHit of the own
    // character's class.
    void OnHit(uint32_t id) override
    {
        if (CPlayer* p = OtherPlayer(id)) p->OnHit();
        else if (CMonster* m = Monster(id)) m->OnHit();
    }
    void MonsterAttack(uint32_t id, int motion, uint32_t target, uint16_t damage) override
    {
        CMonster* m = Monster(id);
        if (!m) return;
        // The attack's hit frame shows the number and the hit effect.
        m->m_dwTargetId = target;
        m->m_wDamage = damage;
        // Comes last, so the motion starts with its target and damage already in place.
        m->SetAction(motion);
    }
    void AddLandItem(const LandItemData& d) override
    {
        if (!g_pItemTable) return;
        const ItemData data{d.wCode, 0, d.dwItemId, d.dwCount, d.dwFlags, d.wData1, d.wData2};
        // Ownership of the item moves to the table.
        g_pItemTable->AddLandItem(std::make_unique<CItem>(data, d.nX, d.nY));
    }
    void DestroyLandItem(uint32_t id) override
    {
        if (g_pItemTable) g_pItemTable->DestroyLandItem(id);
    }
    bool HasRoom(uint32_t owner) override { return g_pUIRoomMng && g_pUIRoomMng->FindRoom(int32_t(owner)); }
    void AddRoom(uint32_t owner, int shop, int locked, const char* title) override
    {
        if (!g_pUIRoomMng) return;
        // Removes the owner's earlier room first, so an owner who opens a new one does not end up
        // with two. The lock applies to chat rooms; a shop ignores it.
        g_pUIRoomMng->DeleteRoom(int32_t(owner));
        if (shop) g_pUIRoomMng->AddRoom(new CShopRoom(int32_t(owner), title));
        else g_pUIRoomMng->AddRoom(new CChatRoom(int32_t(owner), title, locked));
    }
    void DeleteRoom(uint32_t owner) override
    {
        if (g_pUIRoomMng) g_pUIRoomMng->DeleteRoom(int32_t(owner));
    }
    void DebugLine(const char* text) override { WriteLog(nullptr, 1, "%s", text); }
    void RequestMemberHpOnce(uint32_t id) override { ::RequestMemberHpOnce(id); }
};

// Gives an object the path the server sent, starting at (sx, sy). If the object stands elsewhere
// on this side, a path from its cell to that start is put in front, so it walks to the start
// instead of jumping. Kind 0 is another player, 1 a monster and any other value an NPC. The run
// flag affects players only.
void CShellObjectUpdateWorld::ApplyObjectPath(uint32_t id, int kind, int run, int sx, int sy,
                                              const std::vector<PathStepData>& steps)
{
    CGameObject* o = nullptr;
    int nAround = 0;
    if (kind == 0) {
        CPlayer* p = OtherPlayer(id);
        if (!p) return;
        // Seam: a player in monster form walks its form's path once the form exists.
        p->m_wState = uint16_t(run ? (p->m_wState | GOSTATE_RUNNING) : (p->m_wState & ~GOSTATE_RUNNING));
        o = p;
    } else if (g_pObjectManager) {
        o = kind == 1 ? static_cast<CGameObject*>(g_pObjectManager->FindMonster(int32_t(id)))
                      : static_cast<CGameObject*>(g_pObjectManager->FindNpc(int32_t(id)));
        // Takes the size entry of the monster's kind for the path search; players and NPCs search
        // with 0.
        if (o && kind == 1 && g_pConfig)
            if (const MonsterInfo* pInfo = g_pConfig->GetMonsterInfo(o->m_bKind)) nAround = pInfo->byLarge;
    }
    if (!o) return;
    // Dropped before the new steps are added, as the pushes below append to what is there.
    o->m_StepList.Clear();
    if ((sx != o->m_nTileX || sy != o->m_nTileY) && g_pPathFinder) {
        // The search writes into a list of its own, and its steps are copied only when it
        // succeeds. Say the object is at (10, 10) and the path starts at (12, 10): the steps found
        // between them go in first, then the sent ones. If no path is found, the list holds the
        // sent steps alone.
        CStepList scratch;
        scratch.Create(PATH_STATIC_STEPS);
        if (g_pPathFinder->FindPath(&scratch, o->m_nTileX, o->m_nTileY, sx, sy, 1, nAround))
            for (int i = 0; i < scratch.GetCount(); ++i) {
                const PathStep* s = scratch.GetAt(i);
                o->m_StepList.Push(s->m_sX, s->m_sY, s->m_bDirection);
            }
    }
    for (const PathStepData& s : steps) o->m_StepList.Push(s.nX, s.nY, s.byDirection);
}

// Puts the own character into the world after a login, teleport or revival. It needs the player,
// the account data and an entry phase other than PHASE_NONE, and it sets that phase back at the
// end, so a second placement without a new entry is only logged. In between it clears what
// belonged to the former place, applies the town revival, decides between dead and alive, sets the
// cell and starts the arrival effect.
void CShellObjectUpdateWorld::PlaceOwnCharacter(const OwnPlacement& p)
{
    if (!g_pMyPlayer || !g_pAccountInfo) return;
    CMyPlayer& me = *g_pMyPlayer;
    const uint8_t byPhase = g_pAccountInfo->m_byWorldEntryPhase;
    if (byPhase == PHASE_NONE) {
        WriteLog(nullptr, 1, "Code 990\n");
        return;
    }
    g_pAccountInfo->m_byPendingTeleport = 0;
    SendCharacterAliveMsg();
    // Objects and effects of the former place go before the character gets its new cell.
    ClearServerObjects();
    if (g_pMonsterEffectList) g_pMonsterEffectList->Clear();
    if (g_pSkillEffectList) g_pSkillEffectList->Clear();
    if (g_pPointEffectList) g_pPointEffectList->Clear();
    // A revival in town costs 0.5 percent of the experience entry for the character's level, and
    // nothing below level 6. An entry of 20000 costs 100 points. Hit points and mana are then
    // filled to their maximum.
    if (byPhase == PHASE_TOWN_RETURN) {
        OwnCharacterValues& v = me.m_Values;
        // Seam: the UI root's penalty-exempt flag and its two state values come with the UI root.
        const uint32_t dwPenalty =
            v.byLevel < 6 || !g_pItemTable ? 0 : uint32_t(double(g_pItemTable->GetExp(v.byLevel, 0)) * 0.005);
        // Stops at 0: the values are unsigned, and a plain subtraction could wrap to a huge
        // amount.
        v.dwExp = v.dwExp > dwPenalty ? v.dwExp - dwPenalty : 0;
        v.sHp = v.sHpMax;
        v.wMp = v.wMpMax;
        // Marks the return to town. The test for death below reads this bit and clears it again.
        if (g_pGameScene) g_pGameScene->m_dwStateWord |= SCENE_STATE_DEATH_BIT;
        // OwnDeath starts its fade with 0 as the second argument; this one passes 1, and only if a
        // fade mode is still on.
        if (g_pSceneLighting && g_pSceneLighting->m_nScreenFadeMode != SF_OFF) g_pSceneLighting->StartScreenFade(700, 1);
    }
    // The id may differ from the one the player was created with. Lookups by id compare against
    // this field, so later updates find the character under the new one.
    me.m_dwObjectId = p.dwId;
    if (g_pWidgetManager) g_pWidgetManager->m_RevivalBtn.SetStyle(WIDGET_HIDDEN, 1);
    if (g_pMouse) {
        // Ends the busy state; while it lasts and a loading scene exists, the frame does not
        // present.
        g_pMouse->m_bBusy = 0;
        g_pMouse->m_bTeleporting = 0;
    }
    me.SetStatusFlags(p.dwStatus);
    // Reading taken: placed dead when the status says so, or when the character died (the death
    // bit of the second word) and did not return to town since (the bit of the first word).
    bool bDead = (p.dwStatus & 1) != 0;
    if (g_pGameScene) {
        // After a death without a return to town, the second word has the bit and the first does
        // not, so the character is placed dead. After a town revival both have it, and only the
        // status can still say dead.
        bDead = bDead || ((g_pGameScene->m_dwStateWord2 & SCENE_STATE_DEATH_BIT) &&
                          !(g_pGameScene->m_dwStateWord & SCENE_STATE_DEATH_BIT));
        // Both bits are used up here; left standing, they would decide the next placement as well.
        g_pGameScene->m_dwStateWord &= ~SCENE_STATE_DEATH_BIT;
        g_pGameScene->m_dwStateWord2 &= ~SCENE_STATE_DEATH_BIT;
    }
    if (bDead) {
        me.m_Values.sHp = 0;
        me.SetAction(ACTION_DEATH, 0);
    } else {
        me.SetAction(ACTION_IDLE, 1);
    }
    me.m_StepList.Clear();
    // A cell outside the terrain is logged and skipped. The character keeps its old cell, and the
    // rest of the placement still runs.
    if (!g_pTerrain || !g_pTerrain->IsCellInside(p.nX, p.nY)) {
        WriteLog(nullptr, 1, "own character placed outside the map at (%d, %d)\n", p.nX, p.nY);
    } else {
        me.SetTilePosition(p.nX, p.nY);
        g_pTerrain->UpdateVisibleArea();
    }
    if (p.byArrival == 1) {
        if (me.IsTransformed()) GetNetHost()->PostWindowMessage(WM_DESTROY, 0, 0);
        else me.StartTeleportEffect(0);
    } else {
        // The appearance takes the teleport slot: its end lets the player walk.
        me.ReplaceFixedEffect(FIXED_TELEPORT, me.MakeEffect(CEFFECT_APPEARANCE));
    }
    g_pAccountInfo->m_byWorldEntryPhase = PHASE_NONE;
    // Nothing of a step begun before the placement may go on, or the character would walk away
    // from its new cell.
    me.m_bStepping = 0;
    me.m_StepList.Clear();
    // The inventory binds to the character's items once, on the first appearance.
    if (g_pUIWndMng) g_pUIWndMng->m_Inventory.AutoSort();
}

// Applies the messages about the own character. The player may not exist yet, so the methods test
// for it and do nothing, or answer null, 0, false or -1, when it is absent.
class CShellOwnCharacterWorld : public IOwnCharacterWorld {
public:
    OwnCharacterValues* Values() override { return g_pMyPlayer ? &g_pMyPlayer->m_Values : nullptr; }
    uint32_t OwnPlayerId() override { return g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0; }
    bool InMonsterForm() override { return g_pMyPlayer && g_pMyPlayer->IsTransformed(); }
    // Refuses a second player instead of replacing the first, since other code reaches the
    // character through the same global pointer. A start cell outside the terrain, or a missing
    // terrain, leaves out the tile placement but still creates the player.
    bool CreateOwnPlayer(uint32_t id, int x, int y, int kind, const char* name) override
    {
        if (g_pMyPlayer) return false;
        g_pMyPlayer = new CMyPlayer(id, x, y, uint8_t(kind), name);
        if (g_pTerrain && g_pTerrain->IsCellInside(x, y)) g_pMyPlayer->SetTilePosition(x, y);
        return true;
    }
    void BeginWorldLighting(int preset, DWORD ms) override
    {
        if (g_pSceneLighting) g_pSceneLighting->BeginTransition(preset, ms);
    }
    void CreateWeather() override
    {
        if (g_pWeather) g_pWeather->Create();
    }
    void EquipOwn(int slot, uint16_t code, uint32_t flags, int equip) override
    {
        if (!g_pMyPlayer) return;
        CItem item = MakeItem(code, flags);
        g_pMyPlayer->EquipItem(&item, slot, equip);
    }
    void SetInventoryItem(int cell, uint16_t code, int count, uint32_t flags, uint16_t v1, uint16_t v2) override
    {
        // The cell comes from a message and indexes a fixed array, so it is checked against both
        // ends before use.
        if (!g_pMyPlayer || cell < 0 || cell >= INVENTORY_SIZE) return;
        // A count of 0 is stored as 1, so an item that is present has at least one piece.
        CItem item = MakeItem(code, flags, uint32_t(count ? count : 1));
        item.m_ItemData.m_wValue1 = v1;
        item.m_ItemData.m_wValue2 = v2;
        g_pMyPlayer->m_aInventory[cell] = item;
    }
    // A level of -1 keeps the learned level.
    bool SetSkill(int index, int level, uint32_t exp) override
    {
        // Tested before anything is written, so an invalid index changes neither level nor
        // experience.
        if (!g_pSkillTable || !g_pSkillTable->IsValidSkill(index)) return false;
        if (level >= 0) g_pSkillTable->SetLevel(index, level);
        g_pSkillTable->SetExperience(index, exp);
        return true;
    }
    bool SkillLevelUp(int index, uint32_t exp) override
    {
        if (!g_pSkillTable || !g_pSkillTable->IsValidSkill(index)) return false;
        // The new level is counted up from the one held here, while the experience is taken as
        // given. Applying the same message twice would therefore raise the level twice.
        g_pSkillTable->SetLevel(index, g_pSkillTable->GetLevel(index) + 1);
        g_pSkillTable->SetExperience(index, exp);
        return true;
    }
    // The scene enters first, then the attack speed is worked out. Clearing the busy flag comes
    // last and lets the frame present again.
    void EnterWorld() override
    {
        if (g_pGameScene) g_pGameScene->EnterWorld();
        if (g_pMyPlayer) g_pMyPlayer->UpdateAttackSpeed();
        if (g_pMouse) g_pMouse->m_bBusy = 0;
    }
    void SetStatusFlags(uint32_t flags) override
    {
        if (g_pMyPlayer) g_pMyPlayer->SetStatusFlags(flags);
    }
    void AddDamageNumber(int value, int flag) override
    {
        if (g_pMyPlayer) AddNumber(*g_pMyPlayer, value, flag, 0);
    }
    void OnHit() override
    {
        if (g_pMyPlayer) g_pMyPlayer->OnHit();
    }
    void AddTension(int large) override
    {
        if (g_pMyPlayer) g_pMyPlayer->AddTension(large);
    }
    void SetTension(int value) override
    {
        if (g_pMyPlayer) g_pMyPlayer->m_wTension = uint16_t(value);
    }
    void ShowStatButtons() override
    {
        if (g_pUIWndMng) g_pUIWndMng->m_Status.ShowStatButtons();
    }
    void ReplaceLevelUpEffect() override
    {
        if (g_pMyPlayer) g_pMyPlayer->ReplaceFixedEffect(FIXED_LEVEL_UP, g_pMyPlayer->MakeEffect(CEFFECT_LEVEL_UP));
    }
    // Handles two deaths. In monster form the form alone dies and the revival button appears.
    // Otherwise pending teleports are dropped, effects and windows are closed, the screen fades
    // and the resurrect window opens. Both paths set the death bit that PlaceOwnCharacter reads at
    // the next placement.
    void OwnDeath(int nVariant) override
    {
        if (!g_pMyPlayer) return;
        if (g_pWidgetManager) g_pWidgetManager->m_TensionBtn.SetStyle(WIDGET_HIDDEN, 1);
        if (CUserMob* pForm = g_pMyPlayer->m_pUserMob) {
            // The form dies; the revival button gives it up.
            pForm->Die(nVariant);
            if (g_pWidgetManager) g_pWidgetManager->m_RevivalBtn.Show(0);
            if (g_pGameScene) g_pGameScene->m_dwStateWord2 |= SCENE_STATE_DEATH_BIT;
            return;
        }
        if (g_pAccountInfo) {
            // A teleport still waiting from before the death must not be carried out afterwards;
            // -1 stands for no destination and no item.
            g_pAccountInfo->m_byPendingTeleport = 0;
            g_pAccountInfo->m_nPendingTeleportDest = -1;
            g_pAccountInfo->m_nPendingTeleportItem = -1;
        }
        g_pMyPlayer->DestroyEffectList();
        g_pMyPlayer->SetAction(ACTION_DEATH, 0);
        if (g_pSceneLighting) g_pSceneLighting->StartScreenFade(1000, 0);
        if (g_pUIWndMng) {
            const uint8_t bKind = g_pMyPlayer->m_bKind;
            g_pUIWndMng->CloseAll(1);  // the quick bar and the party stay
            // Puts back the kind saved before the windows were closed, so closing them cannot
            // leave the character with another one.
            g_pMyPlayer->m_bKind = bKind;
            // Opened after CloseAll, which could otherwise close it again.
            g_pUIWndMng->m_Resurrect.Open();
        }
        if (g_pGameScene) g_pGameScene->m_dwStateWord2 |= SCENE_STATE_DEATH_BIT;
    }
    // Does nothing when the player already has a monster form. If the infecting monster is known
    // here, the player and the monster play their deaths and no form begins in this call; if it is
    // not, the form begins at once. The chat notice follows in both cases.
    void Infected(uint32_t dwMonsterId, int nMonsterKind) override
    {
        if (!g_pMyPlayer || g_pMyPlayer->IsTransformed()) return;
        if (CMonster* pMonster = g_pObjectManager ? g_pObjectManager->FindMonster(int32_t(dwMonsterId)) : nullptr) {
            // Seam: the infecting monster's effect and the own infected mark come with the form's work.
            g_pMyPlayer->SetAction(ACTION_DEATH, 0);
            pMonster->Die(3);
        } else {
            g_pMyPlayer->BeginUserMobForm(nMonsterKind, 0, 0);
        }
        ChatNotice(MessageLine(INFECTED_LINE), INFECTED_COLOR);
    }
    void ChatNotice(const char* text, COLORREF color) override { GetNetHost()->AddChatNotice(text, color); }
    void WorldTime(const BYTE* bytes) override
    {
        static bool s_bFirst = true;
        // The low three bits pick one of the presets 0 to 7, so a byte of 9 selects preset 1. The
        // first call changes over in 10 ms, practically at once; later ones take 30 seconds. The
        // flag is static and lasts for the whole run, so entering the world again does not reset
        // it.
        if (g_pSceneLighting) g_pSceneLighting->BeginTransition(bytes[0] & 7, s_bFirst ? 10 : 30000);
        s_bFirst = false;
    }
    // Posted, so the message that asked for it finishes before the shutdown starts.
    void Quit() override { GetNetHost()->PostWindowMessage(WM_DESTROY, 0, 0); }
    // Answers -1 when the mode may not change: without a player, when the player is not
    // targetable, with steps waiting or under way, or during a motion from ACTION_ATTACK1 to
    // ACTION_SKILL. Otherwise it flips the battle bit and returns its new state, so callers must
    // tell -1 apart from 0, which means the mode is now off.
    int ToggleAttackMode() override
    {
        if (!g_pMyPlayer) return -1;
        CMyPlayer& me = *g_pMyPlayer;
        if (!me.IsTargetable() || me.m_StepList.HasSteps() || me.m_bStepping ||
            (me.m_bMotion >= ACTION_ATTACK1 && me.m_bMotion <= ACTION_SKILL))
            return -1;
        me.m_wState ^= GOSTATE_BATTLE;
        me.SetAction(ACTION_IDLE, 0);
        return me.m_wState & GOSTATE_BATTLE;
    }
    void DebugLine(const char* text) override { WriteLog(nullptr, 1, "%s", text); }
};

// The skill rules' view of the world: the own player, the objects it aims at, the picked cell and
// both chat channels.
class CShellSkillHost : public CSkillHost {
public:
    // Fills in a snapshot of the own player. Later changes to the character do not reach it, so it
    // has to be fetched again for each decision.
    int GetUser(SkillUser* pUser) override
    {
        if (!g_pMyPlayer) return 0;
        const CMyPlayer& me = *g_pMyPlayer;
        pUser->nClass = me.m_bClass;
        pUser->nLevel = me.m_Values.byLevel;
        pUser->wMana = me.m_Values.wMp;
        pUser->nWeaponKind = me.m_bWeaponKind;
        pUser->dwState = me.m_wState;
        pUser->dwObjectId = me.m_dwObjectId;
        pUser->nCellX = pUser->nStepX = me.m_nTileX;
        pUser->nCellY = pUser->nStepY = me.m_nTileY;
        // While a step is under way the step cell is the one being walked to, while the cell stays
        // the tile held now. At rest both are the same.
        if (me.m_bStepping) {
            pUser->nStepX = me.m_CurrentStep.m_sX;
            pUser->nStepY = me.m_CurrentStep.m_sY;
        }
        return 1;
    }
    void SetUserMana(WORD wMana) override
    {
        if (g_pMyPlayer) g_pMyPlayer->m_Values.wMp = wMana;
    }
    int GetCurrentSkill() override { return g_pMyPlayer ? g_pMyPlayer->m_bSkillId : -1; }
    // A monster form stands on its player's cell, so the player's id answers for both.
    int FindTarget(DWORD dwId, int, SkillTarget* pTarget) override
    {
        // An unknown id returns 0 and leaves the target record untouched.
        CGameObject* o = AnyObject(dwId);
        if (!o) return 0;
        pTarget->nCellX = o->m_nTileX;
        pTarget->nCellY = o->m_nTileY;
        pTarget->bAlive = (o->m_wState & GOSTATE_DEAD) ? 0 : 1;
        // Status flags are filled in for players; monsters and NPCs report 0.
        pTarget->dwStatus = 0;
        if (CPlayer* p = AnyPlayer(dwId)) pTarget->dwStatus = p->m_dwStatus;
        pTarget->bLarge = 0;
        if (o->m_bType == OT_MONSTER && g_pConfig)
            if (const MonsterInfo* pInfo = g_pConfig->GetMonsterInfo(o->m_bKind)) pTarget->bLarge = pInfo->byLarge;
        return 1;
    }
    int GetPickedCell(int* pnX, int* pnY) override
    {
        // A negative cell number means that the pointer is on no cell.
        if (!g_pTerrain || g_pTerrain->m_nPickedCell < 0) return 0;
        *pnX = g_pTerrain->m_nPickedX;
        *pnY = g_pTerrain->m_nPickedY;
        return 1;
    }
    // The high bit says the key is down at this moment; the other bits are masked out, so an
    // earlier press does not count.
    int IsShiftHeld() override { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
    void Attack(DWORD dwTarget, int nKind, int nAction, int nSkill, int nLevel) override
    {
        if (g_pMyPlayer) g_pMyPlayer->Attack(dwTarget, uint8_t(nKind), nAction, nSkill, nLevel, 0);
    }
    void SetTargetAction(DWORD dwTarget, int nAction, int nSkill, int nLevel) override
    {
        if (g_pMyPlayer) g_pMyPlayer->SetTargetAction(dwTarget, nAction, nSkill, nLevel, 0);
    }
    void SetUserPath(const CStepList& path) override
    {
        if (!g_pMyPlayer) return;
        // The list is copied, so the caller keeps its own. Begin then sets the copy to its start.
        g_pMyPlayer->m_StepList.CopyFrom(path);
        g_pMyPlayer->m_StepList.Begin();
    }
    void Notify(const char* pszText, COLORREF crColor) override { GetNetHost()->AddChatNotice(pszText, crColor); }
    int GetMapObjectCell(DWORD dwId, int* pnX, int* pnY) override
    {
        if (!g_pMapObjectManager || !g_pMouse) return 0;
        // The id is looked up within the kind of object under the mouse, so it finds an object
        // only while the pointer is over one of the same kind.
        const CModelMapObject* o = g_pMapObjectManager->FindObject(g_pMouse->m_byHoverKind, dwId);
        if (!o) return 0;
        *pnX = o->m_nTileX;
        *pnY = o->m_nTileY;
        return 1;
    }
};

// The town revival's loading screen, drawn by its own thread while the terrain loads.
class CShellResurrectServices : public CProgramResurrectServices {
public:
    void CreateLoadingScreen() override
    {
        // Removes a screen left from an earlier load; deleting a null pointer does nothing.
        delete g_pLoadingScene;
        g_pLoadingScene = new CLoadingScene;
    }
    void StartLoadingScreen() override
    {
        if (g_pLoadingScene) g_pLoadingScene->Render();
    }
    void FinishLoadingScreen() override
    {
        if (g_pLoadingScene) g_pLoadingScene->Finish();
    }
    void DeleteLoadingScreen() override
    {
        delete g_pLoadingScene;
        // Must become null, because the frame's present step and the methods above take a non-null
        // pointer for a living screen.
        g_pLoadingScene = nullptr;
    }
};

// These four live as long as the program, so the pointers handed out below stay valid and nobody
// has to delete them.
CShellObjectUpdateWorld s_ObjectUpdateWorld;
CShellOwnCharacterWorld s_OwnCharacterWorld;
CShellSkillHost s_SkillHost;
CShellResurrectServices s_ResurrectServices;

}  // namespace

// Can run before the world exists, because the objects look up the global pointers at each call
// instead of keeping them. It must run before the first message or skill needs one of them.
void InstallShellWorldHost()
{
    SetObjectUpdateWorld(&s_ObjectUpdateWorld);
    SetOwnCharacterWorld(&s_OwnCharacterWorld);
    SetSkillHost(&s_SkillHost);
    g_pResurrectServices = &s_ResurrectServices;
}
