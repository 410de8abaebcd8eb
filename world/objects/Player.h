#pragma once
// A player character on the map; the own player and every other player derive from it. It wears
// twelve equipment items on its skinned body, keeps a status word whose bits start and stop
// character effects, 33 character-effect slots indexed by effect type plus seven fixed slots, a
// speech balloon, a guild label and an optional monster form. SetAction is the one entry by which
// the server handlers, the world input and the player's own update start every action.

#include "fx/engine/CharacterEffect.h"
#include "world/items/Item.h"
#include "world/objects/GameObject.h"
#include "world/objects/SkinCache.h"

#include <array>
#include <cstdint>

class CUserMob;
struct IDirectDrawSurface7;

constexpr int EQUIP_SLOT_COUNT = 12;
constexpr int EQUIP_SKINNED_SLOTS = 6;  // 0-5 on the body's bones
constexpr int EQUIP_RIGHT_HAND = 6;
constexpr int EQUIP_LEFT_HAND = 7;
constexpr int EQUIP_CARRIED = 8;
constexpr int CHARACTER_EFFECT_SLOTS = 33;
constexpr uint16_t HAND_EMPTY_INDEX = 1023;  // item index sent for an empty hand

enum PlayerAction : uint8_t {
    ACTION_IDLE = 1,
    ACTION_IDLE2 = 2,
    ACTION_WALK = 3,
    ACTION_RUN = 4,
    ACTION_HIT = 5,
    ACTION_DEATH = 6,
    ACTION_ATTACK1 = 7,
    ACTION_ATTACK2 = 8,
    ACTION_SKILL = 9,
    ACTION_PICKUP = 10,
    ACTION_SPECIAL = 11,
};

constexpr uint16_t ANIM_IDLE = 0;
constexpr uint16_t ANIM_IDLE2 = 6;
constexpr uint16_t ANIM_DEATH = 46;
constexpr uint16_t ANIM_SPECIAL = 99;
constexpr uint8_t TARGET_KIND_CELL = 8;
constexpr uint8_t SKILL_NONE = 255;

// Status bits with a rule of their own.
enum PlayerStatus : uint32_t {
    PSTATUS_TENSION1 = 4,
    PSTATUS_TENSION2 = 8,
    PSTATUS_TENSION3 = 16,
    PSTATUS_TENSION_ANY = 4 | 8 | 16,
    PSTATUS_512 = 512,
    PSTATUS_1024 = 1024,
    PSTATUS_2048 = 2048,
    PSTATUS_STONE = 4096,  // drawn with the alternate body texture
    PSTATUS_FROZEN = 0x40000,
    PSTATUS_HIGHLIGHT = 0x100000,
    PSTATUS_GLOW = 0x200000,
    PSTATUS_STUN = 0x4000000,
    PSTATUS_BATTLE = 0x80000000,
};
// A server status word may not move a player between two bits of one group unless it keeps a bit.
constexpr uint32_t STATUS_GROUPS[] = {0x1FC, 0x7E00, 0x18000, 0xE0000, 0x300000};

constexpr uint32_t SPEECH_DURATION = 8000;
constexpr int SPEECH_TEXT_SIZE = 80;
constexpr int GUILD_NAME_SIZE = 23;
constexpr int TIMER_ITEM_REQUEST = 1124;
constexpr uint32_t ITEM_REQUEST_TIMEOUT = 20000;
constexpr int TIMER_USER_MOB = 1263;
constexpr uint32_t USER_MOB_TIMER_PERIOD = 5000;

// The fixed effect slots.
enum FixedEffectSlot : int {
    FIXED_TELEPORT,
    FIXED_BLESSING,
    FIXED_SWING,
    FIXED_LEVEL_UP,
    FIXED_TENSION,
    FIXED_STATUS,  // status bits 512, 1024, 2048
    FIXED_GLOW,    // status bit 0x200000
    FIXED_EFFECT_SLOTS,
};

