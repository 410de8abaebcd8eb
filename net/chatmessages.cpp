/*
 * Builds and queues the chat requests, and passes the server's chat and monster-form messages on
 * to the chat window, the journal, the friend and bonus windows and the objects in view. Each Send
 * function starts a message with its code and the request id, lets its Build function add the
 * fields and hands it to the request queue. Handlers for fixed layouts check the frame's length
 * before reading at fixed offsets, which count from the start of the frame. The five user-mob
 * events share one reader, driven by a table of offsets per message. Windows and objects may be
 * absent; the part meant for them is then skipped.
 */
#include "net/chatmessages.h"

#include "fx/skill/MonsterEffectList.h"
#include "net/gameclient.h"
#include "net/loginroad.h"
#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "net/requestqueue.h"
#include "platform/cp949.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "ui/UIWndMng.h"
#include "world/objects/ObjectManager.h"
#include "world/objects/Player.h"
#include "world/objects/UserMob.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A text cut to at most nMax bytes at a character boundary.
std::string CutText(const char* pszText, int nMax)
{
    // One byte more than nMax leaves room for the NUL; the string is then shrunk to the length
    // actually copied, so its size() can serve as the length byte of a message.
    std::string buffer(size_t(nMax) + 1, '\0');
    const size_t n = CopyCp949Text(buffer.data(), buffer.size(), pszText ? pszText : "");
    buffer.resize(n);
    return buffer;
}

// The text of a server message from nOffset to the end of the frame (or its first NUL).
std::string TextToEnd(const BYTE* pData, int nSize, int nOffset)
{
    // The search for the NUL stops at the frame's end, since the text may arrive without one. A
    // frame that ends at or before nOffset gives an empty text.
    if (!pData || nSize <= nOffset) return {};
    const char* p = reinterpret_cast<const char*>(pData) + nOffset;
    return std::string(p, strnlen(p, size_t(nSize - nOffset)));
}

CUISysChat* Chat() { return g_pUIWndMng ? &g_pUIWndMng->m_SysChat : nullptr; }

void ChatBoth(const char* pszText, DWORD dwColor)
{
    if (CUISysChat* pChat = Chat()) pChat->AddBoth(pszText, dwColor);
}

CUIJournal* Journal() { return g_pUIWndMng ? &g_pUIWndMng->m_Journal : nullptr; }

// The monster form of that id while it is in view.
CUserMob* FormInView(uint32_t dwId)
{
    // The id may belong to another kind of object, so the type is tested before the cast.
    CGameObject* pObject = g_pObjectManager ? g_pObjectManager->FindObject(int32_t(dwId)) : nullptr;
    return pObject && pObject->m_bType == OT_USER_MOB ? static_cast<CUserMob*>(pObject) : nullptr;
}

void SetFormKillCount(uint32_t dwId, int nKillCount)
{
    // Counts reach this as signed 16-bit values and the cast restores their bits: 40000 is read as
    // -25536 and stored as 40000 again.
    if (CUserMob* pForm = FormInView(dwId)) pForm->m_wKillCount = uint16_t(nKillCount);
}

// A user-mob event of a message whose layout is complete; false (logged) for a short one.
bool CompleteFrame(CPayloadReader& r, int nLeast, const char* pszName)
{
    // Once this holds, every field that ends within the first nLeast bytes can be read without a
    // further check. Longer frames are accepted.
    if (r.Covers(0, size_t(nLeast))) return true;
    std::fprintf(stderr, "%s: %zu bytes, %d needed\n", pszName, r.Size(), nLeast);
    return false;
}

// A fixed-width text field read only up to its width.
template <size_t N> void ReadField(CPayloadReader& r, size_t nOffset, size_t nWidth, char (&szOut)[N])
{
    // The field may fill its whole width without a NUL, so it is taken by width first and then cut
    // to the size of the output.
    const std::string field = r.Seek(nOffset) ? r.FixedString(nWidth) : std::string();
    CopyCp949Text(szOut, N, field.c_str());
}

void ReportEvent(const JournalEvent& event, int nType)
{
    if (CUIJournal* pJournal = Journal()) pJournal->AddEvent(event, nType);
}

