/*
 * Implements a tree of HUD widgets, each a textured quad with a screen rectangle, and the image
 * and button kinds built on it. Creating a widget attaches it to a parent, or to the widget
 * manager if it has none, and then builds the quad; Render places that quad by m_rcScreen and
 * draws it. Moves and resizes pass down to the children, while mouse events pass up to the parents
 * until an override takes them. Parents do not own their children, and only a widget that loaded
 * its own picture releases it.
 */
#include "shell/hud/Widget.h"

#include "shell/gfx/Graphics.h"
#include "shell/hud/HudServices.h"
#include "shell/hud/WidgetManager.h"
#include "world/items/ItemTable.h"

#include <algorithm>
#include <cstdio>

namespace {

// Must match the vertices UpdateQuad writes: position, normal and one pair of texture coordinates.
constexpr DWORD kWidgetFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// The device's projection puts pixel (513, 384) on the axis of the HUD view.
constexpr float kHudOriginX = 513.0f;
constexpr float kHudOriginY = 384.0f;

// "CUITensionBtn::OnLButtonUp - %d단계 텐션 발동~! \r\n" for levels 1 and 2.
const char kTensionLine1[] = "CUITensionBtn::OnLButtonUp - 1\xB4\xDC\xB0\xE8 \xC5\xD9\xBC\xC7 \xB9\xDF\xB5\xBF~! \r\n";
const char kTensionLine2[] = "CUITensionBtn::OnLButtonUp - 2\xB4\xDC\xB0\xE8 \xC5\xD9\xBC\xC7 \xB9\xDF\xB5\xBF~! \r\n";

void Offset(RECT& rc, int dx, int dy)
{
    rc.left += dx;
    rc.right += dx;
    rc.top += dy;
    rc.bottom += dy;
}

// A widget's screen rectangle and its descendants': children keep their place in the parent, so
// they move with it even when they are fixed against dragging themselves.
void OffsetTree(CWidget& w, int dx, int dy)
{
    Offset(w.m_rcScreen, dx, dy);
    for (CWidget* pChild : w.m_Children) OffsetTree(*pChild, dx, dy);
}

// Null until the graphics and their device exist. The Render methods test it first, because
// DrawQuad uses the device unchecked.
IDirect3DDevice7* Device()
{
    return g_pGraphics ? g_pGraphics->m_pDevice : nullptr;
}

}  // namespace

CWidget::~CWidget()
{
    Release();
}

// rc is relative to the parent, whose screen rectangle must already be right: with the parent at x
// 100, an rc from 20 to 60 becomes 120 to 160 on screen and 0 to 40 locally. Depth is taken from
// the parent at this moment.
void CWidget::Attach(CWidget* pParent, const char* pszName, int nStyle, const RECT& rc)
{
    // Leaves any earlier parent first, so a widget created again is not listed twice.
    Detach();
    std::snprintf(m_szName, sizeof m_szName, "%s", pszName ? pszName : "");
    m_nStyle = nStyle;
    m_pParent = pParent;
    m_nDepth = pParent ? pParent->m_nDepth + 1 : 0;
    m_rcInParent = rc;
    m_rcLocal = RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top};
    m_rcScreen = rc;
    if (pParent) {
        Offset(m_rcScreen, pParent->m_rcScreen.left, pParent->m_rcScreen.top);
        pParent->m_Children.push_back(this);
    } else if (g_pWidgetManager) {
        g_pWidgetManager->AddTopLevel(this);
    }
    m_rcSaved = m_rcScreen;
}

void CWidget::Detach()
{
    if (m_pParent) {
        std::erase(m_pParent->m_Children, this);
        m_pParent = nullptr;
    } else if (g_pWidgetManager) {
        g_pWidgetManager->RemoveTopLevel(this);
    }
    // Runs for children and top-level widgets alike, so that the manager is told about each widget
    // that leaves the tree.
    if (g_pWidgetManager) g_pWidgetManager->Forget(this);
}

