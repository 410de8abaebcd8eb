#pragma once
// The object-update bundle (TSMSG_OBJECT_UPDATE): any number of small sub-messages about the
// players, monsters, NPCs, ground items and room boards around the own player. The walk and every
// sub-message's reading live here; what a sub-message changes in the world goes through
// IObjectUpdateWorld, whose program implementation calls the object manager and the world's
// classes (tests install a recorder). Every read is bounded by the payload: a sub-message that does
// not fit ends the walk, and no handler reads the bytes of the one after it.

#include "net/payloadreader.h"
#include "platform/wintypes.h"
#include "world/objects/OwnCharacterValues.h"

#include <cstdint>
#include <vector>

constexpr int ODT_BUNDLE_START = 12;
constexpr int ODT_HEADER_SIZE = 7;
constexpr int ODT_MOVE_SIZE = 16;
constexpr int ODT_LONG_MOVE_SIZE = 20;
constexpr int ODT_MAX_PATH_STEPS = 21;
constexpr int ODT_EQUIP_SLOTS = 12;
constexpr int ODT_ROOM_TITLE_MAX = 50;
constexpr int ODT_SIGN_KEPT = 49;
constexpr uint16_t EMPTY_ITEM_CODE = 0xFFC0;
constexpr uint16_t GOLD_ITEM_CODE = 3;
constexpr uint16_t BLOCK_DAMAGE = 0xFFFE;

enum OdtType : uint8_t {
    ODT_OWN_CHARACTER_APPEAR = 10,
    ODT_USER_APPEAR = 11,
    ODT_PLAYER_MOVE = 12,
    ODT_CHAT = 13,
    ODT_USER_ATTACK = 14,
    ODT_USER_SKILL = 15,
    ODT_NPC_APPEAR = 16,
    ODT_MONSTER_APPEAR = 17,
    ODT_MONSTER_MOVE = 18,
    ODT_END = 19,
    ODT_MONSTER_DISAPPEAR = 20,
    ODT_USER_WARP = 21,
    ODT_USER_LOGOUT = 22,
    ODT_ITEM_APPEAR = 23,
    ODT_ITEM_DESTROY = 24,
    ODT_ITEM_APPEAR_WORD = 25,
    ODT_ITEM_DESTROY_WORD = 26,
    ODT_USER_EQUIP = 27,
    ODT_ATTACK_MODE = 28,
    ODT_MONEY_DROP = 29,
    ODT_POTION_DROP = 30,
    ODT_DAMAGE = 31,
    ODT_MONSTER_HIT = 32,
    ODT_MONSTER_MISS = 33,
    ODT_NO_DAMAGE = 34,
    ODT_ITEM_DROP = 35,
    ODT_USER_DEATH = 36,
    ODT_USER_LEVEL_UP = 37,
    ODT_MONSTER_LEVEL_UP = 38,
    ODT_MONSTER_STATUS = 39,
    ODT_USER_SKILL_AT_POSITION = 40,
    ODT_USER_EQUIP_EX = 41,
    ODT_USER_UNEQUIP = 42,
    ODT_USER_BLESS = 43,
    ODT_USER_TENSION = 44,
    ODT_MONSTER_BURROW = 45,
    ODT_CHAT_ROOM_SIGN = 46,
    ODT_CHAT_ROOM_CLOSE = 47,
    ODT_USER_INFECTION_MSG = 48,
    ODT_USER_RECOVERY_INFECTION_MSG = 49,
    ODT_LAND_ITEM = 50,
    ODT_USER_MOB_EFFECT = 51,
    ODT_BLOCK = 52,
    ODT_TRADE_ROOM_SIGN = 53,
    ODT_TRADE_ROOM_CLOSE = 54,
    ODT_GUILD_MEMBER_GRADE = 251,
    ODT_GUILD_GRADES = 252,
    ODT_GUILD_CLEAR = 253,
    ODT_GUILD_INFO = 254,
};

