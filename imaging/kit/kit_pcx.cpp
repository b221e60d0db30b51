// PCX: a 128-byte header, then run-length coded scanlines of `planes` x `bytesPerLine`
// bytes each, and for 8-bit pictures an optional 0x0C + 768-byte palette at the end.
#include "imaging/kit/kit_pcx.h"

#include <algorithm>

#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// The fixed header always occupies the first 128 bytes; the coded scanlines start right after it.
constexpr std::size_t kHeaderBytes = 128;
// One 0x0C marker byte plus 256 three-byte entries.
constexpr std::size_t kTrailingPaletteBytes = 769;

struct PcxHeader {
  int version = 0;
  bool rle = true;
  int bitsPerPlane = 0;
  int planes = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::size_t bytesPerLine = 0;
  PaletteEntry headerPalette[16];
};

enum class PcxLayout { Indexed, Planar, Rgb };

// Only the marker and the encoding byte are checked here; the depth and plane count are left to
// LayoutOf. The window is inclusive, so xMin 0 and xMax 639 give a width of 640.
bool ParsePcxHeader(const std::uint8_t* d, std::size_t size, PcxHeader* h) {
  if (size < kHeaderBytes) return Fail(kErrRead, "PCX header cut off");
  if (d[0] != 0x0A) return Fail(kErrUnsupported, "not a PCX file");
  h->version = d[1];
  // Encoding byte 0 means raw bytes, and 1 means run-length coded.
  if (d[2] > 1) return Fail(kErrUnsupported, "unknown PCX encoding");
  h->rle = d[2] == 1;
  h->bitsPerPlane = d[3];
  const int xMin = Le16(d + 4), yMin = Le16(d + 6), xMax = Le16(d + 8), yMax = Le16(d + 10);
  if (xMax < xMin || yMax < yMin) return Fail(kErrCorrupt, "PCX window inverted");
  h->width = xMax - xMin + 1;
  h->height = yMax - yMin + 1;
  for (int i = 0; i < 16; ++i)
    h->headerPalette[i] = PaletteEntry{d[16 + 3 * i + 2], d[16 + 3 * i + 1], d[16 + 3 * i], 0};
  h->planes = d[65];
  h->bytesPerLine = Le16(d + 66);
  return true;
}

// Which of the layouts we read the header describes; false for anything else.
bool LayoutOf(const PcxHeader& h, PcxLayout* layout) {
  // Accepts one plane of 1, 2, 4 or 8 bits; 2 to 4 one-bit planes; or 3 or 4 eight-bit planes.
  if (h.planes == 1 && (h.bitsPerPlane == 1 || h.bitsPerPlane == 2 || h.bitsPerPlane == 4 || h.bitsPerPlane == 8)) {
    *layout = PcxLayout::Indexed;
  } else if (h.bitsPerPlane == 1 && h.planes >= 2 && h.planes <= 4) {
    *layout = PcxLayout::Planar;
  } else if (h.bitsPerPlane == 8 && (h.planes == 3 || h.planes == 4)) {
    *layout = PcxLayout::Rgb;
  } else {
    return Fail(kErrUnsupported, "PCX plane layout not supported");
  }
  // The bytes one plane line must hold, rounded up. For example, 641 pixels at 1 bit need 81
  // bytes.
  const std::uint64_t needed = (static_cast<std::uint64_t>(h.width) * h.bitsPerPlane + 7) / 8;
  if (h.bytesPerLine < needed) return Fail(kErrCorrupt, "PCX line shorter than the picture");
  return true;
}

