/*
 * Answers questions about guilds from constant tables indexed by rank and role, and from the own
 * player's guild block. The lookups check their indices first and fall back to null, an empty
 * text, 0 or false, so callers may pass numbers straight from a message. The rest keeps the
 * invitation target in globals, sends guild lines to the chat when the window manager exists, and
 * draws a selection frame.
 */
#include "ui/GuildInfo.h"

#include "ui/ItemWindowHelpers.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <cstring>

namespace {

// The row index is the rank number, so the order must stay. The names are code page 949 bytes,
// spelled out in the comments beside them.
const GuildRank s_aRanks[GUILD_RANK_COUNT] = {
    {"\xC0\xD3\xBD\xC3 \xB1\xE6\xB5\xE5", 15, 0, 0},  // 임시 길드
    {"\xBD\xBA\xB8\xF4 \xB1\xE6\xB5\xE5", 20, 10000, 50000000},  // 스몰 길드
    {"\xB9\xCC\xB5\xF0\xBE\xF6 \xB1\xE6\xB5\xE5", 30, 30000, 150000000},  // 미디엄 길드
    {"\xB6\xF3\xC1\xF6 \xB1\xE6\xB5\xE5", 50, 100000, 500000000},  // 라지 길드
    {"\xB5\xB5\xB9\xCC\xB4\xCF\xBE\xF0 \xB1\xE6\xB5\xE5", 100, 0, 0},  // 도미니언 길드
};

// Rank 0 has just a leader (role 0) and a member (role 4); the empty texts keep the columns
// aligned. The last column therefore reads differently by rank: a member in rank 0, a temporary
// member in ranks 1 to 3.
const char* const s_aszRoles[GUILD_RANK_COUNT][GUILD_ROLE_COUNT] = {
    {"\xB8\xAE\xB4\xF5", "", "", "", "\xB8\xE2\xB9\xF6"},  // 리더 / 멤버
    {"\xB8\xB6\xBD\xBA\xC5\xCD", "\xBC\xAD\xBA\xEA \xB8\xB6\xBD\xBA\xC5\xCD", "\xBF\xC0\xC7\xC7\xBC\xAD", "\xB8\xE2\xB9\xF6", "\xC0\xD3\xBD\xC3\xB8\xE2\xB9\xF6"},  // 마스터 / 서브 마스터 / 오피서 / 멤버 / 임시멤버
    {"\xB8\xB6\xBD\xBA\xC5\xCD", "\xBC\xAD\xBA\xEA \xB8\xB6\xBD\xBA\xC5\xCD", "\xBF\xC0\xC7\xC7\xBC\xAD", "\xB8\xE2\xB9\xF6", "\xC0\xD3\xBD\xC3\xB8\xE2\xB9\xF6"},  // 마스터 / 서브 마스터 / 오피서 / 멤버 / 임시멤버
    {"\xB8\xB6\xBD\xBA\xC5\xCD", "\xBC\xAD\xBA\xEA \xB8\xB6\xBD\xBA\xC5\xCD", "\xBF\xC0\xC7\xC7\xBC\xAD", "\xB8\xE2\xB9\xF6", "\xC0\xD3\xBD\xC3\xB8\xE2\xB9\xF6"},  // 마스터 / 서브 마스터 / 오피서 / 멤버 / 임시멤버
    {"\xB7\xCE\xB5\xE5", "\xB5\xE0\xC5\xA9", "\xB9\xD9\xB7\xD0", "\xBD\xC3\xC6\xBC\xC1\xF0", "\xB7\xB9\xC1\xF6\xB4\xF8\xC6\xAE"},  // 로드 / 듀크 / 바론 / 시티즌 / 레지던트
};

// Invite, kick, change rank, alliance, hostility.
const bool s_abPermits[GUILD_ROLE_COUNT][5] = {
    {true, true, true, true, true},
    {true, true, true, false, false},
    {true, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
};

// COLORREF holds red in the low byte, so 0xFFFF is yellow and 0xFF0000 is blue.
const COLORREF s_aRankColors[GUILD_RANK_COUNT] = {0xDCDCDC, 0xFFFF, 0xFF00, 0xFF0000, 0xAA00AA};

bool ValidRank(int n) { return n >= 0 && n < GUILD_RANK_COUNT; }
bool ValidRole(int n) { return n >= 0 && n < GUILD_ROLE_COUNT; }

}  // namespace

const GuildTown g_aGuildTowns[GUILD_TOWN_COUNT] = {
    {"\xB8\xDE\xB5\xF0\xC4\xED\xB3\xAA \xB8\xB6\xC0\xBB", 0, 0},  // 메디쿠나 마을
    {"\xBA\xA7\xB7\xEB \xBF\xE4\xBB\xF5", 0, 7},  // 벨룸 요새
    {"\xC6\xF7\xB8\xA3\xC5\xCD\xBD\xBA \xBE\xBE\xC6\xBC", 1, 0},  // 포르터스 씨티
};

int32_t g_nGuildTargetId = 0;
char g_szGuildTargetName[GUILD_TEXT_SIZE] = {};
char g_szGuildTargetGuild[GUILD_TEXT_SIZE] = {};

const GuildRank* GetGuildRank(int nRank) { return ValidRank(nRank) ? &s_aRanks[nRank] : nullptr; }

const char* GetGuildRankName(int nRank) { return ValidRank(nRank) ? s_aRanks[nRank].pszName : ""; }

const char* GetGuildRoleName(int nRank, int nRole)
{
    return ValidRank(nRank) && ValidRole(nRole) ? s_aszRoles[nRank][nRole] : "";
}

COLORREF GetGuildRankColor(int nRank) { return ValidRank(nRank) ? s_aRankColors[nRank] : 0; }

// The permission's enum value is the column in s_abPermits, so the enum and the columns must keep
// the same order. Role 2 may invite and nothing else.
bool GuildRoleMay(int nRole, GuildPermission ePermission)
{
    return ValidRole(nRole) && ePermission >= GUILD_MAY_INVITE && ePermission <= GUILD_MAY_OPPOSE &&
           s_abPermits[nRole][ePermission];
}

// Both values must match: 0 and 7 find the second town, while 0 and 1 find none.
const char* FindGuildTownName(int nValue1, int nValue2)
{
    for (const GuildTown& town : g_aGuildTowns)
        if (town.nValue1 == nValue1 && town.nValue2 == nValue2) return town.pszName;
    return "";
}

void ClearGuildTarget()
{
    g_nGuildTargetId = 0;
    // Ending both texts at their first byte is enough to make them read as empty; the bytes behind
    // stay.
    g_szGuildTargetName[0] = g_szGuildTargetGuild[0] = 0;
}

// The pointer leads into the player object, so it must not be kept beyond that object's life.
GuildBlock* OwnGuild() { return g_pMyPlayer ? &g_pMyPlayer->m_Values.Guild : nullptr; }

int IsInGuild()
{
    const GuildBlock* p = OwnGuild();
    return p && p->szName[0] ? 1 : 0;
}

// The guild test comes first for two reasons: it proves that OwnGuild is not null, and the
// master's role is 0, so a zeroed block without a guild would otherwise pass as a master.
int IsGuildMaster() { return IsInGuild() && OwnGuild()->byRole == GUILD_ROLE_MASTER ? 1 : 0; }

void GuildLine(const char* pszText, COLORREF crColor, int bBoth)
{
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_SysChat.AddLine(pszText, crColor);
    if (bBoth) g_pUIWndMng->m_SysChat.AddSystemMessage(pszText, crColor);
}

void GuildSystemLine(const char* pszText, COLORREF crColor)
{
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddSystemMessage(pszText, crColor);
}

void GuildRefusal(const char* pszText) { GuildLine(pszText, GUILD_COLOR_REFUSAL); }

void DrawGuildFrame(HDC hDC, const RECT& rc)
{
    const HBRUSH hRed = CreateSolidBrush(GUILD_COLOR_REFUSAL);
    // Four filled strips make the frame. FillRect leaves out the right and bottom edges, hence the
    // - 1: with rc.right at 50 the right side covers x = 49.
    const RECT sides[4] = {{rc.left, rc.top, rc.right, rc.top + 1},
                           {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                           {rc.left, rc.top, rc.left + 1, rc.bottom},
                           {rc.right - 1, rc.top, rc.right, rc.bottom}};
    for (const RECT& side : sides) FillRect(hDC, &side, hRed);
    // The brush is made anew on each call, so without this every drawn frame would leak a GDI
    // object.
    DeleteObject(hRed);
}
