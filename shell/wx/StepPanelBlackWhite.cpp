// Template 148: black and white, "Save Ink".
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "document/KorvalisDoc.h"
#include "platform/Profile.h"
#include "platform/wx/DialogUnits.h"
#include "shell/BlackWhiteStep.h"
#include "shell/wx/StepPanel.h"

using platform::ControlKind;
using platform::ControlSpec;
namespace id = panel_id;

namespace {

// 80 x 308.
constexpr ControlSpec kBlackWhite[] = {
    {-1, ControlKind::LabelCentred, "Step 4:\n\nSave Ink", 8, 7, 64, 30},
    {-1, ControlKind::Label,
     "To save ink, color pattern pieces or keep lines thin, your design should be black && white.\n\n"
     "If your design converts poorly to black && white, try sliding the Manual control.\n\n"
     "If you want to resize in color, uncheck the \"Black && White\" box.",
     7, 41, 66, 127},
    {id::kBlackWhite, ControlKind::CheckBox, "Black && White", 7, 184, 62, 12},
    {id::kAutomatic, ControlKind::RadioFirst, "Automatic", 13, 200, 47, 10},
    {id::kManual, ControlKind::Radio, "Manual", 13, 213, 39, 10},
    {id::kLevelSlider, ControlKind::Slider, "", 16, 226, 60, 12},
    {id::kOutline, ControlKind::CheckBox, "Outline", 14, 240, 53, 11},
    {id::kFindEdges, ControlKind::CheckBox, "Find Edges", 14, 256, 51, 10, platform::kHidden},
    {id::kNext, ControlKind::Button, "Next", 14, 277, 50, 14, platform::kDefault},
};

}  // namespace

// The controls and handlers are made here, but m_blackWhite is created only in InitBlackWhite. The
// handlers dereference it when an event arrives, so they depend on Init having run before the
// panel is shown.
void CStepPanelDlg::BuildBlackWhite() {
  m_controls = std::make_unique<platform::ControlTable>(this, kBlackWhite);
  FitTemplate(80, 308);
  // The range is set before ShowBlackWhiteState writes the first level, so that value falls within
  // the slider's limits.
  m_controls->Get<wxSlider>(id::kLevelSlider)->SetRange(0, shell::kLevelMax);
  HandleClick(id::kNext, [this] { OnNext(); });
  // After each click, every control is rewritten from the step's state, not only the one clicked.
  // The panel therefore shows whatever the step ends up with, including any change the click made
  // to the other controls.
  auto checkbox = [this](int controlId, std::function<void(bool)> action) {
    Handle<wxCommandEvent>(wxEVT_CHECKBOX, controlId, [this, action = std::move(action)](wxCommandEvent& e) {
      action(e.IsChecked());
      ShowBlackWhiteState();
    });
  };
  checkbox(id::kBlackWhite, [this](bool on) { m_blackWhite->OnBlackWhiteClicked(on); });
  checkbox(id::kOutline, [this](bool on) { m_blackWhite->OnOutlineClicked(on); });
  checkbox(id::kFindEdges, [this](bool on) { m_blackWhite->OnFindEdgesClicked(on); });
  // The radio buttons follow the same pattern: the step is told first, then the whole state is
  // shown again.
  Handle<wxCommandEvent>(wxEVT_RADIOBUTTON, id::kAutomatic, [this](wxCommandEvent&) {
    m_blackWhite->OnAutomaticClicked();
    ShowBlackWhiteState();
  });
  Handle<wxCommandEvent>(wxEVT_RADIOBUTTON, id::kManual, [this](wxCommandEvent&) {
    m_blackWhite->OnManualClicked();
    ShowBlackWhiteState();
  });
  // One conversion per finished move: every move that is not a drag, and the end of a
  // drag, ends with this event; positions passed while dragging convert nothing.
  Handle<wxScrollEvent>(wxEVT_SCROLL_CHANGED, id::kLevelSlider, [this](wxScrollEvent&) {
    m_blackWhite->OnLevelChanged(m_controls->Get<wxSlider>(id::kLevelSlider)->GetValue());
    ShowBlackWhiteState();
  });
}

// The step state is built from the document and the profile, and its own Init fills it in before
// the controls first show it.
void CStepPanelDlg::InitBlackWhite() {
  m_blackWhite = std::make_unique<shell::BlackWhiteStep>(Doc(), Profile());
  m_blackWhite->Init();
  ShowBlackWhiteState();
}

void CStepPanelDlg::ShowBlackWhiteState() {
  const shell::BlackWhiteStep::Controls& s = m_blackWhite->State();
  m_controls->Get<wxCheckBox>(id::kBlackWhite)->SetValue(s.blackWhite);
  // Only the radio button named by s.manual is set. SetValue(false) is never called on either
  // button.
  m_controls->Get<wxRadioButton>(s.manual ? id::kManual : id::kAutomatic)->SetValue(true);
  m_controls->Get<wxSlider>(id::kLevelSlider)->SetValue(s.level);
  m_controls->Get<wxCheckBox>(id::kOutline)->SetValue(s.outline);
  // The Find Edges box stays hidden, but its value is still written, so it matches the step's
  // state.
  m_controls->Get<wxCheckBox>(id::kFindEdges)->SetValue(s.findEdges);
}
