/*
 * Draws text, rectangles and edges onto DirectDraw surfaces through GDI-style calls, with
 * fontconfig choosing the font files and FreeType rendering the glyphs. Handles are object
 * addresses kept in two registries, and a handle is looked up there before it is used. Text is
 * decoded from code page 949 into code points, split into lines by DrawTextA where needed,
 * measured, and passed to the surface by DrawLine as one run of cached glyphs. A context starts on
 * the stock font and carries its own font, colours and background mode between calls. One
 * recursive mutex guards the shared state.
 */
#include "platform/gdi.h"

#include "platform/cp949.h"
#include "platform/ddraw.h"
#include "platform/gfxcontext.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// ---- GDI objects ----

enum class EObjKind { Font, Brush };

// A handle given to callers is the address of this base part, so casts pass through GdiObject* on
// the way to and from the handle type; kind tells which derived type is behind it.
struct GdiObject {
    explicit GdiObject(EObjKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    EObjKind kind;
    // DeleteObject reports success for a stock object but leaves it alive.
    bool stock = false;
};

// left and top lead from the pen position on the baseline to the bitmap's top-left corner; top
// counts upwards, which is why DrawLine subtracts it.
struct Glyph {
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<BYTE> coverage;  // width x height, 0..255
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(EObjKind::Font) {}
    ~FontObject() override
    {
        if (face)
            FT_Done_Face(face);
    }
    LOGFONTA lf{};
    FT_Face face = nullptr;
    bool mono = false, emboldenSynth = false, italicSynth = false;
    int ascent = 0, descent = 0, avgWidth = 0, maxWidth = 0;
    FT_UInt xPixels = 0, yPixels = 0;
    uint32_t atlasFace = 0;  // one number for each face, size and rendering: its glyphs look alike
    std::unique_ptr<FontObject> fallback;  // the Korean face at the same size, for missing glyphs
    // Filled by GetGlyph on first use. Pointers to a glyph's coverage hold while the font lives,
    // because an unordered_map does not move its elements when it grows and nothing here erases
    // one.
    std::unordered_map<char32_t, Glyph> glyphs;
};

struct BrushObject : GdiObject {
    explicit BrushObject(COLORREF c) : GdiObject(EObjKind::Brush), color(c) {}
    COLORREF color;
};

// surface and font are borrowed: destroying a context frees neither. font is null when the stock
// font could not be opened, so the text calls test for it.
struct DeviceContext {
    IDirectDrawSurface7* surface;
    FontObject* font;
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

// It is recursive because calls that already hold it can reach NewFont through StockFont, and
// NewFont locks it again.
std::recursive_mutex g_mutex;  // FreeType, the object registry and the glyph caches
FT_Library g_ft = nullptr;
std::set<GdiObject*> g_objects;
std::set<DeviceContext*> g_dcs;
// The Korean face: NanumGothic unless QUELMAR_KOREAN_FONT names another fontconfig family.
std::string DefaultKoreanFace()
{
    const char* name = std::getenv("QUELMAR_KOREAN_FONT");
    return name && *name ? name : "NanumGothic";
}
std::string g_koreanFace = DefaultKoreanFace();
std::unordered_map<uint16_t, char32_t> g_cp949Cache;

FT_Library Library()
{
    if (!g_ft && FT_Init_FreeType(&g_ft) != 0) {
        std::fprintf(stderr, "gdi: FreeType does not start\n");
        g_ft = nullptr;
    }
    return g_ft;
}

bool IsObject(HGDIOBJ h)
{
    return h && g_objects.count(reinterpret_cast<GdiObject*>(h));
}

DeviceContext* ToDC(HDC dc)
{
    auto* p = reinterpret_cast<DeviceContext*>(dc);
    return p && g_dcs.count(p) ? p : nullptr;
}

// ---- code page 949 ----

// One character of code page 949 text as its code point; unknown bytes give '?'.
char32_t DecodeChar(const char* s, int len)
{
    // The bytes 0xB0 0xA1 give the key 0xB0A1, which decodes to U+AC00. A lead byte is never zero,
    // so two-byte keys cannot collide with single-byte ones.
    uint16_t key = len == 2 ? uint16_t((BYTE(s[0]) << 8) | BYTE(s[1])) : BYTE(s[0]);
    if (len == 1 && BYTE(s[0]) < 0x80)
        return char32_t(BYTE(s[0]));
    auto it = g_cp949Cache.find(key);
    if (it != g_cp949Cache.end())
        return it->second;
    std::u16string u;
    char32_t cp = U'?';
    // The '?' for a character that does not decode to exactly one UTF-16 unit is cached too, so
    // the conversion is not tried again.
    if (Cp949ToUtf16(std::string(s, size_t(len)), u) && u.size() == 1)
        cp = u[0];
    g_cp949Cache.emplace(key, cp);
    return cp;
}

struct TextChar {
    char32_t cp;
    int byteOffset, byteLength;
};

std::vector<TextChar> Decode(const char* text, int length)
{
    std::vector<TextChar> out;
    for (int i = 0; i < length;) {
        // A lead byte at the very end has no second byte and is decoded alone, which keeps the
        // read within length.
        int n = (IsDBCSLeadByte(BYTE(text[i])) && i + 1 < length) ? 2 : 1;
        out.push_back({DecodeChar(text + i, n), i, n});
        i += n;
    }
    return out;
}

// ---- faces ----

bool IsKoreanFaceName(const std::string& utf8)
{
    static const char* kNames[] = {"굴림", "굴림체", "돋움", "돋움체", "바탕", "바탕체", "궁서", "궁서체", "맑은 고딕",
                                   "gulim", "gulimche", "dotum", "dotumche", "batang", "batangche", "gungsuh",
                                   "gungsuhche", "malgun gothic"};
    std::string lower = utf8;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* n : kNames)
        if (lower == n)
            return true;
    // Any other name written in Hangul is a Korean face too.
    for (size_t i = 0; i + 2 < utf8.size(); ++i)
        if (BYTE(utf8[i]) == 0xEA || BYTE(utf8[i]) == 0xEB || BYTE(utf8[i]) == 0xEC || BYTE(utf8[i]) == 0xED)
            return true;
    return false;
}

// The font file fontconfig gives for a family name and weight.
bool MatchFace(const std::string& family, bool bold, std::string* file, int* index, bool* isBold)
{
    if (!FcInit())
        return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // fontconfig answers with the nearest font it has, not necessarily the family asked for, so an
    // unknown name can still give a usable file.
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m)
        return false;
    // The string belongs to the pattern m, so it is copied into *file before m is destroyed.
    FcChar8* path = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    bool ok = FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(m, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
        *isBold = weight >= FC_WEIGHT_DEMIBOLD;
    }
    FcPatternDestroy(m);
    return ok;
}

