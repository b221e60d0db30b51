// The resamplers' portable and vector forms against each other and against the literal
// references, over sizes that reach every tail of the vector loops: 1-pixel outputs, odd
// widths, exact halves, 45 %, 150 %, sub-rectangles of a larger picture (row length larger
// than the width) and destinations with padded rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_halve.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_resample.h"
#include "support/reference_image_ops.h"

namespace {

class ScopedKernels {
public:
  explicit ScopedKernels(kit::KitKernels set) { kit::UseKitKernels(set); }
  ~ScopedKernels() { kit::UseKitKernels(kit::KitKernels::Vector); }
};

constexpr kit::KitKernels kForms[] = {kit::KitKernels::Portable, kit::KitKernels::Vector};
const char* Name(kit::KitKernels k) { return k == kit::KitKernels::Portable ? "portable" : "vector"; }

// A source picture of exactly the bytes its rows need, the rows `stride` bytes apart, so a
// read past the last pixel is caught by the sanitizer build. Column `left` of a wider noise
// picture starts each row.
struct Source {
  unsigned w, h;
  std::size_t stride;
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* Bits() const { return bytes.data(); }
};

Source MakeSource(unsigned w, unsigned h, unsigned extraColumns, unsigned seed) {
  Source s{w, h, 3ull * (w + extraColumns), {}};
  s.bytes.resize(s.stride * (h - 1) + 3ull * w);
  for (unsigned y = 0; y < h; ++y)
    for (std::size_t k = 0; k < (y + 1 < h ? s.stride : 3ull * w); ++k)
      s.bytes[y * s.stride + k] = fixtures::Noise(static_cast<unsigned>(k) + seed, y, seed);
  return s;
}

struct Size {
  unsigned sw, sh, dw, dh;
};

// Every case runs on a tight source and on a sub-rectangle (5 spare pixels a row).
const Size kShrinks[] = {
    {2, 2, 1, 1},       {3, 1, 2, 1},      {1, 9, 1, 4},   {9, 1, 1, 1},     {40, 30, 20, 15},  // halves
    {41, 31, 20, 15},   {62, 4, 31, 2},    {66, 6, 33, 3}, {200, 8, 100, 4}, {202, 3, 101, 3},  // tails of the halving
    {100, 60, 45, 27},  {333, 17, 149, 7}, {17, 13, 5, 4}, {64, 64, 63, 1},  {37, 29, 11, 28},
    {100, 100, 25, 25}, {7, 5, 1, 1},      {500, 3, 7, 2}, {1000, 2, 1, 1},  {31, 33, 30, 32},
};
const Size kGrowths[] = {
    {1, 1, 3, 2},     {2, 2, 3, 3},    {4, 4, 7, 9},       {13, 11, 40, 37}, {100, 100, 150, 150},
    {3, 1, 10, 1},    {1, 9, 4, 20},   {333, 17, 1000, 6}, {20, 30, 30, 45}, {50, 60, 50, 60},
    {10, 20, 12, 18}, {64, 3, 128, 6}, {7, 50, 21, 20},    {50, 7, 20, 21},
};

using Resampler = bool (*)(const std::uint8_t*, unsigned, unsigned, std::size_t, std::uint8_t*, unsigned, unsigned,
                           std::size_t, int);

bool Area(const std::uint8_t* s, unsigned sw, unsigned sh, std::size_t srb, std::uint8_t* d, unsigned dw, unsigned dh,
          std::size_t drb, int bpp) {
  return kit::ShrinkAreaAverage(s, sw, sh, srb, d, dw, dh, drb, bpp, 1);
}

// The area average with the source rows handed over one at a time, as a decoder gives them,
// the output rows written on this thread or by three workers.
template <unsigned kWorkers>
bool AreaRows(const std::uint8_t* s, unsigned sw, unsigned sh, std::size_t srb, std::uint8_t* d, unsigned dw,
              unsigned dh, std::size_t drb, int bpp) {
  if (bpp != 3) return false;
  kit::AreaShrinkRows rows;
  if (!rows.Init(sw, sh, d, dw, dh, drb, kWorkers)) return false;
  // The same rows go to a second picture, byte for byte.
  std::vector<std::uint8_t> copy(drb * dh, 0x5A);
  rows.AlsoWriteTo(copy.data());
  // Rows come several at a time where the ring lets them, as the JPEG reader fills them.
  for (unsigned y = 0; y < sh;) {
    EXPECT_FALSE(rows.Finished());
    std::uint8_t* row = rows.NextRow();
    if (!row) return false;
    const unsigned together = rows.RowsTogether();
    EXPECT_GE(together, 1u);
    const unsigned n = std::min({together, sh - y, 1 + y % 5});
    for (unsigned i = 0; i < n; ++i) std::memcpy(row + i * 3ull * sw, s + (y + i) * srb, 3ull * sw);
    for (unsigned i = 0; i < n; ++i) rows.RowDone();
    y += n;
  }
  if (rows.NextRow() != nullptr || !rows.Finished()) return false;
  for (unsigned y = 0; y < dh; ++y)
    EXPECT_EQ(std::memcmp(copy.data() + y * drb, d + y * drb, 3ull * dw), 0) << "copy of row " << y;
  return true;
}

// Runs a resampler into rows padded by 7 bytes holding a marker, checks the padding kept it,
// and returns the pixels only.
std::vector<std::uint8_t> Resample(Resampler fn, const Source& src, const Size& c) {
  const std::size_t rowBytes = 3ull * c.dw + 7;
  std::vector<std::uint8_t> dst(rowBytes * c.dh, 0xA5);
  EXPECT_TRUE(fn(src.Bits(), c.sw, c.sh, src.stride, dst.data(), c.dw, c.dh, rowBytes, 3));
  EXPECT_EQ(kit::GetLastKitError(), 0);
  std::vector<std::uint8_t> pixels;
  for (unsigned y = 0; y < c.dh; ++y) {
    const std::uint8_t* row = dst.data() + y * rowBytes;
    for (std::size_t k = 3ull * c.dw; k < rowBytes; ++k) EXPECT_EQ(row[k], 0xA5) << "row " << y << " padding written";
    pixels.insert(pixels.end(), row, row + 3ull * c.dw);
  }
  return pixels;
}

template <std::size_t N, typename Reference>
void ExpectFormsMatch(Resampler fn, const Size (&cases)[N], Reference reference) {
  for (const Size& c : cases) {
    for (unsigned extra : {0u, 5u}) {
      const Source src = MakeSource(c.sw, c.sh, extra, c.sw * 7 + c.dh);
      std::vector<std::uint8_t> want(3ull * c.dw * c.dh);
      for (unsigned y = 0; y < c.dh; ++y)
        for (unsigned x = 0; x < c.dw; ++x)
          for (int ch = 0; ch < 3; ++ch)
            want[3ull * (y * c.dw + x) + ch] = reference(src.Bits(), c.sw, c.sh, src.stride, 3, c.dw, c.dh, x, y, ch);
      for (kit::KitKernels form : kForms) {
        SCOPED_TRACE(testing::Message() << Name(form) << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh
                                        << " row " << src.stride);
        ScopedKernels kernels(form);
        ASSERT_EQ(Resample(fn, src, c), want);
      }
    }
  }
}

TEST(ResampleKernels, AreaAverageIsTheExactAverageByteForByteInEveryForm) {
  ExpectFormsMatch(Area, kShrinks, reference::AreaAverageByte);
}

TEST(ResampleKernels, AreaAverageOfRowsAsTheyComeIsTheExactAverageByteForByteInEveryForm) {
  ExpectFormsMatch(AreaRows<0>, kShrinks, reference::AreaAverageByte);
  ExpectFormsMatch(AreaRows<3>, kShrinks, reference::AreaAverageByte);
  // Taller than the rows held, so the decoder waits for the workers to free a slot.
  const Size tall[] = {{30, 2000, 29, 1999}, {50, 1000, 23, 417}, {9, 700, 4, 350}};
  ExpectFormsMatch(AreaRows<3>, tall, reference::AreaAverageByte);
}

TEST(ResampleKernels, AreaAverageOfRowsAsTheyComeOnlyShrinks) {
  std::vector<std::uint8_t> dst(3 * 11 * 11);
  kit::AreaShrinkRows rows;
  EXPECT_FALSE(rows.Init(10, 10, dst.data(), 11, 10, 33));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrBadArgument);
  EXPECT_FALSE(rows.Init(10, 10, dst.data(), 10, 11, 30));
  EXPECT_EQ(rows.NextRow(), nullptr);
  EXPECT_FALSE(rows.Finished());
  EXPECT_FALSE(rows.Init(10, 10, dst.data(), 5, 5, 14));   // rows shorter than the width
  EXPECT_TRUE(rows.Init(10, 10, dst.data(), 10, 10, 30));  // equal sides: a copy
}

