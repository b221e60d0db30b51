#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "imaging/kit/kit_buffer.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"

namespace {

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0x000000;

CGlass Solid(kit::ColorRef c) {
  CGlass g;
  g.m_color = c;
  return g;
}
std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}

// A document whose step window is played by the fake notices: showing a step keeps the image
// history, as the real step window does.
class UndoTest : public testing::Test {
protected:
  void SetUp() override {
    g_nextPieceId = 0;
    env.notices.onShowStep = [this] { env.doc.EnterStepHistory(); };
  }
  void TearDown() override { g_nextPieceId = 0; }

  // Three boxes side by side, 10 x 10 inside each, at the colouring step.
  void MakeColouringStep(kit::ColorRef paper = kWhite) {
    CKorvalisDoc& d = env.doc;
    MakePicture(d.m_work, 37, 12, paper);
    for (int x = 0; x < 37; ++x) d.m_work.SetPixel(kBlack, x, 0), d.m_work.SetPixel(kBlack, x, 11);
    for (int y = 0; y < 12; ++y)
      for (int x : {0, 12, 24, 36}) d.m_work.SetPixel(kBlack, x, y);
    ASSERT_EQ(d.m_colored.CopyFrom(d.m_work), 0);
    d.BuildPieceMap();
    d.m_step = kStepSizeColor;
  }
  kit::ColorRef ColoredAt(int x, int y) const { return env.doc.m_colored.GetPixel24(x, y); }
  int IdAt(int x, int y) const { return env.doc.PieceIdAtPoint(x, y); }

  // Walks the document through steps 1..n, each with its own working image.
  void WalkToStep(int n) {
    CKorvalisDoc& d = env.doc;
    for (int step = 1; step <= n; ++step) {
      MakePicture(d.m_work, 4, 4, kit::MakeColorRef(step * 10, 0, 0));
      d.m_step = step;
      d.Notices().ShowStep();
    }
  }
  kit::ColorRef WorkColour() const { return env.doc.m_work.GetPixel24(0, 0); }

  DocEnv env;
};

TEST_F(UndoTest, ColouringsAreTakenBackAndGivenBackInOrder) {
  MakeColouringStep();
  CKorvalisDoc& d = env.doc;
  CGlass a = Solid(kit::MakeColorRef(200, 0, 0));
  CGlass b = Solid(kit::MakeColorRef(0, 0, 200));
  CGlass other = Solid(kit::MakeColorRef(0, 150, 0));
  ASSERT_TRUE(d.ColorPieceAt({30, 5}, other));  // a second piece, to watch the renumbering
  ASSERT_TRUE(d.ColorPieceAt({5, 5}, a));
  ASSERT_TRUE(d.ColorPieceAt({5, 5}, b));
  EXPECT_EQ(ColoredAt(5, 5), b.m_color);
  EXPECT_TRUE(d.IsModified());

  d.OnEditUndo();  // the piece has glass A again, under a new id
  EXPECT_EQ(ColoredAt(5, 5), a.m_color);
  EXPECT_EQ(d.m_pieces.at(IdAt(5, 5)).glass, a);

  d.OnEditUndo();  // the region was empty before A
  EXPECT_EQ(ColoredAt(5, 5), kWhite);
  EXPECT_EQ(IdAt(5, 5), 0);
  EXPECT_EQ(d.m_pieceMap.GetBits()[(5 * 37 + 5) * 3], 255);  // grey kept in the map
  ASSERT_EQ(d.m_pieces.size(), 1u);
  EXPECT_EQ(d.m_pieces.begin()->second.number, 1);

  d.OnEditRedo();
  EXPECT_EQ(ColoredAt(5, 5), a.m_color);
  d.OnEditRedo();
  EXPECT_EQ(ColoredAt(5, 5), b.m_color);
  EXPECT_FALSE(d.CanRedo());
}

TEST_F(UndoTest, ANewColouringForgetsWhatWasTakenBack) {
  MakeColouringStep();
  CKorvalisDoc& d = env.doc;
  CGlass a = Solid(0x0000C8), b = Solid(0x00C800);
  ASSERT_TRUE(d.ColorPieceAt({5, 5}, a));
  d.OnEditUndo();
  EXPECT_TRUE(d.CanRedo());
  ASSERT_TRUE(d.ColorPieceAt({18, 5}, b));
  EXPECT_FALSE(d.CanRedo());
}