// Fills f from its lf: finds the file, opens the face, sets the pixel size, then derives the
// metrics and the atlas number. On failure face is still null, so NewFont can call it again with
// another family.
bool OpenFace(FontObject* f, const std::string& family)
{
    bool bold = f->lf.lfWeight >= 600;
    std::string file;
    int index = 0;
    bool isBold = false;
    if (!MatchFace(family, bold, &file, &index, &isBold) || !Library())
        return false;
    if (FT_New_Face(g_ft, file.c_str(), index, &f->face) != 0) {
        f->face = nullptr;
        return false;
    }
    // Bold is made artificially only when it was asked for and the matched file is not bold
    // itself: weight 700 with a regular file sets this, weight 700 with a bold file does not.
    f->emboldenSynth = bold && !isBold;
    f->italicSynth = f->lf.lfItalic != 0;
    f->mono = f->lf.lfQuality == NONANTIALIASED_QUALITY || f->lf.lfQuality == DRAFT_QUALITY;
    FT_Face face = f->face;
    // Negative height: the character (em) height; positive: the cell height (ascent + descent).
    LONG h = f->lf.lfHeight;
    double em = 16.0;
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double cellUnits = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? double(os2->usWinAscent + os2->usWinDescent)
                                                                      : double(face->ascender - face->descender);
    // With 1000 units per em and a cell of 1250 units, a height of 16 gives 16 * 1000 / 1250 =
    // 12.8, later rounded to 13 pixels. A height of -12 gives 12 directly, and 0 keeps the default
    // of 16.
    if (h < 0)
        em = -h;
    else if (h > 0)
        em = h * face->units_per_EM / cellUnits;
    double emX = em;
    // lfWidth asks for an average character width: 6, with 1000 units per em and an average of
    // 500, gives 12 pixels across. Zero keeps the font's own proportions.
    if (f->lf.lfWidth > 0) {
        double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : face->units_per_EM / 2.0;
        emX = f->lf.lfWidth * face->units_per_EM / avg;
    }
    f->yPixels = FT_UInt(std::max(1.0, std::round(em)));
    f->xPixels = FT_UInt(std::max(1.0, std::round(emX)));
    FT_Set_Pixel_Sizes(face, f->xPixels, f->yPixels);
    // Taken from the rounded pixel size, so the metrics fit the glyphs as they are rendered.
    // Ascent and descent round up: 920 units at 13 pixels and 1000 units per em are 11.96, so 12.
    double scale = double(f->yPixels) / face->units_per_EM;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        f->ascent = int(std::ceil(os2->usWinAscent * scale));
        f->descent = int(std::ceil(os2->usWinDescent * scale));
    } else {
        // FreeType gives these in 1/64 pixel, with the descender negative below the baseline.
        f->ascent = int(std::ceil(face->size->metrics.ascender / 64.0));
        f->descent = int(std::ceil(-face->size->metrics.descender / 64.0));
    }
    double xScale = double(f->xPixels) / face->units_per_EM;
    f->avgWidth = os2 && os2->xAvgCharWidth > 0 ? int(std::lround(os2->xAvgCharWidth * xScale)) : int(f->xPixels / 2);
    f->maxWidth = int(std::ceil(face->max_advance_width * xScale));
    if (f->italicSynth) {
        // In 16.16 fixed point, each point moves right by 0x5000 / 0x10000, about 0.31, of its
        // height above the baseline.
        FT_Matrix shear = {0x10000, 0x5000, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    // Fonts of one face and size share their glyphs in the display's atlas; the Korean face
    // (the fallback for missing glyphs) is part of what they look like.
    static std::map<std::string, uint32_t> s_faces;
    const std::string look = file + "|" + std::to_string(index) + "|" + std::to_string(f->xPixels) + "x" +
                             std::to_string(f->yPixels) + "|" + std::to_string(f->mono) + std::to_string(f->emboldenSynth) +
                             std::to_string(f->italicSynth) + "|" + g_koreanFace;
    // An equal look gets the number it already has, and new ones count up from 1. Underline and
    // strike-out are not part of the look, as DrawLine adds them as separate bars.
    f->atlasFace = s_faces.emplace(look, uint32_t(s_faces.size() + 1)).first->second;
    return true;
}

FontObject* NewFont(const LOGFONTA& lf)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto f = std::make_unique<FontObject>();
    f->lf = lf;
    // A caller's name may fill the whole array, so the last byte is forced to zero.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    std::string face(f->lf.lfFaceName, strnlen(f->lf.lfFaceName, LF_FACESIZE));
    std::string utf8 = Utf8(face);
    // Without a name, the Hangul and default character sets mean the Korean face; with one, the
    // name alone decides.
    bool korean = utf8.empty() ? lf.lfCharSet == HANGUL_CHARSET || lf.lfCharSet == DEFAULT_CHARSET : IsKoreanFaceName(utf8);
    // The Korean face is the second choice when the named one cannot be opened. If that fails as
    // well, f is destroyed and nothing is registered.
    if (!OpenFace(f.get(), korean ? g_koreanFace : utf8) && !OpenFace(f.get(), g_koreanFace))
        return nullptr;
    if (!korean) {
        f->fallback = std::make_unique<FontObject>();
        f->fallback->lf = f->lf;
        // Having no fallback is not an error: GetGlyph then draws the main face's own
        // missing-glyph picture.
        if (!OpenFace(f->fallback.get(), g_koreanFace))
            f->fallback.reset();
    }
    FontObject* p = f.release();
    // From here the object lives until DeleteObject takes it out of the registry and deletes it.
    g_objects.insert(p);
    return p;
}

