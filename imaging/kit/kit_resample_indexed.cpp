// Resampling of 8-bit indexed and 1-bit pictures.
#include <cstring>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_quantize.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/kit/kit_resample_internal.h"

namespace kit {
namespace {

// Owns a colour matcher for the length of one call.
class MatcherHolder {
public:
  explicit MatcherHolder(ColorMatcher* m) : m_matcher(m) {}
  ~MatcherHolder() { DestroyColorMatcher(m_matcher); }
  MatcherHolder(const MatcherHolder&) = delete;
  MatcherHolder& operator=(const MatcherHolder&) = delete;
  ColorMatcher* Get() const { return m_matcher; }

private:
  ColorMatcher* m_matcher;
};

// Zeroes all 256 entries first, so any index at or above count reads as black. At most 256 palette
// entries are copied, even if count is larger.
void PaletteTable(const PaletteEntry* palette, int count, std::uint8_t rgb[256][3]) {
  std::memset(rgb, 0, 256 * 3);
  for (int i = 0; i < count && i < 256; ++i) {
    rgb[i][0] = palette[i].red;
    rgb[i][1] = palette[i].green;
    rgb[i][2] = palette[i].blue;
  }
}

// Pixels are packed most significant bit first. For example, x = 10 reads byte 1 shifted right by
// 7 - 2 = 5.
int Bit(const std::uint8_t* row, std::size_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

}  // namespace

// Each output row expands its two nearest source rows from indices to RGB and blends them
// vertically. ResizeBilinear, given a height of 1, then resamples the blend horizontally. Each
// resulting RGB pixel is mapped back to the nearest palette index.
bool ResizePalette8(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                    unsigned dw, unsigned dh, std::size_t dstRowBytes, int paletteCount, const PaletteEntry* palette) {
  ClearKitError();
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, 8)) return false;
  if (!palette || paletteCount <= 0) return Fail(kErrNoPixels, "no palette");
  std::uint8_t rgb[256][3];
  PaletteTable(palette, paletteCount, rgb);
  // The colours are interpolated at byte precision: expand each needed source row to RGB
  // and reuse the bilinear resampler one output row at a time.
  Scratch<std::uint8_t> rows, out;
  // rows holds the two expanded source rows back to back, 3 * sw bytes each. out holds one RGB
  // output row.
  if (!rows.Allocate(6ull * sw) || !out.Allocate(3ull * dw)) return false;
  MatcherHolder matcher(CreateColorMatcher(palette, paletteCount));
  if (!matcher.Get()) return false;
  for (unsigned y = 0; y < dh; ++y) {
    // Maps the output row centre onto source rows. For example, with sh = 4 and dh = 2, y = 0
    // gives pos = 0.5. That makes ya = 0, yb = 1 and fy = 128.
    double pos = (y + 0.5) * static_cast<double>(sh) / dh - 0.5;
    if (pos < 0) pos = 0;
    // Keeps pos within the source. With sh = 1 it is always 0, so ya = yb = 0.
    if (pos > sh - 1) pos = sh - 1;
    const unsigned ya = static_cast<unsigned>(pos);
    const unsigned yb = ya + 1 < sh ? ya + 1 : ya;
    // fy is the weight of row yb in 1/256 steps. It is rounded, so it can reach 256 when pos lies
    // just below the next row.
    const std::uint32_t fy = static_cast<std::uint32_t>((pos - ya) * 256.0 + 0.5);
    for (int k = 0; k < 2; ++k) {
      const std::uint8_t* s = src + static_cast<std::size_t>(k == 0 ? ya : yb) * srcRowBytes;
      std::uint8_t* r = rows.Get() + static_cast<std::size_t>(k) * 3 * sw;
      for (unsigned x = 0; x < sw; ++x) std::memcpy(r + 3 * x, rgb[s[x]], 3);
    }
    // Two source rows, interpolated vertically by fy, then horizontally by the resampler.
    std::uint8_t* blend = rows.Get();
    const std::uint8_t* lower = rows.Get() + 3ull * sw;
    // The blend is written over the upper row in place. Each element is read before it is
    // overwritten, so this is sound. Adding 128 rounds to nearest.
    for (std::size_t k = 0; k < 3ull * sw; ++k)
      blend[k] = static_cast<std::uint8_t>((blend[k] * (256 - fy) + lower[k] * fy + 128) >> 8);
    if (!ResizeBilinear(blend, sw, 1, 3ull * sw, out.Get(), dw, 1, 3ull * dw, 3)) return false;
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    // Interpolated colours need not be palette colours, so each one is matched back to an index.
    for (unsigned x = 0; x < dw; ++x)
      d[x] =
          static_cast<std::uint8_t>(FindNearestPaletteIndex(matcher.Get(), out[3 * x], out[3 * x + 1], out[3 * x + 2]));
  }
  ClearKitError();
  return true;
}

