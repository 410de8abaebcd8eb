/*
 * Checks how SDL events become Win32 window messages by feeding hand-built events to a
 * CEventTranslator and comparing the TRANSLATEDMSG entries it puts out. Small builders fill one
 * SDL_Event each, Cases() strings them into timed steps, and the first test plays every row on a
 * new translator. Only the last step's messages are compared, so earlier steps count through the
 * state they leave behind: held keys and buttons, the last press, a running composition. The other
 * tests cover double clicks switched off in SetWindow and the key state read through IsDown and
 * IsToggled.
 */
#include "platform/eventtranslate.h"
#include "platform/inject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Coordinates may be negative, for a pointer left of or above the window.
SDL_Event Motion(int x, int y)
{
    SDL_Event ev = BlankEvent(SDL_MOUSEMOTION);
    ev.motion.x = x, ev.motion.y = y;
    return ev;
}
// The down flag sets both the event type and the state field, so the two cannot disagree,
// whichever of them is read.
SDL_Event Button(Uint8 button, bool down, int x, int y)
{
    SDL_Event ev = BlankEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    ev.button.button = button, ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x, ev.button.y = y;
    return ev;
}
// y counts notches, positive away from the user. With flipped set the sign means the opposite: the
// table expects Wheel(-2, true) to give -2 * -1 * 120 = 240.
SDL_Event Wheel(int y, bool flipped = false)
{
    SDL_Event ev = BlankEvent(SDL_MOUSEWHEEL);
    ev.wheel.y = y;
    ev.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return ev;
}
// Sets the scancode but neither keysym.sym nor keysym.mod, so a case that needs Shift, Ctrl or Alt
// held must press that key in an earlier step.
SDL_Event Key(SDL_Scancode sc, bool down = true, bool repeat = false)
{
    SDL_Event ev = BlankEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.scancode = sc;
    return ev;
}
SDL_Event Text(const char* utf8, bool editing = false)
{
    SDL_Event ev = BlankEvent(editing ? SDL_TEXTEDITING : SDL_TEXTINPUT);
    // The text arrays of both SDL events hold 32 bytes. strncpy pads a short string with zeros but
    // adds no terminator to one cut at 31 bytes; the longest text in the table has 6.
    std::strncpy(editing ? ev.edit.text : ev.text.text, utf8, 31);
    return ev;
}
// d1 and d2 carry the position for a move and the size for a size change; the other window events
// in the table leave them 0.
SDL_Event Window(Uint8 event, int d1 = 0, int d2 = 0)
{
    SDL_Event ev = BlankEvent(SDL_WINDOWEVENT);
    ev.window.event = event, ev.window.data1 = d1, ev.window.data2 = d2;
    return ev;
}

// The time is handed in instead of being read from a clock, so that the double click limit can be
// tested to the millisecond.
struct STEP {
    SDL_Event ev;
    DWORD at;  // tick count when the event is translated
};

// One table row. Steps before the last only prepare the translator's state; the name shows up in
// the trace of a failure.
struct CASE {
    const char* name;
    std::vector<STEP> steps;             // the messages of the last step are compared
    // The order counts. An empty list demands that the last step gives no message at all, as for a
    // key without a mapping.
    std::vector<TRANSLATEDMSG> expected;
};

// Short names for the target column. Mouse messages and most window messages are expected at Main;
// key, character, composition and focus messages at Focus.
constexpr EMsgTarget M = EMsgTarget::Main;
constexpr EMsgTarget F = EMsgTarget::Focus;
// Packs x into the low word and y into the high word. The casts keep the two's complement bits of
// negative values: Pt(-5, -7) holds 0xFFFB and 0xFFF9.
LPARAM Pt(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }
// Goes through int32_t so that bit 31 is sign-extended where LPARAM has 64 bits: 0xC01E0001
// becomes 0xFFFFFFFFC01E0001. Key releases set that bit, so their rows demand the extended value.
LPARAM Bits(uint32_t v) { return LPARAM(int32_t(v)); }
// The lParam of a composition message that carries a character. The "composition erased" row
// expects the two GCS_ flags alone, as no character is left to insert.
constexpr LPARAM COMP = GCS_COMPSTR | GCS_COMPATTR | CS_INSERTCHAR | CS_NOMOVECARET;
// Expected ahead of composition changes, with a bare repeat count of 1 and no scan code. Rows
// leave it out when the composition stays the same, and when a new one follows a commit straight
// away, because the one key press that caused both was reported with the commit.
const TRANSLATEDMSG PROCESS{F, WM_KEYDOWN, VK_PROCESSKEY, 1};

