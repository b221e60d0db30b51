#include "shell/wx/CommandGroups.h"

#include "shell/AppContext.h"
#include "shell/wx/MainFrame.h"

void RegisterCommandGroups(CMainFrame& frame, shell::AppContext& context) {
  (void)frame;
  (void)context;
}
