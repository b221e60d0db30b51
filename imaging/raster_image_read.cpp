// Reading picture files into a CRasterImage: type detection (content first, the name's
// extension second), the choice of reader and depth per type, and the resolution each
// file records.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_bmp.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_detect.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_gif.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_metafile.h"
#include "imaging/kit/kit_pcx.h"
#include "imaging/kit/kit_photocd.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_psd.h"
#include "imaging/kit/kit_tga.h"
#include "imaging/kit/kit_tiff.h"
#include "imaging/kit/kit_wbmp.h"
#include "imaging/raster_image.h"

namespace {

// Metafiles carry no paper of their own: a line drawing is drawn onto white, as it would
// be printed.
constexpr kit::ColorRef kMetafileBackground = 0xFFFFFF;

// Pixels squared only when the aspect differs by more than this.
constexpr double kSquarePixelTolerance = 0.25;

// A failed kit call always leaves a code; should a reader ever return nothing without one,
// the read still must not count as a success.
int FailureCode() {
  const int code = kit::GetLastKitError();
  return code != 0 ? code : kit::kErrCorrupt;
}

int TypeFromSourceFormat(int format) {
  switch (format) {
    case kit::kSourceBmp: return kFileTypeBmp;
    case kit::kSourceGif: return kFileTypeGif;
    case kit::kSourceJpeg: return kFileTypeJpeg;
    case kit::kSourcePng: return kFileTypePng;
    case kit::kSourcePcx: return kFileTypePcx;
    case kit::kSourceTiff: return kFileTypeTiff;
    case kit::kSourceWmf: return kFileTypeWmf;
    case kit::kSourceEmf: return kFileTypeEmf;
    case kit::kSourcePsd: return kFileTypePsd;
    case kit::kSourceWbmp: return kFileTypeWbmp;
    case kit::kSourceTga: return kFileTypeTga;
    case kit::kSourcePhotoCd: return kFileTypePhotoCd;
    default: return kFileTypeNone;
  }
}

void SetGreyRamp(kit::PaletteEntry* palette) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[i] = kit::PaletteEntry{v, v, v, v};
  }
}

bool Rewind(kit::SourceHandle source, std::int64_t start) { return kit::SeekSource(source, start, 0); }

}  // namespace

int ImageTypeFromExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return kFileTypeNone;
  std::string ext = fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* ext;
    int type;
  } kTable[] = {
      {".bmp", kFileTypeBmp}, {".wbmp", kFileTypeWbmp}, {".wbm", kFileTypeWbmp}, {".tga", kFileTypeTga},
      {".jpeg", kFileTypeJpeg}, {".jpg", kFileTypeJpeg}, {".tif", kFileTypeTiff}, {".tiff", kFileTypeTiff},
      {".pcx", kFileTypePcx}, {".gif", kFileTypeGif}, {".png", kFileTypePng}, {".wmf", kFileTypeWmf},
      {".emf", kFileTypeEmf}, {".psd", kFileTypePsd},
  };
  for (const auto& entry : kTable)
    if (ext == entry.ext) return entry.type;
  return kFileTypeNone;
}

