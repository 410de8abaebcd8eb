#pragma once
// The party, trade, guild and gold requests the chat commands send. Each builder writes the fields
// after the header; each sender stamps the request id and queues it like the chat requests.

#include "net/msgbuilder.h"
#include "platform/wintypes.h"

constexpr int PARTY_NAME_FIELD = 20;
constexpr int GUILD_NAME_FIELD = 21;

void BuildPartyInviteMsg(CMsgBuilder& msg, const char* pszName);
void BuildPartyChatMsg(CMsgBuilder& msg, const char* pszText);
void BuildTradeRequestMsg(CMsgBuilder& msg, DWORD dwTargetId);
void BuildGuildChatMsg(CMsgBuilder& msg, const char* pszGuild, const char* pszText);
void BuildGuildDissolveMsg(CMsgBuilder& msg, const char* pszGuild);
void BuildMoneyToFieldMsg(CMsgBuilder& msg, DWORD dwAmount, int nCellX, int nCellY);

int SendPartyInviteMsg(const char* pszName);
int SendPartyChatMsg(const char* pszText);
int SendTradeRequestMsg(DWORD dwTargetId);
int SendGuildChatMsg(const char* pszGuild, const char* pszText);
int SendGuildDissolveMsg(const char* pszGuild);
// The own gold is lowered by the amount first; nothing is sent (0) without an own player or when
// the gold is smaller than the amount.
int SendMoneyToFieldMsg(DWORD dwAmount, int nCellX, int nCellY);
