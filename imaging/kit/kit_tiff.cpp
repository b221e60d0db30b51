/*
 * Reads TIFF pictures through libtiff, feeding it a copy of the rest of the source that is held in
 * memory and served by the read, seek and map callbacks below. Open loads the bytes and opens the
 * library with error handlers tied to the open, which keep the last message in the TiffClient.
 * SelectDirectory then picks the page and GetLayout reads the sample layout. ReadTiff picks the
 * path by requested depth: 24 bits through the library's RGBA reader, 8 bits as palette indices or
 * grey levels built from packed rows, and 1 bit as packed rows where a set bit is black. Each
 * public function declares the client before the handle, so the handle is closed before the memory
 * its callbacks use is freed.
 */
#include "imaging/kit/kit_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

namespace kit {
namespace {

// The TIFF stream, held in memory: offsets inside a TIFF point anywhere in the file, and
// the library reads uncompressed strips and tiles straight out of a mapped image (its
// buffered path rejects uncompressed tiles whose read buffer it has rounded up).
struct TiffClient {
  // The whole stream from the source's position at open time to its end.
  std::vector<std::uint8_t> bytes;
  // Read position. It may lie past the end after a seek.
  std::uint64_t pos = 0;
  // The last error text from OnError, or empty if none came. Failures use it as their message when
  // it is set.
  char message[256] = {};
};

// Copies at most `size` bytes from pos and returns fewer at the end. Example: with 10 bytes held,
// pos 8 and size 4, it copies 2 bytes and leaves pos at 10. A non-positive size, or a position at
// or past the end, gives 0.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
  auto* c = static_cast<TiffClient*>(h);
  if (size <= 0 || c->pos >= c->bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), c->bytes.size() - c->pos);
  std::memcpy(buffer, c->bytes.data() + c->pos, static_cast<std::size_t>(n));
  c->pos += n;
  return static_cast<tmsize_t>(n);
}

// The handle is opened read-only, so every write reports failure.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* c = static_cast<TiffClient*>(h);
  std::uint64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = c->pos; break;
    case SEEK_END: base = c->bytes.size(); break;
    default: return static_cast<toff_t>(-1);
  }
  // Offsets are unsigned here; a "negative" one wraps, which the sum below undoes.
  const std::uint64_t target = base + static_cast<std::uint64_t>(offset);
  // Rejects any target above 2^62. This also catches a negative offset that reaches below zero:
  // SEEK_CUR at pos 5 with offset -10 wraps to 2^64 - 5.
  if (target > (1ull << 62)) return static_cast<toff_t>(-1);
  c->pos = target;  // past the end is allowed; reads there return nothing
  return static_cast<toff_t>(target);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<toff_t>(static_cast<TiffClient*>(h)->bytes.size()); }
// Hands the library the held bytes directly instead of a mapping. An empty stream refuses,
// returning 0.
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* c = static_cast<TiffClient*>(h);
  if (c->bytes.empty()) return 0;
  *base = c->bytes.data();
  *size = static_cast<toff_t>(c->bytes.size());
  return 1;
}
// Nothing to release: the memory stays owned by the client.
void UnmapProc(thandle_t, void*, toff_t) {}

// Formats the library's message into a 200-byte buffer, then prefixes the module name into the
// client's 256-byte message. Both writes truncate rather than overflow, and each error overwrites
// the one before.
int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* c = static_cast<TiffClient*>(user);
  char text[200];
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::snprintf(c->message, sizeof c->message, "%s: %s", module ? module : "TIFF", text);
  return 1;  // handled: nothing reaches the process-wide handler
}