class CPlayer : public CGameObject {
public:
    CPlayer(uint8_t type, uint32_t dwObjectId, int32_t nTileX, int32_t nTileY, uint8_t bKind, const char* pszName);
    ~CPlayer() override;

    void Render() override;
    void RenderShadow() override;
    void DrawLabel() override;
    void EndAction() override;
    int BeginMove() override;
    virtual int EquipItem(CItem* pItem, int nSlot, int bPutOn);
    virtual void StartTension(int nLevel) = 0;
    virtual void SetStatus(uint32_t dwBits) { m_dwStatus |= dwBits; }
    virtual void ClearStatus(uint32_t dwBits) { m_dwStatus &= ~dwBits; }
    virtual int HasStatus(uint32_t dwBits) const { return (m_dwStatus & dwBits) != 0; }

    bool IsOwnPlayer() const { return m_bType == OT_MY_PLAYER; }
    bool IsTransformed() const { return m_pUserMob != nullptr; }
    bool IsDead() const { return (m_wState & GOSTATE_DEAD) != 0; }
    bool IsInBattle() const { return (m_wState & GOSTATE_BATTLE) != 0; }
    bool IsRunning() const { return (m_wState & GOSTATE_RUNNING) != 0; }
    // The step time of this character's kind, two steps quicker while running, into *pfStepTime;
    // left as it is when the kind or its time is unknown.
    void UpdateStepTime(float* pfStepTime) const;

    // Applies a whole status word from the server; the mask, or 0 when refused.
    uint32_t SetStatusFlags(uint32_t dwMask);
    int CanApplyStatus(uint32_t dwMask) const;

    // Takes an effect into the slot of its type; a taken slot or a type beyond the slots deletes it.
    void AddEffectList(CCharacterEffect* pEffect);
    void DestroyEffectList();
    void ReleaseFixedEffects();
    void ReleaseEffects();
    // A new effect of the type on this player (or on pOwner); null when its set-up failed.
    CCharacterEffect* MakeEffect(int nType, int nP1 = 0, int nP2 = 0, int nP3 = 0, int nP4 = 0,
                                 CGameObject* pOwner = nullptr);
    // Replaces a fixed slot's effect (null just deletes it).
    void ReplaceFixedEffect(int nSlot, CCharacterEffect* pEffect);
    void StartTeleportEffect(int nParameter);
    void ClearTension();

    void SetSpeech(const char* pszText, uint32_t dwColor);
    void RenderSpeech();

    int GetAnimationId(int nAction) const;
    int ResumeMotion();
    void SetAction(int nAction, int bForce = 0);
    void OnActionEnd();
    int Attack(uint32_t dwTargetId, uint8_t bTargetKind, int nAction, int nSkill, int nLevel, int bForce);
    int SetTargetAction(uint32_t dwTargetId, int nAction, int nSkill, int nLevel, int bForce);
    void OnHit();
    void SetDeadPose();
    void BeginUserMobForm(int nMonsterKind, int nFormParameter, int nTransformParameter);
    void EndUserMobForm();
    void BeginFreeMove();
    int CanAttack() const;

    // Drawing.
    void BuildSkinFrame();
    void RenderPreview(int nX, int nY, int bDimmed);
    // The character model of the player's kind; null when the kind has none.
    const CharacterModel* GetModel() const;
    // The worn armour's look of a skinned slot for this player (its variant); null for none.
    const ItemModel* GetArmourModel(int nSlot) const;
    // Weapons and the carried item follow their attachment bones of this frame.
    void UpdateLinkedItems(const D3DMATRIX& matOwner);
    // Frame count of the current animation's clip (at least 1).
    int GetClipFrameCount() const;

