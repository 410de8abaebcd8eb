/*
 * Keeps formatted text as one entry per character, breaks it into display lines and answers rich
 * edit messages about it. A double-byte character or a paragraph mark takes one position, so
 * positions and byte counts differ. Characters carry an index into a format table whose slot 0 is
 * the default format, and a paragraph's alignment sits on the mark that ends it, or in
 * m_nFinalAlign for the last paragraph. HandleMessage routes edits to ReplaceSelection and
 * ApplyFormat; whatever changes text, widths or alignment must call Relayout before the lines are
 * read again.
 */
#include "platform/richedit.h"

#include "platform/cp949.h"
#include "platform/controlwindow.h"
#include "platform/textmetrics.h"
#include "platform/window.h"

#include <cstring>
#include <memory>

namespace {
// Twips to device pixels at the control's resolution.
int TwipsToPixels(long long twips)
{
    // There are 1440 twips to an inch. The product is formed in 64 bits so large rectangles do not
    // overflow, and the division truncates toward zero.
    return int(twips * CRichEditControl::PIXELS_PER_INCH / 1440);
}

// A double-byte blank does not count, so lines neither break after it nor let it hang past the
// edge.
bool IsSpace(char lead, uint8_t bytes)
{
    return bytes == 1 && (lead == ' ' || lead == '\t');
}

constexpr COLORREF WINDOW_TEXT = 0x000000;    // the automatic text colour
constexpr COLORREF WINDOW_COLOUR = 0xFFFFFF;  // the system background colour
}

// Slot 0 has to exist before the layout, since Resolve falls back to it. The first Relayout also
// leaves one empty line, so m_vLines has an entry to index even with no text.
CRichEditControl::CRichEditControl(DWORD, int width, int height) : m_nWidth(width), m_nHeight(height)
{
    m_vFormats.push_back(Format{});
    Relayout();
}

const CRichEditControl::Format& CRichEditControl::Resolve(uint16_t index) const
{
    return index < m_vFormats.size() ? m_vFormats[index] : m_vFormats[0];
}

// The search starts at 1 because slot 0 changes with the default format. Text given a format that
// happens to equal the default gets its own slot and keeps its look when the default changes
// later.
uint16_t CRichEditControl::Intern(const Format& f)
{
    for (size_t i = 1; i < m_vFormats.size(); ++i)
        if (m_vFormats[i] == f) return uint16_t(i);
    if (m_vFormats.size() >= 0xFFFF) return 0;  // table full: the default format stands in
    m_vFormats.push_back(f);
    return uint16_t(m_vFormats.size() - 1);
}

// A format with no face, size or bold uses the control's own font as it is. When just the size is
// unset, the pixel height comes from that font's line height.
uintptr_t CRichEditControl::FontOf(uint16_t index) const
{
    const Format& f = Resolve(index);
    if (f.strFace.empty() && f.nHeightTwips == 0 && !f.bBold) return m_hFont;
    ITextMetrics* m = GetTextMetrics();
    int px = f.nHeightTwips > 0 ? TwipsToPixels(f.nHeightTwips) : m->LineHeight(m_hFont);
    return m->FontFor(f.strFace.c_str(), px, f.bBold);
}

int CRichEditControl::CharWidth(const Char& c) const
{
    if (c.IsMark()) return 0;
    ITextMetrics* m = GetTextMetrics();
    // Cached widths belong to the metrics object that measured them, so a different one empties
    // the cache.
    if (m != m_pWidthMetrics) {
        m_mapWidths.clear();
        m_pWidthMetrics = m;
    }
    // The key packs format, lead byte and trail byte: 'A' (0x41) in format 2 is 0x00024100. Since
    // it holds the format's index and not its contents, changing a slot or the control's font
    // requires clearing the map.
    uint32_t key = (uint32_t(c.nFormat) << 16) | (uint32_t(uint8_t(c.cLead)) << 8) |
                   (c.nBytes == 2 ? uint8_t(c.cTrail) : 0u);
    auto it = m_mapWidths.find(key);
    if (it != m_mapWidths.end()) return it->second;
    const char bytes[2] = {c.cLead, c.cTrail};
    int w = m->TextWidth(FontOf(c.nFormat), bytes, c.nBytes);
    m_mapWidths.emplace(key, w);
    return w;
}