FontObject* StockFont()
{
    // Made once, on the first call. A null result is kept as well, and contexts that get it have
    // no font.
    static FontObject* s_font = [] {
        LOGFONTA lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = HANGUL_CHARSET;
        FontObject* f = NewFont(lf);
        if (f)
            f->stock = true;
        return f;
    }();
    return s_font;
}

const Glyph& GetGlyph(FontObject* f, char32_t cp)
{
    auto it = f->glyphs.find(cp);
    if (it != f->glyphs.end())
        return it->second;
    Glyph g;
    FT_Face face = f->face;
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    // The fallback's glyph is copied into f's own cache, so the next request ends at the first
    // find. A fallback has no fallback itself, so this goes one level deep.
    if (gi == 0 && f->fallback && FT_Get_Char_Index(f->fallback->face, cp) != 0)
        return f->glyphs.emplace(cp, GetGlyph(f->fallback.get(), cp)).first->second;
    FT_Int32 flags = f->mono ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : FT_LOAD_DEFAULT;
    // A glyph that fails to load is cached empty with no advance, so it is tried only once. If
    // just the rendering fails, the advance is still set.
    if (FT_Load_Glyph(face, gi, flags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (f->emboldenSynth)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, f->mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.width = int(bm.width);
            g.height = int(bm.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.coverage.resize(size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                const unsigned char* row = bm.buffer + y * bm.pitch;
                for (int x = 0; x < g.width; ++x) {
                    // Mono bitmaps pack eight pixels into a byte, highest bit first: x = 10 reads
                    // bit 5 of row[1]. Both kinds end up as one coverage byte per pixel.
                    BYTE v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
                    g.coverage[size_t(y) * g.width + x] = v;
                }
            }
        }
        // The advance is in 1/64 pixel and adding 32 rounds it to the nearest: 500 is about 7.8
        // pixels and (500 + 32) >> 6 is 8. It is read after emboldening, which can widen it.
        g.advance = int((slot->advance.x + 32) >> 6);
    }
    return f->glyphs.emplace(cp, std::move(g)).first->second;
}

int Height(const FontObject* f) { return f->ascent + f->descent; }

int Advance(FontObject* f, const TextChar& c)
{
    // A tab is as wide as one space, and CR and LF take no room, so single-line text that still
    // contains them measures as if they were not there.
    if (c.cp == U'\t' || c.cp == U'\r' || c.cp == U'\n')
        return c.cp == U'\t' ? GetGlyph(f, U' ').advance : 0;
    return GetGlyph(f, c.cp).advance;
}

int LineWidth(FontObject* f, const std::vector<TextChar>& chars, size_t from, size_t to)
{
    int w = 0;
    for (size_t i = from; i < to; ++i)
        w += Advance(f, chars[i]);
    return w;
}

// Draws one line of characters with its top-left at (x, y), clipped to clip (surface pixels).
void DrawLine(DeviceContext* dc, const std::vector<TextChar>& chars, size_t from, size_t to, int x, int y, const RECT* clip)
{
    FontObject* f = dc->font;
    int w = LineWidth(f, chars, from, to), h = Height(f);
    RECT box{x, y, x + w, y + h};
    if (clip && !(box.left < clip->right && box.right > clip->left && box.top < clip->bottom && box.bottom > clip->top))
        return;
    // The background goes down before the glyphs and covers only the advance width, not the margin
    // added below.
    if (dc->bkMode == OPAQUE) {
        RECT bg = box;
        if (clip) {
            bg.left = std::max(bg.left, clip->left);
            bg.top = std::max(bg.top, clip->top);
            bg.right = std::min(bg.right, clip->right);
            bg.bottom = std::min(bg.bottom, clip->bottom);
        }
        if (bg.right > bg.left && bg.bottom > bg.top)
            dc->surface->FillRgb(bg, dc->bk);
    }
    // Glyphs may reach past their advance (italics, bearings): a margin on both sides; nothing
    // reaches above or below the line.
    const int margin = h / 2 + 2;
    TextRun run;
    run.box = RECT{x - margin, y, x + w + margin, y + h};
    if (clip && !IntersectRect(run.box, *clip))
        return;
    run.glyphs.reserve(to - from);
    int pen = x;
    for (size_t i = from; i < to; ++i) {
        const TextChar& c = chars[i];
        if (c.cp >= U' ') {
            const Glyph& g = GetGlyph(f, c.cp);
            // Spaces have no bitmap but still move the pen. The atlas key holds the font's face
            // number in the high 32 bits and the code point in the low 32; the coverage pointer
            // leads into the font's glyph cache, whose elements stay in place until the run is
            // drawn.
            if (g.width > 0 && g.height > 0)
                run.glyphs.push_back({(uint64_t(f->atlasFace) << 32) | uint64_t(c.cp), pen + g.left, y + f->ascent - g.top,
                                      g.width, g.height, g.coverage.data()});
        }
        pen += Advance(f, c);
    }
    if (f->lf.lfUnderline)
        run.bars.push_back(RECT{x, y + f->ascent + 1, x + w, y + f->ascent + 2});
    // With an ascent of 12 the bar is one pixel high at y + 8.
    if (f->lf.lfStrikeOut)
        run.bars.push_back(RECT{x, y + f->ascent - f->ascent / 3, x + w, y + f->ascent - f->ascent / 3 + 1});
    dc->surface->DrawTextRun(run, dc->text);
}

bool BreaksAfter(const std::vector<TextChar>& chars, size_t i)
{
    // After a space, or between two characters when either is a double-byte one.
    if (chars[i].cp == U' ')
        return true;
    return i + 1 < chars.size() && (chars[i].byteLength == 2 || chars[i + 1].byteLength == 2);
}

// A half-open range of indexes into the decoded characters, not byte offsets.
struct Line {
    size_t from, to;
};

// Cuts the text at CR, LF or CR LF, then wraps each paragraph when DT_WORDBREAK is set. A
// paragraph gives at least one line even when empty, so "a\n" gives two lines and empty text gives
// one.
std::vector<Line> LayoutLines(FontObject* f, const std::vector<TextChar>& chars, UINT format, int width)
{
    std::vector<Line> lines;
    size_t start = 0;
    auto paragraph = [&](size_t from, size_t to) {
        if (!(format & DT_WORDBREAK)) {
            lines.push_back({from, to});
            return;
        }
        size_t lineStart = from;
        while (true) {
            int w = 0;
            size_t i = lineStart, lastBreak = SIZE_MAX;
            for (; i < to; ++i) {
                int a = Advance(f, chars[i]);
                // i > lineStart makes each line take at least one character; without it, a width
                // smaller than a letter would loop for ever. Spaces never start a new line but
                // hang past the edge.
                if (w + a > width && i > lineStart && chars[i].cp != U' ')
                    break;
                w += a;
                if (BreaksAfter(chars, i))
                    lastBreak = i;
            }
            if (i >= to) {
                lines.push_back({lineStart, to});
                return;
            }
            // With ten-pixel characters and a width of 35, the c of "ab cd" would reach 40.
            // lastBreak is the space at 2, so the line becomes [0, 2) and the next starts at 3. A
            // word with no break point is cut at i.
            size_t end = lastBreak != SIZE_MAX ? lastBreak + 1 : i;
            size_t visibleEnd = end;
            while (visibleEnd > lineStart && chars[visibleEnd - 1].cp == U' ')
                --visibleEnd;
            lines.push_back({lineStart, visibleEnd});
            lineStart = end;
            // Spaces at the break belong to neither line, and if nothing but spaces remains, no
            // further line is made.
            while (lineStart < to && chars[lineStart].cp == U' ')
                ++lineStart;
            if (lineStart >= to)
                return;
        }
    };
    if (format & DT_SINGLELINE) {
        paragraph(0, chars.size());
        return lines;
    }
    for (size_t i = 0; i <= chars.size(); ++i) {
        if (i == chars.size()) {
            paragraph(start, i);
            break;
        }
        if (chars[i].cp == U'\r' || chars[i].cp == U'\n') {
            paragraph(start, i);
            // CR LF counts as one line end; without this step it would add an empty line.
            if (chars[i].cp == U'\r' && i + 1 < chars.size() && chars[i + 1].cp == U'\n')
                ++i;
            start = i + 1;
        }
    }
    return lines;
}

// Takes out the '&' marks and turns a doubled one into a single '&': "&Save && exit" becomes "Save
// & exit".
std::string StripPrefixes(const char* text, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i) {
        // Both bytes are copied together, because the second is not a character of its own.
        if (IsDBCSLeadByte(BYTE(text[i])) && i + 1 < length) {
            out.append(text + i, 2);
            ++i;
        } else if (text[i] == '&') {
            if (i + 1 < length && text[i + 1] == '&')
                out.push_back('&'), ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

COLORREF EdgeColor(int which)
{
    // The classic 3-D colours: highlight, light, shadow, dark shadow.
    static const COLORREF kColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 0)};
    return kColors[which];
}

}  // namespace

