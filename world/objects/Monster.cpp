/*
 * Drives a monster from creation to removal: Update picks the clip, advances its frame, walks the
 * path and queues the removal, and Render draws the result. Motions enter through SetAction, which
 * strikes the target at once for an attack, or parks the motion in m_bPendingAction while steps
 * remain, for EndAction to start. ChooseClip turns the motion, death variant and alternate set
 * into a mesh, a clip and a cache key for both Update and Render. m_dwTargetId and m_wDamage must
 * be filled before an attack is requested. Occupied cells are given back when the death clip ends,
 * or else in the destructor.
 */
#include "world/objects/Monster.h"

#include "fx/point/PointEffectList.h"
#include "fx/skill/MonsterEffectList.h"
#include "platform/random.h"
#include "shell/config/config.h"
#include "shell/core/frameglobals.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/RenderList.h"
#include "world/items/Damage.h"
#include "world/items/ItemTable.h"
#include "world/map/MapObjectManager.h"
#include "world/map/Terrain.h"
#include "world/map/ViewRange.h"
#include "world/objects/DeathVariant.h"
#include "world/objects/MonsterModel.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/Npc.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cstdio>

namespace {

// Alpha lost per millisecond. It is tied to MONSTER_DEATH_REMOVAL: 3000 * 0.085 = 255, so the body
// is fully transparent just when its removal is due. Change the two together.
constexpr float DEATH_FADE_RATE = 0.085f;

// Kinds with behaviour of their own.
constexpr int KIND_SHOCK = 16, KIND_CHARGE = 24, KIND_SHIFTER = 50, KIND_SPLIT_A = 52, KIND_ROOTED = 58;
constexpr int KIND_TWIN = 60, KIND_SPLIT_B = 61, KIND_WAKER = 68, KIND_FORM_BASE = 69, KIND_FLAME = 70,
              KIND_FROST = 71;

IDirect3DDevice7* Device()
{
    return g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
}

bool IsAttackMotion(int nMotion)
{
    return nMotion >= MONSTER_MOTION_ATTACK_FIRST && nMotion <= MONSTER_MOTION_ATTACK_LAST;
}

// Words an entry spans, from its code and what follows it.
int EntryLength(const std::vector<uint16_t>& list, size_t i)
{
    switch (list[i]) {
    // A code 0 entry has two forms, told apart by its third word: {0, 7, 0, 9} is one entry of
    // four words, while {0, 7, 3} is an entry of two words followed by one with code 3. If the
    // list ends before a third word, the short form is taken.
    case 0: return i + 2 < list.size() && list[i + 2] == 0 ? 4 : 2;
    case 2:
    case 7:
    case 8:
    case 9:
    case 17:
    case 18: return 2;
    case 13: return 5;
    case 15: return 4;
    // Unlisted codes span one word, so the walk in SplitMonsterList moves on whatever the list
    // holds.
    default: return 1;
    }
}

// The effect each list code starts in the special attack (motion 5); code 0 acts in every attack.
constexpr ListAttackEffect kListAttackEffects[] = {
    {2, 10002, false},  {3, 10003, false},  {4, 10005, true},   {5, 10006, false},
    {7, 10010, false},  {8, 10011, false},  {9, 10012, false},  {10, 10016, false},
    {11, 10018, false}, {13, 10019, false}, {15, 10020, false}, {17, 10021, false},
    {18, 10023, false},
};

// The impact bursts of a kind's hit: (point-effect type, p1, p2).
struct ImpactBurst {
    uint16_t wType, wP1, wP2;
};
std::vector<ImpactBurst> ImpactBursts(int nKind)
{
    switch (nKind) {
    case KIND_FORM_BASE: return {{6, 6, 10}};
    case KIND_FLAME: return {{7, 10, 0}, {9, 5, 10}};
    case KIND_FROST: return {{4, 20, 60}, {8, 20, 60}};
    default: return {{2, 0, 0}};
    }
}

// A status bit with the effect shown when it turns on.
struct StatusEffect {
    uint32_t dwBit;
    uint16_t wEffect;
};
constexpr StatusEffect kStatusEffects[] = {
    {0x40, 10026},    {0x80, 10027},    {0x2000, 10029},   {0x20000, 10033},
    {0x40000, 10035}, {0x80000, 10034}, {0x4000000, 10032},
};
// Sets of bits that compete with one another; CanApplyStatus reads them to refuse a second status
// from a set that is already in use.
constexpr uint32_t kStatusGroups[] = {0x1FC, 0x7E00, 0x18000, 0xE0000, 0x300000};

// The damage word carries a flag in its low bit and the number above it: 7 shows 3 as a big hit, 6
// shows 3 as a plain one. The miss value is even, so it has to be tested before the low bit or it
// would pass for a plain hit.
uint8_t DamageFlags(uint16_t wDamage)
{
    if (wDamage == 0) return DAMAGE_FLAG_SPECIAL;
    if (wDamage == DAMAGE_MISS_VALUE) return DAMAGE_FLAG_MISS;
    return (wDamage & 1) ? DAMAGE_FLAG_BIG : 0;
}

bool IsPlayerType(uint8_t type)
{
    return type == OT_OTHER_PLAYER || type == OT_MY_PLAYER;
}

// The struck player's side of a monster's hit: a miss plays the dodge, a hit the flinch, and the
// own player's tension rises either way. The own player's hit points and free-step mark go with
// its character data, which it does not hold yet.
void OnPlayerStruck(CGameObject& target, uint16_t wDamage)
{
    CPlayer* pPlayer = dynamic_cast<CPlayer*>(&target);
    if (!pPlayer) return;
    // Damage 1 is the big-hit flag with a number of 0, so neither 0 nor 1 makes the player flinch.
    if (wDamage == DAMAGE_MISS_VALUE) pPlayer->SetAction(ACTION_SPECIAL, 0);
    else if (wDamage > 1) pPlayer->OnHit();
    if (pPlayer->IsOwnPlayer()) static_cast<CMyPlayer*>(pPlayer)->AddTension(1);
}

}  // namespace

