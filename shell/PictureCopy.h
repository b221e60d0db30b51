// Copying the straighten and black-and-white steps' pictures into one another without losing
// the target when memory runs out.
#pragma once

class CRasterImage;

namespace shell {

bool IsPicture24(const CRasterImage& image);

// `target` becomes a copy of `source`. Into target's own pixels when they have the same
// shape (no allocation, nothing can fail), otherwise through a new image moved in at the
// end. False, with target as it was, when the copy could not be made.
bool CopyInto(CRasterImage& target, const CRasterImage& source);

}  // namespace shell
