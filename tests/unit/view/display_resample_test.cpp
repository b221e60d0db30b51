#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/reference_resample.h"
#include "view/display_resample.h"

namespace view {
namespace {

struct Picture {
  int width, height;
  std::vector<std::uint8_t> bits;
  RgbRows Rows() const { return {bits.data(), static_cast<std::ptrdiff_t>(width) * 3, width, height}; }
};

// Smooth gradients plus a few hard edges: both kinds of detail a line pattern has.
Picture MakePicture(int w, int h) {
  Picture p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = &p.bits[(static_cast<std::size_t>(y) * w + x) * 3];
      q[0] = static_cast<std::uint8_t>((x * 37 + y * 11) & 0xFF);
      q[1] = static_cast<std::uint8_t>(((x / 3 + y / 2) % 2) ? 250 : 5);
      q[2] = static_cast<std::uint8_t>(y * 255 / std::max(h - 1, 1));
    }
  return p;
}

std::vector<std::uint8_t> Render(const Picture& src, kit::KitRect from, int dw, int dh, int canvasW, int canvasH, kit::KitRect to) {
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(canvasW) * canvasH * 3, 77);
  DisplayResampler r;
  r.Resample(src.Rows(), from, RgbTarget{canvas.data(), static_cast<std::ptrdiff_t>(canvasW) * 3, canvasW, canvasH}, to);
  (void)dw;
  (void)dh;
  return canvas;
}

int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

TEST(DisplayResample, MatchesTheSlowReferenceOverSizes) {
  struct Case {
    int sw, sh, dw, dh, tolerance;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 0},    {1, 1, 7, 5, 0},     {3, 2, 13, 9, 1},  {17, 11, 68, 44, 1}, {16, 16, 40, 40, 1},
      {9, 7, 4, 3, 2},    {40, 40, 10, 10, 2}, {33, 17, 8, 5, 2}, {101, 57, 99, 55, 2}, {5, 3, 1, 1, 2},
      {12, 12, 12, 12, 0}, {10, 20, 12, 18, 1},  // one side grows: bicubic both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    const Picture src = MakePicture(c.sw, c.sh);
    const std::vector<std::uint8_t> fast = Render(src, {0, 0, c.sw, c.sh}, c.dw, c.dh, c.dw, c.dh, {0, 0, c.dw, c.dh});
    const std::vector<std::uint8_t> slow = testref::SmoothResize(src.bits.data(), c.sw, c.sh, src.width * 3, c.dw, c.dh);
    EXPECT_LE(MaxDifference(fast, slow), c.tolerance);
  }
}

TEST(DisplayResample, FlatAreasKeepTheirExactLevel) {
  for (const auto& [sw, dw] : {std::pair{100, 37}, std::pair{37, 100}, std::pair{64, 16}}) {
    SCOPED_TRACE(testing::Message() << sw << " -> " << dw);
    Picture src{sw, sw, std::vector<std::uint8_t>(static_cast<std::size_t>(sw) * sw * 3)};
    for (std::size_t i = 0; i < src.bits.size(); i += 3) {
      src.bits[i] = 255;
      src.bits[i + 1] = 128;
      src.bits[i + 2] = 1;
    }
    const std::vector<std::uint8_t> out = Render(src, {0, 0, sw, sw}, dw, dw, dw, dw, {0, 0, dw, dw});
    for (std::size_t i = 0; i < out.size(); i += 3) {
      ASSERT_EQ(out[i], 255);
      ASSERT_EQ(out[i + 1], 128);
      ASSERT_EQ(out[i + 2], 1);
    }
  }
}

