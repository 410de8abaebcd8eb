// The slash commands of the chat window: the table, the parser and the handlers.

#include "net/chatmessages.h"
#include "net/socialrequests.h"
#include "platform/cp949.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "ui/UISysChat.h"
#include "ui/UIWndMng.h"
#include "world/map/Terrain.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/UserMob.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int MISSING_ARGUMENT_LINE = 1016;
constexpr DWORD MISSING_ARGUMENT_COLOR = 0xFFFFFF;
constexpr int TAUNT_NOT_IN_FORM_LINE = 927;
constexpr int TAUNT_FORM_DEAD_LINE = 928;
constexpr int TAUNT_LINE = 929;
constexpr int DIGITS_MAX = 10;  // an int32 has at most ten digits
// "길드마스터만이 길드를 해체할 수 있습니다."
constexpr const char* GUILD_BREAK_REFUSAL = "\xB1\xE6\xB5\xE5\xB8\xB6\xBD\xBA\xC5\xCD\xB8\xB8\xC0\xCC \xB1\xE6\xB5\xE5"
                                            "\xB8\xA6 \xC7\xD8\xC3\xBC\xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.";
constexpr int GUILD_MASTER_ROLE = 0;

void PlaySpeechSound()
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(CHAT_SPEECH_SOUND);
}

// Only the plain space separates words; a tab counts as part of a word here and in WordEnd.
const char* SkipSpaces(const char* p)
{
    while (*p == ' ') ++p;
    return p;
}

// The end of the space-separated word at p, stepping over double-byte characters whole.
const char* WordEnd(const char* p)
{
    while (*p && *p != ' ') p += IsDBCSLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
    return p;
}

// A token as an argument: all digits within the 32-bit range a number, else text. false for a
// digit token beyond the range (it counts as missing).
bool ReadArgument(const char* pBegin, const char* pEnd, ChatCmdArg& arg)
{
    // This is the length as typed. The digit limit below tests it and not the copied text, so a
    // token too long for szText is still judged by its true length.
    const size_t n = size_t(pEnd - pBegin);
    // The size n + 1 covers the token and its terminator, so the copy ends with the token and not
    // with the typed line; the buffer size caps longer tokens.
    CopyCp949Text(arg.szText, std::min(sizeof arg.szText, n + 1), pBegin);
    // A sign is not a digit, so "-5" counts as text and nNumber is never negative. An empty token
    // would pass as digits, but RunCommand rejects it first.
    const bool bDigits = std::strspn(arg.szText, "0123456789") == std::strlen(arg.szText);
    arg.bText = bDigits ? 0 : 1;
    if (!bDigits) return true;
    // Leading zeros count too: "0000000005" gives 5, with one more zero it is refused. Ten digits
    // fit a long long, so strtoll below cannot overflow.
    if (n > size_t(DIGITS_MAX)) return false;
    const long long nValue = std::strtoll(arg.szText, nullptr, 10);
    // 2147483647 is accepted, 2147483648 refused.
    if (nValue > 0x7FFFFFFFLL) return false;
    arg.nNumber = int(nValue);
    return true;
}

}  // namespace