// The effects receive positions in the list, not the words themselves: the index of the entry's
// code and of the word after it. The table and the starter are parameters, so another actor can
// use the same walk with its own effects.
void StartListAttackEffects(const std::vector<uint16_t>& list, int nKind, int nMotion, uint32_t dwTarget,
                            std::span<const ListAttackEffect> table, const MonsterEffectStarter& fnStart)
{
    for (const MonsterListEntry& e : SplitMonsterList(list)) {
        const uint16_t wIndex = uint16_t(e.nIndex), wNext = uint16_t(e.nIndex + 1);
        if (e.wCode == 0) {
            const bool bLong = e.nLength == 4;
            // The long form of an attack entry is passed on as p4. p5 is set just for KIND_TWIN,
            // and there just for a long entry in the special attack.
            const int nP5 = bLong && nKind == KIND_TWIN && nMotion == MONSTER_MOTION_SPECIAL;
            fnStart(MEFFECT_ATTACK, dwTarget, uint16_t(nMotion), wIndex, wNext, bLong, nP5);
            continue;
        }
        if (nMotion != MONSTER_MOTION_SPECIAL) continue;
        // List code 4 is the one row marked bNoTarget, so its effect starts with target id 0. The
        // literal 5 is the special motion, the one motion that gets past the check above.
        for (const ListAttackEffect& a : table)
            if (a.wListCode == e.wCode) fnStart(a.wEffect, a.bNoTarget ? 0 : dwTarget, 5, wIndex, wNext, 0, 0);
    }
}

// Example: {0, 5, 2, 9, 1} gives code 0 at index 0 with two words, code 2 at index 2 with two
// words and code 1 at index 4 with one. In {1, 13, 4} the first entry is kept and the walk stops
// at 13, which needs five words.
std::vector<MonsterListEntry> SplitMonsterList(const std::vector<uint16_t>& list)
{
    std::vector<MonsterListEntry> entries;
    for (size_t i = 0; i < list.size();) {
        const int nLength = EntryLength(list, i);
        // The effect reads the entry's words from the list: an entry cut short by the list's end
        // would have it read past it.
        if (i + size_t(nLength) > list.size()) break;
        entries.push_back({list[i], int(i), nLength});
        i += size_t(nLength);
    }
    return entries;
}

D3DVECTOR GetImpactPoint(const CGameObject& target)
{
    const D3DVECTOR* box = target.m_vWorldBox;
    // With Rand giving 0 to 32767, r runs from -1 to 1. As the difference of two draws it gathers
    // around 0, so most blows land near the middle and few at the edges.
    const float r = float(Rand() - Rand()) / 32767.0f;
    D3DVECTOR v;
    // r = -1 gives the edge at corner 0 and r = 1 the edge at corner 1. The height below runs from
    // 0.5 to 1.0 of the box, with 0.75 in the middle.
    v.x = box[0].x + (1.0f + r) * (box[1].x - box[0].x) / 2.0f;
    v.y = box[0].y + (0.75f + 0.25f * r) * (box[4].y - box[0].y);
    v.z = box[0].z;
    return v;
}

