/*
 * Gives windows their shared base: geometry, parent and child links, saved layout, text and
 * drawing. Creation loads or copies a mesh, shifts it so its top left corner is the origin, then
 * places it relative to a parent and links it into the parent's or the manager's list. From then
 * on three rectangles must agree: the absolute one for drawing, the hit one for the active area
 * and the relative one, from which MoveTo carries children along. Frame methods show one tile of a
 * texture by shifting texture coordinates, and text goes through one formatter that respects
 * two-byte characters.
 */
#include "ui/UIWnd.h"

#include "platform/cp949.h"
#include "platform/profile.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/UIFont.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void OffsetRectBy(RECT& rc, int dx, int dy)
{
    rc.left += dx;
    rc.right += dx;
    rc.top += dy;
    rc.bottom += dy;
}

void GrowRect(RECT& rc, LONG x, LONG y)
{
    // The right and bottom edges become the largest coordinates seen, so the width is simply the
    // largest minus the smallest.
    rc.left = std::min(rc.left, x);
    rc.right = std::max(rc.right, x);
    rc.top = std::min(rc.top, y);
    rc.bottom = std::max(rc.bottom, y);
}

void CopyTitle(char (&szTitle)[UI_TITLE_SIZE], const char* pszText)
{
    std::snprintf(szTitle, sizeof szTitle, "%s", pszText ? pszText : "");
}

}  // namespace

const char* UILayoutFile()
{
    // Without a manager or a layout path the result is null, and saving and loading then do
    // nothing.
    return g_pUIWndMng && g_pUIWndMng->m_szLayoutPath[0] ? g_pUIWndMng->m_szLayoutPath : nullptr;
}

void WriteLayoutInt(const char* pszSection, const char* pszKey, long nValue, const char* pszFile)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, which fits.
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%ld", nValue);
    WritePrivateProfileString(pszSection, pszKey, szValue, pszFile);
}

void FormatUIText(char (&szOut)[UI_TEXT_SIZE], const char* pszFormat, va_list args)
{
    const int n = std::vsnprintf(szOut, sizeof szOut, pszFormat ? pszFormat : "", args);
    if (n < 0) {
        szOut[0] = 0;
        return;
    }
    if (size_t(n) < sizeof szOut) return;
    // Cut: drop a lead byte left without its trail byte at the end.
    size_t nLength = sizeof szOut - 1;
    // The walk has to start at the beginning, because a trail byte can look like a lead byte and
    // the last byte alone tells nothing.
    size_t i = 0;
    while (i < nLength) i += IsDBCSLeadByte(static_cast<unsigned char>(szOut[i])) ? 2 : 1;
    // The index passes the end only when the last byte opens a pair. With 7 bytes kept and a lead
    // byte at 6, it steps from 6 to 8, and byte 6 becomes the terminator.
    if (i > nLength) szOut[nLength - 1] = 0;
}

void FormatUITextF(char (&szOut)[UI_TEXT_SIZE], const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(szOut, pszFormat, args);
    va_end(args);
}

CUIWnd::CUIWnd()
    : m_szTitle{},
      m_dwStyle(0),
      m_rcHit{},
      m_rcRelative{},
      m_rcAbsolute{},
      m_nFrameWidth(0),
      m_nFrameHeight(0),
      m_pParent(nullptr),
      m_nState(0),
      m_nPressed(0),
      m_nPressOffsetX(1),
      m_nPressOffsetY(1),
      m_nLastMouseX(0),
      m_nLastMouseY(0),
      m_nLayoutWidth(0),
      m_nLayoutHeight(0)
{
}

CUIWnd::~CUIWnd()
{
    m_Mesh.Release();
    // The list holds plain pointers and clearing it destroys no child; children belong to whoever
    // declared them.
    m_Children.clear();
}

// ---- creation ------------------------------------------------------------------------------

