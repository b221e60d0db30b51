// BMP files and packed DIBs. Every header version (OS/2 12-byte, 40-byte and its
// V2..V5 extensions), BI_RGB at 1/2/4/8/16/24/32 bits, RLE4, RLE8 and bit fields, rows
// stored bottom-up or top-down. All offsets and counts come from the file and are checked
// against the bytes really present before they are used.
#include "imaging/kit/kit_bmp.h"

#include <algorithm>
#include <cstring>

#include "imaging/kit/kit_dib_private.h"
#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// 'B', 'M', then the file size, reserved fields and at offset 10 the pixel offset; the DIB header
// follows.
constexpr std::size_t kFileHeaderBytes = 14;

// A bit-field channel: its mask, the position of its lowest bit and the field's value once shifted
// down.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
};

// Mask 0x03E0 gives shift 5 and max 31. A zero mask leaves max 0, which makes the channel read as
// 0.
Channel MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  while (((mask >> c.shift) & 1u) == 0) ++c.shift;
  c.max = mask >> c.shift;
  return c;
}

// Scales a masked field to 0..255, rounded (a 5-bit 31 becomes 255, not 248).
inline std::uint8_t ChannelValue(const Channel& c, std::uint32_t pixel) {
  // max is 0 only for a zero mask, and the test also keeps the division below from dividing by
  // zero.
  if (c.max == 0) return 0;
  const std::uint64_t v = (pixel & c.mask) >> c.shift;
  // A 5-bit 16 gives (4080 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((v * 255 + c.max / 2) / c.max);
}

// 16-bit pixels take two little-endian bytes, 32-bit pixels four; 24-bit pixels never come here.
inline std::uint32_t ReadPixelWord(const std::uint8_t* p, int bitCount) { return bitCount == 16 ? Le16(p) : Le32(p); }

// Stored rows are padded to 4 bytes. Width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, so
// 16 bytes.
std::uint64_t StoredRowBytes(std::int64_t width, int bitCount) {
  return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

// The bytes a row really holds: width 5 at 24 bits uses 15 of its 16 stored bytes.
std::uint64_t UsedRowBytes(std::int64_t width, int bitCount) {
  return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 7) / 8;
}

// The leftmost pixel sits in the high bits. At 4 bits, x = 1 is the low nibble of byte 0.
inline unsigned IndexAt(const std::uint8_t* row, std::int64_t x, int bitCount) {
  switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
    default: return row[x];
  }
}

// Where decoded pixels go: indices (8-bit output) or colours (24-bit output).
struct PixelSink {
  const DibHeader& h;
  int outBits;
  std::uint8_t* out;

  // Output rows run top-down with no padding. Stored rows are flipped unless the header says
  // top-down: with height 4, stored row 0 lands in output row 3.
  std::uint8_t* Row(std::int64_t storedRow) const {
    const std::int64_t y = h.topDown ? storedRow : h.height - 1 - storedRow;
    return out + static_cast<std::size_t>(y) * static_cast<std::size_t>(outBits == 24 ? h.width * 3 : h.width);
  }
  // At 24-bit output the index is masked to a byte before the colour lookup.
  void PutIndex(std::uint8_t* row, std::int64_t x, unsigned index) const {
    if (outBits == 8) {
      row[x] = static_cast<std::uint8_t>(index);
    } else {
      const PaletteEntry& e = h.colours[index & 0xFF];
      std::uint8_t* p = row + x * 3;
      p[0] = e.red;
      p[1] = e.green;
      p[2] = e.blue;
    }
  }
};

