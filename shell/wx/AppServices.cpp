/*
 * Assembles the application's services. DocServicesOf hands the document pointers into an
 * AppContext that stays its owner, and MakeDesktopServices makes the wx and desktop
 * implementations.
 */
#include "shell/wx/AppServices.h"

#include <wx/app.h>

#include "platform/wx/WxClipboard.h"
#include "platform/wx/WxFileDialogs.h"
#include "platform/wx/WxNotifier.h"
#include "platform/wx/WxPrinter.h"
#include "shell/AppContext.h"
#include "shell/RecentFiles.h"

namespace shell {
namespace {

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

platform::DocServices DocServicesOf(const AppContext& context) {
  platform::DocServices doc;
  doc.notifier = context.services.notifier.get();
  doc.notices = &context.notices;
  doc.profile = &context.profile;
  doc.fileDialogs = context.services.fileDialogs.get();
  doc.shell = context.services.shell.get();
  doc.printer = context.services.printer.get();
  doc.folders = &context.folders;
  // Captures recentFiles by reference, so the AppContext must outlive every use of the returned
  // DocServices.
  doc.addToRecentFiles = [&recent = context.recentFiles](const std::string& path) { recent.Add(path); };
  return doc;
}

AppServices MakeDesktopServices() {
  AppServices s;
  // Given the function rather than its current result, which may be null before the main window
  // exists.
  s.notifier = std::make_unique<platform::WxNotifier>(MainWindow);
  // Holds a reference to the notifier just made, so these dialogs ask their questions through it.
  s.fileDialogs = std::make_unique<platform::WxFileDialogs>(MainWindow, *s.notifier);
  s.clipboard = std::make_unique<platform::WxClipboard>();
  s.runner = std::make_unique<platform::ProcessRunner>();
  s.http = std::make_unique<platform::CurlHttpClient>();
  s.printer = std::make_unique<platform::WxPrintService>(MainWindow);
  return s;
}

}  // namespace shell
