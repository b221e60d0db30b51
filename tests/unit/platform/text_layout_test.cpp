#include <gtest/gtest.h>

#include "platform/TextLayout.h"

#include <algorithm>
#include <vector>

namespace {

// Every character is 10 units wide.
int Mono(const std::string& s) { return static_cast<int>(s.size()) * 10; }

std::vector<std::string> Texts(const std::vector<platform::LaidOutLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(TextLayout, WrapsAtWordsAndKeepsLineBreaks) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    int width;
    V lines;
  };
  const Case cases[] = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 70, {"one two", "three"}},
      {"one two three", 69, {"one", "two", "three"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"averyveryverylongword x", 50, {"averyveryverylongword", "x"}},  // a long word overflows alone
      {"ab   cd", 40, {"ab", "cd"}},                                    // spaces at the break vanish
      {"", 100, {""}},
      {"end\n", 100, {"end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(platform::LayoutText(c.text, c.width, 0, Mono)), c.lines) << c.text;
}

TEST(TextLayout, TabsAdvanceToTheNextStop) {
  const auto lines = platform::LayoutText("4-6\t0.25 sq. ft.\tRed", 0, 80, Mono);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].segments.size(), 3u);
  EXPECT_EQ(lines[0].segments[0].x, 0);
  EXPECT_EQ(lines[0].segments[1].x, 80);  // "4-6" ends at 30
  EXPECT_EQ(lines[0].segments[1].text, "0.25 sq. ft.");
  EXPECT_EQ(lines[0].segments[2].x, 240);  // "0.25 sq. ft." ends at 200
  EXPECT_EQ(lines[0].width, 270);
}

// The point size for a pixel height: the same answer as a search over sizes (the way
// wxFont::SetPixelSize searches: halving, doubling, then bisecting between a size that fits and
// one that does not), from the known size's height and a check at the answer.
TEST(TextLayout, PointSizeForHeightMatchesASearchOverSizes) {
  // Character heights measured for a desktop sans at 96 dpi, sizes 1 to 16, and a font whose
  // heights jump at the larger sizes.
  const std::vector<int> sans = {0, 3, 4, 5, 7, 9, 10, 12, 13, 15, 17, 18, 19, 22, 23, 24, 26};
  const std::vector<int> jumpy = {0, 2, 4, 6, 8, 10, 12, 14, 16, 19, 22, 25, 28, 31, 34, 37, 40};
  auto search = [](const std::vector<int>& heights, int start, int pixels) {
    int good = 0, bad = 0, size = start;
    bool goodFound = false, badFound = false;
    while (size > 0) {
      const int h = size < static_cast<int>(heights.size()) ? heights[static_cast<std::size_t>(size)] : 1000;
      if (h <= pixels) {
        good = size;
        goodFound = true;
      } else {
        bad = size;
        badFound = true;
      }
      if (!goodFound) {
        size /= 2;
      } else if (!badFound) {
        size *= 2;
      } else {
        if (bad - good == 1) break;
        size = good + (bad - good) / 2;
      }
    }
    return good;
  };
  for (const std::vector<int>* heights : {&sans, &jumpy}) {
    for (int known : {8, 10, 12}) {
      for (int pixels = 4; pixels <= 24; ++pixels) {
        SCOPED_TRACE(testing::Message() << "known size " << known << ", " << pixels << " px");
        int measured = 0;
        const int size =
            platform::PointSizeForHeight(known, (*heights)[static_cast<std::size_t>(known)], pixels, [&](int p) {
              ++measured;
              return (*heights)[static_cast<std::size_t>(p)];
            });
        EXPECT_EQ(size, std::max(1, search(*heights, known, pixels)));
        EXPECT_LE(measured, heights == &sans ? 3 : 4);
      }
    }
  }
  // No height known (a font that measures nothing): its own size; below every height: 1.
  EXPECT_EQ(platform::PointSizeForHeight(10, 0, 12, [](int) { return 0; }), 10);
  EXPECT_EQ(platform::PointSizeForHeight(10, 17, 1, [](int p) { return p + 2; }), 1);
}

}  // namespace
