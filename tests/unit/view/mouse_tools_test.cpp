// The view's mouse tools without a window: what a click, a Ctrl+click, a right click and a
// crop drag do at each step.
#include <gtest/gtest.h>

#include <array>

#include "document/KorvalisDoc.h"
#include "view/GlassPalette.h"
#include "view/MouseTools.h"
#include "view/ViewCore.h"
#include "view/ViewGeometry.h"

namespace view {
namespace {

class Palette final : public IGlassPalette {
public:
  Palette() {
    for (int i = 0; i < kPaletteEntries; ++i) {
      entries[i].m_color = kit::MakeColorRef(static_cast<std::uint8_t>(20 * i), 100, 200);
      entries[i].LoadTexture();
    }
  }
  int GetCurrentIndex() const override { return current; }
  const CGlass& GetCurrentGlass() const override { return entries[current]; }
  CGlass& GetCurrentGlass() override { return entries[current]; }
  const CGlass& GetEntry(int i) const override { return entries[i]; }
  void SetEntry(int i, const CGlass& g) override {
    entries[i] = g;
    ++sets;
  }
  void SelectEntry(int i) override {
    current = i;
    ++selects;
  }
  std::array<CGlass, kPaletteEntries> entries;
  int current = 0;
  int sets = 0;
  int selects = 0;
};

// A 200 x 100 pattern of two pieces split by a line at x = 100, shown 1:1 in a view of the
// same size, so client points are picture points.
class MouseToolsTest : public testing::Test {
protected:
  void SetUp() override {
    g_nextPieceId = 0;
    CRasterImage& w = doc.m_work;
    ASSERT_EQ(w.Create(200, 100, 24), 0);
    for (unsigned y = 0; y < 100; ++y)
      for (unsigned x = 0; x < 200; ++x) {
        const bool line = x == 0 || y == 0 || x == 199 || y == 99 || x == 100;
        w.SetPixel(line ? 0x000000 : 0xFFFFFF, x, y);
      }
    ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
    doc.BuildPieceMap();
    doc.m_step = kStepSizeColor;
    core.SetDocument(&doc);
    core.OnSize({200, 100});
    core.SetZoom(1.0f);
    core.Compose();
    ASSERT_EQ(core.m_destRect.left, 0);
    ASSERT_EQ(core.m_destRect.right, 200);
    tools.SetPalette(&palette);
    tools.SetMeasureChanged([this] { ++measured; });
  }
  void TearDown() override { g_nextPieceId = 0; }

