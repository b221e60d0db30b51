// Truevision TGA: an 18-byte header, an optional ID field and colour map, then the pixels,
// raw or as run-length packets (which may run on from one row into the next).
#include "imaging/kit/kit_tga.h"

#include <algorithm>

#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

constexpr std::size_t kHeaderBytes = 18;

struct TgaHeader {
  int idLength = 0;
  int colorMapType = 0;
  int imageType = 0;
  int mapFirst = 0;
  int mapLength = 0;
  int mapBits = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int depth = 0;
  bool topOrigin = false;
  bool rightOrigin = false;

  int Kind() const { return imageType & 7; }  // 1 colour-mapped, 2 true colour, 3 grey
  bool Rle() const { return imageType >= 9; }
  std::size_t PixelBytes() const { return static_cast<std::size_t>((depth + 7) / 8); }
  std::size_t MapEntryBytes() const { return static_cast<std::size_t>((mapBits + 7) / 8); }
  std::size_t PixelStart() const {
    return kHeaderBytes + static_cast<std::size_t>(idLength) +
           (colorMapType == 1 ? static_cast<std::size_t>(mapLength) * MapEntryBytes() : 0);
  }
};

bool ParseTgaHeader(const std::uint8_t* d, std::size_t size, TgaHeader* h) {
  if (size < kHeaderBytes) return Fail(kErrRead, "TGA header cut off");
  h->idLength = d[0];
  h->colorMapType = d[1];
  h->imageType = d[2];
  h->mapFirst = Le16(d + 3);
  h->mapLength = Le16(d + 5);
  h->mapBits = d[7];
  h->width = Le16(d + 12);
  h->height = Le16(d + 14);
  h->depth = d[16];
  h->rightOrigin = (d[17] & 0x10) != 0;
  h->topOrigin = (d[17] & 0x20) != 0;
  switch (h->imageType) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11: break;
    default: return Fail(kErrUnsupported, "TGA image type not supported");
  }
  if (h->colorMapType > 1) return Fail(kErrUnsupported, "TGA colour map type not supported");
  if (h->width == 0 || h->height == 0) return Fail(kErrCorrupt, "TGA picture empty");
  if (h->colorMapType == 1 && (h->mapBits < 8 || h->mapBits > 32))
    return Fail(kErrCorrupt, "TGA colour map entry size");
  switch (h->Kind()) {
    case 1:
      if (h->colorMapType != 1 || h->depth != 8) return Fail(kErrUnsupported, "TGA colour-mapped layout not supported");
      if (h->mapBits != 15 && h->mapBits != 16 && h->mapBits != 24 && h->mapBits != 32)
        return Fail(kErrUnsupported, "TGA colour map entry size not supported");
      break;
    case 2:
      if (h->depth != 15 && h->depth != 16 && h->depth != 24 && h->depth != 32)
        return Fail(kErrUnsupported, "TGA true-colour depth not supported");
      break;
    default:
      if (h->depth != 8 && h->depth != 16) return Fail(kErrUnsupported, "TGA grey depth not supported");
      break;
  }
  return true;
}

inline std::uint8_t Scale5(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }

// A colour from 15/16/24/32-bit little-endian BGR(A) bytes; the 16-bit attribute bit is
// ignored, since writers set it inconsistently.
inline void DecodeColour(const std::uint8_t* p, int bits, std::uint8_t* rgb, unsigned* alpha) {
  *alpha = 255;
  if (bits <= 16) {
    const unsigned v = Le16(p);
    rgb[0] = Scale5((v >> 10) & 31);
    rgb[1] = Scale5((v >> 5) & 31);
    rgb[2] = Scale5(v & 31);
  } else {
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
    if (bits == 32) *alpha = p[3];
  }
}

struct TgaFile {
  SourceBytes bytes;
  TgaHeader header;
};

bool ParseTgaFile(SourceHandle source, TgaFile* f, std::size_t cap = SIZE_MAX) {
  if (!ReadRestOfSource(source, &f->bytes, cap)) return false;
  if (!ParseTgaHeader(f->bytes.data.data(), f->bytes.data.size(), &f->header)) return false;
  return true;
}

