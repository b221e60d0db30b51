// The paint-can cursor image.
#include "view/wx/PaintCanCursor.h"

#include <wx/image.h>

namespace view {

namespace {

// '#' black, 'o' white, anything else transparent.
constexpr const char* kRows[32] = {
    "................................", "................................", "...............##...............",
    "..............#oo#..............", ".............#oooo#.............", "............#oooooo#............",
    "...........#oooooooo#...........", "..........#oooooooooo#..........", ".........#oooooooooooo#.........",
    "........#oooooooooooooo#........", ".......##ooooooooooooooo#.......", "......#o#oooooooooooooooo#......",
    ".....#o..#ooooooooooooooo#......", "....#o....#ooooooooooooo#.......", "....#o.....#ooooooooooo#........",
    "....##......#ooooooooo#.........", "....###......#ooooooo#..........", "....####......#ooooo#...........",
    "....#####......#ooo#............", "....######......#o#.............", "....######.......#..............",
    ".....####.......................", "......##........................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
};

// The 32 x 32 image is built from kRows. Transparent pixels get pure green, a colour neither '#'
// nor 'o' uses, so the mask hides only those pixels.
wxCursor MakeCursor() {
  wxImage image(32, 32);
  // Transparent pixels carry the mask colour.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char c = kRows[y][x];
      if (c == '#')
        image.SetRGB(x, y, 0, 0, 0);
      else if (c == 'o')
        image.SetRGB(x, y, 255, 255, 255);
      else
        image.SetRGB(x, y, 0, 255, 0);
    }
  image.SetMaskColour(0, 255, 0);
  // The hot spot options are read when the cursor is made from the image.
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 7);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 22);
  wxCursor cursor(image);
  // If the cursor could not be made from the image, the stock arrow is returned instead.
  return cursor.IsOk() ? cursor : wxCursor(wxCURSOR_ARROW);
}

}  // namespace

// The cursor is built once, on the first call, and every later call returns the same object.
const wxCursor& PaintCanCursor() {
  static const wxCursor cursor = MakeCursor();
  return cursor;
}

}  // namespace view
