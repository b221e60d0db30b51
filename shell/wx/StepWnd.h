// CStepWnd: the left column of the main window, showing the panel of the document's
// current step.
#pragma once

#include <wx/window.h>

#include "platform/DocNotices.h"

namespace shell {
struct AppContext;
}

class CStepWnd : public wxWindow, public platform::IStepWindowNotices {
public:
  CStepWnd(wxWindow* parent, shell::AppContext& context);
  ~CStepWnd() override;

  // The width the current panel wants; the main window gives the column exactly that.
  int GetIdealWidth() const;
  // Shows the panel of the document's current step and lays the columns out again.
  void ShowStep() override;

private:
  shell::AppContext& m_context;
};