// Taking a new piece back shows what the region held before: a light grey picture kept as it
// is stays light grey, it does not turn white.
TEST_F(UndoTest, UndoingANewPieceRestoresThePictureUnderIt) {
  const kit::ColorRef paper = kit::MakeColorRef(235, 235, 235);
  MakeColouringStep(paper);
  CKorvalisDoc& d = env.doc;
  CGlass a = Solid(0x0000C8);
  ASSERT_TRUE(d.ColorPieceAt({5, 5}, a));
  d.OnEditUndo();
  EXPECT_EQ(ColoredAt(5, 5), paper);
  EXPECT_EQ(Bytes(d.m_colored), Bytes(d.m_work));
}

TEST_F(UndoTest, ImageUndoStepsBackAndRedoForward) {
  WalkToStep(3);
  CKorvalisDoc& d = env.doc;
  ASSERT_EQ(d.m_history.size(), 3u);
  MakePicture(d.m_work, 4, 4, 0x777777);  // an edit within step 3
  MakePicture(d.m_colored, 4, 4, 0x777777);
  ASSERT_TRUE(d.CanUndo());

  d.OnEditUndo();
  EXPECT_EQ(d.m_step, 2);
  EXPECT_EQ(WorkColour(), kit::MakeColorRef(20, 0, 0));  // the working image as step 2 began
  EXPECT_FALSE(d.m_colored.IsValid());
  ASSERT_EQ(d.m_history.size(), 2u);
  EXPECT_EQ(Bytes(d.m_history.back()), Bytes(d.m_work));
  EXPECT_NE(d.m_history.back().GetBits(), d.m_work.GetBits());
  EXPECT_EQ(d.m_redoHistory.size(), 1u);
  const auto& calls = env.notices.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetZoom(0)"), calls.end());

  d.OnEditRedo();
  EXPECT_EQ(d.m_step, 3);
  EXPECT_EQ(WorkColour(), kit::MakeColorRef(30, 0, 0));  // the working image as step 3 began
  EXPECT_EQ(d.m_history.size(), 3u);
  EXPECT_TRUE(d.m_redoHistory.empty());
}

// A step whose copy cannot be had (memory) keeps no empty image in the history: undo steps
// back from the working image itself, and redo brings that picture forward again.
TEST_F(UndoTest, AStepWhoseCopyCannotBeHadKeepsNoEmptyImage) {
  WalkToStep(2);
  CKorvalisDoc& d = env.doc;
  MakePicture(d.m_work, 4, 4, kit::MakeColorRef(30, 0, 0));
  d.m_step = 3;
  {
    kit::ScopedKitAllocationFailure gate(0);
    d.Notices().ShowStep();
    EXPECT_EQ(gate.Refused(), 1);
  }
  ASSERT_EQ(d.m_history.size(), 2u);
  for (const CRasterImage& kept : d.m_history) EXPECT_TRUE(kept.IsValid());
  ASSERT_TRUE(d.CanUndo());

  d.OnEditUndo();
  EXPECT_EQ(d.m_step, 2);
  ASSERT_TRUE(d.m_work.IsValid());
  EXPECT_EQ(WorkColour(), kit::MakeColorRef(20, 0, 0));  // the working image as step 2 began
  EXPECT_EQ(d.m_history.size(), 2u);

  d.OnEditRedo();
  EXPECT_EQ(d.m_step, 3);
  ASSERT_TRUE(d.m_work.IsValid());
  EXPECT_EQ(WorkColour(), kit::MakeColorRef(30, 0, 0));
}

// Redo makes its copy of the image brought forward before anything moves: without the memory
// for it, the working image, both histories and the step stay as they were, and the user is told.
TEST_F(UndoTest, RedoWithoutMemoryForItsCopyChangesNothing) {
  WalkToStep(3);
  CKorvalisDoc& d = env.doc;
  d.OnEditUndo();
  ASSERT_EQ(d.m_step, 2);
  const auto work = Bytes(d.m_work);
  {
    kit::ScopedKitAllocationFailure gate(0);
    d.OnEditRedo();
  }
  EXPECT_EQ(d.m_step, 2);
  ASSERT_TRUE(d.m_work.IsValid());
  EXPECT_EQ(Bytes(d.m_work), work);
  EXPECT_EQ(d.m_history.size(), 2u);
  EXPECT_EQ(d.m_redoHistory.size(), 1u);
  EXPECT_EQ(env.notifier.Texts(), std::vector<std::string>{kNoMemoryText});

  d.OnEditRedo();  // with memory again, the image comes forward
  EXPECT_EQ(d.m_step, 3);
  EXPECT_EQ(WorkColour(), kit::MakeColorRef(30, 0, 0));
}