// Rebuilds the lines from position `from` on, which must be the start of a paragraph, and keeps
// the earlier ones with their y. A width of zero or less turns wrapping off. At least one line
// results, even for empty text, and text ending in a mark gets an empty line after it.
void CRichEditControl::Wrap(int width, std::vector<DisplayLine>& lines, int from) const
{
    auto keep = std::lower_bound(lines.begin(), lines.end(), from,
                                 [](const DisplayLine& l, int p) { return l.nStart < p; });
    lines.erase(from > 0 ? keep : lines.begin(), lines.end());
    ITextMetrics* metrics = GetTextMetrics();
    const int n = CharCount();
    // With no line kept there is nothing to continue from, so the layout starts at the top of the
    // text.
    int pos = lines.empty() ? 0 : from;
    int y = lines.empty() ? 0 : lines.back().nY + lines.back().nHeight;
    while (true) {
        int pe = pos;
        while (pe < n && !m_vChars[pe].IsMark()) ++pe;
        const WORD align = pe < n ? m_vChars[pe].nAlign : m_nFinalAlign;
        int ls = pos;
        do {
            // lastBreak is the position just after the latest blank on this line, or -1 when there
            // was none.
            int w = 0, i = ls, lastBreak = -1;
            while (i < pe) {
                const Char& c = m_vChars[i];
                const int cw = CharWidth(c);
                const bool space = IsSpace(c.cLead, c.nBytes);
                // Blanks may hang past the edge; anything else starts the next line.
                if (width > 0 && !space && w + cw > width && i > ls) break;
                w += cw;
                ++i;
                if (space) lastBreak = i;
            }
            int le = i, lineWidth = w;
            // The line overflowed inside a word, so it goes back to the last blank and is measured
            // again. With 10-pixel characters and width 50, "ab cdef" stops at 'e'; the line
            // becomes "ab " and the next one starts at 'c'. A word with no blank before it is cut
            // where it overflowed.
            if (i < pe && lastBreak > ls) {
                le = lastBreak;
                lineWidth = 0;
                for (int k = ls; k < le; ++k) lineWidth += CharWidth(m_vChars[k]);
            }
            // Trailing blanks do not count toward the width the alignment uses.
            for (int k = le - 1; k >= ls && IsSpace(m_vChars[k].cLead, m_vChars[k].nBytes); --k)
                lineWidth -= CharWidth(m_vChars[k]);
            // The paragraph's last line owns the mark. It is left out of the line's length but
            // counts for the height, which gives an empty paragraph the height of its mark's font.
            const bool mark = le == pe && pe < n;
            int height = 0;
            for (int k = ls; k < le + (mark ? 1 : 0); ++k)
                height = std::max(height, metrics->LineHeight(FontOf(m_vChars[k].nFormat)));
            // A line with neither characters nor a mark, as after a final mark, takes the height
            // of the character before it, or of the default format when the text is empty.
            if (height == 0) {
                uint16_t f = le > 0 && le <= n ? m_vChars[le - 1].nFormat : 0;
                height = metrics->LineHeight(FontOf(f));
            }
            // At least one pixel per line keeps each y above the one before, which the search in
            // EM_CHARFROMPOS relies on.
            height = std::max(1, height);
            lines.push_back({ls, le - ls, mark, y, height, lineWidth, align});
            y += height;
            ls = le;
        } while (ls < pe);
        if (pe >= n) break;
        pos = pe + 1;
    }
}

void CRichEditControl::Relayout(int from)
{
    // Paragraphs before the one holding `from` keep their lines (appending re-wraps the last only).
    while (from > 0 && !m_vChars[from - 1].IsMark()) --from;
    Wrap(m_nWidth, m_vLines, from);
}

void CRichEditControl::SetSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    Relayout();
}

