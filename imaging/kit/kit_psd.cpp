// PSD/PSB files: the header, three length-prefixed sections (colour mode data, image
// resources, layers) that we step over, then the merged image: all channels one after
// the other, each raw or PackBits-coded row by row with a table of row lengths in front.
#include "imaging/kit/kit_psd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// 4 signature bytes, 2 for the version, 6 reserved, then channels (2), height (4), width (4),
// depth (2) and mode (2).
constexpr std::size_t kHeaderBytes = 26;

// `bytes` holds the rest of the source, and colourData points into it. The PsdFile therefore has
// to outlive any use of that pointer.
struct PsdFile {
  SourceBytes bytes;
  int version = 1;
  int channels = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int depth = 0;
  int mode = 0;
  const std::uint8_t* colourData = nullptr;
  std::size_t colourDataSize = 0;
  std::size_t imageStart = 0;  // the compression field of the merged image
  // True when the layer count is negative.
  bool mergedAlpha = false;
};

// The reserved bytes at offsets 6 to 11 are not examined. Height comes before width in the file.
bool ParsePsdHeader(const std::uint8_t* d, std::size_t size, PsdFile* f) {
  if (size < kHeaderBytes) return Fail(kErrRead, "PSD header cut off");
  if (std::memcmp(d, "8BPS", 4) != 0) return Fail(kErrUnsupported, "not a PSD file");
  f->version = Be16(d + 4);
  if (f->version != 1 && f->version != 2) return Fail(kErrUnsupported, "PSD version not supported");
  f->channels = Be16(d + 12);
  f->height = Be32(d + 14);
  f->width = Be32(d + 18);
  f->depth = Be16(d + 22);
  f->mode = Be16(d + 24);
  if (f->channels < 1 || f->channels > 56) return Fail(kErrCorrupt, "PSD channel count");
  if (f->width == 0 || f->height == 0) return Fail(kErrCorrupt, "PSD picture empty");
  if (f->depth != 1 && f->depth != 8 && f->depth != 16 && f->depth != 32) return Fail(kErrUnsupported, "PSD depth");
  return true;
}

bool ParsePsdFile(SourceHandle source, PsdFile* f) {
  if (!ReadRestOfSource(source, &f->bytes)) return false;
  const auto& d = f->bytes.data;
  if (!ParsePsdHeader(d.data(), d.size(), f)) return false;
  ByteCursor c(d.data(), d.size());
  c.Skip(kHeaderBytes);
  std::uint32_t len = 0;
  // Has(len) is checked before the pointer is kept, so colourData covers only bytes that are
  // present.
  if (!c.Be32(&len) || !c.Has(len)) return Fail(kErrRead, "PSD colour mode data cut off");
  f->colourData = c.Here();
  f->colourDataSize = len;
  c.Skip(len);
  if (!c.Be32(&len) || !c.Skip(len)) return Fail(kErrRead, "PSD image resources cut off");
  std::uint64_t layers = 0;
  // Version 1 (PSD) gives the layer section length in 4 bytes, version 2 (PSB) in 8.
  if (f->version == 1) {
    if (!c.Be32(&len)) return Fail(kErrRead, "PSD layer section cut off");
    layers = len;
  } else {
    std::uint32_t hi = 0, lo = 0;
    if (!c.Be32(&hi) || !c.Be32(&lo)) return Fail(kErrRead, "PSD layer section cut off");
    layers = (std::uint64_t{hi} << 32) | lo;
  }
  if (!c.Has(layers)) return Fail(kErrRead, "PSD layer section cut off");
  // A negative layer count says the first extra channel holds the merged transparency;
  // otherwise extra channels are saved selections and the merged image is opaque.
  const std::uint64_t infoField = f->version == 1 ? 4 : 8;
  // The layer info begins with its own length (4 or 8 bytes) and then a signed 16-bit layer count,
  // so at least infoField + 2 bytes must be present to read it.
  if (layers >= infoField + 2) {
    const std::uint8_t* info = c.Here();
    const std::uint64_t infoLength = f->version == 1 ? Be32(info) : (std::uint64_t{Be32(info)} << 32) | Be32(info + 4);
    // An info length under 2 cannot hold a count, and mergedAlpha stays false.
    if (infoLength >= 2) f->mergedAlpha = static_cast<std::int16_t>(Be16(info + infoField)) < 0;
  }
  c.Skip(layers);
  // The merged image follows the layer section directly.
  f->imageStart = c.Position();
  return true;
}

