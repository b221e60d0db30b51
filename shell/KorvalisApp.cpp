/*
 * Starts the program by creating and showing the main window maximized, and shuts the imaging kit
 * down on exit.
 */
#include "shell/KorvalisApp.h"

#include "imaging/kit/kit_error.h"
#include "shell/MainFrame.h"

bool CKorvalisApp::OnInit() {
  SetAppName("Korvalis");
  SetVendorName("Tandrel Software");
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