bool DecodeRle(const DibHeader& h, const std::uint8_t* bits, std::size_t size, const PixelSink& sink) {
  const bool rle4 = h.compression == kDibRle4;
  std::int64_t x = 0;
  std::int64_t y = 0;  // stored row
  std::size_t pos = 0;
  // Pixels past the width or height are dropped but still advance x, so an overlong run writes
  // nothing outside the picture.
  auto put = [&](unsigned index) {
    if (x < h.width && y < h.height) sink.PutIndex(sink.Row(y), x, index);
    ++x;
  };
  // Each pass consumes at least two bytes, so the loop ends with the data.
  for (;;) {
    // pos never passes size, so size - pos cannot wrap.
    if (size - pos < 2) {
      // Some writers stop without the end-of-bitmap mark once the last row is written.
      if (y >= h.height - 1) return true;
      return Fail(kErrRead, "RLE data ends before the picture");
    }
    const unsigned a = bits[pos];
    const unsigned b = bits[pos + 1];
    pos += 2;
    if (a > 0) {
      // An encoded run repeats b a times. In RLE4 the nibbles alternate high then low: a = 5 and b
      // = 0x12 give 1, 2, 1, 2, 1.
      for (unsigned i = 0; i < a; ++i) put(rle4 ? ((i & 1) ? (b & 15u) : (b >> 4)) : b);
      continue;
    }
    if (b == 0) {  // end of line
      x = 0;
      // Moving past the last row ends the picture.
      if (++y >= h.height) return true;
    } else if (b == 1) {  // end of bitmap
      return true;
    } else if (b == 2) {  // delta: skipped pixels keep index 0
      if (size - pos < 2) return Fail(kErrRead, "RLE delta cut off");
      // The delta bytes move right and down by unsigned amounts; put still drops anything landing
      // outside.
      x += bits[pos];
      y += bits[pos + 1];
      pos += 2;
      if (y >= h.height) return true;
    } else {  // absolute run of b pixels, padded to a 16-bit boundary
      // For RLE4 with b = 5 this is 3 bytes, padded to 4; for RLE8 with b = 3 it is 3, padded to
      // 4.
      const std::size_t bytes = rle4 ? (b + 1) / 2 : b;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      if (size - pos < bytes) return Fail(kErrRead, "RLE literal run cut off");
      for (unsigned i = 0; i < b; ++i) {
        const std::uint8_t v = bits[pos + (rle4 ? i / 2 : i)];
        put(rle4 ? ((i & 1) ? (v & 15u) : (v >> 4)) : v);
      }
      // A missing pad byte at the end of the data is tolerated, and pos stays within size.
      pos += std::min(padded, size - pos);
    }
  }
}

}  // namespace

