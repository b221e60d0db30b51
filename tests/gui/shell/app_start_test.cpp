#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/window.h>

#include "document/Glass.h"
#include "shell/wx/KorvalisApp.h"
#include "shell/wx/MainFrame.h"
#include "support/gui_app.h"

// This program runs under the program's own application object: its start-up has run
// before the tests, as it runs when Korvalis starts.
wxApp* MakeGuiTestApp() { return new CKorvalisApp; }

TEST(AppStart, StartsWithItsMainWindowAndClosesIt) {
  wxYield();
  wxWindow* top = wxTheApp->GetTopWindow();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(wxWindow::FindWindowByName("KorvalisMainFrame"), top);
  auto* frame = dynamic_cast<CMainFrame*>(top);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Korvalis");
  EXPECT_TRUE(frame->IsShown());
  // Start-up found the program folder, where the glass textures are.
  EXPECT_FALSE(g_programFolder.empty());
  EXPECT_EQ(g_programFolder.back(), '/');

  EXPECT_TRUE(frame->Close(true));
  wxTheApp->ProcessPendingEvents();
  wxYield();
  EXPECT_EQ(wxWindow::FindWindowByName("KorvalisMainFrame"), nullptr);
}
