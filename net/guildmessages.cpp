/*
 * Builds the guild requests and applies the server's guild messages to the client. A request
 * writes its fields in a fixed order into a message builder and is queued on the network client. A
 * handler checks that the payload covers its fixed part, reads fields at fixed offsets from byte 8
 * on, then updates up to three places that must agree: the guild block in the own player's values,
 * the guild label on the player objects, and the guild windows. Window manager, own player and
 * object manager may each be absent, in which case that part of the update is skipped.
 */
#include "net/guildmessages.h"

#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgbuilder.h"
#include "net/msgcatalogue.h"
#include "net/objectupdate.h"
#include "net/payloadreader.h"
#include "net/partymessages.h"
#include "shell/core/log.h"
#include "ui/GuildInfo.h"
#include "ui/UIGuildDlgs.h"
#include "ui/ItemWindowHelpers.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/OwnCharacterValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns 0 without a network client or when the builder reports a failure, so an incomplete
// message is not queued; otherwise the result is that of PostPacket.
int Queue(const CMsgBuilder& msg) { return g_pNetClient && msg.Ok() ? g_pNetClient->PostPacket(msg.Data(), msg.Size()) : 0; }

// A text field of nWidth bytes holding at most nMax bytes of the text, the rest zero. A name may
// fill a 20-byte field entirely: the server compares the whole name.
void Field(CMsgBuilder& msg, const char* pszText, int nWidth, int nMax)
{
    // The length scan stops at the smaller of the two limits, so the text needs no NUL within
    // them. A null text gives a field of zeros, and exactly nWidth bytes are written in either
    // case, which keeps the later fields at their offsets.
    const size_t n = pszText ? strnlen(pszText, size_t(std::min(nWidth, nMax))) : 0;
    for (int i = 0; i < nWidth; ++i) msg.U8(size_t(i) < n ? uint8_t(pszText[i]) : 0);
}

void NameField(CMsgBuilder& msg, const char* pszText) { Field(msg, pszText, GUILD_FIELD_NAME, GUILD_NAME_LIMIT); }

// A name field of the server, used up to its width (to its NUL).
std::string ReadName(CPayloadReader& r, size_t nAt, size_t nWidth = GUILD_FIELD_NAME)
{
    // A field outside the payload comes back as an empty string, the same as a field that starts
    // with NUL, so callers need only one test for both.
    if (!r.Covers(nAt, nWidth) || !r.Seek(nAt)) return "";
    return r.FixedString(nWidth);
}

std::string Format(const char* pszFormat, const char* a, const char* b = "")
{
    // Longer results are cut at UI_TEXT_SIZE - 1 characters. A format with a single %s is fine
    // too, as printf functions ignore surplus arguments. Only the fixed texts of this code go in
    // as the format; names from the server are arguments, so a percent sign in them is printed as
    // it stands.
    char sz[UI_TEXT_SIZE];
    std::snprintf(sz, sizeof sz, pszFormat, a, b);
    return sz;
}

// Null until the window manager exists. Handlers test the result and still update the own player's
// data without it.
CUIGuild* Guild() { return g_pUIWndMng ? &g_pUIWndMng->m_Guild : nullptr; }

const char* OwnName() { return g_pMyPlayer ? g_pMyPlayer->m_szName : ""; }

CPlayer* PlayerInView(uint32_t dwId)
{
    return g_pObjectManager ? static_cast<CPlayer*>(g_pObjectManager->FindPlayer(int32_t(dwId))) : nullptr;
}

// The role is a parameter of its own because a block describes one player: when another player of
// the same guild is labelled from it, name, emblem and rank carry over but the role may differ.
void SetPlayerGuild(CPlayer& p, const GuildBlock& g, int nRole)
{
    std::snprintf(p.m_szGuildName, sizeof p.m_szGuildName, "%s", g.szName);
    p.m_bGuildOuterMark = g.byEmblemA;
    p.m_bGuildInnerMark = g.byEmblemB;
    p.m_bGuildGrade = g.byRank;
    p.m_bMemberGrade = uint8_t(nRole);
}

void ClearPlayerGuild(CPlayer& p)
{
    p.m_szGuildName[0] = 0;
    p.m_bGuildOuterMark = p.m_bGuildInnerMark = p.m_bGuildGrade = p.m_bMemberGrade = 0;
}

// The own block copied onto the own player's label as well.
void SetOwnGuild(const GuildBlock& g)
{
    // Block and label are written together so that they cannot drift apart. An empty GuildBlock
    // therefore clears both, which is how LeaveGuild uses it.
    if (!g_pMyPlayer) return;
    g_pMyPlayer->m_Values.Guild = g;
    SetPlayerGuild(*g_pMyPlayer, g, g.byRole);
}

// Leaving, dissolution and kick: the line, the window closed, the block cleared.
void LeaveGuild(const std::string& line)
{
    // The finished line is passed in, so the guild's name is already in the text before the block
    // that holds it is cleared.
    GuildLine(line.c_str(), GUILD_COLOR_EVENT);
    if (CUIGuild* pGuild = Guild(); pGuild && pGuild->IsOpen()) {
        // The focus is dropped before the window closes, so that it does not stay on a control of
        // a closed window. None of this happens when the window was not open.
        if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
        pGuild->Close();
        SetMouseUIPress(0);
    }
    SetOwnGuild(GuildBlock{});
    if (CUIGuild* pGuild = Guild()) {
        pGuild->Reset();
        // A guild joined later must not show the notices of this one.
        pGuild->m_NoticeTab.Clear();
    }
}