int CRichEditControl::LineOf(int pos) const
{
    auto it = std::upper_bound(m_vLines.begin(), m_vLines.end(), pos,
                               [](int p, const DisplayLine& l) { return p < l.nStart; });
    return it == m_vLines.begin() ? 0 : int(it - m_vLines.begin()) - 1;
}

// Stored colours are masked to 24 bits, so the out-of-range result 0xFFFFFFFF cannot be mistaken
// for one.
COLORREF CRichEditControl::CharColour(int pos) const
{
    if (pos < 0 || pos >= CharCount()) return 0xFFFFFFFFu;
    const Format& f = Resolve(m_vChars[pos].nFormat);
    return f.bAutoColour ? WINDOW_TEXT : f.crColour;
}

// Turns a range of positions, clamped to the text, into bytes. A letter, a double-byte character
// and a mark are 3 positions but 4 bytes, or 5 with crlf.
std::string CRichEditControl::Bytes(int from, int to, bool crlf) const
{
    std::string out;
    from = std::clamp(from, 0, CharCount());
    to = std::clamp(to, from, CharCount());
    for (int i = from; i < to; ++i) {
        const Char& c = m_vChars[i];
        if (c.IsMark()) {
            out += crlf ? "\r\n" : "\r";
        } else {
            out += c.cLead;
            if (c.nBytes == 2) out += c.cTrail;
        }
    }
    return out;
}

std::string CRichEditControl::PlainText() const
{
    return Bytes(0, CharCount(), true);
}

// Gives the index of the mark that ends the paragraph, or CharCount() for the last paragraph,
// which has none. Callers compare with the count to choose between the mark's alignment and
// m_nFinalAlign.
int CRichEditControl::ParagraphEnd(int pos) const
{
    int i = std::clamp(pos, 0, CharCount());
    while (i < CharCount() && !m_vChars[i].IsMark()) ++i;
    return i;
}

// Positions past the end are cut to the text length and a negative cpMax means the end, so (0, -1)
// selects everything.
void CRichEditControl::SetSelection(LONG cpMin, LONG cpMax)
{
    const int n = CharCount();
    if (cpMin < 0) {
        m_nSelMin = m_nSelMax = SelEnd();  // deselect: the insertion point goes to the selection's end
    } else {
        m_nSelMin = std::min<LONG>(cpMin, n);
        m_nSelMax = cpMax < 0 ? n : std::min<LONG>(cpMax, n);
    }
    // A format chosen at the old insertion point does not follow the selection to a new place.
    m_nInsertFormat = -1;
}

// Picks the format for text inserted at pos: a pending one from ApplyFormat first, then that of
// the character before, then at the very start that of the first character.
uint16_t CRichEditControl::FormatBefore(int pos) const
{
    if (m_nInsertFormat >= 0) return uint16_t(m_nInsertFormat);
    if (pos > 0 && pos <= CharCount()) return m_vChars[pos - 1].nFormat;
    return m_vChars.empty() ? 0 : m_vChars[0].nFormat;
}

// All text enters here, from WM_SETTEXT as well as EM_REPLACESEL, so line ends, the limit and the
// layout are handled in one place. CR LF, a lone CR and a lone LF each become one mark, and zero
// bytes are skipped.
void CRichEditControl::ReplaceSelection(const char* text, size_t size)
{
    const int start = SelStart(), end = SelEnd();
    // Format and alignment are read before the erase, while the replaced characters and the
    // paragraph's mark are still at these positions. New marks take that alignment, so splitting a
    // centred paragraph leaves both halves centred.
    const uint16_t format = start < end ? m_vChars[start].nFormat : FormatBefore(start);
    const int pe = ParagraphEnd(end);
    const uint8_t align = uint8_t(pe < CharCount() ? m_vChars[pe].nAlign : m_nFinalAlign);

    std::vector<Char> insert;
    for (size_t i = 0; i < size; ++i) {
        const char b = text[i];
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
            insert.push_back({'\r', 0, 1, align, format});
        } else if (IsDBCSLeadByte(uint8_t(b))) {
            if (i + 1 >= size) break;  // half a character at the end is dropped
            insert.push_back({b, text[i + 1], 2, 0, format});
            ++i;
        } else if (b) {
            insert.push_back({b, 0, 1, 0, format});
        }
    }
    if (m_nLimit >= 0) {
        // The limit counts characters, not bytes, and replaced ones free their room: limit 10 with
        // 8 characters, 3 of them selected, leaves room for 5. Text already over the limit stays,
        // but nothing is added to it.
        long long room = m_nLimit - (CharCount() - (end - start));
        if (room < (long long)insert.size()) insert.resize(size_t(std::max(0LL, room)));
    }
    m_vChars.erase(m_vChars.begin() + start, m_vChars.begin() + end);
    m_vChars.insert(m_vChars.begin() + start, insert.begin(), insert.end());
    m_nSelMin = m_nSelMax = start + int(insert.size());
    m_nInsertFormat = -1;
    Relayout(std::min(start, CharCount()));
}

