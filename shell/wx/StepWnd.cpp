#include "shell/wx/StepWnd.h"

#include "shell/AppContext.h"

CStepWnd::CStepWnd(wxWindow* parent, shell::AppContext& context)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(100, 100)), m_context(context) {
  SetName("StepWindow");
}

CStepWnd::~CStepWnd() = default;

int CStepWnd::GetIdealWidth() const { return 100; }

void CStepWnd::ShowStep() {
  if (m_context.layoutColumns) m_context.layoutColumns();
}