// Builds the table on the first call and hands out the same one afterwards. For double clicks the
// rows fix the limits as inclusive and count from press to press: 1000 to 1500 with a shift of (2,
// -2) passes, while 1501 or 3 pixels fails, although 1501 is only 401 ms after the release. A
// double click uses up its pair, so a third press is a plain one. Across the tick wrap the
// unsigned difference still works: 0x50 - 0xFFFFFF00 = 0x150, or 336 ms.
const std::vector<CASE>& Cases()
{
    // To read a key lParam, take 0xE0100001 from "key up while alt held": the low word is the
    // repeat count 1, 0x10 the scan code of Q, and the top digit E sets bits 31 (going up), 30
    // (was down) and 29 (Alt held). Bit 24 marks extended keys, so right Ctrl gives 0x011D0001.
    // Releasing Alt itself gives 0xC0380001, without bit 29 since Alt is no longer held, yet still
    // as WM_SYSKEYUP. Wheel rows take their position from the last motion event, or (0, 0) without
    // one.
    static const std::vector<CASE> cases = {
        // Mouse: MK_ flags and signed packed coordinates.
        {"move", {{Motion(100, 200), 0}}, {{M, WM_MOUSEMOVE, 0, Pt(100, 200)}}},
        {"move off the left top", {{Motion(-5, -7), 0}}, {{M, WM_MOUSEMOVE, 0, Pt(-5, -7)}}},
        {"left down", {{Button(SDL_BUTTON_LEFT, true, 10, 20), 0}}, {{M, WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 20)}}},
        {"left up clears its flag",
         {{Button(SDL_BUTTON_LEFT, true, 10, 20), 0}, {Button(SDL_BUTTON_LEFT, false, 11, 20), 5}},
         {{M, WM_LBUTTONUP, 0, Pt(11, 20)}}},
        {"right down with shift",
         {{Key(SDL_SCANCODE_LSHIFT), 0}, {Button(SDL_BUTTON_RIGHT, true, 3, 4), 0}},
         {{M, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, Pt(3, 4)}}},
        {"drag with ctrl",
         {{Key(SDL_SCANCODE_RCTRL), 0}, {Button(SDL_BUTTON_LEFT, true, 1, 1), 0}, {Motion(9, 9), 0}},
         {{M, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, Pt(9, 9)}}},
        {"middle button", {{Button(SDL_BUTTON_MIDDLE, true, 2, 2), 0}}, {{M, WM_MBUTTONDOWN, MK_MBUTTON, Pt(2, 2)}}},
        // Double clicks: same button, within 500 ms and 2 pixels either way.
        {"double click",
         {{Button(SDL_BUTTON_LEFT, true, 50, 50), 1000}, {Button(SDL_BUTTON_LEFT, false, 50, 50), 1100},
          {Button(SDL_BUTTON_LEFT, true, 52, 48), 1500}},
         {{M, WM_LBUTTONDBLCLK, MK_LBUTTON, Pt(52, 48)}}},
        {"second press too late",
         {{Button(SDL_BUTTON_LEFT, true, 50, 50), 1000}, {Button(SDL_BUTTON_LEFT, false, 50, 50), 1100},
          {Button(SDL_BUTTON_LEFT, true, 50, 50), 1501}},
         {{M, WM_LBUTTONDOWN, MK_LBUTTON, Pt(50, 50)}}},
        {"second press too far",
         {{Button(SDL_BUTTON_LEFT, true, 50, 50), 1000}, {Button(SDL_BUTTON_LEFT, false, 50, 50), 1100},
          {Button(SDL_BUTTON_LEFT, true, 53, 50), 1200}},
         {{M, WM_LBUTTONDOWN, MK_LBUTTON, Pt(53, 50)}}},
        {"other button is no double click",
         {{Button(SDL_BUTTON_LEFT, true, 50, 50), 1000}, {Button(SDL_BUTTON_LEFT, false, 50, 50), 1010},
          {Button(SDL_BUTTON_RIGHT, true, 50, 50), 1020}},
         {{M, WM_RBUTTONDOWN, MK_RBUTTON, Pt(50, 50)}}},
        {"third press starts over",
         {{Button(SDL_BUTTON_LEFT, true, 5, 5), 0}, {Button(SDL_BUTTON_LEFT, false, 5, 5), 10},
          {Button(SDL_BUTTON_LEFT, true, 5, 5), 20}, {Button(SDL_BUTTON_LEFT, false, 5, 5), 30},
          {Button(SDL_BUTTON_LEFT, true, 5, 5), 40}},
         {{M, WM_LBUTTONDOWN, MK_LBUTTON, Pt(5, 5)}}},
        {"right double click",
         {{Button(SDL_BUTTON_RIGHT, true, 5, 5), 0}, {Button(SDL_BUTTON_RIGHT, false, 5, 5), 10},
          {Button(SDL_BUTTON_RIGHT, true, 5, 5), 20}},
         {{M, WM_RBUTTONDBLCLK, MK_RBUTTON, Pt(5, 5)}}},
        {"double click across the tick wrap",
         {{Button(SDL_BUTTON_LEFT, true, 5, 5), 0xFFFFFF00u}, {Button(SDL_BUTTON_LEFT, false, 5, 5), 0xFFFFFF10u},
          {Button(SDL_BUTTON_LEFT, true, 5, 5), 0x00000050u}},
         {{M, WM_LBUTTONDBLCLK, MK_LBUTTON, Pt(5, 5)}}},
        // Wheel: 120 per notch in the high word; towards the user is 65536 - 120.
        {"wheel away", {{Motion(10, 10), 0}, {Wheel(1), 0}}, {{M, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), Pt(10, 10)}}},
        {"wheel towards", {{Wheel(-1), 0}}, {{M, WM_MOUSEWHEEL, MAKEWPARAM(0, 65536 - 120), Pt(0, 0)}}},
        {"wheel two notches flipped", {{Wheel(-2, true), 0}}, {{M, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), Pt(0, 0)}}},
        {"wheel with a button held",
         {{Button(SDL_BUTTON_LEFT, true, 0, 0), 0}, {Wheel(1), 0}},
         {{M, WM_MOUSEWHEEL, MAKEWPARAM(WORD(MK_LBUTTON), 120), Pt(0, 0)}}},
        // Keys: virtual key, repeat count 1, scan code, extended, Alt context, previous state, transition.
        {"letter", {{Key(SDL_SCANCODE_A), 0}}, {{F, WM_KEYDOWN, 'A', Bits(0x001E0001)}}},
        {"auto-repeat", {{Key(SDL_SCANCODE_A), 0}, {Key(SDL_SCANCODE_A, true, true), 0}},
         {{F, WM_KEYDOWN, 'A', Bits(0x401E0001)}}},
        {"letter up", {{Key(SDL_SCANCODE_A), 0}, {Key(SDL_SCANCODE_A, false), 0}}, {{F, WM_KEYUP, 'A', Bits(0xC01E0001)}}},
        {"digit", {{Key(SDL_SCANCODE_7), 0}}, {{F, WM_KEYDOWN, '7', Bits(0x00080001)}}},
        {"alt", {{Key(SDL_SCANCODE_LALT), 0}}, {{F, WM_SYSKEYDOWN, VK_MENU, Bits(0x20380001)}}},
        {"alt+tab", {{Key(SDL_SCANCODE_LALT), 0}, {Key(SDL_SCANCODE_TAB), 0}}, {{F, WM_SYSKEYDOWN, VK_TAB, Bits(0x200F0001)}}},
        {"alt up", {{Key(SDL_SCANCODE_LALT), 0}, {Key(SDL_SCANCODE_LALT, false), 0}},
         {{F, WM_SYSKEYUP, VK_MENU, Bits(0xC0380001)}}},
        {"key up while alt held", {{Key(SDL_SCANCODE_LALT), 0}, {Key(SDL_SCANCODE_Q), 0}, {Key(SDL_SCANCODE_Q, false), 0}},
         {{F, WM_SYSKEYUP, 'Q', Bits(0xE0100001)}}},
        {"ctrl+alt is not a system key", {{Key(SDL_SCANCODE_LCTRL), 0}, {Key(SDL_SCANCODE_LALT), 0}, {Key(SDL_SCANCODE_A), 0}},
         {{F, WM_KEYDOWN, 'A', Bits(0x001E0001)}}},
        {"F10 alone", {{Key(SDL_SCANCODE_F10), 0}}, {{F, WM_SYSKEYDOWN, VK_F1 + 9, Bits(0x00440001)}}},
        {"F1", {{Key(SDL_SCANCODE_F1), 0}}, {{F, WM_KEYDOWN, VK_F1, Bits(0x003B0001)}}},
        {"F12", {{Key(SDL_SCANCODE_F12), 0}}, {{F, WM_KEYDOWN, VK_F12, Bits(0x00580001)}}},
        {"right ctrl is extended", {{Key(SDL_SCANCODE_RCTRL), 0}}, {{F, WM_KEYDOWN, VK_CONTROL, Bits(0x011D0001)}}},
        {"right shift", {{Key(SDL_SCANCODE_RSHIFT), 0}}, {{F, WM_KEYDOWN, VK_SHIFT, Bits(0x00360001)}}},
        {"right alt", {{Key(SDL_SCANCODE_RALT), 0}}, {{F, WM_SYSKEYDOWN, VK_MENU, Bits(0x21380001)}}},
        {"left arrow", {{Key(SDL_SCANCODE_LEFT), 0}}, {{F, WM_KEYDOWN, VK_LEFT, Bits(0x014B0001)}}},
        {"page down", {{Key(SDL_SCANCODE_PAGEDOWN), 0}}, {{F, WM_KEYDOWN, VK_NEXT, Bits(0x01510001)}}},
        {"delete", {{Key(SDL_SCANCODE_DELETE), 0}}, {{F, WM_KEYDOWN, VK_DELETE, Bits(0x01530001)}}},
        {"enter", {{Key(SDL_SCANCODE_RETURN), 0}}, {{F, WM_KEYDOWN, VK_RETURN, Bits(0x001C0001)}}},
        {"keypad enter", {{Key(SDL_SCANCODE_KP_ENTER), 0}}, {{F, WM_KEYDOWN, VK_RETURN, Bits(0x011C0001)}}},
        {"keypad 5", {{Key(SDL_SCANCODE_KP_5), 0}}, {{F, WM_KEYDOWN, VK_NUMPAD0 + 5, Bits(0x004C0001)}}},
        {"keypad plus 107", {{Key(SDL_SCANCODE_KP_PLUS), 0}}, {{F, WM_KEYDOWN, 107, Bits(0x004E0001)}}},
        {"keypad minus 109", {{Key(SDL_SCANCODE_KP_MINUS), 0}}, {{F, WM_KEYDOWN, 109, Bits(0x004A0001)}}},
        {"grave accent 192", {{Key(SDL_SCANCODE_GRAVE), 0}}, {{F, WM_KEYDOWN, 192, Bits(0x00290001)}}},
        {"slash 191", {{Key(SDL_SCANCODE_SLASH), 0}}, {{F, WM_KEYDOWN, 191, Bits(0x00350001)}}},
        {"left windows 91", {{Key(SDL_SCANCODE_LGUI), 0}}, {{F, WM_KEYDOWN, 91, Bits(0x015B0001)}}},
        {"right windows 92", {{Key(SDL_SCANCODE_RGUI), 0}}, {{F, WM_KEYDOWN, 92, Bits(0x015C0001)}}},
        {"menu 93", {{Key(SDL_SCANCODE_APPLICATION), 0}}, {{F, WM_KEYDOWN, 93, Bits(0x015D0001)}}},
        {"hangul key", {{Key(SDL_SCANCODE_LANG1), 0}}, {{F, WM_KEYDOWN, VK_HANGUL, Bits(0x00720001)}}},
        {"unmapped key", {{Key(SDL_SCANCODE_AUDIOPLAY), 0}}, {}},
        // Text: code page 949 bytes, lead byte first; what the code page lacks is left out.
        {"latin text", {{Text("a"), 0}}, {{F, WM_CHAR, 'a', 1}}},
        {"hangul syllable", {{Text("한"), 0}}, {{F, WM_CHAR, 0xC7, 1}, {F, WM_CHAR, 0xD1, 1}}},
        {"character outside the code page", {{Text("a\xF0\x9F\x98\x80" "b"), 0}}, {{F, WM_CHAR, 'a', 1}, {F, WM_CHAR, 'b', 1}}},
        // Composition: start, the composing character, end before the committed characters; each
        // change the input method makes comes after a key press of VK_PROCESSKEY.
        {"composition starts", {{Text("ㅎ", true), 0}},
         {PROCESS, {F, WM_IME_STARTCOMPOSITION, 0, 0}, {F, WM_IME_COMPOSITION, 0xA4BE, COMP}}},
        {"composition grows", {{Text("ㅎ", true), 0}, {Text("하", true), 0}}, {PROCESS, {F, WM_IME_COMPOSITION, 0xC7CF, COMP}}},
        {"same composition again", {{Text("하", true), 0}, {Text("하", true), 0}}, {{F, WM_IME_COMPOSITION, 0xC7CF, COMP}}},
        {"composition committed", {{Text("하", true), 0}, {Text("한"), 0}},
         {PROCESS, {F, WM_IME_ENDCOMPOSITION, 0, 0}, {F, WM_CHAR, 0xC7, 1}, {F, WM_CHAR, 0xD1, 1}}},
        {"the committing key starts the next syllable", {{Text("간", true), 0}, {Text("가"), 0}, {Text("나", true), 0}},
         {{F, WM_IME_STARTCOMPOSITION, 0, 0}, {F, WM_IME_COMPOSITION, 0xB3AA, COMP}}},
        {"composition erased", {{Text("ㅎ", true), 0}, {Text("", true), 0}},
         {PROCESS, {F, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR}, {F, WM_IME_ENDCOMPOSITION, 0, 0}}},
        {"empty editing without composition", {{Text("", true), 0}}, {}},
        // Window: activation, focus, move, size, close.
        {"focus lost", {{Window(SDL_WINDOWEVENT_FOCUS_LOST), 0}}, {{M, WM_ACTIVATEAPP, 0, 0}, {F, WM_KILLFOCUS, 0, 0}}},
        {"focus gained", {{Window(SDL_WINDOWEVENT_FOCUS_GAINED), 0}}, {{M, WM_ACTIVATEAPP, 1, 0}, {F, WM_SETFOCUS, 0, 0}}},
        {"moved", {{Window(SDL_WINDOWEVENT_MOVED, 100, -20), 0}}, {{M, WM_MOVE, 0, Pt(100, -20)}}},
        {"resized", {{Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), 0}}, {{M, WM_SIZE, 0, Pt(800, 600)}}},
        {"minimized", {{Window(SDL_WINDOWEVENT_MINIMIZED), 0}}, {{M, WM_SIZE, 1, 0}}},
        {"restored", {{Window(SDL_WINDOWEVENT_RESTORED), 0}}, {{M, WM_SIZE, 0, Pt(1024, 768)}}},
        {"closed", {{Window(SDL_WINDOWEVENT_CLOSE), 0}}, {{M, WM_CLOSE, 0, 0}}},
        {"losing the focus releases what was held",
         {{Button(SDL_BUTTON_LEFT, true, 1, 1), 0}, {Key(SDL_SCANCODE_LSHIFT), 0}, {Window(SDL_WINDOWEVENT_FOCUS_LOST), 0},
          {Motion(2, 2), 0}},
         {{M, WM_MOUSEMOVE, 0, Pt(2, 2)}}},
    };
    return cases;
}

}  // namespace

