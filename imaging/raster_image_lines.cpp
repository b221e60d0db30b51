// Black-and-white and line operations of CRasterImage: thresholds, the automatic level,
// outline, thinning, thickening, red lines and the all-white test.
//
// All of them work on 24-bit pictures (R, G, B, rows unpadded); grey is (R + G + B) / 3
// truncated. An image without pixels, or of another depth, is left as it is: the callers
// only pass 24-bit pictures, and reading three bytes per pixel of anything else would
// run off the buffer.
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/ink_bits.h"
#include "imaging/kit/kit_analysis.h"
#include "imaging/line_thinning.h"
#include "imaging/pixel_rows.h"
#include "imaging/raster_image.h"
#include "imaging/thicken_uniform.h"

namespace {

bool Is24BitPicture(const CRasterImage& img) {
  return img.IsValid() && img.m_bits == 24 && img.m_width > 0 && img.m_height > 0;
}

std::size_t RowStride(const CRasterImage& img) { return static_cast<std::size_t>(img.m_width) * 3; }

inline unsigned Sum3(const std::uint8_t* p) { return static_cast<unsigned>(p[0]) + p[1] + p[2]; }

}  // namespace

// ---- thresholds ----

namespace {

void ThresholdFixed(CRasterImage& img, int t) {
  // grey > t  <=>  R + G + B >= 3t + 3; a level of 255 or more leaves nothing above it.
  const unsigned whiteFrom = t >= 255 ? 766u : 3u * static_cast<unsigned>(t) + 3u;
  imaging::ThresholdPixels(img.GetBits(), static_cast<std::size_t>(img.m_width) * img.m_height, whiteFrom);
}

// A moving average along a serpentine walk (rows alternate direction; the average carries
// over from row to row). s, sum and mean are single precision and the factor 0.85 double,
// exactly as the levels were tuned: changing either moves pixels.
void ThresholdAdaptive(CRasterImage& img) {
  const std::int64_t w = img.m_width, h = img.m_height;
  if (w * h <= 0) return;
  const float s = static_cast<float>(static_cast<double>(w) * 0.125);
  float sum = s * 127.0f;
  float mean = sum / s;
  const std::size_t stride = RowStride(img);
  std::uint8_t* bits = img.GetBits();
  for (std::int64_t y = 0; y < h; ++y) {
    std::uint8_t* row = bits + static_cast<std::size_t>(y) * stride;
    const bool forward = (y % 2) == 0;
    std::uint8_t* p = forward ? row : row + 3 * (w - 1);
    const std::ptrdiff_t step = forward ? 3 : -3;
    for (std::int64_t x = 0; x < w; ++x, p += step) {
      const int grey = static_cast<int>(Sum3(p) / 3);
      sum = sum - mean + static_cast<float>(grey);
      mean = sum / s;
      const std::uint8_t v = static_cast<double>(grey) < static_cast<double>(mean) * 0.85 ? 0 : 255;
      p[0] = v;
      p[1] = v;
      p[2] = v;
    }
  }
}

}  // namespace

void CRasterImage::Threshold(int t) {
  if (!Is24BitPicture(*this)) return;
  if (t >= 0)
    ThresholdFixed(*this, t);
  else
    ThresholdAdaptive(*this);
}

int CRasterImage::FindAutoThreshold() const {
  std::uint64_t h[256] = {};
  if (Is24BitPicture(*this)) imaging::CountGreyLevels(GetBits(), static_cast<std::size_t>(m_width) * m_height, h);

  int p1 = 0;
  for (int g = 1; g < 256; ++g)
    if (h[g] > h[p1]) p1 = g;
  // Second peak: the local maximum (plateaus count) that is tallest weighted by its squared
  // distance from the first. Counts < 2^40 and distances < 2^8 keep the products exact.
  int p2 = 0;
  auto score = [&](int j) { return h[j] * static_cast<std::uint64_t>((j - p1) * (j - p1)); };
  for (int j = 1; j <= 254; ++j) {
    if (h[j] >= h[j - 1] && h[j] >= h[j + 1] && score(j) > score(p2)) p2 = j;
  }
  int candidate = p1;
  const int lo = p1 < p2 ? p1 : p2, hi = p1 < p2 ? p2 : p1;
  for (int k = lo; k < hi; ++k)
    if (h[k] < h[candidate]) candidate = k;
  return candidate;
}

// ---- outline ----

