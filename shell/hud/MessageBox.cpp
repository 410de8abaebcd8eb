/*
 * Runs one centred dialog with up to two buttons, each carrying the result id that a click
 * returns. The constructor loads the pictures and lays out the frame from their sizes; Show then
 * fills in the texts and places the buttons inside that frame. Mouse moves and presses give
 * highlight and sound, while the release decides the answer and closes the box. Render draws the
 * pictures first and the text over them.
 */
#include "shell/hud/MessageBox.h"

#include "platform/gdi.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/config.h"
#include "shell/gfx/Graphics.h"
#include "world/items/ItemTable.h"

#include <cstring>
#include <vector>

CMessageBox* g_pMessageBox = nullptr;

// The order matters: button kind k has its normal picture at 2k and its hovered one at 2k + 1, and
// AddButton and Render compute these indexes.
const char* const g_apszMessageBoxImages[MSGBOX_IMAGE_COUNT] = {
    "Interface\\MD_Yes.dat", "Interface\\MD_YesUp.dat", "Interface\\MD_Ok.dat",      "Interface\\MD_OkUp.dat",
    "Interface\\MD_No.dat",  "Interface\\MD_NoUp.dat",  "Interface\\MainDialog.dat",
};

namespace {

constexpr int SCREEN_CENTRE_X = 512;
constexpr int SCREEN_CENTRE_Y = 384;
constexpr int BUTTON_SIDE_MARGIN = 15;
constexpr int BUTTON_BOTTOM_MARGIN = 5;
constexpr COLORREF MSGBOX_TEXT_COLOR = 0xFFFFFF;
// DT_VCENTER works only together with DT_SINGLELINE, which is why Render splits the text into
// lines itself.
constexpr UINT MSGBOX_LINE_FORMAT = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

void CopyCut(char (&szOut)[MSGBOX_TEXT_SIZE], const char* pszText)
{
    // A null text becomes an empty string; a longer one is cut to leave room for the terminator.
    const size_t n = pszText ? strnlen(pszText, MSGBOX_TEXT_SIZE - 1) : 0;
    if (n) std::memcpy(szOut, pszText, n);
    szOut[n] = 0;
}

void PlayEffect(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

}  // namespace

CMessageBox::CMessageBox()
{
    for (int i = 0; i < MSGBOX_IMAGE_COUNT; ++i) {
        if (!g_pGraphics) break;
        int w = 0, h = 0;
        if (g_pGraphics->LoadImage(g_apszMessageBoxImages[i], &m_apImages[i], &w, &h, 1, 1)) {
            m_aImageSizes[i] = {w, h};
        } else if (m_apImages[i]) {
            m_apImages[i]->Release();
            m_apImages[i] = nullptr;
        }
    }
    // Follows the loading because the frame's place depends on its picture's size.
    LayOut();
}

CMessageBox::~CMessageBox()
{
    Reset();
    for (IDirectDrawSurface7*& p : m_apImages)
        if (p) {
            p->Release();
            p = nullptr;
        }
}

void CMessageBox::LayOut()
{
    const int w = m_aImageSizes[MSGBOXIMAGE_FRAME].nWidth;
    const int h = m_aImageSizes[MSGBOXIMAGE_FRAME].nHeight;
    // A frame of 300 by 120 gets left 512 - 150 = 362 and top 384 - 60 = 324, so it ends at 662
    // and 444. The text and title areas are fixed offsets from that corner and do not scale with
    // the picture.
    m_rcFrame.left = SCREEN_CENTRE_X - w / 2;
    m_rcFrame.top = SCREEN_CENTRE_Y - h / 2;
    m_rcFrame.right = m_rcFrame.left + w;
    m_rcFrame.bottom = m_rcFrame.top + h;
    m_rcText = {m_rcFrame.left + 10, m_rcFrame.top + 27, m_rcFrame.left + 288, m_rcFrame.top + 70};
    m_rcTitle = {m_rcFrame.left + 4, m_rcFrame.top + 3, m_rcFrame.left + 294, m_rcFrame.top + 22};
}

void CMessageBox::AddButton(int nImagePair, BYTE byResultId)
{
    if (m_nButtonCount >= MSGBOX_MAX_BUTTONS) return;
    // The normal picture gives the size; the hovered one is drawn at the same corner.
    const MessageBoxImageSize& size = m_aImageSizes[nImagePair * 2];
    MessageBoxButton& b = m_aButtons[m_nButtonCount++];
    b = {};
    b.nImagePair = nImagePair;
    b.byResultId = byResultId;
    // In a frame from 362 to 662 with pictures 60 wide, Yes spans 377 to 437, OK 482 to 542 and No
    // 587 to 647.
    switch (nImagePair) {
    case MSGBOXBUTTON_YES:
        b.rc.left = m_rcFrame.left + BUTTON_SIDE_MARGIN;
        b.rc.right = b.rc.left + size.nWidth;
        break;
    case MSGBOXBUTTON_OK:
        b.rc.left = (m_rcFrame.left + m_rcFrame.right) / 2 - size.nWidth / 2;
        b.rc.right = b.rc.left + size.nWidth;
        break;
    default:
        b.rc.right = m_rcFrame.right - BUTTON_SIDE_MARGIN;
        b.rc.left = b.rc.right - size.nWidth;
        break;
    }
    b.rc.bottom = m_rcFrame.bottom - BUTTON_BOTTOM_MARGIN;
    b.rc.top = b.rc.bottom - size.nHeight;
}

void CMessageBox::FreeButtons()
{
    m_nButtonCount = 0;
    for (MessageBoxButton& b : m_aButtons) b = {};
}

void CMessageBox::Show(int nType, const char* pszTitle, const char* pszText, BYTE byResultId1, BYTE byResultId2)
{
    // Drops the previous box's buttons, since AddButton appends to whatever is there.
    Close();
    CopyCut(m_szTitle, pszTitle);
    CopyCut(m_szText, pszText);
    // Any other type gets no buttons: Render then draws nothing, and a release inside the frame
    // closes the box.
    if (nType == MSGBOX_OK) {
        AddButton(MSGBOXBUTTON_OK, byResultId1);
    } else if (nType == MSGBOX_YESNO) {
        AddButton(MSGBOXBUTTON_YES, byResultId1);
        AddButton(MSGBOXBUTTON_NO, byResultId2);
    }
    m_bVisible = 1;
    if (g_pConfig) g_pConfig->ClearNotice();
}

int CMessageBox::Close()
{
    // Read before FreeButtons clears it. The first button's id is the result, so closing a Yes/No
    // box this way returns the Yes id; 0 means there were no buttons.
    const int nResult = m_nButtonCount > 0 ? m_aButtons[0].byResultId : 0;
    m_bVisible = 0;
    FreeButtons();
    return nResult;
}

void CMessageBox::OnMouseMove(int nX, int nY)
{
    if (!m_bVisible) return;
    for (int i = 0; i < m_nButtonCount; ++i) {
        MessageBoxButton& b = m_aButtons[i];
        const bool bOn = PointStrictlyInside(b.rc, nX, nY);
        // The old flag still holds the previous move's state here, so the sound plays on entering
        // a button and not on every move over it.
        if (bOn && !b.bHover) PlayEffect(MSGBOX_SOUND_HOVER);
        b.bHover = bOn;
    }
}

int CMessageBox::OnLButtonDown(int nX, int nY)
{
    if (!m_bVisible) return 0;
    for (int i = 0; i < m_nButtonCount; ++i) {
        MessageBoxButton& b = m_aButtons[i];
        if (!PointStrictlyInside(b.rc, nX, nY)) continue;
        b.bHover = 1;
        PlayEffect(MSGBOX_SOUND_CLICK);
    }
    // A press gives feedback but no answer; OnLButtonUp returns the id.
    return 0;
}

int CMessageBox::OnLButtonUp(int nX, int nY)
{
    if (!m_bVisible) return 0;
    if (m_nButtonCount == 0) {
        if (PointStrictlyInside(m_rcFrame, nX, nY)) Close();
        return 0;
    }
    for (int i = 0; i < m_nButtonCount; ++i) {
        MessageBoxButton& b = m_aButtons[i];
        if (b.bHover == 1) b.bHover = 0;
        if (PointStrictlyInside(b.rc, nX, nY)) {
            // Copied because Close clears the array that b refers to. Only the place of the
            // release counts, not where the press began, and an id of 0 would look the same as no
            // answer.
            const int nResult = b.byResultId;
            Close();
            return nResult;
        }
    }
    return 0;
}

void CMessageBox::Render()
{
    if (!m_bVisible || m_nButtonCount == 0 || !g_pGraphics) return;
    CGraphics& g = *g_pGraphics;
    auto copy = [&](int nImage, int nX, int nY, int bKeyed) {
        if (!m_apImages[nImage]) return;
        RECT rc{0, 0, m_aImageSizes[nImage].nWidth, m_aImageSizes[nImage].nHeight};
        g.BltFast(nX, nY, m_apImages[nImage], &rc, bKeyed);
    };
    // The frame is copied with the keyed flag set, the buttons without it.
    copy(MSGBOXIMAGE_FRAME, m_rcFrame.left, m_rcFrame.top, 1);
    for (int i = 0; i < m_nButtonCount; ++i) {
        const MessageBoxButton& b = m_aButtons[i];
        copy(b.nImagePair * 2 + (b.bHover ? 1 : 0), b.rc.left, b.rc.top, 0);
    }

    HDC hDC = nullptr;
    // DirectDraw keeps a surface locked while its device context is out, so the pictures have to
    // be copied before this and the context released at the end.
    if (!g.GetBackBufferDC(&hDC) || !hDC) return;
    SetBkMode(hDC, TRANSPARENT);
    if (g_pItemTable)
        if (HFONT hFont = static_cast<HFONT>(g_pItemTable->GetLabelFont())) SelectObject(hDC, hFont);
    SetTextColor(hDC, MSGBOX_TEXT_COLOR);
    RECT rcTitle = m_rcTitle;
    DrawTextA(hDC, m_szTitle, -1, &rcTitle, MSGBOX_LINE_FORMAT);

    // The text's lines, cut at CR-LF, each centred in its own band of the text area.
    std::vector<std::pair<const char*, int>> lines;
    const char* p = m_szText;
    for (const char* q; (q = std::strstr(p, "\r\n")) != nullptr; p = q + 2) lines.emplace_back(p, int(q - p));
    // Adds the rest after the last CR-LF, even if empty, so there is at least one line and the
    // division below cannot be by zero.
    lines.emplace_back(p, int(std::strlen(p)));
    // The area is 43 pixels high, so two lines get bands of 21 and the spare pixel stays unused at
    // the bottom.
    const int nBand = (m_rcText.bottom - m_rcText.top) / int(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        RECT rc{m_rcText.left, m_rcText.top + nBand * int(k), m_rcText.right, m_rcText.top + nBand * int(k + 1)};
        // The explicit length is needed because a line inside the text ends at CR-LF, not at a
        // NUL.
        DrawTextA(hDC, lines[k].first, lines[k].second, &rc, MSGBOX_LINE_FORMAT);
    }
    g.ReleaseBackBufferDC(&hDC);
}

void CMessageBox::Reset()
{
    m_bVisible = 0;
    m_szTitle[0] = 0;
    m_szText[0] = 0;
    // AddButton places buttons from this rectangle and LayOut is what fills it. The pictures and
    // their sizes are kept.
    m_rcFrame = {};
    FreeButtons();
}