TEST(DisplayResample, PartOfThePictureEqualsResizingItsCrop) {
  const Picture src = MakePicture(60, 40);
  const kit::KitRect from{13, 7, 43, 27};
  Picture crop{30, 20, {}};
  for (int y = from.top; y < from.bottom; ++y)
    crop.bits.insert(crop.bits.end(), src.bits.begin() + (y * 60 + from.left) * 3, src.bits.begin() + (y * 60 + from.right) * 3);
  for (const auto& [dw, dh] : {std::pair{30, 20}, std::pair{90, 60}, std::pair{11, 7}}) {
    SCOPED_TRACE(testing::Message() << dw << "x" << dh);
    const std::vector<std::uint8_t> part = Render(src, from, dw, dh, dw, dh, {0, 0, dw, dh});
    const std::vector<std::uint8_t> whole = Render(crop, {0, 0, 30, 20}, dw, dh, dw, dh, {0, 0, dw, dh});
    EXPECT_EQ(part, whole);
  }
}

TEST(DisplayResample, OutputOutsideTheTargetIsClippedNotShifted) {
  const Picture src = MakePicture(31, 23);
  for (const auto& [dw, dh] : {std::pair{93, 69}, std::pair{13, 9}}) {
    SCOPED_TRACE(testing::Message() << dw << "x" << dh);
    const std::vector<std::uint8_t> full = Render(src, {0, 0, 31, 23}, dw, dh, dw, dh, {0, 0, dw, dh});
    // The same output placed 5 left and 4 up of a smaller canvas: what shows must be the
    // same pixels, and nothing else is written.
    const int cw = dw - 8, ch = dh - 6;
    const std::vector<std::uint8_t> clipped = Render(src, {0, 0, 31, 23}, dw, dh, cw, ch, {-5, -4, dw - 5, dh - 4});
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        for (int c = 0; c < 3; ++c) {
          const int sx = x + 5, sy = y + 4;
          const std::uint8_t want = (sx < dw && sy < dh) ? full[(static_cast<std::size_t>(sy) * dw + sx) * 3 + c] : 77;
          ASSERT_EQ(clipped[(static_cast<std::size_t>(y) * cw + x) * 3 + c], want) << x << "," << y;
        }
  }
}

TEST(DisplayResample, EmptyOrOutsidePartsDrawNothing) {
  const Picture src = MakePicture(8, 8);
  const std::vector<std::uint8_t> untouched(10 * 10 * 3, 77);
  EXPECT_EQ(Render(src, {0, 0, 0, 0}, 10, 10, 10, 10, {0, 0, 10, 10}), untouched);
  EXPECT_EQ(Render(src, {20, 20, 40, 40}, 10, 10, 10, 10, {0, 0, 10, 10}), untouched);
  EXPECT_EQ(Render(src, {0, 0, 8, 8}, 10, 10, 10, 10, {0, 0, 0, 10}), untouched);
  EXPECT_EQ(Render(src, {0, 0, 8, 8}, 10, 10, 10, 10, {50, 50, 60, 60}), untouched);
  // A part reaching past the picture is cut to it.
  const std::vector<std::uint8_t> cut = Render(src, {-4, -4, 8, 8}, 8, 8, 10, 10, {0, 0, 8, 8});
  const std::vector<std::uint8_t> plain = Render(src, {0, 0, 8, 8}, 8, 8, 10, 10, {0, 0, 8, 8});
  EXPECT_EQ(cut, plain);
}

TEST(AreaTaps, WeightsCoverEachOutputExactly) {
  std::vector<AxisTaps> taps;
  std::vector<std::uint16_t> weights;
  BuildAreaTaps(10, 4, 0, 4, taps, weights);
  ASSERT_EQ(taps.size(), 4u);
  for (const AxisTaps& t : taps) {
    int sum = 0;
    for (int k = 0; k < t.count; ++k) sum += weights[static_cast<std::size_t>(t.weightAt + k)];
    EXPECT_EQ(sum, 256);
    EXPECT_GE(t.first, 0);
    EXPECT_LE(t.first + t.count, 10);
  }
  // 2.5 source pixels each: the first output takes pixels 0, 1 and half of 2.
  EXPECT_EQ(taps[0].first, 0);
  EXPECT_EQ(taps[0].count, 3);
  EXPECT_EQ(taps[1].first, 2);
}

}  // namespace
}  // namespace view
