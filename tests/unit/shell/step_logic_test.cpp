/*
 * Checks the straighten step's turn, mirror and flip, and the black-and-white step, against a
 * document wired to fakes. Turns go through shell::TurnStepRadians, which maps a slider position
 * to a signed radian offset, and shell::Turn, which adds that offset to d.m_angle and redraws
 * m_work from the unturned picture kept in m_stepSource. After a turn, Flip negates the angle and
 * later turns start from the kept source as it then stands. The black-and-white tests drive a
 * shell::BlackWhiteStep through its handlers and compare m_work with a threshold, and optionally
 * an outline, of the kept source computed here, while counting conversions, repaints and profile
 * writes.
 */
#include <gtest/gtest.h>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_geometry.h"
#include "shell/BlackWhiteStep.h"
#include "shell/StraightenStep.h"
#include "step_test_support.h"

namespace {

// Radians per degree, so the expected angles below can be written in degrees.
constexpr double kDegree = 0.017453292519943295;

// ---- turn, mirror, flip ----

TEST(TurnStep, FromTheSliderPosition) {
  // For a range of 60 these cases fit an angle of the offset from the centre squared over 30
  // degrees, carrying the offset's sign. For example 45 is 15 past the centre, and 15 * 15 / 30 =
  // 7.5 degrees; 31 is 1 past it, giving 1/30 of a degree.
  const struct {
    int position;
    double radians;
  } cases[] = {
      {30, 0.0},           {0, -30 * kDegree},       {60, 30 * kDegree},
      {45, 7.5 * kDegree}, {31, 1.0 / 30 * kDegree}, {29, -1.0 / 30 * kDegree},
  };
  // The position is streamed so that a failing case names itself.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(shell::TurnStepRadians(c.position, 60), c.radians) << c.position;
  // Opposite positions give exact opposites.
  EXPECT_EQ(shell::TurnStepRadians(36, 60), -shell::TurnStepRadians(24, 60));
  // A slider without a range turns nothing.
  EXPECT_EQ(shell::TurnStepRadians(5, 0), 0.0);
  // A range of 1 counts as having no range, just like 0.
  EXPECT_EQ(shell::TurnStepRadians(5, 1), 0.0);
}

// Each test starts from a 60x40 gradient at the straighten step. original holds its bytes for
// exact before-and-after comparisons.
class StraightenTest : public testing::Test {
protected:
  void SetUp() override {
    MakeGradient(env.doc.m_work, 60, 40);
    env.doc.m_step = kStepStraighten;
    original = Bytes(env.doc.m_work);
  }
  // The picture the unturned source gives at an angle, turned the slow obvious way.
  static std::vector<std::uint8_t> TurnedCopy(const CRasterImage& source, double angle) {
    CRasterImage copy;
    EXPECT_EQ(copy.CopyFrom(source), 0);
    EXPECT_EQ(copy.Rotate(angle, 0xFFFFFF, true), 0);
    return Bytes(copy);
  }
  StepEnv env;
  std::vector<std::uint8_t> original;
};

// Position 30 is the centre, so the offset is 0. Unchanged means no busy cursor, no kept source,
// and untouched bytes.
TEST_F(StraightenTest, ACentredSliderDoesNothingAtAll) {
  EXPECT_EQ(shell::Turn(env.doc, shell::TurnStepRadians(30, 60)), shell::TurnOutcome::Unchanged);
  EXPECT_EQ(env.notifier.BusyCalls(), 0);
  EXPECT_FALSE(env.doc.m_stepSource.IsValid());
  EXPECT_EQ(Bytes(env.doc.m_work), original);
}

// Two turns of 7.5 degrees each. m_work must equal one 15-degree rotation of the unturned picture,
// which shows that every turn redraws from the kept source and never rotates an already rotated
// result. The kept source itself stays equal to the original throughout.
TEST_F(StraightenTest, EveryTurnStartsFromTheUnturnedPicture) {
  CKorvalisDoc& d = env.doc;
  CRasterImage unturned;
  ASSERT_EQ(unturned.CopyFrom(d.m_work), 0);
  ASSERT_EQ(shell::Turn(d, shell::TurnStepRadians(45, 60)), shell::TurnOutcome::Turned);
  EXPECT_EQ(Bytes(d.m_stepSource), original);
  EXPECT_DOUBLE_EQ(d.m_angle, 7.5 * kDegree);
  ASSERT_EQ(shell::Turn(d, shell::TurnStepRadians(45, 60)), shell::TurnOutcome::Turned);
  EXPECT_DOUBLE_EQ(d.m_angle, 15 * kDegree);
  EXPECT_EQ(Bytes(d.m_work), TurnedCopy(unturned, d.m_angle));
  EXPECT_EQ(Bytes(d.m_stepSource), original);
  EXPECT_EQ(env.notifier.BusyDepth(), 0);
}

// Position 36 adds 1.2 degrees and 24 takes exactly that back (the TurnStep test checks that the
// two offsets are exact opposites), so the angle returns to exactly 0.0. At zero the original
// bytes come back and the kept source is freed.
TEST_F(StraightenTest, ATurnAndItsOppositeGiveThePictureBack) {
  CKorvalisDoc& d = env.doc;
  ASSERT_EQ(shell::Turn(d, shell::TurnStepRadians(36, 60)), shell::TurnOutcome::Turned);
  EXPECT_NE(Bytes(d.m_work), original);
  ASSERT_EQ(shell::Turn(d, shell::TurnStepRadians(24, 60)), shell::TurnOutcome::Turned);
  EXPECT_EQ(d.m_angle, 0.0);
  EXPECT_EQ(Bytes(d.m_work), original);
  EXPECT_FALSE(d.m_stepSource.IsValid());
}

// With no turn yet, Mirror and Flip change only m_work and create no kept source. The expected
// picture is built with the kit helpers, using 3 bytes per pixel and the image's row stride.
TEST_F(StraightenTest, MirrorOrFlipBeforeATurnChangesOnlyTheWorkingImage) {
  CKorvalisDoc& d = env.doc;
  CRasterImage expected;
  ASSERT_EQ(expected.CopyFrom(d.m_work), 0);
  kit::MirrorHorizontal(expected.GetBits(), 60, 40, 3, expected.GetRowBytes());
  ASSERT_TRUE(shell::Mirror(d));
  EXPECT_EQ(Bytes(d.m_work), Bytes(expected));
  EXPECT_FALSE(d.m_stepSource.IsValid());
  EXPECT_EQ(d.m_angle, 0.0);
  kit::FlipVertical(expected.GetBits(), expected.GetRowBytes(), 40);
  ASSERT_TRUE(shell::Flip(d));
  EXPECT_EQ(Bytes(d.m_work), Bytes(expected));
  EXPECT_EQ(d.m_angle, 0.0);
}

// Worked numbers: position 45 gives 7.5 degrees and Flip makes it -7.5. Position 36 then adds 1.2,
// giving -6.3. m_work must be the flipped kept source rotated by -6.3 degrees.
TEST_F(StraightenTest, FlipAfterATurnReversesTheAngleAndTheNextTurnGoesOnFromIt) {
  CKorvalisDoc& d = env.doc;
  ASSERT_EQ(shell::Turn(d, shell::TurnStepRadians(45, 60)), shell::TurnOutcome::Turned);
  ASSERT_TRUE(shell::Flip(d));
  EXPECT_DOUBLE_EQ(d.m_angle, -7.5 * kDegree);
  CRasterImage flipped;
  ASSERT_EQ(flipped.CopyFrom(d.m_stepSource), 0);
  CRasterImage expectedSource;
  ASSERT_EQ(expectedSource.CopyFrom(flipped), 0);
  ASSERT_EQ(shell::Turn(d, shell::TurnStepRadians(36, 60)), shell::TurnOutcome::Turned);
  EXPECT_DOUBLE_EQ(d.m_angle, -6.3 * kDegree);
  EXPECT_EQ(Bytes(d.m_work), TurnedCopy(flipped, d.m_angle));
}

// Position 50 asks for a turn of about 13.3 degrees (20 squared over 30). A Failed outcome must
// leave the angle, the picture and the kept source as they were, and must close every busy cursor
// it opened.
TEST_F(StraightenTest, ATurnWithoutMemoryLeavesPictureAndAngleAsTheyWere) {
  CKorvalisDoc& d = env.doc;
  // Room for a copy of the picture but not for the larger turned canvas.
  kit::ScopedKitLimits limits({1'000'000, 60 * 40 * 3 + 100});
  EXPECT_EQ(shell::Turn(d, shell::TurnStepRadians(50, 60)), shell::TurnOutcome::Failed);
  EXPECT_EQ(d.m_angle, 0.0);
  EXPECT_EQ(Bytes(d.m_work), original);
  EXPECT_FALSE(d.m_stepSource.IsValid());
  EXPECT_EQ(env.notifier.BusyDepth(), 0);
}

// A 10x4 8-bit picture whose 40 bytes are numbered 0 to 39, so any change would show. Both
// reflections refuse it and leave the preset angle alone.
TEST_F(StraightenTest, MirrorRefusesPicturesThatAreNot24Bit) {
  CKorvalisDoc& d = env.doc;
  d.m_work.Free();
  ASSERT_EQ(d.m_work.Create(10, 4, 8), 0);
  for (unsigned i = 0; i < 40; ++i) d.m_work.GetBits()[i] = static_cast<std::uint8_t>(i);
  const auto before = Bytes(d.m_work);
  d.m_angle = 0.25;
  EXPECT_FALSE(shell::Mirror(d));
  EXPECT_FALSE(shell::Flip(d));
  EXPECT_EQ(Bytes(d.m_work), before);
  EXPECT_EQ(d.m_angle, 0.25);
  // And an empty document has nothing to reflect.
  d.m_work.Free();
  EXPECT_FALSE(shell::Mirror(d));
}

// Position 0 gives the full -30 degrees. Before each size the test draws a fresh picture, frees
// the kept source and zeroes the angle, so every case is a first turn. The sizes are 1x1 and a
// 2000x4 strip.
TEST_F(StraightenTest, TinyAndStripPicturesTurn) {
  CKorvalisDoc& d = env.doc;
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{2000u, 4u}}) {
    MakeGradient(d.m_work, w, h);
    d.m_stepSource.Free();
    d.m_angle = 0.0;
    EXPECT_EQ(shell::Turn(d, shell::TurnStepRadians(0, 60)), shell::TurnOutcome::Turned) << w << "x" << h;
    EXPECT_TRUE(d.m_work.IsValid());
    EXPECT_TRUE(shell::Mirror(d));
    EXPECT_TRUE(shell::Flip(d));
  }
}

