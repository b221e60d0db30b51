// The system clipboard as the display-free code sees it: what it holds for a paste (a
// picture, or the first of a list of files), and putting a picture on it for a copy.
// A picture is copied out while the clipboard is open, so it stays valid afterwards.
#pragma once

#include <string>

#include "imaging/raster_image.h"

namespace platform {

struct ClipboardPaste {
  enum class Kind {
    Nothing,  // neither a picture nor a file list
    Picture,  // the picture was given to Take's image, or `status` says why it was not
    File,     // `path` is the first file of the list
  };
  Kind kind = Kind::Nothing;
  int status = 0;  // Picture: 0 when the pixels were copied out
  std::string path;
};

class IClipboard {
public:
  virtual ~IClipboard() = default;
  // True when a paste would find a picture or a file list (the Paste command's state).
  virtual bool CanPaste() = 0;
  // A picture on the clipboard is copied into `picture` (24-bit).
  virtual ClipboardPaste Take(CRasterImage& picture) = 0;
  // Replaces the clipboard's contents with a copy of the picture; false leaves the
  // clipboard as it was.
  virtual bool PutPicture(const CRasterImage& picture) = 0;
};

}  // namespace platform