void CRasterImage::Outline(const CRasterImage& src) {
  if (!Is24BitPicture(src)) return;
  // Into this image's own pixels when they are a separate buffer of the right size (no
  // allocation, so nothing can fail half way); otherwise into a new image moved in at the
  // end, so a failure leaves this image as it was.
  const bool inPlace = &src != this && Is24BitPicture(*this) && m_width == src.m_width && m_height == src.m_height;
  CRasterImage result;
  if (!inPlace && result.Create(src.m_width, src.m_height, 24) != kStatusOk) return;
  CRasterImage& target = inPlace ? *this : result;
  const std::size_t w = src.m_width, h = src.m_height, stride = RowStride(src);
  const std::uint8_t* in = src.GetBits();
  std::uint8_t* out = target.GetBits();
  // black[x] of the three source rows around y (exactly 0 is black), and the mask of
  // pixels to whiten: the ring, and inner pixels whose eight neighbours are all black.
  std::vector<std::uint8_t> flags(3 * w), mask(w);
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* row = out + y * stride;
    if (y == 0 || y == h - 1) {
      std::memset(row, 255, stride);
      continue;
    }
    const std::uint8_t* up = flags.data() + ((y - 1) % 3) * w;
    const std::uint8_t* mid = flags.data() + (y % 3) * w;
    std::uint8_t* dn = flags.data() + ((y + 1) % 3) * w;
    if (y == 1) {
      imaging::BlackFlags(in, w, flags.data());
      imaging::BlackFlags(in + stride, w, flags.data() + w);
    }
    imaging::BlackFlags(in + (y + 1) * stride, w, dn);
    mask[0] = 255;
    for (std::size_t x = 1; x + 1 < w; ++x)
      mask[x] = static_cast<std::uint8_t>(
          255u * (up[x - 1] & up[x] & up[x + 1] & mid[x - 1] & mid[x + 1] & dn[x - 1] & dn[x] & dn[x + 1]));
    mask[w - 1] = 255;
    imaging::OrMask(in + y * stride, mask.data(), w, row);
  }
  if (!inPlace && TakeOver(result) != kStatusOk) return;
  CopyPalette(src);  // the description of a copy of src: depth, palette, resolution, path
}

// ---- find edges ----

void CRasterImage::FindEdges(const CRasterImage& src) {
  if (!Is24BitPicture(src)) return;
  CRasterImage result;
  if (result.CopyFrom(src) != kStatusOk) return;  // this image stays as it was
  // A 5 x 5 high-pass: centre 24, the other 24 weights -1. Its result is not examined:
  // should it fail, the inversion below applies to the plain copy.
  double kernel[25];
  for (double& k : kernel) k = -1.0;
  kernel[12] = 24.0;
  (void)kit::ConvolveImage(src.GetBits(), src.m_width, src.m_height, 3, RowStride(src), result.GetBits(),
                           RowStride(result), kernel, 5, 5, 1.0,
                           kit::kConvolveRed | kit::kConvolveGreen | kit::kConvolveBlue | kit::kConvolveStore);
  std::uint8_t* p = result.GetBits();
  const std::size_t pixels = static_cast<std::size_t>(result.m_width) * result.m_height;
  for (std::size_t k = 0; k < pixels; ++k, p += 3) {
    const std::uint8_t v = static_cast<std::uint8_t>(255 - (p[0] | p[1] | p[2]));
    p[0] = v;
    p[1] = v;
    p[2] = v;
  }
  if (TakeOver(result) != kStatusOk) return;
  CopyPalette(src);
}

// ---- thinning ----

int CRasterImage::ThinLines() {
  if (!Is24BitPicture(*this)) return kStatusOk;
  const std::size_t w = m_width, h = m_height, stride = RowStride(*this);
  imaging::InkBits t;
  if (w > 0x7ffffffd || h > 0x7ffffffd || !t.Allocate(static_cast<int>(h) + 2, static_cast<int>(w) + 2)) {
    std::fprintf(stderr, "Out of storage for line thinning (%zu x %zu).\n", w, h);
    return kStatusNoMemory;
  }
  // Paper is grey above 128, that is R + G + B >= 387.
  std::vector<std::uint8_t> rowBytes(w);
  std::uint8_t* bits = GetBits();
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = bits + y * stride;
    std::uint64_t* dst = t.Row(static_cast<int>(y) + 1);
    for (std::size_t x0 = 0, word = 0; x0 < w; x0 += 64, ++word) {
      const std::uint64_t v = imaging::SumBelowBits(row + 3 * x0, w - x0 < 64 ? w - x0 : 64, 387, rowBytes.data());
      dst[word] |= v << 1;  // picture column x sits at padded column x + 1
      dst[word + 1] |= v >> 63;
    }
  }
  if (!imaging::ThinInkBits(t)) {
    std::fprintf(stderr, "Out of storage for line thinning (%zu x %zu).\n", w, h);
    return kStatusNoMemory;
  }
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint64_t* src = t.Row(static_cast<int>(y) + 1);
    std::uint8_t* row = bits + y * stride;
    for (std::size_t x0 = 0, word = 0; x0 < w; x0 += 64, ++word) {
      const std::size_t n = w - x0 < 64 ? w - x0 : 64;
      const std::uint64_t v = imaging::EastOf(src + word);
      if (v == 0) {
        std::memset(row + 3 * x0, 255, 3 * n);  // most of a thinned page is paper
        continue;
      }
      imaging::UnpackBits(v, n, 0, 255, rowBytes.data());
      imaging::ExpandGrey(rowBytes.data(), n, row + 3 * x0);
    }
  }
  return kStatusOk;
}