// ---- black and white ----

class BlackWhiteTest : public testing::Test {
protected:
  // The grey line along row 30 gives the picture a mid-tone beside the black frame, the white
  // ground and the darker square.
  void SetUp() override {
    // The crop step's result: m_work and the kept source equal.
    MakeFramedPicture(env.doc.m_work, 80, 60, 5);
    for (unsigned x = 10; x < 70; ++x) env.doc.m_work.SetPixel(0xA0A0A0, x, 30);
    ASSERT_EQ(env.doc.m_stepSource.CopyFrom(env.doc.m_work), 0);
    env.doc.m_step = kStepBlackWhite;
    unconverted = Bytes(env.doc.m_work);
  }
  // The expected conversion, made without the step: threshold the kept source, or m_work when
  // nothing is kept, then outline it if asked. Level -1 is what the tests pass when the step is
  // automatic.
  std::vector<std::uint8_t> Converted(int level, bool outline = false) {
    CRasterImage c;
    EXPECT_EQ(c.CopyFrom(env.doc.m_stepSource.IsValid() ? env.doc.m_stepSource : env.doc.m_work), 0);
    c.Threshold(level);
    if (!outline) return Bytes(c);
    CRasterImage o;
    o.Outline(c);
    return Bytes(o);
  }
  StepEnv env;
  std::vector<std::uint8_t> unconverted;
};

