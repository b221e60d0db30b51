#include "shell/wx/MainFrame.h"

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "Korvalis", wxDefaultPosition, wxSize(1024, 768)) {
  SetName("KorvalisMainFrame");
}