int CWidget::CreateFromTexture(CWidget* pParent, const char* pszName, int nStyle, const RECT& rc,
                               IDirectDrawSurface7* pTexture, DWORD dwTexWidth, DWORD dwTexHeight, const RECT& rcTexture)
{
    // The texture belongs to the caller. Clearing the flag keeps Release from freeing it, so it
    // has to outlive its use here.
    Attach(pParent, pszName, nStyle & ~WIDGET_OWN_PICTURE, rc);
    m_pTexture = pTexture;
    m_dwTexWidth = dwTexWidth;
    m_dwTexHeight = dwTexHeight;
    m_rcTexture = rcTexture;
    CreateGeometry();
    return 1;
}

// Attaches before loading, so on failure it returns 0 with the widget still in the tree; Release
// or Detach takes it out again.
int CWidget::CreateFromFile(CWidget* pParent, const char* pszName, const char* pszFile, int nStyle, const RECT& rc)
{
    Attach(pParent, pszName, nStyle | WIDGET_OWN_PICTURE, rc);
    char szPath[300];
    std::snprintf(szPath, sizeof szPath, ".\\%s\\%s", "UI", pszFile ? pszFile : "");
    IDirectDrawSurface7* pTexture = nullptr;
    if (!g_pGraphics || !g_pGraphics->LoadKeyedTexture(szPath, &pTexture) || !pTexture) {
        if (g_pHudServices) {
            char szLine[340];
            std::snprintf(szLine, sizeof szLine, "CWidget::CreateFromFile %s\n", szPath);
            g_pHudServices->DebugLine(szLine);
        }
        return 0;
    }
    m_pTexture = pTexture;
    m_dwTexWidth = pTexture->Width();
    m_dwTexHeight = pTexture->Height();
    // Takes the picture's top left part at the widget's own size, one texel to a pixel.
    m_rcTexture = m_rcLocal;
    CreateGeometry();
    return 1;
}

void CWidget::CreateGeometry()
{
    MatrixIdentity(&m_matWorld);
    UpdateQuad();
}

// Corners run clockwise from the top left, relative to the widget's own corner. y is negated
// because the HUD view counts upward while rectangles count downward. A right edge of 64 in a
// texture 256 wide gives u 0.25, and a texture size of 0 gives 0. Call it again after any change
// to m_rcLocal or m_rcTexture.
void CWidget::UpdateQuad()
{
    const float l = float(m_rcLocal.left), t = float(m_rcLocal.top), r = float(m_rcLocal.right),
                b = float(m_rcLocal.bottom);
    // Texture coordinates of the picture's part, never beyond the texture.
    auto along = [](LONG v, DWORD size) { return size ? std::min(1.0f, float(v) / float(size)) : 0.0f; };
    const float u0 = along(m_rcTexture.left, m_dwTexWidth), v0 = along(m_rcTexture.top, m_dwTexHeight);
    const float u1 = along(m_rcTexture.right, m_dwTexWidth), v1 = along(m_rcTexture.bottom, m_dwTexHeight);
    m_aVertices[0] = {l, -t, 0, 0, 0, -1, u0, v0};
    m_aVertices[1] = {r, -t, 0, 0, 0, -1, u1, v0};
    m_aVertices[2] = {r, -b, 0, 0, 0, -1, u1, v1};
    m_aVertices[3] = {l, -b, 0, 0, 0, -1, u0, v1};
}

// Can run more than once, as the destructor calls it too: the texture pointer is cleared, so a
// picture is released a single time.
void CWidget::Release()
{
    Detach();
    if (m_pTexture && (m_nStyle & WIDGET_OWN_PICTURE)) m_pTexture->Release();
    m_pTexture = nullptr;
    // Children are owned elsewhere; they only lose their parent.
    for (CWidget* pChild : m_Children) pChild->m_pParent = nullptr;
    // The children keep their rectangles and their own subtrees but are not handed to the manager
    // as top-level widgets.
    m_Children.clear();
}

// Turns screen pixels into view coordinates: the corner 613, 284 becomes 100, 100. The offsets
// shift only the drawn picture; m_rcScreen stays as it is.
void CWidget::PlaceQuad(int dx, int dy)
{
    MatrixIdentity(&m_matWorld);
    m_matWorld._41 = float(m_rcScreen.left + dx) - kHudOriginX;
    m_matWorld._42 = kHudOriginY - float(m_rcScreen.top + dy);
}

