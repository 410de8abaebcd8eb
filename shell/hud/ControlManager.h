#pragma once
// The controls of the log-in and character-select scenes, addressed by ids the scenes choose:
// image buttons and hidden-window edit boxes, each kind in its own locked map, and the chat
// history that serves an edit box's chat mode.

#include "platform/sync.h"
#include "platform/wintypes.h"
#include "shell/hud/ChatHistory.h"
#include "shell/hud/EditBox.h"
#include "shell/hud/ImageButton.h"

#include <map>

constexpr int CONTROL_RENDER_BUTTON_MAX = 21;  // buttons drawn per frame

class CControlManager {
public:
    CControlManager();
    ~CControlManager();
    CControlManager(const CControlManager&) = delete;
    CControlManager& operator=(const CControlManager&) = delete;

    // A button of up to four pictures (normal, hovered, pressed, disabled); an id in use is
    // replaced. 1.
    int AddButton(const char* const* ppszImages, int nImageCount, int nId, int nX, int nY, int nWidth, int nHeight,
                  int bShow);
    // An edit box; its id is also its mode (0 chat, 1 text, 2 password). 0 when its window can't
    // be made (nothing is registered); an id in use is replaced.
    int AddEdit(int nId, WORD wBufferSize, int nMaxLength, int nX, int nY, int nWidth, int nHeight, int nTextX,
                int nTextY, int bShow);
    void RemoveButton(int nId);
    void RemoveEdit(int nId);
    CEditBox* FindEdit(int nId);
    CEditBox* FindEditByWindow(HWND hWnd);
    CImageButton* FindButton(int nId);

    void SetButtonState(int nId, int bShow, int bHeld);
    void SetButtonDisabled(int nId, int bDisabled);
    void SetButtonClicked(int nId, int nValue);
    // The first button in rising id order whose clicked flag is set; -1 when none.
    int GetClickedButton();
    // The first hovered button that is not disabled; -1 when none.
    int GetHoveredButton();

    void RenderButtons();
    void RenderEdits();
    void Render();

    void* m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    CChatHistory* m_pChatHistory = nullptr;
    CCriticalSection m_EditLock;
    std::map<int, CEditBox*> m_edits;
    CCriticalSection m_ButtonLock;
    std::map<int, CImageButton*> m_buttons;
};

extern CControlManager* g_pControlManager;