ChatCmdEntry g_ChatCmdTable[CHAT_COMMAND_COUNT] = {
    {nullptr, 0, nullptr},                         // 전체
    {nullptr, 0, nullptr},                         // !
    {nullptr, 0, &CUISysChat::CmdLocal},           // 로컬
    {nullptr, 0, &CUISysChat::CmdTaunt},           // 도발
    {nullptr, 1, &CUISysChat::CmdWhisper},         // 개인
    {nullptr, 1, &CUISysChat::CmdWhisper},         // @
    {nullptr, 1, &CUISysChat::CmdGold},            // 골드
    {nullptr, 1, nullptr},                         // 치트
    {nullptr, 0, nullptr},                         // 공지
    {nullptr, 1, &CUISysChat::CmdPartyInvite},     // 파티초대
    {nullptr, 1, nullptr},                         // 파티승락
    {nullptr, 1, nullptr},                         // 파티거절
    {nullptr, 1, nullptr},                         // 파티추방
    {nullptr, 1, nullptr},                         // 파티탈퇴
    {nullptr, 1, nullptr},                         // 파티해산
    {nullptr, 0, &CUISysChat::CmdParty},           // 파티
    {nullptr, 0, &CUISysChat::CmdParty},           // #
    {nullptr, 0, &CUISysChat::CmdCreateRoom},      // 방개설
    {nullptr, 1, &CUISysChat::CmdTrade},           // 거래
    {nullptr, 0, nullptr},                         // 장비
    {nullptr, 1, nullptr},                         // 장비1
    {nullptr, 2, nullptr},                         // 장비2
    {nullptr, 3, nullptr},                         // 장비3
    {nullptr, 4, nullptr},                         // 장비4
    {nullptr, 6, nullptr},                         // 보물
    {nullptr, 3, nullptr},                         // 보물2
    {nullptr, 2, nullptr},                         // 변신
    {nullptr, 1, nullptr},                         // 이동
    {nullptr, 3, nullptr},                         // 이동2
    {nullptr, 4, nullptr},                         // 길드생성
    {nullptr, 0, &CUISysChat::CmdGuildBreak},      // 길드파괴
};

void BindChatCommandNames()
{
    for (int i = 0; i < CHAT_COMMAND_COUNT; ++i) g_ChatCmdTable[i].pszName = MessageLine(CHAT_COMMAND_FIRST_LINE + i);
}

// Finds the row whose name equals the first word, reads its arguments and calls its handler. With
// a whisper named "@", "@ Bob hi there" gives args[0] = "Bob" as text and pszRest = "hi there". An
// unknown name ends without a message.
void CUISysChat::RunCommand(const char* pszCommand)
{
    // The names live in the message table, which may have been read again since.
    BindChatCommandNames();
    const char* pWord = SkipSpaces(pszCommand);
    const char* pWordEnd = WordEnd(pWord);
    const size_t nWord = size_t(pWordEnd - pWord);
    if (nWord == 0) return;
    for (const ChatCmdEntry& entry : g_ChatCmdTable) {
        // The lengths must agree before the bytes are compared, so a name that begins another, as
        // 파티 begins 파티초대, is not taken for it. Empty names are skipped.
        if (!entry.pszName || !entry.pszName[0] || std::strlen(entry.pszName) != nWord ||
            std::strncmp(entry.pszName, pWord, nWord) != 0)
            continue;
        // Just one space is dropped after the name, so a command without arguments keeps further
        // leading spaces in its text; after an argument they are all skipped.
        const char* pRest = *pWordEnd == ' ' ? pWordEnd + 1 : pWordEnd;
        ChatCmdArg args[CHAT_COMMAND_ARGS_MAX];
        const int nArgs = std::min(entry.nArgs, CHAT_COMMAND_ARGS_MAX);
        for (int i = 0; i < nArgs; ++i) {
            const char* pToken = SkipSpaces(pRest);
            const char* pTokenEnd = WordEnd(pToken);
            // A missing token and a number out of range end the command with the same message,
            // before the handler has run.
            if (pTokenEnd == pToken || !ReadArgument(pToken, pTokenEnd, args[i])) {
                AddSystemMessage(MessageLine(MISSING_ARGUMENT_LINE), MISSING_ARGUMENT_COLOR);
                return;
            }
            pRest = SkipSpaces(pTokenEnd);
        }
        // The null handler is tested only here, so an ignored command still reports a missing
        // argument.
        if (entry.pfnHandler) (this->*entry.pfnHandler)(nArgs, args, pRest);
        return;
    }
}

void CUISysChat::CmdLocal(int, const ChatCmdArg*, const char* pszRest)
{
    SendChatMsg(pszRest);
    PlaySpeechSound();
}

