#pragma once
// The eight chat shortcuts of a character on a server: keys 3-9 and 0 say them, Left Ctrl with one
// of them opens it here for editing. Shortcuts 1-7 are the player's own lines, kept in
// "ChatMacro_<character>(<server>).txt"; shortcut 8 is the guild slogan, which only the master
// changes (the change goes to the server). A changed shortcut is kept only after the question.

#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIGameWnd.h"

#include <string>

constexpr int CHAT_MACRO_COUNT = 8;
constexpr int CHAT_MACRO_SLOGAN = 7;  // the eighth shortcut
constexpr int CHAT_MACRO_TEXT_LIMIT = 60;
constexpr DWORD CHAT_MACRO_INTERVAL = 2000;  // ms of frame time between two lines said

class CUIChatMacro : public CUIGameWnd {
public:
    // Takes the own name and the server's, reads the file (or the default lines) and becomes
    // g_pUIChatMacro.
    CUIChatMacro();
    // Writes the eight lines back.
    ~CUIChatMacro() override;

    void OnCreate() override;
    void OnLButtonDown(CUIWnd* pSender, int x, int y) override;
    void OnLButtonUp(CUIWnd* pSender, int x, int y) override;
    void OnKeyDown(CUIWnd* pSender, int nVirtualKey) override;

    // Says shortcut n: the speech balloon, the chat request and the log line. Nothing for an empty
    // shortcut.
    void SendMacro(int nIndex);
    // Left Ctrl with a number key: the shortcut selected, the window shown in front.
    void Open(int nIndex);
    // 0 for an index outside 0-7.
    int Select(int nIndex);
    void SaveCurrent();
    // Another shortcut chosen: asks first when the current one was changed.
    void SwitchTo(int nIndex);
    // The slogan received from the server.
    void SetSlogan(const char* pszSlogan);
    // Closing without saving: asks first when the current one was changed.
    void Cancel();
    // After the question (or without one): the pending shortcut, else the window closed.
    void FinishQuestion();

    // The file's name for a character and a server (the nine characters a file name cannot hold
    // become 'X'); reading and writing of its eight lines.
    static std::string FileName(const char* pszCharacter, const char* pszServer);
    int ReadFile(const std::string& path);
    int WriteFile(const std::string& path) const;

    char m_szCharacter[64] = {};
    char m_szServer[64] = {};
    char m_aszTexts[CHAT_MACRO_COUNT][CHAT_MACRO_TEXT_LIMIT + 1] = {};
    int32_t m_nPending = -1;
    int32_t m_nCurrent = 0;
    int32_t m_bModified = 0;
    CUIEdit m_Edit;
    CUIButton m_aShortcuts[CHAT_MACRO_COUNT];
    CUIButton m_SaveButton, m_CancelButton;
    DWORD m_dwLastSendTime = 0;

private:
    void FocusForShortcut(int nIndex);
    void TrackModification();
};

extern CUIChatMacro* g_pUIChatMacro;

void MacroSaveYesCallback();
void MacroSaveNoCallback();