// The own guild block read from a message: name, home-town pair, emblem bytes, then the given order
// of rank and role.
GuildBlock ReadBlock(CPayloadReader& r, size_t nAt, bool bRankFirst)
{
    // The block takes 27 bytes from nAt: the name in 0 to 20, the towns at 21 and 22, the emblem
    // at 23 and 24, and rank and role at 25 and 26 in either order. Read at offset 8 it ends with
    // byte 34, which is why the caller asks for 35 bytes. The caller must make that check before
    // the call.
    GuildBlock g;
    const std::string name = ReadName(r, nAt);
    std::snprintf(g.szName, sizeof g.szName, "%s", name.c_str());
    g.abyHomeTown[0] = r.U8At(nAt + 21);
    g.abyHomeTown[1] = r.U8At(nAt + 22);
    g.byEmblemA = r.U8At(nAt + 23);
    g.byEmblemB = r.U8At(nAt + 24);
    g.byRank = r.U8At(nAt + (bRankFirst ? 25 : 26));
    g.byRole = r.U8At(nAt + (bRankFirst ? 26 : 25));
    return g;
}

}  // namespace

uint32_t ExpAfterGuildDonation(uint32_t dwExp, uint32_t dwPoints)
{
    // The product is taken in 64 bits because 500,000 points at 10,000 each cost 5,000,000,000,
    // more than 32 bits hold. With 50,000 experience, 3 points leave 20,000, while 5 points or
    // more leave 0 instead of wrapping round to a huge value.
    const uint64_t qwCost = uint64_t(dwPoints) * GUILD_EXP_PER_POINT;
    return qwCost >= dwExp ? 0 : uint32_t(dwExp - qwCost);
}

// ---- requests ----------------------------------------------------------------------------------

int SendGuildCreateMsg(const char* pszName, int nTown1, int nTown2, uint8_t byEmblemA, uint8_t byEmblemB,
                       DWORD dwOwnId, const DWORD (&adwOthers)[GUILD_OTHER_FOUNDERS], const char* pszGreeting)
{
    // The array reference in the signature makes the compiler insist on exactly
    // GUILD_OTHER_FOUNDERS ids, so the greeting keeps its place behind them. Towns are cut to one
    // byte each.
    CMsgBuilder msg(TSMSG_GUILD_CREATE, GetRequestId());
    NameField(msg, pszName);
    msg.U8(uint8_t(nTown1)).U8(uint8_t(nTown2)).U8(byEmblemA).U8(byEmblemB).U32(dwOwnId);
    for (DWORD dwId : adwOthers) msg.U32(dwId);
    Field(msg, pszGreeting, GUILD_FIELD_NOTICE, GUILD_NOTICE_LIMIT);
    return Queue(msg);
}

int SendGuildJoinRequestMsg(DWORD dwTargetId, const char* pszTargetName, const char* pszGuild)
{
    CMsgBuilder msg(TSMSG_GUILD_JOIN_REQUEST, GetRequestId());
    // The request id goes in twice, once through the builder's constructor and once as a field
    // ahead of the target. The target is given by id and by name.
    msg.U32(GetRequestId()).U32(dwTargetId);
    NameField(msg, pszTargetName);
    NameField(msg, pszGuild);
    return Queue(msg);
}

int SendGuildApplyMsg(DWORD dwInviterId, const char* pszGuild, const char* pszOwnName)
{
    CMsgBuilder msg(TSMSG_GUILD_APPLY, GetRequestId());
    // The two ids stand in the opposite order to the join request: the inviter comes first here,
    // then the request id. The names are the own one and then the guild's.
    msg.U32(dwInviterId).U32(GetRequestId());
    NameField(msg, pszOwnName);
    NameField(msg, pszGuild);
    return Queue(msg);
}

int SendGuildJoinAnswerMsg(DWORD dwInviterId, int nAnswer, const char* pszOwnName)
{
    CMsgBuilder msg(TSMSG_GUILD_JOIN_ANSWER, GetRequestId());
    // Besides the player's own choice, Receive_TS_GuildJoinRequest sends answer 0 by itself when
    // the interface is busy.
    msg.U32(dwInviterId).U8(uint8_t(nAnswer));
    NameField(msg, pszOwnName);
    return Queue(msg);
}

int SendGuildLeaveMsg(const char* pszGuild, const char* pszOwnName)
{
    CMsgBuilder msg(TSMSG_GUILD_LEAVE, GetRequestId());
    msg.U32(GetRequestId());
    NameField(msg, pszOwnName);
    NameField(msg, pszGuild);
    return Queue(msg);
}

int SendGuildKickMsg(DWORD dwOwnId, const char* pszGuild, const char* pszMember)
{
    CMsgBuilder msg(TSMSG_GUILD_KICK, GetRequestId());
    // The second id is sent as zero, so the member to remove is identified in this message by name
    // alone.
    msg.U32(dwOwnId).U32(0);
    NameField(msg, pszMember);
    NameField(msg, pszGuild);
    return Queue(msg);
}