void CUIWnd::FitToShapes(bool bFromFirstVertex, bool bWholeHit)
{
    // Starting at the first vertex gives the tight box of the shapes. Otherwise the box grows from
    // the present m_rcAbsolute, which is zero in a new window, so the origin is always part of it.
    if (bFromFirstVertex && !m_Mesh.m_Shapes.empty() && !m_Mesh.m_Shapes[0].m_Vertices.empty()) {
        const UIVertex& v = m_Mesh.m_Shapes[0].m_Vertices[0];
        m_rcAbsolute = {LONG(v.x), LONG(-v.y), LONG(v.x), LONG(-v.y)};
    }
    bool bFirst = true;
    for (const UIShape& shape : m_Mesh.m_Shapes) {
        // Mesh y points up and screen y down, hence the sign change. After the first shape the box
        // so far is kept as the hit area.
        for (const UIVertex& v : shape.m_Vertices) GrowRect(m_rcAbsolute, LONG(v.x), LONG(-v.y));
        if (bFirst) m_rcHit = m_rcAbsolute;
        bFirst = false;
    }
    // Shapes reaching from (10, 20) to (50, 60) on screen give dx 10 and dy 20 and end as a 40 by
    // 40 box at the origin. The vertices' y gains dy because its sign is reversed.
    const LONG dx = m_rcAbsolute.left, dy = m_rcAbsolute.top;
    for (UIShape& shape : m_Mesh.m_Shapes) {
        // The pristine copy moves along, so both vertex lists keep the same positions.
        for (std::vector<UIVertex>* pList : {&shape.m_Vertices, &shape.m_Pristine})
            for (UIVertex& v : *pList) {
                v.x -= float(dx);
                v.y += float(dy);
            }
    }
    OffsetRectBy(m_rcAbsolute, -dx, -dy);
    OffsetRectBy(m_rcHit, -dx, -dy);
    // Without the whole-hit flag the hit area keeps the height of the first shape but spans the
    // full width, a strip that also carries the title.
    if (bWholeHit)
        m_rcHit = m_rcAbsolute;
    else
        m_rcHit.right = m_rcAbsolute.right;
}

void CUIWnd::Place(const RECT* pRect, CUIWnd* pParent, bool bLink)
{
    const RECT rc = pRect ? *pRect : RECT{};
    // The relative rectangle is taken before the absolute one is moved, so the box must still lie
    // at the origin, as FitToShapes leaves it. With a parent at (100, 50) and an offset of (13,
    // 362) the window lands at (113, 412).
    m_rcRelative = m_rcAbsolute;
    OffsetRectBy(m_rcRelative, rc.left, rc.top);
    const int dx = (pParent ? pParent->m_rcAbsolute.left : 0) + rc.left;
    const int dy = (pParent ? pParent->m_rcAbsolute.top : 0) + rc.top;
    OffsetRectBy(m_rcAbsolute, dx, dy);
    OffsetRectBy(m_rcHit, dx, dy);
    // An unlinked window still knows its parent but is in no list, so MoveTo on the parent does
    // not carry it along. ReplaceShape passes false to avoid being listed twice.
    if (bLink && !(m_dwStyle & UIS_UNLINKED)) {
        if (pParent)
            pParent->m_Children.push_back(this);
        else if (g_pUIWndMng)
            g_pUIWndMng->m_TopLevel.push_back(this);
    }
    // Right and bottom of the given rectangle are a frame's size in the texture, not edges;
    // FrameSteps works from them.
    m_nFrameWidth = rc.right;
    m_nFrameHeight = rc.bottom;
    m_pParent = pParent;
}

int CUIWnd::Create(const char* pszTitle, const char* pszFile, DWORD dwStyle, const RECT* pRect, CUIWnd* pParent)
{
    CopyTitle(m_szTitle, pszTitle);
    char szPath[260];
    std::snprintf(szPath, sizeof szPath, ".\\%s\\%s", "UI", pszFile ? pszFile : "");
    const int bLoaded = m_Mesh.Load(szPath);
    FitToShapes(false, false);
    // The style must be set before Place, which reads the unlinked flag. A failed load still
    // leaves a placed and linked window; the caller learns of it through the return value.
    m_dwStyle = dwStyle;
    Place(pRect, pParent, true);
    return bLoaded;
}

