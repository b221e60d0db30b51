/*
 * Drives CKorvalisDoc::SetNewImage through the DocEnv test harness and checks what a taken picture
 * leaves behind: the resolution in m_dpi, the pixel size of m_work and the printed size in inches,
 * plus the step reset, window notices and low-detail message. Refusals, whether of an empty
 * picture or of one whose scaled copy cannot be allocated, must leave the open pattern, its step
 * and the event log untouched. The last two tests pass the document's own m_work back in, so
 * source and destination are the same image.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "doc_test_support.h"
#include "imaging/kit/kit_buffer.h"

namespace {

// One row of the resolution table: the picture's size and resolution going in, and the m_dpi,
// working size and printed inches expected out; width and height are zero where a test checks the
// size itself.
struct PictureCase {
  unsigned w, h;
  std::uint32_t xRes;
  int unit;
  unsigned dpi;  // expected m_dpi
  unsigned takenW, takenH;
  float width, height;  // expected printed size, inches
};

// Both axes get the same resolution, so each case has square pixels; an ASSERT failing here only
// returns from this helper, so callers still run their own checks afterwards.
void Take(DocEnv& e, const PictureCase& c) {
  CRasterImage pic;
  MakePicture(pic, c.w, c.h);
  pic.m_xRes = c.xRes;
  pic.m_yRes = c.xRes;
  pic.m_resUnit = c.unit;
  ASSERT_TRUE(e.doc.SetNewImage(pic));
}

TEST(SetNewImage, ResolutionAndInitialPrintedSize) {
  // Printed size is the taken pixel count over m_dpi where m_dpi is nonzero, e.g. 900 / 300 = 3 by
  // 600 / 300 = 2 inches; unit 1 gives 720 / 72 = 10 by 360 / 72 = 5 whatever resolution is
  // stored.
  const PictureCase cases[] = {
      // no resolution unit: 72 per inch
      {720, 360, 300, 1, 72, 720, 360, 10.0f, 5.0f},
      // per centimetre: 118 x 2.5399986... = 299.7, truncated
      {598, 299, 118, 3, 299, 598, 299, 2.0f, 1.0f},
      // per inch
      {900, 600, 300, 2, 300, 900, 600, 3.0f, 2.0f},
      // per inch with resolution 0: the longer side 10 inches, the other by the aspect
      {300, 600, 0, 2, 0, 300, 600, 5.0f, 10.0f},
      {600, 300, 0, 2, 0, 600, 300, 10.0f, 5.0f},
      {500, 500, 0, 2, 0, 500, 500, 10.0f, 10.0f},
      // a single pixel is taken in unscaled
      {1, 1, 0, 1, 72, 1, 1, 1.0f / 72.0f, 1.0f / 72.0f},
      {1, 1, 0, 2, 0, 1, 1, 10.0f, 10.0f},
  };
  for (const PictureCase& c : cases) {
    // The trace names the failing row, since all rows share one set of assertions.
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " res " << c.xRes << " unit " << c.unit);
    // A fresh environment per row keeps one case's state out of the next.
    DocEnv e;
    Take(e, c);
    EXPECT_EQ(e.doc.m_dpi, c.dpi);
    EXPECT_EQ(e.doc.m_work.m_width, c.takenW);
    EXPECT_EQ(e.doc.m_work.m_height, c.takenH);
    EXPECT_FLOAT_EQ(e.doc.m_width, c.width);
    EXPECT_FLOAT_EQ(e.doc.m_height, c.height);
  }
}

TEST(SetNewImage, PictureOverThePixelCapIsScaledWithItsResolution) {
  DocEnv e;
  Take(e, {4000, 3000, 300, 2, 264, 3514, 2635, 0, 0});
  EXPECT_EQ(e.doc.m_dpi, 264u);
  EXPECT_EQ(e.doc.m_work.m_width, 3514u);
  EXPECT_EQ(e.doc.m_work.m_height, 2635u);
  EXPECT_NEAR(e.doc.m_width, 13.31f, 0.005f);
  EXPECT_NEAR(e.doc.m_height, 9.98f, 0.005f);
  EXPECT_EQ(e.doc.m_work.m_bits, 24);
}

TEST(SetNewImage, PictureJustOverTheCapKeepsItsSizeAndResolution) {
  DocEnv e;
  Take(e, {3043, 3043, 300, 2, 300, 3043, 3043, 0, 0});
  EXPECT_EQ(e.doc.m_dpi, 300u);
  EXPECT_EQ(e.doc.m_work.m_width, 3043u);
  EXPECT_EQ(e.doc.m_work.m_height, 3043u);
}

TEST(SetNewImage, EmptyPictureIsRefusedAndTheOpenPatternStays) {
  DocEnv e;
  // A first picture is taken and the step moved on, so a refused second call can be seen to reset
  // neither.
  PictureCase first{800, 600, 0, 1, 72, 800, 600, 0, 0};
  Take(e, first);
  e.doc.m_step = kStepSizeColor;
  e.log.clear();
  // A default-constructed CRasterImage has no pixels and is the empty input here.
  CRasterImage empty;
  EXPECT_FALSE(e.doc.SetNewImage(empty));
  EXPECT_EQ(e.doc.m_step, kStepSizeColor);
  EXPECT_EQ(e.doc.m_work.m_width, 800u);
  EXPECT_TRUE(e.log.empty());
}

TEST(SetNewImage, PictureThatCannotBeScaledUnderTheCapIsRefusedAndTheOpenPatternStays) {
  DocEnv e;
  Take(e, {800, 600, 0, 1, 72, 800, 600, 0, 0});
  e.doc.m_step = kStepCrop;
  e.doc.m_dpi = 150;
  e.log.clear();
  CRasterImage big;
  MakePicture(big, 4000, 3000);
  big.m_xRes = 300;
  big.m_resUnit = 2;
  {
    // No buffer the size of the scaled picture can be had.
    kit::KitLimits tight;
    // 1 << 20 is one MiB, far below the roughly 36 MB of a 24-bit 4000 x 3000 picture or the 28 MB
    // of its scaled copy; the limit lives only in this block, so only the refused call runs under
    // it.
    tight.maxBytes = 1 << 20;
    kit::ScopedKitLimits limits(tight);
    EXPECT_FALSE(e.doc.SetNewImage(big));
  }
  EXPECT_EQ(e.doc.m_step, kStepCrop);
  EXPECT_EQ(e.doc.m_work.m_width, 800u);
  // m_dpi was set to 150 by hand; it staying 150 shows the refusal stored no resolution from the
  // big picture.
  EXPECT_EQ(e.doc.m_dpi, 150u);
  EXPECT_TRUE(e.log.empty());
}

TEST(SetNewImage, EightBitPictureIsTakenAsTwentyFourBit) {
  DocEnv e;
  CRasterImage pic;
  MakePicture(pic, 500, 400, 0, 8);
  // A grey ramp, entry i holding red, green and blue all equal to i, fills all 256 palette entries
  // of the 8-bit picture.
  for (int i = 0; i < 256; ++i) {
    pic.m_palette[i].red = pic.m_palette[i].green = pic.m_palette[i].blue = static_cast<std::uint8_t>(i);
  }
  pic.m_paletteCount = 256;
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  EXPECT_EQ(e.doc.m_work.m_bits, 24);
  EXPECT_EQ(e.doc.m_work.GetPixel24(10, 10), 0xFFFFFFu);
}

TEST(SetNewImage, BeginsANewUnsavedPatternAtStepOneAndTellsTheWindowsInOrder) {
  DocEnv e;
  // Step, angle, piece counter and a piece record are moved off their defaults first so each reset
  // below is observable.
  e.doc.m_step = kStepSizeColor;
  e.doc.m_angle = 0.5;
  g_nextPieceId = 40;
  e.doc.m_pieces[3].number = 1;
  CRasterImage pic;
  MakePicture(pic, 600, 500);
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  EXPECT_FALSE(pic.IsValid());  // the pixels moved into the document
  EXPECT_EQ(e.doc.m_step, kStepStraighten);
  EXPECT_EQ(e.doc.m_angle, 0.0);
  EXPECT_EQ(g_nextPieceId, 0);
  EXPECT_TRUE(e.doc.m_pieces.empty());
  EXPECT_EQ(e.doc.GetTitle(), "New");
  EXPECT_TRUE(e.doc.IsUnsavedPattern());
  EXPECT_TRUE(e.doc.IsModified());
  // The caption is set without the modified marker first, and the marked caption comes last, after
  // UpdateAllViews.
  EXPECT_EQ(e.log, (fakes::EventLog{"SetCaption(Korvalis - New)", "SetShowColors(false)", "ShowStep", "SetZoom(0)",
                                    "UpdateAllViews", "SetCaption(Korvalis - New *)"}));
  // One busy call with the depth back at 0 means the busy state was entered once and fully left.
  EXPECT_EQ(e.notifier.BusyCalls(), 1);
  EXPECT_EQ(e.notifier.BusyDepth(), 0);
}

TEST(SetNewImage, UnitComesFromTheProfileAndOnlyOneAndTwoStand) {
  // Each pair is the stored profile value and the expected m_units; -1 means nothing is written,
  // and every value other than 1 and 2, including 0, negatives and a large int, gives 1.
  const int cases[][2] = {{-1, 1} /* absent */, {1, 1}, {2, 2}, {0, 1}, {3, 1}, {-7, 1}, {2000000000, 1}};
  for (const auto& c : cases) {
    DocEnv e;
    if (c[0] != -1) e.profile.WriteInt("", "unit", c[0]);
    // m_units starts at 2, so getting 1 for an absent entry shows the stored value is replaced,
    // not kept.
    e.doc.m_units = 2;
    CRasterImage pic;
    MakePicture(pic, 400, 400);
    ASSERT_TRUE(e.doc.SetNewImage(pic));
    EXPECT_EQ(e.doc.m_units, c[1]) << "stored " << c[0];
  }
}

