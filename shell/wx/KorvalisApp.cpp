#include "shell/wx/KorvalisApp.h"

#include "document/Glass.h"
#include "imaging/kit/kit_error.h"
#include "shell/wx/MainFrame.h"

bool CKorvalisApp::OnInit() {
  SetAppName("Korvalis");
  SetVendorName("Tandrel Software");
  // The program folder holds the glass textures (and help, tips and helpers); everything that
  // looks for them goes through g_programFolder.
  m_folders = std::make_unique<platform::AppFolders>(platform::FolderEnvironment::FromProcess());
  g_programFolder = m_folders->ProgramFolder();
  auto* frame = new CMainFrame;
  SetTopWindow(frame);
  frame->Maximize(true);
  frame->Show(true);
  return true;
}

int CKorvalisApp::OnExit() {
  kit::ShutdownKit();
  return wxApp::OnExit();
}
