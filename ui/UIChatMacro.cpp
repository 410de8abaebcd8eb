/*
 * Holds eight chat lines for one character on one server and lets one of them at a time be edited
 * in a small window. The constructor loads the lines from a file and the destructor writes them
 * back, so in between they live in m_aszTexts. Select copies a line into the edit field, key
 * presses compare the field with the stored line, and m_bModified decides whether SwitchTo and
 * Cancel must ask about saving. Both answers are plain functions that reach the window through
 * g_pUIChatMacro and end in FinishQuestion, where m_nPending tells a switch from a close.
 */
#include "ui/UIChatMacro.h"

#include "net/chatmessages.h"
#include "net/guildmessages.h"
#include "platform/cp949.h"
#include "platform/files.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "ui/GuildInfo.h"
#include "ui/UIGuild.h"
#include "ui/UILayoutFile.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/UserMob.h"

#include <cstdio>
#include <cstring>

CUIChatMacro* g_pUIChatMacro = nullptr;

namespace {

// Code page 949 bytes, used when there is no character name or the file cannot be opened. The last
// entry is empty because that place belongs to the slogan, which SetSlogan fills.
const char* const s_apszDefaults[CHAT_MACRO_COUNT] = {
    "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4",  // 안녕하세요
    "\xB9\xDD\xB0\xA9\xBD\xC0\xB4\xCF\xB4\xD9",  // 반갑습니다
    "\xC1\xF1\xB0\xC5\xBF\xEE \xB9\xD9\xC6\xBC \xC7\xCF\xBD\xC3\xB1\xE2 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9",  // 즐거운 바티 하시기 바랍니다
    "\xC1\xF1\xB9\xD9~~",  // 즐바~~
    "\xC6\xC4\xC6\xBC \xB1\xB8\xC7\xD5\xB4\xCF\xB4\xD9. \xC0\xFA \xC1\xBB \xB5\xA5\xB7\xC1\xB0\xA1 \xC1\xD6\xBC\xBC\xBF\xE4",  // 파티 구합니다. 저 좀 데려가 주세요
    "\xBE\xC6\xC0\xCC\xC5\xDB \xB1\xB8\xB0\xC9\xC0\xBA \xC7\xCF\xC1\xF6\xB5\xB5, \xB5\xB5\xBF\xCD\xC1\xD6\xC1\xF6\xB5\xB5 \xB8\xBF\xBD\xC3\xB4\xD9",  // 아이템 구걸은 하지도, 도와주지도 맙시다
    "\xBD\xBA\xC6\xBF\xB0\xFA \xB8\xD4\xC0\xDA\xB4\xC2 \xBA\xF1\xB8\xC5\xB3\xCA \xC7\xE0\xB5\xBF\xC0\xD4\xB4\xCF\xB4\xD9",  // 스틸과 먹자는 비매너 행동입니다
    "",
};

constexpr DWORD COMMAND_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
// Shortcut i takes shape 103 + i, so the eight number buttons use shapes 103 to 110 in a row.
constexpr int SAVE_SHAPE = 68, FIRST_SHORTCUT_SHAPE = 103;
constexpr int VK_ESCAPE_KEY = 27;

void FocusMain()
{
    if (const HWND hMain = GetUIMainWindow()) SetFocus(hMain);
}

// At most 60 bytes of a text, never half a double-byte character.
void CopyMacroText(char (&szOut)[CHAT_MACRO_TEXT_LIMIT + 1], const char* pszText) { CopyCp949Text(szOut, sizeof szOut, pszText); }

void CaretToEnd(CUIEdit& edit)
{
    char szText[UI_TEXT_SIZE] = {};
    const WPARAM n = WPARAM(edit.GetText(szText, sizeof szText));
    // Equal start and end give a caret without a selection, so the next key adds to the text
    // instead of replacing it.
    if (const HWND hEdit = edit.GetEditWindow()) SendMessage(hEdit, EM_SETSEL, n, LPARAM(n));
}

}  // namespace