// tableLimit, when non-zero, is the byte count from the header's start to the pixels; the colour
// table may not run past it.
bool ParseDibHeader(const std::uint8_t* p, std::size_t size, std::size_t tableLimit, DibHeader* out) {
  DibHeader h;
  if (size < 4) return Fail(kErrRead, "DIB header cut off");
  h.headerSize = Le32(p);
  const std::uint32_t hs = h.headerSize;
  // 12 is the OS/2 core header; other accepted sizes are 16 to 256 bytes.
  if (hs != 12 && (hs < 16 || hs > 256)) return Fail(kErrCorrupt, "unknown DIB header size");
  if (hs > size) return Fail(kErrRead, "DIB header cut off");
  std::uint32_t clrUsed = 0;
  bool os2v2 = false;
  // The 12-byte header has 16-bit width and height and its bit count at offset 10.
  if (hs == 12) {
    h.width = Le16(p + 4);
    h.height = Le16(p + 6);
    h.bitCount = Le16(p + 10);
  } else {
    h.width = static_cast<std::int32_t>(Le32(p + 4));
    h.height = static_cast<std::int32_t>(Le32(p + 8));
    h.bitCount = Le16(p + 14);
    if (hs >= 20) h.compression = Le32(p + 16);
    if (hs >= 32) {
      h.xPelsPerMeter = static_cast<std::int32_t>(Le32(p + 24));
      h.yPelsPerMeter = static_cast<std::int32_t>(Le32(p + 28));
      h.hasResolution = true;
    }
    if (hs >= 36) clrUsed = Le32(p + 32);
    // True for a 64-byte header or one of 16..39 bytes.
    os2v2 = hs == 64 || (hs != 40 && hs != 52 && hs != 56 && hs < 40);
  }
  if (h.width <= 0) return Fail(kErrCorrupt, "DIB width not positive");
  if (h.height == 0) return Fail(kErrCorrupt, "DIB height zero");
  // A negative height marks rows stored top-down; the height is kept positive from here on.
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  switch (h.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return Fail(kErrUnsupported, "DIB bit count not supported");
  }
  // OS/2 version 2 uses compression 3 and 4 for Huffman and RLE24, which we do not read.
  if (os2v2 && h.compression >= kDibBitfields) return Fail(kErrUnsupported, "OS/2 DIB compression not supported");
  switch (h.compression) {
    case kDibRgb: break;
    case kDibRle8:
      if (h.bitCount != 8) return Fail(kErrCorrupt, "RLE8 needs 8 bits per pixel");
      break;
    case kDibRle4:
      if (h.bitCount != 4) return Fail(kErrCorrupt, "RLE4 needs 4 bits per pixel");
      break;
    case kDibBitfields:
    case kDibAlphaBitfields:
      if (h.bitCount != 16 && h.bitCount != 32) return Fail(kErrUnsupported, "bit fields need 16 or 32 bits");
      break;
    default: return Fail(kErrUnsupported, "DIB compression not supported");
  }

  std::uint64_t tableStart = hs;
  if (h.compression == kDibBitfields || h.compression == kDibAlphaBitfields) {
    const bool withAlpha = h.compression == kDibAlphaBitfields;
    // Headers of 52 bytes or more carry the masks at offset 40, with the alpha mask when 56 or
    // more.
    if (hs >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = Le32(p + 40 + 4 * i);
      if (hs >= 56) h.masks[3] = Le32(p + 52);
    } else {
      // A 40-byte header is followed by the masks themselves.
      const std::size_t n = withAlpha ? 4 : 3;
      // Shorter headers are followed by 3 masks, or 4 with alpha, and the colour table starts
      // after them.
      if (size < hs + 4 * n) return Fail(kErrRead, "bit-field masks cut off");
      for (std::size_t i = 0; i < n; ++i) h.masks[i] = Le32(p + hs + 4 * i);
      tableStart += 4 * n;
    }
  } else if (h.bitCount == 16) {
    // Without masks, 16 bits is 5-5-5 and 32 bits 8-8-8, with no alpha mask.
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0x00FF00;
    h.masks[2] = 0x0000FF;
  }

  // OS/2 core tables have 3-byte entries, the others 4; the fourth byte is not read.
  const std::uint64_t entryBytes = hs == 12 ? 3 : 4;
  std::uint64_t declared = 0;
  if (h.bitCount <= 8) {
    const std::uint64_t full = 1ull << h.bitCount;
    // At 4 bits: clrUsed 0 or 20 gives 16 entries, clrUsed 6 gives 6.
    declared = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
  } else if (clrUsed > 0) {
    // A table before true-colour pixels is only an optimisation hint; it still sits
    // between the header and the pixels of a packed DIB.
    if (clrUsed > 65536) return Fail(kErrCorrupt, "colour table beyond reason");
    declared = clrUsed;
  }
  std::uint64_t limit = size;
  if (tableLimit != 0 && tableLimit >= tableStart) limit = std::min<std::uint64_t>(limit, tableLimit);
  // With limit 100, tableStart 40 and 4-byte entries, 15 whole entries are present.
  const std::uint64_t available = limit > tableStart ? (limit - tableStart) / entryBytes : 0;
  if (h.bitCount <= 8) {
    // A table cut short yields fewer colours; no entry is read past the limit.
    h.colourCount = static_cast<int>(std::min(declared, available));
    for (int i = 0; i < h.colourCount; ++i) {
      const std::uint8_t* e = p + tableStart + static_cast<std::uint64_t>(i) * entryBytes;
      h.colours[i] = PaletteEntry{e[0], e[1], e[2], 0};
    }
  }
  // tableEnd follows the declared count, so it can lie past the data; its users check or clamp it.
  h.tableEnd = static_cast<std::size_t>(tableStart + declared * entryBytes);
  *out = h;
  return true;
}

