/*
 * Copies one raster image into another, reusing the target's pixel memory when the shapes match
 * and otherwise building a full copy first, so a failed copy leaves the target unchanged.
 */
#include "shell/PictureCopy.h"

#include <cstring>

#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"

namespace shell {

bool IsPicture24(const CRasterImage& image) { return image.IsValid() && image.m_bits == 24; }

bool CopyInto(CRasterImage& target, const CRasterImage& source) {
  if (!source.IsValid()) return false;
  if (target.IsValid() && target.m_width == source.m_width && target.m_height == source.m_height &&
      target.m_bits == source.m_bits) {
    std::memcpy(target.GetBits(), source.GetBits(), source.ImageBytes());
    target.CopyPalette(source);
    return true;
  }
  CRasterImage copy;
  if (copy.CopyFrom(source) != kStatusOk) return false;
  return target.TakeOver(copy) == kStatusOk;
}

}  // namespace shell