// Warnings are dropped; they neither fail a read nor become the message.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Messages from code paths that do not know the open's handlers would otherwise go to
// stderr; the kit never prints.
void SilenceGlobalHandlers() {
  // Runs once per process, even when several threads open pictures.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// Lets TiffPtr close the handle on every return path; a null handle is skipped.
struct TiffCloser {
  void operator()(TIFF* t) const {
    if (t) TIFFClose(t);
  }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Order matters: silence the global handlers, measure what remains after the source's current
// position, check it against the kit's byte limit, allocate, read all of it, and only then open. A
// negative size (position past the size) is a read error; an oversized one is kErrTooLarge. A null
// handle comes back on any failure, with the error already set.
TiffPtr Open(TiffClient* client, SourceHandle source) {
  SilenceGlobalHandlers();
  const std::int64_t start = TellSource(source);
  const std::int64_t size = SourceSize(source) - start;
  if (start < 0 || size < 0 || static_cast<std::uint64_t>(size) > GetKitLimits().maxBytes) {
    Fail(size < 0 ? kErrRead : kErrTooLarge, "TIFF stream out of range");
    return nullptr;
  }
  try {
    client->bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  if (ReadSource(source, client->bytes.data(), client->bytes.size()) != client->bytes.size()) {
    Fail(kErrRead, "cannot read the TIFF stream");
    return nullptr;
  }
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) {
    Fail(kErrNoMemory);
    return nullptr;
  }
  // The library refuses any single allocation larger than the kit's byte limit, so a damaged
  // header cannot request a huge buffer.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(GetKitLimits().maxBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, client);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, client);
  TIFF* tif = TIFFClientOpenExt("picture", "r", client, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) Fail(kErrCorrupt, client->message[0] ? client->message : "not a readable TIFF file");
  return TiffPtr(tif);
}

bool SelectDirectory(TIFF* tif, TiffClient* client, int directory) {
  // Pages outside 0..65535 are refused as "no such page" before the library is asked.
  if (directory < 0 || directory > 65535) return Fail(kErrBadArgument, "no such page");
  // Opening already leaves the first directory current, so page 0 needs no re-read.
  if (directory == 0 && TIFFCurrentDirectory(tif) == 0) return true;
  if (!TIFFSetDirectory(tif, static_cast<tdir_t>(directory)))
    return Fail(kErrBadArgument, client->message[0] ? client->message : "no such page");
  return true;
}

// A non-finite, zero or negative value gives 0. Large values are capped at INT_MAX, and fractions
// are truncated: 299.9 gives 299.
int ToResolution(float value) {
  if (!std::isfinite(value) || value <= 0.0f) return 0;
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

// The defaults stand in for absent tags: 1 bit, 1 sample, min-is-white, contiguous planes.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bitsPerSample = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
};

Layout GetLayout(TIFF* tif) {
  Layout l;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  // Photometric is read without a library default, so a missing tag counts as min-is-white.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = PHOTOMETRIC_MINISWHITE;
  return l;
}

// No TIFF sample format is wider than 64 bits; a wider one (the library takes any 16-bit
// value) is a damaged header, and its product with the sample count would not fit an int.
constexpr std::uint16_t kMaxBitsPerSample = 64;

// Refuses zero samples, zero bits, or more than 64 bits per sample.
bool CheckSampleLayout(const Layout& l) {
  if (l.bitsPerSample == 0 || l.bitsPerSample > kMaxBitsPerSample || l.samples == 0)
    return Fail(kErrCorrupt, "impossible bits per sample");
  return true;
}

// Delivers the packed rows of a one-sample picture in order, from strips or from tiles.
class RowReader {
public:
  RowReader(TIFF* tif, const Layout& l) : m_tif(tif), m_layout(l) {}

  // Works out the packed row size. For strips, the library's scanline must hold at least that many
  // bytes. For tiles, a tile row must be whole bytes, and both one decoded tile and a band of
  // tileLength full-width rows must fit the byte limit. Example: width 100 at 1 bit gives 13 row
  // bytes; 64-wide tiles give 8 bytes per tile row.
  bool Init() {
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(m_layout.width) * m_layout.bitsPerSample + 7) / 8;
    m_rowBytes = static_cast<std::size_t>(rowBytes);
    if (!TIFFIsTiled(m_tif)) {
      if (TIFFScanlineSize64(m_tif) < rowBytes) return Fail(kErrCorrupt, "scanline size mismatch");
      m_line.resize(static_cast<std::size_t>(TIFFScanlineSize64(m_tif)));
      return true;
    }
    TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &m_tileWidth);
    TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &m_tileLength);
    if (m_tileWidth == 0 || m_tileLength == 0 || (static_cast<std::uint64_t>(m_tileWidth) * m_layout.bitsPerSample) % 8)
      return Fail(kErrCorrupt, "bad tile size");
    const std::uint64_t tileBytes = static_cast<std::uint64_t>(TIFFTileSize64(m_tif));
    const std::uint64_t tileRowBytes = static_cast<std::uint64_t>(m_tileWidth) * m_layout.bitsPerSample / 8;
    const std::uint64_t bandBytes = rowBytes * m_tileLength;
    if (tileBytes < tileRowBytes * m_tileLength || tileBytes > GetKitLimits().maxBytes ||
        bandBytes > GetKitLimits().maxBytes)
      return Fail(kErrTooLarge, "tile size out of range");
    m_tile.resize(static_cast<std::size_t>(tileBytes));
    m_band.resize(static_cast<std::size_t>(bandBytes));
    m_tileRowBytes = static_cast<std::size_t>(tileRowBytes);
    return true;
  }

  // Packed bits of row y (rows must be asked for in increasing order).
  const std::uint8_t* Row(std::uint32_t y) {
    if (!TIFFIsTiled(m_tif)) {
      if (TIFFReadScanline(m_tif, m_line.data(), y, 0) < 0) return nullptr;
      return m_line.data();
    }
    // The first row of the tile band holding y. A new band is decoded only when y leaves the
    // current one.
    const std::uint32_t bandTop = y - y % m_tileLength;
    if (!m_bandValid || bandTop != m_bandTop) {
      for (std::uint32_t x = 0; x < m_layout.width; x += m_tileWidth) {
        if (TIFFReadTile(m_tif, m_tile.data(), x, bandTop, 0, 0) < 0) return nullptr;
        // Each tile's rows land at the tile's byte offset, and the last tile is clipped to the
        // row. Example: width 100 at 1 bit with 64-wide tiles puts the second tile at offset 8 and
        // copies min(8, 13 - 8) = 5 bytes per row.
        const std::size_t offset = static_cast<std::size_t>(x) * m_layout.bitsPerSample / 8;
        const std::size_t n = std::min(m_tileRowBytes, m_rowBytes - offset);
        for (std::uint32_t r = 0; r < m_tileLength; ++r)
          std::memcpy(m_band.data() + r * m_rowBytes + offset, m_tile.data() + r * m_tileRowBytes, n);
      }
      m_bandTop = bandTop;
      m_bandValid = true;
    }
    return m_band.data() + static_cast<std::size_t>(y - bandTop) * m_rowBytes;
  }