// By default the step opens ticked and automatic, at the source's own automatic threshold. It
// converts exactly once, keeps the source unchanged, and writes nothing to the profile.
TEST_F(BlackWhiteTest, OpensConvertedAdaptivelyWithTheSliderAtTheAutomaticLevel) {
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  const auto& s = step.State();
  EXPECT_TRUE(s.blackWhite);
  EXPECT_FALSE(s.manual);
  EXPECT_EQ(s.level, env.doc.m_stepSource.FindAutoThreshold());
  EXPECT_FALSE(s.outline);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(-1));
  EXPECT_EQ(Bytes(env.doc.m_stepSource), unconverted);
  EXPECT_EQ(step.Conversions(), 1);
  EXPECT_EQ(env.profile.WriteCount(), 0);
}

// A stored threshold of 0 opens the step unconverted with zero conversions. The stored outline
// setting is still read, and the level still starts at the automatic threshold.
TEST_F(BlackWhiteTest, OpensUnconvertedWhenTheProfileSaysSo) {
  env.profile.WriteInt("", "threshold", 0);
  env.profile.WriteInt("", "outline", 1);
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  EXPECT_FALSE(step.State().blackWhite);
  EXPECT_TRUE(step.State().outline);
  EXPECT_EQ(step.State().level, env.doc.m_stepSource.FindAutoThreshold());
  EXPECT_EQ(Bytes(env.doc.m_work), unconverted);
  EXPECT_EQ(step.Conversions(), 0);
}

// Worked count: Init makes 1 conversion and level 100 makes 2. Repeating 100 stays at 2 and
// repaints nothing. 300 is clamped to 255. That gives three repaints in all: for 100, 255 and 0.
TEST_F(BlackWhiteTest, MovingTheSliderGoesManualAndConvertsOncePerLevel) {
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  env.notices.ClearCalls();
  step.OnLevelChanged(100);
  EXPECT_TRUE(step.State().manual);
  EXPECT_EQ(step.State().level, 100);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(100));
  EXPECT_EQ(step.Conversions(), 2);
  step.OnLevelChanged(100);
  EXPECT_EQ(step.Conversions(), 2);
  step.OnLevelChanged(300);  // the slider's end
  EXPECT_EQ(step.State().level, 255);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(255));
  step.OnLevelChanged(0);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(0));
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 3);
  // Automatic again converts adaptively from the same kept picture.
  step.OnAutomaticClicked();
  EXPECT_FALSE(step.State().manual);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(-1));
}