CMonster::CMonster(uint8_t type, uint32_t dwId, int nCellX, int nCellY, uint8_t bKind, int bNoAppearEffect,
                   uint8_t bLevel, int nGrade, uint8_t bForm)
    : CGameObject(type, dwId, nCellX, nCellY, bKind, "")
{
    // Starts the idle clock at creation; Update would otherwise measure the standing time from 0.
    m_dwLastMoved = g_dwFrameTime;
    if (IsLarge()) MarkLargeCells(0);
    ChangeCellOccupancy(m_nTileX, m_nTileY, +1);
    if (g_pObjectManager) m_pModel = g_pObjectManager->AcquireMonsterModel(bKind);
    m_bLevel = bLevel;
    m_bForm = bForm;
    // The grade becomes a single bit, for example grade 3 gives 0x10 << 2 = 0x40. Values outside 1
    // to 4 set none and read back as grade 0. This has to come before GradeScale and GetGrade
    // below, which read the bit.
    if (nGrade >= 1 && nGrade <= 4) m_wState |= uint16_t(0x10 << (nGrade - 1));
    if (!bNoAppearEffect) AddEffect(MEFFECT_APPEAR, 0, 0, 0, 0);
    float scale[3];
    GradeScale(scale);
    SetBounds(scale[0], scale[1], scale[2]);
    if (GetGrade() == 4) AddEffect(MEFFECT_GLOW, 0, 0, 0, 0);
    if (m_pModel)
        for (const MonsterListEntry& e : SplitMonsterList(m_pModel->m_List)) {
            if (e.wCode == 1) AddEffect(MEFFECT_AURA, 0, 0, uint16_t(e.nIndex), 0);
            // The form number counts from KIND_FORM_BASE: kind 70 passes 1 and kind 71 passes 2.
            if (e.wCode == 6) AddEffect(MEFFECT_FORM_AURA, 0, uint16_t(m_bKind - KIND_FORM_BASE), 0, 0);
        }
    InitLight(&m_Light, D3DLIGHT_DIRECTIONAL, 0.0f, -1.0f, 1.0f);
}

CMonster::~CMonster()
{
    // A dead monster gave its cells back in Update when the death clip ended; doing it again here
    // would make the counts too low.
    if (!IsDead()) {
        MarkLargeCells(1);
        ChangeCellOccupancy(m_nTileX, m_nTileY, -1);
    }
    if (g_pObjectManager) g_pObjectManager->ReleaseMonsterModel(m_bKind);
}

// Null without a configuration, and callers test for it: an unknown kind then counts as not large,
// is not scaled and has no label.
const MonsterInfo* CMonster::Info() const
{
    return g_pConfig ? g_pConfig->GetMonsterInfo(m_bKind) : nullptr;
}

bool CMonster::IsLarge() const
{
    const MonsterInfo* pInfo = Info();
    return pInfo && pInfo->byLarge;
}

int CMonster::GetGrade() const
{
    // Searches from the top, so the highest grade wins if several bits are set.
    for (int g = 4; g >= 1; --g)
        if (m_wState & (0x10 << (g - 1))) return g;
    return 0;
}

// Fills three factors. Grades 1 to 3 use one factor for all axes, grade 4 has one per axis, and
// grade 0 or a missing info leaves 1.0.
void CMonster::GradeScale(float* pScale) const
{
    std::fill(pScale, pScale + 3, 1.0f);
    const MonsterInfo* pInfo = Info();
    const int g = GetGrade();
    if (!pInfo || g == 0) return;
    if (g == 4) std::copy(pInfo->afScaleTop, pInfo->afScaleTop + 3, pScale);
    else std::fill(pScale, pScale + 3, pInfo->afScale[g - 1]);
}

void CMonster::AddEffect(uint16_t wCode, uint32_t dwTarget, uint16_t wP1, uint16_t wP2, uint16_t wP3, int nP4, int nP5)
{
    if (g_pMonsterEffectList) g_pMonsterEffectList->Add(wCode, this, m_dwObjectId, dwTarget, wP1, wP2, wP3, nP4, nP5);
}