// The palette of a picture of at most 8 bits per pixel, from the whole file.
int PcxPalette(const PcxHeader& h, const std::vector<std::uint8_t>& d, PaletteEntry* palette) {
  const int bits = h.bitsPerPlane * h.planes;
  int count = 0;
  if (bits == 8) {
    count = 256;
    // A trailing table is used only when the file is long enough and the 0x0C marker sits exactly
    // 769 bytes before the end.
    if (d.size() >= kHeaderBytes + kTrailingPaletteBytes && d[d.size() - kTrailingPaletteBytes] == 0x0C) {
      const std::uint8_t* p = d.data() + d.size() - 768;
      for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
    } else {
      SetGreyRamp(palette);  // no table: the usual reading is a grey picture
    }
  } else if (bits == 1) {
    count = 2;
    palette[0] = PaletteEntry{0, 0, 0, 0};
    palette[1] = PaletteEntry{255, 255, 255, 0};
  } else {
    // 2-bit, 4-bit and EGA-plane pictures take the first 1 << bits entries of the header's table.
    // For example, 3 one-bit planes use 8 entries.
    count = 1 << bits;
    for (int i = 0; i < count; ++i) palette[i] = h.headerPalette[i];
  }
  ZeroPaletteFrom(palette, count);
  return count;
}

// Decodes scanlines one at a time. A run may carry over into the next scanline (some
// writers do that); it is clipped at the end of the picture.
class ScanlineDecoder {
public:
  // Position and any unfinished run persist between Next calls, so lines must be requested in
  // order.
  ScanlineDecoder(const std::uint8_t* data, std::size_t size, bool rle) : m_data(data), m_size(size), m_rle(rle) {}
  bool Next(std::uint8_t* line, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
      // A run left over from the previous line is spent first.
      if (m_runLeft > 0) {
        const std::size_t n = std::min<std::size_t>(m_runLeft, length - i);
        std::fill(line + i, line + i + n, m_runValue);
        i += n;
        m_runLeft -= n;
        continue;
      }
      if (m_pos >= m_size) return Fail(kErrRead, "PCX data cut off");
      const std::uint8_t b = m_data[m_pos++];
      // In RLE mode, a byte with its top two bits set is a run whose count is its low 6 bits (0 to
      // 63). A count of 0 writes nothing. In raw mode, every byte is a literal.
      if (m_rle && (b & 0xC0) == 0xC0) {
        if (m_pos >= m_size) return Fail(kErrRead, "PCX run cut off");
        m_runLeft = b & 0x3F;
        m_runValue = m_data[m_pos++];
      } else {
        line[i++] = b;
      }
    }
    return true;
  }
  // Counted from the start of the coded data, which begins after the header.
  std::size_t Consumed() const { return m_pos; }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  bool m_rle;
  std::size_t m_pos = 0;
  std::size_t m_runLeft = 0;
  std::uint8_t m_runValue = 0;
};

}  // namespace

// Reads only the 128 header bytes and does not check that the layout is one ReadPcx accepts.
bool GetPcxDimensions(SourceHandle source, int* width, int* height, int* bitsPerPixel) {
  ClearKitError();
  SourceBytes bytes;
  if (!ReadRestOfSource(source, &bytes, kHeaderBytes)) return false;
  PcxHeader h;
  if (!ParsePcxHeader(bytes.data.data(), bytes.data.size(), &h)) return false;
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  if (bitsPerPixel) *bitsPerPixel = h.bitsPerPlane * h.planes;
  return true;
}

