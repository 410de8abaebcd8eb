#pragma once
// The chat window at the bottom left of the world: a resizable log, an input line, three chat-mode
// tabs (normal, party, guild) and the room button. Typed lines pass the word filter and go out as
// chat of the current mode or run as slash commands of g_ChatCmdTable. The window also keeps up to
// three short-lived system messages, drawn at the bottom of the screen while the window is reduced
// to its input line, and posts help tips to low-level characters.

#include "ui/UIButton.h"
#include "ui/UIChatLog.h"
#include "ui/UIEdit.h"
#include "ui/UIGameWnd.h"

#include <list>
#include <string>
#include <vector>

constexpr int SYSCHAT_LOG_LINES = 300;
constexpr int SYSTEM_MESSAGE_SLOTS = 3;
constexpr int SYSTEM_MESSAGE_FRAMES = 300;
constexpr int SYSTEM_MESSAGE_X = 6;
constexpr int SYSTEM_MESSAGE_Y = 668;
constexpr int SYSTEM_MESSAGE_STEP = 25;
constexpr int CHAT_REPLY_NAME_SIZE = 260;
constexpr int CHAT_WHISPER_TARGET_MAX = 16;
constexpr int CHAT_COMMAND_COUNT = 31;
constexpr int CHAT_COMMAND_ARGS_MAX = 6;
constexpr int CHAT_SPEECH_SOUND = 1;
constexpr uintptr_t CHAT_MUTE_TIMER_ID = 1125;
constexpr UINT CHAT_MUTE_PERIOD = 60000;
constexpr int CHAT_FLOOD_LINES = 5;
constexpr DWORD CHAT_FLOOD_WINDOW = 5000;
constexpr uintptr_t CHAT_TIP_TIMER_ID = 1157;
constexpr UINT CHAT_TIP_BEGINNER_PERIOD = 60000;
constexpr UINT CHAT_TIP_EXPERT_PERIOD = 300000;
constexpr DWORD CHAT_DEFAULT_COLOR = 0xFFFFFF;
constexpr DWORD CHAT_PARTY_COLOR = 0x00FFFF;
constexpr DWORD CHAT_WHISPER_COLOR = 0x00FF06;
constexpr DWORD CHAT_REFUSAL_COLOR = 0x0101FF;
constexpr DWORD CHAT_NOTICE_COLOR = 0x00BAFF;
constexpr DWORD CHAT_TIP_COLOR = 0x3B87F8;
constexpr const char* HELP_TIP_PATH = "./UI/hlp_tip.dat";

enum ChatMode { CHAT_MODE_NORMAL = 0, CHAT_MODE_PARTY = 1, CHAT_MODE_GUILD = 2, CHAT_MODE_COUNT = 3 };

// The skin's pieces by role.
enum ChatSkinShape {
    CHATSKIN_TOP_LEFT,
    CHATSKIN_TOP_BAR,
    CHATSKIN_TOP_RIGHT,
    CHATSKIN_LEFT,
    CHATSKIN_LOG,
    CHATSKIN_RIGHT,
    CHATSKIN_BOTTOM,
    CHATSKIN_SHAPES,
};

struct SystemMessage {
    int nLifetime = 0;  // frames left; 0 free
    char szText[UI_TEXT_SIZE] = {};
    COLORREF crColor = 0xFFFFFF;
};

// A line of the log as it was added (the newest lines are kept for the log's readers).
struct UIChatLine {
    std::string text;
    DWORD dwColor;
};

struct ChatCmdArg {
    int bText = 0;  // 0 a number, 1 text
    int nNumber = 0;
    char szText[UI_TEXT_SIZE] = {};  // the token as typed, for both kinds
};

class CUISysChat;
typedef void (CUISysChat::*ChatCmdHandler)(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);

struct ChatCmdEntry {
    const char* pszName;
    int nArgs;
    ChatCmdHandler pfnHandler;  // null: recognised and ignored
};

constexpr int CHAT_COMMAND_FIRST_LINE = 984;
extern ChatCmdEntry g_ChatCmdTable[CHAT_COMMAND_COUNT];
// Points the command names at their message lines.
void BindChatCommandNames();
extern std::vector<std::string> g_aBeginnerTips;
extern std::vector<std::string> g_aExpertTips;

