#include "shell/wx/CommandGroups.h"

#include "shell/AppContext.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/OpenWebDlg.h"
#include "shell/wx/ScanHookup.h"
#include "shell/wx/TipDlg.h"

void RegisterCommandGroups(CMainFrame& frame, shell::AppContext& context) {
  RegisterTipCommands(context);
  shell::RegisterWebCommands(frame, context);
  shell::HookUpScanning(frame, context);
}
