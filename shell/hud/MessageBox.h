#pragma once
// The client's one modal message box: a frame centred on the screen with a title, one or more
// centred text lines and none, one (OK) or two (Yes, No) image buttons, each carrying the result
// id its caller chose. While it is visible the scenes hand it the mouse and Enter first; Enter
// stands for the first button.

#include "platform/ddraw.h"
#include "platform/wintypes.h"

constexpr int MSGBOX_TEXT_SIZE = 1024;
constexpr int MSGBOX_IMAGE_COUNT = 7;
constexpr int MSGBOX_MAX_BUTTONS = 2;

enum MSGBOXTYPE { MSGBOX_NONE = 0, MSGBOX_OK = 1, MSGBOX_YESNO = 2 };
// A button's image pair, which also fixes its place: left, centre, right.
enum MSGBOXBUTTON { MSGBOXBUTTON_YES = 0, MSGBOXBUTTON_OK = 1, MSGBOXBUTTON_NO = 2 };
enum MSGBOXIMAGE {
    MSGBOXIMAGE_YES = 0,
    MSGBOXIMAGE_YES_UP,
    MSGBOXIMAGE_OK,
    MSGBOXIMAGE_OK_UP,
    MSGBOXIMAGE_NO,
    MSGBOXIMAGE_NO_UP,
    MSGBOXIMAGE_FRAME,
};
extern const char* const g_apszMessageBoxImages[MSGBOX_IMAGE_COUNT];

constexpr int MSGBOX_SOUND_HOVER = 6;
constexpr int MSGBOX_SOUND_CLICK = 7;

struct MessageBoxButton {
    RECT rc;
    int nImagePair;  // MSGBOXBUTTON
    int bHover;      // the mouse is over it or it is pressed
    BYTE byResultId;
};

struct MessageBoxImageSize {
    int nWidth;
    int nHeight;
};

class CMessageBox {
public:
    // Loads the seven pictures and lays out the frame from the frame picture's size; hidden.
    CMessageBox();
    ~CMessageBox();
    CMessageBox(const CMessageBox&) = delete;
    CMessageBox& operator=(const CMessageBox&) = delete;

    // Type 0 no buttons, 1 OK (id 1), 2 Yes (id 1) and No (id 2). Replaces a box being shown
    // (whose result is never delivered); texts are cut at 1023 bytes; clears the notice text.
    void Show(int nType, const char* pszTitle, const char* pszText, BYTE byResultId1 = 0, BYTE byResultId2 = 0);
    // Hides the box; the first button's result id, 0 without buttons.
    int Close();
    void OnMouseMove(int nX, int nY);
    int OnLButtonDown(int nX, int nY);
    // The result id of the button released on (the box closes); 0 otherwise.
    int OnLButtonUp(int nX, int nY);
    void Render();
    void Reset();

    int IsVisible() const { return m_bVisible; }

    int m_bVisible = 0;
    int m_nButtonCount = 0;
    RECT m_rcFrame{};
    RECT m_rcText{};
    RECT m_rcTitle{};
    char m_szText[MSGBOX_TEXT_SIZE] = {};
    char m_szTitle[MSGBOX_TEXT_SIZE] = {};
    MessageBoxButton m_aButtons[MSGBOX_MAX_BUTTONS] = {};
    MessageBoxImageSize m_aImageSizes[MSGBOX_IMAGE_COUNT] = {};
    IDirectDrawSurface7* m_apImages[MSGBOX_IMAGE_COUNT] = {};

private:
    void LayOut();
    void AddButton(int nImagePair, BYTE byResultId);
    void FreeButtons();
};

// Strictly inside: edges do not count.
inline bool PointStrictlyInside(const RECT& rc, int nX, int nY)
{
    return rc.left < nX && nX < rc.right && rc.top < nY && nY < rc.bottom;
}

extern CMessageBox* g_pMessageBox;
