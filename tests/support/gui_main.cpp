// Entry point of every GUI test program: a real wx application object, initialised
// without a main loop, so tests can create windows and pump events themselves.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/gui_app.h"

namespace {
class GuiTestApp : public wxApp {
public:
  bool OnInit() override { return true; }
};
}  // namespace

// A test program that needs the program's own application object defines this function
// itself; the others get a bare application.
__attribute__((weak)) wxApp* MakeGuiTestApp() { return new GuiTestApp; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(MakeGuiTestApp());
  if (!wxEntryStart(argc, argv)) return 2;
  if (!wxTheApp->CallOnInit()) return 3;
  const int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
