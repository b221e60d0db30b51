/*
 * Turns a packed DIB into a 24-bit CRasterImage. The kit reads the size within the block's byte
 * count, a new image receives the converted pixels, and only then does out take it over.
 */
#include "scanning/DibImage.h"

#include <malloc.h>

#include "imaging/kit/kit_bmp.h"

namespace scanning {

int ImageFromDib(const std::uint8_t* dib, std::size_t dibBytes, CRasterImage& out) {
  int width = 0, height = 0;
  if (!dib || !kit::GetDibWidth(dib, dibBytes, &width) || !kit::GetDibHeight(dib, dibBytes, &height))
    return kStatusNoPixels;
  if (width <= 0 || height <= 0) return kStatusNoPixels;
  CRasterImage image;
  const int rc = image.Create(static_cast<unsigned>(width), static_cast<unsigned>(height), 24);
  if (rc != kStatusOk) return rc;
  if (!kit::DibToRgb(dib, dibBytes, image.GetBits(), image.ImageBytes())) return kStatusNoPixels;
  return out.TakeOver(image);
}

int ImageFromDibHandle(TW_HANDLE handle, CRasterImage& out) {
  if (!handle) return kStatusNoPixels;
  // malloc_usable_size may exceed the size asked for; that count is the bound passed on.
  return ImageFromDib(static_cast<const std::uint8_t*>(handle), ::malloc_usable_size(handle), out);
}

}  // namespace scanning