// Where a user-mob event message keeps its fields; -1: the message does not carry it. The area
// byte follows the world byte.
struct UserMobEventLayout {
    const char* pszName;
    int nType;  // the journal's event type
    // The least length of the frame; it must reach past the last field named below, including the
    // area byte at nWorldAt + 1.
    int nSize;
    int nNameAt;
    // Zone, kind and world are read without a test for -1, so every layout has to give real
    // offsets for them.
    int nZoneAt, nZoneWidth;
    int nIdAt, nBountyAt, nKillCountAt;
    int nKindAt, nWorldAt;
    int nFreedAt;
};
// Zone at 8 to 11, bounty at 12 to 15, kind at 16, world at 18 and area at 19 make the 20 bytes.
// It carries no id, so nothing can be looked up by it.
constexpr UserMobEventLayout kCreatedEvent = {
    "TSMSG_USER_MOB_CREATED", JOURNAL_CREATED, 20, -1, 8, USERMOB_ZONE_FIELD, -1, 12, -1, 16, 18, -1};
constexpr UserMobEventLayout kBountyRaisedEvent = {
    "TSMSG_USER_MOB_BOUNTY_RAISED", JOURNAL_BOUNTY_RAISED, 26, -1, 8, USERMOB_ZONE_FIELD, 12, 16, 20, 22, 24, -1};
// The name takes 8 to 27 and the zone is the 8-byte one, so the kind starts at 36 rather than at
// 32.
constexpr UserMobEventLayout kKilledEvent = {
    "TSMSG_USER_MOB_KILLED", JOURNAL_KILLED, 40, 8, 28, USERMOB_LONG_ZONE_FIELD, -1, -1, -1, 36, 38, -1};
// Here the kind comes before the id, which puts the id at 14, and the freed byte follows the area
// byte as the last of the 21.
constexpr UserMobEventLayout kReleasedEvent = {
    "TSMSG_USER_MOB_RELEASED", JOURNAL_RELEASED, 21, -1, 8, USERMOB_ZONE_FIELD, 14, -1, -1, 12, 18, 20};
constexpr UserMobEventLayout kKillCountEvent = {
    "TSMSG_USER_MOB_KILL_COUNT", JOURNAL_KILL_COUNT, 42, 8, 28, USERMOB_ZONE_FIELD, 32, -1, 36, 38, 40, -1};

struct UserMobEventRead {
    JournalEvent event;
    // Stays 0 when the layout has no id.
    uint32_t dwId = 0;
};

// Reads a user-mob event by its layout and hands it to the journal; nothing (logged) for a short
// frame.
std::optional<UserMobEventRead> ReadUserMobEvent(const BYTE* pData, int nSize, const UserMobEventLayout& layout)
{
    // The journal gets the event before this returns, so whatever a handler does with the result
    // comes after the entry is reported. Fields the layout lacks keep the defaults of
    // JournalEvent.
    CPayloadReader r(pData, nSize);
    if (!CompleteFrame(r, layout.nSize, layout.pszName)) return std::nullopt;
    UserMobEventRead read;
    JournalEvent& e = read.event;
    if (layout.nNameAt >= 0) ReadField(r, size_t(layout.nNameAt), USERMOB_NAME_FIELD, e.szName);
    ReadField(r, size_t(layout.nZoneAt), size_t(layout.nZoneWidth), e.szZone);
    if (layout.nIdAt >= 0) read.dwId = r.U32At(size_t(layout.nIdAt));
    if (layout.nBountyAt >= 0) e.dwBounty = r.U32At(size_t(layout.nBountyAt));
    if (layout.nKillCountAt >= 0) e.nKillCount = r.I16At(size_t(layout.nKillCountAt));
    e.wKind = r.U16At(size_t(layout.nKindAt));
    e.byWorld = r.U8At(size_t(layout.nWorldAt));
    e.byArea = r.U8At(size_t(layout.nWorldAt) + 1);
    if (layout.nFreedAt >= 0) e.bFreedByKills = r.U8At(size_t(layout.nFreedAt)) ? 1 : 0;
    ReportEvent(e, layout.nType);
    return read;
}

}  // namespace

// One sink for every request of the windows.
void SetChatRequestSink(ChatRequestSink pfnSink) { SetRequestSink(pfnSink); }

int QueueChatRequest(const CMsgBuilder& msg) { return QueueRequest(msg); }

// --- builders and senders ---------------------------------------------------------------------

