/*
 * Builds and queues the party, trade, guild and gold requests. Each sender passes its message code
 * and a small lambda to Send, which creates the message, lets the matching builder append the
 * fields and queues the result. Dropping gold is the one request that also changes local state.
 */
#include "net/socialrequests.h"

#include "net/chatmessages.h"
#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "world/objects/MyPlayer.h"

namespace {

// Runs build before it returns, which is why the senders' lambdas can capture their arguments by
// reference.
template <class Build> int Send(int16_t nCode, Build build)
{
    CMsgBuilder msg(nCode, GetRequestId());
    build(msg);
    return QueueChatRequest(msg);
}

}  // namespace

void BuildPartyInviteMsg(CMsgBuilder& msg, const char* pszName) { PutNameField(msg, pszName, PARTY_NAME_FIELD); }

void BuildPartyChatMsg(CMsgBuilder& msg, const char* pszText) { PutCountedText(msg, pszText); }

void BuildTradeRequestMsg(CMsgBuilder& msg, DWORD dwTargetId) { msg.U32(dwTargetId); }

void BuildGuildChatMsg(CMsgBuilder& msg, const char* pszGuild, const char* pszText)
{
    // The guild name comes before the text, and swapping the two calls would change the wire
    // layout.
    PutNameField(msg, pszGuild, GUILD_NAME_FIELD);
    PutCountedText(msg, pszText);
}

void BuildGuildDissolveMsg(CMsgBuilder& msg, const char* pszGuild)
{
    PutNameField(msg, pszGuild, GUILD_NAME_FIELD);
    msg.U8(0);
}

void BuildMoneyToFieldMsg(CMsgBuilder& msg, DWORD dwAmount, int nCellX, int nCellY)
{
    msg.U32(dwAmount).U8(uint8_t(nCellX)).U8(uint8_t(nCellY));
}

int SendPartyInviteMsg(const char* pszName)
{
    return Send(TSMSG_REQUEST_PARTY_INVITE, [&](CMsgBuilder& msg) { BuildPartyInviteMsg(msg, pszName); });
}

int SendPartyChatMsg(const char* pszText)
{
    return Send(TSMSG_PARTY_CHAT, [&](CMsgBuilder& msg) { BuildPartyChatMsg(msg, pszText); });
}

int SendTradeRequestMsg(DWORD dwTargetId)
{
    return Send(TSMSG_REQUEST_TRADE, [&](CMsgBuilder& msg) { BuildTradeRequestMsg(msg, dwTargetId); });
}

int SendGuildChatMsg(const char* pszGuild, const char* pszText)
{
    return Send(TSMSG_GUILD_CHAT, [&](CMsgBuilder& msg) { BuildGuildChatMsg(msg, pszGuild, pszText); });
}

int SendGuildDissolveMsg(const char* pszGuild)
{
    return Send(TSMSG_GUILD_DISSOLVE, [&](CMsgBuilder& msg) { BuildGuildDissolveMsg(msg, pszGuild); });
}

int SendMoneyToFieldMsg(DWORD dwAmount, int nCellX, int nCellY)
{
    // This test keeps the subtraction from going below zero: with 100 gold, an amount of 150
    // returns 0 and leaves the gold alone, while 100 passes and leaves 0.
    if (!g_pMyPlayer || g_pMyPlayer->m_Values.dwGold < dwAmount) return 0;
    g_pMyPlayer->m_Values.dwGold -= dwAmount;
    return Send(TSMSG_REQUEST_MONEY_TO_FIELD,
                [&](CMsgBuilder& msg) { BuildMoneyToFieldMsg(msg, dwAmount, nCellX, nCellY); });
}
