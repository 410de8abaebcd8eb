/*
 * Measures and draws text through one replaceable object: callers fetch the current metrics, which
 * are the GDI ones until SetTextMetrics installs others. The GDI variant selects the wanted font
 * into a context of its own, measures there, and turns to the fixed-width arithmetic when
 * selecting or measuring fails. Fonts it makes stay in a map until it is destroyed. The fixed
 * variant needs no GDI, because its font handle is itself the pixel height.
 */
#include "platform/textmetrics.h"

#include "platform/gdi.h"

class IDirectDrawSurface7;
// The GDI layer's context maker; a context without a surface is only ever measured with here.
HDC GdiCreateSurfaceDC(IDirectDrawSurface7* surface);
void GdiDestroySurfaceDC(HDC dc);

namespace {
CGdiTextMetrics& GdiMetrics()
{
    // Built on the first call, so a program that installs other metrics beforehand creates no GDI
    // context.
    static CGdiTextMetrics metrics;
    return metrics;
}
ITextMetrics* g_pTextMetrics = nullptr;

int FixedHeight(uintptr_t font)
{
    // Handles outside 1 to 999 count as the default height, so 20 gives 20 but 0 and 5000 both
    // give 12.
    return font > 0 && font < 1000 ? int(font) : CFixedTextMetrics::DEFAULT_HEIGHT;
}
}

ITextMetrics* GetTextMetrics()
{
    return g_pTextMetrics ? g_pTextMetrics : &GdiMetrics();
}

ITextMetrics* SetTextMetrics(ITextMetrics* metrics)
{
    ITextMetrics* previous = g_pTextMetrics;
    g_pTextMetrics = metrics;
    return previous;
}

int CFixedTextMetrics::TextWidth(uintptr_t font, const char*, int len)
{
    // Halving is integer division: five bytes at height 20 are 50 wide, at height 13 they are 30.
    return len > 0 ? len * (FixedHeight(font) / 2) : 0;
}

int CFixedTextMetrics::LineHeight(uintptr_t font)
{
    return FixedHeight(font);
}

uintptr_t CFixedTextMetrics::FontFor(const char*, int heightPx, bool)
{
    // Height 1 is refused because half of it is 0, which would make text widthless.
    return heightPx > 1 && heightPx < 1000 ? uintptr_t(heightPx) : 0;
}

CGdiTextMetrics::CGdiTextMetrics() : m_hMeasureDC(GdiCreateSurfaceDC(nullptr)) {}

CGdiTextMetrics::~CGdiTextMetrics()
{
    for (auto& [key, font] : m_mapFonts) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    if (m_hMeasureDC) GdiDestroySurfaceDC(m_hMeasureDC);
}

bool CGdiTextMetrics::Select(uintptr_t font)
{
    if (!m_hMeasureDC) return false;
    HGDIOBJ f = font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT);
    // The font stays selected afterwards; each measurement selects its own first.
    return f && SelectObject(m_hMeasureDC, f) != nullptr;
}

int CGdiTextMetrics::TextWidth(uintptr_t font, const char* text, int len)
{
    SIZE size{};
    if (len <= 0 || !Select(font) || !GetTextExtentPoint32A(m_hMeasureDC, text, len, &size))
        return m_fixed.TextWidth(0, text, len);
    return size.cx;
}

int CGdiTextMetrics::LineHeight(uintptr_t font)
{
    TEXTMETRICA tm{};
    if (!Select(font) || !GetTextMetricsA(m_hMeasureDC, &tm)) return m_fixed.LineHeight(0);
    return tm.tmHeight;
}

uintptr_t CGdiTextMetrics::FontFor(const char* face, int heightPx, bool bold)
{
    auto key = std::make_tuple(std::string(face ? face : ""), heightPx, bold);
    auto it = m_mapFonts.find(key);
    if (it != m_mapFonts.end()) return it->second;
    // A negative height asks for the character height, as a point size does.
    HFONT font = CreateFontA(-heightPx, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    uintptr_t handle = reinterpret_cast<uintptr_t>(font);
    // A failed creation is kept as 0 too, so later requests get the default font without another
    // attempt.
    m_mapFonts.emplace(key, handle);
    return handle;
}

void CGdiTextMetrics::DrawTextRun(uintptr_t hdc, uintptr_t font, int x, int y, const char* text, int len,
                                  COLORREF colour, int64_t background)
{
    HDC dc = reinterpret_cast<HDC>(hdc);
    HGDIOBJ previous = SelectObject(dc, font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    COLORREF oldColour = SetTextColor(dc, colour);
    // The 64-bit background lets -1 mean transparent while all 32-bit colours stay non-negative.
    int oldMode = SetBkMode(dc, background < 0 ? TRANSPARENT : OPAQUE);
    COLORREF oldBack = background < 0 ? 0 : SetBkColor(dc, COLORREF(background));
    TextOutA(dc, x, y, text, len);
    if (background >= 0) SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (previous) SelectObject(dc, previous);
}