void PutNameField(CMsgBuilder& msg, const char* pszName, int nWidth)
{
    // The buffer is as wide as the field and one byte is kept for the NUL: a width of 20 carries
    // at most 19 bytes of name, the rest zeros. A null name gives a field of zeros, a width of 0
    // or less writes nothing.
    if (nWidth <= 0) return;
    std::string field(size_t(nWidth), '\0');
    CopyCp949Text(field.data(), field.size(), pszName ? pszName : "");
    msg.Bytes(field.data(), nWidth);
}

void PutCountedText(CMsgBuilder& msg, const char* pszText)
{
    // The count includes the NUL: "hi" goes out as 3, 'h', 'i', 0, and an empty or null text as 1,
    // 0. The limit of 254 keeps the count within its byte at 255.
    const std::string text = CutText(pszText, CHAT_TEXT_MAX);
    msg.U8(uint8_t(text.size() + 1)).Bytes(text.c_str(), int(text.size()) + 1);
}

void BuildFriendOnlineCheckMsg(CMsgBuilder& msg, const char* pszName) { PutNameField(msg, pszName, CHAT_NAME_FIELD); }

void BuildChatMsg(CMsgBuilder& msg, const char* pszText) { PutCountedText(msg, pszText); }

void BuildChatBytesMsg(CMsgBuilder& msg, int nBytes, const void* pBytes)
{
    // A negative count or a null pointer sends a count of 0; 300 bytes are cut to 255. The bytes
    // go out as given, with no NUL added and no regard for character boundaries.
    const int n = nBytes < 0 || !pBytes ? 0 : nBytes > CHAT_TEXT_MAX + 1 ? CHAT_TEXT_MAX + 1 : nBytes;
    msg.U8(uint8_t(n)).Bytes(pBytes, n);
}

void BuildWhisperMsg(CMsgBuilder& msg, const char* pszTarget, const char* pszText)
{
    PutNameField(msg, pszTarget, CHAT_NAME_FIELD);
    PutCountedText(msg, pszText);
}

void BuildProvocationMsg(CMsgBuilder& msg, DWORD dwOwnId, const char* pszText)
{
    // The count is that of the text alone, so "hi" is 2, 'h', 'i', and a text may use all 255
    // values of the length byte.
    const std::string text = CutText(pszText, PROVOCATION_TEXT_MAX);
    msg.U32(dwOwnId).U8(uint8_t(text.size())).Bytes(text.data(), int(text.size()));
}

void BuildUserMobTimerMsg(CMsgBuilder& msg) { msg.U16(0); }

int SendFriendOnlineCheckMsg(const char* pszName)
{
    CMsgBuilder msg(TSMSG_FRIEND_ONLINE_CHECK, GetRequestId());
    BuildFriendOnlineCheckMsg(msg, pszName);
    return QueueChatRequest(msg);
}

int SendChatMsg(const char* pszText)
{
    CMsgBuilder msg(TSMSG_CHAT, GetRequestId());
    BuildChatMsg(msg, pszText);
    return QueueChatRequest(msg);
}

int SendChatBytesMsg(int nBytes, const void* pBytes)
{
    CMsgBuilder msg(TSMSG_CHAT, GetRequestId());
    BuildChatBytesMsg(msg, nBytes, pBytes);
    return QueueChatRequest(msg);
}

int SendWhisperMsg(const char* pszTarget, const char* pszText)
{
    CMsgBuilder msg(TSMSG_WHISPER, GetRequestId());
    BuildWhisperMsg(msg, pszTarget, pszText);
    return QueueChatRequest(msg);
}

int SendProvocationMsg(const char* pszText)
{
    // Fetched once, because the same id goes into the header and into the first field of the body.
    const DWORD dwId = GetRequestId();
    CMsgBuilder msg(TSMSG_PROVOCATION, dwId);
    BuildProvocationMsg(msg, dwId, pszText);
    return QueueChatRequest(msg);
}

int SendUserMobTimerMsg()
{
    CMsgBuilder msg(TSMSG_USER_MOB_TIMER, GetRequestId());
    BuildUserMobTimerMsg(msg);
    return QueueChatRequest(msg);
}

// --- handlers ---------------------------------------------------------------------------------

