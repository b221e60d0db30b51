// Top-level windows the program opens over its main window: where they go and how they
// take the focus.
#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;
class wxWindow;

namespace platform {

// Raises a shown window and asks the window manager for the focus with the time of the
// input being handled. A window manager gives a new window the focus only when asked with
// a time no older than the user's last input; otherwise the window that had it keeps it,
// even a disabled one, and keys go nowhere until the new window is clicked.
void PresentWithFocus(wxTopLevelWindow& window);

// A top-level window's rectangle on the screen as the window manager drew it, its frame
// (title bar, borders) included. wx's own answer only estimates the frame.
wxRect FrameRect(wxWindow& window);

// Shows `window` and puts its frame's top-left where `place` says for the frame's size,
// then waits (at most `waitMs`) for the window manager to have done so and the window to
// be drawn. A window manager places a new window by its own rules when it maps it (openbox
// put the printing box in the screen's top-left corner, over the menus, and centred the
// progress box over it); a move asked for once the window is mapped is one it follows.
void ShowPlaced(wxTopLevelWindow& window, const std::function<wxPoint(wxSize frame)>& place, int waitMs = 500);

}  // namespace platform