private:
  TIFF* m_tif;
  Layout m_layout;
  std::size_t m_rowBytes = 0;
  std::vector<std::uint8_t> m_line, m_tile, m_band;
  std::uint32_t m_tileWidth = 0, m_tileLength = 0;
  std::size_t m_tileRowBytes = 0;
  std::uint32_t m_bandTop = 0;
  // Starts false, so band 0 (bandTop 0) is not taken as already loaded.
  bool m_bandValid = false;
};

// Samples are packed first-pixel-in-high-bits. Example: 4 bits, x = 3 takes the low nibble of byte
// 1; 2 bits, x = 5 shifts byte 1 right by 4; 1 bit, x = 10 shifts byte 1 right by 5. Any other
// depth is read as 1 bit.
std::uint8_t Sample(const std::uint8_t* row, std::uint32_t x, int bits) {
  switch (bits) {
    case 8: return row[x];
    case 4: return static_cast<std::uint8_t>((row[x >> 1] >> (x & 1 ? 0 : 4)) & 0x0F);
    case 2: return static_cast<std::uint8_t>((row[x >> 2] >> (6 - 2 * (x & 3))) & 0x03);
    default: return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 0x01);
  }
}

// R, G, B rendering through the library's RGBA reader, composited over white. The result
// is written into a buffer sized for RGBA and packed to RGB in place.
std::uint8_t* ReadRgb(TIFF* tif, TiffClient* client, const Layout& l) {
  // The library's explanation of why it cannot render lands here (up to 1024 bytes) and becomes
  // the error text.
  char why[1024];
  if (!TIFFRGBAImageOK(tif, why)) {
    Fail(kErrUnsupported, why);
    return nullptr;
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(l.width) * l.height;
  std::uint8_t* out = KitAlloc(static_cast<std::size_t>(pixels * 4));
  if (!out) return nullptr;
  if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, reinterpret_cast<std::uint32_t*>(out), ORIENTATION_TOPLEFT,
                                 1)) {
    KitFree(out);
    Fail(kErrCorrupt, client->message[0] ? client->message : "cannot decode the picture");
    return nullptr;
  }
  // Packing RGB in place is possible because write index 3i never passes read index 4i. The last
  // quarter of the buffer goes unused.
  for (std::uint64_t i = 0; i < pixels; ++i) {
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(out)[i];
    // The library's colours are premultiplied by alpha, so over white each channel simply
    // gains what the alpha leaves uncovered.
    const unsigned cover = 255u - TIFFGetA(v);
    // Example: premultiplied red 100 at alpha 128 leaves cover 127, giving 227. Opaque pixels are
    // unchanged.
    const unsigned r = TIFFGetR(v) + cover, g = TIFFGetG(v) + cover, b = TIFFGetB(v) + cover;
    out[3 * i] = static_cast<std::uint8_t>(r > 255 ? 255 : r);
    out[3 * i + 1] = static_cast<std::uint8_t>(g > 255 ? 255 : g);
    out[3 * i + 2] = static_cast<std::uint8_t>(b > 255 ? 255 : b);
  }
  return out;
}