int ClassifyImageSource(kit::Source* source, const std::string& path) {
  int type = TypeFromSourceFormat(kit::GuessSourceFormat(source));
  if (type == kFileTypeNone) type = ImageTypeFromExtension(path);
  kit::SeekSource(source, 0, 0);

  // The header decides the depth variant; it is checked for a type that came from the
  // extension too.
  int w = 0, h = 0, bits = 0;
  unsigned uw = 0, uh = 0;
  switch (type) {
    case kFileTypeJpeg:
      if (kit::GetJpegDimensions(source, &uw, &uh, &bits, nullptr) && bits <= 8) return kFileTypeJpegGray;
      return kFileTypeJpeg;
    case kFileTypeBmp:
      if (kit::GetBmpDimensions(source, &w, &h, &bits, nullptr) && bits <= 8)
        return bits == 1 ? kFileTypeBmp1 : kFileTypeBmp8;
      return kFileTypeBmp;
    case kFileTypePcx:
      if (kit::GetPcxDimensions(source, &w, &h, &bits) && bits <= 8) return kFileTypePcx8;
      return kFileTypePcx;
    case kFileTypePng: {
      int depth = 0, colorType = 0;
      if (!kit::GetPngDimensions(source, &uw, &uh, &depth, &colorType, nullptr)) return kFileTypePng;
      int result = kFileTypePng;
      if (depth <= 8 && colorType == 3) result = kFileTypePng8;
      if (depth == 1) result = kFileTypePng1;
      return result;
    }
    case kFileTypeTiff:
      if (kit::GetTiffDimensions(source, 0, &uw, &uh, &bits, nullptr) && bits <= 8)
        return bits == 1 ? kFileTypeTiff1 : kFileTypeTiff8;
      return kFileTypeTiff;
    case kFileTypeTga:
      if (kit::GetTgaDimensions(source, &w, &h, &bits) && bits <= 8) return kFileTypeTga8;
      return kFileTypeTga;
    case kFileTypePsd: {
      int mode = -1;
      if (kit::GetPsdDimensions(source, &w, &h, &mode) &&
          (mode == kit::kPsdBitmap || mode == kit::kPsdGrayscale || mode == kit::kPsdIndexed ||
           mode == kit::kPsdDuotone))
        return kFileTypePsd8;
      return kFileTypePsd;
    }
    case kFileTypeWbmp:
      (void)kit::GetWbmpDimensions(source, &w, &h);
      return type;
    case kFileTypeGif:
      (void)kit::GetGifDimensions(source, &uw, &uh);
      return type;
    default:
      return type;
  }
}

int DetectImageFileType(const std::string& path) {
  kit::SourceHandle source = kit::OpenFileSource(path);
  if (!source) return kFileTypeNone;
  const int type = ClassifyImageSource(source, path);
  kit::CloseSource(source);
  return type;
}

int CRasterImage::LoadFile(const std::string& path, int type, int page) {
  Free();
  if (path.empty()) return kStatusEmptyPath;
  if (type == kFileTypeNone) {
    type = DetectImageFileType(path);
    if (type == kFileTypeNone) return kStatusNoPixels;
  }
  if (type == kFileTypeWmf || type == kFileTypeEmf) {
    int w = 0, h = 0;
    std::uint8_t* pixels = kit::ReadMetafile(path, &w, &h, 100, 100, kMetafileBackground, 0);
    if (!pixels) return FailureCode();
    if (w <= 0 || h <= 0) {
      kit::KitFree(pixels);
      return kit::kErrCorrupt;
    }
    AdoptKitBuffer(pixels, static_cast<unsigned>(w), static_cast<unsigned>(h), 24);
    m_fileType = type;
    m_path = path;
    m_page = 0;
    return kStatusOk;
  }
  kit::SourceHandle source = kit::OpenFileSource(path);
  if (!source) return FailureCode();
  const int result = ReadByType(source, type, page);
  ReadResolution(source, type);
  m_path = path;
  kit::CloseSource(source);
  return result;
}