std::uint8_t* ReadPcx(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette) {
  ClearKitError();
  if (bits != 8 && bits != 24) {
    Fail(kErrBadArgument, "PCX depth must be 8 or 24");
    return nullptr;
  }
  SourceBytes bytes;
  if (!ReadRestOfSource(source, &bytes)) return nullptr;
  const auto& d = bytes.data;
  PcxHeader h;
  PcxLayout layout;
  if (!ParsePcxHeader(d.data(), d.size(), &h) || !LayoutOf(h, &layout)) return nullptr;
  if (bits == 8 && layout == PcxLayout::Rgb) {
    Fail(kErrUnsupported, "true-colour PCX read at 8 bits");
    return nullptr;
  }
  // A run byte pair expands to at most 63 bytes, so the file must hold at least this
  // much coded data; a tiny file claiming a huge picture is refused before allocating.
  const std::uint64_t decoded = static_cast<std::uint64_t>(h.bytesPerLine) * h.planes * h.height;
  if ((h.rle ? decoded / 63 * 2 : decoded) > d.size() - kHeaderBytes) {
    Fail(kErrRead, "PCX data shorter than the picture");
    return nullptr;
  }
  KitBufferPtr pixels =
      AllocatePicture(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), bits);
  if (!pixels) return nullptr;
  PaletteEntry colours[256];
  // True-colour files skip the palette, and colours is never read for them.
  if (layout != PcxLayout::Rgb) PcxPalette(h, d, colours);

  // One scanline holds every plane back to back, each bytesPerLine long, which may be more than
  // the width needs.
  const std::size_t lineBytes = h.bytesPerLine * static_cast<std::size_t>(h.planes);
  std::vector<std::uint8_t> line;
  try {
    line.resize(lineBytes);
  } catch (...) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  // The pixels end where the trailing palette begins (when there is one).
  std::size_t dataEnd = d.size();
  // This is the same test PcxPalette uses, so palette bytes are never decoded as pixels.
  if (h.bitsPerPlane * h.planes == 8 && d.size() >= kHeaderBytes + kTrailingPaletteBytes &&
      d[d.size() - kTrailingPaletteBytes] == 0x0C)
    dataEnd = d.size() - kTrailingPaletteBytes;
  ScanlineDecoder decoder(d.data() + kHeaderBytes, dataEnd - kHeaderBytes, h.rle);
  const std::size_t w = static_cast<std::size_t>(h.width);
  const std::size_t bpl = h.bytesPerLine;
  for (std::int64_t y = 0; y < h.height; ++y) {
    if (!decoder.Next(line.data(), lineBytes)) return nullptr;
    std::uint8_t* out = pixels.get() + static_cast<std::size_t>(y) * w * (bits == 24 ? 3 : 1);
    for (std::size_t x = 0; x < w; ++x) {
      unsigned index = 0;
      // The R, G and B planes are bytesPerLine apart; a fourth plane is decoded but not copied.
      if (layout == PcxLayout::Rgb) {
        out[3 * x] = line[x];
        out[3 * x + 1] = line[bpl + x];
        out[3 * x + 2] = line[2 * bpl + x];
        continue;
      }
      if (layout == PcxLayout::Planar) {
        // Bit x of plane p (most significant bit first) becomes bit p of the index. For example, x
        // = 9 reads byte 1 shifted right by 6.
        for (int p = 0; p < h.planes; ++p) index |= ((line[p * bpl + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
      } else {
        switch (h.bitsPerPlane) {
          case 1: index = (line[x >> 3] >> (7 - (x & 7))) & 1u; break;
          // Four pixels per byte, first pixel in the high bits. For example, x = 5 reads byte 1
          // shifted right by 4.
          case 2: index = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3u; break;
          case 4: index = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u; break;
          default: index = line[x]; break;
        }
      }
      if (bits == 8) {
        out[x] = static_cast<std::uint8_t>(index);
      } else {
        out[3 * x] = colours[index].red;
        out[3 * x + 1] = colours[index].green;
        out[3 * x + 2] = colours[index].blue;
      }
    }
  }
  if (bits == 8 && palette)
    for (int i = 0; i < 256; ++i) palette[i] = colours[i];
  // Without a trailing palette, the source is left just after the coded bytes used. With one, it
  // is left at the end of the file, past the palette.
  PositionSourceAfter(source, bytes, dataEnd == d.size() ? kHeaderBytes + decoder.Consumed() : d.size());
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  return pixels.release();
}

// The whole file is read, because an 8-bit palette sits at its end. True-colour files are refused.
bool GetPcxPalette(SourceHandle source, int* count, PaletteEntry* palette) {
  ClearKitError();
  SourceBytes bytes;
  if (!ReadRestOfSource(source, &bytes)) return false;
  PcxHeader h;
  PcxLayout layout;
  if (!ParsePcxHeader(bytes.data.data(), bytes.data.size(), &h) || !LayoutOf(h, &layout)) return false;
  if (layout == PcxLayout::Rgb) return Fail(kErrUnsupported, "true-colour PCX has no palette");
  PaletteEntry colours[256];
  const int n = PcxPalette(h, bytes.data, colours);
  if (palette)
    for (int i = 0; i < 256; ++i) palette[i] = colours[i];
  if (count) *count = n;
  return true;
}

}  // namespace kit
