// Reading picture files into a CRasterImage: type detection (content first, the name's
// extension second), the choice of reader and depth per type, and the resolution each
// file records.
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>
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
#include "imaging/shrinking_row_sink.h"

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

// Two colours of a 1-bit TIFF as the program shows it: 0 white, 1 black.
void SetWhiteBlack(kit::PaletteEntry* palette) {
  palette[0] = kit::PaletteEntry{255, 255, 255, 0};
  palette[1] = kit::PaletteEntry{0, 0, 0, 0};
}

// ---- the kit's readers, called one way ----

// What a reader is asked for. The palette is where an 8- or 1-bit reader leaves its colours
// (null for 24-bit reads); the page counts only for TIFF.
struct ReadCall {
  kit::SourceHandle source;
  int bits;
  kit::PaletteEntry* palette;
  int page;
};
// A reader gives a KitAlloc buffer and the picture's sides, or null with the kit error set.
using PixelReader = std::uint8_t* (*)(const ReadCall& call, unsigned* width, unsigned* height);
using PaletteReader = bool (*)(kit::SourceHandle source, int* count, kit::PaletteEntry* palette);

// Readers that report signed sides: one of 0 or less would be a picture without pixels, so
// the file is broken and the buffer goes back.
std::uint8_t* WithSides(std::uint8_t* pixels, int w, int h, unsigned* width, unsigned* height) {
  if (!pixels) return nullptr;
  if (w <= 0 || h <= 0) {
    kit::KitFree(pixels);
    kit::SetLastKitError(kit::kErrCorrupt, "picture without pixels");
    return nullptr;
  }
  *width = static_cast<unsigned>(w);
  *height = static_cast<unsigned>(h);
  return pixels;
}

std::uint8_t* ReadJpegPixels(const ReadCall& c, unsigned* width, unsigned* height) {
  return kit::ReadJpeg(c.source, width, height, c.bits);
}
std::uint8_t* ReadPngPixels(const ReadCall& c, unsigned* width, unsigned* height) {
  return kit::ReadPng(c.source, width, height, c.bits, c.palette);
}
std::uint8_t* ReadTiffPixels(const ReadCall& c, unsigned* width, unsigned* height) {
  return kit::ReadTiff(c.source, width, height, c.bits, c.palette, c.page);
}
std::uint8_t* ReadGifPixels(const ReadCall& c, unsigned* width, unsigned* height) {
  int transparent = -1;  // transparency is not kept: the picture is drawn as stored
  return kit::ReadGif(c.source, width, height, &transparent, c.palette);
}
// BMP, PCX, TGA and PSD readers all take (source, &w, &h, bits, palette).
using SignedSidesReader = std::uint8_t* (*)(kit::SourceHandle, int*, int*, int, kit::PaletteEntry*);
template <SignedSidesReader Read>
std::uint8_t* ReadSignedSides(const ReadCall& c, unsigned* width, unsigned* height) {
  int w = 0, h = 0;
  std::uint8_t* pixels = Read(c.source, &w, &h, c.bits, c.palette);
  return WithSides(pixels, w, h, width, height);
}
constexpr PixelReader ReadBmpPixels = ReadSignedSides<kit::ReadBmp>;
constexpr PixelReader ReadPcxPixels = ReadSignedSides<kit::ReadPcx>;
constexpr PixelReader ReadTgaPixels = ReadSignedSides<kit::ReadTga>;
constexpr PixelReader ReadPsdPixels = ReadSignedSides<kit::ReadPsd>;
std::uint8_t* ReadWbmpPixels(const ReadCall& c, unsigned* width, unsigned* height) {
  int w = 0, h = 0;
  std::uint8_t* pixels = kit::ReadWbmp(c.source, &w, &h, c.palette, c.bits);
  return WithSides(pixels, w, h, width, height);
}
std::uint8_t* ReadPhotoCdPixels(const ReadCall& c, unsigned* width, unsigned* height) {
  constexpr int kBaseResolution = 3;  // 768 x 512, the Base image of the disc
  int w = 0, h = 0;
  std::uint8_t* pixels = kit::ReadPhotoCd(c.source, &w, &h, kBaseResolution);
  return WithSides(pixels, w, h, width, height);
}

