/*
 * Checks the size arithmetic in three groups. The first is the parsers and limits: ParseLength,
 * IsStorablePrintedSize and LineWidthRow. The second is UpdateSizeFromLength, which turns a typed
 * length along the measured line into a printed size. The third is the SizeStep panel, whose
 * handlers change the document and return a mask of the boxes the caller must redraw. The fixtures
 * share one StepEnv: a 2000 x 1000 picture at the size step, printed 8 x 4 inches, with a
 * 500-pixel measured line. The Repetitions field parsers close the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/Repetitions.h"
#include "shell/SizeStep.h"
#include "shell/StepTexts.h"
#include "step_test_support.h"

namespace {

using shell::SizeStep;

// A number may be followed by a feet mark, then inches, then a fraction, and feet count twelve
// inches, so "2' 6 1/2" is 24 + 6 + 0.5 = 30.5. Unreadable text gives 0, and a broken fraction
// leaves the number before it standing. A mark with no number before it ("'5") gives 0, but "5 '"
// still reads as five feet, which is 60.
TEST(ParseLength, Inches) {
  const struct {
    const char* text;
    double inches;
  } cases[] = {
      {"12", 12.0},
      {"12.5", 12.5},
      {"12 1/2", 12.5},
      {"3'", 36.0},
      {"2'", 24.0},
      {"2' 6", 30.0},
      {"2' 6 1/2", 30.5},
      {"2'6", 30.0},
      {"3' 1/2", 36.5},
      {"  7  ", 7.0},
      {"abc", 0.0},
      {"", 0.0},
      {"5 3/0", 5.0},
      {"5 3/", 5.0},
      {"5 /2", 5.0},
      {"-4", -4.0},
      {"+4.25", 4.25},
      {"1e2", 100.0},
      {"8in", 8.0},
      {"'5", 0.0},
      {"5 '", 60.0},
      {"1.5/2", 1.5},
      {"--3", 0.0},
      // A fraction on its own is that part of an inch, not its numerator.
      {"1/2", 0.5},
      {"3/4", 0.75},
      {"-1/2", -0.5},
      {"3/0", 0.0},
      // Whole numbers beyond int are no numerator; the rest still reads.
      {"1 99999999999/2", 1.0},
  };
  // Streaming the text into the failure message names the case that failed.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(shell::ParseLength(c.text, kUnitsInches), c.inches) << c.text;
}

// In centimetres only the first number or a lone fraction is read, and the result is multiplied by
// 0.3937. So "10 1/2" counts as 10 and "2' 6" counts as 2, while "1/2" is 0.5 cm, and 25.4 cm is
// about 10 inches.
TEST(ParseLength, Centimetres) {
  const struct {
    const char* text;
    double inches;
  } cases[] = {
      {"10", 10 * 0.3937}, {"10 1/2", 10 * 0.3937}, {"2' 6", 2 * 0.3937}, {"1/2", 0.5 * 0.3937},
      {"x", 0.0},          {"25.4", 25.4 * 0.3937},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(shell::ParseLength(c.text, kUnitsCentimetres), c.inches) << c.text;
}

// ParseLength does not clamp, so it can return infinity, NaN or huge values, and
// IsStorablePrintedSize is the gate. In "99999999999/2" the numerator is beyond int, so no
// fraction is made and the whole number stands, which is over the limit.
TEST(ParseLength, NumbersBeyondRangeGiveSomethingTheCallerRefuses) {
  for (const char* text : {"inf", "1e40", "nan", "99999999999999999999999999999999999999999"}) {
    const double inches = shell::ParseLength(text, kUnitsInches);
    EXPECT_FALSE(shell::IsStorablePrintedSize(inches)) << text;
  }
  EXPECT_FALSE(shell::IsStorablePrintedSize(shell::ParseLength("1e400", kUnitsCentimetres)));
  EXPECT_FALSE(shell::IsStorablePrintedSize(shell::ParseLength("99999999999/2", kUnitsInches)));
  // A denominator beyond int is no fraction: the number before it stands.
  EXPECT_DOUBLE_EQ(shell::ParseLength("2/99999999999", kUnitsInches), 2.0);
}

// Both ends of the range are inclusive, and NaN fails both comparisons, so it is refused.
TEST(PrintedSizeLimits, ZeroUpToTenThousandInches) {
  EXPECT_TRUE(shell::IsStorablePrintedSize(0.0));
  EXPECT_TRUE(shell::IsStorablePrintedSize(10000.0));
  EXPECT_FALSE(shell::IsStorablePrintedSize(10000.01));
  EXPECT_FALSE(shell::IsStorablePrintedSize(-0.01));
  EXPECT_FALSE(shell::IsStorablePrintedSize(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(shell::IsStorablePrintedSize(std::nan("")));
}

// Only the listed values have rows: -1 to 0, 8 to 1 and on in steps of 8 up to 32 at row 4, with 0
// at row 5. Any other value, such as 12 or -7, falls back to row 0.
TEST(LineWidthRow, FromTheProfileValue) {
  const struct { int value, row; } cases[] = {{-1, 0}, {8, 1}, {16, 2}, {24, 3}, {32, 4}, {0, 5}, {12, 0}, {-7, 0}};
  for (const auto& c : cases) EXPECT_EQ(shell::LineWidthRow(c.value), c.row) << c.value;
}

// ---- the measured line ----

class MeasureTest : public testing::Test {
protected:
  // The 2:1 picture makes every locked size keep width = 2 x height.
  void SetUp() override {
    ASSERT_EQ(env.doc.m_work.Create(2000, 1000, 24), 0);
    env.doc.m_step = kStepSizeColor;
    env.doc.m_width = 8.0f;
    env.doc.m_height = 4.0f;
    // A line 500 pixels long (a 3-4-5 triangle).
    env.doc.m_measureX1 = 100;
    env.doc.m_measureY1 = 100;
    env.doc.m_measureX2 = 400;
    env.doc.m_measureY2 = 500;
  }
  StepEnv env;
};

// 10 inches over 500 pixels is 50 pixels per inch, so 2000 x 1000 pixels print at 40 x 20 inches.
TEST_F(MeasureTest, TheSizeFollowsTheMeasuredLength) {
  const shell::MeasureResult r = shell::UpdateSizeFromLength(env.doc, "10");
  EXPECT_TRUE(r.sized);
  EXPECT_FLOAT_EQ(env.doc.m_measureLength, 10.0f);
  EXPECT_FLOAT_EQ(env.doc.m_width, 40.0f);
  EXPECT_FLOAT_EQ(env.doc.m_height, 20.0f);
  EXPECT_TRUE(env.doc.IsModified());
}

// 25.4 x 0.3937 = 9.99998 inches, hence the tolerances. Shown back in centimetres, 40 inches is
// 101.6.
TEST_F(MeasureTest, CentimetresGiveTheSameInches) {
  env.doc.m_units = kUnitsCentimetres;
  ASSERT_TRUE(shell::UpdateSizeFromLength(env.doc, "25.4").sized);
  EXPECT_NEAR(env.doc.m_width, 40.0f, 1e-3);
  EXPECT_NEAR(env.doc.m_height, 20.0f, 1e-3);
  EXPECT_NEAR(env.doc.GetWidthInUnits(), 101.60f, 5e-3);
  EXPECT_NEAR(env.doc.GetHeightInUnits(), 50.80f, 5e-3);
}

// A line of zero length gives no scale. The typed length is kept, but the result is neither sized
// nor refused and the document stays unmodified.
TEST_F(MeasureTest, CoincidingPointsKeepTheSize) {
  env.doc.m_measureX2 = 100;
  env.doc.m_measureY2 = 100;
  const shell::MeasureResult r = shell::UpdateSizeFromLength(env.doc, "10");
  EXPECT_FALSE(r.sized);
  EXPECT_FALSE(r.refused);
  EXPECT_FLOAT_EQ(env.doc.m_measureLength, 10.0f);
  EXPECT_EQ(env.doc.m_width, 8.0f);
  EXPECT_FALSE(env.doc.IsModified());
}

// Empty text parses to 0, and 0 is in range, so the picture is sized to nothing rather than
// refused.
TEST_F(MeasureTest, AnEmptyLengthGivesASizeOfNothing) {
  ASSERT_TRUE(shell::UpdateSizeFromLength(env.doc, "").sized);
  EXPECT_EQ(env.doc.m_width, 0.0f);
  EXPECT_EQ(env.doc.m_height, 0.0f);
}

// For "5000", 5000 inches per 500 pixels puts the 2000-pixel width at 20000 inches, over the
// limit. A refusal also leaves the stored length at 0.
TEST_F(MeasureTest, OutOfRangeLengthsChangeNothing) {
  for (const char* text : {"inf", "-3", "1e30", "5000"}) {
    const shell::MeasureResult r = shell::UpdateSizeFromLength(env.doc, text);
    EXPECT_TRUE(r.refused) << text;
    EXPECT_EQ(env.doc.m_width, 8.0f) << text;
    EXPECT_EQ(env.doc.m_measureLength, 0.0f) << text;
  }
  EXPECT_FALSE(env.doc.IsModified());
}

// ---- the size panel ----

class SizeStepTest : public MeasureTest {
protected:
  // Init fills the panel's texts and rows from the document and profile. Each test therefore sets
  // those up before calling Open.
  SizeStep& Open() {
    step = std::make_unique<SizeStep>(env.doc, env.profile, env.notifier);
    step->Init();
    return *step;
  }
  std::unique_ptr<SizeStep> step;
};

// 8 x 2.54 = 20.32 and 4 x 2.54 = 10.16. Profile width 16 gives row 2, centimetres give unit row
// 1, and the lock starts on.
TEST_F(SizeStepTest, OpensWithTheSizesInTheUnitAndTheProfileRows) {
  env.doc.m_units = kUnitsCentimetres;
  env.profile.WriteInt("", "width", 16);
  SizeStep& s = Open();
  EXPECT_TRUE(s.lock);
  EXPECT_EQ(s.widthText, "20.32");
  EXPECT_EQ(s.heightText, "10.16");
  EXPECT_EQ(s.unitRow, 1);
  EXPECT_EQ(s.lineWidthRow, 2);
  EXPECT_EQ(s.tab, SizeStep::kAll);
  EXPECT_EQ(s.lengthText, "");
}

// Size mode 1 selects kByPart, and the stored length is shown with two decimals.
TEST_F(SizeStepTest, OpensOnTheTabTheDocumentsSizeModeNames) {
  env.doc.m_sizeMode = 1;
  env.doc.m_measureLength = 2.5f;
  SizeStep& s = Open();
  EXPECT_EQ(s.tab, SizeStep::kByPart);
  EXPECT_EQ(s.lengthText, "2.50");
}

// Going to kByPart asks for the length box to be redrawn and repaints the views once. Going back
// to kAll asks for nothing.
TEST_F(SizeStepTest, TheTabSetsTheSizeModeShowsTheLengthAndRepaints) {
  env.doc.m_measureLength = 3.0f;
  SizeStep& s = Open();
  env.notices.ClearCalls();
  EXPECT_EQ(s.OnTabChanged(SizeStep::kByPart), SizeStep::kLengthBox);
  EXPECT_EQ(env.doc.m_sizeMode, 1);
  EXPECT_EQ(s.lengthText, "3.00");
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 1);
  EXPECT_EQ(s.OnTabChanged(SizeStep::kAll), SizeStep::kNone);
  EXPECT_EQ(env.doc.m_sizeMode, 0);
}

// With the lock on, height = width x 1000 / 2000, so 10 gives 5. The typed box keeps the text as
// typed, and the computed box is reformatted to two decimals. "2 1/2" is 2.5, which gives a width
// of 5.
TEST_F(SizeStepTest, TypingAWidthWithTheLockSetsTheHeightFromThePicture) {
  SizeStep& s = Open();
  EXPECT_EQ(s.OnWidthTyped("10"), SizeStep::kHeightBox);
  EXPECT_FLOAT_EQ(env.doc.m_width, 10.0f);
  EXPECT_FLOAT_EQ(env.doc.m_height, 5.0f);
  EXPECT_EQ(s.heightText, "5.00");
  EXPECT_EQ(s.widthText, "10");
  EXPECT_TRUE(env.doc.IsModified());
  EXPECT_EQ(s.OnHeightTyped("2 1/2"), SizeStep::kWidthBox);
  EXPECT_FLOAT_EQ(env.doc.m_width, 5.0f);
  EXPECT_EQ(s.widthText, "5.00");
}

// 10 cm is stored as 3.937 inches. The locked height, 1.9685 inches, shows as about 5.00 cm.
TEST_F(SizeStepTest, InCentimetresTheTypedWidthIsStoredInInches) {
  env.doc.m_units = kUnitsCentimetres;
  SizeStep& s = Open();
  s.OnWidthTyped("10");
  EXPECT_FLOAT_EQ(env.doc.m_width, 3.937f);
  EXPECT_NEAR(std::stod(s.heightText), 5.0, 0.006);
}

// Without the lock, nothing else needs redrawing, so kNone is returned.
TEST_F(SizeStepTest, WithoutTheLockTheOtherSideStays) {
  SizeStep& s = Open();
  s.lock = false;
  EXPECT_EQ(s.OnWidthTyped("12"), SizeStep::kNone);
  EXPECT_EQ(env.doc.m_height, 4.0f);
  EXPECT_EQ(s.heightText, "4.00");
  // 0 is a size; with the lock it leaves the other side alone too.
  s.lock = true;
  EXPECT_EQ(s.OnWidthTyped("0"), SizeStep::kNone);
  EXPECT_EQ(env.doc.m_width, 0.0f);
  EXPECT_EQ(env.doc.m_height, 4.0f);
}

// Each refusal shows one message box and rewrites the width box from the kept size. The mask names
// the width box so the caller redraws it.
TEST_F(SizeStepTest, OutOfRangeTypingIsRefusedAndTheBoxShowsTheSizeAgain) {
  SizeStep& s = Open();
  for (const char* text : {"-5", "inf", "20000", "1e39"}) {
    EXPECT_EQ(s.OnWidthTyped(text), SizeStep::kWidthBox) << text;
    EXPECT_EQ(s.widthText, "8.00") << text;
    EXPECT_EQ(env.doc.m_width, 8.0f) << text;
    EXPECT_EQ(env.doc.m_height, 4.0f) << text;
  }
  EXPECT_EQ(env.notifier.Boxes().size(), 4u);
  EXPECT_EQ(env.notifier.Boxes()[0].text, shell::texts::kPrintedSizeRange);
  // With the lock, a width whose height would go beyond the limit is refused whole.
  ASSERT_EQ(env.doc.m_work.Create(10, 5000, 24), 0);
  // On a 10 x 5000 picture, a width of 30 would make the height 15000 inches, so neither side
  // changes.
  EXPECT_EQ(s.OnWidthTyped("30"), SizeStep::kWidthBox);
  EXPECT_EQ(env.doc.m_width, 8.0f);
  EXPECT_FALSE(env.doc.IsModified());
}

// 150 percent of 8 x 4 is 12 x 6. A percent of zero or less, or one that cannot be read, is
// ignored without a message. A percent that is readable but gives an out-of-range size shows one
// box each.
TEST_F(SizeStepTest, PercentScalesBothSidesAndMarksTheChange) {
  SizeStep& s = Open();
  s.percentText = "150";
  EXPECT_EQ(s.OnPercent(), SizeStep::kWidthBox | SizeStep::kHeightBox);
  EXPECT_FLOAT_EQ(env.doc.m_width, 12.0f);
  EXPECT_FLOAT_EQ(env.doc.m_height, 6.0f);
  EXPECT_EQ(s.widthText, "12.00");
  EXPECT_EQ(s.percentText, "150");
  EXPECT_TRUE(env.doc.IsModified());
  env.doc.SetModifiedFlag(false);
  for (const char* text : {"0", "-50", "", "abc", "nan"}) {
    s.percentText = text;
    EXPECT_EQ(s.OnPercent(), SizeStep::kNone) << text;
  }
  EXPECT_FLOAT_EQ(env.doc.m_width, 12.0f);
  EXPECT_TRUE(env.notifier.Boxes().empty());
  for (const char* text : {"1e300", "100000", "inf"}) {
    s.percentText = text;
    EXPECT_EQ(s.OnPercent(), SizeStep::kNone) << text;
  }
  EXPECT_EQ(env.notifier.Boxes().size(), 3u);
  EXPECT_FLOAT_EQ(env.doc.m_width, 12.0f);
  EXPECT_FALSE(env.doc.IsModified());
}

// Changing the unit reinterprets the numbers in the boxes rather than converting the size: 8
// becomes 8 cm, that is 8 x 0.3937 inches. Row 1 is stored in the profile as 2.
TEST_F(SizeStepTest, AUnitChangeReadsTheBoxesInTheNewUnit) {
  SizeStep& s = Open();
  s.OnUnitChanged(1);
  EXPECT_EQ(env.doc.m_units, kUnitsCentimetres);
  EXPECT_EQ(env.profile.GetInt("", "unit", 0), 2);
  EXPECT_FLOAT_EQ(env.doc.m_width, 8 * 0.3937f);
  EXPECT_FLOAT_EQ(env.doc.m_height, 4 * 0.3937f);
  EXPECT_EQ(s.widthText, "8.00");
  EXPECT_TRUE(env.doc.IsModified());
  // 12000 cm are fine; read as inches they would be too long: the size stays.
  s.OnWidthTyped("12000");
  EXPECT_EQ(s.OnUnitChanged(0), SizeStep::kWidthBox | SizeStep::kHeightBox);
  EXPECT_EQ(env.doc.m_units, kUnitsInches);
  EXPECT_NEAR(env.doc.m_width, 12000 * 0.3937f, 0.01);
  EXPECT_EQ(s.widthText, "4724.40");
  EXPECT_EQ(env.notifier.Boxes().size(), 1u);
}

// Row 0 stores -1, row 1 stores 8 and row 5 stores 0. Only the change to row 5 turns show colors
// off and repaints.
TEST_F(SizeStepTest, ALineWidthTurnsShowColorsOff) {
  SizeStep& s = Open();
  env.notices.m_showColors = true;
  s.OnLineWidthChanged(0);
  EXPECT_EQ(env.profile.GetInt("", "width", 99), -1);
  EXPECT_TRUE(env.notices.m_showColors);
  s.OnLineWidthChanged(5);
  EXPECT_EQ(env.profile.GetInt("", "width", 99), 0);
  EXPECT_FALSE(env.notices.m_showColors);
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 1);
  s.OnLineWidthChanged(1);
  EXPECT_EQ(env.profile.GetInt("", "width", 99), 8);
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 1);
}

// On kAll, moving the points leaves the size alone whatever the length box holds.
TEST_F(SizeStepTest, MeasuringResizesOnlyOnByPart) {
  SizeStep& s = Open();
  s.lengthText = "10";
  // On All a Ctrl+click only moves the points.
  EXPECT_EQ(s.OnMeasurePointsMoved(), SizeStep::kNone);
  EXPECT_EQ(env.doc.m_width, 8.0f);
  s.OnTabChanged(SizeStep::kByPart);
  EXPECT_EQ(s.OnLengthTyped("10"), SizeStep::kWidthBox | SizeStep::kHeightBox);
  EXPECT_FLOAT_EQ(env.doc.m_width, 40.0f);
  EXPECT_EQ(s.widthText, "40.00");
  // At 1000 pixels the same 10 inches gives 100 pixels per inch, so 2000 pixels is 20 inches.
  env.doc.m_measureX2 = 1100;
  env.doc.m_measureY2 = 100;  // now 1000 pixels
  EXPECT_EQ(s.OnMeasurePointsMoved(), SizeStep::kWidthBox | SizeStep::kHeightBox);
  EXPECT_FLOAT_EQ(env.doc.m_width, 20.0f);
  EXPECT_TRUE(env.doc.IsModified());
  // A refused length puts the kept one back in the box.
  EXPECT_EQ(s.OnLengthTyped("1e9"), SizeStep::kLengthBox);
  EXPECT_EQ(s.lengthText, "10.00");
  EXPECT_FLOAT_EQ(env.doc.m_width, 20.0f);
}

// ---- Repetitions ----

TEST(RepetitionFields, Copies) {
  // ParseCopies accepts whole numbers from 1 to 10000, with spaces around them allowed. Text that
  // is not an integer gets kEnterInteger, and an integer outside the range, even one too big for
  // int, gets kCopiesRange.
  const struct {
    const char* text;
    bool ok;
    int value;
    const char* message;
  } cases[] = {
      {"1", true, 1, ""},
      {" 10000 ", true, 10000, ""},
      {"3", true, 3, ""},
      {"0", false, 0, shell::texts::kCopiesRange},
      {"10001", false, 0, shell::texts::kCopiesRange},
      {"20000", false, 0, shell::texts::kCopiesRange},
      {"-2", false, 0, shell::texts::kCopiesRange},
      {"99999999999999999999", false, 0, shell::texts::kCopiesRange},
      {"", false, 0, shell::texts::kEnterInteger},
      {"abc", false, 0, shell::texts::kEnterInteger},
      {"12x", false, 0, shell::texts::kEnterInteger},
      {"1.5", false, 0, shell::texts::kEnterInteger},
      {"-", false, 0, shell::texts::kEnterInteger},
  };
  for (const auto& c : cases) {
    // The -99 sentinel shows that a failed parse leaves the output untouched.
    int value = -99;
    const shell::FieldResult r = shell::ParseCopies(c.text, value);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

// ParseSpacing accepts 0 to 10000 inclusive. Infinity, NaN and overflow get the range message,
// while empty text or a trailing unit gets kEnterNumber.
TEST(RepetitionFields, Spacing) {
  const struct {
    const char* text;
    bool ok;
    float value;
    const char* message;
  } cases[] = {
      {"0", true, 0.0f, ""},
      {"1", true, 1.0f, ""},
      {" 2.5 ", true, 2.5f, ""},
      {"10000", true, 10000.0f, ""},
      {"-1", false, 0, shell::texts::kSpacingRange},
      {"10000.5", false, 0, shell::texts::kSpacingRange},
      {"inf", false, 0, shell::texts::kSpacingRange},
      {"nan", false, 0, shell::texts::kSpacingRange},
      {"1e400", false, 0, shell::texts::kSpacingRange},
      {"", false, 0, shell::texts::kEnterNumber},
      {"2 cm", false, 0, shell::texts::kEnterNumber},
  };
  for (const auto& c : cases) {
    float value = -99.0f;
    const shell::FieldResult r = shell::ParseSpacing(c.text, value);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99.0f) << c.text;
  }
  // FormatSpacing writes no trailing zeros, so 1.0 prints as "1".
  EXPECT_EQ(shell::FormatSpacing(1.0f), "1");
  EXPECT_EQ(shell::FormatSpacing(0.25f), "0.25");
  EXPECT_EQ(shell::FormatSpacing(2.54f), "2.54");
}

}  // namespace