// Marks the monster and hands over its id; Update returns straight after calling it. m_bRemoval
// also lets the death branch of Update queue a body once instead of on every frame.
void CMonster::QueueRemoval()
{
    m_bRemoval = 1;
    m_bRemoveMark = 1;
    if (g_pViewRange) g_pViewRange->QueueRemoval(int32_t(m_dwObjectId));
}

int CMonster::DeathAlpha(DWORD dwSinceDeath)
{
    return 255 - int(float(std::min<DWORD>(dwSinceDeath, MONSTER_DEATH_REMOVAL)) * DEATH_FADE_RATE);
}

// The marks are counts on the four orthogonal neighbours, and m_nMarkedX and m_nMarkedY remember
// the centre they were set around. Lifting uses that remembered centre, so the right cells are
// lowered even if the monster's tile has changed since. Marked at (10, 20), it holds (10, 19),
// (10, 21), (9, 20) and (11, 20).
void CMonster::MarkLargeCells(int bLift)
{
    if (!IsLarge()) return;
    // Makes a second lift do nothing, as when a monster dies after BeginMove has already lifted
    // its marks.
    if (bLift && !m_bLargeMarked) return;
    // Marking again (the end of every action re-marks) moves the marks instead of stacking them.
    if (!bLift && m_bLargeMarked) MarkLargeCells(1);
    if (!bLift) {
        m_nMarkedX = m_nTileX;
        m_nMarkedY = m_nTileY;
    }
    const int nDelta = bLift ? -1 : +1;
    static const int kNeighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& n : kNeighbours) ChangeCellOccupancy(m_nMarkedX + n[0], m_nMarkedY + n[1], nDelta);
    m_bLargeMarked = bLift ? 0 : 1;
}

// ---- per frame ----

CMonster::ClipChoice CMonster::ChooseClip()
{
    // Tries the death variant first, then the alternate set, then the regular clips. It is more
    // than a query: a motion or variant that cannot be played is replaced in the members too, so
    // Update and Render go on with the same choice.
    if (!m_pModel) return {nullptr, nullptr, ClipSource::Regular, 0};
    if (m_cDeathVariant >= 0 && !m_pModel->m_DieModels.empty()) {
        if (size_t(m_cDeathVariant) >= m_pModel->m_DieModels.size()) {
            m_cDeathVariant = 0;
            m_bCurFrame = 0;
        }
        const MonsterDieModel& die = m_pModel->m_DieModels[size_t(m_cDeathVariant)];
        // The high bits keep the three sources apart in the skin cache: motion 2 has key 2 as a
        // regular clip and 0x202 in the alternate set, while death variant 2 has key 0x102. A
        // death model without a clip falls through to the choices below.
        if (die.HasClip()) return {&die, &die.m_Clip, ClipSource::Death, 0x100 | m_cDeathVariant};
    }
    if (m_bAltSet) {
        // The range test must stay first, since it guards the index into m_Specials.
        if (m_wAnimationId >= MONSTER_SPECIAL_SLOTS || !m_pModel->m_Specials[m_wAnimationId].HasClip())
            m_wAnimationId = MONSTER_MOTION_IDLE;
        const MonsterSpecialModel& special = m_pModel->m_Specials[m_wAnimationId];
        if (special.HasClip()) return {&special, &special.m_Clip, ClipSource::Alternate, 0x200 | m_wAnimationId};
    }
    if (m_wAnimationId >= MONSTER_CLIP_SLOTS) m_wAnimationId = MONSTER_MOTION_IDLE;
    // A motion without frames falls back to motion 0 (which may have none either).
    const AnimationClip* pClip = m_pModel->GetClip(m_wAnimationId);
    if (!pClip && m_wAnimationId != MONSTER_MOTION_IDLE) {
        m_wAnimationId = MONSTER_MOTION_IDLE;
        pClip = m_pModel->GetClip(MONSTER_MOTION_IDLE);
    }
    return {m_pModel, pClip, ClipSource::Regular, m_wAnimationId};
}