// Changes the properties named in dwMask and carries the rest over from each old format. Depending
// on scope this reaches all characters, the selection, the pending insertion format or the default
// format in slot 0.
void CRichEditControl::ApplyFormat(const CHARFORMATA& cf, WPARAM scope)
{
    // The background colour lies beyond the end of the smaller structure, so it is read when
    // cbSize says the caller passed the larger one.
    const bool extended = cf.cbSize >= sizeof(CHARFORMAT2A);
    auto apply = [&](Format f) {
        if (cf.dwMask & CFM_COLOR) {
            f.bAutoColour = (cf.dwEffects & CFE_AUTOCOLOR) != 0;
            f.crColour = cf.crTextColor & 0xFFFFFF;
        }
        if (cf.dwMask & CFM_SIZE) f.nHeightTwips = std::clamp<LONG>(cf.yHeight, 0, 1440 * 16);
        // The length is bounded because a name may fill the array without a terminator.
        if (cf.dwMask & CFM_FACE) f.strFace.assign(cf.szFaceName, strnlen(cf.szFaceName, RICH_FACESIZE));
        if (cf.dwMask & CFM_BOLD) f.bBold = (cf.dwEffects & CFE_BOLD) != 0;
        if (extended && (cf.dwMask & CFM_BACKCOLOR)) {
            const auto& cf2 = static_cast<const CHARFORMAT2A&>(cf);
            f.bAutoBack = (cf.dwEffects & CFE_AUTOBACKCOLOR) != 0;
            f.crBack = cf2.crBackColor & 0xFFFFFF;
        }
        return f;
    };
    // Applies to a run of characters, re-using one new format per old one.
    auto applyRange = [&](int from, int to) {
        std::unordered_map<uint16_t, uint16_t> mapped;
        for (int i = from; i < to; ++i) {
            uint16_t old = m_vChars[i].nFormat;
            auto it = mapped.find(old);
            // apply works on its own copy of the format, so Intern may grow the table without
            // invalidating what it is given.
            if (it == mapped.end()) it = mapped.emplace(old, Intern(apply(Resolve(old)))).first;
            m_vChars[i].nFormat = it->second;
        }
    };
    if (scope & SCF_ALL) {
        applyRange(0, CharCount());
    } else if (scope & SCF_SELECTION) {
        // With nothing selected no character changes. The format waits in m_nInsertFormat for the
        // next insertion, and moving the selection discards it.
        if (SelStart() == SelEnd()) {
            m_nInsertFormat = Intern(apply(Resolve(FormatBefore(SelStart()))));
            return;
        }
        applyRange(SelStart(), SelEnd());
        Relayout(SelStart());  // only the selection's paragraphs can change shape
        return;
    } else {
        // Characters that refer to slot 0 change with it, wherever they stand, so the whole text
        // is laid out again.
        m_vFormats[0] = apply(m_vFormats[0]);
        m_mapWidths.clear();  // the default format's widths are keyed by index 0
    }
    Relayout();
}

