#pragma once
// The base of every in-game window and of every control inside one. A window is a shape set
// placed at a screen rectangle, with a title, style bits, a parent and its children in z-order.
// The UI root owns the top-level windows as members and delivers every input event to the owner
// (the top-level ancestor) of the window concerned, with that window as the sender, so a window
// handles all its controls' clicks in its own operations. Mouse coordinates are screen pixels.

#include "platform/gdi.h"
#include "platform/wintypes.h"
#include "ui/UIMesh.h"

#include <cstdarg>
#include <list>

constexpr int UI_TITLE_SIZE = 260;
constexpr int UI_TEXT_SIZE = 260;  // formatted texts are cut to 259 bytes
constexpr int UI_SCREEN_WIDTH = 1024;
constexpr int UI_SCREEN_HEIGHT = 768;

enum UIWndStyle : DWORD {
    UIS_UNLINKED = 0x1,      // in no list: never drawn, hit-tested or brought to front by the root
    UIS_VISIBLE = 0x2,
    UIS_DRAGGABLE = 0x4,     // by its hit rectangle
    UIS_DRAG_VERTICAL = 0x8,
    UIS_DRAG_HORIZONTAL = 0x10,
    UIS_TITLE = 0x20,        // title centred in the hit rectangle, white, UI font 0
    UIS_PRESS_OFFSET = 0x40, // drawn shifted by the press offset while pressed
    UIS_TOGGLE = 0x80,       // a left press flips the pressed state
    UIS_KEEP_PRESSED = 0x100,
    UIS_TOOLTIP = 0x400,     // the title as a tooltip while hovered
    UIS_FRAMES_STACKED = 0x800,
    UIS_MOUSE_TRANSPARENT = 0x2000,
    UIS_CHATLOG = 0x4000,
};

// DrawText format of titles: centred, vertically centred, one line.
constexpr UINT UI_TITLE_FORMAT = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Creation rectangles are RECTs read as (x, y, frame width, frame height): x and y the offset from
// the parent's absolute top-left corner, or from the screen origin for a top-level window.

class CUIWnd {
public:
    CUIWnd();
    CUIWnd(const CUIWnd&) = delete;
    CUIWnd& operator=(const CUIWnd&) = delete;

