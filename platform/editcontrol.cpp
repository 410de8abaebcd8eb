/*
 * Edits a code page 949 byte string in response to window messages and keeps caret, selection,
 * wrapped lines and scroll offset in step with it. HandleMessage is the entry: keys, characters,
 * clipboard and composition messages end in ReplaceSelection, which applies case and limit, then
 * rebuilds the lines and scrolls. The line table is derived state, so a text change must be
 * followed by Relayout before positions are turned into lines or pixels. The provisional
 * composition lies inside the same string, so most edits call Settle first to take it out. Carets
 * are kept on unit starts, so no edit splits a double-byte character or a CR-LF.
 */
#include "platform/editcontrol.h"

#include "platform/controlwindow.h"
#include "platform/cp949.h"
#include "platform/ime.h"
#include "platform/textmetrics.h"
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {
bool HeldFromKeyState(int vk)
{
    // The high bit means the key is down; the low bit is only the toggle state and must be masked
    // out.
    return (GetKeyState(vk) & 0x8000) != 0;
}

bool IsDigits(const std::string& s)
{
    // An empty string passes, so an empty paste is not refused by a number box.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Changes ASCII letters in place and keeps the length, which OnComposition relies on when it takes
// comp.size() as the length shown.
void ApplyCase(std::string& s, DWORD style)
{
    for (size_t i = 0; i < s.size(); ++i) {
        auto b = uint8_t(s[i]);
        if (IsDBCSLeadByte(b) && i + 1 < s.size()) {
            // Steps over the trail byte: in code page 949 it may have the value of an ASCII
            // letter, and changing it would turn the character into another one.
            ++i;
        } else if ((style & ES_UPPERCASE) && b >= 'a' && b <= 'z') {
            s[i] = char(b - 32);
        } else if ((style & ES_LOWERCASE) && b >= 'A' && b <= 'Z') {
            s[i] = char(b + 32);
        }
    }
}

// Limits up to this get their storage at once.
constexpr int RESERVED_TEXT_MAX = 256;

// Zeroes every byte of the string's storage (the text may be a password) and empties it.
void WipeText(std::string& s)
{
    // Growing to the capacity does not reallocate, and it brings bytes left over from a longer
    // earlier text within reach of the loop.
    s.resize(s.capacity());
    // Writes through volatile cannot be dropped as dead stores, though the string is emptied right
    // after.
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

// Cuts `s` to at most `room` bytes without splitting a double-byte character or a CR-LF.
void ClipTo(std::string& s, size_t room)
{
    size_t cut = 0;
    while (cut < s.size()) {
        size_t step = 1;
        if (IsDBCSLeadByte(uint8_t(s[cut])) && cut + 1 < s.size()) step = 2;
        else if (s[cut] == '\r' && cut + 1 < s.size() && s[cut + 1] == '\n') step = 2;
        // With two double-byte characters and room 3, cut goes to 2 and the next step would reach
        // 4, so 2 bytes are kept.
        if (cut + step > room) break;
        cut += step;
    }
    s.resize(cut);
}
}

CEditControl::CEditControl(DWORD style, int width, int height)
    : m_dwStyle(style), m_nWidth(width), m_nHeight(height), m_pfnKeyHeld(HeldFromKeyState)
{
    // Even an empty text gets one line {0, 0} here, so the methods that index m_vLines find an
    // entry from the start.
    Relayout();
}

CEditControl::~CEditControl()
{
    WipeText(m_strText);
}

bool CEditControl::KeyHeld(int vk) const
{
    // With no key source set, the keys count as released.
    return m_pfnKeyHeld && m_pfnKeyHeld(vk);
}

std::string CEditControl::DisplayText() const
{
    // One mask character per byte, so a double-byte character shows as two and byte positions
    // still match the display. Multi-line boxes are not masked.
    if ((m_dwStyle & ES_PASSWORD) && !IsMultiLine()) return std::string(m_strText.size(), m_cPassword);
    return m_strText;
}

int CEditControl::UnitSize(int pos) const
{
    // Zero at the end of the text, which is why the loops that step by this take at least 1 and
    // cannot stall.
    if (pos >= Length()) return 0;
    auto b = uint8_t(m_strText[pos]);
    // A lead byte or CR that is the last byte has no partner and counts as a unit of its own.
    if (pos + 1 < Length()) {
        if (IsDBCSLeadByte(b)) return 2;
        if (b == '\r' && m_strText[pos + 1] == '\n') return 2;
    }
    return 1;
}

int CEditControl::NextBoundary(int pos) const
{
    return std::min(Length(), pos + std::max(1, UnitSize(pos)));
}

int CEditControl::PrevBoundary(int pos) const
{
    // Trail bytes can look like lead bytes, so walk forward from a known boundary.
    int p = pos > 0 ? m_vLines[LineOf(pos)].nStart : 0;
    // When pos is itself the start of a line, the previous unit lies before that line, so the walk
    // has to begin at the start of the text.
    if (p >= pos) p = 0;
    int prev = 0;
    while (p < pos) {
        prev = p;
        p += std::max(1, UnitSize(p));
    }
    return prev;
}

int CEditControl::Snap(int pos) const
{
    if (pos <= 0) return 0;
    if (pos >= Length()) return Length();
    // Walks from the start, since a byte alone does not tell whether it is a lead or a trail. With
    // a double-byte character followed by CR-LF, position 1 gives 0 and position 3 gives 2.
    int p = 0;
    while (true) {
        int next = p + std::max(1, UnitSize(p));
        if (next > pos) return p;
        p = next;
    }
}

int CEditControl::Measure(int from, int to) const
{
    if (to <= from) return 0;
    const bool masked = (m_dwStyle & ES_PASSWORD) && !IsMultiLine();
    // Measures the mask and not the text, so hit tests and scrolling agree with what DisplayText
    // returns.
    if (masked) {
        std::string stars(size_t(to - from), m_cPassword);
        return GetTextMetrics()->TextWidth(m_hFont, stars.data(), to - from);
    }
    return GetTextMetrics()->TextWidth(m_hFont, m_strText.data() + from, to - from);
}

int CEditControl::LineHeight() const
{
    // At least 1, because VisibleLines and EM_CHARFROMPOS divide by it.
    return std::max(1, GetTextMetrics()->LineHeight(m_hFont));
}

int CEditControl::VisibleLines() const
{
    return std::max(1, m_nHeight / LineHeight());
}

int CEditControl::LineOf(int pos) const
{
    // The last line starting at or before pos: a position at a wrap belongs to the next line.
    auto it = std::upper_bound(m_vLines.begin(), m_vLines.end(), pos,
                               [](int p, const Line& l) { return p < l.nStart; });
    return it == m_vLines.begin() ? 0 : int(it - m_vLines.begin()) - 1;
}

int CEditControl::FirstVisibleOfLine(int line) const
{
    // Only a single line scrolls sideways; in a multi-line box x is counted from the start of the
    // line.
    return IsMultiLine() ? m_vLines[line].nStart : m_nFirstChar;
}

int CEditControl::XInLine(int line, int pos) const
{
    // Measure gives 0 for a reversed range, so just one of the two terms counts. A position left
    // of the view gets a negative x: at 10 pixels a byte, first visible 3 and pos 1 give -20.
    return Measure(FirstVisibleOfLine(line), pos) - (pos < FirstVisibleOfLine(line) ? Measure(pos, FirstVisibleOfLine(line)) : 0);
}

int CEditControl::NearestInLine(int line, int x) const
{
    int p = FirstVisibleOfLine(line);
    const int end = LineEnd(line);
    int left = 0;
    while (p < end) {
        int next = NextBoundary(p);
        if (next > end) break;
        int right = left + Measure(p, next);
        // The middle of each unit decides. With units 10 wide, x = 4 falls before the first one
        // and x = 5 after it.
        if (x < (left + right + 1) / 2) return p;
        left = right;
        p = next;
    }
    return end;
}

// Rebuilds the line table from text, style, width and font, so a change to one of these calls for
// it. The lines are contiguous but for the breaks between hard lines, and there is at least one.
// It leaves the scroll offset alone, so callers follow it with ScrollToCaret where the view may
// move.
void CEditControl::Relayout()
{
    m_vLines.clear();
    const int len = Length();
    if (!IsMultiLine()) {
        m_vLines.push_back({0, len});
        return;
    }
    int pos = 0;
    while (true) {
        // One hard line: up to CR-LF (a lone CR or LF breaks too).
        int hardEnd = pos;
        while (hardEnd < len && m_strText[hardEnd] != '\r' && m_strText[hardEnd] != '\n') ++hardEnd;
        int start = pos;
        // At 10 pixels a character and width 50, "abc defgh" measures 90. The prefix "abc d" fits,
        // the last blank ends at 4, so the line {0, 4} is pushed; "defgh" measures exactly 50 and
        // ends the loop.
        while (Wraps() && m_nWidth > 0 && Measure(start, hardEnd) > m_nWidth) {
            // Longest prefix that fits, broken after the last blank in it when there is one.
            int fit = start, lastBreak = -1, p = start;
            while (p < hardEnd) {
                int next = NextBoundary(p);
                // A blank may hang over the right edge, so a wrapped line does not begin with the
                // blank that caused the wrap.
                if (Measure(start, next) > m_nWidth && m_strText[p] != ' ') break;
                if (m_strText[p] == ' ') lastBreak = next;
                fit = next;
                p = next;
            }
            // Without a blank the word itself is cut. At least one unit is taken even if it is
            // wider than the box, otherwise start would not advance and the loop would never end.
            int cut = lastBreak > start ? lastBreak : std::max(fit, NextBoundary(start));
            // Only overhanging blanks or a single wide unit are left, so the rest stays whole as
            // the last piece.
            if (cut >= hardEnd) break;
            m_vLines.push_back({start, cut - start});
            start = cut;
        }
        m_vLines.push_back({start, hardEnd - start});
        if (hardEnd >= len) break;
        pos = hardEnd + ((m_strText[hardEnd] == '\r' && hardEnd + 1 < len && m_strText[hardEnd + 1] == '\n') ? 2 : 1);
        // Text that ends in a line break gets an empty last line for the caret: "ab" with CR-LF
        // gives {0, 2} and {4, 0}.
        if (pos >= len) {
            m_vLines.push_back({len, 0});
            break;
        }
    }
}

// Moves the view as little as needed to show the caret. It reads m_vLines, so Relayout has to come
// first after a change to the text.
void CEditControl::ScrollToCaret()
{
    if (IsMultiLine()) {
        const int visible = VisibleLines();
        const int line = LineOf(m_nCaret);
        if (line < m_nFirstLine) m_nFirstLine = line;
        if (line >= m_nFirstLine + visible) m_nFirstLine = line - visible + 1;
        // After lines were deleted the old offset may lie too far down; this pulls it back so that
        // no blank space shows below while lines are hidden above.
        m_nFirstLine = std::clamp(m_nFirstLine, 0, std::max(0, int(m_vLines.size()) - visible));
        return;
    }
    if (!(m_dwStyle & ES_AUTOHSCROLL) || m_nWidth <= 0) {
        m_nFirstChar = 0;
        return;
    }
    // The text may have shrunk or changed under the old offset, which could now lie past the end
    // or inside a character.
    m_nFirstChar = Snap(std::min(m_nFirstChar, Length()));
    if (m_nCaret < m_nFirstChar) m_nFirstChar = m_nCaret;
    while (m_nFirstChar < m_nCaret && Measure(m_nFirstChar, m_nCaret) > m_nWidth) m_nFirstChar = NextBoundary(m_nFirstChar);
    // Room left at the right edge is filled with text from the left.
    while (m_nFirstChar > 0) {
        int prev = PrevBoundary(m_nFirstChar);
        if (Measure(prev, Length()) > m_nWidth) break;
        m_nFirstChar = prev;
    }
}

void CEditControl::SetSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    Relayout();
    ScrollToCaret();
}

void CEditControl::SetSelection(int anchor, int caret)
{
    m_nAnchor = Snap(anchor);
    m_nCaret = Snap(caret);
    ScrollToCaret();
}

void CEditControl::MoveCaret(int pos, bool extend)
{
    // Without extend the anchor follows the caret, which drops the selection.
    SetSelection(extend ? m_nAnchor : pos, pos);
}

// Also forgets a waiting lead byte, so it cannot pair with a character typed elsewhere. The caret
// returns to where the composition began. m_bComposing is left as it is, since the input method
// may still be active.
void CEditControl::Settle()
{
    m_nPendingLead = -1;
    if (m_nCompLength > 0) {
        m_strText.erase(size_t(m_nCompStart), size_t(m_nCompLength));
        m_nAnchor = m_nCaret = m_nCompStart;
        m_nCompLength = 0;
        Relayout();
    }
}

bool CEditControl::ReplaceSelection(std::string bytes, bool clip)
{
    ApplyCase(bytes, m_dwStyle);
    const int start = SelStart(), end = SelEnd();
    // The selected bytes are about to go and count as free: limit 10, length 8 and 3 selected
    // leave room for 5. The result can be negative because WM_SETTEXT ignores the limit.
    const long long room = (long long)m_nLimit - (Length() - (end - start));
    // Empty text skips the test, so deleting works even when the text is over the limit.
    if (!bytes.empty() && (long long)bytes.size() > room) {
        if (!clip || room <= 0) return false;
        ClipTo(bytes, size_t(room));
        // Clipping may leave nothing, as with a double-byte character and room 1. With a selection
        // the call still goes on and deletes it.
        if (bytes.empty() && end == start) return false;
    }
    m_strText.replace(size_t(start), size_t(end - start), bytes);
    m_nAnchor = m_nCaret = start + int(bytes.size());
    m_bModified = true;
    Relayout();
    ScrollToCaret();
    return true;
}

void CEditControl::InsertChar(const std::string& bytes)
{
    if (m_dwStyle & ES_READONLY) return;
    if ((m_dwStyle & ES_NUMBER) && !IsDigits(bytes)) return;
    ReplaceSelection(bytes, false);
    // A committed character moves the start along, so the composition that follows is placed after
    // it.
    if (m_bComposing) m_nCompStart = m_nCaret;
}

void CEditControl::OnChar(uint8_t ch)
{
    if (m_nPendingLead >= 0) {
        std::string pair{char(m_nPendingLead), char(ch)};
        m_nPendingLead = -1;
        // Trail bytes of code page 949 start at 0x41. The pair is inserted in one call, so the
        // limit takes or refuses it whole.
        if (ch >= 0x41) {
            Settle();
            InsertChar(pair);
            return;
        }
        // Not a trail byte: the lone lead byte is dropped and this byte stands alone.
    }
    if (IsDBCSLeadByte(ch)) {
        m_nPendingLead = ch;
        return;
    }
    switch (ch) {
    case 0x08:  // Backspace
        Settle();
        if (m_dwStyle & ES_READONLY) return;
        // With nothing selected, the unit before the caret is selected and then deleted, so a
        // double-byte character or CR-LF goes as one.
        if (SelStart() == SelEnd()) m_nAnchor = PrevBoundary(m_nCaret);
        ReplaceSelection({}, false);
        return;
    case 0x01: SetSelection(0, Length()); return;  // Ctrl+A
    case 0x03: Copy(); return;                     // Ctrl+C
    case 0x16: Settle(); Paste(); return;          // Ctrl+V
    case 0x18:                                      // Ctrl+X
        Settle();
        if (m_dwStyle & (ES_PASSWORD | ES_READONLY)) return;
        Copy();
        ReplaceSelection({}, false);
        return;
    case '\r':
        if (IsMultiLine()) {
            Settle();
            InsertChar("\r\n");
        }
        return;
    case '\t':
        if (IsMultiLine()) {
            Settle();
            InsertChar("\t");
        }
        return;
    default:
        if (ch < 0x20 || ch == 0x7F) return;  // other control characters are not text
        Settle();
        InsertChar(std::string(1, char(ch)));
    }
}

void CEditControl::OnKeyDown(int vk)
{
    static constexpr int kEditingKeys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_UP,
                                           VK_DOWN, VK_PRIOR, VK_NEXT, VK_DELETE, VK_INSERT};
    // Returns before Settle, so that pressing Shift or a letter key does not take away the
    // composition.
    if (std::find(std::begin(kEditingKeys), std::end(kEditingKeys), vk) == std::end(kEditingKeys)) return;
    Settle();
    const bool shift = KeyHeld(VK_SHIFT), control = KeyHeld(VK_CONTROL);
    const int line = LineOf(m_nCaret);
    // Keeps the caret's x while changing lines. The target is clamped, so Page Up near the top
    // lands on the first line.
    auto vertical = [&](int toLine) {
        if (!IsMultiLine()) return;
        toLine = std::clamp(toLine, 0, int(m_vLines.size()) - 1);
        MoveCaret(NearestInLine(toLine, XInLine(line, m_nCaret)), shift);
    };
    switch (vk) {
    case VK_LEFT:
        // A plain arrow first collapses the selection to its edge on that side and does not step
        // further.
        if (!shift && SelStart() != SelEnd()) MoveCaret(SelStart(), false);
        else MoveCaret(PrevBoundary(m_nCaret), shift);
        return;
    case VK_RIGHT:
        if (!shift && SelStart() != SelEnd()) MoveCaret(SelEnd(), false);
        else MoveCaret(NextBoundary(m_nCaret), shift);
        return;
    case VK_HOME: MoveCaret(control || !IsMultiLine() ? 0 : m_vLines[line].nStart, shift); return;
    case VK_END: MoveCaret(control || !IsMultiLine() ? Length() : LineEnd(line), shift); return;
    case VK_UP: vertical(line - 1); return;
    case VK_DOWN: vertical(line + 1); return;
    case VK_PRIOR: vertical(line - VisibleLines()); return;
    case VK_NEXT: vertical(line + VisibleLines()); return;
    case VK_DELETE:
        if (m_dwStyle & ES_READONLY) return;
        if (shift) {  // Shift+Delete cuts
            if (m_dwStyle & ES_PASSWORD) return;
            Copy();
        } else if (SelStart() == SelEnd()) {
            // The anchor stays, so this selects the next unit for the deletion below; at the end
            // of the text it selects nothing.
            m_nCaret = NextBoundary(m_nCaret);
        }
        ReplaceSelection({}, false);
        return;
    case VK_INSERT:
        if (shift) Paste();
        else if (control) Copy();
        return;
    default:
        return;
    }
}

