#include <gtest/gtest.h>

#include "doc_test_support.h"

namespace {

using kit::KitRect;

TEST(AutoCrop, AllWhitePictureGivesTheMinimumBoxInTheCorner) {
  DocEnv e;
  MakePicture(e.doc.m_work, 1000, 800);
  e.doc.AutoCrop();
  // No content: the scans end at (999, 799, 1000, 800); the minimum of 80 pixels widens that
  // to the last 80 columns and rows, kept inside the picture (right and bottom inclusive).
  EXPECT_EQ(e.doc.m_crop, (KitRect{920, 720, 999, 799}));
  EXPECT_EQ(e.notices.Calls(), fakes::EventLog{"UpdateAllViews"});
  EXPECT_EQ(e.notifier.BusyCalls(), 1);
}

TEST(AutoCrop, BoxHugsTheContentAndGreyFrom128CountsAsPaper) {
  DocEnv e;
  MakePicture(e.doc.m_work, 1000, 800);
  PaintBlock(e.doc.m_work, 100, 50, 299, 249, 0x000000);
  // Paper-ish grey outside the block is ignored, a darker grey is content.
  PaintBlock(e.doc.m_work, 900, 700, 950, 750, kit::MakeColorRef(128, 128, 128));
  e.doc.AutoCrop();
  EXPECT_EQ(e.doc.m_crop, (KitRect{100, 50, 299, 249}));

  PaintBlock(e.doc.m_work, 900, 600, 900, 600, kit::MakeColorRef(127, 127, 127));
  PaintBlock(e.doc.m_work, 600, 650, 600, 650, kit::MakeColorRef(127, 127, 127));
  e.doc.AutoCrop();
  EXPECT_EQ(e.doc.m_crop, (KitRect{100, 50, 900, 650}));
}

TEST(ConstrainCrop, SmallBoxGrowsToTheMinimumOnEachSide) {
  struct Case {
    KitRect in;
    KitRect out;
  };
  // 500 x 400: the minimum is 40.
  const Case cases[] = {
      {{200, 200, 203, 203}, {163, 163, 240, 240}},  // 3 + 2 x 37 = 77
      {{203, 203, 200, 200}, {163, 163, 240, 240}},  // given the wrong way round
      {{0, 0, 3, 3}, {0, 0, 40, 40}},                // clamped at the top left
      {{497, 397, 499, 399}, {459, 359, 499, 399}},  // clamped at the bottom right
      {{100, 100, 300, 300}, {100, 100, 300, 300}},  // big enough: unchanged
      {{-50, -60, 600, 500}, {0, 0, 499, 399}},      // larger than the picture
      {{700, 600, 800, 700}, {499, 399, 499, 399}},  // wholly outside: pulled inside
  };
  for (const Case& c : cases) {
    DocEnv e;
    MakePicture(e.doc.m_work, 500, 400);
    e.doc.m_crop = c.in;
    e.doc.ConstrainCrop();
    EXPECT_EQ(e.doc.m_crop, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

TEST(ConstrainCrop, ResultAlwaysCropsInsideThePicture) {
  const KitRect rects[] = {{0, 0, 1000, 800}, {999, 799, 1000, 800}, {990, 10, 1005, 30}, {-5, -5, 2, 2}};
  for (const KitRect& r : rects) {
    DocEnv e;
    MakePicture(e.doc.m_work, 1000, 800);
    e.doc.m_crop = r;
    e.doc.ConstrainCrop();
    const KitRect c = e.doc.m_crop;
    EXPECT_GE(c.left, 0);
    EXPECT_GE(c.top, 0);
    EXPECT_LE(c.right, 999);
    EXPECT_LE(c.bottom, 799);
    CRasterImage copy;
    ASSERT_EQ(copy.CopyFrom(e.doc.m_work), 0);
    ASSERT_EQ(copy.Crop(c), 0);
    EXPECT_EQ(copy.m_width, static_cast<unsigned>(c.right - c.left + 1));
    EXPECT_EQ(copy.m_height, static_cast<unsigned>(c.bottom - c.top + 1));
  }
}

TEST(ConstrainCrop, WithoutAPictureTheRectangleIsEmpty) {
  CKorvalisDoc doc;
  doc.m_crop = KitRect{5, 5, 50, 50};
  doc.ConstrainCrop();
  EXPECT_EQ(doc.m_crop, KitRect{});
  doc.AutoCrop();
  EXPECT_EQ(doc.m_crop, KitRect{});
}

TEST(ConstrainCrop, TinyPictureHasNoMinimum) {
  DocEnv e;
  MakePicture(e.doc.m_work, 5, 3);
  e.doc.m_crop = KitRect{1, 1, 1, 1};
  e.doc.ConstrainCrop();
  EXPECT_EQ(e.doc.m_crop, (KitRect{1, 1, 1, 1}));
}

}  // namespace