int CUIWnd::CreateFromShape(const char* pszTitle, const CUIMesh* pSource, int nShape, DWORD dwStyle,
                            const RECT* pRect, CUIWnd* pParent)
{
    CopyTitle(m_szTitle, pszTitle);
    const int bCopied = pSource ? m_Mesh.CopyShape(*pSource, nShape) : 0;
    FitToShapes(true, true);
    m_dwStyle = dwStyle;
    Place(pRect, pParent, true);
    return bCopied;
}

int CUIWnd::CreateFromImage(const char* pszTitle, const char* pszFile, DWORD dwStyle, const RECT* pRect,
                            CUIWnd* pParent)
{
    CopyTitle(m_szTitle, pszTitle);
    // The quad's corners all lie at the origin until SetBounds sizes it.
    const int bLoaded = m_Mesh.LoadImage(pszFile, 0);
    m_rcAbsolute = {};
    m_rcHit = {};
    m_dwStyle = dwStyle;
    Place(pRect, pParent, true);
    return bLoaded;
}

int CUIWnd::ReplaceShape(const CUIMesh* pSource, int nShape, const RECT* pRect)
{
    int bCopied = 0;
    if (pSource)
        bCopied = m_Mesh.CopyShape(*pSource, nShape);
    else
        m_Mesh.Release();
    // Emptied first because FitToShapes does not reset the box of a mesh without vertices; the old
    // screen position would otherwise be offset a second time by Place.
    m_rcAbsolute = {};
    m_rcHit = {};
    FitToShapes(true, true);
    Place(pRect, m_pParent, false);
    return bCopied;
}

void CUIWnd::SetBounds(int x, int y, int nWidth, int nHeight)
{
    // The code below rewrites the first shape as a plain rectangle, so windows built of several
    // shapes are left alone.
    if (m_Mesh.GetShapeCount() > 1) return;
    m_rcAbsolute = {x, y, x + nWidth, y + nHeight};
    m_rcHit = m_rcAbsolute;
    m_rcRelative.right = m_rcRelative.left + nWidth;
    m_rcRelative.bottom = m_rcRelative.top + nHeight;
    if (m_Mesh.m_Shapes.empty()) return;
    UIShape& shape = m_Mesh.m_Shapes[0];
    const float w = float(nWidth), h = float(nHeight);
    // Four corners from the top left, clockwise on screen, with y going negative downwards and the
    // texture stretched once over the whole area. The two triangles share the diagonal from corner
    // 1 to corner 3.
    shape.m_Vertices = {{0, 0, 0, 0, 0, -1, 0, 0},
                        {w, 0, 0, 0, 0, -1, 1, 0},
                        {w, -h, 0, 0, 0, -1, 1, 1},
                        {0, -h, 0, 0, 0, -1, 0, 1}};
    // SetFrameIndex starts from the pristine coordinates, so they must describe the new corners
    // too.
    shape.m_Pristine = shape.m_Vertices;
    shape.m_Indices = {0, 1, 3, 1, 2, 3};
    shape.m_nVertexCount = 4;
    shape.m_nIndexCount = 6;
}

// ---- tree and placement ----------------------------------------------------------------------

CUIWnd* CUIWnd::GetOwner()
{
    return m_pParent ? m_pParent->GetOwner() : this;
}

int CUIWnd::HasChild(const CUIWnd* pWnd) const
{
    // A hidden child counts as absent, and only direct children are searched.
    if (!pWnd || !pWnd->IsVisible()) return 0;
    return std::find(m_Children.begin(), m_Children.end(), pWnd) != m_Children.end() ? 1 : 0;
}

void CUIWnd::SetTitle(const char* pszText)
{
    CopyTitle(m_szTitle, pszText);
}