// The colour map, placed at its first index; count = first + length, at most 256.
bool TgaPalette(const TgaFile& f, int* count, PaletteEntry* palette) {
  const TgaHeader& h = f.header;
  if (h.Kind() == 3) {
    SetGreyRamp(palette);
    *count = 256;
    return true;
  }
  if (h.Kind() != 1) return Fail(kErrUnsupported, "true-colour TGA has no palette");
  if (h.PixelStart() > f.bytes.data.size()) return Fail(kErrRead, "TGA colour map cut off");
  if (h.mapFirst >= 256) return Fail(kErrCorrupt, "TGA colour map starts past 256");
  const int n = std::min(256, h.mapFirst + h.mapLength);
  const std::uint8_t* map = f.bytes.data.data() + kHeaderBytes + h.idLength;
  for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{};
  for (int i = h.mapFirst; i < n; ++i) {
    std::uint8_t rgb[3];
    unsigned alpha;
    DecodeColour(map + static_cast<std::size_t>(i - h.mapFirst) * h.MapEntryBytes(), h.mapBits, rgb, &alpha);
    palette[i] = PaletteEntry{rgb[2], rgb[1], rgb[0], 0};
  }
  *count = n;
  return true;
}

// Decodes every pixel into `out` (8-bit indices/levels or 24-bit colour). With
// `useAlpha`, colours are composited over white; `anyAlpha` reports whether any pixel
// had a non-zero alpha. Returns the bytes consumed, or 0 on failure.
std::size_t DecodeTgaPixels(const TgaFile& f, int outBits, const PaletteEntry* palette, int paletteCount, bool useAlpha,
                            bool* anyAlpha, std::uint8_t* out) {
  const TgaHeader& h = f.header;
  const auto& d = f.bytes.data;
  const std::size_t start = h.PixelStart();
  const std::size_t pb = h.PixelBytes();
  const std::uint64_t total = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
  const std::size_t w = static_cast<std::size_t>(h.width);
  const std::size_t outPixelBytes = outBits == 24 ? 3 : 1;
  *anyAlpha = false;

  auto store = [&](std::uint64_t i, const std::uint8_t* p) {
    const std::uint64_t storedRow = i / w;
    const std::uint64_t storedCol = i % w;
    const std::uint64_t y = h.topOrigin ? storedRow : static_cast<std::uint64_t>(h.height) - 1 - storedRow;
    const std::uint64_t x = h.rightOrigin ? w - 1 - storedCol : storedCol;
    std::uint8_t* o = out + (y * w + x) * outPixelBytes;
    if (outBits == 8) {
      *o = p[0];
      return;
    }
    std::uint8_t rgb[3];
    unsigned alpha = 255;
    switch (h.Kind()) {
      case 1: {
        const PaletteEntry& e = palette[p[0] < paletteCount ? p[0] : 0];
        const bool valid = p[0] < paletteCount;
        rgb[0] = valid ? e.red : 0;
        rgb[1] = valid ? e.green : 0;
        rgb[2] = valid ? e.blue : 0;
        break;
      }
      case 2: DecodeColour(p, h.depth, rgb, &alpha); break;
      default:
        rgb[0] = rgb[1] = rgb[2] = p[0];
        if (h.depth == 16) alpha = p[1];
        break;
    }
    if (alpha != 255) {  // only 32-bit colour and 16-bit grey carry alpha
      if (alpha != 0) *anyAlpha = true;
      if (useAlpha)
        for (auto& c : rgb) c = OverWhite(c, alpha);
    }
    o[0] = rgb[0];
    o[1] = rgb[1];
    o[2] = rgb[2];
  };

  std::size_t pos = start;
  if (!h.Rle()) {
    if (total * pb > d.size() - start) return Fail(kErrRead, "TGA pixels cut off"), 0;
    for (std::uint64_t i = 0; i < total; ++i, pos += pb) store(i, d.data() + pos);
    return pos;
  }
  std::uint64_t i = 0;
  while (i < total) {
    if (pos >= d.size()) return Fail(kErrRead, "TGA packets cut off"), 0;
    const unsigned packet = d[pos++];
    const std::uint64_t n = std::min<std::uint64_t>((packet & 0x7F) + 1, total - i);
    if (packet & 0x80) {
      if (d.size() - pos < pb) return Fail(kErrRead, "TGA run cut off"), 0;
      for (std::uint64_t k = 0; k < n; ++k) store(i++, d.data() + pos);
      pos += pb;
    } else {
      // A raw packet may claim more pixels than remain; only the ones stored are taken.
      const std::uint64_t claimed = (packet & 0x7F) + 1;
      if (d.size() - pos < claimed * pb && d.size() - pos < n * pb) return Fail(kErrRead, "TGA raw packet cut off"), 0;
      for (std::uint64_t k = 0; k < n; ++k, pos += pb) store(i++, d.data() + pos);
      pos += static_cast<std::size_t>(std::min<std::uint64_t>((claimed - n) * pb, d.size() - pos));
    }
  }
  return pos;
}

}  // namespace

