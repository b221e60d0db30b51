#include <gtest/gtest.h>

#include <string>

#include "document/ColorNames.h"
#include "imaging/kit/kit_types.h"

namespace {

struct Hls {
  int h, l, s;
};

Hls Split(int packed) { return {packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF}; }

int Rgb(int r, int g, int b) { return static_cast<int>(kit::MakeColorRef(r, g, b)); }

TEST(RgbToHls, KnownColours) {
  struct Case {
    int r, g, b;
    Hls want;
  };
  const Case cases[] = {
      {255, 0, 0, {0, 120, 240}},
      {0, 128, 0, {80, 60, 240}},
      {128, 128, 128, {0, 120, 0}},
      {255, 192, 255, {200, 210, 240}},
      {0, 0, 0, {0, 0, 0}},
      {255, 255, 255, {0, 240, 0}},
      {0, 0, 255, {160, 120, 240}},
      {0, 255, 255, {120, 120, 240}},
      {255, 255, 0, {40, 120, 240}},
      {255, 0, 255, {200, 120, 240}},
      // Negative red hue: (G - B) / d = -1/255 gives -0.16, truncated to 0, not 239.
      {255, 0, 1, {0, 120, 240}},
      // Lightness just below and at 120 switches the saturation divisor.
      {200, 50, 50, {0, 117, 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    const Hls got = Split(RgbToHls(Rgb(c.r, c.g, c.b), 1));
    EXPECT_EQ(got.h, c.want.h);
    EXPECT_EQ(got.l, c.want.l);
    EXPECT_EQ(got.s, c.want.s);
  }
}

TEST(RgbToHls, FlagChoosesByteOrder) {
  // 0x0000FF is blue as 0xRRGGBB and red as a Windows colour value.
  EXPECT_EQ(RgbToHls(0x0000FF, 1), RgbToHls(0xFF0000, 0));
  EXPECT_EQ(Split(RgbToHls(0x0000FF, 0)).h, 160);
  EXPECT_EQ(Split(RgbToHls(0x0000FF, 1)).h, 0);
  // Bits above the three colour bytes play no part.
  EXPECT_EQ(RgbToHls(static_cast<int>(0xFF0000FFu), 1), RgbToHls(0x0000FF, 1));
}

TEST(ColorNameFromRgb, Examples) {
  EXPECT_STREQ(ColorNameFromRgb(Rgb(255, 0, 0), 1), "red");
  EXPECT_STREQ(ColorNameFromRgb(Rgb(0, 128, 0), 1), "dark green");
  EXPECT_STREQ(ColorNameFromRgb(Rgb(128, 128, 128), 1), "gray");
  EXPECT_STREQ(ColorNameFromRgb(Rgb(255, 192, 255), 1), "light pink");
  EXPECT_STREQ(ColorNameFromRgb(0x70F397 /* 0xRRGGBB */, 0), ColorNameFromRgb(Rgb(0x70, 0xF3, 0x97), 1));
}

// Greys are named by lightness alone: boundaries at 40, 80, 160 and 200, and a saturation
// of 40 still counts as grey.
TEST(ColorNameFromRgb, GreyBoundaries) {
  struct Case {
    int grey;
    const char* name;
  };
  // L = floor(2 * grey * 240 / 510): grey 42 -> 39, 43 -> 40, 85 -> 80, 84 -> 79,
  // 170 -> 160, 169 -> 159, 212 -> 199, 213 -> 200.
  const Case cases[] = {{0, "black"},  {42, "black"},       {43, "dark gray"},   {84, "dark gray"}, {85, "gray"},
                        {169, "gray"}, {170, "light gray"}, {212, "light gray"}, {213, "white"},    {255, "white"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grey);
    EXPECT_STREQ(ColorNameFromRgb(Rgb(c.grey, c.grey, c.grey), 1), c.name);
  }
  // (140, 100, 100): L = 112, S = 40 * 240 / 240 = 40 -> still grey.
  EXPECT_EQ(RgbToHls(Rgb(140, 100, 100), 1) & 0xFF, 40);
  EXPECT_STREQ(ColorNameFromRgb(Rgb(140, 100, 100), 1), "gray");
  // (142, 100, 100): S = 42 * 240 / 242 = 41 -> a red.
  EXPECT_EQ(RgbToHls(Rgb(142, 100, 100), 1) & 0xFF, 41);
  EXPECT_STREQ(ColorNameFromRgb(Rgb(142, 100, 100), 1), "red");
}

// Each hue name starts at its table entry; the entry before ends one hue earlier.
TEST(ColorNameFromRgb, HueTableBoundaries) {
  // Hue of a full-saturation colour (r, g, b) with lightness 120: pick green or blue to
  // reach a chosen hue exactly. For red max (255, g, 0): H = 40 * g / 255.
  auto redMax = [](int hue) { return Rgb(255, (hue * 255 + 39) / 40, 0); };
  struct Case {
    int hue;
    const char* name;
  };
  const Case cases[] = {{0, "red"},   {12, "red"},  {13, "orange"}, {22, "orange"},
                        {23, "gold"}, {31, "gold"}, {32, "yellow"}, {39, "yellow"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    const int colour = redMax(c.hue);
    ASSERT_EQ(RgbToHls(colour, 1) >> 16, c.hue);
    EXPECT_STREQ(ColorNameFromRgb(colour, 1), c.name);
  }
  // Higher hues through the green and blue sextants: green max (r, 255, b) gives
  // H = 80 + 40 (b - r) / 255; blue max (r, g, 255) gives H = 160 + 40 (r - g) / 255.
  auto hueColour = [](int hue) {
    if (hue < 80) return Rgb((80 - hue) * 255 / 40, 255, 0);
    if (hue < 120) return Rgb(0, 255, ((hue - 80) * 255 + 39) / 40);
    if (hue < 160) return Rgb(0, (160 - hue) * 255 / 40, 255);
    if (hue < 200) return Rgb(((hue - 160) * 255 + 39) / 40, 0, 255);
    return Rgb(255, 0, ((240 - hue) * 255 + 39) / 40);
  };
  const Case more[] = {{42, "yellow"}, {43, "green"}, {99, "green"},   {100, "aqua"},   {130, "aqua"},
                       {131, "blue"},  {171, "blue"}, {172, "purple"}, {189, "purple"}, {190, "pink"},
                       {219, "pink"},  {220, "red"},  {239, "red"}};
  for (const Case& c : more) {
    SCOPED_TRACE(c.hue);
    const int colour = hueColour(c.hue);
    ASSERT_EQ(RgbToHls(colour, 1) >> 16, c.hue);
    EXPECT_STREQ(ColorNameFromRgb(colour, 1), c.name);
  }
}

// Hue names get "dark " at L <= 80 (the greys switch at L < 80) and "light " at L >= 160.
TEST(ColorNameFromRgb, LightnessPrefixes) {
  // Pure reds (r, 0, 0): L = r * 240 / 510; r = 170 -> 80, 171 -> 80, 172 -> 80, 173 -> 81.
  EXPECT_STREQ(ColorNameFromRgb(Rgb(172, 0, 0), 1), "dark red");
  EXPECT_STREQ(ColorNameFromRgb(Rgb(173, 0, 0), 1), "red");
  // (255, g, g): L = (255 + g) * 240 / 510: g = 84 -> 159, g = 85 -> 160.
  EXPECT_STREQ(ColorNameFromRgb(Rgb(255, 84, 84), 1), "red");
  EXPECT_STREQ(ColorNameFromRgb(Rgb(255, 85, 85), 1), "light red");
}

TEST(ColorNameFromRgb, BufferIsReusedByTheNextCall) {
  const char* first = ColorNameFromRgb(Rgb(0, 128, 0), 1);
  const std::string copy = first;
  const char* second = ColorNameFromRgb(Rgb(255, 192, 255), 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(copy, "dark green");
  EXPECT_STREQ(second, "light pink");
}

}  // namespace
