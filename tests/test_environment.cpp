// Tests run headless unless the caller chose drivers: set before any test touches SDL.
#include <cstdlib>

namespace {
struct HeadlessDrivers {
    HeadlessDrivers()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} g_headlessDrivers;
}

// Under a sanitizer the fatal signals stay with the program, so the crash reporter's tests see
// their own handler run; the sanitizer still reports every memory or thread fault it detects.
#define QUELMAR_SANITIZER_SIGNALS "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return QUELMAR_SANITIZER_SIGNALS; }
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return QUELMAR_SANITIZER_SIGNALS; }
#endif