int CRasterImage::ReadByType(kit::SourceHandle source, int type, int page) {
  // Whatever the image held goes first: a reused image must not leak its old pixels.
  Free();
  if (!source) return kit::kErrBadArgument;
  const std::int64_t start = kit::TellSource(source);

  std::uint8_t* pixels = nullptr;
  int w = 0, h = 0;
  unsigned uw = 0, uh = 0;
  int bits = 24;
  int paletteCount = 0;
  bool unsignedSize = false;
  // Formats whose palette comes from a second pass over the rewound source.
  bool (*paletteReader)(kit::SourceHandle, int*, kit::PaletteEntry*) = nullptr;

  switch (type) {
    case kFileTypeJpeg:
      pixels = kit::ReadJpeg(source, &uw, &uh, 24);
      unsignedSize = true;
      break;
    case kFileTypeJpegGray:
      bits = 8;
      SetGreyRamp(m_palette);
      pixels = kit::ReadJpeg(source, &uw, &uh, 8);
      unsignedSize = true;
      paletteCount = 256;
      break;
    case kFileTypeBmp: pixels = kit::ReadBmp(source, &w, &h, 24, nullptr); break;
    case kFileTypePcx: pixels = kit::ReadPcx(source, &w, &h, 24, nullptr); break;
    case kFileTypePng:
      pixels = kit::ReadPng(source, &uw, &uh, 24, nullptr);
      unsignedSize = true;
      break;
    case kFileTypeTga: pixels = kit::ReadTga(source, &w, &h, 24, nullptr); break;
    case kFileTypePsd: pixels = kit::ReadPsd(source, &w, &h, 24, nullptr); break;
    case kFileTypeBmp8:
      bits = 8;
      pixels = kit::ReadBmp(source, &w, &h, 8, m_palette);
      paletteReader = kit::GetBmpPalette;
      break;
    case kFileTypePcx8:
      bits = 8;
      pixels = kit::ReadPcx(source, &w, &h, 8, m_palette);
      paletteReader = kit::GetPcxPalette;
      break;
    case kFileTypePng8:
      bits = 8;
      pixels = kit::ReadPng(source, &uw, &uh, 8, m_palette);
      unsignedSize = true;
      paletteReader = kit::GetPngPalette;
      break;
    case kFileTypeTga8:
      bits = 8;
      pixels = kit::ReadTga(source, &w, &h, 8, m_palette);
      paletteReader = kit::GetTgaPalette;
      break;
    case kFileTypePsd8:
      bits = 8;
      pixels = kit::ReadPsd(source, &w, &h, 8, m_palette);
      paletteReader = kit::GetPsdPalette;
      break;
    case kFileTypeTiff:
      m_page = page;
      pixels = kit::ReadTiff(source, &uw, &uh, 24, nullptr, page);
      unsignedSize = true;
      break;
    case kFileTypeTiff8:
      bits = 8;
      m_page = page;
      pixels = kit::ReadTiff(source, &uw, &uh, 8, m_palette, page);
      unsignedSize = true;
      paletteCount = 256;
      break;
    case kFileTypeWbmp:
      bits = 8;
      pixels = kit::ReadWbmp(source, &w, &h, m_palette, 8);
      paletteCount = 2;
      break;
    case kFileTypeTiff1:
      bits = 1;
      m_page = page;
      pixels = kit::ReadTiff(source, &uw, &uh, 1, m_palette, page);
      unsignedSize = true;
      m_palette[0] = kit::PaletteEntry{255, 255, 255, 0};
      m_palette[1] = kit::PaletteEntry{0, 0, 0, 0};
      paletteCount = 2;
      break;
    case kFileTypePng1:
      bits = 1;
      pixels = kit::ReadPng(source, &uw, &uh, 1, m_palette);
      unsignedSize = true;
      paletteReader = kit::GetPngPalette;
      break;
    case kFileTypeBmp1:
      bits = 1;
      pixels = kit::ReadBmp(source, &w, &h, 1, m_palette);
      paletteReader = kit::GetBmpPalette;
      break;
    case kFileTypePhotoCd: pixels = kit::ReadPhotoCd(source, &w, &h, 3); break;
    case kFileTypeGif: {
      bits = 8;
      int transparent = -1;
      pixels = kit::ReadGif(source, &uw, &uh, &transparent, m_palette);
      unsignedSize = true;
      paletteCount = 256;
      break;
    }
    default:
      // Metafiles are rendered from their path (LoadFile); other values name no reader.
      // Nothing was read, so this is not a success.
      return kStatusNoPixels;
  }
  if (!pixels) return FailureCode();
  if (!unsignedSize) {
    if (w <= 0 || h <= 0) {
      kit::KitFree(pixels);
      return kit::kErrCorrupt;
    }
    uw = static_cast<unsigned>(w);
    uh = static_cast<unsigned>(h);
  }
  const std::int64_t end = kit::TellSource(source);

  if (paletteReader) {
    int count = 0;
    if (!Rewind(source, start) || !paletteReader(source, &count, m_palette) || count < 0 || count > 256) {
      const int code = FailureCode();
      kit::KitFree(pixels);
      return code;
    }
    paletteCount = count;
  }
  AdoptKitBuffer(pixels, uw, uh, bits);
  m_paletteCount = paletteCount;
  m_fileType = type;

  if (type == kFileTypeTiff || type == kFileTypeTiff8) {
    // Pictures with unequal resolutions (fax files above all) are resampled to square
    // pixels. A resample that cannot be done leaves the picture as read.
    kit::ResolutionRecord res;
    Rewind(source, start);
    if (kit::GetTiffDimensions(source, 0, nullptr, nullptr, nullptr, &res)) {
      const auto xRes = static_cast<unsigned>(res.x);
      const auto yRes = static_cast<unsigned>(res.y);
      if (xRes != yRes && xRes != 0) {
        const double r = static_cast<double>(yRes) / static_cast<double>(xRes);
        if (r != 0.0 && std::fabs(1.0 - r) > kSquarePixelTolerance) {
          const double newHeight = std::trunc(static_cast<double>(m_height) / r);
          if (std::isfinite(newHeight) && newHeight >= 1.0 &&
              kit::CheckedImageBytes(m_width, static_cast<std::uint64_t>(newHeight), m_bits, nullptr)) {
            CRasterImage squared;
            if (squared.ResizeFrom(*this, m_width, static_cast<unsigned>(newHeight), kResizeFast) == kStatusOk &&
                squared.IsValid() && TakeOver(squared) == kStatusOk) {
              m_fileType = type;
            }
          }
        }
      }
    }
  }
  kit::SeekSource(source, end, 0);
  kit::ClearKitError();
  return kStatusOk;
}

