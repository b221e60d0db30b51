#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/window.h>

#include "shell/MainFrame.h"

// The program's main window can be made, found by name and closed cleanly.
TEST(AppStart, MainFrameOpensAndCloses) {
  auto* frame = new CMainFrame;
  frame->Show(true);
  wxTheApp->SetTopWindow(frame);
  wxYield();
  wxWindow* found = wxWindow::FindWindowByName("KorvalisMainFrame");
  ASSERT_EQ(found, frame);
  EXPECT_EQ(frame->GetTitle(), "Korvalis");
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(frame->Close(true));
  wxTheApp->ProcessPendingEvents();
  wxYield();
  EXPECT_EQ(wxWindow::FindWindowByName("KorvalisMainFrame"), nullptr);
}