// The four corners are drawn as two triangles through six shared indices. A null material leaves
// the device's current one in force.
void CWidget::DrawQuad(const D3DMATERIAL7* pMaterial)
{
    IDirect3DDevice7* pDevice = Device();
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    pDevice->SetTexture(0, m_pTexture);
    if (pMaterial) pDevice->SetMaterial(pMaterial);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kWidgetFvf, m_aVertices, 4, s_awIndices, 6, 0);
}

void CWidget::Render()
{
    if (!Device() || IsHidden()) return;
    PlaceQuad(0, 0);
    g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, WIDGET_BLEND_FACTOR);
    DrawQuad(g_pItemTable ? g_pItemTable->GetMaterial(0) : nullptr);
    g_pGraphics->EndAlphaBlend();
}

// nBits may hold several flags; all of them are set or cleared together and the others stay.
void CWidget::SetStyle(int nBits, int bOn)
{
    m_nStyle = bOn ? (m_nStyle | nBits) : (m_nStyle & ~nBits);
}

void CWidget::MoveTo(int nX, int nY)
{
    MoveBy(nX - m_rcScreen.left, nY - m_rcScreen.top);
}

// Only this widget's flag is tested, and only its m_rcInParent changes, since its children keep
// their place relative to it.
void CWidget::MoveBy(int dx, int dy)
{
    if (m_nStyle & WIDGET_FIXED) return;
    Offset(m_rcInParent, dx, dy);
    OffsetTree(*this, dx, dy);
}

// Each edge has its own delta: 0, 0, 10, 5 widens by 10 and heightens by 5. m_rcTexture stays, so
// the same part of the picture is stretched over the new size.
void CWidget::ResizeBy(const RECT& rcDelta)
{
    m_rcScreen.left += rcDelta.left;
    m_rcScreen.top += rcDelta.top;
    m_rcScreen.right += rcDelta.right;
    m_rcScreen.bottom += rcDelta.bottom;
    m_rcLocal = RECT{0, 0, m_rcScreen.right - m_rcScreen.left, m_rcScreen.bottom - m_rcScreen.top};
    UpdateQuad();
    for (CWidget* pChild : m_Children)
        if (!(pChild->m_nStyle & WIDGET_NO_RESIZE)) pChild->ResizeBy(rcDelta);
}

void CWidget::DragBy(int dx, int dy)
{
    if (!(m_nStyle & WIDGET_FIXED)) MoveBy(dx, dy);
}

// The flag is tested here and for children inside ResizeBy, but not for the widget ResizeBy is
// called on directly.
void CWidget::DragResize(const RECT& rcDelta)
{
    if (!(m_nStyle & WIDGET_NO_RESIZE)) ResizeBy(rcDelta);
}

// This and the four handlers below hand the event to the parent with unchanged coordinates; at a
// widget without a parent it ends unused.
void CWidget::OnLButtonDown(int nX, int nY)
{
    if (m_pParent) m_pParent->OnLButtonDown(nX, nY);
}

void CWidget::OnLButtonUp(int nX, int nY)
{
    if (m_pParent) m_pParent->OnLButtonUp(nX, nY);
}

void CWidget::OnRButtonDown(int nX, int nY)
{
    if (m_pParent) m_pParent->OnRButtonDown(nX, nY);
}

void CWidget::OnRButtonUp(int nX, int nY)
{
    if (m_pParent) m_pParent->OnRButtonUp(nX, nY);
}

void CWidget::OnMouseMove(int nX, int nY)
{
    if (m_pParent) m_pParent->OnMouseMove(nX, nY);
}

CWidget* CWidget::GetTopLevel()
{
    CWidget* p = this;
    while (p->m_pParent) p = p->m_pParent;
    return p;
}

// ---- image widgets -------------------------------------------------------------------------------

CImageWidget::~CImageWidget() = default;