int SendGuildInfoRequestMsg(const char* pszGuild, int nKind)
{
    CMsgBuilder msg(TSMSG_REQUEST_GUILD_INFO, GetRequestId());
    // nKind is one of the GuildInfoKind values and tells the server which part of the guild's data
    // is wanted.
    NameField(msg, pszGuild);
    msg.U8(uint8_t(nKind));
    return Queue(msg);
}

int SendGuildNoticeMsg(const char* pszGuild, const char* pszNotice, int nKind)
{
    CMsgBuilder msg(TSMSG_GUILD_NOTICE, GetRequestId());
    NameField(msg, pszGuild);
    // The notice field has its full width however short the text is, so the kind byte behind it
    // stays at a fixed offset.
    Field(msg, pszNotice, GUILD_FIELD_NOTICE, GUILD_NOTICE_LIMIT);
    msg.U8(uint8_t(nKind));
    return Queue(msg);
}

int SendGuildSloganMsg(const char* pszGuild, const char* pszSlogan)
{
    CMsgBuilder msg(TSMSG_GUILD_SLOGAN, GetRequestId());
    NameField(msg, pszGuild);
    Field(msg, pszSlogan, GUILD_FIELD_SLOGAN, GUILD_SLOGAN_LIMIT);
    return Queue(msg);
}

namespace {

// Shared by both donations: kind 0 is experience, counted in points and not in raw experience, and
// kind 1 is gold. Nothing is deducted here; the own values change when Receive_TS_GuildDonation
// brings the server's message with the same kind codes.
int SendDonation(const char* pszGuild, uint32_t dwAmount, uint8_t byKind)
{
    CMsgBuilder msg(TSMSG_GUILD_DONATION, GetRequestId());
    NameField(msg, pszGuild);
    msg.U32(dwAmount).U8(byKind);
    return Queue(msg);
}

}  // namespace

int SendGuildExpDonationMsg(const char* pszGuild, uint32_t dwPoints) { return SendDonation(pszGuild, dwPoints, 0); }

int SendGuildGoldDonationMsg(const char* pszGuild, uint32_t dwGold) { return SendDonation(pszGuild, dwGold, 1); }

int SendGuildChangeRankMsg(const char* pszGuild, const char* pszMember, int nRole)
{
    CMsgBuilder msg(TSMSG_GUILD_CHANGE_RANK, GetRequestId());
    msg.U32(GetRequestId());
    // This field is exactly as wide as the name limit, so a name of full length has no zero behind
    // it. The guild's name that follows uses the ordinary 21-byte field; swapping the two helpers
    // would shift the fields after them.
    Field(msg, pszMember, GUILD_NAME_LIMIT, GUILD_NAME_LIMIT);
    NameField(msg, pszGuild);
    msg.U8(uint8_t(nRole));
    return Queue(msg);
}

int SendGuildRankUpMsg(const char* pszGuild, const char* pszOwnName)
{
    CMsgBuilder msg(TSMSG_GUILD_RANK_UP, GetRequestId());
    // Both names use the narrow field here, unlike most of the requests above.
    Field(msg, pszOwnName, GUILD_NAME_LIMIT, GUILD_NAME_LIMIT);
    Field(msg, pszGuild, GUILD_NAME_LIMIT, GUILD_NAME_LIMIT);
    // Writes nine zero bytes between the names and the request id; the bounds matter only through
    // their difference.
    for (int i = 48; i < 57; ++i) msg.U8(0);
    msg.U32(GetRequestId());
    return Queue(msg);
}

// ---- server messages ---------------------------------------------------------------------------