TEST(ResampleKernels, AreaAverageRoundsExactHalvesUpWhereTheQuotientIsInexact) {
  // Black pictures with one grey pixel whose average for the first output pixel is exactly
  // k + 0.5, while k + 0.5 computed as sum * (1 / total) lands just below it.
  struct Case {
    unsigned sw, sh, dw, dh;
    std::uint8_t grey;
    int want;
  };
  const Case cases[] = {{14, 7, 5, 3, 49, 8}, {14, 7, 3, 3, 147, 14}, {14, 7, 9, 3, 49, 14}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> src(3ull * c.sw * c.sh, 0);
    src[0] = src[1] = src[2] = c.grey;
    for (kit::KitKernels form : kForms) {
      SCOPED_TRACE(testing::Message() << Name(form) << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
      ScopedKernels kernels(form);
      std::vector<std::uint8_t> out(3ull * c.dw * c.dh);
      ASSERT_TRUE(
          kit::ShrinkAreaAverage(src.data(), c.sw, c.sh, 3ull * c.sw, out.data(), c.dw, c.dh, 3ull * c.dw, 3, 1));
      EXPECT_EQ(out[0], c.want);
      EXPECT_EQ(reference::AreaAverageByte(src.data(), c.sw, c.sh, 3ull * c.sw, 3, c.dw, c.dh, 0, 0, 0), c.want);
    }
  }
}

TEST(ResampleKernels, BilinearMatchesItsDefinitionInEveryForm) {
  ExpectFormsMatch(kit::ResizeBilinear, kShrinks, reference::BilinearByte);
  ExpectFormsMatch(kit::ResizeBilinear, kGrowths, reference::BilinearByte);
}

TEST(ResampleKernels, BicubicFormsGiveTheSameBytesAndFollowThe16TapForm) {
  // The separable form may differ from the 16-tap literal by one at exact .5 ties (its sums
  // round differently); the vector form must give the portable form's bytes exactly.
  auto check = [](const Size& c) {
    for (unsigned extra : {0u, 5u}) {
      const Source src = MakeSource(c.sw, c.sh, extra, c.dw * 3 + c.sh);
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " row " << src.stride);
      std::vector<std::uint8_t> portable, vector;
      {
        ScopedKernels kernels(kit::KitKernels::Portable);
        portable = Resample(kit::ResizeBicubic, src, c);
      }
      vector = Resample(kit::ResizeBicubic, src, c);
      ASSERT_EQ(vector, portable);
      for (unsigned y = 0; y < c.dh; ++y)
        for (unsigned x = 0; x < c.dw; ++x)
          for (int ch = 0; ch < 3; ++ch) {
            const double sum = reference::BicubicSum(src.Bits(), c.sw, c.sh, src.stride, 3, c.dw, c.dh, x, y, ch);
            const int want = reference::BicubicByte(sum);
            const int got = vector[3ull * (y * c.dw + x) + ch];
            if (got == want) continue;
            const double v = sum + 0.5;
            ASSERT_TRUE(std::fabs(v - std::round(v)) < 1e-9 && std::abs(got - want) == 1)
                << x << "," << y << " channel " << ch << ": " << got << " vs " << want;
          }
    }
  };
  for (const Size& c : kShrinks) check(c);
  for (const Size& c : kGrowths) check(c);
}

