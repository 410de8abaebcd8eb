#pragma once
// Where a player's name label, its guild line and the guild marks stand on the screen, measured
// through the text metrics of the caller (the back buffer's font, or fixed metrics in tests).

#include "platform/wintypes.h"

#include <cstring>

struct PlayerLabelLayout {
    RECT rcName;   // the label, or the bare name of a guild member
    RECT rcGuild;  // "[guild]", 20 pixels above the name
    POINT ptMarks; // top left of the two guild marks
};

// sx, sy the head point on screen; pszGuild null without a guild (then only rcName is used).
template <class Measure>
PlayerLabelLayout LayoutPlayerLabel(int sx, int sy, const char* pszLabel, const char* pszName, const char* pszGuild,
                                    Measure measure)
{
    PlayerLabelLayout out{};
    const SIZE label = measure(pszLabel);
    const int h = int(label.cy);
    if (!pszGuild) {
        const int w = int(label.cx);
        out.rcName = RECT{sx - w / 2, sy - h - 4 - 2, sx - w / 2 + w, sy + 2 - 2};
        return out;
    }
    const int w = std::strlen(pszLabel) > std::strlen(pszGuild) ? int(measure(pszName).cx) : int(measure(pszGuild).cx);
    const int nWidth = w + 10;
    const int nLeft = sx - nWidth / 2 + 22;
    out.rcName = RECT{nLeft, sy - h - 4, nLeft + nWidth, sy + 18};
    out.rcGuild = RECT{nLeft, sy - h - 4 - 20, nLeft + nWidth, sy + 18 - 20};
    out.ptMarks = POINT{sx - (nWidth + 44) / 2, sy - (h + 44) / 2};
    return out;
}

// The guild line's colour of a member grade (COLORREF); white for grades beyond the table.
COLORREF GuildGradeColor(int nGrade);

