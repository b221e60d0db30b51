#include "shell/wx/AppServices.h"

#include <wx/app.h>

#include "platform/wx/WxClipboard.h"
#include "platform/wx/WxFileDialogs.h"
#include "platform/wx/WxNotifier.h"
#include "platform/wx/WxPrinter.h"
#include "shell/AppContext.h"

namespace shell {
namespace {

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

void HandOn(const AppServices& services, AppContext& context) {
  context.notifier = services.notifier.get();
  context.fileDialogs = services.fileDialogs.get();
  context.clipboard = services.clipboard.get();
  context.shell = services.shell.get();
  context.runner = services.runner.get();
  context.http = services.http.get();
}

platform::DocServices DocServicesOf(const AppContext& context, platform::IPrintService* printer) {
  platform::DocServices doc;
  doc.notifier = context.notifier;
  doc.notices = context.notices;
  doc.profile = context.profile;
  doc.fileDialogs = context.fileDialogs;
  doc.shell = context.shell;
  doc.printer = printer;
  doc.folders = context.folders;
  return doc;
}

AppServices MakeDesktopServices() {
  AppServices s;
  s.notifier = std::make_unique<platform::WxNotifier>(MainWindow);
  s.fileDialogs = std::make_unique<platform::WxFileDialogs>(MainWindow, *s.notifier);
  s.clipboard = std::make_unique<platform::WxClipboard>();
  s.runner = std::make_unique<platform::ProcessRunner>();
  s.http = std::make_unique<platform::CurlHttpClient>();
  s.printer = std::make_unique<platform::WxPrintService>(MainWindow);
  return s;
}

}  // namespace shell
