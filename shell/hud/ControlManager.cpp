/*
 * Owns the buttons, the edit boxes and the chat history, and hands out raw pointers to them by id.
 * A scene adds controls, calls Render each frame, which also refreshes the buttons' mouse state,
 * and then asks which button was clicked. The two maps have separate locks, and several methods
 * take a lock their caller already holds, so the locks must allow re-entry by the same thread.
 */
#include "shell/hud/ControlManager.h"

CControlManager* g_pControlManager = nullptr;

CControlManager::CControlManager() : m_pChatHistory(new CChatHistory) {}

CControlManager::~CControlManager()
{
    for (auto& [id, pButton] : m_buttons) delete pButton;
    m_buttons.clear();
    // Cleared before the boxes go, so their windows' last messages find no box.
    std::map<int, CEditBox*> edits;
    edits.swap(m_edits);
    for (auto& [id, pEdit] : edits) delete pEdit;
    delete m_pChatHistory;
    m_pChatHistory = nullptr;
}

int CControlManager::AddButton(const char* const* ppszImages, int nImageCount, int nId, int nX, int nY, int nWidth,
                               int nHeight, int bShow)
{
    auto* pButton = new CImageButton;
    pButton->Create(ppszImages, nImageCount, nId, nX, nY, nWidth, nHeight, bShow);
    CAutoLock lock(m_ButtonLock);
    CImageButton*& slot = m_buttons[nId];
    delete slot;
    slot = pButton;
    return 1;
}

int CControlManager::AddEdit(int nId, WORD wBufferSize, int nMaxLength, int nX, int nY, int nWidth, int nHeight,
                             int nTextX, int nTextY, int bShow)
{
    auto* pEdit = new CEditBox;
    // m_hWnd has to be set before this, because Create refuses a null parent.
    if (!pEdit->Create(m_hInstance, m_hWnd, nId, wBufferSize, nMaxLength, nX, nY, nWidth, nHeight, nTextX, nTextY,
                       bShow)) {
        delete pEdit;
        return 0;
    }
    // The old box goes once the new one exists, so a failed Create leaves the old one in place.
    RemoveEdit(nId);
    CAutoLock lock(m_EditLock);
    m_edits[nId] = pEdit;
    return 1;
}

void CControlManager::RemoveButton(int nId)
{
    CAutoLock lock(m_ButtonLock);
    auto it = m_buttons.find(nId);
    if (it == m_buttons.end()) return;
    delete it->second;
    m_buttons.erase(it);
}

void CControlManager::RemoveEdit(int nId)
{
    CAutoLock lock(m_EditLock);
    auto it = m_edits.find(nId);
    if (it == m_edits.end()) return;
    CEditBox* pEdit = it->second;
    // Unregistered before the delete, so a lookup by window during the teardown no longer finds
    // the box.
    m_edits.erase(it);
    delete pEdit;
}

CEditBox* CControlManager::FindEdit(int nId)
{
    // The lock ends with the return, so the pointer is good until the box is removed or replaced.
    CAutoLock lock(m_EditLock);
    auto it = m_edits.find(nId);
    return it == m_edits.end() ? nullptr : it->second;
}

CEditBox* CControlManager::FindEditByWindow(HWND hWnd)
{
    if (!hWnd) return nullptr;
    CAutoLock lock(m_EditLock);
    for (auto& [id, pEdit] : m_edits)
        if (pEdit->m_hEdit == hWnd) return pEdit;
    return nullptr;
}

CImageButton* CControlManager::FindButton(int nId)
{
    CAutoLock lock(m_ButtonLock);
    auto it = m_buttons.find(nId);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CControlManager::SetButtonState(int nId, int bShow, int bHeld)
{
    CAutoLock lock(m_ButtonLock);
    if (CImageButton* p = FindButton(nId)) {
        p->m_bShow = bShow;
        p->m_bHeld = bHeld;
    }
}

void CControlManager::SetButtonDisabled(int nId, int bDisabled)
{
    CAutoLock lock(m_ButtonLock);
    if (CImageButton* p = FindButton(nId)) p->m_bDisabled = bDisabled;
}

void CControlManager::SetButtonClicked(int nId, int nValue)
{
    CAutoLock lock(m_ButtonLock);
    if (CImageButton* p = FindButton(nId)) {
        p->m_bHover = 0;
        // The button's own Render sets this flag but does not reset it; until 0 is stored here,
        // GetClickedButton goes on reporting the button.
        p->m_bClicked = nValue;
    }
}

int CControlManager::GetClickedButton()
{
    CAutoLock lock(m_ButtonLock);
    for (auto& [id, p] : m_buttons)
        if (p->m_bClicked == 1) return id;
    return -1;
}

int CControlManager::GetHoveredButton()
{
    CAutoLock lock(m_ButtonLock);
    for (auto& [id, p] : m_buttons)
        if (p->m_bHover && !p->m_bDisabled) return id;
    return -1;
}

void CControlManager::RenderButtons()
{
    CAutoLock lock(m_ButtonLock);
    int nDrawn = 0;
    for (auto& [id, p] : m_buttons) {
        // Hidden buttons count too. Those past the limit in id order also miss the mouse update
        // that Render does.
        if (nDrawn++ >= CONTROL_RENDER_BUTTON_MAX) break;
        p->Render();
    }
}

void CControlManager::RenderEdits()
{
    // Held while a box may call SetFocus; the messages that sends reach EditSubclassProc, whose
    // lookup takes this lock again.
    CAutoLock lock(m_EditLock);
    for (auto& [id, p] : m_edits) p->Render();
}

void CControlManager::Render()
{
    RenderButtons();
    RenderEdits();
}
