#pragma once
// The guild vocabulary the guild window, its dialogs, the NPC dialog and the guild messages share:
// ranks with their member limits and rank-up requirements, role names by rank, permissions by
// role, home towns, rank colours; the own guild block and the invitation in progress.

#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <cstdint>

struct GuildBlock;

constexpr int GUILD_RANK_COUNT = 5;
constexpr int GUILD_ROLE_COUNT = 5;
constexpr int GUILD_TOWN_COUNT = 3;
constexpr int GUILD_ROLE_MASTER = 0;
constexpr int GUILD_RANK_TEMPORARY = 0;
constexpr int GUILD_RANK_DOMINION = 4;
constexpr int GUILD_TEXT_SIZE = 260;
constexpr int GUILD_NOTICE_LIMIT = 100;
constexpr int GUILD_SLOGAN_LIMIT = 60;
constexpr int GUILD_NAME_LIMIT = 20;
// The mouse's action mode while a player to invite is picked in the world.
constexpr int GUILD_PICK_MODE = 7;

// Foundation: a party of five led by the founder, its level and more gold than this.
constexpr int GUILD_FOUNDATION_MEMBERS = 5;
constexpr int GUILD_FOUNDATION_LEVEL = 45;
constexpr uint32_t GUILD_FOUNDATION_GOLD = 10000000;
constexpr uint32_t GUILD_EXP_PER_POINT = 10000;

// Line colours (COLORREF).
constexpr COLORREF GUILD_COLOR_EVENT = 0xFCFA79;
constexpr COLORREF GUILD_COLOR_REFUSAL = 0x101FF;
constexpr COLORREF GUILD_COLOR_INVITE = 0xFF06;
constexpr COLORREF GUILD_COLOR_NOTICE = 0xFF00;
constexpr COLORREF GUILD_COLOR_OFFICER_NOTICE = 0xFFFF;
constexpr COLORREF GUILD_COLOR_ARRIVAL = 0xFEB7D9;
constexpr COLORREF GUILD_COLOR_GREETING = 0xE6E6;

struct GuildRank {
    const char* pszName;
    int nMaxMembers;
    uint32_t dwPoints;  // the requirements of this rank's rank-up
    uint32_t dwGold;
};

// Null for a rank outside 0-4.
const GuildRank* GetGuildRank(int nRank);
// "" for a rank outside 0-4.
const char* GetGuildRankName(int nRank);
// "" where the rank has no such role, or for a rank or role outside 0-4.
const char* GetGuildRoleName(int nRank, int nRole);
// Black for a rank outside 0-4.
COLORREF GetGuildRankColor(int nRank);

enum GuildPermission { GUILD_MAY_INVITE, GUILD_MAY_KICK, GUILD_MAY_CHANGE_RANK, GUILD_MAY_ALLY, GUILD_MAY_OPPOSE };
// A role outside 0-4 may nothing.
bool GuildRoleMay(int nRole, GuildPermission ePermission);

struct GuildTown {
    const char* pszName;
    int nValue1, nValue2;
};
extern const GuildTown g_aGuildTowns[GUILD_TOWN_COUNT];
// The town whose pair matches; "" for none.
const char* FindGuildTownName(int nValue1, int nValue2);

// The invitation in progress (the world's pick of a player, a received invitation).
extern int32_t g_nGuildTargetId;
extern char g_szGuildTargetName[GUILD_TEXT_SIZE];
extern char g_szGuildTargetGuild[GUILD_TEXT_SIZE];
void ClearGuildTarget();

// The own player's guild block; null without an own player.
GuildBlock* OwnGuild();
// 1 while the own character is in a guild (its block has a name).
int IsInGuild();
// 1 for the master of a guild.
int IsGuildMaster();

// A guild line in the chat log (and, with bBoth, as a system message) in the colour.
void GuildLine(const char* pszText, COLORREF crColor, int bBoth = 1);
// A system message alone.
void GuildSystemLine(const char* pszText, COLORREF crColor);
// A refusal in red on both channels.
void GuildRefusal(const char* pszText);

// The one-pixel red frame of a selected member row or role cell.
void DrawGuildFrame(HDC hDC, const RECT& rc);
