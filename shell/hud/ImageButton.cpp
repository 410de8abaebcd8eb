/*
 * Runs an image button by polling: Render reads the mouse, updates the state flags and then draws
 * the picture for that state. Nothing happens between frames, so a button that is not rendered
 * notices no clicks. The scene sets the shown, disabled and held flags and resets the clicked one.
 */
#include "shell/hud/ImageButton.h"

#include "platform/window.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Mouse.h"

bool IsLeftButtonDown()
{
    // The high bit tells whether the button is down at this moment.
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void GetControlMousePosition(int* pnX, int* pnY)
{
    *pnX = *pnY = -1;
    if (g_pMouse) g_pMouse->GetPosition(pnX, pnY);
}

CImageButton::~CImageButton()
{
    for (IDirectDrawSurface7*& p : m_apImages)
        if (p) {
            p->Release();
            p = nullptr;
        }
}

void CImageButton::Create(const char* const* ppszImages, int nImageCount, int nId, int nX, int nY, int nWidth,
                          int nHeight, int bShow)
{
    m_nId = nId;
    m_rcScreen = {nX, nY, nX + nWidth, nY + nHeight};
    m_rcSource = {0, 0, nWidth, nHeight};
    m_bShow = bShow;
    // Clamped to the size of m_apImages, which the loop below fills.
    if (nImageCount < 0) nImageCount = 0;
    if (nImageCount > BUTTON_IMAGE_COUNT) nImageCount = BUTTON_IMAGE_COUNT;
    m_byImageCount = BYTE(nImageCount);
    if (!g_pGraphics || !ppszImages) return;
    for (int i = 0; i < nImageCount; ++i) {
        if (!ppszImages[i] || !ppszImages[i][0]) continue;
        int w = 0, h = 0;
        // A failed load may still have left a surface behind, which is released so that Render
        // sees no picture.
        if (!g_pGraphics->LoadImage(ppszImages[i], &m_apImages[i], &w, &h, 1, 1) && m_apImages[i]) {
            m_apImages[i]->Release();
            m_apImages[i] = nullptr;
        }
    }
}

void CImageButton::Render()
{
    int nX, nY;
    GetControlMousePosition(&nX, &nY);
    m_bHover = m_bShow && PointInHalfOpenRect(m_rcScreen, nX, nY);
    if (m_bShow && !m_bDisabled) {
        // Tests the button's level, not the moment it goes down: moving onto the control with the
        // button already pressed counts, and every such frame sets the clicked flag again.
        if (IsLeftButtonDown() && m_bHover) {
            if (!m_bHeld) m_bPressed = 1;
            m_bClicked = 1;
        } else if (!m_bHeld) {
            m_bPressed = 0;
        }
    }
    if (!m_bShow || !g_pGraphics) return;
    IDirectDrawSurface7* pImage;
    if (m_bDisabled) pImage = m_apImages[BUTTONIMAGE_DISABLED];
    else if (m_bPressed || m_bHeld) pImage = m_apImages[BUTTONIMAGE_PRESSED];
    else if (m_bHover) pImage = m_apImages[BUTTONIMAGE_HOVER];
    else pImage = m_apImages[BUTTONIMAGE_NORMAL];
    if (!pImage) return;
    RECT rcSource = m_rcSource;
    g_pGraphics->BltFast(m_rcScreen.left, m_rcScreen.top, pImage, &rcSource, 0);
}
