#include "platform/PreviewImage.h"

#include <algorithm>
#include <cstddef>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_bmp.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_gif.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_pcx.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_psd.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_tga.h"
#include "imaging/kit/kit_tiff.h"
#include "imaging/kit/kit_wbmp.h"

namespace platform {
namespace {

// Bytes of the pattern file's head (magic, units, printed width and height) before its
// piece map.
constexpr std::int64_t kPatternHeadBytes = 16;

bool WithinCap(std::int64_t width, std::int64_t height) {
  if (width < 0) width = -width;  // a bottom-up BMP may give its height as negative
  if (height < 0) height = -height;
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kPreviewMaxPixels;
}

// The size the header of a picture of this type declares, read at the source's position.
// False when the type has no header reader here (metafiles: their drawing size is only
// known once played, under the decode limits) or the header cannot be read.
bool HeaderSize(kit::SourceHandle source, int type, std::int64_t* width, std::int64_t* height) {
  int w = 0, h = 0, bits = 0, extra = 0;
  unsigned uw = 0, uh = 0;
  bool ok = false;
  bool isUnsigned = false;
  switch (type) {
    case kFileTypeJpeg:
    case kFileTypeJpegGray:
      ok = kit::GetJpegDimensions(source, &uw, &uh, &bits, nullptr);
      isUnsigned = true;
      break;
    case kFileTypeBmp:
    case kFileTypeBmp8:
    case kFileTypeBmp1: ok = kit::GetBmpDimensions(source, &w, &h, &bits, nullptr); break;
    case kFileTypePcx:
    case kFileTypePcx8: ok = kit::GetPcxDimensions(source, &w, &h, &bits); break;
    case kFileTypePng:
    case kFileTypePng8:
    case kFileTypePng1:
      ok = kit::GetPngDimensions(source, &uw, &uh, &bits, &extra, nullptr);
      isUnsigned = true;
      break;
    case kFileTypeTiff:
    case kFileTypeTiff8:
    case kFileTypeTiff1:
      ok = kit::GetTiffDimensions(source, 0, &uw, &uh, &bits, nullptr);
      isUnsigned = true;
      break;
    case kFileTypeTga:
    case kFileTypeTga8: ok = kit::GetTgaDimensions(source, &w, &h, &bits); break;
    case kFileTypePsd:
    case kFileTypePsd8: ok = kit::GetPsdDimensions(source, &w, &h, &extra); break;
    case kFileTypeWbmp: ok = kit::GetWbmpDimensions(source, &w, &h); break;
    case kFileTypeGif:
      ok = kit::GetGifDimensions(source, &uw, &uh);
      isUnsigned = true;
      break;
    default: return false;
  }
  if (!ok) return false;
  *width = isUnsigned ? static_cast<std::int64_t>(uw) : w;
  *height = isUnsigned ? static_cast<std::int64_t>(uh) : h;
  return true;
}

// The piece map of a pattern file, its line grey (red) in all three channels.
bool LoadPatternLines(const std::string& path, CRasterImage& image) {
  kit::SourceHandle source = kit::OpenFileSource(path);
  if (!source) return false;
  // The magic is not compared: whatever PNG stream follows the head is shown.
  std::uint8_t magic[4];
  bool ok =
      kit::ReadSource(source, magic, sizeof magic) == sizeof magic && kit::SeekSource(source, kPatternHeadBytes, 0);
  unsigned w = 0, h = 0;
  int depth = 0, colorType = 0;
  ok = ok && kit::GetPngDimensions(source, &w, &h, &depth, &colorType, nullptr) && WithinCap(w, h) &&
       kit::SeekSource(source, kPatternHeadBytes, 0);
  ok = ok && image.ReadByType(source, kFileTypePng, 0) == kStatusOk && image.m_bits == 24;
  kit::CloseSource(source);
  if (!ok) return false;
  const std::size_t rowBytes = image.GetRowBytes();
  for (std::uint32_t y = 0; y < image.m_height; ++y) {
    std::uint8_t* p = image.GetBits() + y * rowBytes;
    for (std::uint32_t x = 0; x < image.m_width; ++x, p += 3) p[1] = p[2] = p[0];
  }
  return true;
}

// Any other file: the picture its content shows (the name's extension when the content
// says nothing), its header checked against the cap first.
bool LoadPicture(const std::string& path, CRasterImage& image) {
  kit::SourceHandle source = kit::OpenFileSource(path);
  if (!source) return false;
  const int type = ClassifyImageSource(source, path);
  bool ok = type != kFileTypeNone;
  std::int64_t w = 0, h = 0;
  if (ok && kit::SeekSource(source, 0, 0) && HeaderSize(source, type, &w, &h)) ok = WithinCap(w, h);
  kit::CloseSource(source);
  return ok && image.LoadFile(path, type) == kStatusOk;
}

}  // namespace

PreviewRect PreviewPlacement(int imageWidth, int imageHeight, int areaWidth, int areaHeight) {
  if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
  const std::int64_t w = imageWidth, h = imageHeight, cw = areaWidth, ch = areaHeight;
  if (w < cw && h < ch)
    return {static_cast<int>((cw - w) / 2), static_cast<int>((ch - h) / 2), imageWidth, imageHeight};
  if (static_cast<double>(ch) / static_cast<double>(h) >= static_cast<double>(cw) / static_cast<double>(w)) {
    const std::int64_t fittedHeight = h * cw / w;
    return {0, static_cast<int>((ch - fittedHeight) / 2), areaWidth, static_cast<int>(fittedHeight)};
  }
  const std::int64_t fittedWidth = w * ch / h;
  return {static_cast<int>((cw - fittedWidth) / 2), 0, static_cast<int>(fittedWidth), areaHeight};
}

bool IsPatternFileName(const std::string& path) {
  static constexpr char kExtension[] = ".kvp";
  if (path.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = path[path.size() - 4 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExtension[i]) return false;
  }
  return true;
}

bool LoadPreview(const std::string& path, CRasterImage& image) {
  image.Free();
  kit::KitLimits limits = kit::GetKitLimits();
  limits.maxBytes = std::min<std::uint64_t>(limits.maxBytes, kPreviewMaxBytes);
  const kit::ScopedKitLimits previewLimits(limits);

  bool ok = IsPatternFileName(path) ? LoadPatternLines(path, image) : LoadPicture(path, image);
  // 8- and 1-bit pictures are shown in colour; a 24-bit one is used as read.
  if (ok && image.m_bits != 24) ok = image.MakeRgb() == kStatusOk;
  ok = ok && image.IsValid() && image.m_bits == 24 && WithinCap(image.m_width, image.m_height);
  if (!ok) image.Free();
  return ok;
}

}  // namespace platform
