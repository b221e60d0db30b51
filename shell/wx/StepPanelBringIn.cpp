// Template 145: bring in a picture, by Open File, Scan, Paste or Find Patterns.
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/wx/DialogUnits.h"
#include "shell/MainWindow.h"
#include "shell/wx/StepPanel.h"

using platform::ControlKind;
using platform::ControlSpec;
namespace id = panel_id;

namespace {

// 78 x 208.
constexpr ControlSpec kBringIn[] = {
    {-1, ControlKind::Label, "Step 1:", 27, 8, 24, 8},
    {id::kOpenFile, ControlKind::Button, "Open File", 14, 25, 50, 14, platform::kDefault},
    {-1, ControlKind::Label, "or", 35, 43, 8, 8},
    {id::kScan, ControlKind::Button, "Scan", 14, 56, 50, 14},
    {-1, ControlKind::Label, "or", 35, 74, 8, 8},
    {id::kPaste, ControlKind::Button, "Paste", 14, 86, 50, 14},
    {-1, ControlKind::Label, "or", 35, 104, 8, 8},
    {id::kFindPatterns, ControlKind::Button, "Find Patterns", 13, 116, 50, 14},
    {-1, ControlKind::Label,
     "To resize a pattern from the Web, make sure you've found the largest copy of it, right-click on it, "
     "choose Copy, then click on the Paste button here.",
     7, 138, 64, 63},
};

}  // namespace

// ---- 145: bring in a picture ----

void CStepPanelDlg::BuildBringIn() {
  m_controls = std::make_unique<platform::ControlTable>(this, kBringIn);
  FitTemplate(78, 208);
  namespace cmd = platform::cmd;
  HandleClick(id::kOpenFile, [this] { RunCommand(cmd::kFileOpen); });
  HandleClick(id::kScan, [this] { RunCommand(cmd::kScan); });
  HandleClick(id::kPaste, [this] { OnPaste(); });
  HandleClick(id::kFindPatterns, [this] { RunCommand(cmd::kFindFreePatterns); });
}

void CStepPanelDlg::RunCommand(int commandId) { m_services.router.Execute(commandId); }

void CStepPanelDlg::OnPaste() {
  // The button pastes whatever the clipboard holds, without the command's enabled test;
  // the paste itself says when there is no picture.
  m_services.mainWindow.PastePicture();
}
