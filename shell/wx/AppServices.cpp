#include "shell/wx/AppServices.h"

#include <wx/app.h>

#include "platform/wx/WxClipboard.h"
#include "platform/wx/WxFileDialogs.h"
#include "platform/wx/WxNotifier.h"
#include "platform/wx/WxPrinter.h"

namespace shell {
namespace {

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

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