// Lays the text from cpMin into a rectangle given in twips, draws it if render is set, and returns
// the position after the last line that fitted. Passing that back as cpMin gives the next page. If
// not even the first line fits, cpMin itself comes back, so a paging caller must stop when the
// result does not advance.
LRESULT CRichEditControl::FormatRange(BOOL render, const FORMATRANGE* fr)
{
    if (!fr) return 0;  // frees cached data: nothing is cached
    const int n = CharCount();
    const int cpMin = std::clamp<LONG>(fr->chrg.cpMin, 0, n);
    const int cpMax = fr->chrg.cpMax < 0 ? n : std::clamp<LONG>(fr->chrg.cpMax, cpMin, n);
    const int left = TwipsToPixels(fr->rc.left), top = TwipsToPixels(fr->rc.top);
    const int width = TwipsToPixels((long long)fr->rc.right - fr->rc.left);
    const int height = TwipsToPixels((long long)fr->rc.bottom - fr->rc.top);

    std::vector<DisplayLine> local;
    const std::vector<DisplayLine>* lines = &m_vLines;
    // The control's own lines serve when the width matches; any other width is wrapped into a
    // local list, leaving the control's layout untouched.
    if (width != m_nWidth) {
        Wrap(width, local);
        lines = &local;
    }
    // Steps back to the line that holds cpMin, whose y then becomes the top of the rectangle.
    auto first = std::upper_bound(lines->begin(), lines->end(), cpMin,
                                  [](int p, const DisplayLine& l) { return p < l.nStart; });
    if (first != lines->begin()) --first;
    if (first == lines->end()) return cpMin;

    ITextMetrics* metrics = GetTextMetrics();
    const int y0 = first->nY;
    int next = cpMin;
    for (auto line = first; line != lines->end() && line->nStart < std::max(cpMax, cpMin + 1); ++line) {
        // With 20-pixel lines and a height of 50, the third line would end at 60, so two are drawn
        // and the third one's start is returned.
        if (line->nY - y0 + line->nHeight > height) break;  // a line that does not fit whole waits
        const int from = std::max(line->nStart, cpMin), to = std::min(line->nStart + line->nLength, cpMax);
        if (render && fr->hdc) {
            int x = left;
            if (line->nAlign == PFA_CENTER) x += (width - line->nWidth) / 2;
            else if (line->nAlign == PFA_RIGHT) x += width - line->nWidth;
            // When the range begins inside a line, the skipped characters still take up their
            // width, so the rest stays where the full line has it.
            for (int k = line->nStart; k < from; ++k) x += CharWidth(m_vChars[k]);
            // One call per run of characters in the same format.
            for (int k = from; k < to;) {
                const uint16_t format = m_vChars[k].nFormat;
                int e = k, runWidth = 0;
                while (e < to && m_vChars[e].nFormat == format) runWidth += CharWidth(m_vChars[e++]);
                const std::string bytes = Bytes(k, e, false);
                const Format& f = Resolve(format);
                const uintptr_t font = FontOf(format);
                // Runs share the line's bottom edge: a 20-pixel font on a 30-pixel line is drawn
                // 10 pixels lower.
                const int y = top + line->nY - y0 + line->nHeight - metrics->LineHeight(font);
                // The background is passed in 64 bits so that -1, for an automatic one, differs
                // from every colour.
                metrics->DrawTextRun(uintptr_t(fr->hdc), font, x, y, bytes.data(), int(bytes.size()),
                                     f.bAutoColour ? WINDOW_TEXT : f.crColour, f.bAutoBack ? -1 : int64_t(f.crBack));
                x += runWidth;
                k = e;
            }
        }
        // Counts the mark as consumed together with its line; otherwise the next page would begin
        // with an empty line.
        next = std::min(line->nStart + line->nLength + (line->bMark ? 1 : 0), cpMax);
        if (line->nStart + line->nLength >= cpMax) break;
    }
    return next;
}

