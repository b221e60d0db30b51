// The image itself: buffers, ownership, copies and moves.
#include "imaging/raster_image.h"

#include <climits>
#include <cstring>
#include <new>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

CRasterImage::CRasterImage() = default;

// Free is called by its qualified name, so the destructor releases the pixels through this class's
// Free.
CRasterImage::~CRasterImage() { CRasterImage::Free(); }

void CRasterImage::Free() {
  // Only the buffer that m_kitOwnsPixels selects is released. Both pointers are cleared and the
  // sides, depth and palette count go to zero, so IsValid turns false. The flag itself, the
  // resolution, the path and the type are left as they were.
  kit::KitFree(m_kitOwnsPixels ? m_kitPixels : m_ownPixels);
  m_kitPixels = nullptr;
  m_ownPixels = nullptr;
  m_width = 0;
  m_height = 0;
  m_bits = 0;
  m_paletteCount = 0;
}

unsigned CRasterImage::GetRowBytes() const { return static_cast<unsigned>(kit::RowBytesFor(m_width, m_bits)); }

// Example: width 10, height 5 at 1 bit gives (10 + 7) / 8 = 2 bytes a row, 10 in all; at 24 bits
// it gives 3 * 10 * 5 = 150. Depths 2 to 7 make bits / 8 zero, so 0.
unsigned CRasterImage::CalcImageSize(unsigned width, unsigned height, int bits) {
  std::uint64_t bytes = 0;
  if (bits == 1)
    bytes = static_cast<std::uint64_t>(height) * ((static_cast<std::uint64_t>(width) + 7) / 8);
  else if (bits > 0)
    bytes = static_cast<std::uint64_t>(bits / 8) * width * height;
  return bytes > UINT_MAX ? UINT_MAX : static_cast<unsigned>(bytes);
}

std::size_t CRasterImage::ImageBytes() const {
  return kit::RowBytesFor(m_width, m_bits) * static_cast<std::size_t>(m_height);
}

int CRasterImage::Create(unsigned width, unsigned height, int bits) {
  // Refuse before freeing: an impossible size leaves the image as it was.
  std::size_t bytes = 0;
  // The kit's checked size supplies both the refusal and the byte count. A too-large size maps to
  // status 1, and any other refusal maps to 5.
  if (!kit::CheckedImageBytes(width, height, bits, &bytes))
    return kit::GetLastKitError() == kit::kErrTooLarge ? kStatusNoMemory : kStatusNoPixels;
  Free();
  // The test hook fails here as a real shortage would: after the old pixels are gone.
  if (!kit::KitAllocationAllowed()) return kStatusNoMemory;
  // Three bytes beyond the picture are allocated, while ImageBytes still reports only the
  // picture's own bytes.
  std::uint8_t* buffer = kit::AllocatePixelBlock(bytes + 3);
  if (!buffer) return kStatusNoMemory;
  m_ownPixels = buffer;
  m_kitOwnsPixels = false;
  m_bits = bits;
  m_width = width;
  m_height = height;
  return kStatusOk;
}

void CRasterImage::AdoptKitBuffer(std::uint8_t* pixels, unsigned width, unsigned height, int bits) {
  Free();
  m_kitOwnsPixels = true;
  m_kitPixels = pixels;
  m_ownPixels = nullptr;
  m_width = width;
  m_height = height;
  m_bits = bits;
}

int CRasterImage::TakeOver(CRasterImage& src) {
  // Taking over itself changes nothing and only reports whether there are pixels.
  if (&src == this) return IsValid() ? kStatusOk : kStatusNoPixels;
  // This image is emptied before src is checked, so an empty src leaves both images empty.
  Free();
  if (!src.IsValid()) return kStatusNoPixels;
  m_kitOwnsPixels = src.m_kitOwnsPixels;
  m_kitPixels = src.m_kitPixels;
  m_ownPixels = src.m_ownPixels;
  // src's pointers are cleared so that its later Free cannot release the buffer now owned here.
  src.m_kitPixels = nullptr;
  src.m_ownPixels = nullptr;
  src.m_kitOwnsPixels = false;
  m_width = src.m_width;
  m_height = src.m_height;
  m_bits = src.m_bits;
  m_paletteCount = src.m_paletteCount;
  std::memcpy(m_palette, src.m_palette, sizeof(kit::PaletteEntry) * static_cast<std::size_t>(m_paletteCount));
  // Path and page are not moved; callers that need them set them afterwards.
  m_fileType = src.m_fileType;
  m_xRes = src.m_xRes;
  m_yRes = src.m_yRes;
  m_resUnit = src.m_resUnit;
  return kStatusOk;
}

int CRasterImage::CopyPalette(const CRasterImage& src) {
  if (&src == this) return kStatusOk;
  // The count is clamped to 0..256 before copying: -3 copies nothing, and 300 copies 256 entries.
  const int count = src.m_paletteCount < 0 ? 0 : (src.m_paletteCount > 256 ? 256 : src.m_paletteCount);
  std::memcpy(m_palette, src.m_palette, sizeof(kit::PaletteEntry) * static_cast<std::size_t>(count));
  m_paletteCount = count;
  // The depth comes along with the palette, but the pixel buffer does not change.
  m_bits = src.m_bits;
  return CopyInfo(src);
}

int CRasterImage::CopyInfo(const CRasterImage& src) {
  if (&src == this) return kStatusOk;
  m_xRes = src.m_xRes;
  m_yRes = src.m_yRes;
  m_resUnit = src.m_resUnit;
  m_path = src.m_path;
  m_page = src.m_page;
  m_fileType = src.m_fileType;
  return kStatusOk;
}

int CRasterImage::CopyFrom(const CRasterImage& src) {
  if (&src == this) return IsValid() ? kStatusOk : kStatusNoPixels;
  // An empty source is not a picture: the copy ends empty rather than 0 x 0 but "valid".
  if (!src.IsValid()) {
    Free();
    return kStatusNoPixels;
  }
  // Create refuses an impossible size before freeing, so the Free below is what makes the result
  // empty on every failure.
  const int rc = Create(src.m_width, src.m_height, src.m_bits);
  if (rc != kStatusOk) {
    Free();
    return rc;
  }
  // Both images now share width, height and depth, so the source's byte count fits the new buffer.
  kit::CopyPixelBlock(GetBits(), src.GetBits(), src.ImageBytes());
  CopyPalette(src);
  return kStatusOk;
}