// ---- thickening ----

namespace {

// One pass exactly as the points are handled from a stack: collected top to bottom, each
// row right to left, so handled bottom row first, each row left to right; every handled
// point spreads its colour as it is at that moment to its eight neighbours. Only the
// collection flags of the rows not yet reached are kept. Returns true when a pixel changed.
bool ThickenPassLiteral(CRasterImage& img, unsigned darkBelow, std::vector<std::uint8_t>& flagRows) {
  const std::size_t w = img.m_width, h = img.m_height, stride = RowStride(img);
  std::uint8_t* bits = img.GetBits();
  std::uint8_t* cur = flagRows.data();
  std::uint8_t* next = cur + w;
  auto collect = [&](std::size_t y, std::uint8_t* f) {
    const std::uint8_t* row = bits + y * stride;
    for (std::size_t x = 1; x + 1 < w; ++x) f[x] = Sum3(row + 3 * x) < darkBelow;
  };
  bool changed = false;
  collect(h - 2, cur);
  for (std::size_t y = h - 2; y >= 1; --y) {
    if (y >= 2) collect(y - 1, next);  // before this row paints into row y - 1
    std::uint8_t* row = bits + y * stride;
    for (std::size_t x = 1; x + 1 < w; ++x) {
      if (!cur[x]) continue;
      const std::uint8_t c0 = row[3 * x], c1 = row[3 * x + 1], c2 = row[3 * x + 2];
      for (std::ptrdiff_t dy = -1; dy <= 1; ++dy) {
        std::uint8_t* q = row + dy * static_cast<std::ptrdiff_t>(stride) + 3 * (x - 1);
        for (int dx = 0; dx < 3; ++dx, q += 3) {
          if (dy == 0 && dx == 1) continue;
          if (q[0] != c0 || q[1] != c1 || q[2] != c2) {
            changed = true;
            q[0] = c0;
            q[1] = c1;
            q[2] = c2;
          }
        }
      }
    }
    std::swap(cur, next);
    if (y == 1) break;
  }
  return changed;
}

}  // namespace

void CRasterImage::ThickenLines(int n, int t) {
  if (!Is24BitPicture(*this)) return;
  const int passes = n == 1 ? 1 : n / 2;
  if (passes <= 0 || t < 0 || m_width < 3 || m_height < 3) return;  // nothing is ever collected
  // grey <= t  <=>  R + G + B < 3t + 3
  const unsigned darkBelow = t >= 255 ? 766u : 3u * static_cast<unsigned>(t) + 3u;
  if (imaging::ThickenUniform(GetBits(), m_width, m_height, darkBelow, passes)) return;
  std::vector<std::uint8_t> flagRows(2 * static_cast<std::size_t>(m_width), 0);
  for (int pass = 0; pass < passes; ++pass) {
    // A pass that changes nothing leaves the picture as the next one found it.
    if (!ThickenPassLiteral(*this, darkBelow, flagRows)) break;
  }
}

// ---- red lines and the all-white test ----

void CRasterImage::MakeLinesRed() {
  if (!Is24BitPicture(*this)) return;
  std::uint8_t* p = GetBits();
  const std::size_t pixels = static_cast<std::size_t>(m_width) * m_height;
  for (std::size_t k = 0; k < pixels; ++k, p += 3) {
    if (p[0] == 255 && p[1] != 255 && p[2] == 255) continue;
    const std::uint8_t r = p[0];
    p[0] = 255;
    p[1] = r;
    p[2] = r;
  }
}

bool CRasterImage::IsAllWhite() const {
  if (!IsValid() || m_width == 0 || m_height == 0) return true;
  if (m_bits != 24) return false;
  const std::uint8_t* p = GetBits();
  const std::size_t bytes = RowStride(*this) * m_height;
  std::size_t k = 0;
  for (; k + 8 <= bytes; k += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + k, 8);
    if (v != ~std::uint64_t{0}) return false;
  }
  for (; k < bytes; ++k)
    if (p[k] != 255) return false;
  return true;
}