TEST_F(UndoTest, ColouringsGoBackBeforeImagesAndImagesComeForwardFirst) {
  WalkToStep(4);
  CKorvalisDoc& d = env.doc;
  MakeColouringStep();
  d.Notices().ShowStep();
  ASSERT_EQ(d.m_history.size(), 4u);
  CGlass a = Solid(0x0000C8), b = Solid(0x00C800);
  ASSERT_TRUE(d.ColorPieceAt({5, 5}, a));
  ASSERT_TRUE(d.ColorPieceAt({18, 5}, b));

  d.OnEditUndo();
  d.OnEditUndo();
  EXPECT_EQ(d.m_step, 4);
  EXPECT_TRUE(d.m_pieces.empty());
  d.OnEditUndo();  // only now an image
  EXPECT_EQ(d.m_step, 3);

  d.OnEditRedo();  // the image first, although colourings wait too
  EXPECT_EQ(d.m_step, 4);
  EXPECT_EQ(d.m_colorRedo.size(), 2u);
}

TEST_F(UndoTest, NothingToTakeBackDoesNothing) {
  CKorvalisDoc& d = env.doc;
  WalkToStep(1);
  EXPECT_FALSE(d.CanUndo());
  EXPECT_FALSE(d.CanRedo());
  d.OnEditUndo();
  d.OnEditRedo();
  EXPECT_EQ(d.m_step, 1);
  EXPECT_FALSE(d.IsModified());
}

// After an image undo the panels may go forward again; an old image can then never be brought
// forward past the last step.
TEST_F(UndoTest, ImageRedoNeverPassesTheLastStep) {
  WalkToStep(4);
  CKorvalisDoc& d = env.doc;
  d.OnEditUndo();
  ASSERT_EQ(d.m_step, 3);
  // Going on with the panels is a new edit: what was taken back is forgotten.
  d.ForgetRedo();
  d.m_step = 4;
  d.Notices().ShowStep();
  EXPECT_FALSE(d.CanRedo());
  // Even with a stale image left on the redo stack, redo keeps within the four steps.
  d.m_redoHistory.emplace_back();
  MakePicture(d.m_redoHistory.back(), 4, 4, 0x123456);
  EXPECT_FALSE(d.CanRedo());
  d.OnEditRedo();
  EXPECT_EQ(d.m_step, 4);
  EXPECT_EQ(d.m_history.size(), 4u);
}

// A colouring made on another geometry (its point now outside the picture) is dropped.
TEST_F(UndoTest, StepsOutsideThePictureAreDropped) {
  MakeColouringStep();
  CKorvalisDoc& d = env.doc;
  d.m_colorUndo.emplace_back(500, 500);
  d.m_colorRedo.emplace_back(-3, 4, Solid(0xFF));
  const auto before = Bytes(d.m_colored);
  d.OnEditUndo();
  EXPECT_TRUE(d.m_colorUndo.empty());
  EXPECT_TRUE(d.m_colorRedo.size() == 1u);
  d.OnEditRedo();
  EXPECT_TRUE(d.m_colorRedo.empty());
  EXPECT_TRUE(d.m_colorUndo.empty());
  EXPECT_EQ(Bytes(d.m_colored), before);
}

TEST_F(UndoTest, RouterRefusesADisabledUndo) {
  MakeColouringStep();
  CKorvalisDoc& d = env.doc;
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Document, &d.Commands());
  EXPECT_FALSE(router.QueryState(platform::cmd::kEditUndo).enabled);
  EXPECT_FALSE(router.Execute(platform::cmd::kEditUndo));
  CGlass a = Solid(0x0000C8);
  ASSERT_TRUE(d.ColorPieceAt({5, 5}, a));
  EXPECT_TRUE(router.QueryState(platform::cmd::kEditUndo).enabled);
  EXPECT_FALSE(router.QueryState(platform::cmd::kEditRedo).enabled);
  EXPECT_TRUE(router.Execute(platform::cmd::kEditUndo));
  EXPECT_EQ(ColoredAt(5, 5), kWhite);
  EXPECT_TRUE(router.QueryState(platform::cmd::kEditRedo).enabled);
}

}  // namespace
