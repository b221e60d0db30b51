// Colouring, picking, measuring and cropping with the real mouse in the real main window:
// clicks go through the X server (XTest), as a person's would.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/uiaction.h>

#include <functional>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "shell/AppCommands.h"
#include "shell/wx/GlassPaletteWnd.h"
#include "shell/wx/MainFrame.h"
#include "shell_test_app.h"
#include "view/ViewGeometry.h"
#include "view/wx/KorvalisView.h"

namespace {

class MouseWindowTest : public testing::Test {
protected:
  void SetUp() override {
    const std::string pattern = ShellTestApp::Patterns() + "/mouse.kvp";
    WritePatternFile(pattern);
    // Whatever an earlier test of this process coloured must not bring up the save question.
    Doc().SetModifiedFlag(false);
    ASSERT_TRUE(ShellTestApp::Get().Commands().OpenDocumentFile(pattern));
    Frame().SetClientSize(1000, 700);
    Frame().LayoutColumns();
    Frame().Raise();
    view = Frame().GetPatternView();
    view->SetZoom(0.0f);
    view->Update();
    PumpUntil([this] { return view->GetDestRect().right > view->GetDestRect().left; });
  }

  // Nothing of a test reaches the next one in the same process: no button held, no capture,
  // no changed pattern, the pointer off the picture.
  void TearDown() override {
    if (view && view->HasCapture()) {
      sim.MouseUp();
      PumpUntil([this] { return !view->HasCapture(); }, 3000);
    }
    Doc().SetModifiedFlag(false);
    sim.MouseMove(Frame().GetScreenRect().GetTopLeft() + wxPoint(2, 2));
    PumpUntil([] { return false; }, 100);
  }

  // Moves the pointer to a picture point and presses a button there.
  // `done` says when the click has been seen; a loaded machine may take a while.
  void ClickAt(kit::KitPoint picture, const std::function<bool()>& done, int button = wxMOUSE_BTN_LEFT,
               bool ctrl = false) {
    const kit::KitPoint c = view->ImageToView(picture);
    sim.MouseMove(view->ClientToScreen(wxPoint(c.x, c.y)));
    PumpUntil([] { return false; }, 100);
    if (ctrl) sim.KeyDown(WXK_CONTROL);
    sim.MouseClick(button);
    if (ctrl) sim.KeyUp(WXK_CONTROL);
    EXPECT_TRUE(PumpUntil(done, 5000)) << "the click at " << picture.x << "," << picture.y << " did nothing";
    PumpUntil([] { return false; }, 50);
  }

