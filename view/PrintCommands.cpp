/*
 * Turns the view's state into print jobs and adds the print commands to a command table. Prepare
 * runs the checks before any dialog: a document with a printed width and height above zero, the
 * job's settings from MakeJobSettings, a page count for both orientations on the default paper,
 * ChooseOrientation's pick, and a question before a print of many sheets. OnPrint and
 * OnPrintPreview hand the job to IPrintActions only when Prepare returns one. The orientation and
 * alignment setters write m_prefs and the profile together, and the radio marks from Register read
 * m_prefs back.
 */
#include "view/PrintCommands.h"

#include <cstdio>
#include <exception>
#include <string>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/Notifier.h"

namespace view {
namespace {

// Counting pages needs only the page's size in inches; any resolution gives the same
// count, so a fixed one serves for the orientation choice.
constexpr int kCountingDpi = 600;

// Notifier's fallback when no document is reachable, so Notifier can always return a reference.
platform::NullNotifier g_nullNotifier;

}  // namespace

// m_profileSettings reads the same profile and serves MakeJobSettings whenever no frame settings
// are set; m_prefs is read once here, and later changes arrive only through the setters.
PrintCommands::PrintCommands(platform::IProfile& profile, PrintViewState view, IPrintActions* actions,
                             const IPrintSettings* frameSettings)
    : m_profile(profile),
      m_view(std::move(view)),
      m_actions(actions),
      m_frame(frameSettings),
      m_profileSettings(profile),
      m_prefs(PrintPreferences::Load(profile)) {}

platform::INotifier& PrintCommands::Notifier() const {
  // Each callback in m_view may be empty; an empty document callback counts as no document.
  CKorvalisDoc* doc = m_view.document ? m_view.document() : nullptr;
  return doc ? doc->Notifier() : static_cast<platform::INotifier&>(g_nullNotifier);
}

bool PrintCommands::CanPrint() const {
  CKorvalisDoc* doc = m_view.document ? m_view.document() : nullptr;
  return doc && doc->m_step == kStepSizeColor;
}

// The line width is read from the profile on each call, so a changed width applies to the next
// job; the adjust decision then depends on both the colour choice and that width.
PrintJobSettings PrintCommands::MakeJobSettings() const {
  PrintJobSettings s;
  CKorvalisDoc* doc = m_view.document ? m_view.document() : nullptr;
  const bool showColors = m_view.showColors && m_view.showColors();
  s.colored = doc && IsColoredPrint(showColors, *doc);
  s.lineWidth = ReadLineWidth(m_profile);
  s.adjustLineWidth = DecideAdjustLineWidth(s.colored, s.lineWidth);
  // The main window's settings win when set; otherwise the profile's values stand in for them.
  const IPrintSettings& frame = m_frame ? *m_frame : m_profileSettings;
  s.redLines = frame.PrintLinesRed();
  s.showPageNumbers = frame.ShowPageNumbers();
  s.showNumbers = m_view.showNumbers && m_view.showNumbers();
  s.horzAlignment = m_prefs.horzAlignment;
  s.vertAlignment = m_prefs.vertAlignment;
  return s;
}

std::optional<PreparedPrint> PrintCommands::Prepare(bool preview) {
  CKorvalisDoc* doc = m_view.document ? m_view.document() : nullptr;
  if (!doc) return std::nullopt;
  platform::INotifier& notifier = Notifier();
  // Written as !(x > 0) so a NaN size is rejected too, which a plain <= 0 test would let through.
  if (!(doc->m_width > 0.0f) || !(doc->m_height > 0.0f)) {
    notifier.Message(kSizeMustBePositive, platform::Buttons::Ok, platform::Icon::None);
    return std::nullopt;
  }
  PreparedPrint job;
  job.settings = MakeJobSettings();
  // If counting throws, the message is shown and the job keeps its defaults, Portrait and 0 pages,
  // and still goes on to the print or preview.
  try {
    const PaperSpec paper = m_actions ? m_actions->DefaultPaper() : PaperSpec{};
    const PrintPattern pattern = PatternFromDocument(*doc);
    const int portrait =
        CountPrintPages(pattern, MakePageGeometry(paper, PageOrientation::Portrait, kCountingDpi, kCountingDpi));
    const int landscape =
        CountPrintPages(pattern, MakePageGeometry(paper, PageOrientation::Landscape, kCountingDpi, kCountingDpi));
    // The casts do not change a value, because CountPrintPages returns either 0 or a positive
    // count.
    job.orientation =
        ChooseOrientation(m_prefs.orientation, static_cast<unsigned>(portrait), static_cast<unsigned>(landscape));
    job.pages = job.orientation == PageOrientation::Portrait ? portrait : landscape;
  } catch (const std::exception&) {
    notifier.Message(kErrorTestingOrientations, platform::Buttons::Ok, platform::Icon::None);
  }
  // A mistyped size or repetition count can ask for hundreds of sheets: a print (not a
  // preview, which wastes no paper) of many sheets asks first.
  if (!preview && NeedsSheetQuestion(job.pages)) {
    // snprintf cuts the question short at the buffer's end rather than writing past it.
    char text[160];
    std::snprintf(text, sizeof text, kManySheetsQuestion, job.pages);
    if (notifier.Message(text, platform::Buttons::OkCancel, platform::Icon::Question) != platform::Answer::Ok)
      return std::nullopt;
  }
  return job;
}

void PrintCommands::OnPrint(bool showDialog) {
  if (!m_actions) return;
  if (auto job = Prepare(false)) m_actions->RunPrint(*job, showDialog);
}

void PrintCommands::OnPrintPreview() {
  if (!m_actions) return;
  if (auto job = Prepare(true)) m_actions->RunPreview(*job);
}

void PrintCommands::SetOrientation(int value) {
  m_prefs.orientation = value;
  m_profile.WriteInt("", kProfilePageOrientation, value);
}

void PrintCommands::SetHorzAlignment(int value) {
  m_prefs.horzAlignment = value;
  m_profile.WriteInt("", kProfileHorzAlignment, value);
}

void PrintCommands::SetVertAlignment(int value) {
  m_prefs.vertAlignment = value;
  m_profile.WriteInt("", kProfileVertAlignment, value);
}

void PrintCommands::Register(platform::CommandTarget& target) {
  namespace ids = platform::cmd;
  const auto enableAtStep4 = [this](platform::CmdUI& ui) { ui.Enable(CanPrint()); };
  // Print and Print Preview share the step check for their enabled state. Print without the dialog
  // gets no update handler.
  target.On(
      ids::kFilePrint, [this] { OnPrint(true); }, enableAtStep4);
  target.OnCommand(ids::kFilePrintDirect, [this] { OnPrint(false); });
  target.On(
      ids::kFilePrintPreview, [this] { OnPrintPreview(); }, enableAtStep4);

  // One row per menu choice: the data member to read for the radio mark, and the setter that
  // stores the value in m_prefs and the profile. For example, kAlignRight stores 2 through
  // SetHorzAlignment and shows its mark while horzAlignment is 2.
  struct Choice {
    int id;
    int value;
    int PrintPreferences::*member;
    void (PrintCommands::*set)(int);
  };
  const Choice choices[] = {
      {ids::kOrientationAutomatic, 0, &PrintPreferences::orientation, &PrintCommands::SetOrientation},
      {ids::kOrientationPortrait, 1, &PrintPreferences::orientation, &PrintCommands::SetOrientation},
      {ids::kOrientationLandscape, 2, &PrintPreferences::orientation, &PrintCommands::SetOrientation},
      {ids::kAlignLeft, 0, &PrintPreferences::horzAlignment, &PrintCommands::SetHorzAlignment},
      {ids::kAlignCenterHorz, 1, &PrintPreferences::horzAlignment, &PrintCommands::SetHorzAlignment},
      {ids::kAlignRight, 2, &PrintPreferences::horzAlignment, &PrintCommands::SetHorzAlignment},
      {ids::kAlignTop, 0, &PrintPreferences::vertAlignment, &PrintCommands::SetVertAlignment},
      {ids::kAlignCenterVert, 1, &PrintPreferences::vertAlignment, &PrintCommands::SetVertAlignment},
      {ids::kAlignBottom, 2, &PrintPreferences::vertAlignment, &PrintCommands::SetVertAlignment},
  };
  // Each lambda captures its Choice by value, because the choices array is local and ends when
  // Register returns.
  for (const Choice& c : choices) {
    // The update handler marks the radio and leaves the item enabled (it has a handler).
    target.On(
        c.id, [this, c] { (this->*c.set)(c.value); },
        [this, c](platform::CmdUI& ui) { ui.SetRadio(m_prefs.*c.member == c.value); });
  }
}

void PrintCommands::RegisterPrintSetup(platform::CommandTarget& target) {
  // Without actions, Print Setup does nothing.
  target.OnCommand(platform::cmd::kFilePrintSetup, [this] {
    if (m_actions) m_actions->RunPrintSetup();
  });
}

}  // namespace view
