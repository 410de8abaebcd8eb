#pragma once
// An image button of the pre-game scenes: four state pictures (normal, hovered, pressed,
// disabled) copied at a fixed screen place; the press is latched in the clicked flag until the
// scene reads and clears it.

#include "platform/ddraw.h"
#include "platform/wintypes.h"

enum BUTTONIMAGE { BUTTONIMAGE_NORMAL = 0, BUTTONIMAGE_HOVER, BUTTONIMAGE_PRESSED, BUTTONIMAGE_DISABLED };
constexpr int BUTTON_IMAGE_COUNT = 4;

class CImageButton {
public:
    CImageButton() = default;
    ~CImageButton();
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;

    // Loads the pictures (empty or missing names leave that state without one) and sets the
    // rectangles.
    void Create(const char* const* ppszImages, int nImageCount, int nId, int nX, int nY, int nWidth, int nHeight,
                int bShow);
    // Updates hovered, pressed and clicked from the mouse, then draws the state's picture.
    void Render();

    int m_nId = 0;
    RECT m_rcScreen{};
    RECT m_rcSource{};
    int m_bShow = 0;
    int m_bDisabled = 0;
    int m_bHover = 0;
    int m_bPressed = 0;
    int m_bHeld = 0;
    BYTE m_byImageCount = 0;
    int m_bClicked = 0;
    IDirectDrawSurface7* m_apImages[BUTTON_IMAGE_COUNT] = {};
};

// Whether (x, y) lies in the rectangle, right and bottom edges excluded.
inline bool PointInHalfOpenRect(const RECT& rc, int nX, int nY)
{
    return nX >= rc.left && nX < rc.right && nY >= rc.top && nY < rc.bottom;
}
// The left button and the cursor position as the controls read them each frame.
bool IsLeftButtonDown();
void GetControlMousePosition(int* pnX, int* pnY);
