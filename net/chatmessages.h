#pragma once
// Chat between players and the server: public chat, whispers, taunts of monster forms, the
// friends' online check and the monster-form timer; the handlers of whispers, notices, system
// lines, taunts, the user-mob events of the journal, the kill bonus and the monster-form effect.
// Texts are code page 949; a text field with an 8-bit length is cut at a character boundary so
// that it fits.

#include "net/msgbuilder.h"
#include "platform/wintypes.h"

constexpr int CHAT_NAME_FIELD = 20;       // whisper target, friend name
constexpr int CHAT_TEXT_MAX = 254;        // text bytes before the NUL of an 8-bit length
constexpr int PROVOCATION_TEXT_MAX = 255; // the taunt carries no NUL
constexpr int WHISPER_SENDER_MAX = 20;    // a longer "[name]" is no sender
constexpr int NOTICE_FRAMES = 300;
constexpr DWORD WHISPER_COLOR = 0x00FF06;
constexpr DWORD NOTICE_COLOR = 0x00FFFF;
constexpr DWORD NOTICE_BACK_COLOR = 0x0000FF;
constexpr DWORD SYSTEM_MESSAGE_COLOR = 0x00BAFF;
constexpr DWORD PROVOCATION_SPEECH_COLOR = 0x0000FF;
constexpr DWORD PROVOCATION_LOG_COLOR = 0x0101FF;
constexpr int NOTICE_LINE = 326;
constexpr int NOTICE_SOUND = 0;
constexpr uint16_t USERMOB_EFFECT_CODE = 10009;
constexpr int USERMOB_FREED_KILL_COUNT = 50;
constexpr int USERMOB_NAME_FIELD = 20;
constexpr int USERMOB_ZONE_FIELD = 4;
constexpr int USERMOB_LONG_ZONE_FIELD = 8;  // the killed message's zone label

// Text fields shared by the text requests: a fixed-width name (at most width - 1 bytes, the rest
// zero), and an 8-bit count of the text and its NUL followed by both.
void PutNameField(CMsgBuilder& msg, const char* pszName, int nWidth);
void PutCountedText(CMsgBuilder& msg, const char* pszText);

// Builders: the fields after the header of a message begun with its code and id.
void BuildFriendOnlineCheckMsg(CMsgBuilder& msg, const char* pszName);
void BuildChatMsg(CMsgBuilder& msg, const char* pszText);
void BuildChatBytesMsg(CMsgBuilder& msg, int nBytes, const void* pBytes);
void BuildWhisperMsg(CMsgBuilder& msg, const char* pszTarget, const char* pszText);
void BuildProvocationMsg(CMsgBuilder& msg, DWORD dwOwnId, const char* pszText);
void BuildUserMobTimerMsg(CMsgBuilder& msg);

// Senders: 1 when queued.
int SendFriendOnlineCheckMsg(const char* pszName);
int SendChatMsg(const char* pszText);
int SendChatBytesMsg(int nBytes, const void* pBytes);
int SendWhisperMsg(const char* pszTarget, const char* pszText);
int SendProvocationMsg(const char* pszText);
int SendUserMobTimerMsg();

// Where the chat requests go: the network client by default; a test records them instead (null
// restores the network).
typedef void (*ChatRequestSink)(const BYTE* pData, int nSize);
void SetChatRequestSink(ChatRequestSink pfnSink);
// Queues a built request through the sink; 0 for a builder that overflowed.
int QueueChatRequest(const CMsgBuilder& msg);

// The text of a whisper from the server split into its sender and its message: "[name] message"
// with a name of at most 20 bytes. 0 (no sender, the whole text the message) otherwise.
int SplitWhisper(const char* pszText, char (&szSender)[WHISPER_SENDER_MAX + 1], const char** ppszMessage);

void Receive_TS_FriendOnlineResult(const BYTE* pData, int nSize);
void Receive_TS_Whisper(const BYTE* pData, int nSize);
void Receive_TS_Notice(const BYTE* pData, int nSize);
void Receive_TS_SystemMessage(const BYTE* pData, int nSize);
void Receive_TS_Provocation(const BYTE* pData, int nSize);
void Receive_TS_UserMobCreated(const BYTE* pData, int nSize);
void Receive_TS_UserMobBountyRaised(const BYTE* pData, int nSize);
void Receive_TS_UserMobKilled(const BYTE* pData, int nSize);
void Receive_TS_UserMobReleased(const BYTE* pData, int nSize);
void Receive_TS_UserMobKillCount(const BYTE* pData, int nSize);
void Receive_TS_UserMobJournalEntry(const BYTE* pData, int nSize);
void Receive_TS_UserKillBonus(const BYTE* pData, int nSize);
void Receive_TS_UserMobEffect(const BYTE* pData, int nSize);