// How each file type is read: its reader and the depth asked of it; where the palette comes
// from (a second pass over the rewound source, or a fixed count of entries the reader
// filled, or colours set here); whether the page applies; whether unequal resolutions are
// squared after the read. A new format is one row.
struct FormatReader {
  int type;
  PixelReader read;
  int bits = 24;
  PaletteReader readPalette = nullptr;
  int paletteCount = 0;
  void (*setPalette)(kit::PaletteEntry* palette) = nullptr;
  bool paged = false;
  bool squarePixels = false;
};

constexpr FormatReader kReaders[] = {
    {.type = kFileTypeJpeg, .read = ReadJpegPixels},
    {.type = kFileTypeJpegGray, .read = ReadJpegPixels, .bits = 8, .paletteCount = 256, .setPalette = SetGreyRamp},
    {.type = kFileTypeBmp, .read = ReadBmpPixels},
    {.type = kFileTypeBmp8, .read = ReadBmpPixels, .bits = 8, .readPalette = kit::GetBmpPalette},
    {.type = kFileTypeBmp1, .read = ReadBmpPixels, .bits = 1, .readPalette = kit::GetBmpPalette},
    {.type = kFileTypePcx, .read = ReadPcxPixels},
    {.type = kFileTypePcx8, .read = ReadPcxPixels, .bits = 8, .readPalette = kit::GetPcxPalette},
    {.type = kFileTypePng, .read = ReadPngPixels},
    {.type = kFileTypePng8, .read = ReadPngPixels, .bits = 8, .readPalette = kit::GetPngPalette},
    {.type = kFileTypePng1, .read = ReadPngPixels, .bits = 1, .readPalette = kit::GetPngPalette},
    {.type = kFileTypeTga, .read = ReadTgaPixels},
    {.type = kFileTypeTga8, .read = ReadTgaPixels, .bits = 8, .readPalette = kit::GetTgaPalette},
    {.type = kFileTypePsd, .read = ReadPsdPixels},
    {.type = kFileTypePsd8, .read = ReadPsdPixels, .bits = 8, .readPalette = kit::GetPsdPalette},
    {.type = kFileTypeTiff, .read = ReadTiffPixels, .paged = true, .squarePixels = true},
    {.type = kFileTypeTiff8,
     .read = ReadTiffPixels,
     .bits = 8,
     .paletteCount = 256,
     .paged = true,
     .squarePixels = true},
    {.type = kFileTypeTiff1,
     .read = ReadTiffPixels,
     .bits = 1,
     .paletteCount = 2,
     .setPalette = SetWhiteBlack,
     .paged = true},
    {.type = kFileTypeWbmp, .read = ReadWbmpPixels, .bits = 8, .paletteCount = 2},
    {.type = kFileTypeGif, .read = ReadGifPixels, .bits = 8, .paletteCount = 256},
    {.type = kFileTypePhotoCd, .read = ReadPhotoCdPixels},
};

const FormatReader* FindReader(int type) {
  for (const FormatReader& reader : kReaders)
    if (reader.type == type) return &reader;
  return nullptr;
}

// Pictures with unequal resolutions (fax files above all) are resampled to square pixels,
// the height scaled by x / y resolution. A resample that cannot be done leaves the picture
// as read. `start` is where the file began in the source.
void SquareTiffPixels(CRasterImage& image, kit::SourceHandle source, std::int64_t start) {
  kit::ResolutionRecord res;
  if (!Rewind(source, start) || !kit::GetTiffDimensions(source, 0, nullptr, nullptr, nullptr, &res)) return;
  const auto xRes = static_cast<unsigned>(res.x);
  const auto yRes = static_cast<unsigned>(res.y);
  if (xRes == yRes || xRes == 0) return;
  const double r = static_cast<double>(yRes) / static_cast<double>(xRes);
  if (r == 0.0 || std::fabs(1.0 - r) <= kSquarePixelTolerance) return;
  const double newHeight = std::trunc(static_cast<double>(image.m_height) / r);
  if (!std::isfinite(newHeight) || newHeight < 1.0 ||
      !kit::CheckedImageBytes(image.m_width, static_cast<std::uint64_t>(newHeight), image.m_bits, nullptr))
    return;
  const int type = image.m_fileType;
  CRasterImage squared;
  if (squared.ResizeFrom(image, image.m_width, static_cast<unsigned>(newHeight), kResizeFast) == kStatusOk &&
      squared.IsValid() && image.TakeOver(squared) == kStatusOk) {
    image.m_fileType = type;
  }
}