// Object types of the world (the mouse's hovered kinds).
enum : int {
    OBJTYPE_NONE = 0,
    OBJTYPE_OWN_PLAYER = 1,
    OBJTYPE_PLAYER = 2,
    OBJTYPE_NPC = 3,
    OBJTYPE_MONSTER = 4,
    OBJTYPE_CELL = 8,
    OBJTYPE_MONSTER_FORM = 9,
};

// Flags of the numbers the bundle shows (the damage numbers draw 128 as their special glyphs and
// 64 as the miss glyphs).
constexpr int NUMBER_FLAG_NORMAL = 1;
constexpr int NUMBER_FLAG_CRITICAL = 3;
constexpr int NUMBER_FLAG_OWN_CRITICAL = 2;
constexpr int NUMBER_FLAG_BLOCK = 64;
constexpr int NUMBER_FLAG_MISS = 128;
constexpr DWORD DAMAGE_HIT_DELAY_MS = 250;

struct PathStepData {
    int nX, nY;
    uint8_t byDirection;
};

// A ground item as the sub-messages give it.
struct LandItemData {
    uint32_t dwItemId = 0;
    uint16_t wCode = 0;
    uint32_t dwCount = 1;
    uint32_t dwFlags = 0;
    uint16_t wData1 = 0, wData2 = 0;
    int nX = 0, nY = 0;
};

// The own character's placement (type 10).
struct OwnPlacement {
    uint32_t dwId;
    int nX, nY;
    uint32_t dwStatus;
    uint8_t byArrival;
};

// What the bundle changes in the world, one operation per effect the sub-messages name. The
// defaults find nothing and do nothing.
class IObjectUpdateWorld {
public:
    virtual ~IObjectUpdateWorld() = default;

    // Lookups.
    virtual uint32_t OwnPlayerId() { return 0; }  // 0: no own player
    virtual int FindObjectType(uint32_t /*id*/) { return OBJTYPE_NONE; }
    virtual bool FindPlayer(uint32_t /*id*/) { return false; }  // other players only
    virtual bool FindMonster(uint32_t /*id*/) { return false; }
    virtual bool FindNpc(uint32_t /*id*/) { return false; }
    virtual bool IsInMonsterForm(uint32_t /*id*/) { return false; }
    virtual bool IsTargetable(uint32_t /*id*/) { return false; }
    virtual bool IsTileValid(int /*x*/, int /*y*/) { return false; }
    virtual bool MapAllowsMonsters() { return false; }
    virtual bool IsGroundSkill(int /*skill*/) { return false; }
    virtual uint32_t PackedCellOf(uint32_t /*id*/) { return 0; }
    virtual bool FindLandItemTile(uint32_t /*itemId*/, int* /*x*/, int* /*y*/) { return false; }
    virtual bool HasRoom(uint32_t /*owner*/) { return false; }

    // Own player.
    virtual void PlaceOwnCharacter(const OwnPlacement&) {}
    virtual void DamageOwnPlayer(int /*amount*/) {}

    // Other players.
    virtual bool CreatePlayer(uint32_t /*id*/, int /*x*/, int /*y*/, int /*kind*/, const char* /*name*/) { return false; }
    virtual void WarpPlayer(uint32_t /*id*/, int /*x*/, int /*y*/) {}
    virtual void RemovePlayer(uint32_t /*id*/) {}
    virtual void BeginUserMobForm(uint32_t /*id*/, int /*monsterKind*/, int /*value*/) {}
    virtual void SetGuild(uint32_t /*id*/, const GuildBlock&) {}
    virtual void SetGuildRank(uint32_t /*id*/, int /*rank*/) {}
    virtual void SetGuildRole(uint32_t /*id*/, int /*role*/) {}
    virtual void EquipItem(uint32_t /*id*/, uint16_t /*code*/, uint32_t /*flags*/, int /*slot*/, int /*equip*/) {}
    virtual void SetPlayerStatus(uint32_t /*id*/, uint32_t /*flags*/) {}
    virtual void SetDeadPose(uint32_t /*id*/) {}
    virtual void SetAction(uint32_t /*id*/, int /*action*/, int /*forced*/) {}
    virtual void SetAttackMode(uint32_t /*id*/, int /*on*/) {}
    virtual void StartTeleportEffect(uint32_t /*id*/) {}
    virtual void ReplaceCharacterEffect(uint32_t /*id*/, int /*type*/) {}
    virtual void StartTension(uint32_t /*id*/, int /*level*/) {}
    virtual void PlayerAttack(uint32_t /*id*/, uint32_t /*target*/, int /*kind*/, int /*action*/, int /*skill*/,
                              int /*level*/) {}
    virtual void UserMobDie(uint32_t /*id*/, int /*variant*/) {}
    virtual void RequestMemberHpOnce(uint32_t /*id*/) {}
    virtual void Speak(uint32_t /*id*/, const char* /*text*/) {}

