#pragma once
// The monster form of an infected player: it moves, attacks and dies like a monster of its kind
// but walks like a player. The owning player creates it (BeginUserMobForm) and deletes it
// (EndUserMobForm); while it lives the object manager finds it under the player's id before the
// player. The own player's form walks its path or toward the pointer and sends the requests;
// another player's form walks the server's paths.

#include "world/objects/GameObject.h"
#include "world/objects/SkinCache.h"

#include <cstdint>

class CPlayer;
class MonsterModel;
struct MonsterInfo;

constexpr float USERMOB_SMALL_SCALE = 0.6f;
constexpr uint16_t USERMOB_GRADE4_STATE = 0x80;
constexpr uint32_t USERMOB_TIMER_ID = 1263;
constexpr UINT USERMOB_TIMER_PERIOD = 5000;
constexpr uint32_t USERMOB_SPEECH_TIME = 8000;
constexpr uint8_t USERMOB_TARGET_CELL = 8;  // target kind: a map cell, x low and y high 16 bits
constexpr int USERMOB_MESSAGE_LABEL = 292;
constexpr int USERMOB_MESSAGE_CLOSED_ZONE = 291;

class CUserMob : public CGameObject {
public:
    CUserMob(uint32_t dwId, int nCellX, int nCellY, uint8_t bKind, const char* pszName, CPlayer* pOwner);
    ~CUserMob() override;

    void Update() override;
    void Render() override;
    void RenderShadow() override;
    void UpdateLighting() override;
    void DrawLabel() override;
    void EndAction() override { OnActionEnd(); }
    int BeginMove() override;

    // Sets the form up on its owner: model, position, the forms map, effects, scale, flags.
    void Transform(int bSmall);
    void SetAction(int nMotion);
    void OnActionEnd();
    // 1 when the attack starts; the reserved argument is ignored.
    int Attack(uint32_t dwTargetId, uint8_t bTargetKind, int nSkillMotion, int nAttackType, int nReserved, int bForced);
    void Die(int nVariant);
    void OnHit();
    // Another player's form, run from that player's update.
    void UpdateForOther();

    // Walking.
    void StepPath(float fStepTime);
    void MoveFree(float fStepTime);
    void BeginFreeMove();
    void UpdateMoveMotion();
    int CanAttack();

    bool IsDead() const { return (m_wState & GOSTATE_DEAD) != 0; }
    bool IsOwnForm() const;
    // 1 when a cell lies in a zone the infected may not enter (an enabled warp of the map).
    static int IsClosedZone(int nCellX, int nCellY);

    MonsterModel* m_pModel = nullptr;
    CPlayer* m_pOwner;
    int8_t m_cDeathVariant = -1;
    uint8_t m_bAltSet = 0;
    ActorSkinCache m_SkinCache;
    int32_t m_bSkillAttack = 0;
    int32_t m_bSpecialAttack = 0;
    uint16_t m_wKillCount = 0;
    float m_fScaleX = USERMOB_SMALL_SCALE, m_fScaleY = USERMOB_SMALL_SCALE, m_fScaleZ = USERMOB_SMALL_SCALE;
    uint32_t m_dwDeathTime = 0;
    int32_t m_bRemoval = 0;

private:
    struct Clip {
        const SkinnedMesh* pMesh;
        const AnimationClip* pClip;
        int nKey;  // the skin cache's key of these frames
    };
    Clip ChooseClip();
    void BuildFrom(const Clip& clip);
    const MonsterInfo* Info() const;
    void AddEffect(uint16_t wCode, uint32_t dwTarget, uint16_t wP1, uint16_t wP2, uint16_t wP3, int nP4 = 0,
                   int nP5 = 0);
    void StartAttackEffects(int nMotion, CGameObject& target);
    // One frame of the clip; 1 when the frame changed.
    int AdvanceFrame(bool bOwn);
    void SyncOwner();
    void UpdateStamina();
    void UpdateFootsteps(int bFrameChanged);
    void Splash(int bFrameChanged);
};