    virtual ~CUIWnd();
    virtual void OnCreate() {}
    virtual void SaveLayout(const char* pszSection);
    virtual void LoadLayout(const char* pszSection);
    virtual int CreateFromShape(const char* pszTitle, const CUIMesh* pSource, int nShape, DWORD dwStyle,
                                const RECT* pRect, CUIWnd* pParent);
    virtual int Create(const char* pszTitle, const char* pszFile, DWORD dwStyle, const RECT* pRect, CUIWnd* pParent);
    virtual int CreateFromImage(const char* pszTitle, const char* pszFile, DWORD dwStyle, const RECT* pRect,
                                CUIWnd* pParent);
    virtual void Release() {}
    virtual CUIWnd* GetOwner();
    virtual void SetTitle(const char* pszText);
    virtual void MoveTo(int x, int y, int bRelative);
    virtual void CenterOn(const CUIWnd* pOther);
    virtual void Center();
    virtual void SetBounds(int x, int y, int nWidth, int nHeight);
    virtual void DrawTextRect(HDC hDC, RECT* pRect, UINT uFormat, const char* pszFormat, ...)
        __attribute__((format(printf, 5, 6)));
    virtual void DrawTextXY(HDC hDC, int x, int y, int nWidth, int nHeight, UINT uFormat, const char* pszFormat, ...)
        __attribute__((format(printf, 8, 9)));
    virtual void TextOutF(HDC hDC, int x, int y, const char* pszFormat, ...) __attribute__((format(printf, 5, 6)));
    virtual void RenderTooltip();
    virtual void RenderAt(int x, int y);
    virtual void RenderAlpha(int nAlpha);
    virtual void Render();
    virtual void PostRender() {}
    virtual void RenderHidden() {}
    virtual void RenderFrame(int nShape, int nColumn, int nRow);
    virtual void SetFrameIndex(int nShape, int nFrame);
    virtual int ReplaceShape(const CUIMesh* pSource, int nShape, const RECT* pRect);
    virtual int HasChild(const CUIWnd* pWnd) const;
    virtual void Reserved28(int) {}
    virtual void Reserved29(int) {}
    virtual void OnMoved(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void Reserved31(int, int, int) {}
    virtual void OnMouseMove(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseWheel(CUIWnd* /*pSender*/, int /*nDelta*/) {}
    virtual void OnLButtonDown(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDownHidden(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDblClk(CUIWnd* /*pSender*/, int /*x*/, int /*y*/) {}
    virtual void OnChar(CUIWnd* /*pSender*/, int /*nChar*/) {}
    virtual void OnKeyDown(CUIWnd* /*pSender*/, int /*nVirtualKey*/) {}

    bool IsVisible() const { return (m_dwStyle & UIS_VISIBLE) != 0; }
    void Show(bool bShow) { m_dwStyle = bShow ? (m_dwStyle | UIS_VISIBLE) : (m_dwStyle & ~DWORD(UIS_VISIBLE)); }
    int Width() const { return m_rcRelative.right - m_rcRelative.left; }
    int Height() const { return m_rcRelative.bottom - m_rcRelative.top; }
    // The title drawn as style 0x20 says (nothing without it).
    void RenderTitle();

    char m_szTitle[UI_TITLE_SIZE];
    DWORD m_dwStyle;
    RECT m_rcHit;       // drag handle and title area, screen pixels
    RECT m_rcRelative;  // relative to the parent's absolute top-left
    RECT m_rcAbsolute;  // screen pixels: hit tests, rendering, gluing, layout
    CUIMesh m_Mesh;
    int m_nFrameWidth;
    int m_nFrameHeight;
    CUIWnd* m_pParent;
    std::list<CUIWnd*> m_Children;  // z-order: the last is drawn last and wins hit tests
    int m_nState;                   // free for derived windows
    int m_nPressed;                 // 0 released, 1 pressed over the window, 2 pressed elsewhere
    int m_nPressOffsetX;
    int m_nPressOffsetY;
    int m_nLastMouseX;
    int m_nLastMouseY;
    int m_nLayoutWidth;
    int m_nLayoutHeight;

private:
    // Grows the absolute rectangle over every vertex (the hit rectangle is the first shape's, or the
    // whole rectangle with bWholeHit), then shifts the vertices so its top-left is (0, 0).
    void FitToShapes(bool bFromFirstVertex, bool bWholeHit);
    // Moves the fitted rectangles to their place under the parent (or on screen) and links the
    // window unless style 0x1 or bLink is false.
    void Place(const RECT* pRect, CUIWnd* pParent, bool bLink);
    // The u/v steps of one frame of the shape and its columns per row; false when the shape has no
    // texture, the frame has no size or the texture is narrower or lower than one frame.
    bool FrameSteps(int nShape, float* pfDu, float* pfDv, int* pnColumns) const;
};

// The UI root's layout file, null before it has one; a decimal value written into it.
const char* UILayoutFile();
void WriteLayoutInt(const char* pszSection, const char* pszKey, long nValue, const char* pszFile);

// A one-line tooltip at the mouse: the text's box above the point (kept on screen), its pixels
// darkened, the text centred in white.
void RenderTooltipBox(const char* pszText, int mx, int my);

// Text formatted into a 260-byte buffer, cut before a double-byte character that would be split.
void FormatUIText(char (&szOut)[UI_TEXT_SIZE], const char* pszFormat, va_list args)
    __attribute__((format(printf, 2, 0)));
// The same with its arguments given directly.
void FormatUITextF(char (&szOut)[UI_TEXT_SIZE], const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