void CEditControl::Copy() const
{
    // The clipboard belongs to SDL's video subsystem, so nothing is done until that is
    // initialised. Masked text is not copied out.
    if ((m_dwStyle & ES_PASSWORD) || SelStart() == SelEnd() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_SetClipboardText(Utf8(m_strText.substr(size_t(SelStart()), size_t(SelEnd() - SelStart()))).c_str());
}

void CEditControl::Paste()
{
    if ((m_dwStyle & ES_READONLY) || !SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return;
    char* raw = SDL_GetClipboardText();
    if (!raw) return;
    // What the code page lacks (an emoji, say) is left out; the rest is pasted.
    const std::string cp = Cp949(raw);
    SDL_free(raw);
    std::string text;
    if (IsMultiLine()) {
        // Line breaks become CR-LF, whatever the source used.
        for (size_t i = 0; i < cp.size(); ++i) {
            // Testing single bytes is enough: CR and LF lie below the range of trail bytes, so no
            // double-byte character is cut.
            if (cp[i] == '\r' || cp[i] == '\n') {
                if (cp[i] == '\r' && i + 1 < cp.size() && cp[i + 1] == '\n') ++i;
                text += "\r\n";
            } else {
                text += cp[i];
            }
        }
    } else {
        text = cp.substr(0, cp.find_first_of("\r\n"));  // a single line takes the first line
    }
    // One character that is not a digit refuses the whole paste; the digits are not picked out.
    if ((m_dwStyle & ES_NUMBER) && !IsDigits(text)) return;
    ReplaceSelection(text, true);
}

void CEditControl::OnComposition(LPARAM flags)
{
    // Copes with a composition message that had no start message before it.
    if (!m_bComposing) {
        m_bComposing = true;
        m_nCompLength = 0;
    }
    m_nPendingLead = -1;
    // Each update replaces the one before: the old provisional bytes are erased and the new ones
    // go in at the same start.
    if (m_nCompLength > 0) {
        m_strText.erase(size_t(m_nCompStart), size_t(m_nCompLength));
        m_nCompLength = 0;
        m_nAnchor = m_nCaret = m_nCompStart;
        Relayout();
    } else {
        // Nothing shown yet (or edited away): the composition goes where the caret is now.
        m_nCompStart = SelStart();
    }
    // A committed result arrives as WM_CHAR after this message; only a composition is shown here.
    if ((flags & GCS_RESULTSTR) || !(flags & GCS_COMPSTR)) {
        ScrollToCaret();
        return;
    }
    const std::string comp = GetImeComposition();
    if (comp.empty() || (m_dwStyle & (ES_READONLY | ES_NUMBER))) {
        ScrollToCaret();
        return;
    }
    // Not clipped: a composition that does not fit is not shown, and m_nCompLength stays 0 so
    // Settle has nothing to erase.
    if (ReplaceSelection(comp, false)) {
        m_nCompLength = int(comp.size());
        // Shown as the selected provisional character.
        m_nAnchor = m_nCompStart;
        m_nCaret = m_nCompStart + m_nCompLength;
        ScrollToCaret();
    }
}

// Returning true with result 0 means handled with nothing to report; false leaves the message to
// the caller.
bool CEditControl::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (msg) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // Wiped before the assignment, which could otherwise move to new storage and leave the old
        // text behind.
        WipeText(m_strText);
        m_strText = text ? text : "";  // the limit does not apply, as on Windows
        m_nAnchor = m_nCaret = m_nFirstChar = m_nFirstLine = 0;
        m_nCompStart = m_nCompLength = 0;
        m_nPendingLead = -1;
        m_bModified = false;
        Relayout();
        result = TRUE;
        return true;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return true;
        std::string text = m_strText;
        // wParam counts the terminator. A buffer of 4 leaves room for 3, so two double-byte
        // characters yield 2 bytes and a zero.
        ClipTo(text, size_t(wParam) - 1);
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = 0;
        result = LRESULT(text.size());
        WipeText(text);
        return true;
    }
    case WM_GETTEXTLENGTH: result = Length(); return true;
    case WM_SETFONT:
        m_hFont = wParam;
        Relayout();
        ScrollToCaret();
        return true;
    case WM_GETFONT: result = LRESULT(m_hFont); return true;
    case WM_SIZE: SetSize(LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return true;
    case WM_SETFOCUS: m_bFocused = true; return true;
    case WM_KILLFOCUS:
        // The desktop's composition follows the focus to the next window: its character goes.
        Settle();
        m_bComposing = false;
        m_bFocused = false;
        return true;
    case WM_KEYDOWN: OnKeyDown(int(wParam)); return true;
    case WM_CHAR: OnChar(uint8_t(wParam)); return true;
    case WM_LBUTTONDOWN: {
        // Comes before the hit test, since removing the provisional bytes shifts the positions
        // after them.
        Settle();
        LRESULT r = Send(EM_CHARFROMPOS, 0, lParam);
        MoveCaret(LOWORD(uintptr_t(r)), (wParam & MK_SHIFT) != 0);
        return true;
    }
    case WM_IME_STARTCOMPOSITION:
        Settle();
        // The composition takes the place of the selection, which is deleted before its start is
        // noted.
        if (!(m_dwStyle & ES_READONLY) && SelStart() != SelEnd()) ReplaceSelection({}, false);
        m_bComposing = true;
        m_nCompStart = m_nCaret;
        m_nCompLength = 0;
        return true;
    case WM_IME_COMPOSITION: OnComposition(lParam); return true;
    case WM_IME_ENDCOMPOSITION:
        Settle();
        m_bComposing = false;
        return true;
    case WM_IME_CHAR:
        // The committed characters arrive as WM_CHAR bytes; nothing more to do here.
        return true;
    case WM_CUT: OnChar(0x18); return true;
    case WM_COPY: Copy(); return true;
    case WM_PASTE: Settle(); Paste(); return true;
    case WM_CLEAR:
        Settle();
        if (!(m_dwStyle & ES_READONLY)) ReplaceSelection({}, false);
        return true;
    case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(SelStart());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(SelEnd());
        // The packed result has 16 bits per position and stops at 0xFFFF; the pointers receive the
        // full values.
        result = LRESULT(MAKELONG(WORD(std::min(SelStart(), 0xFFFF)), WORD(std::min(SelEnd(), 0xFFFF))));
        return true;
    }
    case EM_SETSEL: {
        Settle();
        // The start becomes the anchor and the end the caret. 0 and -1 select everything, with the
        // caret at the end.
        const int start = int(intptr_t(wParam)), end = int(lParam);
        if (start == -1) SetSelection(m_nCaret, m_nCaret);  // deselect, caret stays
        else SetSelection(start < 0 ? Length() : start, end < 0 ? Length() : end);
        return true;
    }
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = RECT{0, 0, m_nWidth, m_nHeight};
        return true;
    case EM_SCROLLCARET: ScrollToCaret(); result = TRUE; return true;
    case EM_GETMODIFY: result = m_bModified; return true;
    case EM_SETMODIFY: m_bModified = wParam != 0; return true;
    case EM_GETLINECOUNT: result = LRESULT(m_vLines.size()); return true;
    case EM_LINEINDEX: {
        int line = int(intptr_t(wParam));
        if (line < 0) line = LineOf(m_nCaret);
        result = line < int(m_vLines.size()) ? m_vLines[line].nStart : -1;
        return true;
    }
    case EM_LINEFROMCHAR: {
        int pos = int(intptr_t(wParam));
        result = LineOf(pos < 0 ? SelStart() : std::min(pos, Length()));
        return true;
    }
    case EM_LINELENGTH: {
        if (!IsMultiLine()) {
            result = Length();
            return true;
        }
        int pos = int(intptr_t(wParam));
        if (pos < 0) {  // the unselected part of the lines the selection touches
            int a = LineOf(SelStart()), b = LineOf(SelEnd());
            // On a line of 10 bytes from 0 with 3 to 6 selected, this gives 3 before and 4 after,
            // so 7.
            result = (SelStart() - m_vLines[a].nStart) + (LineEnd(b) - std::min(SelEnd(), LineEnd(b)));
            return true;
        }
        result = m_vLines[LineOf(std::min(pos, Length()))].nLength;
        return true;
    }
    case EM_GETLINE: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer) return true;
        // The caller passes the buffer's size in its first two bytes, which must be read before
        // the line overwrites them. No terminator is added.
        WORD size = 0;
        std::memcpy(&size, buffer, sizeof size);
        int line = IsMultiLine() ? int(intptr_t(wParam)) : 0;
        if (line < 0 || line >= int(m_vLines.size())) return true;
        int n = std::min<int>(size, m_vLines[line].nLength);
        std::memcpy(buffer, m_strText.data() + m_vLines[line].nStart, size_t(n));
        result = n;
        return true;
    }
    case EM_REPLACESEL: {
        Settle();
        if (m_dwStyle & ES_READONLY) return true;
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSelection(text ? text : "", true);
        if (m_bComposing) m_nCompStart = m_nCaret;
        return true;
    }
    case EM_LIMITTEXT: {
        long long n = (long long)wParam;
        // Zero or an out-of-range value means the largest limit. Text already longer than the new
        // limit is not cut.
        m_nLimit = n <= 0 || n > MAX_LIMIT ? MAX_LIMIT : int(n);
        // Room for a short box's whole text now, so typing never moves it and leaves a copy behind.
        if (m_nLimit <= RESERVED_TEXT_MAX && m_strText.empty()) m_strText.reserve(size_t(m_nLimit));
        return true;
    }
    case EM_GETLIMITTEXT: result = m_nLimit; return true;
    case EM_SETPASSWORDCHAR:
        m_cPassword = char(wParam ? wParam : '*');
        if (wParam) m_dwStyle |= ES_PASSWORD;
        else m_dwStyle &= ~ES_PASSWORD;
        // Masking changes the widths, so the first visible byte of a single line has to be worked
        // out again.
        ScrollToCaret();
        return true;
    case EM_GETPASSWORDCHAR: result = (m_dwStyle & ES_PASSWORD) ? uint8_t(m_cPassword) : 0; return true;
    case EM_SETREADONLY:
        if (wParam) m_dwStyle |= ES_READONLY;
        else m_dwStyle &= ~ES_READONLY;
        result = TRUE;
        return true;
    case EM_GETFIRSTVISIBLELINE: result = IsMultiLine() ? m_nFirstLine : m_nFirstChar; return true;
    case EM_CHARFROMPOS: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        int line = 0;
        // Division rounds toward zero, so a small negative y would hit the first visible line; -1
        // picks the line above it instead.
        if (IsMultiLine()) line = std::clamp(m_nFirstLine + (y < 0 ? -1 : y / LineHeight()), 0, int(m_vLines.size()) - 1);
        const int pos = NearestInLine(line, x);
        result = LRESULT(MAKELONG(WORD(std::min(pos, 0xFFFF)), WORD(line)));
        return true;
    }
    case EM_POSFROMCHAR: {
        const int pos = int(intptr_t(wParam));
        // The end of the text is a valid position, as the caret can stand there.
        if (pos < 0 || pos > Length()) {
            result = -1;
            return true;
        }
        const int line = LineOf(pos);
        const int y = IsMultiLine() ? (line - m_nFirstLine) * LineHeight() : 0;
        result = MAKELPARAM(WORD(XInLine(line, pos)), WORD(y));
        return true;
    }
    default:
        return false;
    }
}

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Uses the same instance as GetEditControl, so both look a window up in one place.
    return CControlWindows<CEditControl>::Instance().Dispatch(hwnd, msg, wParam, lParam);
}

CEditControl* GetEditControl(HWND hwnd)
{
    return CControlWindows<CEditControl>::Instance().Find(hwnd);
}
