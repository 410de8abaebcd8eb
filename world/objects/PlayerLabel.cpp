/*
 * Looks up a guild line colour by grade; entries are 0x00BBGGRR, so 0xFF0000 is blue.
 */
#include "world/objects/PlayerLabel.h"

#include <iterator>

namespace {

constexpr COLORREF kGradeColors[] = {0xDCDCDC, 0x00FFFF, 0x00FF00, 0xFF0000, 0xAA00AA};

}  // namespace

COLORREF GuildGradeColor(int nGrade)
{
    return nGrade >= 0 && nGrade < int(std::size(kGradeColors)) ? kGradeColors[nGrade] : 0xFFFFFF;
}