void Receive_TS_GuildDissolve(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The name fills bytes 8 to 28 and the cause is byte 29, 30 bytes in all. A cause other than 0
    // or 1 leaves the own guild as it is.
    if (!r.Covers(0, 30)) return;
    const std::string guild = ReadName(r, 8);
    const int nCause = r.U8At(29);
    if (nCause == 0) LeaveGuild(Format("\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xBF\xA1\xC0\xC7\xC7\xD8 %s \xB1\xE6\xB5\xE5\xB0\xA1 \xC7\xD8\xC3\xBC\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()));  // 길드마스터에의해 %s 길드가 해체되었습니다.
    else if (nCause == 1) LeaveGuild(Format("7\xC0\xCF \xC0\xCC\xB3\xBB\xBF\xA1 \xB1\xE6\xB5\xE5\xBF\xF8\xC0\xCC 10\xB8\xED\xC0\xBB \xB3\xD1\xC1\xF6 \xB8\xF8\xC7\xCF\xBF\xA9 %s \xB1\xE6\xB5\xE5\xB0\xA1 \xC7\xD8\xC3\xBC\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()));  // 7일 이내에 길드원이 10명을 넘지 못하여 %s 길드가 해체되었습니다.
}

void Receive_TS_GuildLeave(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The guild's name is the last field, 21 bytes from 33, hence 54. It is the own player who has
    // left; other members' departures arrive as events in Receive_TS_GuildMemberEvent.
    if (!r.Covers(0, 54)) return;
    LeaveGuild(Format("%s \xB1\xE6\xB5\xE5\xB8\xA6 \xC5\xBB\xC5\xF0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.", ReadName(r, 33).c_str()));  // %s 길드를 탈퇴했습니다.
}

void Receive_TS_GuildKick(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Same shape as the leave message with the name four bytes later: 37 + 21 = 58.
    if (!r.Covers(0, 58)) return;
    LeaveGuild(Format("%s \xB1\xE6\xB5\xE5\xBF\xA1\xBC\xAD \xC3\xDF\xB9\xE6\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", ReadName(r, 37).c_str()));  // %s 길드에서 추방되었습니다.
}

void Receive_TS_GuildJoinRequest(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 58) || !g_pUIWndMng) return;
    const uint32_t dwInviter = r.U32At(8);
    // With another dialog or action in progress the invitation is turned down at once with answer
    // 0, "cannot receive one now", so the inviter gets a reply and the modal state in use is not
    // replaced.
    if (!g_pUIWndMng->IsIdle()) {
        SendGuildJoinAnswerMsg(dwInviter, 0, OwnName());
        return;
    }
    const std::string arrival = ReadName(r, 16), guild = ReadName(r, 37);
    GuildLine(Format("%s \xB1\xE6\xB5\xE5\xB7\xCE\xBA\xCE\xC5\xCD \xB0\xA1\xC0\xD4\xBF\xE4\xC3\xBB \xB8\xDE\xBC\xBC\xC1\xF6\xB0\xA1 \xB5\xB5\xC2\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.", arrival.c_str()).c_str(), GUILD_COLOR_INVITE);  // %s 길드로부터 가입요청 메세지가 도착했습니다.
    // Inviter and guild are stored before the dialog is shown, so they are in place by the time
    // either button runs its callback. A later invitation overwrites them.
    g_nGuildTargetId = int32_t(dwInviter);
    std::snprintf(g_szGuildTargetGuild, sizeof g_szGuildTargetGuild, "%s", guild.c_str());
    CUICommDlg& dlg = g_pUIWndMng->m_CommDlg;
    dlg.SetTitle("\xB1\xE6\xB5\xE5\xB0\xA1\xC0\xD4");  // 길드가입
    dlg.SetText(Format("%s \xB1\xE6\xB5\xE5 \xB0\xA1\xC0\xD4 \xBF\xE4\xC3\xBB\xC0\xBB\n\xBD\xC2\xB6\xF4\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", guild.c_str()).c_str());  // %s 길드 가입 요청을\n승락하시겠습니까?
    dlg.SetCallbacks(GuildJoinAcceptCallback, GuildJoinRefuseCallback);
    dlg.Show(true);
    // The dialog is made modal and raised after it is shown, so the question has to be answered
    // before other windows take input.
    g_pUIWndMng->SetModal(&dlg);
    g_pUIWndMng->BringToFront(&dlg);
}

void Receive_TS_GuildJoinAnswer(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 34)) return;
    const std::string name = ReadName(r, 13);
    // The codes are those of SendGuildJoinAnswerMsg. An acceptance has no line here; a new member
    // is announced by event 0 of Receive_TS_GuildMemberEvent.
    switch (r.U8At(12)) {
    case 0: GuildLine(Format("%s\xB4\xD4\xC0\xBA \xC7\xF6\xC0\xE7 \xB1\xE6\xB5\xE5 \xB0\xA1\xC0\xD4\xBF\xE4\xC3\xBB\xC0\xBB \xB9\xDE\xC0\xBB \xBC\xF6 \xBE\xF8\xB4\xC2 \xBB\xF3\xC5\xC2\xC0\xD4\xB4\xCF\xB4\xD9.", name.c_str()).c_str(), GUILD_COLOR_EVENT); break;  // %s님은 현재 길드 가입요청을 받을 수 없는 상태입니다.
    case 1: GuildLine(Format("%s\xB4\xD4\xC0\xCC \xC7\xF6\xC0\xE7 \xB1\xE6\xB5\xE5 \xB0\xA1\xC0\xD4\xBF\xE4\xC3\xBB\xC0\xBB \xB0\xC5\xC0\xFD\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", name.c_str()).c_str(), GUILD_COLOR_EVENT); break;  // %s님이 현재 길드 가입요청을 거절하였습니다.
    default: break;
    }
}