int SplitWhisper(const char* pszText, char (&szSender)[WHISPER_SENDER_MAX + 1], const char** ppszMessage)
{
    // Both outputs are set before any test, so each early return leaves an empty sender and the
    // whole text as the message. The message pointer points into pszText, which must outlive it.
    szSender[0] = 0;
    const char* pszSafe = pszText ? pszText : "";
    *ppszMessage = pszSafe;
    if (pszSafe[0] != '[') return 0;
    const char* pszClose = std::strchr(pszSafe + 1, ']');
    if (!pszClose) return 0;
    const size_t nName = size_t(pszClose - pszSafe - 1);
    // "[Ann] hi" gives a length of 3. An empty name, one over 20 bytes or one with a second '[' is
    // no sender; 20 bytes and the NUL just fill szSender.
    if (nName == 0 || nName > size_t(WHISPER_SENDER_MAX) || std::memchr(pszSafe + 1, '[', nName)) return 0;
    std::memcpy(szSender, pszSafe + 1, nName);
    szSender[nName] = 0;
    const char* pszMessage = pszClose + 1;
    // Only one space is dropped; further ones belong to the message.
    if (*pszMessage == ' ') ++pszMessage;
    *ppszMessage = pszMessage;
    return 1;
}

void Receive_TS_FriendOnlineResult(const BYTE* pData, int nSize)
{
    CPayloadReader r(pData, nSize);
    if (!CompleteFrame(r, 12, "TSMSG_FRIEND_ONLINE_RESULT")) return;
    if (g_pUIWndMng) g_pUIWndMng->m_Friend.ShowOnlineState(int(r.U32At(8)));
}

void Receive_TS_Whisper(const BYTE* pData, int nSize)
{
    const std::string text = TextToEnd(pData, nSize, 29);
    char szSender[WHISPER_SENDER_MAX + 1];
    const char* pszMessage = nullptr;
    const int bNamed = SplitWhisper(text.c_str(), szSender, &pszMessage);
    char szLine[UI_TEXT_SIZE];
    // Without a sender the line still gets its prefix, with nothing after the colon, followed by
    // the whole text.
    std::snprintf(szLine, sizeof szLine, "[FROM: %s] %s", szSender, pszMessage);
    CopyCp949Text(szLine, sizeof szLine, szLine);
    ChatBoth(szLine, WHISPER_COLOR);
    // A whisper without a sender leaves the earlier reply name in place.
    if (bNamed) {
        if (CUISysChat* pChat = Chat()) pChat->SetReplyName(szSender);
    }
}

void Receive_TS_Notice(const BYTE* pData, int nSize)
{
    const std::string text = TextToEnd(pData, nSize, 9);
    // A leading backquote marks a notice to be shown as it stands, and the mark itself is dropped.
    // Otherwise the message table's line is the format string with the notice as its one argument,
    // so that line may hold no conversion but a single %s.
    const bool bPlain = !text.empty() && text[0] == '`';
    char szLine[UI_TEXT_SIZE];
    if (bPlain)
        CopyCp949Text(szLine, sizeof szLine, text.c_str() + 1);
    else
        std::snprintf(szLine, sizeof szLine, MessageLine(NOTICE_LINE), text.c_str());
    CopyCp949Text(szLine, sizeof szLine, szLine);
    GetNetHost()->ShowNotice(szLine, bPlain);
    if (CUISysChat* pChat = Chat()) pChat->AddNotice(szLine);
    if (g_pSoundManager) g_pSoundManager->PlayEffect(NOTICE_SOUND);
}

void Receive_TS_SystemMessage(const BYTE* pData, int nSize)
{
    const std::string text = TextToEnd(pData, nSize, 9);
    if (CUISysChat* pChat = Chat()) pChat->AddLine(text.c_str(), SYSTEM_MESSAGE_COLOR);
}

void Receive_TS_Provocation(const BYTE* pData, int nSize)
{
    CPayloadReader r(pData, nSize);
    // The 13 bytes cover only the id at 8 and the count at 12. The text needs its own check, as
    // its length is known only then: a count of 5 needs a frame of 18 bytes.
    if (!CompleteFrame(r, 13, "TSMSG_PROVOCATION")) return;
    const uint32_t dwId = r.U32At(8);
    const size_t nText = r.U8At(12);
    if (!r.Covers(13, nText)) {
        std::fprintf(stderr, "TSMSG_PROVOCATION: %zu text bytes in a frame of %zu\n", nText, r.Size());
        return;
    }
    // The taunt carries no NUL: it is exactly its t bytes (a NUL inside ends it).
    const char* p = reinterpret_cast<const char*>(pData) + 13;
    const std::string text(p, strnlen(p, nText));
    char szLine[UI_TEXT_SIZE];
    CopyCp949Text(szLine, sizeof szLine, text.c_str());
    // The speech goes to the form's owner object and leaves out everything up to the first ']', so
    // "[Ann]boo" is spoken as "boo". The chat line below keeps the prefix and appears even when
    // the form is out of view.
    if (CUserMob* pForm = FormInView(dwId); pForm && pForm->m_pOwner) {
        const char* pszClose = std::strchr(szLine, ']');
        pForm->m_pOwner->SetSpeech(pszClose ? pszClose + 1 : szLine, PROVOCATION_SPEECH_COLOR);
    }
    ChatBoth(szLine, PROVOCATION_LOG_COLOR);
}

