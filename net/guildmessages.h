#pragma once
// The guild's requests and the server's guild messages: foundation, invitations, leaving, member
// events, status and member list, notices, slogan, greeting, donations and support money. Names
// go into their fields bounded and zero-filled; the server's names and ranks are checked before
// they are shown or used as an index.

#include "platform/wintypes.h"

#include <cstdint>

constexpr int GUILD_FIELD_NAME = 21;
constexpr int GUILD_FIELD_NOTICE = 101;
constexpr int GUILD_FIELD_SLOGAN = 61;
constexpr int GUILD_OTHER_FOUNDERS = 4;

enum GuildInfoKind { GUILD_INFO_TAB = 0, GUILD_INFO_MEMBERS = 1, GUILD_INFO_DONATION = 2 };
enum GuildNoticeKind { GUILD_NOTICE_ALL = 0, GUILD_NOTICE_OFFICERS = 1 };

int SendGuildCreateMsg(const char* pszName, int nTown1, int nTown2, uint8_t byEmblemA, uint8_t byEmblemB,
                       DWORD dwOwnId, const DWORD (&adwOthers)[GUILD_OTHER_FOUNDERS], const char* pszGreeting);
int SendGuildJoinRequestMsg(DWORD dwTargetId, const char* pszTargetName, const char* pszGuild);
int SendGuildApplyMsg(DWORD dwInviterId, const char* pszGuild, const char* pszOwnName);
// Answer 0: cannot receive one now; 1: refused.
int SendGuildJoinAnswerMsg(DWORD dwInviterId, int nAnswer, const char* pszOwnName);
int SendGuildLeaveMsg(const char* pszGuild, const char* pszOwnName);
int SendGuildKickMsg(DWORD dwOwnId, const char* pszGuild, const char* pszMember);
int SendGuildInfoRequestMsg(const char* pszGuild, int nKind);
int SendGuildNoticeMsg(const char* pszGuild, const char* pszNotice, int nKind);
int SendGuildSloganMsg(const char* pszGuild, const char* pszSlogan);
int SendGuildExpDonationMsg(const char* pszGuild, uint32_t dwPoints);
int SendGuildGoldDonationMsg(const char* pszGuild, uint32_t dwGold);
int SendGuildChangeRankMsg(const char* pszGuild, const char* pszMember, int nRole);
int SendGuildRankUpMsg(const char* pszGuild, const char* pszOwnName);

// The own experience after a donation of points (x 10000, never below 0).
uint32_t ExpAfterGuildDonation(uint32_t dwExp, uint32_t dwPoints);
