/*
 * Draws one character by looking up its dot pattern and painting every set dot as a square of
 * pixels. Clipping is done pixel by pixel, so a glyph that crosses the picture's edge still shows
 * the part inside. Pixels of unset dots are left untouched, which lets the background show
 * through.
 */
#include "tools/writers/dot_glyphs.h"

namespace {

// One row a string, '#' set.
struct Shape {
    char c;
    // Each string needs DOT_GLYPH_COLUMNS characters, blanks included, because the drawing loop
    // reads every column without looking for the string's end.
    const char* rows[DOT_GLYPH_ROWS];
};
// A character can be drawn only if it has an entry here; lower-case letters have none.
const Shape kShapes[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {',', {"     ", "     ", "     ", "     ", "  ## ", "   # ", "  #  "}},
    {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##"}},
};

}  // namespace

bool DrawDotGlyph(DatPicture& pic, int x0, int y0, char c, int nDot, uint16_t crUpper, uint16_t crLower)
{
    const Shape* shape = nullptr;
    // The search runs through the whole table, so if a character were listed twice the later entry
    // would win.
    for (const Shape& s : kShapes)
        if (s.c == c) shape = &s;
    if (!shape) return false;
    for (int row = 0; row < DOT_GLYPH_ROWS; ++row)
        for (int col = 0; col < DOT_GLYPH_COLUMNS; ++col) {
            if (shape->rows[row][col] != '#') continue;
            for (int y = 0; y < nDot; ++y)
                for (int x = 0; x < nDot; ++x) {
                    // With x0 = 12 and nDot = 8, the dot in column 2 covers x 28 to 35.
                    const int px = x0 + col * nDot + x, py = y0 + row * nDot + y;
                    if (px < 0 || py < 0 || px >= pic.width || py >= pic.height) continue;
                    // An odd nDot gives the extra line to the lower colour: 5 splits into 2 and 3,
                    // and 1 is all crLower.
                    pic.pixels[size_t(py) * size_t(pic.width) + size_t(px)] = y < nDot / 2 ? crUpper : crLower;
                }
        }
    // True means the character is known, even when clipping dropped all of its pixels.
    return true;
}