TEST(SetNewImage, LowDetailNoticeComesAfterTheSwitchToStepOne) {
  struct Case {
    unsigned w, h;
    bool notice;
  };
  // The notice follows the shorter side: 600 x 399 gets it, 600 x 400 does not, and 399 x 2000
  // gets it despite its long side.
  for (const Case& c : {Case{600, 399, true}, Case{600, 400, false}, Case{399, 2000, true}, Case{1, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    DocEnv e;
    int stepAtNotice = -1;
    // The hook runs when the box is shown and records the step at that moment, proving the switch
    // to kStepStraighten came first.
    e.notifier.onShow = [&](const platform::MessageBox&) { stepAtNotice = e.doc.m_step; };
    CRasterImage pic;
    MakePicture(pic, c.w, c.h);
    ASSERT_TRUE(e.doc.SetNewImage(pic));
    ASSERT_EQ(e.notifier.Boxes().size(), c.notice ? 1u : 0u);
    if (!c.notice) continue;
    const platform::MessageBox& box = e.notifier.Boxes()[0];
    EXPECT_EQ(box.caption, "Low-Detail Image");
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_EQ(box.owner, platform::Owner::None);
    EXPECT_EQ(box.text,
              "This image isn't very detailed. (Technically, it's small in terms of pixels.) It may not "
              "enlarge well. If possible, find a higher resolution copy.");
    EXPECT_EQ(stepAtNotice, kStepStraighten);
    EXPECT_EQ(e.log.back(), "Message: " + box.text);
  }
}

TEST(SetNewImage, LowDetailIsJudgedOnThePictureAsScaled) {
  // 40000 x 300 is over the cap; scaled by about 0.88 its short side drops below 400.
  DocEnv e;
  CRasterImage pic;
  MakePicture(pic, 40000, 300);
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  // A height under 300 shows the picture was scaled before the low-detail check looked at it.
  EXPECT_LT(e.doc.m_work.m_height, 300u);
  EXPECT_EQ(e.notifier.Boxes().size(), 1u);
}

TEST(SetNewImage, RepetitionsAndOtherCarriedSettingsSurviveANewPicture) {
  DocEnv e;
  CRasterImage pic;
  MakePicture(pic, 500, 500);
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  // The carried settings are changed after the first picture so the second SetNewImage has
  // non-default values to keep.
  e.doc.m_repeat = true;
  e.doc.m_repeatAcross = 5;
  e.doc.m_repeatDown = 4;
  e.doc.m_repeatSpacingX = 0.25f;
  e.doc.m_repeatSpacingY = 0.75f;
  e.doc.m_sizeMode = 1;
  e.doc.m_crop = kit::KitRect{10, 10, 90, 90};
  // MakePicture refills pic, which the first call emptied by moving its pixels into the document.
  MakePicture(pic, 700, 700);
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  EXPECT_TRUE(e.doc.m_repeat);
  EXPECT_EQ(e.doc.m_repeatAcross, 5);
  EXPECT_EQ(e.doc.m_repeatDown, 4);
  EXPECT_EQ(e.doc.m_repeatSpacingX, 0.25f);
  EXPECT_EQ(e.doc.m_repeatSpacingY, 0.75f);
  EXPECT_EQ(e.doc.m_sizeMode, 1);
  EXPECT_EQ(e.doc.m_crop, (kit::KitRect{10, 10, 90, 90}));
}

TEST(SetNewImage, WithoutWindowsNothingIsSentAnywhere) {
  // A document with services but no registered window: taking the picture still succeeds and sets
  // the step, and the caption stays empty.
  CKorvalisDoc doc;
  platform::WindowNotices notices;
  platform::DocServices s;
  s.notices = &notices;
  doc.SetServices(s);
  CRasterImage pic;
  MakePicture(pic, 100, 100);
  EXPECT_TRUE(doc.SetNewImage(pic));
  EXPECT_EQ(doc.m_step, kStepStraighten);
  EXPECT_EQ(notices.GetCaption(), "");
}

}  // namespace

namespace {

TEST(SetNewImage, TheDocumentsOwnWorkingImageCanBeTakenInAgain) {
  DocEnv e;
  CRasterImage pic;
  // A solid colour lets the pixel check at (3, 3) tell the retaken image from a blank one.
  MakePicture(pic, 500, 450, kit::MakeColorRef(10, 20, 30));
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  e.doc.m_step = kStepBlackWhite;
  // Source and destination are the same object, so the pixels must survive being moved into the
  // document that already holds them.
  ASSERT_TRUE(e.doc.SetNewImage(e.doc.m_work));
  EXPECT_EQ(e.doc.m_step, kStepStraighten);
  ASSERT_TRUE(e.doc.m_work.IsValid());
  EXPECT_EQ(e.doc.m_work.m_width, 500u);
  EXPECT_EQ(e.doc.m_work.GetPixel24(3, 3), kit::MakeColorRef(10, 20, 30));
}

// A working image grown past the cap (a turn enlarges the canvas) and taken in again when
// no buffer for its scaled copy can be had: the refusal must hand the pixels back.
TEST(SetNewImage, RefusingTheDocumentsOwnWorkingImageKeepsIt) {
  DocEnv e;
  CRasterImage pic;
  MakePicture(pic, 800, 600, kit::MakeColorRef(10, 20, 30));
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  // Writing m_work directly makes it 4000 x 3000 without going through intake, so no scaling has
  // been applied to it.
  MakePicture(e.doc.m_work, 4000, 3000, kit::MakeColorRef(40, 50, 60));
  e.doc.m_step = kStepBlackWhite;
  e.log.clear();
  {
    kit::KitLimits tight;
    tight.maxBytes = 1 << 20;
    kit::ScopedKitLimits limits(tight);
    EXPECT_FALSE(e.doc.SetNewImage(e.doc.m_work));
  }
  EXPECT_EQ(e.doc.m_step, kStepBlackWhite);
  ASSERT_TRUE(e.doc.m_work.IsValid());
  EXPECT_EQ(e.doc.m_work.m_width, 4000u);
  EXPECT_EQ(e.doc.m_work.m_height, 3000u);
  // The bottom-right pixel in the second colour shows the full 4000 x 3000 image came back, not
  // the earlier 800 x 600 one.
  EXPECT_EQ(e.doc.m_work.GetPixel24(3999, 2999), kit::MakeColorRef(40, 50, 60));
  EXPECT_TRUE(e.log.empty());
}

}  // namespace
