// The paint-can cursor shown over the picture where a click colours a piece.
#pragma once

#include <wx/cursor.h>

namespace view {

// A 32 x 32 two-colour tipped paint can with its hot spot at (7, 22), where the paint
// falls. Made once; the arrow when the cursor cannot be made.
const wxCursor& PaintCanCursor();

}  // namespace view
