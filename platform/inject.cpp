/*
 * Builds SDL events by hand and queues them for the message loop. Each helper starts from
 * BlankEvent, fills in the fields its event type needs and ends in InjectEvent. The calls return
 * before anything is handled: the loop collects the events on its next pump and translates them
 * when it reaches them.
 */
#include "platform/inject.h"

#include "platform/eventtranslate.h"
#include "platform/windowinternal.h"

#include <cstring>

namespace {

template <size_t N> void CopyText(char (&dest)[N], const char* utf8)
{
    // SDL's own events carry at most N - 1 bytes; longer text is split into several events.
    std::strncpy(dest, utf8 ? utf8 : "", N - 1);
    // strncpy writes no terminator when the text fills the space.
    dest[N - 1] = 0;
}

}  // namespace

// The zeroed window id matters: the loop takes such an event as belonging to no particular window
// and does not filter it out by owner.
SDL_Event BlankEvent(Uint32 type)
{
    SDL_Event ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.type = type;
    return ev;
}

void InjectEvent(const SDL_Event& ev)
{
    QueueInjectedEvent(ev);
}

void InjectMouseMove(int x, int y)
{
    SDL_Event ev = BlankEvent(SDL_MOUSEMOTION);
    ev.motion.x = x;
    ev.motion.y = y;
    InjectEvent(ev);
}

void InjectMouseButton(int sdlButton, bool down, int x, int y)
{
    SDL_Event ev = BlankEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    ev.button.button = Uint8(sdlButton);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    InjectEvent(ev);
}

void InjectWheel(int notches)
{
    SDL_Event ev = BlankEvent(SDL_MOUSEWHEEL);
    ev.wheel.y = notches;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    InjectEvent(ev);
}

void InjectScancode(SDL_Scancode scancode, bool down, bool repeat)
{
    SDL_Event ev = BlankEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = scancode;
    // The key symbol follows SDL's current keyboard layout.
    ev.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    InjectEvent(ev);
}

void InjectKey(int vk, bool down, bool repeat)
{
    // A virtual key without a map entry injects nothing.
    if (const KEYMAPENTRY* key = FindKeyByVirtualKey(vk)) InjectScancode(key->scancode, down, repeat);
}

void InjectText(const char* utf8)
{
    const char* p = utf8 ? utf8 : "";
    // Runs at least once, so null or empty text still sends one empty event.
    do {
        SDL_Event ev = BlankEvent(SDL_TEXTINPUT);
        CopyText(ev.text.text, p);
        // Split only between UTF-8 characters.
        size_t n = std::strlen(ev.text.text);
        if (p[n]) {
            // Steps back to the start of the character that was cut. With SDL's 32-byte field,
            // eleven 3-byte characters first fill 31 bytes; cut moves from 31 to 30, and the
            // second event carries the last 3.
            size_t cut = n;
            while (cut && (static_cast<unsigned char>(p[cut]) & 0xC0) == 0x80)
                --cut;
            if (cut) n = cut;  // text that is not UTF-8 at all is split anywhere
            ev.text.text[n] = 0;
        }
        InjectEvent(ev);
        // n is at least 1 while text remains, because a cut of 0 is not taken, so the loop ends.
        p += n;
    } while (*p);
}

void InjectTextEditing(const char* utf8, int cursor)
{
    SDL_Event ev = BlankEvent(SDL_TEXTEDITING);
    CopyText(ev.edit.text, utf8);
    // The cursor is passed on as given, with no selected range.
    ev.edit.start = cursor;
    ev.edit.length = 0;
    InjectEvent(ev);
}

void InjectWindowEvent(Uint8 windowEvent, int data1, int data2)
{
    SDL_Event ev = BlankEvent(SDL_WINDOWEVENT);
    ev.window.event = windowEvent;
    ev.window.data1 = data1;
    ev.window.data2 = data2;
    InjectEvent(ev);
}