void CMonster::Update()
{
    m_bVisible = 1;
    float scale[3];
    GradeScale(scale);
    if (GetGrade()) GetScaledMatrix(&m_matRender, scale[0], scale[1], scale[2]);
    else m_matRender = m_matWorld;

    // Both early removals return before the monster enters the render list, so it is not drawn on
    // that frame.
    if (g_pViewRange && g_pMyPlayer &&
        g_pViewRange->IsOutOfRange(g_pMyPlayer->m_nTileX, g_pMyPlayer->m_nTileY, m_nTileX, m_nTileY)) {
        QueueRemoval();
        return;
    }
    if (g_pGraphics && (g_pGraphics->m_byFlags & GF_FULLSCREEN) && g_dwFrameTime - m_dwLastMoved > MONSTER_IDLE_TIMEOUT) {
        QueueRemoval();
        return;
    }
    m_bVisible = !g_pMapObjectManager || g_pMapObjectManager->IsInViewDistance(this);
    // Comes before the death branch so that a body is still drawn while it lies and fades.
    if (m_bVisible && g_pRenderList) g_pRenderList->Insert(this);

    // A dead monster neither animates nor walks; it keeps the last frame of its death clip until
    // the removal time.
    if (IsDead()) {
        if (g_dwFrameTime - m_dwDeathTime >= MONSTER_DEATH_REMOVAL && !m_bRemoval) QueueRemoval();
        return;
    }

    // Kept to detect a change of frame: the sound and the water splash below fire once per frame
    // of the clip, not once per call of Update.
    const uint8_t bOldFrame = m_bCurFrame;
    const ClipChoice choice = ChooseClip();
    const AnimationClip* pClip = choice.pClip;
    if (pClip) {
        int nFrame = m_bCurFrame;
        // A held monster keeps its present frame, so its clip does not run to an end and no next
        // motion starts.
        if (!(m_dwStatus & MONSTER_STATUS_HELD)) nFrame = AnimationFrame(*pClip, m_dwAnimationStart);
        if (nFrame >= pClip->m_bFrameCount) {
            if (m_wAnimationId == MONSTER_MOTION_DEATH) {
                // Death is complete here, not in Die, so a dying monster blocks its cells until
                // the clip ends. The dead flag stops this branch from running again and tells the
                // destructor that the cells are already free.
                m_wState |= GOSTATE_DEAD;
                MarkLargeCells(1);
                ChangeCellOccupancy(m_nTileX, m_nTileY, -1);
                m_bCurFrame = uint8_t(pClip->m_bFrameCount - 1);
                m_dwDeathTime = g_dwFrameTime;
            } else if (m_StepList.HasSteps()) {
                // With steps left the clip simply loops; EndAction waits until the path is used
                // up.
                m_bCurFrame = 0;
                m_dwAnimationStart = g_dwFrameTime;
            } else {
                EndAction();
            }
        } else {
            m_bCurFrame = uint8_t(nFrame);
        }
        if (m_bCurFrame != bOldFrame && m_bCurFrame == pClip->m_bSoundFrame && pClip->m_sSoundId != -1)
            PlaySoundAtCell(pClip->m_sSoundId, m_nTileX, m_nTileY);
    }
    // Death is started even with steps left, so the motion is tested here to keep a dying monster
    // from sliding along its path.
    if (m_StepList.HasSteps() && m_wAnimationId != MONSTER_MOTION_DEATH) {
        const MonsterInfo* pInfo = Info();
        const int nStepTime = g_pConfig && pInfo ? g_pConfig->GetMonsterStepTime(pInfo->byStepTimeIndex) : 0;
        MoveAlongPath(float(nStepTime));
        if (m_bCurFrame != bOldFrame && g_pTerrain && (m_bCurFrame & 1) == 0 &&
            g_pTerrain->GetCell(m_nTileX, m_nTileY).m_bGround == GROUND_WATER && g_pPointEffectList)
            g_pPointEffectList->Add(5, GetX(), 0, GetZ(), 0, 0, 0, 0);
        m_dwLastMoved = g_dwFrameTime;
    }
    if (m_bVisible && !IsDead()) {
        // The clip is chosen again because ending an action or moving may have changed the motion
        // since the first choice. A monster that died just above is skipped; Render builds its
        // frame.
        const ClipChoice now = ChooseClip();
        if (m_SkinCache.IsFrameMissing(now.nKey, m_bCurFrame)) BuildFrom(now);
    }
}

void CMonster::BuildFrom(const ClipChoice& choice)
{
    if (!choice.pMesh) return;
    // The frame number is worked on as an int, and the value it holds after the build becomes the
    // current frame, so that later cache lookups use the same number.
    int nFrame = m_bCurFrame;
    BuildActorSkinFrame(m_SkinCache, *choice.pMesh, choice.pClip, choice.nKey, nFrame);
    m_bCurFrame = uint8_t(nFrame);
}

// The three builders differ only in where the clip and the mesh come from.
void CMonster::BuildSkinFrame()
{
    if (m_pModel) BuildFrom({m_pModel, m_pModel->GetClip(m_wAnimationId), ClipSource::Regular, m_wAnimationId});
}

