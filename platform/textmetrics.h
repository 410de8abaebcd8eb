#pragma once
// What the text controls need of fonts: widths and heights of code page 949 text, fonts made
// from a face name and a pixel height, and drawing onto a device context. The GDI layer supplies
// the real one; without it the controls use a fixed-width stand-in (each byte half the font's
// height wide), which also keeps control tests independent of installed fonts.

#include "platform/wintypes.h"

#include <cstdint>

class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    // Pixel width of `len` bytes of code page 949 text in `font` (0: the default font).
    virtual int TextWidth(uintptr_t font, const char* text, int len) = 0;
    // Height of one line of text in `font`.
    virtual int LineHeight(uintptr_t font) = 0;
    // A font for a face, a pixel height and bold; owned by the metrics (cached), 0 = default.
    virtual uintptr_t FontFor(const char* face, int heightPx, bool bold) = 0;
    // Draws text with its top-left at (x, y) on a device context; background < 0 = transparent.
    virtual void DrawTextRun(uintptr_t hdc, uintptr_t font, int x, int y, const char* text, int len,
                             COLORREF colour, int64_t background) = 0;
};

// The program-wide metrics the controls use. Never null: the fixed-width stand-in until set.
ITextMetrics* GetTextMetrics();
// Sets the metrics (null restores the stand-in); returns the previous one.
ITextMetrics* SetTextMetrics(ITextMetrics* metrics);

// The stand-in: font handles are pixel heights (0 = 12), a byte is height / 2 wide, nothing is drawn.
class CFixedTextMetrics : public ITextMetrics {
public:
    static constexpr int DEFAULT_HEIGHT = 12;
    int TextWidth(uintptr_t font, const char* text, int len) override;
    int LineHeight(uintptr_t font) override;
    uintptr_t FontFor(const char* face, int heightPx, bool bold) override;
    void DrawTextRun(uintptr_t, uintptr_t, int, int, const char*, int, COLORREF, int64_t) override {}
};