bool DecodeDibPixels(const DibHeader& h, const std::uint8_t* bits, std::size_t bitsSize, int outBits,
                     std::uint8_t* out) {
  if (outBits == 1 && (h.bitCount != 1 || h.compression != kDibRgb))
    return Fail(kErrUnsupported, "only 1-bit DIBs read at 1 bit");
  if (outBits == 8 && h.bitCount > 8) return Fail(kErrUnsupported, "true-colour DIB read at 8 bits");
  if (outBits != 1 && outBits != 8 && outBits != 24) return Fail(kErrBadArgument, "unknown output depth");
  // 1-bit output copies bits without a palette; every other paletted read needs colours.
  if (h.bitCount <= 8 && h.colourCount == 0 && outBits != 1) return Fail(kErrCorrupt, "DIB without its colour table");

  const PixelSink sink{h, outBits, out};
  if (h.compression == kDibRle4 || h.compression == kDibRle8) return DecodeRle(h, bits, bitsSize, sink);

  const std::uint64_t stride = StoredRowBytes(h.width, h.bitCount);
  const std::uint64_t used = UsedRowBytes(h.width, h.bitCount);
  // The last row needs only its used bytes. Width 5 at 24 bits and height 3 needs 16 * 2 + 15 =
  // 47.
  const std::uint64_t need = stride * static_cast<std::uint64_t>(h.height - 1) + used;
  if (need > bitsSize) return Fail(kErrRead, "pixel data cut off");

  // Output rows are packed to the used bytes. With width 10, tail is 2 and the last byte keeps
  // only its top two bits (0xC0).
  if (outBits == 1) {
    const std::size_t rowBytes = static_cast<std::size_t>(used);
    const int tail = static_cast<int>(h.width & 7);
    for (std::int64_t r = 0; r < h.height; ++r) {
      std::uint8_t* dst = out + static_cast<std::size_t>(h.topDown ? r : h.height - 1 - r) * rowBytes;
      std::memcpy(dst, bits + static_cast<std::size_t>(r) * stride, rowBytes);
      if (tail) dst[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - tail));
    }
    return true;
  }

  if (h.bitCount <= 8) {
    for (std::int64_t r = 0; r < h.height; ++r) {
      const std::uint8_t* src = bits + static_cast<std::size_t>(r) * stride;
      std::uint8_t* row = sink.Row(r);
      for (std::int64_t x = 0; x < h.width; ++x) sink.PutIndex(row, x, IndexAt(src, x, h.bitCount));
    }
    return true;
  }

  if (h.bitCount == 24) {
    for (std::int64_t r = 0; r < h.height; ++r) {
      const std::uint8_t* src = bits + static_cast<std::size_t>(r) * stride;
      std::uint8_t* dst = sink.Row(r);
      for (std::int64_t x = 0; x < h.width; ++x, src += 3, dst += 3) {
        // Stored pixels are blue, green, red; the output is red, green, blue.
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    }
    return true;
  }

  // 16 and 32 bits through masks.
  const Channel red = MakeChannel(h.masks[0]);
  const Channel green = MakeChannel(h.masks[1]);
  const Channel blue = MakeChannel(h.masks[2]);
  const Channel alpha = MakeChannel(h.masks[3]);
  // Here bitCount is 16 or 32, so the step is 2 or 4 bytes.
  const std::size_t step = static_cast<std::size_t>(h.bitCount / 8);
  // Alpha is honoured only when the file declares a mask for it and some pixel uses it:
  // many writers leave the fourth byte 0 throughout, and such pictures are opaque.
  bool useAlpha = false;
  if (alpha.max != 0 && (h.compression == kDibBitfields || h.compression == kDibAlphaBitfields)) {
    for (std::int64_t r = 0; r < h.height && !useAlpha; ++r) {
      const std::uint8_t* src = bits + static_cast<std::size_t>(r) * stride;
      for (std::int64_t x = 0; x < h.width; ++x, src += step)
        if ((ReadPixelWord(src, h.bitCount) & alpha.mask) != 0) {
          useAlpha = true;
          break;
        }
    }
  }
  for (std::int64_t r = 0; r < h.height; ++r) {
    const std::uint8_t* src = bits + static_cast<std::size_t>(r) * stride;
    std::uint8_t* dst = sink.Row(r);
    for (std::int64_t x = 0; x < h.width; ++x, src += step, dst += 3) {
      const std::uint32_t v = ReadPixelWord(src, h.bitCount);
      std::uint8_t rgb[3] = {ChannelValue(red, v), ChannelValue(green, v), ChannelValue(blue, v)};
      if (useAlpha) {
        const unsigned a = ChannelValue(alpha, v);
        // Each colour channel goes through OverWhite with the pixel's scaled alpha.
        for (auto& c : rgb) c = OverWhite(c, a);
      }
      dst[0] = rgb[0];
      dst[1] = rgb[1];
      dst[2] = rgb[2];
    }
  }
  return true;
}

