// The application object: starts the program and owns its main window.
#pragma once

#include <wx/app.h>

class CMainFrame;

class CKorvalisApp : public wxApp {
public:
  bool OnInit() override;
  int OnExit() override;
};

wxDECLARE_APP(CKorvalisApp);
