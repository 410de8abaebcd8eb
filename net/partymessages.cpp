/*
 * Sends the party requests and applies the server's party messages to the roster, the notices and
 * the chat. Handlers check that the payload covers the fields they read before they change
 * anything, and return quietly when a window or player they need is absent. The pending inviter id
 * links the messages: an invitation sets it, a failure or the party's end clears it, and a party
 * list that finds it set makes the own character a member. Hit points are asked for as members are
 * added, and the reply is stored on the player object.
 */
#include "net/partymessages.h"

#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "net/payloadreader.h"
#include "net/requestqueue.h"
#include "shell/config/messagetable.h"
#include "shell/core/log.h"
#include "ui/UINotice.h"
#include "ui/UIParty.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cstring>

namespace {

// COLORREF holds blue, green and red from high byte to low, so 0xF0FF is red 255, green 240, blue
// 0: yellow.
constexpr COLORREF JOIN_COLOR = 0xFCFA79;
constexpr COLORREF PARTY_CHAT_COLOR = 0xF0FF;
constexpr COLORREF SPEECH_COLOR = 0xFFFFFF;
constexpr int PARTY_INFO_MAX_RECORDS = 15;

enum PartyLine {
    LINE_INVITED = 341,
    LINE_JOINED = 342,
    LINE_FIRST_INVITE_FAIL = 343,  // reasons 0-3
    LINE_INFO = 347,
    LINE_LEFT = 348,
    LINE_DISSOLVED = 349,
    LINE_KICKED_OWN = 350,
    LINE_KICKED = 351,
    LINE_DISBANDED = 352,
    LINE_PARTY_CHAT = 353,
};

CPlayer* FindOtherPlayer(uint32_t dwId)
{
    return g_pObjectManager ? static_cast<CPlayer*>(g_pObjectManager->FindPlayer(int32_t(dwId))) : nullptr;
}

uint32_t OwnId()
{
    // Yields 0 while there is no own player, so callers can compare ids without a null check.
    return g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0;
}

// The party ends for the own character: roster and pending invitation gone, the line shown.
void EndParty(CUIParty& party, int nLine)
{
    party.Clear();
    party.m_nPendingInviterId = 0;
    // The table text is passed as an argument, not as the format, so a percent sign in it is
    // printed as it stands.
    UINotice(PARTY_LINE_COLOR, "%s", MessageLine(nLine));
}

}  // namespace

// --- senders --------------------------------------------------------------------------------

int SendPartyInviteAcceptMsg(uint32_t dwInviterId)
{
    return QueueIdRequest(TSMSG_PARTY_INVITE_ACCEPT, dwInviterId);
}

int SendPartyInviteRefuseMsg(uint32_t dwInviterId, uint8_t byAnswer)
{
    CMsgBuilder msg(TSMSG_PARTY_INVITE_REFUSE, GetRequestId());
    msg.U32(dwInviterId).U8(byAnswer);
    return QueueRequest(msg);
}

int SendMemberHpRequestMsg(uint32_t dwMemberId)
{
    return QueueIdRequest(TSMSG_REQUEST_MEMBER_HP, dwMemberId);
}

int SendPartyKickMsg(uint32_t dwMemberId)
{
    return QueueIdRequest(TSMSG_PARTY_KICK, dwMemberId);
}

int SendPartyLeaveMsg(uint32_t dwFirstMemberId, uint32_t dwOwnId)
{
    CMsgBuilder msg(TSMSG_PARTY_LEAVE, GetRequestId());
    msg.U32(dwFirstMemberId).U32(dwOwnId);
    return QueueRequest(msg);
}

int SendPartyDisbandMsg()
{
    CMsgBuilder msg(TSMSG_PARTY_DISBAND, GetRequestId());
    return QueueRequest(msg);
}