// ---- device contexts (made by the surfaces) ----

HDC GdiCreateSurfaceDC(IDirectDrawSurface7* surface)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto* dc = new DeviceContext{surface, StockFont()};
    g_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

void GdiDestroySurfaceDC(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc)
        return;
    g_dcs.erase(dc);
    delete dc;
}

// ---- objects ----

void SetKoreanFontFace(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Applies to fonts opened from now on; those already open, the stock font included, keep their
    // face. A null or empty name leaves the setting alone.
    if (name && *name)
        g_koreanFace = name;
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(NewFont(*lf)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // The structure was zeroed and its last name byte is not written, so a longer name is cut but
    // still terminated.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto* b = new BrushObject(color);
    g_objects.insert(b);
    return reinterpret_cast<HBRUSH>(static_cast<GdiObject*>(b));
}

HGDIOBJ GetStockObject(int index)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (index != DEFAULT_GUI_FONT && index != SYSTEM_FONT)
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(static_cast<GdiObject*>(StockFont()));
}

BOOL DeleteObject(HGDIOBJ obj)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!IsObject(obj))
        return FALSE;
    auto* o = reinterpret_cast<GdiObject*>(obj);
    if (o->stock)
        return TRUE;
    // A font still selected somewhere falls back to the stock font there.
    for (DeviceContext* dc : g_dcs)
        if (dc->font == o)
            dc->font = StockFont();
    // Done after the loop above, so that no context is left pointing at a deleted font.
    g_objects.erase(o);
    delete o;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc || !IsObject(obj))
        return nullptr;
    auto* o = reinterpret_cast<GdiObject*>(obj);
    if (o->kind != EObjKind::Font)
        return obj;  // brushes are passed to FillRect directly
    // The caller gets the old font back and can select it again when it has finished drawing.
    HGDIOBJ prev = reinterpret_cast<HGDIOBJ>(static_cast<GdiObject*>(dc->font));
    dc->font = static_cast<FontObject*>(o);
    return prev;
}

