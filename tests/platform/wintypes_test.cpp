#include "platform/wintypes.h"

#include <gtest/gtest.h>

// Coordinates packed into lParam come back signed; wheel deltas come back unsigned.
TEST(WinTypes, PackingKeepsSignsAsWindowsDoes)
{
    struct Case { int x, y; } cases[] = {{0, 0}, {1023, 767}, {-1, -5}, {-32768, 32767}};
    for (auto c : cases) {
        LPARAM lp = MAKELPARAM(WORD(c.x), WORD(c.y));
        EXPECT_EQ(GET_X_LPARAM(lp), c.x);
        EXPECT_EQ(GET_Y_LPARAM(lp), c.y);
    }
    WPARAM towardUser = MAKEWPARAM(0, WORD(-120));
    EXPECT_EQ(HIWORD(towardUser), 65536 - 120);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}