void RequestMemberHpOnce(uint32_t dwPlayerId)
{
    // IsMember is tested first, so a player must be on the roster before this is called. If the
    // player object does not exist yet nothing is marked, and a later call can still ask.
    if (!g_pUIParty || !g_pUIParty->IsMember(dwPlayerId)) return;
    CPlayer* pPlayer = FindOtherPlayer(dwPlayerId);
    if (!pPlayer || pPlayer->m_bPartyHpAsked) return;
    SendMemberHpRequestMsg(dwPlayerId);
    // The mark sits on the player object, so a newly created object for the same member is asked
    // about again.
    pPlayer->m_bPartyHpAsked = 1;
}

// --- handlers -------------------------------------------------------------------------------

void Receive_TS_PartyInvite(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // Bytes 8 to 31 are needed: the name field starts at 8 and the inviter's id fills 28 to 31.
    if (!r.Covers(8, 24) || !g_pUIParty || !g_pUIWndMng) return;
    char szName[PARTY_RECORD_NAME_SIZE + 1];
    r.NameAt(8, szName, PARTY_RECORD_NAME_SIZE);
    const uint32_t dwInviter = r.U32At(28);
    CUIParty& party = *g_pUIParty;
    // An invitation that cannot be taken is answered at once, with 1 when already in a party and 3
    // when the windows are busy, and the player is shown nothing.
    if (party.m_bInParty) {
        SendPartyInviteRefuseMsg(dwInviter, 1);
        return;
    }
    if (!g_pUIWndMng->IsIdle()) {
        SendPartyInviteRefuseMsg(dwInviter, 3);
        return;
    }
    UINotice(PARTY_LINE_COLOR, MessageLine(LINE_INVITED), szName);
    party.ShowInvitation(szName);
    // Receive_TS_PartyInfo later reads this id to tell that the own character is the one joining.
    party.m_nPendingInviterId = int32_t(dwInviter);
}

void Receive_TS_PartyInviteFail(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 25)) return;
    char szName[PARTY_RECORD_NAME_SIZE + 1];
    r.NameAt(8, szName, PARTY_RECORD_NAME_SIZE);
    const int nReason = r.U8At(32);
    if (nReason >= 0 && nReason <= 3)
        UINotice(PARTY_LINE_COLOR, MessageLine(LINE_FIRST_INVITE_FAIL + nReason), szName);
    else
        UINotice(PARTY_LINE_COLOR, "%s", "");
    if (g_pUIParty) g_pUIParty->m_nPendingInviterId = 0;
}

void Receive_TS_PartyJoin(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(12, PARTY_RECORD_SIZE) || !g_pUIParty) return;
    const uint8_t* pRecord = pPayload + 12;
    char szName[PARTY_RECORD_NAME_SIZE + 1];
    r.NameAt(12, szName, PARTY_RECORD_NAME_SIZE);
    UINotice(JOIN_COLOR, MessageLine(LINE_JOINED), szName);
    CUIParty& party = *g_pUIParty;
    // A join that arrives outside a party starts one with the own character as leader. Clear drops
    // old roster entries before the own one is added.
    if (!party.m_bInParty) {
        party.Clear();
        party.m_bInParty = party.m_bLeader = 1;
        party.AddSelf(1);
    }
    party.AddMember(pRecord);
    // The member must already be added, since RequestMemberHpOnce ignores ids not on the roster.
    // The id lies 20 bytes into the record.
    RequestMemberHpOnce(r.U32At(12 + 20));
}

void Receive_TS_PartyInfo(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 1) || !g_pUIParty) return;
    // The count is the high four bits: 0x30 means three records, and 15 is the most it can
    // express.
    const int nCount = r.U8At(8) >> 4;
    // The whole list is checked before the first record is added, so a short message leaves the
    // roster unchanged.
    if (!r.Covers(9, size_t(PARTY_RECORD_SIZE) * size_t(nCount))) {
        WriteLog(nullptr, 1, "party list of %d records in %d bytes dropped\n", nCount, nLength);
        return;
    }
    static_assert(PARTY_INFO_MAX_RECORDS == 0xF0 >> 4);
    CUIParty& party = *g_pUIParty;
    for (int i = 0; i < nCount; ++i) {
        const size_t nAt = 9 + size_t(PARTY_RECORD_SIZE) * size_t(i);
        // A record beyond the five slots is dropped by AddMember with its debug line.
        party.AddMember(pPayload + nAt);
        RequestMemberHpOnce(r.U32At(nAt + 20));
    }
    // A pending inviter means this list follows an invitation, so the own character enters as an
    // ordinary member. Clearing the id keeps later lists from repeating this; without it a list
    // only adds records.
    if (party.m_nPendingInviterId) {
        party.m_bInParty = 1;
        party.m_bLeader = 0;
        party.AddSelf(0);
        party.m_nPendingInviterId = 0;
    }
    UINotice(PARTY_LINE_COLOR, "%s", MessageLine(LINE_INFO));
}