// Channels the merged image needs for a mode (alpha counted separately).
int ColourChannels(int mode) {
  switch (mode) {
    case kPsdBitmap:
    case kPsdGrayscale:
    case kPsdIndexed:
    case kPsdDuotone: return 1;
    case kPsdRgb:
    case kPsdLab: return 3;
    case kPsdCmyk: return 4;
    default: return 0;
  }
}

// In bitmap mode, index 0 is white and 1 is black, matching the bit extraction in ReadPsd.
bool PsdPalette(const PsdFile& f, int* count, PaletteEntry* palette) {
  switch (f.mode) {
    case kPsdBitmap:
      palette[0] = PaletteEntry{255, 255, 255, 0};
      palette[1] = PaletteEntry{0, 0, 0, 0};
      ZeroPaletteFrom(palette, 2);
      *count = 2;
      return true;
    case kPsdGrayscale:
    case kPsdDuotone:
      SetGreyRamp(palette);
      *count = 256;
      return true;
    case kPsdIndexed:
      // The table holds 256 values for each of three planes one after the other, 768 bytes in all.
      // Entry i takes byte i of each plane.
      if (f.colourDataSize < 768) return Fail(kErrCorrupt, "PSD colour table cut off");
      for (int i = 0; i < 256; ++i)
        palette[i] = PaletteEntry{f.colourData[512 + i], f.colourData[256 + i], f.colourData[i], 0};
      *count = 256;
      return true;
    default: return Fail(kErrUnsupported, "PSD colour mode has no palette");
  }
}

// Unpacks one PackBits row of exactly `length` bytes from `size` coded bytes.
bool UnpackBitsRow(const std::uint8_t* src, std::size_t size, std::uint8_t* dst, std::size_t length) {
  std::size_t i = 0, o = 0;
  while (o < length) {
    if (i >= size) return Fail(kErrCorrupt, "PSD row shorter than the picture");
    // A header byte 0..127 starts a literal run of n + 1 bytes, and -1..-127 repeats the next byte
    // 1 - n times. -128 is skipped. For example, FE 07 yields 07 07 07.
    const int n = static_cast<std::int8_t>(src[i++]);
    if (n >= 0) {
      // Output is clipped at `length`, so a run that overshoots the row is cut. The input still
      // advances past the whole literal run.
      const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n) + 1, length - o);
      if (size - i < count) return Fail(kErrCorrupt, "PSD literal run cut off");
      std::memcpy(dst + o, src + i, count);
      i += static_cast<std::size_t>(n) + 1;
      o += count;
    } else if (n != -128) {
      if (i >= size) return Fail(kErrCorrupt, "PSD run cut off");
      const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(1 - n), length - o);
      std::memset(dst + o, src[i++], count);
      o += count;
    }
  }
  return true;
}

// Scales a big-endian sample to 8 bits; 1-bit data never comes here.
inline std::uint8_t SampleAt(const std::uint8_t* row, std::size_t x, int depth) {
  switch (depth) {
    case 8: return row[x];
    // 16-bit samples are rounded: 32768 gives (32768*255 + 32767)/65535 = 128.
    case 16: return static_cast<std::uint8_t>((Be16(row + 2 * x) * 255u + 32767u) / 65535u);
    default: {
      // 32-bit samples are big-endian floats in 0..1; values at or above 1 give 255.
      const std::uint32_t bits = Be32(row + 4 * x);
      float v;
      std::memcpy(&v, &bits, 4);
      if (!(v > 0.0f)) return 0;  // also NaN
      if (v >= 1.0f) return 255;
      return static_cast<std::uint8_t>(std::lround(v * 255.0f));
    }
  }
}