// Unticking stores 0 under "threshold", puts the kept unconverted picture back into m_work, and
// frees the kept copy.
TEST_F(BlackWhiteTest, UntickingBringsTheUnconvertedPictureBack) {
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  step.OnBlackWhiteClicked(false);
  EXPECT_EQ(env.profile.GetInt("", "threshold", 1), 0);
  EXPECT_EQ(Bytes(env.doc.m_work), unconverted);
  EXPECT_FALSE(env.doc.m_stepSource.IsValid());
  // The slider only repaints while the box is cleared.
  env.notices.ClearCalls();
  step.OnLevelChanged(90);
  EXPECT_EQ(Bytes(env.doc.m_work), unconverted);
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 1);
  // Ticking again keeps the picture first, then converts it: still Automatic, since a
  // slider moved with the box cleared chose nothing.
  step.OnBlackWhiteClicked(true);
  EXPECT_EQ(env.profile.GetInt("", "threshold", 0), 1);
  EXPECT_EQ(Bytes(env.doc.m_stepSource), unconverted);
  EXPECT_FALSE(step.State().manual);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(-1));
}

// With nothing kept, unticking has no picture to restore, so m_work stays as it was shown.
TEST_F(BlackWhiteTest, UntickingWithNothingKeptKeepsThePicture) {
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  const auto shown = Bytes(env.doc.m_work);
  env.doc.m_stepSource.Free();
  step.OnBlackWhiteClicked(false);
  EXPECT_TRUE(env.doc.m_work.IsValid());
  EXPECT_EQ(Bytes(env.doc.m_work), shown);
}

// Automatic on a cleared box ticks it and converts, but leaves the stored "threshold" at 0. Manual
// then converts at the level currently shown.
TEST_F(BlackWhiteTest, AutomaticOnAClearedBoxTicksItWithoutWritingTheProfile) {
  env.profile.WriteInt("", "threshold", 0);
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  step.OnAutomaticClicked();
  EXPECT_TRUE(step.State().blackWhite);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(-1));
  EXPECT_EQ(env.profile.GetInt("", "threshold", 1), 0);
  step.OnManualClicked();
  EXPECT_TRUE(step.State().manual);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(step.State().level));
}

// Ticking Outline stores outline 1 and findedges 0, and ticks the box without storing threshold 1.
// The outline is drawn over the current conversion, and unticking it gives the plain threshold at
// level 200.
TEST_F(BlackWhiteTest, OutlineWritesBothOptionsAndOutlinesTheConversion) {
  env.profile.WriteInt("", "threshold", 0);
  shell::BlackWhiteStep step(env.doc, env.profile);
  step.Init();
  step.OnOutlineClicked(true);
  EXPECT_EQ(env.profile.GetInt("", "outline", 0), 1);
  EXPECT_TRUE(env.profile.Has("", "findedges"));
  EXPECT_EQ(env.profile.GetInt("", "findedges", 1), 0);
  EXPECT_TRUE(step.State().blackWhite);
  EXPECT_EQ(env.profile.GetInt("", "threshold", 1), 0);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(-1, true));
  step.OnLevelChanged(200);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(200, true));
  step.OnOutlineClicked(false);
  EXPECT_EQ(env.profile.GetInt("", "outline", 1), 0);
  EXPECT_EQ(Bytes(env.doc.m_work), Converted(200));
}

// Uniform white or black pictures, at 1x1, 3000x2 and 40x30, with outline on, are driven to levels
// 0 and 255. Each must survive with its size unchanged.
TEST_F(BlackWhiteTest, PlainWhiteBlackAndOnePixelPicturesConvert) {
  for (kit::ColorRef colour : {0xFFFFFFu, 0x000000u}) {
    for (auto [w, h] : {std::pair{1u, 1u}, std::pair{3000u, 2u}, std::pair{40u, 30u}}) {
      CKorvalisDoc& d = env.doc;
      d.m_work.Free();
      ASSERT_EQ(d.m_work.Create(w, h, 24), 0);
      for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) d.m_work.SetPixel(colour, x, y);
      ASSERT_EQ(d.m_stepSource.CopyFrom(d.m_work), 0);
      env.profile.WriteInt("", "outline", 1);
      shell::BlackWhiteStep step(d, env.profile);
      step.Init();
      step.OnLevelChanged(0);
      step.OnLevelChanged(255);
      EXPECT_TRUE(d.m_work.IsValid());
      EXPECT_EQ(d.m_work.m_width, w);
      EXPECT_EQ(d.m_work.m_height, h);
    }
  }
}

}  // namespace
