/*
 * Turns SDL events into the messages a Win32 window would receive, appending them to the caller's
 * list. Translate dispatches by event type; the handlers update the key, cursor, click and
 * composition state first and then build messages from it, so each message describes the input
 * after its event. Keys pass through a table of virtual keys and scan codes. Text events become
 * composition messages or CP949 bytes, and one flag links a commit to the editing event right
 * after it. SetWindow and SetLockToggles feed in state from outside without producing a message.
 */
#include "platform/eventtranslate.h"

#include "platform/cp949.h"

#include <algorithm>
#include <utility>
#include <cstdlib>

namespace {

// Row order matters, because FindKeyByVirtualKey returns the first match: the main Enter precedes
// the keypad's, and each left modifier precedes its right one. Scan codes repeat between rows and
// only the extended flag separates them, as with Home (0x47, true) and keypad 7 (0x47, false).
constexpr KEYMAPENTRY KEYMAP[] = {
    {SDL_SCANCODE_A, 'A', 0, 0x1E, false}, {SDL_SCANCODE_B, 'B', 0, 0x30, false},
    {SDL_SCANCODE_C, 'C', 0, 0x2E, false}, {SDL_SCANCODE_D, 'D', 0, 0x20, false},
    {SDL_SCANCODE_E, 'E', 0, 0x12, false}, {SDL_SCANCODE_F, 'F', 0, 0x21, false},
    {SDL_SCANCODE_G, 'G', 0, 0x22, false}, {SDL_SCANCODE_H, 'H', 0, 0x23, false},
    {SDL_SCANCODE_I, 'I', 0, 0x17, false}, {SDL_SCANCODE_J, 'J', 0, 0x24, false},
    {SDL_SCANCODE_K, 'K', 0, 0x25, false}, {SDL_SCANCODE_L, 'L', 0, 0x26, false},
    {SDL_SCANCODE_M, 'M', 0, 0x32, false}, {SDL_SCANCODE_N, 'N', 0, 0x31, false},
    {SDL_SCANCODE_O, 'O', 0, 0x18, false}, {SDL_SCANCODE_P, 'P', 0, 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0, 0x10, false}, {SDL_SCANCODE_R, 'R', 0, 0x13, false},
    {SDL_SCANCODE_S, 'S', 0, 0x1F, false}, {SDL_SCANCODE_T, 'T', 0, 0x14, false},
    {SDL_SCANCODE_U, 'U', 0, 0x16, false}, {SDL_SCANCODE_V, 'V', 0, 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0, 0x11, false}, {SDL_SCANCODE_X, 'X', 0, 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0, 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0, 0x2C, false},
    {SDL_SCANCODE_1, '1', 0, 0x02, false}, {SDL_SCANCODE_2, '2', 0, 0x03, false},
    {SDL_SCANCODE_3, '3', 0, 0x04, false}, {SDL_SCANCODE_4, '4', 0, 0x05, false},
    {SDL_SCANCODE_5, '5', 0, 0x06, false}, {SDL_SCANCODE_6, '6', 0, 0x07, false},
    {SDL_SCANCODE_7, '7', 0, 0x08, false}, {SDL_SCANCODE_8, '8', 0, 0x09, false},
    {SDL_SCANCODE_9, '9', 0, 0x0A, false}, {SDL_SCANCODE_0, '0', 0, 0x0B, false},
    {SDL_SCANCODE_F1, VK_F1 + 0, 0, 0x3B, false}, {SDL_SCANCODE_F2, VK_F1 + 1, 0, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0, 0x3D, false}, {SDL_SCANCODE_F4, VK_F1 + 3, 0, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0, 0x3F, false}, {SDL_SCANCODE_F6, VK_F1 + 5, 0, 0x40, false},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0, 0x41, false}, {SDL_SCANCODE_F8, VK_F1 + 7, 0, 0x42, false},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0, 0x43, false}, {SDL_SCANCODE_F10, VK_F1 + 9, 0, 0x44, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0, 0x57, false}, {SDL_SCANCODE_F12, VK_F1 + 11, 0, 0x58, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0, 0x1C, false}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0, 0x0E, false}, {SDL_SCANCODE_TAB, VK_TAB, 0, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0, 0x39, false}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0, 0x0D, false}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0, 0x29, false}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0, 0x34, false}, {SDL_SCANCODE_SLASH, VK_OEM_2, 0, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0, 0x3A, false}, {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0, 0x46, false}, {SDL_SCANCODE_PAUSE, VK_PAUSE, 0, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0, 0x52, true}, {SDL_SCANCODE_DELETE, VK_DELETE, 0, 0x53, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0, 0x47, true}, {SDL_SCANCODE_END, VK_END, 0, 0x4F, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0, 0x49, true}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0, 0x51, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0, 0x4B, true}, {SDL_SCANCODE_RIGHT, VK_RIGHT, 0, 0x4D, true},
    {SDL_SCANCODE_UP, VK_UP, 0, 0x48, true}, {SDL_SCANCODE_DOWN, VK_DOWN, 0, 0x50, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0, 0x45, true},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, 0, 0x52, false}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0, 0x50, false}, {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0, 0x4B, false}, {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0, 0x4D, false}, {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0, 0x48, false}, {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0, 0x49, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0, 0x4E, false}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0, 0x4A, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0, 0x37, false}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0, 0x35, true},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0, 0x53, false}, {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0, 0x1C, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, VK_LSHIFT, 0x2A, false}, {SDL_SCANCODE_RSHIFT, VK_SHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, VK_LCONTROL, 0x1D, false}, {SDL_SCANCODE_RCTRL, VK_CONTROL, VK_RCONTROL, 0x1D, true},
    {SDL_SCANCODE_LALT, VK_MENU, VK_LMENU, 0x38, false}, {SDL_SCANCODE_RALT, VK_MENU, VK_RMENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0, 0x5B, true}, {SDL_SCANCODE_RGUI, VK_RWIN, 0, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0, 0x5D, true},
    {SDL_SCANCODE_LANG1, VK_HANGUL, 0, 0x72, false}, {SDL_SCANCODE_LANG2, VK_HANJA, 0, 0x71, false},
};