void Receive_TS_GuildMemberEvent(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Member name at 8, guild name at 29, player id at 50, event at 54 and its value at 55. What
    // the value means depends on the event: a role for 3, a guild rank for 4, and it is not used
    // for 0 to 2.
    if (!r.Covers(0, 56)) return;
    const std::string member = ReadName(r, 8), guild = ReadName(r, 29);
    const uint32_t dwId = r.U32At(50);
    const int nEvent = r.U8At(54), nValue = r.U8At(55);
    // The own player is recognised by object id, not by name.
    const bool bOwn = g_pMyPlayer && g_pMyPlayer->m_dwObjectId == dwId;
    CUIGuild* pGuild = Guild();
    GuildBlock* pOwn = OwnGuild();
    switch (nEvent) {
    case 0:
        // Joining only prints a line; the block and the member list are filled by their own
        // messages.
        if (bOwn) GuildLine(Format("%s \xB1\xE6\xB5\xE5\xBF\xA1 \xB0\xA1\xC0\xD4\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_EVENT);  // %s 길드에 가입했습니다.
        else GuildLine(Format("%s\xB4\xD4\xC0\xCC %s \xB1\xE6\xB5\xE5\xBF\xA1 \xB0\xA1\xC0\xD4\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.", member.c_str(), guild.c_str()).c_str(), GUILD_COLOR_EVENT);  // %s님이 %s 길드에 가입했습니다.
        break;
    case 1:
    // Leaving and being kicked differ only in the text. Both formats take the member first and the
    // guild second, which the shared Format call relies on.
    case 2: {
        const char* pszFormat = nEvent == 1 ? "%s\xB4\xD4\xC0\xCC %s \xB1\xE6\xB5\xE5\xB8\xA6 \xC5\xBB\xC5\xF0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9." : "%s\xB4\xD4\xC0\xBB %s \xB1\xE6\xB5\xE5\xBF\xA1\xBC\xAD \xC3\xDF\xB9\xE6\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";  // %s님이 %s 길드를 탈퇴했습니다. / %s님을 %s 길드에서 추방했습니다.
        GuildLine(Format(pszFormat, member.c_str(), guild.c_str()).c_str(), GUILD_COLOR_EVENT);
        // The label is cleared only if the player is among the known objects, while the list entry
        // is removed by name, so a member who is far away still disappears from the list.
        if (CPlayer* p = PlayerInView(dwId)) ClearPlayerGuild(*p);
        if (pGuild) {
            pGuild->m_MemberTab.m_Members.Delete(member.c_str());
            // The count is taken again from the list instead of being lowered by one, so it stays
            // right when the name was not in it.
            pGuild->m_MemberTab.m_nCount = int(pGuild->m_MemberTab.m_Members.Size());
            pGuild->m_MemberTab.ResetList();
        }
        break;
    }
    case 3: {
        // The role's title depends on the guild's rank as well, so the own guild's rank goes into
        // the lookup, or -1 when there is no own block.
        const int nRank = pOwn ? pOwn->byRank : -1;
        GuildLine(Format("%s\xB4\xD4\xC0\xC7 \xB1\xE6\xB5\xE5\xB0\xE8\xB1\xDE\xC0\xCC %s\xB7\xCE \xBA\xAF\xB0\xE6\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", member.c_str(), GetGuildRoleName(nRank, nValue)).c_str(),  // %s님의 길드계급이 %s로 변경되었습니다.
                  GUILD_COLOR_EVENT);
        // For the own player the role is kept in the block and on the label, and both are set. For
        // anyone else there is only the label, and only while the player is known. The member list
        // below stores the same role in a field called m_byRank.
        if (bOwn && pOwn) {
            pOwn->byRole = uint8_t(nValue);
            g_pMyPlayer->m_bMemberGrade = uint8_t(nValue);
        } else if (CPlayer* p = PlayerInView(dwId)) {
            p->m_bMemberGrade = uint8_t(nValue);
        }
        if (pGuild)
            if (GuildMember* pRecord = pGuild->m_MemberTab.m_Members.FindMember(member.c_str())) pRecord->m_byRank = uint8_t(nValue);
        break;
    }
    case 4:
        GuildLine(Format("%s \xB1\xE6\xB5\xE5\xB0\xA1 %s \xB1\xE6\xB5\xE5\xB7\xCE \xB7\xA9\xC5\xA9\xBE\xF7\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str(), GetGuildRankName(nValue)).c_str(),  // %s 길드가 %s 길드로 랭크업되었습니다.
                  GUILD_COLOR_EVENT);
        // Here the value is the rank of the whole guild, not a member's role, so it goes to byRank
        // in the block and to the guild grade on the label.
        if (pOwn) pOwn->byRank = uint8_t(nValue);
        if (g_pMyPlayer) g_pMyPlayer->m_bGuildGrade = uint8_t(nValue);
        break;
    default: break;
    }
}

void Receive_TS_GuildStatus(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 14)) return;
    CUIGuild* pGuild = Guild();
    // Reset comes before the new figures are stored, so it cannot undo them.
    if (pGuild) pGuild->Reset();
    // Rank at 8, member count at 9 and points in the four bytes from 10, which makes 14. The rank
    // is applied before the window check because it belongs to the player's data and is needed
    // without any window.
    if (GuildBlock* pOwn = OwnGuild()) pOwn->byRank = r.U8At(8);
    if (g_pMyPlayer) g_pMyPlayer->m_bGuildGrade = r.U8At(8);
    if (!pGuild) return;
    pGuild->m_InfoTab.m_nMembers = r.U8At(9);
    pGuild->m_InfoTab.m_dwPoints = r.U32At(10);
    // The rank-up dialog keeps its own copy of the points, so it has to be set together with the
    // info tab.
    if (g_pUIWndMng) g_pUIWndMng->m_GuildRankUp.m_dwPoints = r.U32At(10);
}

void Receive_TS_GuildMemberList(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 9)) return;
    const int n = r.U8At(8);
    constexpr size_t RECORD = 23;
    // Each record has 23 bytes, a 20-byte name and three single bytes, so 40 members need 9 + 920
    // = 929 bytes. The test comes before DeleteAll: a list that is too short is logged and the old
    // one stays complete.
    if (!r.Covers(9, RECORD * size_t(n))) {
        WriteLog(nullptr, 1, "guild member list of %d records does not fit %d bytes\n", n, nLength);
        return;
    }
    CUIGuild* pGuild = Guild();
    if (!pGuild) return;
    CUIGuildMemberTab& tab = pGuild->m_MemberTab;
    tab.m_Members.DeleteAll();
    for (int i = 0; i < n; ++i) {
        const size_t at = 9 + RECORD * size_t(i);
        // The name field here is 20 bytes and not the usual 21; the default width would take in
        // the first of the three bytes behind it.
        const std::string name = ReadName(r, at, 20);
        tab.m_Members.AddMember(name.c_str(), 0, r.U8At(at + 20), r.U8At(at + 21), r.U8At(at + 22));
    }
    // Counted from the list rather than taken from n, so both tabs show the number of entries
    // really held.
    tab.m_nCount = int(tab.m_Members.Size());
    tab.ResetList();
    pGuild->m_InfoTab.m_nMembers = tab.m_nCount;
}