void GreyRamp(PaletteEntry* palette) {
  for (int i = 0; i < 256; ++i) {
    palette[i].red = palette[i].green = palette[i].blue = static_cast<std::uint8_t>(i);
    palette[i].reserved = 0;
  }
}

std::uint8_t* Read8(TIFF* tif, TiffClient* client, const Layout& l, PaletteEntry* palette) {
  const bool oneSample =
      l.samples == 1 && (l.bitsPerSample == 1 || l.bitsPerSample == 2 || l.bitsPerSample == 4 || l.bitsPerSample == 8);
  const bool isPalette = l.photometric == PHOTOMETRIC_PALETTE;
  const bool isGrey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
  PaletteEntry local[256];
  // Writes go to the caller's palette or, without one, to a local scratch table. It is zeroed
  // first, so unused entries read as zero.
  PaletteEntry* pal = palette ? palette : local;
  for (int i = 0; i < 256; ++i) pal[i] = PaletteEntry{};

  if (!oneSample || (!isPalette && !isGrey)) {
    // Any other layout: grey levels of its RGB rendering.
    std::uint8_t* rgb = ReadRgb(tif, client, l);
    if (!rgb) return nullptr;
    const std::uint64_t pixels = static_cast<std::uint64_t>(l.width) * l.height;
    // Converts in place to grey, with weights summing to 1024, so the shift gives a weighted mean:
    // white 255,255,255 stays 255. Writing index i only overwrites bytes already read.
    for (std::uint64_t i = 0; i < pixels; ++i)
      rgb[i] = static_cast<std::uint8_t>((306u * rgb[3 * i] + 601u * rgb[3 * i + 1] + 117u * rgb[3 * i + 2]) >> 10);
    GreyRamp(pal);
    return rgb;
  }

  const int bits = l.bitsPerSample;
  const int levels = 1 << bits;
  if (isPalette) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
      Fail(kErrCorrupt, "palette picture without a colour map");
      return nullptr;
    }
    // Colour maps hold 16-bit values; some writers store 8-bit ones, told apart by having
    // no value above 255.
    bool eightBit = true;
    // Only the first `levels` entries are examined and copied; the rest stay zero.
    for (int i = 0; i < levels; ++i)
      if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
    // 16-bit values keep their high byte: 65535 becomes 255.
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < levels; ++i) {
      pal[i].red = static_cast<std::uint8_t>(r[i] >> shift);
      pal[i].green = static_cast<std::uint8_t>(g[i] >> shift);
      pal[i].blue = static_cast<std::uint8_t>(b[i] >> shift);
    }
  } else {
    GreyRamp(pal);
  }

  std::size_t bytes = 0;
  // Overflow and limit checks on the size come before any tile buffers or the output are
  // allocated.
  if (!CheckedImageBytes(l.width, l.height, 8, &bytes)) return nullptr;
  RowReader rows(tif, l);
  if (!rows.Init()) return nullptr;
  std::uint8_t* out = KitAlloc(bytes);
  if (!out) return nullptr;
  const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
  for (std::uint32_t y = 0; y < l.height; ++y) {
    const std::uint8_t* row = rows.Row(y);
    if (!row) {
      KitFree(out);
      Fail(kErrCorrupt, client->message[0] ? client->message : "cannot decode the picture");
      return nullptr;
    }
    std::uint8_t* dst = out + static_cast<std::size_t>(y) * l.width;
    for (std::uint32_t x = 0; x < l.width; ++x) {
      const unsigned v = Sample(row, x, bits);
      if (isPalette) {
        dst[x] = static_cast<std::uint8_t>(v);
      } else {
        // Stretches the levels to 0..255: at 4 bits, 7 becomes 7 * 255 / 15 = 119, and
        // min-is-white turns that into 136.
        const unsigned grey = v * 255u / static_cast<unsigned>(levels - 1);
        dst[x] = static_cast<std::uint8_t>(invert ? 255u - grey : grey);
      }
    }
  }
  return out;
}