TEST(ResampleKernels, HalvingRowsMatchTheAreaAverageInEveryForm) {
  // Widths around the vector block (8 pixels, finished by the loop when 10 or more remain).
  for (std::size_t n : {1u, 2u, 7u, 9u, 10u, 11u, 17u, 18u, 19u, 33u, 100u}) {
    const Source src = MakeSource(static_cast<unsigned>(2 * n), 2, 0, static_cast<unsigned>(n));
    std::vector<std::uint8_t> want(3 * n);
    for (unsigned x = 0; x < n; ++x)
      for (int ch = 0; ch < 3; ++ch)
        want[3 * x + ch] = reference::AreaAverageByte(src.Bits(), static_cast<unsigned>(2 * n), 2, src.stride, 3,
                                                      static_cast<unsigned>(n), 1, x, 0, ch);
    for (kit::KitKernels form : kForms) {
      SCOPED_TRACE(testing::Message() << Name(form) << " " << n);
      ScopedKernels kernels(form);
      std::vector<std::uint8_t> out(3 * n);
      kit::HalveRgbRow(src.Bits(), src.Bits() + src.stride, n, out.data());
      ASSERT_EQ(out, want);
    }
  }
}

TEST(ResampleKernels, ScanSizedPictureGivesTheSameBytesInBothForms) {
  // One larger case per resampler at the ratios the program uses (intake cap, view, print),
  // so the long vector runs meet every kind of column placement.
  const Source src = MakeSource(1203, 407, 3, 11);
  const Size cases[] = {{1203, 407, 541, 183}, {1203, 407, 601, 203}, {1203, 407, 1804, 610}, {1203, 407, 300, 101}};
  const Resampler shrinks[] = {Area, AreaRows<0>, AreaRows<3>};
  for (Resampler fn :
       {shrinks[0], shrinks[1], shrinks[2], Resampler{kit::ResizeBilinear}, Resampler{kit::ResizeBicubic}}) {
    for (const Size& c : cases) {
      if (std::find(std::begin(shrinks), std::end(shrinks), fn) != std::end(shrinks) && c.dw > c.sw) continue;
      SCOPED_TRACE(testing::Message() << c.dw << "x" << c.dh);
      std::vector<std::uint8_t> portable;
      {
        ScopedKernels kernels(kit::KitKernels::Portable);
        portable = Resample(fn, src, c);
      }
      ASSERT_EQ(Resample(fn, src, c), portable);
    }
  }
}

