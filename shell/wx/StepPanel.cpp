/*
 * Builds and runs one step's panel in the step window's column. The constructor runs the
 * template's Build function, which creates the controls and binds their handlers. Init, called
 * once after construction and before the panel is shown, does the start-up for the templates that
 * have one. Every handler bound through Handle runs inside a CStepWnd::HandlerScope, so the step
 * window does not delete a retired panel while one of its handlers is still on the stack. Next and
 * New Project change the document's step and then have the step window show the new step, which
 * retires this panel.
 */
#include "shell/wx/StepPanel.h"

#include <wx/button.h>

#include "document/KorvalisDoc.h"
#include "platform/Notifier.h"
#include "platform/wx/DialogUnits.h"
#include "shell/BlackWhiteStep.h"
#include "shell/MainWindow.h"
#include "shell/SizeStep.h"
#include "shell/wx/StepWnd.h"

CStepPanelDlg::CStepPanelDlg(CStepWnd* stepWindow, const CStepWnd::Services& services,
                             shell::PanelTemplate panelTemplate)
    : wxPanel(stepWindow, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL),
      m_stepWindow(*stepWindow),
      m_services(services),
      m_template(panelTemplate) {
  // The name carries the template's enum value, so panels of different templates have different
  // names.
  SetName(wxString::Format("StepPanel%d", static_cast<int>(panelTemplate)));
  switch (panelTemplate) {
    case shell::PanelTemplate::BringIn: BuildBringIn(); break;
    case shell::PanelTemplate::Straighten: BuildStraighten(); break;
    case shell::PanelTemplate::Crop: BuildCrop(); break;
    case shell::PanelTemplate::BlackWhite: BuildBlackWhite(); break;
    case shell::PanelTemplate::SizeColor: BuildSizeColor(); break;
  }
}

CStepPanelDlg::~CStepPanelDlg() = default;

// Only three templates have start-up work. The black-and-white and size panels create their
// step-state objects here, so BlackWhite() and Size() stay null until Init runs.
void CStepPanelDlg::Init() {
  switch (m_template) {
    case shell::PanelTemplate::Straighten: InitStraighten(); break;
    case shell::PanelTemplate::BlackWhite: InitBlackWhite(); break;
    case shell::PanelTemplate::SizeColor: InitSizeColor(); break;
    default: break;
  }
}

// The panel is not deleted here: the step window deletes it at idle time, and until then it takes
// no input.
void CStepPanelDlg::Retire() {
  Hide();
  Disable();
}

wxWindow* CStepPanelDlg::FindControl(int controlId) const {
  // The main table is searched first, then the All page, then the By Part page, and the first
  // match wins. The page tables are null except on the size panel and are skipped.
  for (const auto* table : {m_controls.get(), m_allPage.get(), m_byPartPage.get()}) {
    if (!table) continue;
    if (wxWindow* w = table->Find(controlId)) return w;
  }
  return nullptr;
}

CKorvalisDoc& CStepPanelDlg::Doc() const { return m_services.doc; }

platform::INotifier& CStepPanelDlg::Notifier() const { return m_services.notifier; }

platform::IProfile& CStepPanelDlg::Profile() const { return m_services.profile; }

// This may be null, so callers such as OnTurn check it before use.
CKorvalisView* CStepPanelDlg::View() const { return m_services.mainWindow.PatternView(); }

void CStepPanelDlg::HandleClick(int controlId, std::function<void()> handler) {
  // The event itself is dropped: click handlers need only to know that the button was pressed.
  Handle<wxCommandEvent>(wxEVT_BUTTON, controlId, [handler = std::move(handler)](wxCommandEvent&) { handler(); });
}

void CStepPanelDlg::FitTemplate(int widthDu, int heightDu, const std::map<int, wxSize>& minSizes) {
  // The layout is measured with the given minimum pixel sizes per control id. The panel is then
  // sized to hold both the layout and the template's size in dialog units. The step window uses
  // this size as its virtual size.
  SetSize(m_controls->FitTemplate(wxSize(widthDu, heightDu), m_controls->Layout(minSizes)));
}

// ---- Next and New Project ----

void CStepPanelDlg::OnNext() {
  // The step is entered at once (a second click must not advance before the first step's
  // entry work ran); this panel is only retired by it.
  if (shell::AdvanceStep(Doc())) m_stepWindow.ShowStep();
}

// If the user declines, nothing changes. Otherwise ShowStep replaces this panel while this handler
// is still running, which is why the old panel is only retired.
void CStepPanelDlg::OnNewProject() {
  if (!shell::ConfirmNewProject(Doc(), Notifier())) return;
  shell::StartNewProject(Doc());
  m_stepWindow.ShowStep();
}