// Output is packed rows of (width + 7) / 8 bytes, high bit first: width 10 gives 2 bytes per row.
std::uint8_t* Read1(TIFF* tif, TiffClient* client, const Layout& l, PaletteEntry* palette) {
  if (l.samples != 1 || l.bitsPerSample != 1) {
    Fail(kErrUnsupported, "not a 1-bit picture");
    return nullptr;
  }
  // Bit 1 must mean black. Min-is-black data say the opposite; a two-entry colour map
  // says it when its entry 0 is the darker one.
  bool invert = l.photometric == PHOTOMETRIC_MINISBLACK;
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
      // Luminance uses the same weights as the 8-bit path, in 64-bit arithmetic. A palette picture
      // without a readable colour map is left uninverted.
      const auto lum = [&](int i) { return 306ull * r[i] + 601ull * g[i] + 117ull * b[i]; };
      invert = lum(0) < lum(1);
    }
  }
  std::size_t bytes = 0;
  if (!CheckedImageBytes(l.width, l.height, 1, &bytes)) return nullptr;
  RowReader rows(tif, l);
  if (!rows.Init()) return nullptr;
  std::uint8_t* out = KitAlloc(bytes);
  if (!out) return nullptr;
  const std::size_t rowBytes = (static_cast<std::size_t>(l.width) + 7) / 8;
  for (std::uint32_t y = 0; y < l.height; ++y) {
    const std::uint8_t* row = rows.Row(y);
    if (!row) {
      KitFree(out);
      Fail(kErrCorrupt, client->message[0] ? client->message : "cannot decode the picture");
      return nullptr;
    }
    std::uint8_t* dst = out + y * rowBytes;
    if (invert)
      for (std::size_t i = 0; i < rowBytes; ++i) dst[i] = static_cast<std::uint8_t>(~row[i]);
    else
      std::memcpy(dst, row, rowBytes);
  }
  if (palette) {
    // Entry 0 is white and every other entry zero, so a set bit (index 1) shows black.
    for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{};
    palette[0].red = palette[0].green = palette[0].blue = 255;
  }
  return out;
}

}  // namespace

// Every output pointer may be null. A missing resolution tag gives 0; the unit falls back to the
// library's default.
bool GetTiffDimensions(SourceHandle source, int directory, unsigned* width, unsigned* height, int* bitsPerPixel,
                       ResolutionRecord* resolution) {
  ClearKitError();
  if (!source) return Fail(kErrBadArgument, "no source");
  TiffClient client;
  TiffPtr tif = Open(&client, source);
  if (!tif) return false;
  if (!SelectDirectory(tif.get(), &client, directory)) return false;
  const Layout l = GetLayout(tif.get());
  if (!CheckSampleLayout(l)) return false;
  if (width) *width = l.width;
  if (height) *height = l.height;
  // At most 64 x 65535: within an int.
  if (bitsPerPixel) *bitsPerPixel = static_cast<int>(static_cast<std::int64_t>(l.bitsPerSample) * l.samples);
  if (resolution) {
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    resolution->x = TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &x) ? ToResolution(x) : 0;
    resolution->y = TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &y) ? ToResolution(y) : 0;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    resolution->unit = unit;
  }
  return true;
}

// Width and height must be given, while the palette is optional. Both sizes are checked for the
// requested depth before any decoding. Out-of-memory from buffer growth inside the readers is
// turned into kErrNoMemory.
std::uint8_t* ReadTiff(SourceHandle source, unsigned* width, unsigned* height, int bits, PaletteEntry* palette,
                       int page) {
  ClearKitError();
  if (!source || !width || !height || (bits != 24 && bits != 8 && bits != 1)) {
    Fail(kErrBadArgument, "bad arguments");
    return nullptr;
  }
  TiffClient client;
  TiffPtr tif = Open(&client, source);
  if (!tif) return nullptr;
  if (!SelectDirectory(tif.get(), &client, page)) return nullptr;
  const Layout l = GetLayout(tif.get());
  if (!CheckSampleLayout(l) || !CheckedImageBytes(l.width, l.height, bits, nullptr)) return nullptr;
  std::uint8_t* out = nullptr;
  try {
    if (bits == 24)
      out = ReadRgb(tif.get(), &client, l);
    else if (bits == 8)
      out = Read8(tif.get(), &client, l, palette);
    else
      out = Read1(tif.get(), &client, l, palette);
  } catch (const std::bad_alloc&) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  if (!out) return nullptr;
  *width = l.width;
  *height = l.height;
  // A successful read returns with the error code cleared.
  ClearKitError();
  return out;
}

}  // namespace kit
