// Template 149: size and colour, the last step's panel. The size tabs are a notebook whose
// two pages hold the All and By Part controls at their template places.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/wx/DialogUnits.h"
#include "shell/SizeStep.h"
#include "shell/wx/RepeatDlg.h"
#include "shell/wx/StepPanel.h"

using platform::ControlKind;
using platform::ControlSpec;
namespace id = panel_id;

namespace {

// 81 x 330.
constexpr ControlSpec kSizeColor[] = {
    {-1, ControlKind::Label,
     "To color pieces, click on a color in the palette, then click inside a piece. Hide piece colors through "
     "the View menu.",
     7, 7, 74, 53},
    {id::kSizeTabs, ControlKind::Notebook, "", 5, 62, 73, 88},
    {id::kUnits, ControlKind::Choice, "inches\ncm", 32, 154, 40, 70},
    {-1, ControlKind::Label, "Line Width", 22, 173, 35, 8},
    {id::kLineWidth, ControlKind::Choice, "Unchanged\n1/8\"\n1/16\"\n1/24\"\n1/32\"\nHairthin", 8, 184, 64, 74},
    {-1, ControlKind::LabelCentred, "Affects preview and printout", 7, 198, 65, 18},
    {id::kPreviewFirst, ControlKind::Button, "Preview First", 14, 223, 50, 14, platform::kDefault},
    {id::kThenPrint, ControlKind::Button, "Then Print", 14, 242, 50, 14},
    {id::kRepeat, ControlKind::Button, "Repeat", 14, 264, 50, 14},
    {id::kNewProject, ControlKind::Button, "New Project", 14, 282, 50, 14},
};

// The All tab's controls, at their places in the panel's units.
constexpr ControlSpec kAllTab[] = {
    {id::kWidthLabel, ControlKind::Label, "Width", 10, 81, 20, 8},
    {id::kWidth, ControlKind::Edit, "", 35, 79, 33, 12, platform::kRightAligned},
    {id::kBar1, ControlKind::LabelCentred, "|", 42, 93, 8, 8},
    {id::kLock, ControlKind::CheckBox, "Lock Proportion", 10, 101, 63, 10},
    {id::kBar2, ControlKind::LabelCentred, "|", 42, 110, 8, 8},
    {id::kHeightLabel, ControlKind::Label, "Height", 9, 122, 22, 8},
    {id::kHeight, ControlKind::Edit, "", 35, 120, 33, 12, platform::kRightAligned},
    {id::kTimes, ControlKind::Label, "X", 24, 136, 8, 8},
    {id::kPercent, ControlKind::Edit, "", 35, 134, 20, 12, platform::kRightAligned},
    {id::kPercentButton, ControlKind::Button, "%", 56, 134, 10, 12, platform::kExactFit},
};

// The By Part tab's controls.
constexpr ControlSpec kByPartTab[] = {
    {id::kMeasureHint, ControlKind::Label, "Hold down the Ctrl key. Click on 2 points.", 11, 83, 55, 27},
    {id::kLengthLabel, ControlKind::Label, "Length", 11, 114, 28, 8},
    {id::kLength, ControlKind::Edit, "", 39, 113, 29, 12},
};

// Where a tab page's inside begins in the panel's units: the tab control's edge and the
// height of its tabs.
const wxPoint kPageOriginDu(7, 76);

// Room a tab takes beyond its text, and the tab strip beyond its tabs (measured on GTK's
// own theme, with a little to spare).
constexpr int kTabPadding = 40;
constexpr int kTabStripMargin = 12;

std::string Text(const wxTextCtrl* box) { return std::string(box->GetValue().utf8_str()); }

}  // namespace

