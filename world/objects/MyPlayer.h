#pragma once
// The player the user steers. It walks without waiting for the server: along a path of cells it
// tells the server the whole path when the walk begins, and walking freely toward the mouse it
// reports each new cell. It drains and regains stamina while running, plays footsteps, leaves the
// map through warp zones, keeps the tension gauge and the attack delay.

#include "world/objects/OwnCharacterValues.h"
#include "world/objects/Player.h"

constexpr uint16_t STATE_PK_MODE = 8;
constexpr int INVENTORY_SIZE = 98;
constexpr uint16_t TENSION_MAX = 1200;
constexpr uint16_t TENSION_BUTTON_LEVEL = 400;
constexpr uint8_t STAMINA_MAX = 255;
constexpr uint32_t STAMINA_TICK = 250;
constexpr int ATTACK_SPEED_MAX = 15;
constexpr uint32_t ATTACK_DELAY_PER_SPEED = 150;
constexpr uint8_t GROUND_WATER_ALT = 6;
constexpr int FOOTSTEP_SOUND_BASE = 171;
constexpr uint32_t SCENE_AMBIENT_PLAYER = 0x303030;

// Attack speed before bonuses by weapon kind (rows) and class (columns).
extern const uint8_t ATTACK_SPEED_BASE[14][3];

class CMyPlayer : public CPlayer {
public:
    explicit CMyPlayer(uint32_t dwObjectId = 0, int32_t nTileX = 0, int32_t nTileY = 0, uint8_t bKind = 0,
                       const char* pszName = "");
    ~CMyPlayer() override;

    void Update() override;
    void UpdateLighting() override;
    void StartTension(int nLevel) override;
    void SetStatus(uint32_t dwBits) override;

    // Places the player on a cell's centre and the camera above it.
    void SetTilePosition(int nX, int nY);
    // The cell alone (a map change before the placement).
    void SetCell(int nX, int nY)
    {
        m_nTileX = nX;
        m_nTileY = nY;
    }
    void PlaceCamera();

    void AddTension(int bLarge);
    void UpdateAttackSpeed();
    // Walks the path (path mode) or toward the mouse (free mode).
    void StepPath(float fStepTime);
    void MoveFree(float fStepTime);
    // The mouse's turn for free walking: the angle from the screen centre; false on the centre.
    static bool GetMouseAngle(int nMouseX, int nMouseY, float* pAngle);

    uint8_t m_bAttackSpeed;
    CItem m_aInventory[INVENTORY_SIZE];
    int32_t m_nGroundType;
    int32_t m_nFootstep;
    uint16_t m_wTension;
    uint32_t m_dwTensionStart;
    uint8_t m_bStamina;
    uint32_t m_dwLastStaminaTick;
    uint32_t m_dwAttackDelay;
    uint32_t m_dwLastAttack;
    uint16_t m_wCurrentSkill;
    uint32_t m_adwStatusTimes[32];
    uint32_t m_dwPickUpTarget;
    OwnCharacterValues m_Values;
    // A path step held back while a pick-up is awaited: it is taken again next frame.
    int m_bWaitingStep = 0;

protected:
    void OnWeaponChanged() override { UpdateAttackSpeed(); }
    void OnAttackEnded(int bSkill) override;
    uint32_t GetAttackReadyDelay() const override;
    uint32_t GetLastAttackTime() const override { return m_dwLastAttack; }
    void AddTensionFromAction() override { AddTension(0); }
    void OnTeleportEffectEnded(int nType) override;
    int FindStack(const CItem& ground) const override;

private:
    void UpdateStamina();
    void UpdateFootsteps(int bFrameChanged);
    // A step onto a warp zone: 1 when it was handled (warped, or waiting for a pick-up).
    int TryWarp(int nCellX, int nCellY, bool bFree);
    void RunTeleport();
    // The warp record of a cell's zone; null when the zone is no warp of this map.
    const struct WarpInfo* GetWarpOfCell(int nCellX, int nCellY, int* pnZone) const;
};

extern CMyPlayer* g_pMyPlayer;

// An effect sound at a map cell heard from the own player's cell; nothing for sound -1 or
// without the own player or the sound manager. 1 when it started.
int PlaySoundAtCell(int nSound, int nCellX, int nCellY);