namespace {

// The bytes read from the source, the parsed header and the offset of the pixels within those
// bytes.
struct BmpFile {
  SourceBytes bytes;
  DibHeader header;
  std::size_t pixelStart = 0;
};

// Reads and checks the file header and the DIB header behind it.
bool ParseBmpFile(SourceHandle source, BmpFile* f, std::size_t cap = SIZE_MAX) {
  // cap bounds how much is read; the header-only queries pass 4096.
  if (!ReadRestOfSource(source, &f->bytes, cap)) return false;
  const auto& d = f->bytes.data;
  // 14 bytes of file header plus the DIB header's 4-byte size field.
  if (d.size() < kFileHeaderBytes + 4) return Fail(kErrRead, "BMP header cut off");
  if (d[0] != 'B' || d[1] != 'M') return Fail(kErrUnsupported, "not a BMP file");
  const std::uint32_t offBits = Le32(d.data() + 10);
  // The table limit counts from the DIB header's start; an offset of 14 or less gives 0, no limit.
  const std::size_t tableLimit = offBits > kFileHeaderBytes ? offBits - kFileHeaderBytes : 0;
  if (!ParseDibHeader(d.data() + kFileHeaderBytes, d.size() - kFileHeaderBytes, tableLimit, &f->header)) return false;
  // Trust the pixel offset only when it points past the header and inside the file;
  // otherwise the pixels follow the colour table.
  const std::uint64_t headerEnd = kFileHeaderBytes + std::uint64_t{f->header.headerSize};
  // A 40-byte header with offset 54 and a larger file puts the pixels at 54; an offset of 20
  // (inside the header) falls back to the table end.
  if (offBits >= headerEnd && offBits < d.size())
    f->pixelStart = offBits;
  else
    f->pixelStart = std::min<std::size_t>(kFileHeaderBytes + f->header.tableEnd, d.size());
  return true;
}

}  // namespace

bool GetBmpDimensions(SourceHandle source, int* width, int* height, int* bitsPerPixel, ResolutionRecord* resolution) {
  ClearKitError();
  BmpFile f;
  // The headers, masks and a full colour table fit well inside 4 KiB.
  if (!ParseBmpFile(source, &f, 4096)) return false;
  const DibHeader& h = f.header;
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  if (bitsPerPixel) *bitsPerPixel = h.bitCount;
  if (resolution) {
    // Pixels per metre with a 1 in the last field when the header is long enough to carry them,
    // else all zero.
    if (h.hasResolution)
      *resolution = ResolutionRecord{h.xPelsPerMeter, h.yPelsPerMeter, 1};
    else
      *resolution = ResolutionRecord{0, 0, 0};
  }
  return true;
}

