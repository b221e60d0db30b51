// Which of the document's images the view shows: the document's one rule for the shown
// image (document/DisplayImage.h), which the exported pictures follow too.
#pragma once

#include "document/DisplayImage.h"

namespace view {

using ::SelectDisplayImage;

}  // namespace view