std::string CUIChatMacro::FileName(const char* pszCharacter, const char* pszServer)
{
    char sz[300];
    std::snprintf(sz, sizeof sz, "ChatMacro_%s(%s).txt", pszCharacter ? pszCharacter : "", pszServer ? pszServer : "");
    // The bytewise scan cannot damage a Korean character: none of the nine forbidden characters is
    // a possible second byte in code page 949.
    for (char* p = sz; *p; ++p)
        if (std::strchr("\\/:*?\"<>|", *p)) *p = 'X';
    return sz;
}

CUIChatMacro::CUIChatMacro()
{
    g_pUIChatMacro = this;
    // Both names are copied now and used again in the destructor, so the lines go back to the file
    // they came from even if the player object or the server choice has changed by then.
    if (g_pMyPlayer) CopyCp949Text(m_szCharacter, sizeof m_szCharacter, g_pMyPlayer->m_szName);
    CopyCp949Text(m_szServer, sizeof m_szServer, GetSelectedServerName());
    // The shortcuts are the character's: without one there is no file to read or write.
    if (!m_szCharacter[0] || !ReadFile(FileName(m_szCharacter, m_szServer)))
        for (int i = 0; i < CHAT_MACRO_COUNT; ++i) CopyMacroText(m_aszTexts[i], s_apszDefaults[i]);
}

CUIChatMacro::~CUIChatMacro()
{
    if (m_szCharacter[0]) WriteFile(FileName(m_szCharacter, m_szServer));
    // Cleared only while it still points here, so a newer window that has registered itself is not
    // lost.
    if (g_pUIChatMacro == this) g_pUIChatMacro = nullptr;
}

int CUIChatMacro::ReadFile(const std::string& path)
{
    FILE* f = OpenGameFile(path, "rb");
    // Returns before any text is touched; the constructor takes the 0 as its sign to fill in the
    // defaults.
    if (!f) return 0;
    // A line runs to its newline, which alone is removed; the text keeps at most 60 bytes. Missing
    // lines leave empty shortcuts.
    for (auto& szText : m_aszTexts) szText[0] = 0;
    for (auto& szText : m_aszTexts) {
        std::string line;
        int c = 0;
        while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(char(c));
        CopyMacroText(szText, line.c_str());
        // Tested after the copy, so a last line without a newline is still kept.
        if (c == EOF) break;
    }
    std::fclose(f);
    return 1;
}

int CUIChatMacro::WriteFile(const std::string& path) const
{
    FILE* f = OpenGameFile(path, "wb");
    if (!f) return 0;
    // Empty shortcuts are written too, as bare newlines: a line's position in the file is its
    // shortcut index.
    for (const auto& szText : m_aszTexts) std::fprintf(f, "%s\n", szText);
    std::fclose(f);
    return 1;
}

void CUIChatMacro::OnCreate()
{
    const CUIMesh* pShapes = g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
    const auto make = [&](CUIButton& button, const char* pszTitle, int nShape, DWORD dwStyle, int x, int y, int w, int h) {
        const RECT rc = {x, y, w, h};
        button.CreateFromShape(pszTitle, pShapes, nShape, dwStyle, &rc, this);
    };
    make(m_SaveButton, "\xC0\xFA\xC0\xE5", SAVE_SHAPE, COMMAND_STYLE, 220, 105, 81, 28);  // 저장
    make(m_CancelButton, "\xC3\xEB\xBC\xD2", SAVE_SHAPE, COMMAND_STYLE, 304, 105, 81, 28);  // 취소
    MakeGuildEdit(m_Edit, *this, 32, 69, 360, 25, ES_AUTOHSCROLL, CHAT_MACRO_TEXT_LIMIT);
    m_Edit.m_bDraw = 1;
    // Buttons are 36 wide at steps of 40: the first starts at x = 12, the last at 12 + 40 * 7 =
    // 292.
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) make(m_aShortcuts[i], "", FIRST_SHORTCUT_SHAPE + i, UIS_VISIBLE, 12 + 40 * i, 28, 36, 39);
    Show(false);
}