  CKorvalisView* view = nullptr;
  wxUIActionSimulator sim;
};

TEST_F(MouseWindowTest, ClicksColourPiecesUndoTakesThemBackAndRightClickPicks) {
  CKorvalisDoc& doc = Doc();
  auto* palette = Frame().GetPaletteWnd();
  palette->SelectEntry(2);
  ClickAt({10, 10}, [&] { return doc.m_colorUndo.size() == 1; });  // the left piece
  ASSERT_EQ(doc.m_colorUndo.size(), 1u);
  const int left = doc.PieceIdAtPoint(10, 10);
  ASSERT_GT(left, 0);
  EXPECT_TRUE(doc.m_pieces.at(left).glass == palette->GetEntry(2));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(view->GetShowColors());

  palette->SelectEntry(5);
  ClickAt({30, 10}, [&] { return doc.m_colorUndo.size() == 2; });  // the right piece, in another glass
  ASSERT_EQ(doc.m_colorUndo.size(), 2u);
  SendMenuCommand(platform::cmd::kEditUndo);
  EXPECT_EQ(doc.PieceIdAtPoint(30, 10), 0);  // back to uncoloured
  SendMenuCommand(platform::cmd::kEditRedo);
  EXPECT_TRUE(doc.m_pieces.at(doc.PieceIdAtPoint(30, 10)).glass == palette->GetEntry(5));

  // A right click on the left piece puts its glass into the current entry.
  palette->SelectEntry(7);
  ClickAt(
      {10, 10}, [&] { return palette->GetEntry(7) == palette->GetEntry(2); }, wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(palette->GetEntry(7) == palette->GetEntry(2));
  EXPECT_EQ(palette->GetCurrentIndex(), 7);
}

TEST_F(MouseWindowTest, CtrlClicksSetTheMeasuringLine) {
  CKorvalisDoc& doc = Doc();
  ClickAt(
      {5, 5}, [&] { return doc.m_measureX2 != 0; }, wxMOUSE_BTN_LEFT, true);
  ClickAt(
      {35, 5}, [&] { return doc.m_measureX2 > 30; }, wxMOUSE_BTN_LEFT, true);
  EXPECT_NEAR(doc.m_measureX1, 5, 1);
  EXPECT_NEAR(doc.m_measureX2, 35, 1);
  EXPECT_TRUE(doc.m_colorUndo.empty());
}

TEST_F(MouseWindowTest, TheCropBoxFollowsADragAndLetsGoCleanly) {
  CKorvalisDoc& doc = Doc();
  doc.m_step = kStepCrop;
  doc.m_crop = {4, 4, 35, 15};
  doc.ConstrainCrop();
  view->Refresh();
  view->Update();
  doc.SetModifiedFlag(false);
  const kit::KitRect before = doc.m_crop;
  const kit::KitPoint from = view->ImageToView({before.left, before.top});
  const kit::KitPoint to = view->ImageToView({before.right - 2, before.bottom - 2});
  sim.MouseMove(view->ClientToScreen(wxPoint(from.x, from.y)));
  PumpUntil([] { return false; }, 150);  // the pointer is there before the press
  sim.MouseDown();
  // A loaded machine may take a while to hand the events over: wait for each to be seen.
  ASSERT_TRUE(PumpUntil([this] { return view->HasCapture(); }, 3000));
  ASSERT_EQ(view->Tools().DragMode(), view::kCropTopLeft) << "pressed at " << from.x << "," << from.y;
  // Past the opposite corner: the box is normalised, never inside out.
  for (int i = 1; i <= 5; ++i) {
    const kit::KitRect was = doc.m_crop;
    sim.MouseMove(
        view->ClientToScreen(wxPoint(from.x + (to.x - from.x) * i / 5 + 20, from.y + (to.y - from.y) * i / 5 + 20)));
    PumpUntil([&] { return doc.m_crop.left != was.left || doc.m_crop.top != was.top || doc.m_crop.right != was.right; },
              1000);
  }
  sim.MouseUp();
  PumpUntil([this] { return !view->HasCapture(); }, 3000);
  EXPECT_FALSE(view->HasCapture());
  EXPECT_NE(doc.m_crop.left, before.left);
  EXPECT_LE(doc.m_crop.left, doc.m_crop.right);
  EXPECT_LE(doc.m_crop.top, doc.m_crop.bottom);
  EXPECT_FALSE(doc.IsModified());  // a drag is no change of the pattern yet
}

}  // namespace

namespace {

TEST(CopyWindow, CopyPutsTheShownPictureOnTheClipboardAndPasteTakesItBack) {
  const std::string pattern = ShellTestApp::Patterns() + "/copy.kvp";
  WritePatternFile(pattern);
  Doc().SetModifiedFlag(false);  // nothing an earlier test changed brings up the save question
  ASSERT_TRUE(ShellTestApp::Get().Commands().OpenDocumentFile(pattern));
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("before"));
  wxTheClipboard->Close();
  // The Paste state is asked at most twice a second: a picture an earlier test left on the
  // clipboard may still be what it last saw.
  EXPECT_TRUE(PumpUntil([] { return !MenuEnabled(platform::cmd::kEditPaste); }, 2000))
      << "text alone is nothing to paste";
  Frame().GetPatternView()->SetFocus();
  SendMenuCommand(platform::cmd::kEditCopy);
  wxBitmapDataObject copied;
  ASSERT_TRUE(wxTheClipboard->Open());
  const bool gotBitmap = wxTheClipboard->GetData(copied);
  wxTheClipboard->Close();
  ASSERT_TRUE(gotBitmap);
  EXPECT_EQ(copied.GetBitmap().GetWidth(), 40);
  EXPECT_EQ(copied.GetBitmap().GetHeight(), 20);
  // The Paste state is asked at most twice a second; it follows within a moment.
  EXPECT_TRUE(PumpUntil([] { return MenuEnabled(platform::cmd::kEditPaste); }, 2000));
  ShellTestApp::Get().notifier->Script({platform::Answer::No});
  SendMenuCommand(platform::cmd::kEditPaste);
  EXPECT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_EQ(Doc().m_work.m_width, 40u);
  EXPECT_EQ(Doc().m_work.m_height, 20u);
  Doc().SetModifiedFlag(false);
}

}  // namespace