TEST(ResampleKernels, WorkingBuffersBeyondTheLimitRefuseCleanlyInEveryForm) {
  // The kit's allocation gate lowered step by step: each call either gives the right bytes
  // or fails with a size or memory code, in both forms, and never writes a wrong picture.
  const Source src = MakeSource(90, 60, 0, 3);
  const Size cases[] = {{90, 60, 41, 27}, {90, 60, 45, 30}, {90, 60, 135, 90}};
  const Resampler shrinks[] = {Area, AreaRows<0>, AreaRows<3>};
  for (Resampler fn :
       {shrinks[0], shrinks[1], shrinks[2], Resampler{kit::ResizeBilinear}, Resampler{kit::ResizeBicubic}}) {
    for (const Size& c : cases) {
      if (std::find(std::begin(shrinks), std::end(shrinks), fn) != std::end(shrinks) && c.dw > c.sw) continue;
      std::vector<std::uint8_t> want;
      {
        ScopedKernels kernels(kit::KitKernels::Portable);
        want = Resample(fn, src, c);
      }
      for (kit::KitKernels form : kForms) {
        ScopedKernels kernels(form);
        for (std::uint64_t limit = 16; limit < 8192; limit = limit * 3 / 2) {
          SCOPED_TRACE(testing::Message() << Name(form) << " " << c.dw << "x" << c.dh << " limit " << limit);
          std::vector<std::uint8_t> dst(3ull * c.dw * c.dh);
          bool ok;
          {
            kit::ScopedKitLimits small({1000, limit});
            ok = fn(src.Bits(), c.sw, c.sh, src.stride, dst.data(), c.dw, c.dh, 3ull * c.dw, 3);
          }
          if (ok) {
            ASSERT_EQ(dst, want);
          } else {
            const int code = kit::GetLastKitError();
            ASSERT_TRUE(code == kit::kErrTooLarge || code == kit::kErrNoMemory) << code;
          }
        }
      }
    }
  }
}

}  // namespace
