#pragma once
// Where the item description box goes: centred under the item's anchor, shifted left at the
// right edge, above the item near the bottom, never above the screen. An empty rectangle for a
// box of no width or height (nothing is drawn then).

#include "platform/wintypes.h"

// anAnchor: centre x, top, centre x, bottom of the item on screen.
RECT PlaceItemDescription(int nWidth, int nHeight, const int (&anAnchor)[4]);