void CMonster::BuildDeathSkinFrame()
{
    // Builds nothing unless a death model is what ChooseClip would play now.
    const ClipChoice c = ChooseClip();
    if (c.source == ClipSource::Death) BuildFrom(c);
}

void CMonster::BuildAltSkinFrame()
{
    const ClipChoice c = ChooseClip();
    if (c.source == ClipSource::Alternate) BuildFrom(c);
}

// ---- drawing ----

void CMonster::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice || !m_pModel) return;
    ApplyActorLights(pDevice, *this);
    const ClipChoice choice = ChooseClip();
    // Update does not build frames for the dead, so the last frame of a death clip may first be
    // built here. The lookup below has to follow, as the build can store a new m_bCurFrame.
    if (m_SkinCache.IsFrameMissing(choice.nKey, m_bCurFrame)) BuildFrom(choice);
    const ActorSkinFrame* pFrame = m_SkinCache.GetFrame(choice.nKey, m_bCurFrame);
    if (!pFrame || !choice.pMesh) return;
    if (m_pModel->m_bBlended) BeginActorBlend(pDevice, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR);
    if (IsHovered(*this)) BeginActorBlend(pDevice, D3DBLEND_ONE, D3DBLEND_SRCCOLOR);
    const DWORD dwSinceDeath = g_dwFrameTime - m_dwDeathTime;
    // The body stays opaque for the first second. The alpha counts from the moment of death, not
    // from the start of the fade, so it begins near 170 (255 - 85), is 85 after two seconds and 0
    // after three.
    if (IsDead() && dwSinceDeath > MONSTER_DEATH_FADE_START)
        BeginActorBlend(pDevice, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, DeathAlpha(dwSinceDeath));
    // Indexed by grade: grades 1 to 3 have materials of their own, while normal monsters and grade
    // 4 share material 0.
    static const int kGradeMaterials[5] = {0, 255, 254, 253, 0};
    if (const D3DMATERIAL7* pMaterial = g_pItemTable ? g_pItemTable->GetMaterial(kGradeMaterials[GetGrade()]) : nullptr)
        pDevice->SetMaterial(pMaterial);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matRender);
    DrawActorSkin(pDevice, *choice.pMesh, *pFrame);
    EndActorBlend(pDevice);
}

void CMonster::RenderShadow()
{
    RenderActorShadow(*this);
}

void CMonster::UpdateLighting()
{
    if (m_bVisible) UpdateActorLighting(*this);
}

void CMonster::DrawLabel()
{
    const MonsterInfo* pInfo = Info();
    if (!pInfo) return;
    const int g = GetGrade();
    // Indexed by grade. A COLORREF holds blue in the high byte and red in the low one, so 0x0000D9
    // is red and 0xFFA800 is a light blue.
    static const COLORREF kGradeColours[5] = {0xFFFFFF, 0x0000D9, 0xFFA800, 0x00BFEF, 0xFFFFFF};
    char szText[64];
    // The precision stops the read at the size of the name field, which matters for a name that
    // fills it without a terminator.
    std::snprintf(szText, sizeof(szText), " %.*s Lv %d", int(sizeof(pInfo->szName[0])), pInfo->szName[g], m_bLevel);
    DrawActorLabel(*this, szText, kGradeColours[g], float(pInfo->wLabelHeight));
}

// ---- motions ----

void CMonster::StrikeTarget(CGameObject& target)
{
    // Any target is faced and gets the bursts; the damage number and the reaction are for players.
    SetDirection(GetFacingAngle(GetX(), GetZ(), target.GetX(), target.GetZ()));
    if (IsPlayerType(target.m_bType)) {
        const CharacterKindInfo* pKind = g_pConfig ? g_pConfig->GetCharacterKindInfo(target.m_bKind) : nullptr;
        if (g_pDamageManager)
            g_pDamageManager->Add(target.m_matWorld, pKind ? float(pKind->wLabelHeight) : 0.0f, m_wDamage / 2,
                                  DamageFlags(m_wDamage), 0);
        OnPlayerStruck(target, m_wDamage);
    }
    // Drawn once, so the bursts of a kind with two of them share one spot.
    const D3DVECTOR v = GetImpactPoint(target);
    if (g_pPointEffectList)
        for (const ImpactBurst& b : ImpactBursts(m_bKind)) g_pPointEffectList->Add(b.wType, v.x, v.y, v.z, b.wP1, b.wP2, 0, 0);
}