void CUIChatMacro::SendMacro(int nIndex)
{
    // No time interval is checked here and m_dwLastSendTime is not touched, so a caller that needs
    // spacing between lines must keep it itself.
    if (nIndex < 0 || nIndex >= CHAT_MACRO_COUNT || !g_pMyPlayer) return;
    const char* pszText = m_aszTexts[nIndex];
    if (!*pszText) return;  // an empty line is never said
    g_pMyPlayer->SetSpeech(pszText, 0xFFFFFF);
    SendChatMsg(pszText);
    const char* pszSpeaker = g_pMyPlayer->m_pUserMob ? g_pMyPlayer->m_pUserMob->m_szName : g_pMyPlayer->m_szName;
    if (g_pUIWndMng) g_pUIWndMng->m_SysChat.AddSpeechLine(pszSpeaker, pszText);
}

// Decides whether the shortcut may be typed into. The slogan activates the field for the guild
// master; for an ordinary member the keyboard goes to the main window, and outside a guild the
// focus stays where it is.
void CUIChatMacro::FocusForShortcut(int nIndex)
{
    if (nIndex != CHAT_MACRO_SLOGAN || IsGuildMaster()) m_Edit.Activate();
    else if (IsInGuild()) FocusMain();
}

int CUIChatMacro::Select(int nIndex)
{
    if (nIndex < 0 || nIndex >= CHAT_MACRO_COUNT) return 0;
    FocusForShortcut(nIndex);
    // Text typed for the previous shortcut is given up from here on, so SaveCurrent has to run
    // before Select if it is to be kept.
    m_bModified = 0;
    m_nCurrent = nIndex;
    m_Edit.SetText(m_aszTexts[nIndex]);
    CaretToEnd(m_Edit);
    return 1;
}

void CUIChatMacro::Open(int nIndex)
{
    if (!Select(nIndex) || !g_pUIWndMng) return;
    g_pUIWndMng->m_pFocused = this;
    Show(true);
    g_pUIWndMng->BringToFront(this);
}

void CUIChatMacro::SaveCurrent()
{
    char szText[UI_TEXT_SIZE] = {};
    m_Edit.GetText(szText, sizeof szText);
    // For the slogan, text typed by anyone but the guild master is dropped. The master's text is
    // stored first and sent in its stored form, so the server gets the same cut text that is kept
    // here.
    if (m_nCurrent != CHAT_MACRO_SLOGAN) {
        CopyMacroText(m_aszTexts[m_nCurrent], szText);
    } else if (IsGuildMaster()) {
        CopyMacroText(m_aszTexts[m_nCurrent], szText);
        SendGuildSloganMsg(OwnGuild()->szName, m_aszTexts[m_nCurrent]);
    }
    m_bModified = 0;
}

void CUIChatMacro::SetSlogan(const char* pszSlogan) { CopyMacroText(m_aszTexts[CHAT_MACRO_SLOGAN], pszSlogan); }

namespace {

void AskSave()
{
    AskGuildQuestion("\xC3\xA4\xC6\xC3 \xB4\xDC\xC3\xE0\xC5\xB0 \xBC\xF6\xC1\xA4", "\xB4\xDC\xC3\xE0\xC5\xB0\xBF\xA1 \xBF\xAC\xB0\xE1\xB5\xC8 \xB3\xBB\xBF\xEB\xC0\xCC \xBA\xAF\xB0\xE6\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9. \xC0\xFA\xC0\xE5\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", MacroSaveYesCallback,  // 채팅 단축키 수정 / 단축키에 연결된 내용이 변경되었습니다. 저장하시겠습니까?
                     MacroSaveNoCallback);
}

}  // namespace