void Receive_TS_PartyKick(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 4) || !g_pUIParty) return;
    const uint32_t dwId = r.U32At(8);
    CUIParty& party = *g_pUIParty;
    if (dwId == OwnId()) {
        EndParty(party, LINE_KICKED_OWN);
        return;
    }
    // The leader's own kick already took the member off the roster: then there is nothing to say.
    const char* pszName = party.FindMember(dwId);
    if (!pszName) return;
    // The notice comes before the removal because it still uses the name found in the roster.
    UINotice(PARTY_LINE_COLOR, MessageLine(LINE_KICKED), pszName);
    party.RemoveMember(dwId);
}

void Receive_TS_PartyLeavers(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 4) || !g_pUIParty || !g_pMyPlayer) return;
    const uint32_t dwId = r.U32At(8);
    CUIParty& party = *g_pUIParty;
    // The own id and ids not on the roster both give null here and are ignored.
    const char* pszName = dwId != OwnId() ? party.FindMember(dwId) : nullptr;
    if (!pszName) return;
    UINotice(PARTY_LINE_COLOR, MessageLine(LINE_LEFT), pszName);
    party.RemoveMember(dwId);
    // A party of three shrinks to two and goes on; one of two shrinks to one and is ended, with
    // its own line after the leaver's.
    if (party.GetMemberCount() == 1) EndParty(party, LINE_DISSOLVED);
}

void Receive_TS_PartyDisband(const BYTE* /*pPayload*/, int /*nLength*/)
{
    if (g_pUIParty) EndParty(*g_pUIParty, LINE_DISBANDED);
}

void Receive_TS_PartyChat(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    if (!r.Covers(8, 1)) return;
    const size_t nCount = r.U8At(8);
    if (!r.Covers(9, nCount)) return;
    // n counts the terminator; the text ends at the first NUL within it.
    std::string text(reinterpret_cast<const char*>(pPayload + 9), strnlen(reinterpret_cast<const char*>(pPayload + 9), nCount));
    if (CPlayer* pSpeaker = FindOtherPlayer(r.Id())) {
        // The speech bubble omits the bracketed part: "[Ann] hi" has its brackets at 0 and 4, so "
        // hi" is spoken. Text without both brackets gets no bubble but still reaches the chat
        // window.
        const size_t nOpen = text.find('['), nClose = text.find(']', nOpen == std::string::npos ? 0 : nOpen);
        if (nOpen != std::string::npos && nClose != std::string::npos)
            pSpeaker->SetSpeech(text.c_str() + nClose + 1, SPEECH_COLOR);
    }
    if (!g_pUIWndMng) return;
    g_pUIWndMng->m_SysChat.AddLine(text.c_str(), PARTY_CHAT_COLOR);
    g_pUIWndMng->m_SysChat.AddSystemMessage(MessageLine(LINE_PARTY_CHAT), PARTY_CHAT_COLOR);
}

void Receive_TS_MemberHp(const BYTE* pPayload, int nLength)
{
    CPayloadReader r(pPayload, nLength);
    // The eight bytes are the member's id, then current and maximum hit points as signed 16-bit
    // values. A reply for a player no longer found is dropped.
    if (!r.Covers(8, 8)) return;
    CPlayer* pPlayer = FindOtherPlayer(r.U32At(8));
    if (!pPlayer) return;
    pPlayer->m_sPartyHp = r.I16At(12);
    pPlayer->m_sPartyHpMax = r.I16At(14);
}