// The types whose readers hand rows over as they decode, with the depth ReadByType reads
// them at.
struct RowReader {
  int type;
  int bits;
  bool png;
};
constexpr RowReader kRowReaders[] = {
    {kFileTypeJpeg, 24, false}, {kFileTypeJpegGray, 8, false}, {kFileTypePng, 24, true},
    {kFileTypePng8, 8, true},   {kFileTypePng1, 1, true},
};

const RowReader* FindRowReader(int type) {
  for (const RowReader& reader : kRowReaders)
    if (reader.type == type) return &reader;
  return nullptr;
}

// The picture's sides from its header.
bool HeaderSides(kit::SourceHandle source, const RowReader& reader, unsigned* width, unsigned* height) {
  if (reader.png) return kit::GetPngDimensions(source, width, height, nullptr, nullptr, nullptr);
  return kit::GetJpegDimensions(source, width, height, nullptr, nullptr);
}

kit::KitSize SidesOf(const CRasterImage& image) {
  return kit::KitSize{static_cast<int>(image.m_width), static_cast<int>(image.m_height)};
}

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
      {".bmp", kFileTypeBmp},   {".wbmp", kFileTypeWbmp}, {".wbm", kFileTypeWbmp}, {".tga", kFileTypeTga},
      {".jpeg", kFileTypeJpeg}, {".jpg", kFileTypeJpeg},  {".tif", kFileTypeTiff}, {".tiff", kFileTypeTiff},
      {".pcx", kFileTypePcx},   {".gif", kFileTypeGif},   {".png", kFileTypePng},  {".wmf", kFileTypeWmf},
      {".emf", kFileTypeEmf},   {".psd", kFileTypePsd},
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
      if (kit::GetPsdDimensions(source, &w, &h, &mode) && (mode == kit::kPsdBitmap || mode == kit::kPsdGrayscale ||
                                                           mode == kit::kPsdIndexed || mode == kit::kPsdDuotone))
        return kFileTypePsd8;
      return kFileTypePsd;
    }
    case kFileTypeWbmp: (void)kit::GetWbmpDimensions(source, &w, &h); return type;
    case kFileTypeGif: (void)kit::GetGifDimensions(source, &uw, &uh); return type;
    default: return type;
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
  // Metafiles are rendered from their path (LoadFile); other values name no reader.
  // Nothing was read, so this is not a success.
  const FormatReader* reader = FindReader(type);
  if (!reader) return kStatusNoPixels;
  const std::int64_t start = kit::TellSource(source);

  if (reader->paged) m_page = page;
  unsigned width = 0, height = 0;
  std::uint8_t* pixels =
      reader->read({source, reader->bits, reader->bits == 24 ? nullptr : m_palette, page}, &width, &height);
  if (!pixels) return FailureCode();
  const std::int64_t end = kit::TellSource(source);

  int paletteCount = reader->paletteCount;
  if (reader->readPalette) {
    int count = 0;
    if (!Rewind(source, start) || !reader->readPalette(source, &count, m_palette) || count < 0 || count > 256) {
      const int code = FailureCode();
      kit::KitFree(pixels);
      return code;
    }
    paletteCount = count;
  }
  if (reader->setPalette) reader->setPalette(m_palette);
  AdoptKitBuffer(pixels, width, height, reader->bits);
  m_paletteCount = paletteCount;
  m_fileType = type;

  if (reader->squarePixels) SquareTiffPixels(*this, source, start);
  kit::SeekSource(source, end, 0);
  kit::ClearKitError();
  return kStatusOk;
}