// Sends the text to the callback in blocks of up to STREAM_BLOCK bytes and returns the number of
// bytes taken. Blocks are cut by size alone, so a double-byte character or a CR LF may be spread
// over two calls.
LRESULT CRichEditControl::StreamOut(WPARAM format, EDITSTREAM* es) const
{
    if (!es || !es->pfnCallback || !(format & SF_TEXT)) return 0;
    const bool selection = (format & SFF_SELECTION) != 0;
    const std::string text = selection ? Bytes(SelStart(), SelEnd(), true) : PlainText();
    std::vector<BYTE> block(STREAM_BLOCK);
    LONG total = 0;
    es->dwError = 0;
    for (size_t pos = 0; pos < text.size();) {
        const LONG size = LONG(std::min<size_t>(STREAM_BLOCK, text.size() - pos));
        std::memcpy(block.data(), text.data() + pos, size_t(size));
        LONG written = 0;
        DWORD error = es->pfnCallback(es->dwCookie, block.data(), size, &written);
        if (error) {
            es->dwError = error;
            break;
        }
        // After a short write the rest is offered again: if 4 of 10 bytes are taken, the next call
        // starts at byte 4. The clamp keeps a callback that reports more than it was given from
        // moving past the block.
        written = std::clamp<LONG>(written, 0, size);
        total += written;
        if (written == 0) break;  // a sink that takes nothing would loop forever
        pos += size_t(written);
    }
    return total;
}

