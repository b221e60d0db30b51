// Template 146: straighten, with Turn, Mirror and Flip.
#include <wx/slider.h>

#include "document/KorvalisDoc.h"
#include "platform/Notifier.h"
#include "platform/wx/DialogUnits.h"
#include "shell/StraightenStep.h"
#include "shell/StepTexts.h"
#include "shell/wx/StepPanel.h"
#include "view/wx/KorvalisView.h"

using platform::ControlKind;
using platform::ControlSpec;
namespace id = panel_id;

namespace {

// 79 x 288.
constexpr ControlSpec kStraighten[] = {
    {-1, ControlKind::LabelCentred, "Step 2:\n\nStraighten", 9, 8, 57, 25},
    {-1, ControlKind::Label,
     "To accurately resize your pattern, it needs to be straight.\n\nIf it's not straight, choose an angle and "
     "click the Turn button.\n\nThe grid is to help you see when your pattern's straight.",
     6, 41, 71, 91},
    {-1, ControlKind::LabelCentred, "30", 3, 133, 16, 12},
    {-1, ControlKind::LabelCentred, "0", 30, 133, 16, 12},
    {-1, ControlKind::LabelCentred, "30", 57, 133, 14, 12},
    {id::kTurnSlider, ControlKind::SliderTicksTop, "", 4, 144, 69, 22},
    {-1, ControlKind::LabelCentred, "Left", 5, 165, 16, 12},
    {-1, ControlKind::LabelCentred, "Right", 53, 164, 16, 12},
    {id::kTurn, ControlKind::Button, "Turn", 13, 180, 50, 14},
    {id::kMirror, ControlKind::Button, "Mirror", 6, 202, 31, 14, platform::kExactFit},
    {id::kFlip, ControlKind::Button, "Flip", 39, 202, 32, 14, platform::kExactFit},
    {id::kNext, ControlKind::Button, "Next", 14, 225, 50, 14, platform::kDefault},
};

// The slider runs from 30 degrees left to 30 right, centred; a tick every 5.
constexpr int kTurnRange = 60;
// With a range of 60, a tick every 5 gives 13 ticks, at 0, 5 and so on up to 60, under the 30, 0
// and 30 labels.
constexpr int kTurnTickEvery = 5;

}  // namespace

// The Turn, Mirror and Flip buttons act on the document at once. The panel holds no state besides
// the slider position.
void CStepPanelDlg::BuildStraighten() {
  m_controls = std::make_unique<platform::ControlTable>(this, kStraighten);
  FitTemplate(79, 288);
  HandleClick(id::kTurn, [this] { OnTurn(); });
  HandleClick(id::kMirror, [this] { OnMirror(); });
  HandleClick(id::kFlip, [this] { OnFlip(); });
  HandleClick(id::kNext, [this] { OnNext(); });
}

// The slider starts in the middle, at 30 of 0..60. Because this runs in Init, each new straighten
// panel starts centred.
void CStepPanelDlg::InitStraighten() {
  auto* slider = m_controls->Get<wxSlider>(id::kTurnSlider);
  slider->SetRange(0, kTurnRange);
  slider->SetValue(kTurnRange / 2);
  slider->SetTickFreq(kTurnTickEvery);
}

void CStepPanelDlg::OnTurn() {
  const auto* slider = m_controls->Get<wxSlider>(id::kTurnSlider);
  // The step logic gets both the position and the maximum, so the conversion depends on the range
  // set in InitStraighten. For example, position 30 with maximum 60 is the centre.
  const double step = shell::TurnStepRadians(slider->GetValue(), slider->GetMax());
  switch (shell::Turn(Doc(), step)) {
    // Nothing was turned, so there is nothing to repaint.
    case shell::TurnOutcome::Unchanged: return;
    // A failed turn shows a message and triggers no repaint.
    case shell::TurnOutcome::Failed:
      Notifier().Message(shell::texts::kTurnFailed, platform::Buttons::Ok, platform::Icon::Exclamation);
      return;
    case shell::TurnOutcome::Turned:
      // The turned picture has other sides: new scroll ranges, then a repaint.
      if (CKorvalisView* view = View()) view->UpdateScrollBars();
      // Scroll ranges are updated before the repaint so the views draw with the new sides. The
      // view may be absent, but every view is still told to repaint.
      Doc().Notices().UpdateAllViews();
      return;
  }
}

void CStepPanelDlg::OnMirror() {
  // Mirror and Flip report whether the picture changed, and views repaint only when it did. Unlike
  // Turn, they leave the scroll ranges untouched.
  if (shell::Mirror(Doc())) Doc().Notices().UpdateAllViews();
}

void CStepPanelDlg::OnFlip() {
  if (shell::Flip(Doc())) Doc().Notices().UpdateAllViews();
}
