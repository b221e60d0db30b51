// A top-level window's first appearance under a window manager.
#pragma once

class wxTopLevelWindow;

namespace platform {

// Gives `window` its size inside the toolkit before it is first shown. Call once, after its
// contents are made and its size is set, before Show().
//
// Where the window manager reports its frame sizes, wx shows a new top-level window late and
// makes its X window first, from an allocation of 2 x 1 pixels that it sets to keep GTK from
// laying the window out early. The window manager tells the window that size back when it
// takes the window in; when that word comes before the real size, GTK lays the whole window
// out in 2 x 1 pixels, and each toolbar, box and scrollbar inside it reports in a warning that
// it was given less room than it needs. Laid out at its own size first, the window is made at
// that size and the window manager only ever reports sizes it can hold. Does nothing on a
// window already made on the display.
void SizeBeforeFirstShow(wxTopLevelWindow& window);

}  // namespace platform