// Applies the sRGB transfer curve to a linear value clamped to 0..1.
inline std::uint8_t SrgbByte(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

// CIE Lab (D50, as the file stores it) to sRGB.
void LabToRgb(unsigned l8, unsigned a8, unsigned b8, std::uint8_t* rgb) {
  // Stored L runs from 0 to 255 for 0..100, and a and b are offset by 128. L = 255 with a = b =
  // 128 comes out near 255, 255, 255.
  const double L = l8 * 100.0 / 255.0, a = static_cast<double>(a8) - 128.0, b = static_cast<double>(b8) - 128.0;
  const double fy = (L + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
  auto finv = [](double t) {
    return t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0);
  };
  // Scales by the D50 white point; the matrix below takes D50 XYZ to linear sRGB.
  const double X = 0.96422 * finv(fx), Y = finv(fy), Z = 0.82521 * finv(fz);
  rgb[0] = SrgbByte(3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z);
  rgb[1] = SrgbByte(-0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z);
  rgb[2] = SrgbByte(0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z);
}

}  // namespace

bool GetPsdDimensions(SourceHandle source, int* width, int* height, int* colorMode) {
  ClearKitError();
  SourceBytes bytes;
  // Only the header's bytes are read, so the sections after it are never loaded.
  if (!ReadRestOfSource(source, &bytes, kHeaderBytes)) return false;
  PsdFile f;
  if (!ParsePsdHeader(bytes.data.data(), bytes.data.size(), &f)) return false;
  // The 32-bit header fields are clamped to INT32_MAX to fit int.
  if (width) *width = static_cast<int>(std::min<std::int64_t>(f.width, INT32_MAX));
  if (height) *height = static_cast<int>(std::min<std::int64_t>(f.height, INT32_MAX));
  if (colorMode) *colorMode = f.mode;
  return true;
}