void Receive_TS_UserMobCreated(const BYTE* pData, int nSize)
{
    ReadUserMobEvent(pData, nSize, kCreatedEvent);
}

void Receive_TS_UserMobBountyRaised(const BYTE* pData, int nSize)
{
    // The journal is updated in any case; the form's own count changes only while it is in view.
    if (const auto read = ReadUserMobEvent(pData, nSize, kBountyRaisedEvent))
        SetFormKillCount(read->dwId, read->event.nKillCount);
}

void Receive_TS_UserMobKilled(const BYTE* pData, int nSize)
{
    ReadUserMobEvent(pData, nSize, kKilledEvent);
}

void Receive_TS_UserMobReleased(const BYTE* pData, int nSize)
{
    // The release is reported as an event first, then the form's entry leaves the journal. Its
    // kill count is set to 50 only when the message says the kills freed it; other releases leave
    // the count alone.
    const auto read = ReadUserMobEvent(pData, nSize, kReleasedEvent);
    if (!read) return;
    if (CUIJournal* pJournal = Journal()) pJournal->RemoveEntry(read->dwId);
    if (read->event.bFreedByKills) SetFormKillCount(read->dwId, USERMOB_FREED_KILL_COUNT);
}

void Receive_TS_UserMobKillCount(const BYTE* pData, int nSize)
{
    if (const auto read = ReadUserMobEvent(pData, nSize, kKillCountEvent))
        SetFormKillCount(read->dwId, read->event.nKillCount);
}

void Receive_TS_UserMobJournalEntry(const BYTE* pData, int nSize)
{
    CPayloadReader r(pData, nSize);
    if (!CompleteFrame(r, 31, "TSMSG_USER_MOB_JOURNAL_ENTRY")) return;
    JournalEntry entry;
    ReadField(r, 8, USERMOB_ZONE_FIELD, entry.szZone);
    entry.dwId = r.U32At(12);
    entry.dwBounty = r.U32At(16);
    entry.wKillCount = r.U16At(20);
    entry.wKind = r.U16At(22);
    entry.byWorld = r.U8At(24);
    entry.byArea = r.U8At(25);
    entry.byGrade = r.U8At(26);
    entry.sValue1 = r.I16At(27);
    entry.sValue2 = r.I16At(29);
    // The time is the client's frame time on arrival; the message's own fields end at byte 30.
    entry.dwTime = g_dwFrameTime;
    if (CUIJournal* pJournal = Journal()) pJournal->UpdateEntry(entry);
}

void Receive_TS_UserKillBonus(const BYTE* pData, int nSize)
{
    CPayloadReader r(pData, nSize);
    if (!CompleteFrame(r, 24, "TSMSG_USER_KILL_BONUS")) return;
    // The value at 20 is passed first, ahead of those at 8, 12 and 16, so the arguments do not
    // follow the order in the frame.
    if (g_pUIWndMng) g_pUIWndMng->m_PkBonus.SetValues(r.U32At(20), r.U32At(8), r.U32At(12), r.U32At(16));
}

void Receive_TS_UserMobEffect(const BYTE* pData, int nSize)
{
    CPayloadReader r(pData, nSize);
    if (!CompleteFrame(r, 16, "TSMSG_USER_MOB_EFFECT")) return;
    const uint32_t dwId = r.U32At(8), dwParameter = r.U32At(12);
    CUserMob* pForm = FormInView(dwId);
    // The effect is attached to the form object, so it is dropped when the form is not in view at
    // this moment.
    if (pForm && g_pMonsterEffectList)
        g_pMonsterEffectList->Add(USERMOB_EFFECT_CODE, pForm, dwParameter, dwId, 0, 0, 0, 0, 0);
}