// A text of the chat formatted into 260 bytes, never cutting a double-byte character in half.
void FormatChatText(char (&szOut)[UI_TEXT_SIZE], const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
// The own player's name; empty without one.
std::string GetOwnChatName();
// The ordinary name of a monster kind; empty for a kind the configuration does not know.
std::string GetMonsterKindName(int nKind);

// Fills both tip lists from the file (lines between <BEGINNER> and </BEGINNER>, <EXPERT> and
// </EXPERT>); 0 for a missing file (then both are empty).
int LoadHelpTips(const char* pszPath);

class CUISysChat : public CUIGameWnd {
public:
    CUISysChat();
    ~CUISysChat() override;

    void OnCreate() override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnMouseMove(CUIWnd* pSender, int x, int y) override;
    void OnMoved(CUIWnd* pSender, int x, int y) override;
    void OnMouseWheel(CUIWnd* pSender, int nDelta) override;

    // The window at that size with its top-left corner kept, the skin stretched by its roles.
    void Resize(int nWidth, int nHeight);
    // Input-only: the window hidden, its input line alone at the bottom of the screen.
    void SetInputOnly(int bInputOnly);

    // A line of the log (starting a new line) in the colour.
    void AddLine(const char* pszText, DWORD dwColor);
    // A refusal or notice given twice: a log line and a system message in one colour.
    void AddBoth(const char* pszText, DWORD dwColor);
    // "[name] text" of a speaker in the log's default colour.
    void AddSpeechLine(const char* pszName, const char* pszText);
    // A server notice: bold, yellow on red.
    void AddNotice(const char* pszText);
    void AddSystemMessage(const char* pszText, DWORD dwColor);
    // Once per frame (the status bar): ages the oldest message; draws them in input-only mode.
    void RenderSystemMessages();
    void SetReplyName(const char* pszName);
    // Writes the log to a file and says so; 1 when written.
    int SaveLog();

    int IsTyping() const { return m_InputLine.m_bDraw; }
    const std::list<SystemMessage*>& ShownSystemMessages() const { return m_ShownMessages; }

    static void OnMuteTimer(HWND hWnd, UINT nMsg, uintptr_t nId, DWORD dwTime);
    static void OnTipTimer(HWND hWnd, UINT nMsg, uintptr_t nId, DWORD dwTime);

    // Commands of g_ChatCmdTable.
    void CmdLocal(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdTaunt(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdWhisper(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdGold(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdPartyInvite(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdParty(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdTrade(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdCreateRoom(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);
    void CmdGuildBreak(int nArgs, const ChatCmdArg* pArgs, const char* pszRest);

    CUIButton m_ResizeButton;
    CUIButton m_aModeTabs[CHAT_MODE_COUNT];
    CUIButton m_RoomButton;
    CUIChatLog m_Log;
    CUIEdit m_InputLine;  // its draw flag is the typing flag
    int m_bInputOnly = 0;
    int m_nAnchorX = 0;
    int m_nAnchorY = 0;
    SystemMessage m_aSystemMessages[SYSTEM_MESSAGE_SLOTS];
    std::list<SystemMessage*> m_ShownMessages;  // oldest first
    char m_szReplyName[CHAT_REPLY_NAME_SIZE] = {};
    int m_nChatMode = CHAT_MODE_NORMAL;
    int m_bMuted = 0;
    DWORD m_dwFloodStart = 0;
    DWORD m_dwFloodLast = 0;
    int m_nFloodCount = 0;
    std::vector<UIChatLine> m_log;

private:
    void StartTyping(const char* pszText);
    void EndTyping();
    void SendTypedLine();
    void SendNormalChat(const char* pszText);
    void CountFloodLine();
    void RunCommand(const char* pszCommand);
    void SetChatMode(int nMode);
    void KeepLine(const char* pszText, DWORD dwColor);
    // The skin, controls and log laid out for a window at (left, top) of that size.
    void Layout(int nLeft, int nTop, int nWidth, int nHeight);
    void PlaceInputLine();
    RECT ShapeRect(int nShape) const;

    std::vector<std::vector<UIVertex>> m_BaseShapes;  // the skin as loaded
    int m_nBaseWidth = 0;
    int m_nBaseHeight = 0;
    int m_bRoomOpened = 0;  // the room command keeps the keyboard away from the main window
};