int CImageWidget::CreateFromTexture(CWidget* pParent, const char* pszName, int nStyle, const RECT& rc,
                                    IDirectDrawSurface7* pTexture, DWORD dwTexWidth, DWORD dwTexHeight,
                                    const RECT& rcTexture)
{
    return CWidget::CreateFromTexture(pParent, pszName, nStyle, rc, pTexture, dwTexWidth, dwTexHeight, rcTexture);
}

int CImageWidget::CreateFromFile(CWidget* pParent, const char* pszName, const char* pszFile, int nStyle, const RECT& rc)
{
    return CWidget::CreateFromFile(pParent, pszName, pszFile, nStyle, rc);
}

// Unlike the base Render, this draws nothing without a texture.
void CImageWidget::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice || IsHidden() || !m_pTexture) return;
    PlaceQuad(0, 0);
    // Point sampling keeps the pixels sharp at their original size. Linear filtering is set again
    // after the draw because the device keeps its state and later drawing would inherit this one.
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, IMAGE_WIDGET_BLEND_FACTOR);
    DrawQuad(g_pItemTable ? g_pItemTable->GetMaterial(0) : nullptr);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    g_pGraphics->EndAlphaBlend();
}

void CImageWidget::DragBy(int dx, int dy)
{
    CWidget::DragBy(dx, dy);
}

void CImageWidget::DragResize(const RECT& rcDelta)
{
    CWidget::DragResize(rcDelta);
}

// ---- buttons -------------------------------------------------------------------------------------

CButtonWidget::~CButtonWidget() = default;

// Fills the plain white material before loading; Render uses it in place of the item table's.
int CButtonWidget::CreateFromFile(CWidget* pParent, const char* pszName, const char* pszFile, int nStyle, const RECT& rc)
{
    const D3DCOLORVALUE white{1.0f, 1.0f, 1.0f, 1.0f};
    m_Material = D3DMATERIAL7{};
    m_Material.dcvDiffuse = m_Material.dcvAmbient = white;
    return CImageWidget::CreateFromFile(pParent, pszName, pszFile, nStyle, rc);
}

// Opens no alpha blend of its own, so the blend state already on the device applies.
void CButtonWidget::Render()
{
    IDirect3DDevice7* pDevice = Device();
    if (!pDevice || IsHidden() || !m_pTexture) return;
    // Pressed with the mouse over it, the picture sinks one pixel right and down.
    const int nSink = m_nState == WIDGET_PRESSED_OVER ? 1 : 0;
    PlaceQuad(nSink, nSink);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    DrawQuad(&m_Material);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
}

// Ends the event here: the parent does not hear of a press on a button.
void CButtonWidget::OnLButtonDown(int, int)
{
    m_bPressedButton = 1;
}

// Acts only if the button was pressed and the mouse is still over it, so releasing elsewhere
// cancels the click. In monster form it clears the mana and sends the revival; otherwise it opens
// the resurrection and starts the fade to grey. Both ways hide the button, which stays hidden
// until Show.
void CButtonWidget::OnLButtonUp(int, int)
{
    if (m_nState != WIDGET_PRESSED_OVER || !g_pHudServices) return;
    IHudServices& s = *g_pHudServices;
    if (s.InMonsterForm()) {
        SetStyle(WIDGET_HIDDEN, 1);
        s.ClearOwnMana();
        s.SendRevival();
    } else {
        s.OpenResurrection();
        SetStyle(WIDGET_HIDDEN, 1);
        s.FadeToGrey(1000);
    }
}

void CButtonWidget::Show(int nValue)
{
    SetStyle(WIDGET_HIDDEN, 0);
    m_nShowValue = nValue;
}

CUITensionBtn::~CUITensionBtn() = default;

// Does not look at the button's state, only at the tension. The higher level is tested first, so
// one click fires a single level, the highest reached; below TENSION_LEVEL_1 nothing happens.
void CUITensionBtn::OnLButtonUp(int, int)
{
    if (!g_pHudServices) return;
    IHudServices& s = *g_pHudServices;
    const int nTension = s.GetTension();
    if (nTension >= TENSION_LEVEL_2) {
        s.FireTension(2);
        s.DebugLine(kTensionLine2);
    } else if (nTension >= TENSION_LEVEL_1) {
        s.FireTension(1);
        s.DebugLine(kTensionLine1);
    }
}