void CUIWnd::MoveTo(int x, int y, int bRelative)
{
    // In a relative move x and y are the parent's new corner and the window adds its own offset. A
    // parent going to (200, 100) puts a child with offset (13, 362) at (213, 462).
    const int nLeft = bRelative ? x + m_rcRelative.left : x;
    const int nTop = bRelative ? y + m_rcRelative.top : y;
    for (CUIWnd* pChild : m_Children) pChild->MoveTo(nLeft, nTop, 1);
    // The hit size is taken before the rectangles are overwritten; the hit area keeps it and moves
    // to the window's new corner.
    const int nHitWidth = m_rcHit.right - m_rcHit.left, nHitHeight = m_rcHit.bottom - m_rcHit.top;
    m_rcAbsolute = {nLeft, nTop, nLeft + Width(), nTop + Height()};
    m_rcHit = {nLeft, nTop, nLeft + nHitWidth, nTop + nHitHeight};
    // A child carried along by its parent keeps its offset. Only a direct move changes it, and it
    // is then worked out again from the parent's position.
    if (bRelative) return;
    m_rcRelative = m_rcAbsolute;
    if (m_pParent) OffsetRectBy(m_rcRelative, -m_pParent->m_rcAbsolute.left, -m_pParent->m_rcAbsolute.top);
}

void CUIWnd::CenterOn(const CUIWnd* pOther)
{
    if (!pOther) return;
    // A window larger than the other one gets a negative offset and overhangs on both sides. With
    // the other at 100 and 400 wide, a window 301 wide goes to 100 + 49 = 149.
    MoveTo(pOther->m_rcAbsolute.left + ((pOther->Width() - Width()) >> 1),
           pOther->m_rcAbsolute.top + ((pOther->Height() - Height()) >> 1), 0);
}

void CUIWnd::Center()
{
    if (m_pParent) {
        CenterOn(m_pParent);
        return;
    }
    MoveTo((UI_SCREEN_WIDTH - Width()) >> 1, (UI_SCREEN_HEIGHT - Height()) >> 1, 0);
}

// ---- layout --------------------------------------------------------------------------------

void CUIWnd::SaveLayout(const char* pszSection)
{
    const char* pszFile = UILayoutFile();
    // Only windows without a parent have a layout; children follow their parent's position.
    if (m_pParent || !pszFile || !pszSection) return;
    WriteLayoutInt(pszSection, "STYLE", long(m_dwStyle), pszFile);
    WriteLayoutInt(pszSection, "LEFT", m_rcAbsolute.left, pszFile);
    WriteLayoutInt(pszSection, "TOP", m_rcAbsolute.top, pszFile);
    WriteLayoutInt(pszSection, "WIDTH", m_rcAbsolute.right - m_rcAbsolute.left, pszFile);
    WriteLayoutInt(pszSection, "HEIGHT", m_rcAbsolute.bottom - m_rcAbsolute.top, pszFile);
    WritePrivateProfileString(nullptr, nullptr, nullptr, pszFile);  // flush
}

void CUIWnd::LoadLayout(const char* pszSection)
{
    const char* pszFile = UILayoutFile();
    if (m_pParent || !pszFile || !pszSection) return;
    const int nWidth = m_rcAbsolute.right - m_rcAbsolute.left;
    const int nHeight = m_rcAbsolute.bottom - m_rcAbsolute.top;
    // The current values serve as defaults, so a missing section leaves the style and position as
    // they were, apart from the range checks below.
    m_dwStyle = DWORD(GetPrivateProfileInt(pszSection, "STYLE", int(m_dwStyle), pszFile));
    int nLeft = GetPrivateProfileInt(pszSection, "LEFT", m_rcAbsolute.left, pszFile);
    int nTop = GetPrivateProfileInt(pszSection, "TOP", m_rcAbsolute.top, pszFile);
    // The saved size is only noted in the layout fields; the window keeps the size of its mesh.
    m_nLayoutWidth = GetPrivateProfileInt(pszSection, "WIDTH", nWidth, pszFile);
    m_nLayoutHeight = GetPrivateProfileInt(pszSection, "HEIGHT", nHeight, pszFile);
    // A window may come back partly off the right or bottom edge, never wholly out of reach: the
    // program never saves a corner beyond the screen, so such a value is damage.
    if (nLeft < 0 || nWidth > UI_SCREEN_WIDTH - 1 || nLeft >= UI_SCREEN_WIDTH) nLeft = 0;
    // A window as tall as the screen or taller goes to the top edge, whatever was saved.
    if (nTop < 0 || nHeight > UI_SCREEN_HEIGHT - 1 || nTop >= UI_SCREEN_HEIGHT) nTop = 0;
    // An absolute move brings the children along and renews the relative rectangle.
    MoveTo(nLeft, nTop, 0);
}

