// CKorvalisApp: the application object. Start-up makes the folders, settings, services,
// the one document, the command router and the main window, and opens the command line's
// file; the application's own commands live in shell::AppCommands.
#pragma once

#include <wx/app.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/CommandRouter.h"
#include "platform/DocNotices.h"
#include "shell/AppContext.h"
#include "shell/wx/AppServices.h"
#include "shell/wx/WxColorPicker.h"

class CKorvalisDoc;
class CMainFrame;

namespace platform {
class IProfile;
}

namespace shell {
class AppCommands;
class AppCommandGroups;
class FrameSettings;
class PaletteTextures;
class RecentFiles;
}  // namespace shell

class CKorvalisApp : public wxApp {
public:
  CKorvalisApp();
  ~CKorvalisApp() override;

  bool OnInit() override;
  int OnExit() override;
  // The last line of the exception boundary: whatever escaped a handler is shown and the
  // program goes on.
  bool OnExceptionInMainLoop() override;

  const platform::AppFolders& Folders() const { return *m_folders; }
  // The application's parts; made at start-up.
  shell::AppContext& Context() { return *m_context; }
  CMainFrame* GetMainFrame() const;
  shell::AppCommands& Commands();
  CKorvalisDoc& Document() { return *m_doc; }

  // Shows what went wrong in a command; the document is left as the command left it (its
  // operations change nothing until they have what they need).
  void ReportFailure(std::exception_ptr failure);

protected:
  // The services the program runs on; a test program overrides this.
  virtual shell::AppServices MakeServices();
  // The arguments start-up reads the file to open from.
  virtual std::vector<std::string> Arguments() const;

private:
  std::unique_ptr<platform::AppFolders> m_folders;
  std::unique_ptr<platform::IProfile> m_profile;
  shell::AppServices m_services;
  std::unique_ptr<shell::PaletteTextures> m_paletteTextures;  // only until the main window is made
  std::unique_ptr<shell::RecentFiles> m_recent;
  std::unique_ptr<shell::FrameSettings> m_settings;
  platform::WindowNotices m_notices;
  platform::CommandRouter m_router;
  platform::CommandTarget m_appTarget;
  std::unique_ptr<CKorvalisDoc> m_doc;
  shell::WxColorPicker m_colorPicker;
  std::unique_ptr<shell::AppContext> m_context;
  std::unique_ptr<shell::AppCommandGroups> m_commandGroups;
  CMainFrame* m_frame = nullptr;
};

wxDECLARE_APP(CKorvalisApp);
