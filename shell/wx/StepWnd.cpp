#include "shell/wx/StepWnd.h"

#include <wx/app.h>
#include <wx/settings.h>

#include "document/KorvalisDoc.h"
#include "shell/MainWindow.h"
#include "shell/StepFlow.h"
#include "shell/wx/StepPanel.h"

namespace {
constexpr int kWidthWithoutPanel = 100;
constexpr int kScrollStep = 10;  // pixels per scroll unit
}  // namespace

CStepWnd::CStepWnd(wxWindow* parent, const Services& services)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxSize(kWidthWithoutPanel, 100), wxVSCROLL),
      m_services(services) {
  SetName("StepWindow");
  SetScrollRate(0, kScrollStep);
  ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
  // What the panel does not cover has the colour of dialogs.
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Bind(wxEVT_IDLE, &CStepWnd::OnIdle, this);
}

// The panels are child windows and go with this one.
CStepWnd::~CStepWnd() = default;

int CStepWnd::GetIdealWidth() const {
  if (!m_panel) return kWidthWithoutPanel;
  const wxSize panel = m_panel->GetClientSize();
  const int columnHeight = GetParent() ? GetParent()->GetClientSize().y : GetClientSize().y;
  if (panel.y <= columnHeight) return panel.x;
  return panel.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
}

void CStepWnd::ShowStep() {
  CKorvalisDoc& doc = m_services.doc;
  shell::EnterStep(doc);

  if (m_panel) {
    m_panel->Retire();
    m_retired.push_back(m_panel);
    m_panel = nullptr;
  }
  // The new panel's start-up (its OnInitDialog) sees the document as the entry work left it.
  // Each panel starts at the top of the column.
  Scroll(0, 0);
  m_panel = new CStepPanelDlg(this, m_services, shell::TemplateForStep(doc.m_step));
  m_panel->Init();
  m_panel->Show();
  SetVirtualSize(m_panel->GetSize());
  if (!m_retired.empty()) wxWakeUpIdle();

  m_services.mainWindow.LayoutColumns();
  // A fit made for the view's old width is no fit for its new one.
  if (shell::EntryFitsZoom(doc.m_step)) doc.Notices().SetZoom(0.0f);
  m_services.mainWindow.EnablePalette(shell::PaletteEnabledAt(doc.m_step));
}

void CStepWnd::OnIdle(wxIdleEvent& event) {
  event.Skip();
  DeleteRetired();
}

void CStepWnd::DeleteRetired() {
  // A handler on the stack (or one that runs a nested event loop: a message box after a
  // picture came in) may still use its panel.
  if (m_runningHandlers > 0 || m_retired.empty()) return;
  std::vector<CStepPanelDlg*> retired;
  retired.swap(m_retired);
  for (CStepPanelDlg* panel : retired) panel->Destroy();
}

void CStepWnd::MeasurePointsMoved() {
  if (m_panel) m_panel->MeasurePointsMoved();
}