// The averager supplies exact area means. loadRow expands indices to RGB, and storeRow maps each
// averaged pixel to its nearest palette index. flags is not read.
bool ShrinkPalette8AreaAverage(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes,
                               std::uint8_t* dst, unsigned dw, unsigned dh, std::size_t dstRowBytes,
                               const PaletteEntry* palette, int paletteCount, int /*flags*/) {
  ClearKitError();
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, 8)) return false;
  if (!palette || paletteCount <= 0) return Fail(kErrNoPixels, "no palette");
  std::uint8_t rgb[256][3];
  PaletteTable(palette, paletteCount, rgb);
  Scratch<std::uint8_t> row;
  detail::AreaAverager averager;
  if (!row.Allocate(3ull * sw) || !averager.Init(sw, sh, dw, dh, 3)) return false;
  MatcherHolder matcher(CreateColorMatcher(palette, paletteCount));
  if (!matcher.Get()) return false;
  const bool ok = averager.Run(
      [&](unsigned s) {
        // The single row buffer is reused for every load. This works because Run filters each
        // loaded row before it asks for the next one.
        const std::uint8_t* p = src + s * srcRowBytes;
        for (unsigned x = 0; x < sw; ++x) std::memcpy(&row[3ull * x], rgb[p[x]], 3);
        return static_cast<const std::uint8_t*>(row.Get());
      },
      [&](unsigned y, const std::uint8_t* avg) {
        std::uint8_t* d = dst + y * dstRowBytes;
        for (unsigned x = 0; x < dw; ++x)
          d[x] = static_cast<std::uint8_t>(
              FindNearestPaletteIndex(matcher.Get(), avg[3 * x], avg[3 * x + 1], avg[3 * x + 2]));
      });
  if (ok) ClearKitError();
  return ok;
}

bool Resize1Bit(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                unsigned dw, unsigned dh, std::size_t dstRowBytes) {
  ClearKitError();
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, 1)) return false;
  Scratch<std::uint32_t> xs;
  if (!xs.Allocate(dw)) return false;
  for (unsigned x = 0; x < dw; ++x) xs[x] = static_cast<std::uint32_t>((2ull * x + 1) * sw / (2ull * dw));
  const std::size_t outBytes = (static_cast<std::size_t>(dw) + 7) / 8;
  for (unsigned y = 0; y < dh; ++y) {
    const std::uint8_t* s = src + static_cast<std::size_t>((2ull * y + 1) * sh / (2ull * dh)) * srcRowBytes;
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    // Clearing the whole row first leaves every unset bit at zero, including the padding bits of
    // the last byte.
    std::memset(d, 0, outBytes);
    for (unsigned x = 0; x < dw; ++x)
      if (Bit(s, xs[x])) d[x >> 3] = static_cast<std::uint8_t>(d[x >> 3] | (0x80u >> (x & 7)));
  }
  return true;
}

// Counts set bits with popcount over whole bytes, then over the used high bits of the last partial
// byte. Zeros are derived as width * height - ones. Either output pointer may be null.
bool Count1BitPixels(const std::uint8_t* src, unsigned width, unsigned height, std::size_t rowBytes,
                     std::uint64_t* zeroBits, std::uint64_t* oneBits) {
  ClearKitError();
  if (!src || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (rowBytes < (static_cast<std::size_t>(width) + 7) / 8) return Fail(kErrBadArgument, "row too short");
  std::uint64_t ones = 0;
  const unsigned fullBytes = width / 8, rest = width % 8;
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* row = src + static_cast<std::size_t>(y) * rowBytes;
    for (unsigned i = 0; i < fullBytes; ++i) ones += static_cast<unsigned>(__builtin_popcount(row[i]));
    // For example, width 13 gives rest = 5. The mask is then (0xFF00 >> 5) & 0xFF = 0xF8, which
    // keeps only the five pixel bits.
    if (rest) ones += static_cast<unsigned>(__builtin_popcount(row[fullBytes] & (0xFF00u >> rest) & 0xFF));
  }
  if (oneBits) *oneBits = ones;
  if (zeroBits) *zeroBits = static_cast<std::uint64_t>(width) * height - ones;
  return true;
}

// Bits are expanded to 0 or 255 and area-averaged exactly. An output bit is set when its average
// is at least threshold; with threshold 128, at least about half the covered area must be set.
// flags is not read.
bool Shrink1BitThreshold(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                         unsigned dw, unsigned dh, std::size_t dstRowBytes, int threshold, int /*flags*/) {
  ClearKitError();
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, 1)) return false;
  Scratch<std::uint8_t> row;
  detail::AreaAverager averager;
  if (!row.Allocate(sw) || !averager.Init(sw, sh, dw, dh, 1)) return false;
  const std::size_t outBytes = (static_cast<std::size_t>(dw) + 7) / 8;
  return averager.Run(
      [&](unsigned s) {
        const std::uint8_t* p = src + s * srcRowBytes;
        // Scaling bits to 255 puts the averages on the same 0..255 scale that threshold uses.
        for (unsigned x = 0; x < sw; ++x) row[x] = Bit(p, x) ? 255 : 0;
        return static_cast<const std::uint8_t*>(row.Get());
      },
      [&](unsigned y, const std::uint8_t* avg) {
        std::uint8_t* d = dst + y * dstRowBytes;
        std::memset(d, 0, outBytes);
        for (unsigned x = 0; x < dw; ++x)
          if (avg[x] >= threshold) d[x >> 3] = static_cast<std::uint8_t>(d[x >> 3] | (0x80u >> (x & 7)));
      });
}

}  // namespace kit