  CKorvalisDoc doc;
  ViewCore core;
  MouseTools tools{core};
  Palette palette;
  int measured = 0;
};

TEST_F(MouseToolsTest, AClickColoursThePieceAndCanBeUndone) {
  core.SetShowColors(false);
  EXPECT_FALSE(tools.OnLeftDown({50, 50}, false));  // colouring holds no capture
  const int id = doc.PieceIdAtPoint(50, 50);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(doc.m_pieces.at(id).glass == palette.entries[0]);
  EXPECT_EQ(doc.m_colorUndo.size(), 1u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(core.GetShowColors());

  palette.current = 3;
  tools.OnLeftDown({60, 40}, false);  // the same piece again, in another glass (a new id)
  EXPECT_TRUE(doc.m_pieces.at(doc.PieceIdAtPoint(50, 50)).glass == palette.entries[3]);
  ASSERT_EQ(doc.m_colorUndo.size(), 2u);
  doc.OnEditUndo();
  EXPECT_TRUE(doc.m_pieces.at(doc.PieceIdAtPoint(50, 50)).glass == palette.entries[0]);
}

TEST_F(MouseToolsTest, ALineOrTheMarginColoursNothingButShowsColors) {
  core.SetShowColors(false);
  tools.OnLeftDown({100, 50}, false);  // on the line
  EXPECT_TRUE(doc.m_colorUndo.empty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(core.GetShowColors());
  core.SetShowColors(false);
  tools.OnLeftDown({250, 50}, false);  // outside the picture: ignored altogether
  EXPECT_FALSE(core.GetShowColors());
  EXPECT_TRUE(doc.m_colorUndo.empty());
}

TEST_F(MouseToolsTest, CtrlClicksMoveTheMeasuringLineOnAndNeverFill) {
  tools.OnLeftDown({10, 10}, true);
  tools.OnLeftDown({90, 10}, true);
  EXPECT_EQ(doc.m_measureX1, 10);
  EXPECT_EQ(doc.m_measureX2, 90);
  tools.OnLeftDown({90, 80}, true);
  EXPECT_EQ(doc.m_measureX1, 90);
  EXPECT_EQ(doc.m_measureY1, 10);
  EXPECT_EQ(doc.m_measureY2, 80);
  EXPECT_EQ(measured, 3);
  EXPECT_TRUE(doc.m_colorUndo.empty());
  EXPECT_TRUE(doc.m_pieces.empty());
}

TEST_F(MouseToolsTest, RightClickPicksAKnownPiecesGlassAndInventsNone) {
  palette.current = 5;
  tools.OnLeftDown({150, 50}, false);  // colour the right piece with entry 5
  palette.current = 2;
  EXPECT_TRUE(tools.OnRightDown({150, 50}));
  EXPECT_TRUE(palette.entries[2] == palette.entries[5]);
  EXPECT_EQ(palette.selects, 1);
  // Beside the picture the nearest edge pixel picks (here the right border line: nothing).
  EXPECT_TRUE(tools.OnRightDown({300, 50}));
  // The left piece was never coloured: its map id has no record, and none is made.
  const size_t pieces = doc.m_pieces.size();
  tools.OnRightDown({50, 50});
  EXPECT_EQ(doc.m_pieces.size(), pieces);
  EXPECT_EQ(palette.sets, 1);
}

TEST_F(MouseToolsTest, StepsOneAndThreeIgnoreTheButtons) {
  for (int step : {kStepStraighten, kStepBlackWhite}) {
    doc.m_step = step;
    EXPECT_FALSE(tools.OnLeftDown({50, 50}, false));
    EXPECT_FALSE(tools.OnRightDown({50, 50}));
    EXPECT_TRUE(doc.m_colorUndo.empty());
    EXPECT_FALSE(doc.IsModified());
  }
}

TEST_F(MouseToolsTest, CropDragMovesTheGrabbedHandleInsideThePicture) {
  doc.m_step = kStepCrop;
  doc.m_crop = {20, 20, 180, 80};
  doc.ConstrainCrop();
  core.Compose();
  const kit::KitRect before = doc.m_crop;
  EXPECT_TRUE(tools.OnLeftDown({before.left, before.top}, false));  // captures
  ASSERT_EQ(tools.DragMode(), kCropTopLeft);
  EXPECT_TRUE(tools.OnDrag({40, 30}));
  EXPECT_EQ(doc.m_crop.left, 40);
  EXPECT_EQ(doc.m_crop.top, 30);
  EXPECT_EQ(doc.m_crop.right, before.right);
  // Past the picture's edge the handle stops at its first pixel.
  tools.OnDrag({-50, -50});
  EXPECT_EQ(doc.m_crop.left, 0);
  EXPECT_EQ(doc.m_crop.top, 0);
  EXPECT_FALSE(doc.IsModified());

  // A press inside the box away from its edges captures too, but drags nothing.
  EXPECT_TRUE(tools.OnLeftDown({100, 50}, false));
  EXPECT_EQ(tools.DragMode(), kCropNone);
  const kit::KitRect held = doc.m_crop;
  EXPECT_FALSE(tools.OnDrag({120, 60}));
  EXPECT_EQ(doc.m_crop.left, held.left);
  EXPECT_EQ(doc.m_crop.right, held.right);
}

TEST(DragCropRect, EachHandleMovesItsOwnSides) {
  const kit::KitRect c{10, 20, 30, 40};
  const kit::KitPoint p{5, 7};
  struct Case {
    int mode;
    kit::KitRect expected;
  } cases[] = {
      {kCropNone, {10, 20, 30, 40}},      {kCropTopLeft, {5, 7, 30, 40}},    {kCropTopRight, {10, 7, 5, 40}},
      {kCropBottomRight, {10, 20, 5, 7}}, {kCropBottomLeft, {5, 20, 30, 7}}, {kCropTop, {10, 7, 30, 40}},
      {kCropRight, {10, 20, 5, 40}},      {kCropBottom, {10, 20, 30, 7}},    {kCropLeft, {5, 20, 30, 40}},
  };
  for (const Case& k : cases) {
    const kit::KitRect r = DragCropRect(c, k.mode, p);
    EXPECT_EQ(r.left, k.expected.left) << k.mode;
    EXPECT_EQ(r.top, k.expected.top) << k.mode;
    EXPECT_EQ(r.right, k.expected.right) << k.mode;
    EXPECT_EQ(r.bottom, k.expected.bottom) << k.mode;
  }
}

}  // namespace
}  // namespace view
