#pragma once
// The own character's data (TSMSG_CHARACTER_DATA) and the small messages that replace its values
// afterwards. The handlers read and check the bytes here and store the values in the own player's
// OwnCharacterValues; what they do to the own player, its equipment, inventory and skills, the
// lighting and the world scene goes through IOwnCharacterWorld (the program's implementation calls
// the real objects; tests install a recorder).

#include "net/objectupdate.h"
#include "platform/wintypes.h"

#include <cstdint>

constexpr int CHARACTER_DATA_SIZE = 103;
constexpr int OWN_EQUIP_SLOTS = 12;
constexpr int OWN_INVENTORY_CELLS = 98;
constexpr DWORD ATTACK_MODE_REPEAT_MS = 500;

enum OwnStat { STAT_STRENGTH = 0, STAT_HEALTH = 1, STAT_AGILITY = 2, STAT_WISDOM = 3 };

// The maxima of hit points and the second gauge by class from level, health and wisdom; other
// classes keep what they have.
void ComputeGaugeMaxima(int nClass, OwnCharacterValues& v);

class IOwnCharacterWorld {
public:
    virtual ~IOwnCharacterWorld() = default;
    // The own player's values; null while there is no own player.
    virtual OwnCharacterValues* Values() { return nullptr; }
    virtual uint32_t OwnPlayerId() { return 0; }
    virtual int OwnClass() { return 0; }
    virtual bool InMonsterForm() { return false; }
    // Creates the own player (its values zero); false when it cannot.
    virtual bool CreateOwnPlayer(uint32_t /*id*/, int /*x*/, int /*y*/, int /*kind*/, const char* /*name*/) { return false; }
    virtual void BeginWorldLighting(int /*preset*/, DWORD /*ms*/) {}
    virtual void CreateWeather() {}
    virtual void EquipOwn(int /*slot*/, uint16_t /*code*/, uint32_t /*flags*/, int /*equip*/) {}
    virtual void SetInventoryItem(int /*cell*/, uint16_t /*code*/, int /*count*/, uint32_t /*flags*/, uint16_t /*v1*/,
                                  uint16_t /*v2*/) {}
    // False for an index outside the skill table.
    virtual bool SetSkill(int /*index*/, int /*level*/, uint32_t /*exp*/) { return false; }
    virtual bool SkillLevelUp(int /*index*/, uint32_t /*exp*/) { return false; }
    virtual void EnterWorld() {}  // the world scene builds the UI; the mouse leaves its busy state
    virtual void SetStatusFlags(uint32_t /*flags*/) {}
    virtual void AddDamageNumber(int /*value*/, int /*flag*/) {}
    virtual void OnHit() {}
    virtual void AddTension(int /*large*/) {}
    virtual void SetTension(int /*value*/) {}
    virtual void ReplaceLevelUpEffect() {}
    virtual void ShowStatButtons() {}
    virtual void OwnDeath(int /*variant*/) {}
    virtual void Infected(uint32_t /*monsterId*/, int /*monsterKind*/) {}
    virtual void RecoveredFromInfection(int /*cause*/) {}
    virtual void AddStatusNotice(int /*number*/) {}
    virtual void ChatNotice(const char* /*text*/, COLORREF /*color*/) {}
    virtual void WorldTime(const BYTE* /*bytes4*/) {}
    virtual void Quit() {}
    // Switches the attack mode when the own player may (bit 0 of its state toggled, idle action);
    // the new bit, or -1 when it may not.
    virtual int ToggleAttackMode() { return -1; }
    virtual void DebugLine(const char* /*text*/) {}
};

IOwnCharacterWorld* GetOwnCharacterWorld();
void SetOwnCharacterWorld(IOwnCharacterWorld* pWorld);

int SendStatRaiseMsg(int nStat);
int SendRevivalMsg();
int SendRevivePlayerMsg(DWORD dwPlayerId, int nPotionPosition);
int SendStatReallocationMsg(DWORD dwParameter);
// Refused within 500 ms of the last, and while the own player may not switch (no own player, not
// targetable, walking, attacking or using a skill); toggles bit 0 of its state and queues 1290.
int SendAttackModeMsg();