namespace {

// One attribute of a device context: set returns the value it replaces, and both return `fail`
// for a handle that is not a device context.
template <class T> T SwapAttribute(HDC hdc, T DeviceContext::*field, T value, T fail)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    return dc ? std::exchange(dc->*field, value) : fail;
}

template <class T> T ReadAttribute(HDC hdc, T DeviceContext::*field, T fail)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    return dc ? dc->*field : fail;
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    // The mask clears the top byte, so a stored colour can never equal CLR_INVALID, which stands
    // for a bad handle.
    return SwapAttribute(hdc, &DeviceContext::text, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC hdc) { return ReadAttribute(hdc, &DeviceContext::text, CLR_INVALID); }

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return SwapAttribute(hdc, &DeviceContext::bk, color & 0x00FFFFFF, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode)
{
    // 0 is neither of the two modes, so it can mean failure here and in GetBkMode.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return SwapAttribute(hdc, &DeviceContext::bkMode, mode, 0);
}

int GetBkMode(HDC hdc) { return ReadAttribute(hdc, &DeviceContext::bkMode, 0); }

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc || !dc->font || !tm)
        return FALSE;
    const FontObject* f = dc->font;
    tm->tmHeight = Height(f);
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    // The part of the line height beyond the em: a height of 16 with 13 pixels per em gives 3. It
    // is held at 0 when the em is the taller one.
    tm->tmInternalLeading = std::max(0, Height(f) - int(f->yPixels));
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = f->avgWidth;
    tm->tmMaxCharWidth = f->maxWidth;
    tm->tmWeight = f->lf.lfWeight;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    // Null text is accepted when length is 0; the extent is then zero wide and still one line
    // high.
    if (!dc || !dc->font || !size || (length > 0 && !text) || length < 0)
        return FALSE;
    std::vector<TextChar> chars = Decode(text, length);
    size->cx = LineWidth(dc->font, chars, 0, chars.size());
    size->cy = Height(dc->font);
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc || !dc->font || (length > 0 && !text) || length < 0)
        return FALSE;
    std::vector<TextChar> chars = Decode(text, length);
    // The whole text is one line here: nothing is clipped to a rectangle, and '&' is drawn as it
    // stands.
    DrawLine(dc, chars, 0, chars.size(), x, y, nullptr);
    return TRUE;
}

