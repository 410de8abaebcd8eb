/*
 * Draws the button from its pressed and hovered state and, in the same pass, decides whether its
 * sound is due: a frame at rest arms the sound, and the first active frame plays and disarms it.
 */
#include "ui/UIButton.h"

#include "shell/audio/SoundManager.h"
#include "ui/UIWndMng.h"

void CUIButton::RenderButtonFrame(int nFrame)
{
    if (nFrame == 0) {
        m_Mesh.Render(m_rcAbsolute.left, m_rcAbsolute.top);
    } else if (m_dwStyle & UIS_FRAMES_STACKED) {
        // The stacked style passes the frame number as the row, the other as the column.
        RenderFrame(0, 0, nFrame);
    } else {
        RenderFrame(0, nFrame, 0);
    }
}

void CUIButton::PlayOnce(bool bEffect)
{
    if (!m_bSoundArmed) return;
    if (g_pSoundManager) {
        if (bEffect)
            g_pSoundManager->PlayEffect(UI_BUTTON_SOUND);
        else
            g_pSoundManager->PlayReserved(UI_BUTTON_SOUND);
    }
    // Disarmed even without a sound manager.
    m_bSoundArmed = 0;
}

void CUIButton::Render()
{
    if (m_dwStyle & UIS_PRESS_OFFSET) {
        if (m_nPressed == 1) {
            m_Mesh.Render(m_rcAbsolute.left + m_nPressOffsetX, m_rcAbsolute.top + m_nPressOffsetY);
            PlayOnce(true);
        } else {
            m_Mesh.Render(m_rcAbsolute.left, m_rcAbsolute.top);
            m_bSoundArmed = 1;
        }
    } else {
        const bool bHovered = g_pUIWndMng && g_pUIWndMng->m_pHovered == this;
        if (m_nPressed == 1 || bHovered) {
            // Pressed wins over hovered.
            RenderButtonFrame(m_nPressed == 1 ? 2 : 1);
            if (bHovered)
                PlayOnce(false);
            else
                m_bSoundArmed = 1;
        } else {
            RenderButtonFrame(0);
            m_bSoundArmed = 1;
        }
    }
    RenderTitle();
}