TEST(EventTranslate, TableOfEvents)
{
    for (const CASE& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new translator for each row keeps held keys, the last press and an open composition
        // from leaking into the next one.
        CEventTranslator t;
        // The "restored" row expects this size back in WM_SIZE, as its event carries none. The
        // last argument turns double clicks on.
        t.SetWindow(0, 0, 1024, 768, true);
        std::vector<TRANSLATEDMSG> out;
        for (const STEP& s : c.steps) {
            // Drops what the earlier steps gave, so that only the last step's messages remain
            // after the loop.
            out.clear();
            t.Translate(s.ev, s.at, out);
        }
        // Must stop here on a mismatch, because the loop below uses out's indices on expected.
        // Stopping ends the whole test, so later rows are not run.
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].target, c.expected[i].target) << i;
            EXPECT_EQ(out[i].message, c.expected[i].message) << i;
            EXPECT_EQ(out[i].wParam, c.expected[i].wParam) << i;
            // Printed in hex because lParam is made of bit fields and packed words.
            EXPECT_EQ(out[i].lParam, c.expected[i].lParam) << std::hex << out[i].lParam << " #" << i;
        }
    }
}

// Two presses 20 ms apart on the same spot would be a double click in the table. With false as the
// last argument of SetWindow the second must arrive as an ordinary press.
TEST(EventTranslate, WithoutDoubleClickClassSecondPressIsAPress)
{
    CEventTranslator t;
    t.SetWindow(0, 0, 1024, 768, false);
    std::vector<TRANSLATEDMSG> out;
    t.Translate(Button(SDL_BUTTON_LEFT, true, 5, 5), 0, out);
    t.Translate(Button(SDL_BUTTON_LEFT, false, 5, 5), 10, out);
    // Removes the messages of the first press and release, so that the count below is for the
    // second press alone.
    out.clear();
    t.Translate(Button(SDL_BUTTON_LEFT, true, 5, 5), 20, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_LBUTTONDOWN);
}