void CMonster::SetAction(int nMotion)
{
    // Death is final: once it has started, no other motion may replace it.
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) return;
    // While walking, a motion is held back until the path ends, and a later request overwrites an
    // earlier one. Death does not wait.
    if (m_StepList.HasSteps() && nMotion != MONSTER_MOTION_DEATH) {
        m_bPendingAction = uint8_t(nMotion);
        return;
    }
    // Must run before StartMonsterMotion, which overwrites m_wAnimationId.
    if (nMotion != m_wAnimationId) m_SkinCache.SelectAnimation(nMotion);
    // The blow lands when the motion starts, not at some frame of the clip. If the target no
    // longer exists, the motion still plays but without damage number or effects.
    if (IsAttackMotion(nMotion)) {
        CGameObject* pTarget = g_pObjectManager ? g_pObjectManager->FindObject(int32_t(m_dwTargetId)) : nullptr;
        if (pTarget) {
            StrikeTarget(*pTarget);
            if (m_bKind == KIND_SHOCK && nMotion == MONSTER_MOTION_SPECIAL) AddEffect(10017, m_dwTargetId, 0, 0, 0);
            if (m_bKind == KIND_CHARGE && nMotion == MONSTER_MOTION_SPECIAL) AddEffect(10024, m_dwTargetId, 5, 0, 0);
            if (m_pModel)
                StartListAttackEffects(m_pModel->m_List, m_bKind, nMotion, m_dwTargetId, kListAttackEffects,
                                       [this](uint16_t wCode, uint32_t dwTarget, uint16_t wP1, uint16_t wP2,
                                              uint16_t wP3, int nP4, int nP5) {
                                           AddEffect(wCode, dwTarget, wP1, wP2, wP3, nP4, nP5);
                                       });
        }
    }
    // These kinds die with their regular clips. With the alternate set left on, StartMonsterMotion
    // would turn a death it has no clip for into the idle motion, and Update would not see the
    // death end.
    if (nMotion == MONSTER_MOTION_DEATH && m_bAltSet &&
        (m_bKind == KIND_SPLIT_A || m_bKind == KIND_ROOTED || m_bKind == KIND_SPLIT_B))
        m_bAltSet = 0;
    StartMonsterMotion(*this, nMotion);
}

void CMonster::OnHit() { StartIdleHitMotion(*this); }

void CMonster::OnLevelUp()
{
    ++m_bLevel;
    AddEffect(MEFFECT_LEVEL_UP, 0, 0, 0, 0);
}

void CMonster::Die(int nVariant)
{
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) {
        ModelLog("monster %u: death while dead or dying", m_dwObjectId);
        return;
    }
    // The motion number stays at death even when a variant's model plays, because Update
    // recognises the end of dying by it. The variant is chosen afterwards.
    SetAction(MONSTER_MOTION_DEATH);
    StartDeathVariant(*this, m_pModel, &m_cDeathVariant, nVariant);
}

void StartDeathVariant(const CGameObject& object, MonsterModel* pModel, int8_t* pcVariant, int nVariant)
{
    // A kind without death models, or a variant it lacks, dies with its regular clip.
    if (nVariant <= 0 || !pModel || *pcVariant >= 0) return;
    // Variants count from 1, and 0 or less means the regular clip: with two death models, 2 picks
    // index 1 and 3 is refused. A variant already chosen is kept.
    if (size_t(nVariant) > pModel->m_DieModels.size()) {
        ModelLog("object %u: death variant %d of %zu", object.m_dwObjectId, nVariant, pModel->m_DieModels.size());
        return;
    }
    *pcVariant = int8_t(nVariant - 1);
    pModel->m_DieModels[size_t(*pcVariant)].Load();
    const MonsterInfo* pInfo = g_pConfig ? g_pConfig->GetMonsterInfo(object.m_bKind) : nullptr;
    if (g_pPointEffectList)
        g_pPointEffectList->Add(0, object.GetX(), (pInfo ? float(pInfo->wLabelHeight) : 0.0f) - 50.0f, object.GetZ(),
                                4, uint16_t(Rand() % 3), 0, 0);
}

void CMonster::UpdateIdleMotion()
{
    const bool bWalking = m_StepList.HasSteps();
    if (m_wAnimationId > MONSTER_MOTION_DEATH) return;
    if (m_bKind == KIND_SHIFTER && m_bForm == 1) {
        // In form 1 this kind rests in the special motion. The number is assigned directly instead
        // of going through SetAction, so resting does not strike the target.
        if (m_wAnimationId != MONSTER_MOTION_DEATH) m_wAnimationId = bWalking ? MONSTER_MOTION_WALK : MONSTER_MOTION_SPECIAL;
        return;
    }
    m_wAnimationId = bWalking ? MONSTER_MOTION_WALK : MONSTER_MOTION_IDLE;
}