// ---- text ----------------------------------------------------------------------------------

void CUIWnd::DrawTextRect(HDC hDC, RECT* pRect, UINT uFormat, const char* pszFormat, ...)
{
    char szText[UI_TEXT_SIZE];
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(szText, pszFormat, args);
    va_end(args);
    if (hDC && pRect) DrawTextExA(hDC, szText, -1, pRect, uFormat, nullptr);
}

void CUIWnd::DrawTextXY(HDC hDC, int x, int y, int nWidth, int nHeight, UINT uFormat, const char* pszFormat, ...)
{
    char szText[UI_TEXT_SIZE];
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(szText, pszFormat, args);
    va_end(args);
    // Coordinates count from the window's corner here, while DrawTextRect and TextOutF take theirs
    // as given. With the window at 100, x 10 and width 50 span 110 to 159.
    RECT rc{m_rcAbsolute.left + x, m_rcAbsolute.top + y, m_rcAbsolute.left + x + nWidth - 1,
            m_rcAbsolute.top + y + nHeight - 1};
    if (hDC) DrawTextExA(hDC, szText, -1, &rc, uFormat, nullptr);
}

void CUIWnd::TextOutF(HDC hDC, int x, int y, const char* pszFormat, ...)
{
    char szText[UI_TEXT_SIZE];
    va_list args;
    va_start(args, pszFormat);
    FormatUIText(szText, pszFormat, args);
    va_end(args);
    if (hDC) TextOutA(hDC, x, y, szText, int(std::strlen(szText)));
}

// ---- rendering -----------------------------------------------------------------------------

void CUIWnd::RenderTitle()
{
    if (!(m_dwStyle & UIS_TITLE) || !g_pGraphics) return;
    g_pGraphics->RestartScene();
    CUITextDC dc;
    if (!dc.Ok()) return;
    // The title is laid out in the hit area, so on a window made by Create it sits in the first
    // shape's strip.
    RECT rc = m_rcHit;
    DrawTextA(dc.Get(), m_szTitle, -1, &rc, UI_TITLE_FORMAT);
}

void CUIWnd::Render()
{
    m_Mesh.Render(m_rcAbsolute.left, m_rcAbsolute.top);
    RenderTitle();
}

void CUIWnd::RenderAt(int x, int y)
{
    m_Mesh.Render(x, y);
    RenderTitle();
}

void CUIWnd::RenderAlpha(int nAlpha)
{
    m_Mesh.RenderAlpha(m_rcAbsolute.left, m_rcAbsolute.top, nAlpha);
    RenderTitle();
}

void CUIWnd::RenderTooltip()
{
    if (!m_pParent) return;
    // The window's own title is the tooltip text, shown at the mouse position its parent last
    // recorded.
    RenderTooltipBox(m_szTitle, m_pParent->m_nLastMouseX, m_pParent->m_nLastMouseY);
}

