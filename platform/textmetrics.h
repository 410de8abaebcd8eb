#pragma once
// What the text controls need of fonts: widths and heights of code page 949 text, fonts made
// from a face name and a pixel height, and drawing onto a device context. The real metrics are
// the GDI layer's fonts; a fixed-width stand-in (each byte half the font's height wide) keeps
// control tests independent of the installed fonts.

#include "platform/wintypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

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

// The program-wide metrics the controls use. Never null: the GDI fonts unless set otherwise.
ITextMetrics* GetTextMetrics();
// Sets the metrics (null restores the GDI fonts); returns the previous one (null: the GDI fonts).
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

// The GDI fonts: font handles are HFONTs (0 = the stock font); measured on a context of its own;
// fonts for faces and sizes are made once and kept. Without a usable font it measures as the
// stand-in does.
class CGdiTextMetrics : public ITextMetrics {
public:
    CGdiTextMetrics();
    ~CGdiTextMetrics() override;
    int TextWidth(uintptr_t font, const char* text, int len) override;
    int LineHeight(uintptr_t font) override;
    uintptr_t FontFor(const char* face, int heightPx, bool bold) override;
    void DrawTextRun(uintptr_t hdc, uintptr_t font, int x, int y, const char* text, int len, COLORREF colour,
                     int64_t background) override;

private:
    bool Select(uintptr_t font);
    struct HDC__* m_hMeasureDC = nullptr;
    std::map<std::tuple<std::string, int, bool>, uintptr_t> m_mapFonts;
    CFixedTextMetrics m_fixed;
};
