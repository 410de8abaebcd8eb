#pragma once
// The world HUD's small retained widget tree: textured quads drawn through the 3-D device in the
// HUD's view (camera preset 1: one unit a pixel, origin at the screen centre), pressed, dragged,
// kept on screen and handed mouse events. The world scene keeps two of them, the tension and the
// revival button in the bottom-right corner.

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"
#include "platform/wintypes.h"
#include "ui/UIMesh.h"

#include <vector>

// Style bits.
constexpr int WIDGET_OWN_PICTURE = 1;   // loaded from its own ".dat" file (released with it)
constexpr int WIDGET_KEEP_PARENT = 2;   // kept on screen through its parent
constexpr int WIDGET_HIDDEN = 4;        // neither drawn nor hit, nor are its children
constexpr int WIDGET_FIXED = 8;         // not moved by dragging
constexpr int WIDGET_NO_RESIZE = 16;    // not resized by its parent
constexpr int WIDGET_HUD_BUTTON_STYLE = 31;

enum WidgetState { WIDGET_IDLE = 0, WIDGET_PRESSED_OVER = 1, WIDGET_PRESSED_ELSEWHERE = 2 };
enum WidgetEdge { WIDGET_EDGE_NONE = 0, WIDGET_EDGE_LEFT, WIDGET_EDGE_TOP, WIDGET_EDGE_RIGHT, WIDGET_EDGE_BOTTOM };

constexpr DWORD WIDGET_BLEND_FACTOR = 0xBE000000;
constexpr DWORD IMAGE_WIDGET_BLEND_FACTOR = 0xFF000000;

// Position, normal, texture u v: the windows' vertex.
using WidgetVertex = UIVertex;

class CWidget {
public:
    CWidget() = default;
    virtual ~CWidget();
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    // A widget cut from another's texture (borrowed, never released here) at texture rectangle rcTexture.
    virtual int CreateFromTexture(CWidget* pParent, const char* pszName, int nStyle, const RECT& rc,
                                  IDirectDrawSurface7* pTexture, DWORD dwTexWidth, DWORD dwTexHeight,
                                  const RECT& rcTexture);
    // A widget with its own picture ".\UI\<file>" (colour-keyed); 0 when it cannot be loaded.
    virtual int CreateFromFile(CWidget* pParent, const char* pszName, const char* pszFile, int nStyle, const RECT& rc);
    virtual void CreateGeometry();
    virtual void Release();
    virtual void Render();
    // The quad from the local and texture rectangles.
    virtual void UpdateQuad();
    virtual void SetStyle(int nBits, int bOn);
    // Moves to a screen point, children with it.
    virtual void MoveTo(int nX, int nY);
    virtual void SetPosition(int nX, int nY) { MoveTo(nX, nY); }
    // Moves by (dx, dy) with the children; fixed widgets stay.
    virtual void MoveBy(int dx, int dy);
    // Grows the rectangle by the deltas of rc (left, top, right, bottom), children with it except
    // those that are not resized.
    virtual void ResizeBy(const RECT& rcDelta);
    virtual void OnLoseFocus() {}
    virtual void OnGainFocus() {}
    // The drag's move and resize: the guarded forms.
    virtual void DragBy(int dx, int dy);
    virtual void DragResize(const RECT& rcDelta);
    // Mouse events go on to the parent.
    virtual void OnLButtonDown(int nX, int nY);
    virtual void OnLButtonUp(int nX, int nY);
    virtual void OnRButtonDown(int nX, int nY);
    virtual void OnRButtonUp(int nX, int nY);
    virtual void OnMouseMove(int nX, int nY);

    bool IsHidden() const { return (m_nStyle & WIDGET_HIDDEN) != 0; }
    CWidget* GetTopLevel();

    int m_bFocusable = 0;
    char m_szName[260] = {};
    int m_nStyle = 0;
    RECT m_rcLocal{};
    RECT m_rcInParent{};
    RECT m_rcScreen{};
    RECT m_rcTexture{};
    RECT m_rcSaved{};
    CWidget* m_pParent = nullptr;
    int m_nState = WIDGET_IDLE;
    int m_nScreenEdge = WIDGET_EDGE_NONE;
    int m_nDepth = 0;
    std::vector<CWidget*> m_Children;  // not owned: the owner of each widget deletes it
    WidgetVertex m_aVertices[4] = {};
    static constexpr WORD s_awIndices[6] = {0, 1, 3, 1, 2, 3};
    D3DMATRIX m_matWorld{};
    DWORD m_dwTexHeight = 0;
    DWORD m_dwTexWidth = 0;
    IDirectDrawSurface7* m_pTexture = nullptr;

protected:
    // Joins the parent's children or the current manager's top-level widgets.
    void Attach(CWidget* pParent, const char* pszName, int nStyle, const RECT& rc);
    void Detach();
    // World matrix for drawing at the screen rectangle, moved by (dx, dy) pixels.
    void PlaceQuad(int dx, int dy);
    void DrawQuad(const D3DMATERIAL7* pMaterial);
};

class CImageWidget : public CWidget {
public:
    ~CImageWidget() override;
    int CreateFromTexture(CWidget* pParent, const char* pszName, int nStyle, const RECT& rc,
                          IDirectDrawSurface7* pTexture, DWORD dwTexWidth, DWORD dwTexHeight,
                          const RECT& rcTexture) override;
    int CreateFromFile(CWidget* pParent, const char* pszName, const char* pszFile, int nStyle, const RECT& rc) override;
    void Render() override;
    void DragBy(int dx, int dy) override;
    void DragResize(const RECT& rcDelta) override;
};

// The HUD's plain button is the revival button: a release over it gives up the monster form or
// opens the resurrection window.
class CButtonWidget : public CImageWidget {
public:
    ~CButtonWidget() override;
    int CreateFromFile(CWidget* pParent, const char* pszName, const char* pszFile, int nStyle, const RECT& rc) override;
    void Render() override;
    void DragBy(int, int) override {}
    void DragResize(const RECT&) override {}
    void OnLButtonDown(int nX, int nY) override;
    void OnLButtonUp(int nX, int nY) override;
    // Clears the hidden bit and keeps the value.
    virtual void Show(int nValue);

    int m_bPressedButton = 0;
    int m_nShowValue = 0;
    D3DMATERIAL7 m_Material{};
};

// Fires the own character's tension attack: level 2 from tension 800, level 1 from 400.
class CUITensionBtn : public CButtonWidget {
public:
    ~CUITensionBtn() override;
    void OnLButtonUp(int nX, int nY) override;
};

constexpr int TENSION_LEVEL_1 = 400;
constexpr int TENSION_LEVEL_2 = 800;