bool GetTgaDimensions(SourceHandle source, int* width, int* height, int* bitsPerPixel) {
  ClearKitError();
  TgaFile f;
  if (!ParseTgaFile(source, &f, kHeaderBytes)) return false;
  if (width) *width = static_cast<int>(f.header.width);
  if (height) *height = static_cast<int>(f.header.height);
  if (bitsPerPixel) *bitsPerPixel = f.header.depth;
  return true;
}

std::uint8_t* ReadTga(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette) {
  ClearKitError();
  if (bits != 8 && bits != 24) {
    Fail(kErrBadArgument, "TGA depth must be 8 or 24");
    return nullptr;
  }
  TgaFile f;
  if (!ParseTgaFile(source, &f)) return nullptr;
  const TgaHeader& h = f.header;
  if (bits == 8 && h.depth > 8) {
    Fail(kErrUnsupported, "true-colour TGA read at 8 bits");
    return nullptr;
  }
  const auto& d = f.bytes.data;
  if (h.PixelStart() > d.size()) {
    Fail(kErrRead, "TGA colour map cut off");
    return nullptr;
  }
  // Each packet of 1 + pixel bytes gives at most 128 pixels: a short file cannot describe
  // a huge picture, so the claim is refused before anything is allocated.
  const std::uint64_t total = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
  const std::uint64_t minimum = h.Rle() ? (total + 127) / 128 * (1 + h.PixelBytes()) : total * h.PixelBytes();
  if (minimum > d.size() - h.PixelStart()) {
    Fail(kErrRead, "TGA pixels cut off");
    return nullptr;
  }
  PaletteEntry colours[256];
  int count = 0;
  if (h.Kind() != 2 && !TgaPalette(f, &count, colours)) return nullptr;
  KitBufferPtr pixels =
      AllocatePicture(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), bits);
  if (!pixels) return nullptr;
  bool anyAlpha = false;
  std::size_t end = DecodeTgaPixels(f, bits, colours, count, true, &anyAlpha, pixels.get());
  if (end == 0) return nullptr;
  // The fourth byte of 32-bit pixels (and the second of 16-bit grey ones) is alpha, even
  // where the descriptor's attribute-bit count says 0, as most writers leave it; but a
  // picture whose alpha is zero everywhere was written without filling it and is opaque.
  const bool hasAlpha = h.depth == 32 || (h.Kind() == 3 && h.depth == 16);
  if (bits == 24 && hasAlpha && !anyAlpha)
    end = DecodeTgaPixels(f, bits, colours, count, false, &anyAlpha, pixels.get());
  if (end == 0) return nullptr;
  if (bits == 8 && palette)
    for (int i = 0; i < 256; ++i) palette[i] = colours[i];
  PositionSourceAfter(source, f.bytes, end);
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  return pixels.release();
}

bool GetTgaPalette(SourceHandle source, int* count, PaletteEntry* palette) {
  ClearKitError();
  TgaFile f;
  if (!ParseTgaFile(source, &f)) return false;
  PaletteEntry colours[256];
  int n = 0;
  if (!TgaPalette(f, &n, colours)) return false;
  if (palette)
    for (int i = 0; i < 256; ++i) palette[i] = colours[i];
  if (count) *count = n;
  return true;
}

}  // namespace kit