void CRasterImage::ReadResolution(kit::SourceHandle source, int type) {
  if (!source) return;
  kit::SeekSource(source, 0, 0);
  kit::ResolutionRecord res;
  switch (type) {
    case kFileTypeJpeg:
    case kFileTypeJpegGray:
      if (!kit::GetJpegDimensions(source, nullptr, nullptr, nullptr, &res)) return;
      m_xRes = static_cast<std::uint32_t>(res.x);
      m_yRes = static_cast<std::uint32_t>(res.y);
      m_resUnit = res.unit == 1 ? kResUnitInch : (res.unit == 2 ? kResUnitCentimetre : kResUnitNone);
      return;
    case kFileTypeTiff:
    case kFileTypeTiff8:
    case kFileTypeTiff1:
      if (!kit::GetTiffDimensions(source, 0, nullptr, nullptr, nullptr, &res)) return;
      m_xRes = static_cast<std::uint32_t>(res.x);
      m_yRes = static_cast<std::uint32_t>(res.y);
      m_resUnit = res.unit == 2 ? kResUnitInch : (res.unit == 3 ? kResUnitCentimetre : kResUnitNone);
      return;
    case kFileTypeBmp:
    case kFileTypeBmp8:
    case kFileTypePng:
    case kFileTypePng8:
    case kFileTypePng1: {
      bool ok = false;
      if (type == kFileTypeBmp || type == kFileTypeBmp8)
        ok = kit::GetBmpDimensions(source, nullptr, nullptr, nullptr, &res);
      else
        ok = kit::GetPngDimensions(source, nullptr, nullptr, nullptr, nullptr, &res);
      if (!ok) return;
      // Both formats count per metre (unit 1); the image keeps per centimetre.
      if (res.unit == 1) {
        m_xRes = static_cast<std::uint32_t>(res.x) / 100u;
        m_yRes = static_cast<std::uint32_t>(res.y) / 100u;
        m_resUnit = kResUnitCentimetre;
      } else {
        m_xRes = static_cast<std::uint32_t>(res.x);
        m_yRes = static_cast<std::uint32_t>(res.y);
        m_resUnit = kResUnitNone;
      }
      return;
    }
    default:
      m_xRes = 300;
      m_yRes = 300;
      m_resUnit = kResUnitNone;
      return;
  }
}
