#include "shell/wx/StepPanel.h"

#include <wx/button.h>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Notifier.h"
#include "platform/wx/DialogUnits.h"
#include "shell/AppContext.h"
#include "shell/MainWindow.h"
#include "shell/StepLogic.h"
#include "shell/SizeLogic.h"
#include "shell/wx/StepWnd.h"

using platform::ControlKind;
using platform::ControlSpec;
namespace id = panel_id;

namespace {

// Template 145: bring in a picture (78 x 208).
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

// Template 147: crop (76 x 208). The crop box itself is dragged in the view.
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

CStepPanelDlg::CStepPanelDlg(CStepWnd* stepWindow, shell::AppContext& context, shell::PanelTemplate panelTemplate)
    : wxPanel(stepWindow, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL),
      m_stepWindow(*stepWindow),
      m_context(context),
      m_template(panelTemplate) {
  SetName(wxString::Format("StepPanel%d", static_cast<int>(panelTemplate)));
  switch (panelTemplate) {
    case shell::PanelTemplate::BringIn:
      BuildBringIn();
      break;
    case shell::PanelTemplate::Straighten:
      BuildStraighten();
      break;
    case shell::PanelTemplate::Crop:
      BuildCrop();
      break;
    case shell::PanelTemplate::BlackWhite:
      BuildBlackWhite();
      break;
    case shell::PanelTemplate::SizeColor:
      BuildSizeColor();
      break;
  }
}

CStepPanelDlg::~CStepPanelDlg() = default;

void CStepPanelDlg::Init() {
  switch (m_template) {
    case shell::PanelTemplate::Straighten:
      InitStraighten();
      break;
    case shell::PanelTemplate::BlackWhite:
      InitBlackWhite();
      break;
    case shell::PanelTemplate::SizeColor:
      InitSizeColor();
      break;
    default:
      break;
  }
}

void CStepPanelDlg::Retire() {
  Hide();
  Disable();
}

wxWindow* CStepPanelDlg::FindControl(int controlId) const {
  for (const auto* table : {m_controls.get(), m_allPage.get(), m_byPartPage.get()}) {
    if (!table) continue;
    if (wxWindow* w = table->Find(controlId)) return w;
  }
  return nullptr;
}

CKorvalisDoc& CStepPanelDlg::Doc() const { return *m_context.doc; }

platform::INotifier& CStepPanelDlg::Notifier() const { return *m_context.notifier; }

platform::IProfile& CStepPanelDlg::Profile() const { return *m_context.profile; }

CKorvalisView* CStepPanelDlg::View() const {
  return m_context.mainWindow ? m_context.mainWindow->PatternView() : nullptr;
}

void CStepPanelDlg::HandleClick(int controlId, std::function<void()> handler) {
  Handle<wxCommandEvent>(wxEVT_BUTTON, controlId, [handler = std::move(handler)](wxCommandEvent&) { handler(); });
}

void CStepPanelDlg::FitTemplate(int widthDu, int heightDu, const std::map<int, wxSize>& minSizes) {
  SetSize(m_controls->FitTemplate(wxSize(widthDu, heightDu), m_controls->Layout(minSizes)));
}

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

void CStepPanelDlg::RunCommand(int commandId) {
  if (m_context.router) m_context.router->Execute(commandId);
}

void CStepPanelDlg::OnPaste() {
  // The button pastes whatever the clipboard holds, without the command's enabled test;
  // the paste itself says when there is no picture.
  if (m_context.pasteDirect)
    m_context.pasteDirect();
  else
    RunCommand(platform::cmd::kEditPaste);
}

// ---- 147: crop ----

void CStepPanelDlg::BuildCrop() {
  m_controls = std::make_unique<platform::ControlTable>(this, kCrop);
  FitTemplate(76, 208);
  HandleClick(id::kNext, [this] { OnNext(); });
}

// ---- Next and New Project ----

void CStepPanelDlg::OnNext() {
  if (!m_context.doc) return;
  // The step is entered at once (a second click must not advance before the first step's
  // entry work ran); this panel is only retired by it.
  if (shell::AdvanceStep(Doc())) m_stepWindow.ShowStep();
}

void CStepPanelDlg::OnNewProject() {
  if (!m_context.doc) return;
  if (!shell::ConfirmNewProject(Doc(), Notifier())) return;
  shell::StartNewProject(Doc());
  m_stepWindow.ShowStep();
}