std::uint8_t* ReadBmp(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette) {
  ClearKitError();
  if (bits != 1 && bits != 8 && bits != 24) {
    Fail(kErrBadArgument, "BMP depth must be 1, 8 or 24");
    return nullptr;
  }
  BmpFile f;
  if (!ParseBmpFile(source, &f)) return nullptr;
  const DibHeader& h = f.header;
  // These refusals come before any allocation; DecodeDibPixels repeats them for callers that skip
  // this check.
  if (bits == 8 && h.bitCount > 8) {
    Fail(kErrUnsupported, "true-colour BMP read at 8 bits");
    return nullptr;
  }
  if (bits == 1 && h.bitCount != 1) {
    Fail(kErrUnsupported, "BMP of more than 1 bit read at 1 bit");
    return nullptr;
  }
  const auto& d = f.bytes.data;
  const bool rle = h.compression == kDibRle4 || h.compression == kDibRle8;
  // The limits first: they also keep the byte counts below far from 64-bit overflow.
  if (!CheckedImageBytes(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), bits, nullptr))
    return nullptr;
  // RLE data has no size fixed by the dimensions, so only uncompressed pixels are measured.
  // pixelStart never exceeds d.size().
  if (!rle && StoredRowBytes(h.width, h.bitCount) * static_cast<std::uint64_t>(h.height - 1) +
                      UsedRowBytes(h.width, h.bitCount) >
                  d.size() - f.pixelStart) {
    Fail(kErrRead, "BMP pixel data cut off");  // checked before a huge claim is allocated
    return nullptr;
  }
  KitBufferPtr pixels =
      AllocatePicture(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), bits);
  if (!pixels) return nullptr;
  if (!DecodeDibPixels(h, d.data() + f.pixelStart, d.size() - f.pixelStart, bits, pixels.get())) return nullptr;
  if (palette) {
    for (int i = 0; i < h.colourCount; ++i) palette[i] = h.colours[i];
    ZeroPaletteFrom(palette, h.colourCount);
  }
  std::size_t end = d.size();
  // The end of the stored rows, or the end of the bytes for RLE, is passed on as where the pixel
  // data stops.
  if (!rle) end = std::min<std::uint64_t>(d.size(), f.pixelStart + StoredRowBytes(h.width, h.bitCount) * h.height);
  PositionSourceAfter(source, f.bytes, end);
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  // The caller takes ownership of the pixels.
  return pixels.release();
}

bool GetBmpPalette(SourceHandle source, int* count, PaletteEntry* palette) {
  ClearKitError();
  BmpFile f;
  if (!ParseBmpFile(source, &f, 4096)) return false;
  const DibHeader& h = f.header;
  // True-colour files report no palette even when they carry an optimisation table.
  const int n = h.bitCount <= 8 ? h.colourCount : 0;
  if (palette) {
    for (int i = 0; i < n; ++i) palette[i] = h.colours[i];
    ZeroPaletteFrom(palette, n);
  }
  if (count) *count = n;
  return true;
}

bool GetDibWidth(const std::uint8_t* dib, std::size_t dibBytes, int* value) {
  ClearKitError();
  // Only headers of 40 bytes or more are read; the width sits at offset 4.
  if (!dib || dibBytes < 40 || Le32(dib) < 40) return Fail(kErrUnsupported, "not a BITMAPINFOHEADER DIB");
  const auto w = static_cast<std::int32_t>(Le32(dib + 4));
  if (w <= 0) return Fail(kErrCorrupt, "DIB width not positive");
  if (value) *value = w;
  return true;
}

bool GetDibHeight(const std::uint8_t* dib, std::size_t dibBytes, int* value) {
  ClearKitError();
  if (!dib || dibBytes < 40 || Le32(dib) < 40) return Fail(kErrUnsupported, "not a BITMAPINFOHEADER DIB");
  const auto h = static_cast<std::int32_t>(Le32(dib + 8));
  // INT32_MIN is refused because its negation does not fit an int32.
  if (h == 0 || h == INT32_MIN) return Fail(kErrCorrupt, "DIB height invalid");
  if (value) *value = h < 0 ? -h : h;
  return true;
}

// A packed DIB holds the header, then masks or colour table, then the pixels starting at tableEnd.
bool DibToRgb(const std::uint8_t* dib, std::size_t dibBytes, std::uint8_t* rgb, std::size_t rgbBytes) {
  ClearKitError();
  if (!dib || !rgb) return Fail(kErrBadArgument, "no DIB or no destination");
  DibHeader h;
  if (!ParseDibHeader(dib, dibBytes, 0, &h)) return false;
  std::size_t need = 0;
  // need is the size of the 24-bit output, width * 3 * height, within the picture limits.
  if (!CheckedImageBytes(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), 24, &need))
    return false;
  if (rgbBytes < need) return Fail(kErrBadArgument, "destination smaller than the DIB");
  // Because tableEnd follows the declared table size, it is checked before the subtraction below.
  if (h.tableEnd > dibBytes) return Fail(kErrRead, "DIB colour table cut off");
  return DecodeDibPixels(h, dib + h.tableEnd, dibBytes - h.tableEnd, 24, rgb);
}

}  // namespace kit
