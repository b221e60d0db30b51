// The platform window tests run with HOME and the XDG folders in a temporary folder: the
// GTK file chooser reads bookmarks and writes its recent-files list there, and none of
// that may touch the developer's own.
#include <wx/app.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/gui_app.h"

namespace {

class IsolatedHomeApp : public wxApp {
public:
  explicit IsolatedHomeApp(std::string home) : m_home(std::move(home)) {}
  bool OnInit() override { return true; }
  int OnExit() override {
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    return wxApp::OnExit();
  }

private:
  std::string m_home;
};

}  // namespace

wxApp* MakeGuiTestApp() {
  char pattern[] = "/tmp/korvalis-gui-home-XXXXXX";
  const char* home = ::mkdtemp(pattern);
  if (!home) return nullptr;
  const std::string root = home;
  for (const char* sub : {"/.config", "/.local/share", "/.cache"}) std::filesystem::create_directories(root + sub);
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/.cache").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (root + "/etc-xdg").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  return new IsolatedHomeApp(root);
}
