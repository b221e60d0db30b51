// Template 147: crop. The crop box itself is dragged in the view.
#include "platform/wx/DialogUnits.h"
#include "shell/wx/StepPanel.h"

using platform::ControlKind;
using platform::ControlSpec;
namespace id = panel_id;

namespace {

// 76 x 208.
constexpr ControlSpec kCrop[] = {
    {-1, ControlKind::Label, "Step 3:", 27, 8, 24, 8},
    {-1, ControlKind::Label,
     "Tightly crop your pattern (not the page) so it can be resized accurately.\n\nTo show where to crop, move "
     "the edges of the red box by clicking && dragging with your mouse.\n\nWhat's inside and beneath the edges "
     "of the box will be kept.",
     7, 23, 65, 140},
    {id::kNext, ControlKind::Button, "Next", 13, 170, 50, 14, platform::kDefault},
};

}  // namespace

// ---- 147: crop ----

void CStepPanelDlg::BuildCrop() {
  // The panel has only text and Next. The crop box is handled in the view, so Init has nothing to
  // do for this template.
  m_controls = std::make_unique<platform::ControlTable>(this, kCrop);
  FitTemplate(76, 208);
  // Next goes through the shared OnNext, which advances the document's step and has the step
  // window show the next panel.
  HandleClick(id::kNext, [this] { OnNext(); });
}
