/*
 * Exercises each panel of the step window inside a StepHost. Controls are pressed with real clicks
 * and keys, or with events sent straight to them. The test then reads the host's document,
 * profile, notifier and command tables to see what the press did. EnterAt sets the document at a
 * chosen step, with a framed working picture, one history copy per earlier step, a whole-picture
 * crop and 100 dpi, and only then has the step window show that step's panel. Message boxes and
 * the modal Repetitions dialog are driven from inside their own loops, through the notifier's
 * onShow hook or a polling timer, so a test can act while the program is still waiting on them.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cmath>

#include "platform/CommandIds.h"
#include "shell/BlackWhiteStep.h"
#include "shell/SizeStep.h"
#include "shell/StepTexts.h"
#include "shell/wx/RepeatDlg.h"
#include "step_host.h"

namespace {

using steptest::Pump;
using steptest::StepHost;
namespace id = panel_id;
namespace cmd = platform::cmd;

// Raw pixel bytes for comparing pictures; an invalid picture gives an empty vector, so two freed
// pictures compare equal.
std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  if (!img.IsValid()) return {};
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}

// Types into a text box with real keys, replacing what it holds.
void TypeInto(wxTextCtrl* box, const char* text) {
  ASSERT_NE(box, nullptr);
  box->SetFocus();
  // Selecting all first makes the typed text replace the old contents; an empty text sends Delete
  // instead, leaving the box empty.
  box->SelectAll();
  Pump({}, 5);
  wxUIActionSimulator sim;
  if (*text)
    sim.Text(text);
  else
    sim.Char(WXK_DELETE);
  Pump({}, 20);
}

class StepPanelsTest : public testing::Test {
protected:
  // The document at `step` with a working picture of w x h, shown by the step window.
  void EnterAt(int step, unsigned w = 2000, unsigned h = 1000) {
    CKorvalisDoc& d = host.doc;
    steptest::FramedPicture(d.m_work, w, h, 10);
    d.m_colored.Free();
    d.m_history.clear();
    // Each earlier step leaves one history copy of the working picture, so step 4 gets three; the
    // crop below covers the whole picture with right and bottom inclusive.
    for (int i = 1; i < step; ++i) {
      d.m_history.emplace_back();
      ASSERT_EQ(d.m_history.back().CopyFrom(d.m_work), 0);
    }
    d.m_crop = kit::KitRect{0, 0, static_cast<int>(w) - 1, static_cast<int>(h) - 1};
    // At 100 dpi the default 2000 x 1000 picture prints at 20.00 x 10.00, the sizes the size tests
    // start from.
    d.m_dpi = 100;
    d.m_step = step;
    // ShowStep builds the panel for m_step, so it must come after the fields above are set.
    host.step->ShowStep();
    Pump();
  }
  StepHost host;
};

// ---- bring in ----

TEST_F(StepPanelsTest, BringInButtonsRunTheirCommands) {
  std::vector<int> ran;
  // Each handler records its command id, so the order in ran shows which button ran which command.
  for (int c : {cmd::kFileOpen, cmd::kScan, cmd::kFindFreePatterns, cmd::kEditPaste})
    host.appCommands.OnCommand(c, [&ran, c] { ran.push_back(c); });
  host.Click(host.Control(id::kOpenFile), [&] { return ran.size() == 1; });
  host.Click(host.Control(id::kScan), [&] { return ran.size() == 2; });
  host.Click(host.Control(id::kFindPatterns), [&] { return ran.size() == 3; });
  host.Click(host.Control(id::kPaste), [&] { return ran.size() == 4; });
  EXPECT_EQ(ran, (std::vector<int>{cmd::kFileOpen, cmd::kScan, cmd::kFindFreePatterns, cmd::kEditPaste}));
  // A greyed command is refused from the panel as from the menu.
  host.appCommands.OnUpdate(cmd::kScan, [](platform::CmdUI& ui) { ui.Enable(false); });
  host.Click(host.Control(id::kScan));
  EXPECT_EQ(ran.size(), 4u);
  // The Paste button takes the clipboard's picture without asking whether Paste is enabled.
  int direct = 0;
  // With pasteDirect set, the Paste click is counted here and never reaches the kEditPaste
  // handler, even though that command is disabled.
  host.pasteDirect = [&] { ++direct; };
  host.appCommands.OnUpdate(cmd::kEditPaste, [](platform::CmdUI& ui) { ui.Enable(false); });
  host.Click(host.Control(id::kPaste), [&] { return direct == 1; });
  EXPECT_EQ(direct, 1);
  EXPECT_EQ(ran.size(), 4u);
}

// The Paste button's handler takes a picture in, which replaces its own panel and then shows
// the low-detail box in a nested event loop: the panel must outlive its handler.
TEST_F(StepPanelsTest, PasteThroughTheBringInPanelWithANestedLoop) {
  CStepPanelDlg* bringIn = host.Panel();
  ASSERT_EQ(host.Template(), 145);
  bool sawRetiredPanel = false;
  int loops = 0;
  // Each box runs a nested loop for 150 ms, as a modal box would, while the paste handler that
  // replaced the panel is still on the stack.
  host.notifier.onShow = [&](const platform::MessageBox&) {
    ++loops;
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(150);
    // Idle time in the nested loop: a panel deleted now would be freed under its handler.
    wxTheApp->CallAfter([&] {
      sawRetiredPanel = wxWindow::FindWindowByName("StepPanel145", host.frame) == bringIn && !bringIn->IsShown() &&
                        !bringIn->IsEnabled();
    });
    loop.Run();
  };
  host.pasteDirect = [&] {
    CRasterImage picture;
    steptest::FramedPicture(picture, 300, 200, 5);
    ASSERT_TRUE(host.doc.SetNewImage(picture));
  };
  // Waits until the box has been shown once and the retired panel has been freed after its handler
  // returned.
  host.Click(host.Control(id::kPaste), [&] { return loops == 1 && host.step->RetiredCount() == 0; });
  EXPECT_EQ(loops, 1);
  EXPECT_TRUE(sawRetiredPanel);
  EXPECT_EQ(host.Template(), 146);
  EXPECT_EQ(host.doc.m_step, 1);
  EXPECT_EQ(host.step->RetiredCount(), 0u);
  EXPECT_EQ(wxWindow::FindWindowByName("StepPanel145", host.frame), nullptr);
}

// ---- straighten ----

TEST_F(StepPanelsTest, TurnMirrorAndFlipFromTheStraightenPanel) {
  EnterAt(1, 300, 200);
  CKorvalisDoc& d = host.doc;
  const auto original = Bytes(d.m_work);
  auto* slider = host.Control<wxSlider>(id::kTurnSlider);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetMin(), 0);
  EXPECT_EQ(slider->GetMax(), 60);
  // The slider runs 0 to 60 from a middle of 30, and Turn at 30 changes neither the angle nor the
  // pixels.
  EXPECT_EQ(slider->GetValue(), 30);
  host.Click(host.Control(id::kTurn));
  EXPECT_EQ(d.m_angle, 0.0);
  EXPECT_EQ(Bytes(d.m_work), original);

  slider->SetValue(45);
  host.Click(host.Control(id::kTurn), [&] { return d.m_angle != 0.0; });
  // 0.017453292519943295 is pi / 180, so slider 45 gives 7.5 degrees in radians, and the turned
  // picture comes out wider than 300.
  EXPECT_DOUBLE_EQ(d.m_angle, 7.5 * 0.017453292519943295);
  EXPECT_GT(d.m_work.m_width, 300u);
  // Flip makes the angle negative, and Mirror then makes it positive again.
  host.Click(host.Control(id::kFlip), [&] { return d.m_angle < 0.0; });
  EXPECT_DOUBLE_EQ(d.m_angle, -7.5 * 0.017453292519943295);
  host.Click(host.Control(id::kMirror), [&] { return d.m_angle > 0.0; });
  slider->SetValue(15);
  // The expected 0 after slider 15 matches a turn of -7.5 degrees from +7.5.
  host.Click(host.Control(id::kTurn), [&] { return d.m_angle == 0.0; });
  EXPECT_EQ(d.m_angle, 0.0);
  // Back to straight: the reflected picture itself, never turned.
  EXPECT_EQ(d.m_work.m_width, 300u);
  // At angle 0 the step source is released and the picture is 300 wide again.
  EXPECT_FALSE(d.m_stepSource.IsValid());
}

// ---- black and white ----

TEST_F(StepPanelsTest, BlackAndWhiteConvertsOncePerSliderMove) {
  EnterAt(2, 400, 300);
  host.Click(host.Control(id::kNext), [&] { return host.Template() == 148; });
  ASSERT_EQ(host.Template(), 148);
  CKorvalisDoc& d = host.doc;
  shell::BlackWhiteStep* bw = host.Panel()->BlackWhite();
  ASSERT_NE(bw, nullptr);
  CRasterImage expected;
  ASSERT_EQ(expected.CopyFrom(d.m_stepSource), 0);
  // On entry the panel has already converted: the working picture equals the step source after
  // Threshold(-1), with the Automatic radio on.
  expected.Threshold(-1);
  EXPECT_EQ(Bytes(d.m_work), Bytes(expected));
  EXPECT_TRUE(host.Control<wxCheckBox>(id::kBlackWhite)->GetValue());
  EXPECT_TRUE(host.Control<wxRadioButton>(id::kAutomatic)->GetValue());
  EXPECT_FALSE(host.Control(id::kFindEdges)->IsShown());

  auto* slider = host.Control<wxSlider>(id::kLevelSlider);
  const int start = slider->GetValue();
  const int conversions = bw->Conversions();
  slider->SetFocus();
  Pump({}, 5);
  wxUIActionSimulator sim;
  // One Right-arrow key moves the slider one notch; the wait and the extra pump would catch a
  // second conversion.
  sim.Char(WXK_RIGHT);
  Pump([&] { return bw->Conversions() > conversions; });
  Pump({}, 10);
  EXPECT_EQ(bw->Conversions(), conversions + 1);
  EXPECT_NE(slider->GetValue(), start);
  // Moving the slider switches to Manual and converts at the slider's level.
  EXPECT_TRUE(host.Control<wxRadioButton>(id::kManual)->GetValue());
  ASSERT_EQ(expected.CopyFrom(d.m_stepSource), 0);
  expected.Threshold(slider->GetValue());
  EXPECT_EQ(Bytes(d.m_work), Bytes(expected));

  const auto unconverted = Bytes(d.m_stepSource);
  // Unchecking black and white frees the step source, restores the unconverted picture and stores
  // threshold 0 in the profile.
  host.Click(host.Control(id::kBlackWhite), [&] { return !d.m_stepSource.IsValid(); });
  EXPECT_EQ(Bytes(d.m_work), unconverted);
  EXPECT_EQ(host.profile.GetInt("", "threshold", 1), 0);

  // Choosing Outline stores outline 1 and findedges 0, and turns black and white back on.
  host.Click(host.Control(id::kOutline), [&] { return host.profile.Has("", "outline"); });
  EXPECT_EQ(host.profile.GetInt("", "outline", 0), 1);
  EXPECT_EQ(host.profile.GetInt("", "findedges", 1), 0);
  EXPECT_TRUE(host.Control<wxCheckBox>(id::kBlackWhite)->GetValue());
  EXPECT_TRUE(host.Control<wxCheckBox>(id::kOutline)->GetValue());
}

TEST_F(StepPanelsTest, BlackAndWhiteOpensClearedWhenTheProfileSaysSo) {
  // With threshold 0 stored, the panel opens unchecked and leaves the picture unconverted, but
  // still sets the slider to the source's automatic level.
  host.profile.WriteInt("", "threshold", 0);
  EnterAt(2, 400, 300);
  host.Click(host.Control(id::kNext), [&] { return host.Template() == 148; });
  CKorvalisDoc& d = host.doc;
  EXPECT_FALSE(host.Control<wxCheckBox>(id::kBlackWhite)->GetValue());
  EXPECT_EQ(Bytes(d.m_work), Bytes(d.m_stepSource));
  EXPECT_EQ(host.Control<wxSlider>(id::kLevelSlider)->GetValue(), d.m_stepSource.FindAutoThreshold());
}

// ---- size and colour ----

TEST_F(StepPanelsTest, TypedSizesFollowTheLockAndRefuseWhatCannotBeStored) {
  EnterAt(4);
  CKorvalisDoc& d = host.doc;
  ASSERT_EQ(host.Template(), 149);
  auto* width = host.Control<wxTextCtrl>(id::kWidth);
  auto* height = host.Control<wxTextCtrl>(id::kHeight);
  EXPECT_EQ(width->GetValue(), "20.00");
  EXPECT_EQ(height->GetValue(), "10.00");
  EXPECT_TRUE(host.Control<wxCheckBox>(id::kLock)->GetValue());
  d.SetModifiedFlag(false);
  // With the lock on, the 2:1 ratio of 20 x 10 carries over: width 10 gives height 5, and the
  // document is marked modified.
  TypeInto(width, "10");
  EXPECT_EQ(height->GetValue(), "5.00");
  EXPECT_FLOAT_EQ(d.m_width, 10.0f);
  EXPECT_TRUE(d.IsModified());

  // Text that is not a number sets the width to 0 and leaves the height as it was.
  TypeInto(width, "abc");
  EXPECT_EQ(d.m_width, 0.0f);
  EXPECT_EQ(height->GetValue(), "5.00");

  host.notifier.Script({});
  // 99999 is refused with the printed-size range box; the stored width stays at most 10000 and the
  // box is rewritten with it.
  TypeInto(width, "99999");
  EXPECT_FALSE(host.notifier.Boxes().empty());
  EXPECT_EQ(host.notifier.Boxes().back().text, shell::texts::kPrintedSizeRange);
  EXPECT_LE(d.m_width, 10000.0f);
  EXPECT_EQ(width->GetValue(), wxString::FromUTF8(host.Panel()->Size()->FormatInUnits(d.m_width)));

  auto* percent = host.Control<wxTextCtrl>(id::kPercent);
  TypeInto(width, "8");
  TypeInto(percent, "150");
  // Width 8 at 150 percent gives 12 and, through the lock, height 6; the percent box keeps 150.
  host.Click(host.Control(id::kPercentButton), [&] { return d.m_width == 12.0f; });
  EXPECT_EQ(width->GetValue(), "12.00");
  EXPECT_EQ(height->GetValue(), "6.00");
  EXPECT_EQ(percent->GetValue(), "150");

  auto* units = host.Control<wxChoice>(id::kUnits);
  units->SetSelection(1);
  // SetSelection raises no event, so the choice event is sent by hand: selection 1 sets
  // centimetres, stores unit 2, and the width becomes 12 x 0.3937, about 4.72.
  wxCommandEvent change(wxEVT_CHOICE, id::kUnits);
  change.SetInt(1);
  change.SetEventObject(units);
  units->ProcessWindowEvent(change);
  EXPECT_EQ(d.m_units, kUnitsCentimetres);
  EXPECT_EQ(host.profile.GetInt("", "unit", 0), 2);
  EXPECT_FLOAT_EQ(d.m_width, 12 * 0.3937f);
  host.Screenshot("panel149-typed");
}

TEST_F(StepPanelsTest, MeasuringFollowsOnlyOnByPart) {
  EnterAt(4);
  CKorvalisDoc& d = host.doc;
  // The measured line runs from (100,100) to (400,500), 300 across and 400 down, so it is 500
  // pixels long.
  d.m_measureX1 = 100;
  d.m_measureY1 = 100;
  d.m_measureX2 = 400;
  d.m_measureY2 = 500;
  auto* tabs = host.Control<wxNotebook>(id::kSizeTabs);
  auto* length = host.Control<wxTextCtrl>(id::kLength);
  ASSERT_NE(length, nullptr);
  // On All a Ctrl+click moves the points and nothing else.
  host.step->MeasurePointsMoved();
  EXPECT_FLOAT_EQ(d.m_width, 20.0f);

  tabs->SetSelection(1);
  Pump();
  EXPECT_EQ(d.m_sizeMode, 1);
  EXPECT_EQ(length->GetValue(), "0.00");
  EXPECT_TRUE(length->IsShownOnScreen());
  EXPECT_FALSE(host.Control(id::kWidth)->IsShownOnScreen());
  host.Screenshot("panel149-bypart");
  // A length of 10 over 500 pixels is 0.02 per pixel, so 2000 x 1000 prints at 40 x 20.
  TypeInto(length, "10");
  EXPECT_FLOAT_EQ(d.m_width, 40.0f);
  EXPECT_FLOAT_EQ(d.m_height, 20.0f);
  EXPECT_EQ(host.Control<wxTextCtrl>(id::kWidth)->GetValue(), "40.00");
  // The line now runs 1000 pixels across; with the length still 10 that is 0.01 per pixel, giving
  // 20 x 10.
  d.m_measureX2 = 1100;
  d.m_measureY2 = 100;
  host.step->MeasurePointsMoved();
  EXPECT_FLOAT_EQ(d.m_width, 20.0f);
  EXPECT_EQ(host.Control<wxTextCtrl>(id::kHeight)->GetValue(), "10.00");

  // A new size panel opens on the tab the document names.
  host.step->ShowStep();
  Pump();
  EXPECT_EQ(host.Control<wxNotebook>(id::kSizeTabs)->GetSelection(), 1);
  EXPECT_EQ(host.Control<wxTextCtrl>(id::kLength)->GetValue(), "10.00");
}

TEST_F(StepPanelsTest, LineWidthAndPrintButtons) {
  EnterAt(4);
  // A stored width of 24 must open the choice at entry 3.
  host.profile.WriteInt("", "width", 24);
  host.step->ShowStep();
  Pump();
  auto* widths = host.Control<wxChoice>(id::kLineWidth);
  EXPECT_EQ(widths->GetSelection(), 3);
  EXPECT_EQ(widths->GetString(1), "1/8\"");
  host.view->SetShowColors(true);
  // Choosing entry 5 stores width 0 and turns off the view's colours.
  widths->SetSelection(5);
  wxCommandEvent change(wxEVT_CHOICE, id::kLineWidth);
  change.SetInt(5);
  change.SetEventObject(widths);
  widths->ProcessWindowEvent(change);
  EXPECT_EQ(host.profile.GetInt("", "width", -1), 0);
  EXPECT_FALSE(host.view->GetShowColors());

  std::vector<int> ran;
  for (int c : {cmd::kFilePrintPreview, cmd::kFilePrint})
    host.frameCommands.OnCommand(c, [&ran, c] { ran.push_back(c); });
  // Preview and Print go to the frame's command table, and a disabled Print refuses the button
  // too.
  host.Click(host.Control(id::kPreviewFirst), [&] { return ran.size() == 1; });
  host.Click(host.Control(id::kThenPrint), [&] { return ran.size() == 2; });
  EXPECT_EQ(ran, (std::vector<int>{cmd::kFilePrintPreview, cmd::kFilePrint}));
  host.frameCommands.OnUpdate(cmd::kFilePrint, [](platform::CmdUI& ui) { ui.Enable(false); });
  host.Click(host.Control(id::kThenPrint));
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(StepPanelsTest, NewProjectAsksWhenModified) {
  EnterAt(4);
  CKorvalisDoc& d = host.doc;
  d.SetModifiedFlag(true);
  // Answers for the two boxes in turn: Cancel keeps step 4 and template 149; Ok goes to template
  // 145 at step 0 with the palette on and the working picture kept.
  host.notifier.Script({platform::Answer::Cancel, platform::Answer::Ok});
  host.Click(host.Control(id::kNewProject), [&] { return host.notifier.Boxes().size() == 1; });
  EXPECT_EQ(host.Template(), 149);
  EXPECT_EQ(d.m_step, 4);
  ASSERT_EQ(host.notifier.Boxes().size(), 1u);
  EXPECT_EQ(host.notifier.Boxes()[0].caption, "New Project");
  host.Click(host.Control(id::kNewProject), [&] { return host.Template() == 145; });
  EXPECT_EQ(host.Template(), 145);
  EXPECT_EQ(d.m_step, 0);
  EXPECT_TRUE(host.paletteEnabled);
  EXPECT_TRUE(d.m_work.IsValid());
}

// ---- Repetitions ----

TEST_F(StepPanelsTest, RepetitionsDialogKeepsItsRangesAndOffChangesNothing) {
  EnterAt(4);
  CKorvalisDoc& d = host.doc;
  auto findDialog = [] { return dynamic_cast<CRepeatDlg*>(wxWindow::FindWindowByName("Repetitions")); };
  auto field = [](CRepeatDlg* dlg, int fieldId) { return static_cast<wxTextCtrl*>(dlg->FindControl(fieldId)); };
  auto press = [](CRepeatDlg* dlg, int buttonId) {
    wxCommandEvent e(wxEVT_BUTTON, buttonId);
    e.SetEventObject(dlg->FindWindow(buttonId));
    dlg->FindWindow(buttonId)->ProcessWindowEvent(e);
  };
  std::vector<std::string> seen;
  bool shot = false;
  // Drives the modal dialog from inside its own loop: a timer looks for it until it shows.
  std::function<void(CRepeatDlg*)> drive;
  wxTimer poll;
  // Polls until the dialog is modal, then stops and runs drive from inside the dialog's own modal
  // loop.
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    CRepeatDlg* dlg = findDialog();
    if (!dlg || !dlg->IsModal()) return;
    poll.Stop();
    drive(dlg);
  });
  drive = [&](CRepeatDlg* dlg) {
    seen.push_back(std::string(field(dlg, repeat_id::kAcross)->GetValue().utf8_str()) + " " +
                   std::string(field(dlg, repeat_id::kSpacingX)->GetValue().utf8_str()));
    if (!shot) {
      shot = true;
      Pump({}, 5);
      if (const char* dir = std::getenv("KORVALIS_SHOT_DIR")) {
        wxClientDC screen(dlg);
        const wxSize size = dlg->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        memory.SelectObject(wxNullBitmap);
        bitmap.SaveFile(wxString(dir) + "/dialog152.png", wxBITMAP_TYPE_PNG);
      }
    }
    // Across 0 and 20000 are each refused with the copies-range box, and an unreadable vertical
    // spacing with the enter-a-number box; the dialog stays open after each.
    field(dlg, repeat_id::kAcross)->ChangeValue("0");
    press(dlg, wxID_OK);  // refused: stays open
    EXPECT_TRUE(dlg->IsModal());
    field(dlg, repeat_id::kAcross)->ChangeValue("20000");
    press(dlg, wxID_OK);
    EXPECT_TRUE(dlg->IsModal());
    field(dlg, repeat_id::kAcross)->ChangeValue("5");
    field(dlg, repeat_id::kSpacingY)->ChangeValue("abc");
    press(dlg, wxID_OK);
    EXPECT_TRUE(dlg->IsModal());
    // With valid values OK closes it: across 5, down kept at 3, vertical spacing 0.5.
    field(dlg, repeat_id::kSpacingY)->ChangeValue("0.5");
    press(dlg, wxID_OK);
  };
  poll.Start(50);
  host.Click(host.Control(id::kRepeat), [&] { return d.m_repeat; });
  EXPECT_TRUE(d.m_repeat);
  EXPECT_EQ(d.m_repeatAcross, 5);
  EXPECT_EQ(d.m_repeatDown, 3);
  EXPECT_FLOAT_EQ(d.m_repeatSpacingY, 0.5f);
  EXPECT_EQ(host.Control<wxButton>(id::kRepeat)->GetLabel(), "Repeat: On");
  EXPECT_EQ(host.notifier.Texts(), (std::vector<std::string>{shell::texts::kCopiesRange, shell::texts::kCopiesRange,
                                                             shell::texts::kEnterNumber}));
  // The dialog opened showing across 3 and horizontal spacing 1.
  EXPECT_EQ(seen, (std::vector<std::string>{"3 1"}));

  // Off turns repetitions off and keeps every number.
  drive = [&](CRepeatDlg* dlg) {
    seen.push_back(std::string(field(dlg, repeat_id::kAcross)->GetValue().utf8_str()));
    field(dlg, repeat_id::kAcross)->ChangeValue("9");
    // Cancel turns repetitions off and discards the typed 9, so across stays 5.
    press(dlg, wxID_CANCEL);
  };
  poll.Start(50);
  host.Click(host.Control(id::kRepeat), [&] { return !d.m_repeat; });
  EXPECT_FALSE(d.m_repeat);
  EXPECT_EQ(d.m_repeatAcross, 5);
  EXPECT_EQ(host.Control<wxButton>(id::kRepeat)->GetLabel(), "Repeat: Off");
  EXPECT_EQ(seen.back(), "5");
}

// Pictures at the edges of what can be taken in go through every step.
TEST_F(StepPanelsTest, TinyStripAndPlainPicturesWalkThroughAllSteps) {
  const struct {
    unsigned w, h;
    kit::ColorRef colour;
  } cases[] = {{1, 1, 0xFFFFFF}, {20000, 400, 0xFFFFFF}, {300, 300, 0x000000}, {300, 300, 0xFFFFFF}};
  for (const auto& c : cases) {
    CRasterImage picture;
    ASSERT_EQ(picture.Create(c.w, c.h, 24), 0);
    for (unsigned y = 0; y < c.h; ++y)
      for (unsigned x = 0; x < c.w; ++x) picture.SetPixel(c.colour, x, y);
    ASSERT_TRUE(host.doc.SetNewImage(picture));
    Pump();
    for (int step = 2; step <= 4; ++step) {
      // Template 145 + step: step 2 shows 147, step 4 shows 149.
      host.Click(host.Control(id::kNext), [&] { return host.Template() == 145 + step; });
      ASSERT_EQ(host.doc.m_step, step) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(host.doc.m_work.IsValid());
    // Whatever the picture, the printed sizes it reaches must be storable.
    EXPECT_TRUE(shell::IsStorablePrintedSize(host.doc.m_width));
    EXPECT_TRUE(shell::IsStorablePrintedSize(host.doc.m_height));
  }
}

}  // namespace
