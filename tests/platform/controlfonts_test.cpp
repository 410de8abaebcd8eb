// The text controls over the real fonts: the log drawn onto a surface, the edit measured.

#include "tests/platform/gfx_fixture.h"

#include "platform/cp949.h"
#include "platform/editcontrol.h"
#include "platform/gdi.h"
#include "platform/richedit.h"
#include "tests/support/chatlog.h"

#include <cstring>
#include <string>

namespace {
enum class EHue { None, Red, Green, Blue, Other };

EHue HueOf(WORD v)  // R5G6B5
{
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    if (!r && !g && !b) return EHue::None;
    if (r && !g && !b) return EHue::Red;
    if (!r && g && !b) return EHue::Green;
    if (!r && !g && b) return EHue::Blue;
    return EHue::Other;
}
}

class ControlFontTest : public GfxTest {};

// Lines 1 and 2 of four drawn into a box two lines tall: each colour lands in its own row band,
// centred, and the first and last lines leave no ink.
TEST_F(ControlFontTest, FormatRangePutsEachLineInItsRowOnTheSurface)
{
    CRichEditControl log(0, kW, kH);
    SetLogDefaultFont(log, Cp949("돋움"), 200);
    AppendToLog(log, "first\n", RGB(255, 255, 255));
    AppendToLog(log, Cp949("녹색 줄\n"), RGB(0, 255, 0));
    AppendToLog(log, "blue\n", RGB(0, 0, 255));
    AppendToLog(log, "last", RGB(255, 0, 0));
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    log.Send(EM_SETSEL, 0, -1);
    log.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));

    POINTL second{}, third{};
    log.Send(EM_POSFROMCHAR, WPARAM(&second), log.Send(EM_LINEINDEX, 1));
    log.Send(EM_POSFROMCHAR, WPARAM(&third), log.Send(EM_LINEINDEX, 2));
    const int lineHeight = third.y - second.y;
    ASSERT_GE(lineHeight, 10);
    ASSERT_LE(lineHeight, 20);
    EXPECT_EQ(second.y, lineHeight);

    IDirectDrawSurface7* surface = MakeSurface(kW, kH);
    Paint(surface, [](int, int) { return WORD(0); });
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    const int twips = 1440 / GetDeviceCaps(dc, LOGPIXELSX);
    FORMATRANGE fr{};
    fr.hdc = fr.hdcTarget = dc;
    fr.rc = fr.rcPage = {0, 0, kW * twips, 2 * lineHeight * twips};
    fr.chrg = {LONG(log.Send(EM_LINEINDEX, 1)), LONG(log.Send(EM_LINEINDEX, 3))};
    EXPECT_EQ(log.Send(EM_FORMATRANGE, TRUE, LPARAM(&fr)), log.Send(EM_LINEINDEX, 3));
    log.Send(EM_FORMATRANGE, FALSE, 0);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);

    const std::vector<WORD> px = Pixels(surface);
    int greenLeft = kW, greenRight = 0, counts[5] = {};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const EHue hue = HueOf(px[size_t(y) * kW + x]);
            if (hue == EHue::None) continue;
            ++counts[int(hue)];
            const int band = y / lineHeight;
            if (hue == EHue::Green) {
                EXPECT_EQ(band, 0) << x << "," << y;
                greenLeft = std::min(greenLeft, x);
                greenRight = std::max(greenRight, x + 1);
            } else {
                EXPECT_EQ(hue, EHue::Blue) << x << "," << y;  // no white first line, no red last line
                EXPECT_EQ(band, 1) << x << "," << y;
            }
        }
    EXPECT_GT(counts[int(EHue::Green)], 20);
    EXPECT_GT(counts[int(EHue::Blue)], 20);
    EXPECT_NEAR((greenLeft + greenRight) / 2, kW / 2, 3);  // centred
}

// The edit control measures with the font it is given: the visible part after scrolling is as
// wide as the box at most, in the font's own extents.
TEST_F(ControlFontTest, EditScrollsByTheExtentsOfItsFont)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGUL_CHARSET, 0, 0, 0, 0, Cp949("굴림").c_str());
    ASSERT_NE(font, nullptr);
    const int width = 60;
    CEditControl edit(ES_AUTOHSCROLL, width, 20);
    edit.Send(WM_SETFONT, WPARAM(font), FALSE);
    const std::string text = Cp949("가나다라마바사아자차카타");
    for (char c : text) edit.Send(WM_CHAR, uint8_t(c), 1);
    const int first = int(edit.Send(EM_GETFIRSTVISIBLELINE));
    EXPECT_GT(first, 0);
    EXPECT_EQ(first % 2, 0);  // whole syllables

    IDirectDrawSurface7* surface = MakeSurface(8, 8);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    SelectObject(dc, font);
    SIZE shown{}, withOneMore{};
    GetTextExtentPoint32A(dc, text.c_str() + first, int(text.size()) - first, &shown);
    GetTextExtentPoint32A(dc, text.c_str() + first - 2, int(text.size()) - first + 2, &withOneMore);
    surface->ReleaseDC(dc);
    EXPECT_LE(shown.cx, width);
    EXPECT_GT(withOneMore.cx, width);
    DeleteObject(font);
}