std::uint8_t* ReadPsd(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette) {
  ClearKitError();
  if (bits != 8 && bits != 24) {
    Fail(kErrBadArgument, "PSD depth must be 8 or 24");
    return nullptr;
  }
  PsdFile f;
  if (!ParsePsdFile(source, &f)) return nullptr;
  const int colourChannels = ColourChannels(f.mode);
  if (colourChannels == 0) {
    Fail(kErrUnsupported, "PSD colour mode not supported");
    return nullptr;
  }
  // Depth 1 is accepted only in bitmap mode, and bitmap mode only at depth 1.
  if ((f.depth == 1) != (f.mode == kPsdBitmap)) {
    Fail(kErrUnsupported, "PSD depth does not fit its mode");
    return nullptr;
  }
  if (f.channels < colourChannels) {
    Fail(kErrCorrupt, "PSD has fewer channels than its mode needs");
    return nullptr;
  }
  // At 8 bits the output is one index or grey level per pixel, which only single-channel modes
  // provide.
  if (bits == 8 && colourChannels != 1) {
    Fail(kErrUnsupported, "colour PSD read at 8 bits");
    return nullptr;
  }
  // Alpha is applied only when the layer count said so, an extra channel exists, and the mode is
  // not bitmap or indexed.
  const bool alpha = f.mergedAlpha && f.mode != kPsdBitmap && f.mode != kPsdIndexed && f.channels > colourChannels;
  const int used = colourChannels + (alpha ? 1 : 0);
  PaletteEntry colours[256];
  int count = 0;
  // The palette serves two purposes: it expands single-channel pixels at 24 bits, and it is
  // returned at 8 bits.
  if (colourChannels == 1 && !PsdPalette(f, &count, colours)) return nullptr;

  const auto& d = f.bytes.data;
  ByteCursor c(d.data(), d.size());
  c.Seek(f.imageStart);
  std::uint16_t compression = 0;
  if (!c.Be16(&compression)) {
    Fail(kErrRead, "PSD image data cut off");
    return nullptr;
  }
  // 0 is raw and 1 is PackBits; the zip methods are refused.
  if (compression > 1) {
    Fail(kErrUnsupported, "PSD compression not supported");
    return nullptr;
  }
  const std::uint64_t w = static_cast<std::uint64_t>(f.width), h = static_cast<std::uint64_t>(f.height);
  if (w > GetKitLimits().maxSide || h > GetKitLimits().maxSide) {
    Fail(kErrTooLarge, "PSD beyond the size limit");
    return nullptr;
  }
  // Bitmap rows are packed 8 pixels a byte, so 10 wide gives 2 bytes. At 16 bits, 10 wide gives 20
  // bytes.
  const std::uint64_t rowBytes = f.depth == 1 ? (w + 7) / 8 : w * static_cast<std::uint64_t>(f.depth / 8);

  // Offsets of each needed (channel, row) in the data, and its coded length.
  // The data must be there before anything is sized by the header's claims.
  const std::uint64_t entry = f.version == 2 ? 4 : 2;
  // Raw data must hold every row of the used channels. PackBits data must hold a length table for
  // every channel, 2 bytes an entry in PSD and 4 in PSB.
  if (compression == 0 ? rowBytes * h * static_cast<std::uint64_t>(used) > c.Remaining()
                       : h * static_cast<std::uint64_t>(f.channels) * entry > c.Remaining()) {
    Fail(kErrRead, compression == 0 ? "PSD image data cut off" : "PSD row length table cut off");
    return nullptr;
  }
  std::vector<std::uint64_t> rowStart, rowLength;
  std::uint64_t imageEnd = 0;
  try {
    // Only the used channels are tracked, channel by channel. The row of channel ch at line y sits
    // at index ch*h + y.
    rowStart.resize(static_cast<std::size_t>(used * h));
    rowLength.resize(static_cast<std::size_t>(used * h));
  } catch (...) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  if (compression == 0) {
    const std::uint64_t base = c.Position();
    for (std::uint64_t i = 0; i < used * h; ++i) {
      rowStart[i] = base + i * rowBytes;
      rowLength[i] = rowBytes;
    }
    // The end is measured over all channels, selections included, so that PositionSourceAfter
    // steps past them.
    imageEnd = std::min<std::uint64_t>(d.size(), base + rowBytes * h * static_cast<std::uint64_t>(f.channels));
  } else {
    const std::uint64_t rows = h * static_cast<std::uint64_t>(f.channels);
    const std::uint8_t* table = c.Here();
    // Coded rows follow the table in the same channel-major order. The offset runs over every
    // channel, so the data of unused channels is stepped over.
    std::uint64_t offset = c.Position() + rows * entry;
    std::uint64_t codedUsed = 0;
    for (std::uint64_t r = 0; r < rows; ++r) {
      const std::uint64_t n = entry == 4 ? Be32(table + r * 4) : Be16(table + r * 2);
      if (r < used * h) {
        rowStart[r] = offset;
        rowLength[r] = n;
        codedUsed += n;
      }
      offset += n;
    }
    if (offset > d.size()) {
      Fail(kErrRead, "PSD image data cut off");
      return nullptr;
    }
    // PackBits turns two bytes into at most 128: refuse a table that cannot fill the picture.
    if (codedUsed * 64 < rowBytes * h * static_cast<std::uint64_t>(used)) {
      Fail(kErrCorrupt, "PSD coded rows shorter than the picture");
      return nullptr;
    }
    imageEnd = offset;
  }

  // The owning pointer frees the picture on every early return below.
  KitBufferPtr pixels = AllocatePicture(w, h, bits);
  if (!pixels) return nullptr;
  std::vector<std::uint8_t> scratch;
  try {
    // Holds one decoded row for each used channel, so each line of output is built from all its
    // channels at once.
    scratch.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(used));
  } catch (...) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  const std::size_t outRow = static_cast<std::size_t>(bits == 24 ? w * 3 : w);
  for (std::uint64_t y = 0; y < h; ++y) {
    // The used channels number at most five: four colour channels plus alpha.
    const std::uint8_t* rows[5];
    for (int ch = 0; ch < used; ++ch) {
      const std::size_t i = static_cast<std::size_t>(ch * h + y);
      std::uint8_t* dst = scratch.data() + static_cast<std::size_t>(ch * rowBytes);
      if (compression == 0) {
        std::memcpy(dst, d.data() + rowStart[i], static_cast<std::size_t>(rowBytes));
      } else if (!UnpackBitsRow(d.data() + rowStart[i], static_cast<std::size_t>(rowLength[i]), dst,
                                static_cast<std::size_t>(rowBytes))) {
        return nullptr;
      }
      rows[ch] = dst;
    }
    std::uint8_t* out = pixels.get() + static_cast<std::size_t>(y) * outRow;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint8_t rgb[3] = {0, 0, 0};
      unsigned index = 0;
      switch (f.mode) {
        // Bits are taken most significant first. A set bit is index 1, which is black.
        case kPsdBitmap: index = (rows[0][x >> 3] >> (7 - (x & 7))) & 1u; break;
        case kPsdIndexed: index = rows[0][x]; break;
        case kPsdGrayscale:
        case kPsdDuotone: index = SampleAt(rows[0], x, f.depth); break;
        case kPsdRgb:
          for (int k = 0; k < 3; ++k) rgb[k] = SampleAt(rows[k], x, f.depth);
          break;
        case kPsdCmyk: {
          // Stored inverted (255 = no ink): naive conversion without a profile.
          const unsigned k = SampleAt(rows[3], x, f.depth);
          // C' × K' / 255 with rounding: no cyan (255) with K' = 128 gives (255*128 + 127)/255 =
          // 128.
          for (int j = 0; j < 3; ++j)
            rgb[j] = static_cast<std::uint8_t>((SampleAt(rows[j], x, f.depth) * k + 127) / 255);
          break;
        }
        // ColourChannels leaves Lab as the only mode reaching this branch.
        default:
          LabToRgb(SampleAt(rows[0], x, f.depth), SampleAt(rows[1], x, f.depth), SampleAt(rows[2], x, f.depth), rgb);
          break;
      }
      if (colourChannels == 1) {
        if (alpha) index = OverWhite(index, SampleAt(rows[1], x, f.depth));  // grey levels only
        // At 8 bits, the index or level is stored as it is, and the palette is handed back below.
        if (bits == 8) {
          out[x] = static_cast<std::uint8_t>(index);
          continue;
        }
        const PaletteEntry& e = colours[index];
        rgb[0] = e.red;
        rgb[1] = e.green;
        rgb[2] = e.blue;
      } else if (alpha) {
        const unsigned a = SampleAt(rows[colourChannels], x, f.depth);
        for (auto& v : rgb) v = OverWhite(v, a);
      }
      out[3 * x] = rgb[0];
      out[3 * x + 1] = rgb[1];
      out[3 * x + 2] = rgb[2];
    }
  }
  // The palette is copied only for 8-bit reads; at 24 bits it has already been applied to the
  // pixels.
  if (bits == 8 && palette)
    for (int i = 0; i < 256; ++i) palette[i] = colours[i];
  // Leaves the source just past the merged image data.
  PositionSourceAfter(source, f.bytes, static_cast<std::size_t>(imageEnd));
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(h);
  return pixels.release();
}

bool GetPsdPalette(SourceHandle source, int* count, PaletteEntry* palette) {
  ClearKitError();
  PsdFile f;
  // The whole file is parsed because the colour table lies after the header.
  if (!ParsePsdFile(source, &f)) return false;
  PaletteEntry colours[256];
  int n = 0;
  if (!PsdPalette(f, &n, colours)) return false;
  if (palette)
    for (int i = 0; i < 256; ++i) palette[i] = colours[i];
  if (count) *count = n;
  return true;
}

}  // namespace kit
