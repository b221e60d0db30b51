/*
 * Checks how the document moves through its steps. It covers the per-step tables for panel,
 * palette and zoom, the first printed size, and what entering each step does to the history, crop,
 * pieces and redo stacks. AdvanceStep only moves the step number and clears state, and EnterStep
 * does the step's work, so Next calls them in that order. The fixture routes the document's
 * show-step notice into EnterStep, so undo and redo enter a step as the window would.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/StepFlow.h"
#include "shell/StepTexts.h"
#include "step_test_support.h"

namespace {

using shell::PanelTemplate;

class StepFlowTest : public testing::Test {
protected:
  void SetUp() override {
    // Piece ids start at zero in every test, so piece numbering does not depend on test order.
    g_nextPieceId = 0;
    // The step window's part of showing a step, as the document's notice reaches it.
    env.notices.onShowStep = [this] { shell::EnterStep(env.doc); };
  }
  void TearDown() override { g_nextPieceId = 0; }

  // A 300 x 200 picture with a frame 20 pixels in, taken in at step 1.
  void TakeIn(unsigned w = 300, unsigned h = 200, unsigned dpi = 100) {
    // The picture has a frame 20 pixels in, and taking it in leaves the document at step 1.
    CRasterImage picture;
    MakeFramedPicture(picture, w, h, 20);
    ASSERT_TRUE(env.doc.SetNewImage(picture));
    env.doc.m_dpi = dpi;
  }
  void Next() {
    ASSERT_TRUE(shell::AdvanceStep(env.doc));
    shell::EnterStep(env.doc);
  }
  int CallsBetween(const std::string& call) const { return env.notices.Count(call); }

  StepEnv env;
};

// Steps outside 0 to 4 fall back to BringIn with no palette. The zoom is fitted on entry only for
// steps 2 to 4.
TEST(StepFlowTables, TemplatesAndPaletteByStep) {
  const struct {
    int step;
    PanelTemplate panel;
    bool palette;
  } cases[] = {
      {0, PanelTemplate::BringIn, true},     {1, PanelTemplate::Straighten, false}, {2, PanelTemplate::Crop, false},
      {3, PanelTemplate::BlackWhite, false}, {4, PanelTemplate::SizeColor, true},   {5, PanelTemplate::BringIn, false},
      {-1, PanelTemplate::BringIn, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::TemplateForStep(c.step), c.panel) << c.step;
    EXPECT_EQ(shell::PaletteEnabledAt(c.step), c.palette) << c.step;
    EXPECT_EQ(shell::EntryFitsZoom(c.step), c.step >= 2 && c.step <= 4) << c.step;
  }
}

// With a resolution, each side is pixels / dpi, so 300 / 100 = 3. Without one, the longer side is
// 10 inches and the other follows the ratio. A zero side gives 10 x 10.
TEST(StepFlowTables, FirstPrintedSize) {
  const struct {
    unsigned w, h, dpi;
    float width, height;
  } cases[] = {
      {2000, 1000, 0, 10.0f, 5.0f},     {1000, 2000, 0, 5.0f, 10.0f}, {700, 700, 0, 10.0f, 10.0f},
      {0, 500, 0, 10.0f, 10.0f},        {500, 0, 0, 10.0f, 10.0f},    {300, 150, 100, 3.0f, 1.5f},
      {1, 1, 72, 1.0f / 72, 1.0f / 72},
  };
  for (const auto& c : cases) {
    const shell::PrintedSize s = shell::FirstPrintedSize(c.w, c.h, c.dpi);
    EXPECT_FLOAT_EQ(s.width, c.width) << c.w << "x" << c.h << " at " << c.dpi;
    EXPECT_FLOAT_EQ(s.height, c.height) << c.w << "x" << c.h << " at " << c.dpi;
  }
}

// Each new step pushes its starting image, so after step n the history holds n images.
TEST_F(StepFlowTest, EachStepKeepsItsStartingImageOnce) {
  TakeIn();
  CKorvalisDoc& d = env.doc;
  EXPECT_EQ(d.m_step, 1);
  ASSERT_EQ(d.m_history.size(), 1u);
  EXPECT_EQ(Bytes(d.m_history.back()), Bytes(d.m_work));
  // Showing the same step again keeps nothing more.
  shell::EnterStep(d);
  EXPECT_EQ(d.m_history.size(), 1u);
  // Entry 2 is step 3's start, taken before step 3 crops, so it is still 300 wide.
  for (std::size_t n = 2; n <= 4; ++n) {
    Next();
    EXPECT_EQ(d.m_step, static_cast<int>(n));
    EXPECT_EQ(d.m_history.size(), n);
  }
  // The black-and-white step's image is the uncropped one it began with.
  EXPECT_EQ(d.m_history[2].m_width, 300u);
}

// Entering Straighten resets the angle and releases the step source.
TEST_F(StepFlowTest, StraightenStartsStraightWithNothingKept) {
  TakeIn();
  CKorvalisDoc& d = env.doc;
  d.m_angle = 0.3;
  ASSERT_EQ(d.m_stepSource.CopyFrom(d.m_work), 0);
  shell::EnterStep(d);
  EXPECT_EQ(d.m_angle, 0.0);
  EXPECT_FALSE(d.m_stepSource.IsValid());
}

// The frame sits 20 pixels in on 300 x 200, so the inclusive crop runs from 20 to 300 - 20 - 1 =
// 279 across and from 20 to 179 down.
TEST_F(StepFlowTest, CropStepFitsTheZoomThenFindsTheContent) {
  TakeIn();
  env.notices.ClearCalls();
  Next();
  const auto& calls = env.notices.Calls();
  const auto zoom = std::find(calls.begin(), calls.end(), "SetZoom(0)");
  ASSERT_NE(zoom, calls.end());
  // AutoCrop repaints after finding the rectangle, so its repaint comes after the zoom.
  EXPECT_NE(std::find(zoom, calls.end(), "UpdateAllViews"), calls.end());
  const kit::KitRect& r = env.doc.m_crop;
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 279);
  EXPECT_EQ(r.bottom, 179);
}

// The inclusive rectangle gives 279 - 20 + 1 = 260 by 160, and the frame becomes the new edge.
// Every busy call is balanced by its end.
TEST_F(StepFlowTest, BlackWhiteStepCropsAndKeepsTheCroppedPicture) {
  TakeIn();
  Next();
  env.notices.ClearCalls();
  const int busyBefore = env.notifier.BusyCalls();
  Next();
  CKorvalisDoc& d = env.doc;
  EXPECT_EQ(d.m_work.m_width, 260u);
  EXPECT_EQ(d.m_work.m_height, 160u);
  EXPECT_EQ(d.m_work.GetPixel24(0, 0), 0u);  // the frame is the new edge
  EXPECT_EQ(Bytes(d.m_stepSource), Bytes(d.m_work));
  EXPECT_EQ(env.notices.Count("SetZoom(0)"), 1);
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 1);
  EXPECT_GT(env.notifier.BusyCalls(), busyBefore);
  EXPECT_EQ(env.notifier.BusyDepth(), 0);
}

// At 20 dpi, 260 x 160 pixels is 13 x 8 inches. The first size, colouring and pieces are built
// only on the first entry, while the zoom is fitted on every entry.
TEST_F(StepFlowTest, SizeStepBuildsPiecesAndTheFirstSizeOnlyOnce) {
  TakeIn(300, 200, 20);
  Next();
  Next();
  env.notices.ClearCalls();
  Next();
  CKorvalisDoc& d = env.doc;
  ASSERT_TRUE(d.m_colored.IsValid());
  EXPECT_EQ(Bytes(d.m_colored), Bytes(d.m_work));
  ASSERT_TRUE(d.m_pieceMap.IsValid());
  EXPECT_EQ(d.m_pieceMap.m_width, d.m_work.m_width);
  EXPECT_FLOAT_EQ(d.m_width, 260.0f / 20);
  EXPECT_FLOAT_EQ(d.m_height, 160.0f / 20);
  EXPECT_EQ(env.notices.Count("SetZoom(0)"), 1);

  // Entering again with a coloured image keeps its size, colouring and pieces.
  d.m_width = 7.0f;
  d.m_height = 3.0f;
  CGlass glass;
  glass.m_color = 0x00FF00;
  ASSERT_TRUE(d.ColorPieceAt({130, 30}, glass));
  const std::size_t pieces = d.m_pieces.size();
  const auto map = Bytes(d.m_pieceMap);
  const auto colored = Bytes(d.m_colored);
  shell::EnterStep(d);
  EXPECT_EQ(d.m_width, 7.0f);
  EXPECT_EQ(d.m_height, 3.0f);
  EXPECT_EQ(Bytes(d.m_colored), colored);
  EXPECT_EQ(d.m_pieces.size(), pieces);
  EXPECT_EQ(Bytes(d.m_pieceMap), map);
  EXPECT_EQ(env.notices.Count("SetZoom(0)"), 2);
}

// Without a resolution, the longer cropped side (260) is 10 inches and the height is 10 x 160 /
// 260.
TEST_F(StepFlowTest, SizeStepWithoutResolutionGivesTenInchesAlongTheLongerSide) {
  TakeIn(300, 200, 0);
  Next();
  Next();
  Next();
  EXPECT_FLOAT_EQ(env.doc.m_width, 10.0f);
  EXPECT_FLOAT_EQ(env.doc.m_height, 10.0f * 160 / 260);
}

// Advancing clears both redo stacks and releases the step source. It refuses to go past step 4 or
// to leave step 0.
TEST_F(StepFlowTest, NextForgetsRedoAndLetsTheSourceGo) {
  TakeIn();
  Next();
  Next();
  CKorvalisDoc& d = env.doc;
  ASSERT_TRUE(d.m_stepSource.IsValid());
  d.m_redoHistory.emplace_back();
  d.m_colorRedo.emplace_back(1, 1);
  ASSERT_TRUE(shell::AdvanceStep(d));
  EXPECT_EQ(d.m_step, 4);
  EXPECT_TRUE(d.m_redoHistory.empty());
  EXPECT_TRUE(d.m_colorRedo.empty());
  EXPECT_FALSE(d.m_stepSource.IsValid());
  // Nothing follows the last step, and the welcome page has no Next.
  EXPECT_FALSE(shell::AdvanceStep(d));
  EXPECT_EQ(d.m_step, 4);
  d.m_step = 0;
  EXPECT_FALSE(shell::AdvanceStep(d));
  EXPECT_EQ(d.m_step, 0);
}

// Undo re-enters step 3 from its uncropped start, which crops again to the same width. Redo
// re-enters step 4 and rebuilds the colouring and pieces.
TEST_F(StepFlowTest, UndoAndRedoAcrossStepsEnterTheRightStep) {
  TakeIn();
  Next();
  Next();
  Next();
  CKorvalisDoc& d = env.doc;
  const unsigned croppedWidth = d.m_work.m_width;
  d.OnEditUndo();
  EXPECT_EQ(d.m_step, 3);
  EXPECT_EQ(d.m_history.size(), 3u);
  // Step 3 begins again from its uncropped picture and crops it once.
  EXPECT_EQ(d.m_work.m_width, croppedWidth);
  EXPECT_EQ(Bytes(d.m_stepSource), Bytes(d.m_work));
  d.OnEditRedo();
  EXPECT_EQ(d.m_step, 4);
  EXPECT_EQ(d.m_history.size(), 4u);
  EXPECT_TRUE(d.m_colored.IsValid());
  EXPECT_TRUE(d.m_pieceMap.IsValid());
}

// Only a modified document asks the question. Cancel gives false and Ok gives true. Starting a new
// project returns to step 0 with a valid work image and marks the document modified.
TEST_F(StepFlowTest, NewProjectAsksOnlyWhenThereAreChanges) {
  TakeIn(500, 500);
  CKorvalisDoc& d = env.doc;
  d.SetModifiedFlag(false);
  EXPECT_TRUE(shell::ConfirmNewProject(d, env.notifier));
  EXPECT_TRUE(env.notifier.Boxes().empty());

  d.SetModifiedFlag(true);
  env.notifier.Script({platform::Answer::Cancel, platform::Answer::Ok});
  EXPECT_FALSE(shell::ConfirmNewProject(d, env.notifier));
  EXPECT_TRUE(shell::ConfirmNewProject(d, env.notifier));
  ASSERT_EQ(env.notifier.Boxes().size(), 2u);
  const platform::MessageBox& box = env.notifier.Boxes()[0];
  EXPECT_EQ(box.text, shell::texts::kNewProjectQuestion);
  EXPECT_EQ(box.caption, "New Project");
  EXPECT_EQ(box.buttons, platform::Buttons::OkCancel);

  shell::StartNewProject(d);
  EXPECT_EQ(d.m_step, 0);
  EXPECT_TRUE(d.m_work.IsValid());
  EXPECT_TRUE(d.IsModified());
}

}  // namespace