// Key-message lParam: repeat count, scan code, extended bit, Alt context, previous state, transition.
LPARAM KeyLParam(const KEYMAPENTRY& key, bool down, bool wasDown, bool altContext)
{
    // The repeat count is fixed at 1. The first press of the left arrow (scan 0x4B, extended)
    // gives 0x014B0001, and its release gives 0xC14B0001.
    uint32_t v = 1u | (uint32_t(key.scan) << 16);
    if (key.extended) v |= 1u << 24;
    if (altContext) v |= 1u << 29;
    // A release reports the previous state as down whatever wasDown says, so bit 30 is clear only
    // on a first press.
    if (wasDown || !down) v |= 1u << 30;
    if (!down) v |= 1u << 31;
    // Going through int32_t keeps bit 31 as the sign, so the lParam of a release is negative even
    // where LPARAM is wider than 32 bits.
    return LPARAM(int32_t(v));
}

struct BUTTONMSGS {
    Uint8 button;
    int vk;
    UINT down, up, dblclk;
};
// Buttons without a row here produce no message and leave the cursor and key state untouched.
constexpr BUTTONMSGS BUTTONS[] = {
    {SDL_BUTTON_LEFT, VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {SDL_BUTTON_RIGHT, VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
    {SDL_BUTTON_MIDDLE, VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
};

// The composition's character as Windows puts it into wParam: lead byte high, trail byte low.
WPARAM DbcsCode(const std::string& cp949)
{
    // Only the last two bytes count when the text is longer. The syllable 가 is the bytes B0 A1 and
    // yields 0xB0A1. The BYTE casts stop a signed char from spreading its sign bit over the upper
    // bits.
    if (cp949.size() >= 2) return (WPARAM(BYTE(cp949[cp949.size() - 2])) << 8) | BYTE(cp949.back());
    return cp949.empty() ? 0 : BYTE(cp949[0]);
}

}  // namespace

const KEYMAPENTRY* FindKeyByScancode(SDL_Scancode sc)
{
    for (const KEYMAPENTRY& k : KEYMAP)
        if (k.scancode == sc) return &k;
    return nullptr;
}

// Accepts both shared and side codes: VK_SHIFT finds the left Shift row, VK_RSHIFT the right one.
// The test for a non-zero sideVk keeps a vk of 0 from matching the ordinary keys.
const KEYMAPENTRY* FindKeyByVirtualKey(int vk)
{
    for (const KEYMAPENTRY& k : KEYMAP)
        if (k.vk == vk || (k.sideVk && k.sideVk == vk)) return &k;
    return nullptr;
}

void CEventTranslator::SetWindow(int x, int y, int width, int height, bool dblClks)
{
    m_x = x;
    m_y = y;
    m_nWidth = width;
    m_nHeight = height;
    m_bDblClks = dblClks;
}

void CEventTranslator::SetKey(int vk, bool down)
{
    // Code 0 stands for "no side key" in the table, and anything above 255 would fall outside
    // m_keys.
    if (vk <= 0 || vk > 255) return;
    if (down) {
        // The toggle bit flips only when the key goes from up to down, so auto-repeat of a held
        // Caps Lock does not switch it back and forth. This test has to come before the down bit
        // is set.
        if (!(m_keys[vk] & 0x80)) m_keys[vk] ^= 0x01;
        m_keys[vk] |= 0x80;
    } else {
        m_keys[vk] &= BYTE(~0x80);
    }
}

void CEventTranslator::ReleaseAll()
{
    // Only the toggle bit survives, so Caps Lock and the other locks keep their state while every
    // key reads as up.
    for (BYTE& k : m_keys)
        k &= 0x01;
    // Forgetting the last click keeps a press before the release from pairing with one after it as
    // a double click.
    m_nClickButton = 0;
}

void CEventTranslator::SetLockToggles(Uint16 sdlMod)
{
    static constexpr std::pair<int, Uint16> kLocks[] = {
        {VK_CAPITAL, KMOD_CAPS}, {VK_NUMLOCK, KMOD_NUM}, {VK_SCROLL, KMOD_SCROLL}};
    // Replaces the toggle bit and leaves the down bit alone, so a lock key held at this moment
    // still counts as held.
    for (auto [vk, mod] : kLocks)
        m_keys[vk] = BYTE((m_keys[vk] & ~0x01) | ((sdlMod & mod) ? 0x01 : 0));
}

WPARAM CEventTranslator::MouseKeyFlags() const
{
    // Reads the current key table, so a button's own state must be stored before this is called: a
    // left press then carries MK_LBUTTON and its release does not.
    WPARAM f = 0;
    if (IsDown(VK_LBUTTON)) f |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON)) f |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON)) f |= MK_MBUTTON;
    if (IsDown(VK_SHIFT)) f |= MK_SHIFT;
    if (IsDown(VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

LPARAM CEventTranslator::CursorLParam() const
{
    // Each coordinate is cut to 16 bits. A cursor left of the window at x = -5 becomes 0xFFFB,
    // which a receiver must read as a signed value.
    return MAKELPARAM(WORD(m_ptCursor.x), WORD(m_ptCursor.y));
}

void CEventTranslator::Translate(const SDL_Event& ev, DWORD now, std::vector<TRANSLATEDMSG>& out)
{
    // Any other event between a commit and the next editing event breaks the link between them.
    // The reset runs before the dispatch, so OnTextInput can set the flag again for the event that
    // follows.
    if (ev.type != SDL_TEXTEDITING) m_bCommitted = false;
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(ev.key, out);
        break;
    case SDL_MOUSEMOTION:
        m_ptCursor = {ev.motion.x, ev.motion.y};
        out.push_back({EMsgTarget::Main, WM_MOUSEMOVE, MouseKeyFlags(), CursorLParam()});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnButton(ev.button, now, out);
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports the opposite sign, which is undone here. Purely horizontal
        // scrolling leaves y at 0 and sends nothing.
        int notches = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        if (notches == 0) break;
        // Windows puts the wheel message's cursor position in screen coordinates.
        LPARAM screen = MAKELPARAM(WORD(m_ptCursor.x + m_x), WORD(m_ptCursor.y + m_y));
        // The distance goes into the high word as a signed 16-bit value: one notch towards the
        // user is -120, stored as 0xFF88. The position is the last one stored by a motion or
        // button event, moved by the window's origin.
        out.push_back({EMsgTarget::Main, WM_MOUSEWHEEL,
                       MAKEWPARAM(WORD(MouseKeyFlags()), WORD(notches * WHEEL_DELTA)), screen});
        break;
    }
    case SDL_WINDOWEVENT:
        OnWindow(ev.window, out);
        break;
    case SDL_TEXTEDITING:
        OnTextEditing(ev.edit.text, out);
        break;
    case SDL_TEXTINPUT:
        OnTextInput(ev.text.text, out);
        break;
    case SDL_QUIT:
        out.push_back({EMsgTarget::Main, WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

void CEventTranslator::OnKey(const SDL_KeyboardEvent& key, std::vector<TRANSLATEDMSG>& out)
{
    const KEYMAPENTRY* k = FindKeyByScancode(key.keysym.scancode);
    if (!k) return;
    bool down = key.state == SDL_PRESSED;
    // Must be read before SetKey changes the state. A modifier is checked by its side code, so
    // pressing the right Shift while the left is held still counts as a first press.
    bool wasDown = IsDown(k->sideVk ? k->sideVk : k->vk);
    SetKey(k->vk, down);
    if (k->sideVk) {
        // The side codes come in pairs with the left one even and the right one odd, such as 0xA0
        // and 0xA1 for Shift, so the low bit tells which neighbour is the other side.
        SetKey(k->sideVk, down);
        // The shared code stays down while the key of the other side is held.
        int other = (k->sideVk & 1) ? k->sideVk - 1 : k->sideVk + 1;
        // The bit is set directly because SetKey has just cleared it and would take a second call
        // as a new press, flipping the shared code's toggle.
        if (!down && IsDown(other)) m_keys[k->vk] |= 0x80;
    }
    // Alt held makes the system-key messages (not with Ctrl, which makes it AltGr); so do F10
    // and the release of Alt itself.
    bool alt = IsDown(VK_MENU);
    bool ctrl = IsDown(VK_CONTROL);
    // The modifiers are read after the update. Pressing Alt therefore already counts as Alt held,
    // while releasing it does not, which is why the release needs its own clause.
    bool sys = (alt && !ctrl) || k->vk == VK_F1 + 9 || (k->vk == VK_MENU && !down && !ctrl);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // F10 alone and the release of the last Alt are system messages with the context bit clear;
    // Alt+F4 has it set.
    bool altContext = sys && alt;
    // The message carries the shared code, never the side code; left and right differ in the scan
    // code or the extended bit. SDL's repeat flag covers a key still held after ReleaseAll has
    // marked it as up.
    out.push_back({EMsgTarget::Focus, msg, WPARAM(k->vk), KeyLParam(*k, down, wasDown || key.repeat != 0, altContext)});
}

void CEventTranslator::OnButton(const SDL_MouseButtonEvent& button, DWORD now, std::vector<TRANSLATEDMSG>& out)
{
    const BUTTONMSGS* b = nullptr;
    for (const BUTTONMSGS& candidate : BUTTONS)
        if (candidate.button == button.button) b = &candidate;
    if (!b) return;
    m_ptCursor = {button.x, button.y};
    bool down = button.state == SDL_PRESSED;
    SetKey(b->vk, down);
    UINT msg = down ? b->down : b->up;
    if (down) {
        // The subtraction is unsigned, so it stays correct when the tick counter wraps. Half of
        // the 4-pixel rectangle allows 2 pixels each way: presses at x = 100 and 102 can pair, 100
        // and 103 cannot.
        bool dbl = m_bDblClks && m_nClickButton == button.button && now - m_dwClickTime <= DOUBLE_CLICK_MS &&
                   std::abs(m_ptCursor.x - m_ptClick.x) <= DOUBLE_CLICK_CX / 2 &&
                   std::abs(m_ptCursor.y - m_ptClick.y) <= DOUBLE_CLICK_CY / 2;
        if (dbl) {
            msg = b->dblclk;
            m_nClickButton = 0;  // a third press starts over
        } else {
            // A press that does not complete a pair becomes the first press of a possible new one,
            // also when it came too late, too far away or from another button.
            m_nClickButton = button.button;
            m_dwClickTime = now;
            m_ptClick = m_ptCursor;
        }
    }
    out.push_back({EMsgTarget::Main, msg, MouseKeyFlags(), CursorLParam()});
}

void CEventTranslator::OnWindow(const SDL_WindowEvent& win, std::vector<TRANSLATEDMSG>& out)
{
    constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
    switch (win.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({EMsgTarget::Main, WM_ACTIVATEAPP, 1, 0});
        out.push_back({EMsgTarget::Focus, WM_SETFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The releases of keys still held may go to another window, so they are cleared here,
        // before the messages are queued; otherwise they would stay down after the focus returns.
        ReleaseAll();
        out.push_back({EMsgTarget::Main, WM_ACTIVATEAPP, 0, 0});
        out.push_back({EMsgTarget::Focus, WM_KILLFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_MOVED:
        // The stored origin is also what the wheel message adds to reach screen coordinates.
        m_x = win.data1;
        m_y = win.data2;
        out.push_back({EMsgTarget::Main, WM_MOVE, 0, MAKELPARAM(WORD(m_x), WORD(m_y))});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m_nWidth = win.data1;
        m_nHeight = win.data2;
        out.push_back({EMsgTarget::Main, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(m_nWidth), WORD(m_nHeight))});
        break;
    // The stored size is left alone, so a later restore or maximize event, which brings no size of
    // its own, can still report the last known one.
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({EMsgTarget::Main, WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back({EMsgTarget::Main, WM_SIZE, win.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                       MAKELPARAM(WORD(m_nWidth), WORD(m_nHeight))});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // DefWindowProc turns WM_CLOSE into DestroyWindow, which sends WM_DESTROY.
        out.push_back({EMsgTarget::Main, WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

void CEventTranslator::ProcessKey(std::vector<TRANSLATEDMSG>& out)
{
    // The lParam is just a repeat count of 1, with no scan code, because the physical key is not
    // known here.
    out.push_back({EMsgTarget::Focus, WM_KEYDOWN, WPARAM(VK_PROCESSKEY), 1});
}

void CEventTranslator::OnTextEditing(const char* utf8, std::vector<TRANSLATEDMSG>& out)
{
    std::string text = Cp949(utf8);
    // The flag is copied and cleared at once, so a commit spares only the next editing event its
    // key notice, even if that event returns early.
    const bool afterCommit = m_bCommitted;
    m_bCommitted = false;
    // An empty text with nothing open has no composition to end, so it sends no messages.
    if (text.empty() && !m_bComposing) return;
    // The key that committed the last syllable also began this one: one key press, one notice.
    // The same text again only moved the composition's caret, which takes no key.
    if (!afterCommit && (!m_bComposing || text != m_strComposition)) ProcessKey(out);
    // Emptied text, as when the last letter is erased, sends a composition message with character
    // 0 and then the end message. The stored string is cleared first, so GetComposition agrees
    // with them.
    if (text.empty()) {
        m_strComposition.clear();
        out.push_back({EMsgTarget::Focus, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR});
        out.push_back({EMsgTarget::Focus, WM_IME_ENDCOMPOSITION, 0, 0});
        m_bComposing = false;
        return;
    }
    // The start message goes out only for the first text. Typing ㄱ and then ㅏ gives process key,
    // start, composition, followed by process key, composition.
    if (!m_bComposing) {
        m_bComposing = true;
        out.push_back({EMsgTarget::Focus, WM_IME_STARTCOMPOSITION, 0, 0});
    }
    m_strComposition = text;
    out.push_back({EMsgTarget::Focus, WM_IME_COMPOSITION, DbcsCode(text),
                   GCS_COMPSTR | GCS_COMPATTR | CS_INSERTCHAR | CS_NOMOVECARET});
}

void CEventTranslator::CancelComposition(std::vector<TRANSLATEDMSG>& out)
{
    // Without an open composition this does nothing, so it can be called at any time and the end
    // message is sent once per start. The dropped text is not delivered as characters.
    if (!m_bComposing) return;
    m_bComposing = false;
    m_strComposition.clear();
    out.push_back({EMsgTarget::Focus, WM_IME_ENDCOMPOSITION, 0, 0});
}

void CEventTranslator::OnTextInput(const char* utf8, std::vector<TRANSLATEDMSG>& out)
{
    // A commit closes the open composition before its characters arrive.
    if (m_bComposing) {
        // Only a commit from a composition needs the key notice and the flag; plain typed text
        // yields nothing but its WM_CHAR messages.
        ProcessKey(out);
        m_bCommitted = true;
    }
    CancelComposition(out);
    // A double-byte character arrives as two WM_CHAR messages, lead byte first: 가 gives 0xB0 and
    // then 0xA1. The BYTE cast keeps these from becoming sign-extended values.
    for (char c : Cp949(utf8))
        out.push_back({EMsgTarget::Focus, WM_CHAR, WPARAM(BYTE(c)), 1});
}
