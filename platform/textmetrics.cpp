#include "platform/textmetrics.h"

namespace {
CFixedTextMetrics g_fixedMetrics;
ITextMetrics* g_pTextMetrics = &g_fixedMetrics;

int FixedHeight(uintptr_t font)
{
    return font > 0 && font < 1000 ? int(font) : CFixedTextMetrics::DEFAULT_HEIGHT;
}
}

ITextMetrics* GetTextMetrics()
{
    return g_pTextMetrics;
}

ITextMetrics* SetTextMetrics(ITextMetrics* metrics)
{
    ITextMetrics* previous = g_pTextMetrics == &g_fixedMetrics ? nullptr : g_pTextMetrics;
    g_pTextMetrics = metrics ? metrics : &g_fixedMetrics;
    return previous;
}

int CFixedTextMetrics::TextWidth(uintptr_t font, const char*, int len)
{
    return len > 0 ? len * (FixedHeight(font) / 2) : 0;
}

int CFixedTextMetrics::LineHeight(uintptr_t font)
{
    return FixedHeight(font);
}

uintptr_t CFixedTextMetrics::FontFor(const char*, int heightPx, bool)
{
    return heightPx > 1 && heightPx < 1000 ? uintptr_t(heightPx) : 0;
}