// Returns whether the message is one the control knows; its answer goes into result. A known
// message with a null pointer or too small a structure still returns true, with result 0.
bool CRichEditControl::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    const int n = CharCount();
    switch (msg) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // The selection is zeroed along with the text because ReplaceSelection erases between its
        // ends, which would lie outside the empty text.
        m_vChars.clear();
        m_nSelMin = m_nSelMax = 0;
        m_nInsertFormat = 0;  // new text takes the default format
        ReplaceSelection(text ? text : "", text ? std::strlen(text) : 0);
        m_nSelMin = m_nSelMax = 0;
        result = TRUE;
        return true;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return true;
        std::string text;
        // Whole characters only, so the copy never ends in half of one.
        for (int i = 0; i < n; ++i) {
            std::string c = Bytes(i, i + 1, true);
            // One byte is kept for the terminator. With a buffer of 4, a letter and a double-byte
            // character fit in 3 bytes and a further double-byte character is left out. CR LF is
            // likewise copied whole or not at all.
            if (text.size() + c.size() > size_t(wParam) - 1) break;
            text += c;
        }
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = 0;
        result = LRESULT(text.size());
        return true;
    }
    case WM_GETTEXTLENGTH: result = LRESULT(PlainText().size()); return true;
    case WM_SETFONT:
        m_hFont = wParam;
        // Clearing face and height makes the default format follow the new font; its colour and
        // bold setting stay.
        m_vFormats[0].strFace.clear();
        m_vFormats[0].nHeightTwips = 0;
        m_mapWidths.clear();
        Relayout();
        return true;
    case WM_GETFONT: result = LRESULT(m_hFont); return true;
    case WM_SIZE: SetSize(LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return true;
    case EM_SETSEL: SetSelection(LONG(intptr_t(wParam)), LONG(lParam)); return true;
    case EM_EXSETSEL: {
        if (const auto* cr = reinterpret_cast<const CHARRANGE*>(lParam)) SetSelection(cr->cpMin, cr->cpMax);
        result = m_nSelMax;
        return true;
    }
    case EM_GETSEL:
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(SelStart());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(SelEnd());
        // The packed result has 16 bits for each end, so larger positions read 65535; the pointers
        // receive the full values.
        result = LRESULT(MAKELONG(WORD(std::min(SelStart(), 0xFFFF)), WORD(std::min(SelEnd(), 0xFFFF))));
        return true;
    case EM_EXGETSEL:
        if (auto* cr = reinterpret_cast<CHARRANGE*>(lParam)) *cr = {SelStart(), SelEnd()};
        return true;
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSelection(text ? text : "", text ? std::strlen(text) : 0);
        return true;
    }
    case EM_GETTEXTRANGE: {
        auto* tr = reinterpret_cast<TEXTRANGEA*>(lParam);
        if (!tr || !tr->lpstrText) return true;
        const int to = tr->chrg.cpMax < 0 ? n : tr->chrg.cpMax;
        // No buffer size comes with this message. The caller must provide two bytes for each
        // position in the range and one for the terminator.
        const std::string text = Bytes(tr->chrg.cpMin, to, false);
        std::memcpy(tr->lpstrText, text.data(), text.size());
        tr->lpstrText[text.size()] = 0;
        result = LRESULT(text.size());
        return true;
    }
    case EM_SETCHARFORMAT: {
        const auto* cf = reinterpret_cast<const CHARFORMATA*>(lParam);
        if (!cf || cf->cbSize < sizeof(CHARFORMATA)) return true;
        ApplyFormat(*cf, wParam);
        result = TRUE;
        return true;
    }
    case EM_GETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMATA*>(lParam);
        if (!cf || cf->cbSize < sizeof(CHARFORMATA)) return true;
        // FormatBefore looks at the character before the position it gets, so with a selection one
        // is added to reach the first selected character.
        const Format& f = Resolve(wParam & SCF_SELECTION ? FormatBefore(SelStart() + (SelStart() < SelEnd() ? 1 : 0)) : 0);
        cf->dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_BOLD;
        cf->dwEffects = (f.bAutoColour ? CFE_AUTOCOLOR : 0) | (f.bBold ? CFE_BOLD : 0);
        cf->crTextColor = f.crColour;
        cf->yHeight = f.nHeightTwips;
        // Zeroing first and copying one byte less than the array leaves the name terminated.
        std::memset(cf->szFaceName, 0, RICH_FACESIZE);
        std::memcpy(cf->szFaceName, f.strFace.data(), std::min<size_t>(f.strFace.size(), RICH_FACESIZE - 1));
        result = LRESULT(cf->dwMask);
        return true;
    }
    case EM_SETPARAFORMAT: {
        const auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
        if (!pf || pf->cbSize < sizeof(PARAFORMAT)) return true;
        if ((pf->dwMask & PFM_ALIGNMENT) && pf->wAlignment >= PFA_LEFT && pf->wAlignment <= PFA_CENTER) {
            // Every paragraph the selection touches.
            for (int i = SelStart();;) {
                const int pe = ParagraphEnd(i);
                if (pe < n) m_vChars[pe].nAlign = uint8_t(pf->wAlignment);
                else m_nFinalAlign = pf->wAlignment;
                i = pe + 1;
                // A selection that ends right at the start of a paragraph touches it too: with a
                // mark at 2, selecting 0 to 3 aligns both paragraphs.
                if (pe >= n || i > SelEnd()) break;
            }
            Relayout();
        }
        result = TRUE;
        return true;
    }
    case EM_GETPARAFORMAT: {
        auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
        if (!pf || pf->cbSize < sizeof(PARAFORMAT)) return true;
        const int pe = ParagraphEnd(SelStart());
        pf->dwMask = PFM_ALIGNMENT;
        pf->wAlignment = pe < n ? m_vChars[pe].nAlign : m_nFinalAlign;
        result = LRESULT(pf->dwMask);
        return true;
    }
    case EM_SETBKGNDCOLOR:
        result = LRESULT(m_crBackground);
        m_crBackground = wParam ? WINDOW_COLOUR : COLORREF(lParam) & 0xFFFFFF;
        return true;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT: {
        long long limit = msg == EM_LIMITTEXT ? (long long)wParam : (long long)lParam;
        // Zero or less removes the limit. Text already present is not cut; the limit acts on the
        // next insertion.
        m_nLimit = limit > 0 ? limit : -1;
        return true;
    }
    case EM_GETLINECOUNT: result = LRESULT(m_vLines.size()); return true;
    case EM_LINEINDEX: {
        int line = int(intptr_t(wParam));
        if (line < 0) line = LineOf(m_nSelMax);
        result = line < int(m_vLines.size()) ? m_vLines[line].nStart : -1;
        return true;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
        int pos = int(msg == EM_LINEFROMCHAR ? intptr_t(wParam) : lParam);
        result = LineOf(pos < 0 ? m_nSelMax : std::min(pos, n));
        return true;
    }
    // The parameter is a character position, not a line number. A negative one asks for the
    // unselected characters on the selection's first and last lines: on a line of 10 with 3 to 5
    // selected, 3 + 5 = 8.
    case EM_LINELENGTH: {
        int pos = int(intptr_t(wParam));
        if (pos < 0) {
            const DisplayLine& a = m_vLines[LineOf(SelStart())];
            const DisplayLine& b = m_vLines[LineOf(SelEnd())];
            result = (SelStart() - a.nStart) + std::max(0, b.nStart + b.nLength - SelEnd());
            return true;
        }
        result = m_vLines[LineOf(std::min(pos, n))].nLength;
        return true;
    }
    case EM_GETLINE: {
        char* buffer = reinterpret_cast<char*>(lParam);
        const int line = int(intptr_t(wParam));
        if (!buffer || line < 0 || line >= int(m_vLines.size())) return true;
        WORD size = 0;
        // The caller puts the buffer's size into its first two bytes, so it has to be read before
        // the text overwrites it. The copied line gets no terminator; the returned count is its
        // length.
        std::memcpy(&size, buffer, sizeof size);
        const DisplayLine& l = m_vLines[line];
        std::string text = Bytes(l.nStart, l.nStart + l.nLength + (l.bMark ? 1 : 0), false);
        const size_t count = std::min<size_t>(size, text.size());
        std::memcpy(buffer, text.data(), count);
        result = LRESULT(count);
        return true;
    }
    case EM_POSFROMCHAR: {
        auto* pt = reinterpret_cast<POINTL*>(wParam);
        if (!pt) return true;
        const int pos = std::clamp<int>(int(lParam), 0, n);
        const DisplayLine& l = m_vLines[LineOf(pos)];
        // The same starting x as in FormatRange, so the point agrees with where the character is
        // drawn.
        int x = l.nAlign == PFA_CENTER ? (m_nWidth - l.nWidth) / 2 : l.nAlign == PFA_RIGHT ? m_nWidth - l.nWidth : 0;
        for (int k = l.nStart; k < pos; ++k) x += CharWidth(m_vChars[k]);
        *pt = {x, l.nY};
        return true;
    }
    case EM_CHARFROMPOS: {
        const auto* pt = reinterpret_cast<const POINTL*>(lParam);
        if (!pt) return true;
        // A point above the text stays on the first line, and one below it ends on the last.
        int line = 0;
        while (line + 1 < int(m_vLines.size()) && m_vLines[line + 1].nY <= pt->y) ++line;
        const DisplayLine& l = m_vLines[line];
        int x = l.nAlign == PFA_CENTER ? (m_nWidth - l.nWidth) / 2 : l.nAlign == PFA_RIGHT ? m_nWidth - l.nWidth : 0;
        int pos = l.nStart;
        while (pos < l.nStart + l.nLength) {
            const int w = CharWidth(m_vChars[pos]);
            // The nearer edge wins: for a character 9 pixels wide, offsets up to 4 give the
            // position before it and 5 or more the one after.
            if (pt->x < x + (w + 1) / 2) break;
            x += w;
            ++pos;
        }
        result = pos;
        return true;
    }
    case EM_FORMATRANGE: result = FormatRange(BOOL(wParam), reinterpret_cast<const FORMATRANGE*>(lParam)); return true;
    case EM_STREAMOUT: result = StreamOut(wParam, reinterpret_cast<EDITSTREAM*>(lParam)); return true;
    default:
        return false;
    }
}

// Passes the message on unchanged; GetRichEditControl asks the same CControlWindows class for the
// object behind a window.
LRESULT RichEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CControlWindows<CRichEditControl>::Instance().Dispatch(hwnd, msg, wParam, lParam);
}

CRichEditControl* GetRichEditControl(HWND hwnd)
{
    return CControlWindows<CRichEditControl>::Instance().Find(hwnd);
}