    uint8_t m_bClass;
    int32_t m_nKindGroup;
    uint8_t m_bMotion;
    uint8_t m_bWeaponKind;
    uint8_t m_bSkillId;
    uint8_t m_bSkillLevel;
    uint32_t m_dwStatus;
    uint32_t m_dwTargetId;
    uint8_t m_bTargetKind;
    uint8_t m_abEquipped[EQUIP_SLOT_COUNT];
    CItem m_aEquipment[EQUIP_SLOT_COUNT];
    char m_szSpeech[SPEECH_TEXT_SIZE];
    uint32_t m_dwSpeechColor;
    uint32_t m_dwSpeechStart;
    int32_t m_bSpeechShowing;
    SkinCache m_SkinCache;
    std::array<CCharacterEffect*, CHARACTER_EFFECT_SLOTS> m_apEffects{};
    std::array<CCharacterEffect*, FIXED_EFFECT_SLOTS> m_apFixedEffects{};
    CUserMob* m_pUserMob;
    uint8_t m_bVisible;
    char m_szGuildName[GUILD_NAME_SIZE];
    uint8_t m_bGuildOuterMark;
    uint8_t m_bGuildInnerMark;
    uint8_t m_bGuildGrade;
    uint8_t m_bMemberGrade;
    // A party member's hit points as the server reports them, and whether they were asked for.
    int16_t m_sPartyHp = 0;
    int16_t m_sPartyHpMax = 0;
    uint8_t m_bPartyHpAsked = 0;

    // What a deferred skill request sends when the motion ends.
    struct DeferredSkill {
        int nCellX = 0, nCellY = 0;
        int nBit = 0;
        int bTargetIsPlayer = 0;
    } m_Deferred;

protected:
    // Recomputes the weapon kind from the hands (and the own player's attack speed).
    void UpdateWeaponKind();
    virtual void OnWeaponChanged() {}
    // The own player's attack clock: stamped when an attack or skill ends.
    virtual void OnAttackEnded(int /*bSkill*/) {}
    virtual uint32_t GetAttackReadyDelay() const { return 0; }
    virtual uint32_t GetLastAttackTime() const { return 0; }
    virtual void AddTensionFromAction() {}
    // The inventory index of a stack that takes a ground item; -1 none (only the own player has one).
    virtual int FindStack(const CItem& /*ground*/) const { return -1; }
    // Updates every effect slot; those of the fixed slots in bFixedDraw set get bDraw, the rest 1.
    void UpdateEffects(int bDrawTravelling);
    // What happens when the teleport slot's effect has ended (own player only).
    virtual void OnTeleportEffectEnded(int /*nType*/) {}
    // The clip frame of the current animation for a moment; hit frames, sounds, death.
    struct FrameStep {
        int bChanged = 0;
        int bEnded = 0;
    };
    FrameStep AdvanceFrame(int bHold);
    void AddHitEffect();
    void PlayClipSound(bool bAtCell);

private:
    void StartAttack(int nAction, int nAnimation);
    void StartSkill(int nAnimation);
    // 1 when the pick-up handled the action (it becomes idle and starts over).
    int StartPickUp();
    void ApplyStatusBit(uint32_t dwBit, bool bSet);
    void StopWalk();
    void SendDeferredSkill();
    void ReplaceSwing(int nType);
    int HandIndex(int nSlot) const;
};

// The direction a player faces toward a point, or keeps (FACING_NONE) for its own point.
float FacingToward(const CGameObject& from, float fX, float fZ);
// The equipment slot an armour code is worn in (8 for carried armour); -1 when it fits none.
int GetArmourSlot(uint16_t wCode);
// The weapon-type byte of a weapon item; -1 for no weapon.
int GetWeaponType(const CItem& item);
// The item record's stackable byte; 0 for a category without one or a code that leads nowhere.
int GetStackableByte(uint16_t wCode);
inline bool IsStackableCode(uint16_t wCode) { return GetStackableByte(wCode) != 0; }
// The head height above the feet of a character kind (labels, speech).
float GetHeadHeight(int nKind);
// g(w) of the weapon kinds, -1 beyond them.
int GetWeaponGroup(int nWeaponKind);