void Receive_TS_OwnGuildInfo(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 35)) return;
    // The block is stored before the window is reset, so a reset that looks at the own guild finds
    // the new one.
    SetOwnGuild(ReadGuildBlock(r, 8));
    if (CUIGuild* pGuild = Guild()) pGuild->Reset();
}

void Receive_TS_GuildFunds(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 16) || !g_pUIWndMng) return;
    // The points go to the info tab and to the rank-up dialog, as in Receive_TS_GuildStatus; the
    // gold at 12 is kept by the dialog only.
    g_pUIWndMng->m_Guild.m_InfoTab.m_dwPoints = r.U32At(8);
    g_pUIWndMng->m_GuildRankUp.m_dwPoints = r.U32At(8);
    g_pUIWndMng->m_GuildRankUp.m_dwGold = r.U32At(12);
}

namespace {

// A notice shown and kept in its box: kind 0 the guild's, kind 1 the officers'.
void ShowNotice(const std::string& text, int nKind)
{
    // The kind picks the prefix and the colour, and also the box in the notice tab. The prefix is
    // only for the chat line; the box gets the bare text.
    const bool bOfficer = nKind == GUILD_NOTICE_OFFICERS;
    GuildLine(Format(bOfficer ? "[\xB1\xE6\xB5\xE5\xB0\xA3\xBA\xCE\xB0\xF8\xC1\xF6] %s" : "[\xB1\xE6\xB5\xE5\xB0\xF8\xC1\xF6] %s", text.c_str()).c_str(),  // [길드간부공지] %s / [길드공지] %s
              bOfficer ? GUILD_COLOR_OFFICER_NOTICE : GUILD_COLOR_NOTICE, 0);
    if (CUIGuild* pGuild = Guild()) pGuild->m_NoticeTab.SetNotice(nKind, text.c_str());
}

void StoreSlogan(const std::string& slogan)
{
    // The slogan is kept twice, in the notice tab and in the chat macro window, so both have to be
    // updated here or they would show different texts.
    if (CUIGuild* pGuild = Guild()) std::snprintf(pGuild->m_NoticeTab.m_szSlogan, GUILD_TEXT_SIZE, "%s", slogan.c_str());
    if (g_pUIWndMng) g_pUIWndMng->m_ChatMacro.SetSlogan(slogan.c_str());
}

}  // namespace