int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc || !dc->font || !rect || !text)
        return 0;
    if (length < 0)
        length = int(std::strlen(text));
    std::string s = (format & DT_NOPREFIX) ? std::string(text, size_t(length)) : StripPrefixes(text, length);
    std::vector<TextChar> chars = Decode(s.data(), int(s.size()));
    FontObject* f = dc->font;
    const int lineH = Height(f);
    int width = rect->right - rect->left;
    // The wrapping limit is kept at 1 or more, even for an empty or reversed rectangle.
    std::vector<Line> lines = LayoutLines(f, chars, format, std::max(width, 1));
    int maxW = 0;
    for (const Line& l : lines)
        maxW = std::max(maxW, LineWidth(f, chars, l.from, l.to));
    int total = int(lines.size()) * lineH;
    if (format & DT_CALCRECT) {
        // Wrapped text keeps the given width unless a word is wider; other text takes its own.
        bool wrapped = (format & DT_WORDBREAK) && lines.size() > 1;
        rect->right = rect->left + (wrapped ? std::max(width, maxW) : maxW);
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Vertical alignment applies to single lines only: a rectangle 40 high and a line of 16 start
    // the text (40 - 16) / 2 = 12 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineH;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    for (const Line& l : lines) {
        // The y > rect->top test lets the first line through even when the rectangle is lower than
        // one line.
        if ((format & DT_EDITCONTROL) && y + lineH > rect->bottom && y > rect->top)
            break;  // an edit control shows no partial last line
        int w = LineWidth(f, chars, l.from, l.to);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        DrawLine(dc, chars, l.from, l.to, x, y, clip);
        y += lineH;
    }
    // y has already moved past the line, so the centred line of 16 in a rectangle of 40 returns 12
    // + 16 = 28, the distance from the rectangle's top to the bottom of the text.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return (format & DT_SINGLELINE) ? y - rect->top : total;
    return total;
}