int CRasterImage::LoadFileShrunk(const std::string& path, ShrinkRule rule, kit::KitSize* fullSize, CRasterImage* copy) {
  if (copy) copy->Free();
  Free();
  if (path.empty()) return kStatusEmptyPath;
  kit::SourceHandle source = nullptr;
  // Out of memory on the way (the file's type, the picture's path) is a failure like any
  // other of memory: the status says so, no picture is left, and the file is closed.
  try {
    const int type = DetectImageFileType(path);
    if (type == kFileTypeNone) return kStatusNoPixels;
    if (!FindRowReader(type)) {
      const int rc = LoadFile(path, type, 0);
      if (rc == kStatusOk && fullSize) *fullSize = SidesOf(*this);
      return rc;
    }
    source = kit::OpenFileSource(path);
    if (!source) return FailureCode();
    const int result = ReadByTypeShrunk(source, type, rule, fullSize, copy);
    ReadResolution(source, type);
    m_path = path;
    kit::CloseSource(source);
    return result;
  } catch (const std::bad_alloc&) {
    kit::CloseSource(source);
    Free();
    if (copy) copy->Free();
    return kStatusNoMemory;
  }
}

int CRasterImage::ReadByTypeShrunk(kit::SourceHandle source, int type, ShrinkRule rule, kit::KitSize* fullSize,
                                   CRasterImage* copy) {
  Free();
  if (copy) copy->Free();
  if (!source) return kit::kErrBadArgument;
  const std::int64_t start = kit::TellSource(source);
  // Whatever is not shrunk on the way, or whose header cannot be read here, is read as
  // ReadByType reads it: the same picture, or the same refusal.
  auto readWhole = [&] {
    if (!Rewind(source, start)) return FailureCode();
    const int rc = ReadByType(source, type, 0);
    if (rc == kStatusOk && fullSize) *fullSize = SidesOf(*this);
    return rc;
  };
  const RowReader* reader = FindRowReader(type);
  unsigned width = 0, height = 0;
  kit::KitSize to{};
  if (!reader || !rule || !HeaderSides(source, *reader, &width, &height) || !rule(width, height, &to) ||
      (to.cx == static_cast<int>(width) && to.cy == static_cast<int>(height)) || !Rewind(source, start))
    return readWhole();
  // A picture read at 8 or 1 bits whose RGB conversion would be beyond the size limits is
  // read whole, so it meets the refusal of that conversion as it always has.
  if (reader->bits != 24 && !kit::CheckedImageBytes(width, height, 24, nullptr)) return readWhole();

  // The colours ReadByType would give the picture, before any row is read.
  kit::PaletteEntry palette[256] = {};
  int paletteCount = 0;
  const FormatReader* format = FindReader(type);
  if (format->readPalette) {
    if (!format->readPalette(source, &paletteCount, palette) || paletteCount < 0 || paletteCount > 256 ||
        !Rewind(source, start))
      return readWhole();
  } else {
    paletteCount = format->paletteCount;
    if (format->setPalette) format->setPalette(palette);
  }

  CRasterImage shrunk;
  if (const int rc = shrunk.Create(to, 24); rc != kStatusOk) return rc;
  // The copy is a courtesy: without the memory for it, the picture is read all the same.
  CRasterImage second;
  if (copy && second.Create(to, 24) != kStatusOk) second.Free();
  ShrinkingRowSink sink(width, height, shrunk, reader->bits, palette, paletteCount);
  if (second.IsValid()) sink.AlsoWriteTo(&second);
  kit::PaletteEntry readerPalette[256];
  // The PNG reader is given a palette to fill as ReadByType gives it one, so a file it
  // refuses for its palette is refused here too.
  const bool read = reader->png
                        ? kit::ReadPngRows(source, reader->bits, reader->bits == 24 ? nullptr : readerPalette, &sink)
                        : kit::ReadJpegRows(source, reader->bits, &sink);
  if (!read) return FailureCode();
  if (!sink.Finished()) return kit::kErrCorrupt;
  if (const int rc = TakeOver(shrunk); rc != kStatusOk) return rc;
  if (copy && second.IsValid()) (void)copy->TakeOver(second);
  m_fileType = type;
  if (fullSize) *fullSize = kit::KitSize{static_cast<int>(width), static_cast<int>(height)};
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