// The shared modifier code is down while either side is; each press flips the toggle bit.
TEST(EventTranslate, KeyStateTracksSidesAndToggles)
{
    // SetWindow is not called, since key state does not depend on the window, and out is never
    // cleared because its messages are not looked at.
    CEventTranslator t;
    std::vector<TRANSLATEDMSG> out;
    t.Translate(Key(SDL_SCANCODE_LSHIFT), 0, out);
    t.Translate(Key(SDL_SCANCODE_RSHIFT), 0, out);
    t.Translate(Key(SDL_SCANCODE_LSHIFT, false), 0, out);
    // The left key is up but the right one is still held, so the shared code has to follow both
    // sides and may not be cleared by just any Shift release.
    EXPECT_TRUE(t.IsDown(VK_SHIFT));
    EXPECT_TRUE(t.IsDown(VK_RSHIFT));
    EXPECT_FALSE(t.IsDown(VK_LSHIFT));
    t.Translate(Key(SDL_SCANCODE_RSHIFT, false), 0, out);
    EXPECT_FALSE(t.IsDown(VK_SHIFT));

    t.Translate(Key(SDL_SCANCODE_CAPSLOCK), 0, out);
    t.Translate(Key(SDL_SCANCODE_CAPSLOCK, true, true), 0, out);  // a repeat does not toggle again
    t.Translate(Key(SDL_SCANCODE_CAPSLOCK, false), 0, out);
    // One real press turned the toggle on; the release changed only the down bit.
    EXPECT_TRUE(t.IsToggled(VK_CAPITAL));
    EXPECT_FALSE(t.IsDown(VK_CAPITAL));
    // Mouse buttons are kept in the same state table as keys, under their own virtual key codes.
    t.Translate(Button(SDL_BUTTON_RIGHT, true, 0, 0), 0, out);
    EXPECT_TRUE(t.IsDown(VK_RBUTTON));
    // Codes outside 0 to 255 read as not down; -1 and 256 are the nearest ones on either side.
    EXPECT_FALSE(t.IsDown(-1));
    EXPECT_FALSE(t.IsDown(256));

    // The desktop's lock state replaces the toggle bits and leaves the down bits alone.
    t.Translate(Key(SDL_SCANCODE_NUMLOCKCLEAR), 0, out);
    // Caps Lock was toggled on by the press above and is missing from these flags, so it must go
    // off. Scroll Lock comes on without any key press.
    t.SetLockToggles(KMOD_NUM | KMOD_SCROLL);
    EXPECT_FALSE(t.IsToggled(VK_CAPITAL));
    EXPECT_TRUE(t.IsToggled(VK_NUMLOCK));
    EXPECT_TRUE(t.IsToggled(VK_SCROLL));
    // No release of Num Lock was sent, so its down bit has to survive the call.
    EXPECT_TRUE(t.IsDown(VK_NUMLOCK));
    // KMOD_SHIFT is no lock flag; it is mixed in with a real one, and the locks left out must be
    // cleared.
    t.SetLockToggles(KMOD_CAPS | KMOD_SHIFT);
    EXPECT_TRUE(t.IsToggled(VK_CAPITAL));
    EXPECT_FALSE(t.IsToggled(VK_NUMLOCK));
    EXPECT_FALSE(t.IsToggled(VK_SCROLL));
}