void CMonster::EndAction()
{
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) return;
    const bool bWalking = m_StepList.HasSteps();
    EndMonsterMotion(*this, bWalking, [this] { UpdateIdleMotion(); });
    // BeginMove lifted the marks; this sets them around the tile the monster now stands on.
    if (IsLarge()) MarkLargeCells(0);
}

// Returns 0 if the monster is dead or dying, and 1 once the walk has begun. A large monster gives
// up its neighbour cells while it moves, and EndAction takes them back.
int CMonster::BeginMove()
{
    if (IsDead() || m_wAnimationId == MONSTER_MOTION_DEATH) return 0;
    StartWalkMotion(*this);
    MarkLargeCells(1);
    return 1;
}

// ---- form and status ----

void CMonster::SetForm(uint8_t bForm)
{
    switch (m_bKind) {
    case KIND_SHIFTER:
    case KIND_ROOTED:
    case KIND_TWIN:
        if (bForm == 1) SetAction(MONSTER_MOTION_SPECIAL);
        break;
    case KIND_SPLIT_A:
    case KIND_SPLIT_B:
        // A swap is refused during death, or while death is pending, so that the dying motion is
        // not replaced by walk or idle. The new form is still recorded below.
        if (bForm != m_bForm && !IsDead() && m_wAnimationId != MONSTER_MOTION_DEATH &&
            m_bPendingAction != MONSTER_MOTION_DEATH) {
            // Frames already built belong to the set being left, so they are dropped before the
            // motion goes on with the other one.
            m_SkinCache.Free();
            if (bForm == 1) {
                m_bAltSet = 1;
                m_bPendingAction = 0;
                // Set directly and not by SetAction, which would only park the motion while steps
                // remain.
                m_wAnimationId = m_StepList.HasSteps() ? MONSTER_MOTION_WALK : MONSTER_MOTION_IDLE;
                if (m_pModel) m_pModel->LoadSpecialModels();
            } else {
                m_bAltSet = 0;
                if (m_bKind == KIND_SPLIT_A) AddEffect(MEFFECT_AURA, 0, 0, 0, 0);
            }
            if (g_pPointEffectList) g_pPointEffectList->Add(15, GetX(), GetHeight(), GetZ(), 0, 0, 0, 0);
        }
        break;
    case KIND_WAKER:
        if (bForm == 1 && bForm != m_bForm && !IsDead()) SetAction(MONSTER_MOTION_SPECIAL);
        break;
    default: break;
    }
    // Stored last, because the cases above compare the new form with the old one.
    m_bForm = bForm;
}

// Refuses a mask that brings a new status into a group already in use while sharing no bit with
// the present status. With 0x40 on, 0x80 is refused because both lie in 0x1FC, but 0xC0 passes
// since it keeps 0x40.
int CMonster::CanApplyStatus(uint32_t dwMask) const
{
    for (const uint32_t g : kStatusGroups)
        if ((m_dwStatus & g) && (dwMask & g) && !(dwMask & m_dwStatus)) return 0;
    return 1;
}

// The mask is the whole wanted state, not an addition: a known bit missing from it is turned off.
// To go from 0x40 to 0x80, a mask of 0 has to clear the first before 0x80 is accepted.
void CMonster::SetStatusFlags(uint32_t dwMask)
{
    for (int bit = 0; bit < 32; ++bit) {
        if (!CanApplyStatus(dwMask)) return;
        const uint32_t b = 1u << bit;
        if ((dwMask & b) == (m_dwStatus & b)) continue;
        const StatusEffect* pEffect = nullptr;
        for (const StatusEffect& s : kStatusEffects)
            if (s.dwBit == b) pEffect = &s;
        if (!pEffect) continue;  // other bits are neither stored nor shown
        if (dwMask & b) {
            m_dwStatus |= b;
            AddEffect(pEffect->wEffect, 0, 0, 0, 0);
            // Holding the animation does not stop the walk, which Update continues as long as
            // steps remain, so the path is dropped too.
            if (b == MONSTER_STATUS_HELD) m_StepList.Clear();
        } else {
            m_dwStatus &= ~b;
        }
    }
}