void CUIChatMacro::SwitchTo(int nIndex)
{
    // Choosing the current shortcut again does nothing, so its unsaved text stays in the field.
    if (nIndex == m_nCurrent || nIndex < 0 || nIndex >= CHAT_MACRO_COUNT) return;
    if (m_bModified) {
        // Remembered for FinishQuestion. With shortcut 2 changed and 5 chosen, m_nPending is 5
        // while the question is open, and either answer then selects 5.
        m_nPending = nIndex;
        AskSave();
        FocusMain();
    } else {
        Select(nIndex);
    }
}

void CUIChatMacro::Cancel()
{
    // No pending shortcut means that FinishQuestion closes the window. An unchanged text takes the
    // path of the "no" answer directly, without a question.
    m_nPending = -1;
    if (m_bModified) AskSave();
    else MacroSaveNoCallback();
}

void CUIChatMacro::FinishQuestion()
{
    if (m_nPending >= 0) {
        const int n = m_nPending;
        // Cleared before Select, so a later close is not mistaken for a switch.
        m_nPending = -1;
        Select(n);
        return;
    }
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    Show(false);
    FocusMain();
}

void CUIChatMacro::TrackModification()
{
    char szText[UI_TEXT_SIZE] = {};
    m_Edit.GetText(szText, sizeof szText);
    char szCut[CHAT_MACRO_TEXT_LIMIT + 1];
    // Cut the same way as the stored line, so that characters beyond the 60-byte limit do not
    // count as a change. The flag is only ever set here; typing the old text again does not clear
    // it.
    CopyMacroText(szCut, szText);
    if (std::strcmp(szCut, m_aszTexts[m_nCurrent])) m_bModified = 1;
}

void CUIChatMacro::OnLButtonDown(CUIWnd* pSender, int, int)
{
    if (pSender == &m_Edit) FocusForShortcut(m_nCurrent);
}

void CUIChatMacro::OnLButtonUp(CUIWnd* pSender, int, int)
{
    // A release counts only when the sender was pressed.
    if (!pSender || pSender->m_nPressed != 1) return;
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i)
        if (pSender == &m_aShortcuts[i]) SwitchTo(i);
    if (pSender == &m_SaveButton) {
        SaveCurrent();
        if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
        Show(false);
        FocusMain();
    } else if (pSender == &m_CancelButton) {
        Cancel();
    }
}

void CUIChatMacro::OnKeyDown(CUIWnd* pSender, int nVirtualKey)
{
    if (pSender != &m_Edit) return;
    if (nVirtualKey == VK_ESCAPE_KEY) {
        Cancel();
        return;
    }
    if (GetAsyncKeyState(VK_LCONTROL) & 0x8000) {
        // Keys 3 to 9 give indexes 0 to 6 ('5' - '3' = 2); key 0 stands for the slogan at index 7.
        // These combinations return before the text is compared.
        if (nVirtualKey >= '3' && nVirtualKey <= '9') {
            SwitchTo(nVirtualKey - '3');
            return;
        }
        if (nVirtualKey == '0') {
            SwitchTo(CHAT_MACRO_SLOGAN);
            return;
        }
    }
    TrackModification();
}

void MacroSaveYesCallback()
{
    if (!g_pUIChatMacro) return;
    // Must come before FinishQuestion, which may load another shortcut into the field and change
    // m_nCurrent.
    g_pUIChatMacro->SaveCurrent();
    if (g_pUIWndMng) {
        g_pUIWndMng->m_CommDlg.Show(false);
        g_pUIWndMng->ResetPointers();
    }
    g_pUIChatMacro->FinishQuestion();
}

void MacroSaveNoCallback()
{
    if (!g_pUIChatMacro) return;
    // The stored line was never altered, so clearing the flag is enough to discard the edit;
    // Select overwrites the field if another shortcut is pending.
    g_pUIChatMacro->m_bModified = 0;
    if (g_pUIWndMng) {
        g_pUIWndMng->m_CommDlg.Show(false);
        g_pUIWndMng->ResetPointers();
    }
    g_pUIChatMacro->FinishQuestion();
}
