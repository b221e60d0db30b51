// Which image is shown.
#include "document/DisplayImage.h"

#include "imaging/raster_image.h"

// Returns a reference to one of its arguments, so the result lives only as long as that image.
const CRasterImage& SelectDisplayImage(const CRasterImage& colored, const CRasterImage& work, bool showColors) {
  if (showColors && colored.IsValid() && colored.m_width == work.m_width && colored.m_height == work.m_height)
    return colored;
  return work;
}
