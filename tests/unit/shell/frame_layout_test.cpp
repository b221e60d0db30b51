#include <gtest/gtest.h>

#include "shell/FrameLayout.h"

namespace {

TEST(FrameLayout, ViewTakesWhatTheStepPanelAndPaletteLeave) {
  struct Case {
    int client, ideal, step, view, viewX, paletteX;
  } cases[] = {
      {1000, 100, 100, 814, 107, 928},  // 100 + 7 + 814 + 7 + 72 = 1000
      {150, 100, 100, 1, 107, 115},     // narrower than the panel and the palette: view 1 wide
      {186, 100, 100, 1, 107, 115},     // exactly one pixel short of a 1-pixel view
      {187, 100, 100, 1, 107, 115},    {188, 100, 100, 2, 107, 116},
      {1000, 0, 1, 913, 8, 928},  // a panel that wants nothing still gets a column
  };
  for (const Case& c : cases) {
    const shell::ColumnLayout l = shell::LayoutColumns(c.client, c.ideal);
    EXPECT_EQ(l.stepWidth, c.step) << c.client << " " << c.ideal;
    EXPECT_EQ(l.viewWidth, c.view) << c.client << " " << c.ideal;
    EXPECT_EQ(l.paletteWidth, 72);
    EXPECT_EQ(l.viewX, c.viewX);
    EXPECT_EQ(l.paletteX, c.paletteX);
  }
}

}  // namespace