void CUISysChat::CmdTaunt(int, const ChatCmdArg*, const char* pszRest)
{
    CUserMob* pForm = g_pMyPlayer ? g_pMyPlayer->m_pUserMob : nullptr;
    if (!pForm || pForm->IsDead()) {
        AddBoth(MessageLine(pForm ? TAUNT_FORM_DEAD_LINE : TAUNT_NOT_IN_FORM_LINE), CHAT_REFUSAL_COLOR);
        return;
    }
    char szLine[UI_TEXT_SIZE];
    // The message line is itself the format and has to take two strings: the form's monster name,
    // then the typed text.
    FormatChatText(szLine, MessageLine(TAUNT_LINE), GetMonsterKindName(pForm->m_bKind).c_str(), pszRest);
    SendProvocationMsg(szLine);
    PlaySpeechSound();
}

void CUISysChat::CmdWhisper(int, const ChatCmdArg* pArgs, const char* pszRest)
{
    const ChatCmdArg& target = pArgs[0];
    // A name made only of digits was read as a number and is dropped without a word, as is one
    // over 16 bytes, which is eight double-byte characters.
    if (!target.bText || std::strlen(target.szText) > size_t(CHAT_WHISPER_TARGET_MAX)) return;
    char szLine[UI_TEXT_SIZE];
    // One buffer serves two lines in turn: the target receives the text under the own name, then
    // the log and the system message show it under the target's name.
    FormatChatText(szLine, "[%s] %s", GetOwnChatName().c_str(), pszRest);
    SendWhisperMsg(target.szText, szLine);
    FormatChatText(szLine, "[TO: %s] %s", target.szText, pszRest);
    AddBoth(szLine, CHAT_WHISPER_COLOR);
    PlaySpeechSound();
}

void CUISysChat::CmdGold(int, const ChatCmdArg* pArgs, const char*)
{
    // A word is no amount.
    if (pArgs[0].bText) return;
    // Without a terrain the position is 0, 0.
    const int x = g_pTerrain ? g_pTerrain->m_nPickedX : 0, y = g_pTerrain ? g_pTerrain->m_nPickedY : 0;
    SendMoneyToFieldMsg(DWORD(pArgs[0].nNumber), x, y);
}

void CUISysChat::CmdPartyInvite(int, const ChatCmdArg* pArgs, const char*)
{
    // ReadArgument fills the text for numbers too, so a name made only of digits works here,
    // unlike in CmdWhisper.
    SendPartyInviteMsg(pArgs[0].szText);
}

void CUISysChat::CmdParty(int, const ChatCmdArg*, const char* pszRest)
{
    // The speech shows the bare text; the line sent and logged has the name in front.
    if (g_pMyPlayer) g_pMyPlayer->SetSpeech(pszRest, CHAT_DEFAULT_COLOR);
    char szLine[UI_TEXT_SIZE];
    FormatChatText(szLine, "[%s] %s", GetOwnChatName().c_str(), pszRest);
    SendPartyChatMsg(szLine);
    AddLine(szLine, CHAT_PARTY_COLOR);
}

void CUISysChat::CmdTrade(int, const ChatCmdArg* pArgs, const char*)
{
    // The partner is given as a number; a word is ignored.
    if (!pArgs[0].bText) SendTradeRequestMsg(DWORD(pArgs[0].nNumber));
}

void CUISysChat::CmdCreateRoom(int, const ChatCmdArg*, const char*)
{
    m_InputLine.SetText("");
    // IsTyping reads this flag, so clearing it ends typing before the room window opens.
    m_InputLine.m_bDraw = 0;
    m_bRoomOpened = 1;
    if (g_pUIWndMng) g_pUIWndMng->m_CreateRoom.Open();
}

void CUISysChat::CmdGuildBreak(int, const ChatCmdArg*, const char*)
{
    // The master is the member role 0 (guild rank 0 is a temporary guild).
    if (g_pMyPlayer && g_pMyPlayer->m_szGuildName[0] && g_pMyPlayer->m_bMemberGrade == GUILD_MASTER_ROLE) {
        SendGuildDissolveMsg(g_pMyPlayer->m_szGuildName);
        return;
    }
    // Reached without a player, without a guild and by a member who is not the master; they get
    // the same refusal.
    AddBoth(GUILD_BREAK_REFUSAL, CHAT_REFUSAL_COLOR);
}
