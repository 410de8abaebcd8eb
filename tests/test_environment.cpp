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