void CStepPanelDlg::BuildSizeColor() {
  m_controls = std::make_unique<platform::ControlTable>(this, kSizeColor);
  m_tabs = m_controls->Get<wxNotebook>(id::kSizeTabs);
  auto* allPage = new wxPanel(m_tabs, wxID_ANY);
  auto* byPartPage = new wxPanel(m_tabs, wxID_ANY);
  allPage->SetName("AllTab");
  byPartPage->SetName("ByPartTab");
  m_allPage = std::make_unique<platform::ControlTable>(allPage, kAllTab, kPageOriginDu);
  m_byPartPage = std::make_unique<platform::ControlTable>(byPartPage, kByPartTab, kPageOriginDu);
  m_tabs->AddPage(allPage, "All");
  m_tabs->AddPage(byPartPage, "By Part");
  const wxSize all = m_allPage->Layout(), byPart = m_byPartPage->Layout();
  // The pages hold their controls with the template's margin below them.
  const int margin = ConvertDialogToPixels(wxSize(0, 4)).y;
  const wxSize page(std::max(all.x, byPart.x), std::max(all.y, byPart.y) + margin);
  // The toolkit's tabs are wider than the template's: both must show without scrolling.
  int tabsWidth = 0;
  for (const char* tab : {"All", "By Part"}) tabsWidth += m_tabs->GetTextExtent(tab).x + kTabPadding;
  FitTemplate(81, 330, {{id::kSizeTabs, wxSize(tabsWidth + kTabStripMargin, m_tabs->CalcSizeFromPage(page).y)}});

  Handle<wxBookCtrlEvent>(wxEVT_NOTEBOOK_PAGE_CHANGED, id::kSizeTabs, [this](wxBookCtrlEvent& e) {
    if (e.GetEventObject() != m_tabs) return;
    ShowSizeBoxes(m_size->OnTabChanged(e.GetSelection()));
  });
  // Typing in a box (the program's own updates use ChangeValue and send nothing).
  auto typed = [this](int controlId, unsigned (shell::SizeStep::*action)(std::string_view)) {
    Handle<wxCommandEvent>(wxEVT_TEXT, controlId, [this, controlId, action](wxCommandEvent&) {
      const std::string text = Text(static_cast<wxTextCtrl*>(FindControl(controlId)));
      ShowSizeBoxes((m_size.get()->*action)(text));
    });
  };
  typed(id::kWidth, &shell::SizeStep::OnWidthTyped);
  typed(id::kHeight, &shell::SizeStep::OnHeightTyped);
  typed(id::kLength, &shell::SizeStep::OnLengthTyped);
  Handle<wxCommandEvent>(wxEVT_CHECKBOX, id::kLock, [this](wxCommandEvent& e) { m_size->lock = e.IsChecked(); });
  HandleClick(id::kPercentButton, [this] {
    m_size->percentText = Text(static_cast<wxTextCtrl*>(FindControl(id::kPercent)));
    ShowSizeBoxes(m_size->OnPercent());
  });
  Handle<wxCommandEvent>(wxEVT_CHOICE, id::kUnits,
                         [this](wxCommandEvent& e) { ShowSizeBoxes(m_size->OnUnitChanged(e.GetSelection())); });
  Handle<wxCommandEvent>(wxEVT_CHOICE, id::kLineWidth,
                         [this](wxCommandEvent& e) { m_size->OnLineWidthChanged(e.GetSelection()); });
  // Print and Print Preview go the way of the menu commands, enabled or refused alike.
  HandleClick(id::kPreviewFirst, [this] { RunCommand(platform::cmd::kFilePrintPreview); });
  HandleClick(id::kThenPrint, [this] { RunCommand(platform::cmd::kFilePrint); });
  HandleClick(id::kRepeat, [this] { OnRepeat(); });
  HandleClick(id::kNewProject, [this] { OnNewProject(); });
}

void CStepPanelDlg::InitSizeColor() {
  m_size = std::make_unique<shell::SizeStep>(Doc(), Profile(), Notifier());
  m_size->Init();
  static_cast<wxCheckBox*>(FindControl(id::kLock))->SetValue(m_size->lock);
  m_controls->Get<wxChoice>(id::kUnits)->SetSelection(m_size->unitRow);
  m_controls->Get<wxChoice>(id::kLineWidth)->SetSelection(m_size->lineWidthRow);
  // ChangeSelection sends no tab event: the tab is what the document already says.
  m_tabs->ChangeSelection(static_cast<std::size_t>(m_size->tab));
  ShowSizeBoxes(shell::SizeStep::kWidthBox | shell::SizeStep::kHeightBox | shell::SizeStep::kLengthBox);
}

void CStepPanelDlg::ShowSizeBoxes(unsigned refresh) {
  auto show = [this](int controlId, const std::string& text) {
    static_cast<wxTextCtrl*>(FindControl(controlId))->ChangeValue(wxString::FromUTF8(text));
  };
  if (refresh & shell::SizeStep::kWidthBox) show(id::kWidth, m_size->widthText);
  if (refresh & shell::SizeStep::kHeightBox) show(id::kHeight, m_size->heightText);
  if (refresh & shell::SizeStep::kLengthBox) show(id::kLength, m_size->lengthText);
}

void CStepPanelDlg::MeasurePointsMoved() {
  if (!m_size) return;
  CStepWnd::HandlerScope running(m_stepWindow);
  ShowSizeBoxes(m_size->OnMeasurePointsMoved());
}

void CStepPanelDlg::OnRepeat() {
  CKorvalisDoc& doc = Doc();
  // Owned by the main window, as a box without a parent is.
  CRepeatDlg dialog(wxGetTopLevelParent(this), Notifier());
  dialog.m_across = doc.m_repeatAcross;
  dialog.m_down = doc.m_repeatDown;
  dialog.m_spacingX = doc.m_repeatSpacingX;
  dialog.m_spacingY = doc.m_repeatSpacingY;
  const bool on = dialog.ShowModal() == wxID_OK;
  doc.m_repeat = on;
  m_controls->Get<wxButton>(id::kRepeat)->SetLabel(on ? "Repeat: On" : "Repeat: Off");
  // Off reads nothing back from the dialog, so these are the values it was given.
  doc.m_repeatAcross = dialog.m_across;
  doc.m_repeatDown = dialog.m_down;
  doc.m_repeatSpacingX = dialog.m_spacingX;
  doc.m_repeatSpacingY = dialog.m_spacingY;
}
