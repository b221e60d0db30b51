// The application object: starts the program and owns its main window.
#pragma once

#include <wx/app.h>

#include <memory>

#include "platform/AppFolders.h"

class CMainFrame;

class CKorvalisApp : public wxApp {
public:
  bool OnInit() override;
  int OnExit() override;

  const platform::AppFolders& Folders() const { return *m_folders; }

private:
  std::unique_ptr<platform::AppFolders> m_folders;
};

wxDECLARE_APP(CKorvalisApp);