void RenderTooltipBox(const char* pszText, int mx, int my)
{
    if (!g_pGraphics || !pszText) return;
    g_pGraphics->RestartScene();
    // The text is measured in a block of its own, so this drawing context is gone before the
    // background is darkened and a second one is taken.
    SIZE size{};
    {
        CUITextDC dc;
        if (!dc.Ok()) return;
        GetTextExtentPoint32A(dc.Get(), pszText, int(std::strlen(pszText)), &size);
    }
    // The box stands on the mouse point with 4 pixels to spare each way. Text of 60 by 12 at (200,
    // 100) gives 200 to 264 across and 84 to 100 down. Near the top or right edge it is pushed
    // back whole, not cut.
    RECT rc{mx, my - size.cy - 4, mx + size.cx + 4, my};
    if (rc.top < 0) OffsetRectBy(rc, 0, -rc.top);
    if (rc.right > UI_SCREEN_WIDTH - 1) OffsetRectBy(rc, UI_SCREEN_WIDTH - 1 - rc.right, 0);
    if (g_pGraphics->ClampRectToScreen(&rc)) g_pGraphics->DarkenRect(&rc);
    CUITextDC dc;
    if (dc.Ok()) DrawTextA(dc.Get(), pszText, -1, &rc, UI_TITLE_FORMAT);
}

bool CUIWnd::FrameSteps(int nShape, float* pfDu, float* pfDv, int* pnColumns) const
{
    const UITextureSize* pSize = m_Mesh.GetShapeTextureSize(nShape);
    if (!pSize || m_nFrameWidth <= 0 || m_nFrameHeight <= 0) return false;
    // A frame larger than its texture is refused, which also guarantees at least one column for
    // the divisions in SetFrameIndex. Frames of 64 by 32 in a 256 by 128 texture give steps of
    // 0.25 and 4 columns.
    if (pSize->dwWidth < uint32_t(m_nFrameWidth) || pSize->dwHeight < uint32_t(m_nFrameHeight)) return false;
    *pfDu = float(m_nFrameWidth) / float(pSize->dwWidth);
    *pfDv = float(m_nFrameHeight) / float(pSize->dwHeight);
    *pnColumns = int(pSize->dwWidth / uint32_t(m_nFrameWidth));
    return true;
}

void CUIWnd::RenderFrame(int nShape, int nColumn, int nRow)
{
    float du = 0, dv = 0;
    int nColumns = 0;
    if (!FrameSteps(nShape, &du, &dv, &nColumns)) {
        // Without usable frames the mesh is drawn as it is.
        m_Mesh.Render(m_rcAbsolute.left, m_rcAbsolute.top);
        return;
    }
    std::vector<UIVertex>& vertices = m_Mesh.m_Shapes[size_t(nShape)].m_Vertices;
    const size_t n = std::min<size_t>(4, vertices.size());
    UIVertex saved[4];
    // The shift lasts for this one drawing. The old coordinates must go back after it, or the next
    // call would add its step on top.
    std::copy_n(vertices.begin(), n, saved);
    for (size_t i = 0; i < n; ++i) {
        vertices[i].u += float(nColumn) * du;
        vertices[i].v += float(nRow) * dv;
    }
    m_Mesh.Render(m_rcAbsolute.left, m_rcAbsolute.top);
    std::copy_n(saved, n, vertices.begin());
}

void CUIWnd::SetFrameIndex(int nShape, int nFrame)
{
    float du = 0, dv = 0;
    int nColumns = 0;
    if (nFrame < 0 || !FrameSteps(nShape, &du, &dv, &nColumns)) return;
    UIShape& shape = m_Mesh.m_Shapes[size_t(nShape)];
    const size_t n = std::min({size_t(4), shape.m_Vertices.size(), shape.m_Pristine.size()});
    for (size_t i = 0; i < n; ++i) {
        // Unlike RenderFrame this change stays. Counting from the pristine coordinates keeps
        // repeated calls from adding up: with 4 columns and steps of 0.25, frame 6 is column 2,
        // row 1, so u gains 0.5 and v 0.25.
        shape.m_Vertices[i].u = shape.m_Pristine[i].u + float(nFrame % nColumns) * du;
        shape.m_Vertices[i].v = shape.m_Pristine[i].v + float(nFrame / nColumns) * dv;
    }
}