void Receive_TS_GuildNotice(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The fields lie end to end: guild at 8, notice at 29, kind at 130, so 131 bytes. The
    // IsInGuild test also carries the OwnGuild() use further down, which has no null test of its
    // own.
    if (!r.Covers(0, 131) || !IsInGuild()) return;
    const std::string guild = ReadName(r, 8), notice = ReadName(r, 29, GUILD_FIELD_NOTICE);
    const int nKind = r.U8At(130);
    // An empty notice is dropped, so it does not wipe the one already in the box.
    if (notice.empty()) return;
    // A notice to all is shown to every member. One for officers needs a role number of 2 or less;
    // with role 3 neither the text nor the arrival line appears. Other kinds are ignored.
    if (nKind == GUILD_NOTICE_ALL) {
        ShowNotice(notice, nKind);
        GuildSystemLine(Format("%s \xB1\xE6\xB5\xE5\xB7\xCE\xBA\xCE\xC5\xCD \xB1\xE6\xB5\xE5\xB0\xF8\xC1\xF6\xB0\xA1 \xB5\xB5\xC2\xF8\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_ARRIVAL);  // %s 길드로부터 길드공지가 도착하였습니다.
    } else if (nKind == GUILD_NOTICE_OFFICERS && OwnGuild()->byRole <= 2) {
        ShowNotice(notice, nKind);
        GuildSystemLine(Format("%s \xB1\xE6\xB5\xE5\xB7\xCE\xBA\xCE\xC5\xCD \xB1\xE6\xB5\xE5\xB0\xA3\xBA\xCE\xB0\xF8\xC1\xF6\xB0\xA1 \xB5\xB5\xC2\xF8\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_ARRIVAL);  // %s 길드로부터 길드간부공지가 도착하였습니다.
    }
}

void Receive_TS_GuildNoticeArrived(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Guild at 8, notice at 29, officers' notice at 130 and slogan at 231, whose 61 bytes end at
    // 292. The three texts come together, and each one is skipped when empty, so what is already
    // stored for it stays.
    if (!r.Covers(0, 292) || !IsInGuild()) return;
    const std::string guild = ReadName(r, 8), notice = ReadName(r, 29, GUILD_FIELD_NOTICE);
    const std::string officer = ReadName(r, 130, GUILD_FIELD_NOTICE), slogan = ReadName(r, 231, GUILD_FIELD_SLOGAN);
    // The same limit as in Receive_TS_GuildNotice, written as below 3 instead of at most 2. The
    // officers' notice goes first, so the general one stands below it in the chat.
    if (!officer.empty() && OwnGuild()->byRole < 3) ShowNotice(officer, GUILD_NOTICE_OFFICERS);
    if (!notice.empty()) ShowNotice(notice, GUILD_NOTICE_ALL);
    // Stored without a line of its own; only Receive_TS_GuildSlogan announces a slogan.
    if (!slogan.empty()) StoreSlogan(slogan);
    if (!notice.empty() || !officer.empty())
        GuildSystemLine(Format("%s \xB1\xE6\xB5\xE5\xB7\xCE\xBA\xCE\xC5\xCD \xB1\xE6\xB5\xE5\xB0\xF8\xC1\xF6\xB0\xA1 \xB5\xB5\xC2\xF8\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_ARRIVAL);  // %s 길드로부터 길드공지가 도착하였습니다.
}

void Receive_TS_GuildSlogan(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The slogan's 61 bytes start at 29, hence 90.
    if (!r.Covers(0, 90) || !IsInGuild()) return;
    const std::string guild = ReadName(r, 8), slogan = ReadName(r, 29, GUILD_FIELD_SLOGAN);
    if (slogan.empty()) return;
    GuildLine(Format("%s \xB1\xE6\xB5\xE5\xB7\xCE\xBA\xCE\xC5\xCD \xB1\xE6\xB5\xE5\xB1\xB8\xC8\xA3\xB0\xA1 \xB5\xB5\xC2\xF8\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_ARRIVAL);  // %s 길드로부터 길드구호가 도착하였습니다.
    StoreSlogan(slogan);
}

void Receive_TS_GuildGreeting(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Guild at 8, master at 29 and the greeting's 101 bytes from 50, hence 151. Membership is not
    // asked for, unlike with notices and slogans.
    if (!r.Covers(0, 151)) return;
    const std::string guild = ReadName(r, 8), master = ReadName(r, 29), greeting = ReadName(r, 50, GUILD_FIELD_NOTICE);
    if (greeting.empty()) return;
    GuildLine(Format("[\xB1\xE6\xB5\xE5\xC3\xA2\xBC\xB3] \xB1\xE6\xB5\xE5\xB8\xED: %s    \xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD: %s", guild.c_str(), master.c_str()).c_str(), GUILD_COLOR_GREETING, 0);  // [길드창설] 길드명: %s    길드마스터: %s
    GuildLine(Format("\xC0\xCE\xBB\xE7\xB8\xBB: %s", greeting.c_str()).c_str(), GUILD_COLOR_GREETING, 0);  // 인사말: %s
    GuildSystemLine(Format("%s \xB1\xE6\xB5\xE5\xC0\xC7 \xB8\xB6\xBD\xBA\xC5\xCD %s\xB4\xD4\xC0\xB8\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xCE\xBB\xE7\xB8\xBB\xC0\xCC \xB5\xB5\xC2\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str(), master.c_str()).c_str(),  // %s 길드의 마스터 %s님으로부터 인사말이 도착했습니다.
                    GUILD_COLOR_GREETING);
}

void Receive_TS_GuildDonation(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 34)) return;
    const std::string guild = ReadName(r, 8);
    const uint32_t dwAmount = r.U32At(29);
    OwnCharacterValues* pValues = OwnValues();
    // Kind 0 carries points, which ExpAfterGuildDonation turns into experience; any other kind is
    // taken as plain gold. The line is printed even when the own values are not available.
    if (r.U8At(33) == 0) {
        GuildLine(Format("%s \xB1\xE6\xB5\xE5\xBF\xA1 \xB0\xE6\xC7\xE8\xC4\xA1\xB0\xA1 \xBA\xD0\xB9\xE8\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_EVENT);  // %s 길드에 경험치가 분배되었습니다.
        if (pValues) pValues->dwExp = ExpAfterGuildDonation(pValues->dwExp, dwAmount);
    } else {
        GuildLine(Format("%s \xB1\xE6\xB5\xE5\xBF\xA1 \xB5\xB7\xC0\xCC \xBA\xD0\xB9\xE8\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", guild.c_str()).c_str(), GUILD_COLOR_EVENT);  // %s 길드에 돈이 분배되었습니다.
        // Widened before the sign is turned, because an amount such as 4,000,000,000 has no
        // negative counterpart in 32 bits.
        if (pValues) pValues->dwGold = AddGoldSaturated(pValues->dwGold, -int64_t(dwAmount));
    }
    // The guild's new totals are not worked out here but asked for, so the windows show the
    // server's figures.
    SendGuildInfoRequestMsg(guild.c_str(), GUILD_INFO_DONATION);
}

void Receive_TS_GuildSupportMoney(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    OwnCharacterValues* pValues = OwnValues();
    if (!r.Covers(0, 12) || !pValues || !IsGuildMaster()) return;
    // The message carries the new total, not the sum paid. With 1,000 gold in hand and 1,500 in
    // the message the line reports 500 and the gold becomes 1,500. An unchanged total returns
    // without a line.
    const uint32_t dwGold = r.U32At(8);
    if (dwGold == pValues->dwGold) return;
    // The difference must be taken before the gold is overwritten, and in signed 64 bits, since
    // both totals may use the full unsigned range.
    const int64_t nDifference = int64_t(dwGold) - int64_t(pValues->dwGold);
    pValues->dwGold = dwGold;
    char sz[UI_TEXT_SIZE];
    std::snprintf(sz, sizeof sz, "\xB1\xE6\xB5\xE5\xC1\xF6\xBF\xF8\xB1\xDD %lld\xB0\xF1\xB5\xE5\xB0\xA1 \xC1\xF6\xB1\xDE\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", static_cast<long long>(nDifference));  // 길드지원금 %lld골드가 지급되었습니다.
    GuildLine(sz, GUILD_COLOR_EVENT);
}

void Receive_TS_TempGuildCreated(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 35) || !g_pMyPlayer) return;
    // In this message the rank stands before the role; with the other order the two would be
    // swapped without any error.
    const GuildBlock g = ReadBlock(r, 8, true);
    SetOwnGuild(g);
    if (CUIGuild* pGuild = Guild()) pGuild->Reset();
    // The message describes only the own player, so the labels of the other founders are set from
    // the party list, for those in view. This has to happen before the list is emptied further
    // down.
    CUIParty* pParty = g_pUIWndMng ? &g_pUIWndMng->m_Party : nullptr;
    if (pParty)
        for (const PartyMember* pMember : pParty->m_Members)
            if (CPlayer* p = pMember && !pMember->m_bOwn ? PlayerInView(pMember->m_dwId) : nullptr)
                SetPlayerGuild(*p, g, pMember->m_bLeader ? GUILD_ROLE_MASTER : g.byRole);
    if (g_pUIWndMng) g_pUIWndMng->m_nGuildState = 5;
    // Only the master pays the foundation gold and has the foundation dialog to close; the other
    // founders go straight to the two lines at the end.
    if (g.byRole == GUILD_ROLE_MASTER) {
        if (OwnCharacterValues* pValues = OwnValues())
            pValues->dwGold = AddGoldSaturated(pValues->dwGold, -int64_t(GUILD_FOUNDATION_GOLD));
        if (g_pUIWndMng) g_pUIWndMng->m_NpcDlg.Show(false);
        // The party has done its work once the guild exists. Its leader asks the server to disband
        // it and clears the local copy at once, together with a pending invitation, without
        // waiting for the reply.
        if (pParty && pParty->m_bInParty && pParty->m_bLeader) {
            SendPartyDisbandMsg();
            pParty->Clear();
            pParty->m_nPendingInviterId = 0;
        }
        SetMouseUIPress(0);
        PlayUISound(UI_SOUND_OPEN);
        // Returns the keyboard focus to the main window, in case a text control of the dialog
        // still holds it.
        if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
    }
    GuildLine("\xC0\xD3\xBD\xC3 \xB1\xE6\xB5\xE5 \xC3\xA2\xBC\xB3\xC0\xCC \xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", GUILD_COLOR_EVENT);  // 임시 길드 창설이 완료되었습니다.
    GuildLine("7\xC0\xCF \xC0\xCC\xB3\xBB\xBF\xA1 \xB1\xE6\xB5\xE5\xBF\xF8\xC0\xCC 10\xB8\xED\xC0\xBB \xB3\xD1\xC1\xF6 \xB8\xF8\xC7\xCF\xB8\xE9 \xB1\xE6\xB5\xE5 \xC3\xA2\xBC\xB3\xC0\xCC \xC3\xEB\xBC\xD2\xB5\xCB\xB4\xCF\xB4\xD9.", GUILD_COLOR_EVENT);  // 7일 이내에 길드원이 10명을 넘지 못하면 길드 창설이 취소됩니다.
}

void Receive_TS_GuildChat(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(0, 30)) return;
    // The text runs to its NUL or the end of the payload, whatever its length byte says.
    const size_t nAvailable = r.Size() - 30;
    // The check for 30 bytes keeps the subtraction above from wrapping below zero. The scan is
    // bounded both by what was received and by the size of a UI text, so it never runs past the
    // payload.
    const char* pText = reinterpret_cast<const char*>(pPayload + 30);
    const std::string text(pText, strnlen(pText, std::min<size_t>(nAvailable, UI_TEXT_SIZE - 1)));
    if (CPlayer* p = PlayerInView(r.Id())) {
        // Only the words after a leading "[name]" go into the speech bubble. In "[Anna] hello" the
        // bracket is at 5, the search starts at 6, skips the blank and leaves "hello". A text
        // without that prefix gets no bubble.
        const size_t nEnd = text.find(']');
        if (!text.empty() && text[0] == '[' && nEnd != std::string::npos) {
            size_t nStart = nEnd + 1;
            while (nStart < text.size() && text[nStart] == ' ') ++nStart;
            p->SetSpeech(text.c_str() + nStart, 0xFFFFFF);
        }
    }
    // The chat line keeps the whole text with its prefix, and appears even when the speaker is not
    // in view.
    GuildLine(text.c_str(), GUILD_COLOR_ARRIVAL, 0);
    GuildSystemLine("\xB1\xE6\xB5\xE5 \xB4\xEB\xC8\xAD\xB0\xA1 \xBF\xD4\xBD\xC0\xB4\xCF\xB4\xD9.", GUILD_COLOR_ARRIVAL);  // 길드 대화가 왔습니다.
}
