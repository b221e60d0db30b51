/*
 * Tests CKorvalisDoc outside picture intake: the TitleStem and CheckedUnits helpers, conversion of
 * stored inch lengths into the chosen unit, starting values, DeleteContents, the modified marker
 * in the caption, command enabling by step, and the tint-red command. Commands go through a
 * platform::CommandRouter pointed at the document's command table, the path a menu would take, and
 * dialogs answer from a scripted notifier.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc_test_support.h"
#include "platform/CommandIds.h"

namespace {

TEST(TitleStem, CutsAtTheFirstDot) {
  struct Case {
    const char* title;
    const char* stem;
  };
  // Only the first dot counts: "a.b.kvp" gives "a", and a title starting with a dot gives an empty
  // stem.
  const Case cases[] = {{"Rose.kvp", "Rose"}, {"Rose", "Rose"}, {"a.b.kvp", "a"}, {"", ""},
                        {".kvp", ""},         {"New", "New"}};
  for (const Case& c : cases) EXPECT_EQ(TitleStem(c.title), c.stem) << c.title;
}

TEST(Units, OnlyInchesAndCentimetresStandEverythingElseIsInches) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so
  // negating that literal would not give an int; every value but 1 and 2 maps to 1.
  const int cases[][2] = {{1, 1}, {2, 2}, {0, 1}, {3, 1}, {-1, 1}, {1000000, 1}, {-2147483647 - 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(CheckedUnits(c[0]), c[1]) << c[0];
}

TEST(Units, LengthsAreShownAsInchesOverTheUnitsEntry) {
  CKorvalisDoc doc;
  doc.m_width = 10.0f;
  doc.m_height = 3.937f;
  doc.m_measureLength = 0.3937f;
  doc.m_units = kUnitsInches;
  EXPECT_FLOAT_EQ(doc.GetWidthInUnits(), 10.0f);
  doc.m_units = kUnitsCentimetres;
  // In centimetres each length is divided by 0.3937: 10 / 0.3937 ≈ 25.4 for the width, and 3.937 /
  // 0.3937 = 10 for the height.
  EXPECT_FLOAT_EQ(doc.GetWidthInUnits(), 10.0f / 0.3937f);
  EXPECT_FLOAT_EQ(doc.GetHeightInUnits(), 10.0f);
  EXPECT_FLOAT_EQ(doc.GetMeasureLengthInUnits(), 1.0f);
  // A unit from a foreign file or a hand-edited profile never indexes past the table nor
  // divides by the unused 0 entry.
  for (int bad : {0, 3, -5, 99}) {
    // Each bad unit gives the inch figure 10, the same as unit 1.
    doc.m_units = bad;
    EXPECT_FLOAT_EQ(doc.GetWidthInUnits(), 10.0f) << bad;
    EXPECT_TRUE(std::isfinite(doc.GetMeasureLengthInUnits())) << bad;
  }
}

TEST(KorvalisDoc, ConstructionGivesTheDocumentedStartingValues) {
  CKorvalisDoc doc;
  EXPECT_EQ(doc.m_step, kStepWelcome);
  EXPECT_FALSE(doc.m_work.IsValid());
  EXPECT_EQ(doc.m_width, 0.0f);
  EXPECT_EQ(doc.m_height, 0.0f);
  EXPECT_EQ(doc.m_measureLength, 0.0f);
  EXPECT_FALSE(doc.m_repeat);
  EXPECT_EQ(doc.m_repeatAcross, 3);
  EXPECT_EQ(doc.m_repeatDown, 3);
  EXPECT_EQ(doc.m_repeatSpacingX, 1.0f);
  EXPECT_EQ(doc.m_repeatSpacingY, 1.0f);
  EXPECT_EQ(doc.m_dpi, 72u);
  // The OR of the four coordinates is 0 only when every one of them is 0.
  EXPECT_EQ(doc.m_measureX1 | doc.m_measureY1 | doc.m_measureX2 | doc.m_measureY2, 0);
  EXPECT_EQ(doc.m_angle, 0.0);
  EXPECT_TRUE(doc.m_pieces.empty());
  EXPECT_TRUE(doc.m_history.empty() && doc.m_redoHistory.empty());
  EXPECT_TRUE(doc.m_colorUndo.empty() && doc.m_colorRedo.empty());
}

TEST(KorvalisDoc, DeleteContentsResetsThePatternAndKeepsTheCarriedOverSettings) {
  DocEnv e;
  CKorvalisDoc& d = e.doc;
  MakePicture(d.m_work, 10, 10);
  MakePicture(d.m_colored, 10, 10);
  MakePicture(d.m_pieceMap, 10, 10);
  MakePicture(d.m_stepSource, 10, 10);
  // Every container and image is filled and every counter moved off its start, so each expectation
  // below sees a real reset.
  d.m_history.emplace_back();
  MakePicture(d.m_history.back(), 4, 4);
  d.m_redoHistory.emplace_back();
  d.m_colorUndo.emplace_back(1, 2);
  d.m_colorRedo.emplace_back(3, 4);
  d.m_pieces[5].pixelCount = 20;
  g_nextPieceId = 17;
  d.m_step = kStepSizeColor;
  d.m_angle = 0.25;
  // Settings that carry over:
  d.m_repeat = true;
  d.m_repeatAcross = 7;
  d.m_repeatDown = 2;
  d.m_repeatSpacingX = 0.5f;
  d.m_repeatSpacingY = 2.5f;
  d.m_measureX1 = 1, d.m_measureY1 = 2, d.m_measureX2 = 30, d.m_measureY2 = 40;
  d.m_measureLength = 4.0f;
  d.m_sizeMode = 1;
  d.m_dpi = 300;
  d.m_crop = kit::KitRect{1, 2, 8, 9};

  d.DeleteContents();

  EXPECT_FALSE(d.m_work.IsValid());
  EXPECT_FALSE(d.m_colored.IsValid());
  EXPECT_FALSE(d.m_pieceMap.IsValid());
  EXPECT_FALSE(d.m_stepSource.IsValid());
  EXPECT_TRUE(d.m_history.empty());
  EXPECT_TRUE(d.m_redoHistory.empty());
  EXPECT_TRUE(d.m_colorUndo.empty());
  EXPECT_TRUE(d.m_colorRedo.empty());
  EXPECT_TRUE(d.m_pieces.empty());
  EXPECT_EQ(g_nextPieceId, 0);
  EXPECT_EQ(d.m_step, kStepWelcome);
  EXPECT_EQ(d.m_angle, 0.0);

  // These are the values set above, unchanged by DeleteContents.
  EXPECT_TRUE(d.m_repeat);
  EXPECT_EQ(d.m_repeatAcross, 7);
  EXPECT_EQ(d.m_repeatDown, 2);
  EXPECT_EQ(d.m_repeatSpacingX, 0.5f);
  EXPECT_EQ(d.m_repeatSpacingY, 2.5f);
  EXPECT_EQ(d.m_measureX2, 30);
  EXPECT_EQ(d.m_measureY2, 40);
  EXPECT_EQ(d.m_measureLength, 4.0f);
  EXPECT_EQ(d.m_sizeMode, 1);
  EXPECT_EQ(d.m_dpi, 300u);
  EXPECT_EQ(d.m_crop, (kit::KitRect{1, 2, 8, 9}));
  // Nothing is said to anyone.
  EXPECT_TRUE(e.log.empty());
}

TEST(KorvalisDoc, ModifiedMarkerIsAddedToTheCaptionOnce) {
  DocEnv e;
  e.notices.m_caption = "Korvalis - Rose.kvp";
  // Two calls with true still give a single " *"; clearing the flag leaves the caption as it was,
  // marker included.
  e.doc.SetModifiedFlag(true);
  e.doc.SetModifiedFlag(true);
  EXPECT_EQ(e.notices.m_caption, "Korvalis - Rose.kvp *");
  EXPECT_TRUE(e.doc.IsModified());
  e.doc.SetModifiedFlag(false);
  EXPECT_EQ(e.notices.m_caption, "Korvalis - Rose.kvp *");
  EXPECT_FALSE(e.doc.IsModified());
}

TEST(KorvalisDoc, ModifiedMarkerWithoutAMainWindowTellsNobody) {
  CKorvalisDoc doc;
  platform::WindowNotices notices;  // no window registered
  platform::DocServices s;
  s.notices = &notices;
  doc.SetServices(s);
  doc.SetModifiedFlag(true);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(notices.GetCaption(), "");
}

TEST(KorvalisDoc, SaveSaveAsAndPatternDetailsAreEnabledOnlyAtTheLastStep) {
  DocEnv e;
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Document, &e.doc.Commands());
  // Steps 0 to 4 are tried; each of the three commands is enabled at step 4 and disabled at every
  // other.
  for (int step = 0; step <= 4; ++step) {
    e.doc.m_step = step;
    for (int id : {platform::cmd::kFileSave, platform::cmd::kFileSaveAs, platform::cmd::kPatternDetails}) {
      EXPECT_EQ(router.QueryState(id).enabled, step == 4) << "step " << step << " id " << id;
    }
  }
  // Refused from every path while disabled: no save dialog comes up.
  e.doc.m_step = kStepBlackWhite;
  // Execute returns false for a disabled command and no dialog is requested, so saving cannot be
  // reached at an earlier step.
  EXPECT_FALSE(router.Execute(platform::cmd::kFileSaveAs));
  EXPECT_TRUE(e.dialogs.requests.empty());
}

TEST(KorvalisDoc, TintRedTurnsTheColouredImageRedOnYesOnly) {
  DocEnv e;
  CKorvalisDoc& d = e.doc;
  MakePicture(d.m_colored, 3, 1);
  d.m_colored.SetPixel(kit::MakeColorRef(255, 255, 255), 0, 0);
  d.m_colored.SetPixel(kit::MakeColorRef(0, 0, 0), 1, 0);
  d.m_colored.SetPixel(kit::MakeColorRef(30, 60, 90), 2, 0);
  // m_work is black so the checks after Yes show the tint touched only m_colored.
  MakePicture(d.m_work, 3, 1, 0x000000);

  e.notifier.Script({platform::Answer::No});
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Document, &d.Commands());
  // Execute returns true even though the answer is No: the command ran, but only asked.
  EXPECT_TRUE(router.Execute(platform::cmd::kTintRed));
  ASSERT_EQ(e.notifier.Boxes().size(), 1u);
  EXPECT_EQ(e.notifier.Boxes()[0].text, "Are you sure you want to tint everything red?");
  EXPECT_EQ(e.notifier.Boxes()[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(platform::EffectiveIcon(e.notifier.Boxes()[0]), platform::Icon::None);
  EXPECT_EQ(d.m_colored.GetPixel24(1, 0), kit::MakeColorRef(0, 0, 0));
  EXPECT_FALSE(d.IsModified());

  e.notifier.Script({platform::Answer::Yes});
  d.OnTintRed();
  // Traced pixels: white stays white, black becomes (255, 0, 0), and (30, 60, 90) becomes (255,
  // 60, 60).
  EXPECT_EQ(d.m_colored.GetPixel24(0, 0), kit::MakeColorRef(255, 255, 255));
  EXPECT_EQ(d.m_colored.GetPixel24(1, 0), kit::MakeColorRef(255, 0, 0));
  EXPECT_EQ(d.m_colored.GetPixel24(2, 0), kit::MakeColorRef(255, 60, 60));
  EXPECT_EQ(d.m_work.GetPixel24(1, 0), kit::MakeColorRef(0, 0, 0));
  EXPECT_TRUE(d.IsModified());
  // The views are updated once, after the Yes.
  EXPECT_EQ(e.notices.Count("UpdateAllViews"), 1);
}

}  // namespace
