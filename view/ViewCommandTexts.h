// Menu captions and status-bar prompts of the view's display commands, for whoever builds
// the View menu and the toolbar. A prompt is "status-bar text\ntooltip".
//
// Zoom All carries no key in its caption: Ctrl+Z belongs to Undo, and a second menu item
// showing Ctrl+Z would take the key from Undo on GTK.
#pragma once

#include <array>
#include <string_view>

#include "platform/CommandIds.h"

namespace view {

struct CommandText {
  int id;
  std::string_view caption;
  std::string_view prompt;
};

inline constexpr std::array kViewCommandTexts = {
    CommandText{platform::cmd::kZoomIn, "Zoom &In\t+", "Zoom in\nZoom In"},
    CommandText{platform::cmd::kZoomOut, "Zoom &Out\t-", "Zoom out\nZoom Out"},
    CommandText{platform::cmd::kZoomAll, "Zoom &All", "Zoom all\nZoom All"},
    CommandText{platform::cmd::kShowColors, "Show &Colors",
                "Show your pattern with its pieces colored in\nShow Colors"},
    CommandText{platform::cmd::kShowPieceNumbers, "Show Piece &Numbers",
                "Shows the number of each pattern piece\nShow Piece Numbers"},
};

}  // namespace view