int DrawTextExA(HDC hdc, char* text, int length, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    if (params && rect && (params->iLeftMargin || params->iRightMargin)) {
        RECT inner{rect->left + params->iLeftMargin, rect->top, rect->right - params->iRightMargin, rect->bottom};
        int r = DrawTextA(hdc, text, length, &inner, format);
        if (format & DT_CALCRECT) {
            rect->right = inner.right + params->iRightMargin;
            rect->bottom = inner.bottom;
        }
        return r;
    }
    return DrawTextA(hdc, text, length, rect, format);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    // IsObject has to come before the kind test, as kind may be read only from a registered
    // object.
    if (!dc || !rect || !IsObject(brush) || reinterpret_cast<GdiObject*>(brush)->kind != EObjKind::Brush)
        return 0;
    dc->surface->FillRgb(*rect, static_cast<BrushObject*>(reinterpret_cast<GdiObject*>(brush))->color);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc || !rect)
        return FALSE;
    dc->surface->InvertRgb(*rect);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    // Outer ring then inner ring; raised: light top-left, dark bottom-right; sunken the reverse.
    struct Ring {
        UINT raised, sunken;
        // The numbers are EdgeColor indexes: a raised outer ring takes 1 at the top and left and 3
        // at the bottom and right, a sunken one 2 and 0. If both bits of a ring are set, raised
        // wins.
        int raisedTL, raisedBR, sunkenTL, sunkenBR;
    } rings[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, 1, 3, 2, 0}, {BDR_RAISEDINNER, BDR_SUNKENINNER, 0, 2, 3, 1}};
    for (const Ring& ring : rings) {
        int tl, br;
        if (edge & ring.raised) {
            tl = ring.raisedTL;
            br = ring.raisedBR;
        } else if (edge & ring.sunken) {
            tl = ring.sunkenTL;
            br = ring.sunkenBR;
        } else {
            continue;
        }
        if (r.right - r.left < 1 || r.bottom - r.top < 1)
            break;
        if (flags & BF_TOP)
            dc->surface->FillRgb(RECT{r.left, r.top, r.right, r.top + 1}, EdgeColor(tl));
        if (flags & BF_LEFT)
            dc->surface->FillRgb(RECT{r.left, r.top, r.left + 1, r.bottom}, EdgeColor(tl));
        // Bottom and right are drawn after top and left, so the corners they share take the br
        // colour.
        if (flags & BF_BOTTOM)
            dc->surface->FillRgb(RECT{r.left, r.bottom - 1, r.right, r.bottom}, EdgeColor(br));
        if (flags & BF_RIGHT)
            dc->surface->FillRgb(RECT{r.right - 1, r.top, r.right, r.bottom}, EdgeColor(br));
        // Only the sides that were asked for move inward, so the next ring and the middle reach
        // the full edge on the others.
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        dc->surface->FillRgb(r, EdgeColor(1));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    // Negative values are refused before the casts, which would turn them into large unsigned
    // numbers.
    if (!dc || x < 0 || y < 0 || DWORD(x) >= dc->surface->Width() || DWORD(y) >= dc->surface->Height())
        return CLR_INVALID;
    dc->surface->FillRgb(RECT{x, y, x + 1, y + 1}, color);
    // Returns the colour the surface can really hold: going to its pixel format and back loses
    // whatever that format has no bits for.
    return PixelToColorRef(dc->surface->Format(), ColorRefToPixel(dc->surface->Format(), color));
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DeviceContext* dc = ToDC(hdc);
    return dc ? dc->surface->ReadRgb(x, y) : CLR_INVALID;
}

int GetDeviceCaps(HDC, int index)
{
    // A fixed 96 dots per inch makes 9 points MulDiv(9, 96, 72) = 12 pixels. The context is not
    // looked at, and other indexes give 0.
    return index == LOGPIXELSX || index == LOGPIXELSY ? 96 : 0;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long v = (long long)number * numerator;
    long long half = std::llabs((long long)denominator) / 2;
    // Half the divisor is added away from zero, so exact halves round outward: for 5 * 1 / 2, 5 +
    // 1 = 6 and 6 / 2 = 3, while -5 gives -3.
    v += ((v < 0) != (denominator < 0)) ? -half : half;
    long long r = v / denominator;
    // A quotient outside the int range gives -1, the same value as a zero denominator and a true
    // result of -1.
    return r > INT32_MAX || r < INT32_MIN ? -1 : int(r);
}
