#include <gtest/gtest.h>

#include "platform/TextLayout.h"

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

}  // namespace