    // Movement of players (kind 0), monsters (1) and NPCs (2).
    virtual void ApplyObjectPath(uint32_t /*id*/, int /*kind*/, int /*run*/, int /*startX*/, int /*startY*/,
                                 const std::vector<PathStepData>& /*steps*/) {}

    // Monsters and NPCs.
    virtual void CreateNpc(uint32_t /*id*/, int /*x*/, int /*y*/, int /*index*/) {}
    virtual void CreateMonster(uint32_t /*id*/, int /*x*/, int /*y*/, int /*kind*/, int /*mode*/, int /*level*/,
                               int /*grade*/, int /*form*/) {}
    virtual void SetMonsterStatus(uint32_t /*id*/, uint32_t /*flags*/) {}
    virtual void TouchMonster(uint32_t /*id*/) {}  // last-update time = now
    virtual void MonsterDie(uint32_t /*id*/, int /*variant*/) {}
    virtual void MonsterLevelUp(uint32_t /*id*/) {}
    virtual void SetMonsterForm(uint32_t /*id*/, int /*form*/) {}
    virtual void MonsterAttack(uint32_t /*id*/, int /*motion*/, uint32_t /*target*/, uint16_t /*pendingDamage*/) {}
    virtual void AddMonsterEffect(int /*code*/, uint32_t /*caster*/, uint32_t /*casterParam*/, uint32_t /*target*/) {}

    // Numbers, hits and effects at an object.
    virtual void AddDamage(uint32_t /*id*/, int /*value*/, int /*flag*/, DWORD /*delay*/) {}
    virtual void OnHit(uint32_t /*id*/) {}
    virtual void AddHitBurst(uint32_t /*id*/) {}

    // Ground items and room boards.
    virtual void AddLandItem(const LandItemData&) {}
    virtual void DestroyLandItem(uint32_t /*itemId*/) {}
    virtual void AddRoom(uint32_t /*owner*/, int /*shop*/, int /*locked*/, const char* /*title*/) {}
    virtual void DeleteRoom(uint32_t /*owner*/) {}

    virtual void DebugLine(const char* /*text*/) {}
};

IObjectUpdateWorld* GetObjectUpdateWorld();
// Installs the world the bundle acts on (null restores the one that does nothing).
void SetObjectUpdateWorld(IObjectUpdateWorld* pWorld);

// The 27-byte guild block at nAt (also in the own character's data).
GuildBlock ReadGuildBlock(CPayloadReader& r, size_t nAt);

// One sub-message at nOffset of the payload; returns the offset of the next, 0 to end the walk.
int HandleObjectUpdate(CPayloadReader& r, int nOffset, IObjectUpdateWorld& world);
// Group g of a step word: bits 3g .. 3g+2 (group 10 has only bits 30-31), added to the tile.
uint8_t DecodePathStep(uint32_t dwWord, int nGroup, int* pnX, int* pnY);
// The damage split of type 31: the parts of amount over hits, seeded by amount + target id.
std::vector<int> SplitDamage(int nAmount, int nHits, uint32_t dwTarget);
