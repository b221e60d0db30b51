// The platform services the application runs on. The program makes the real ones; a test
// program replaces any of them (file dialogs and the shell, typically) before start-up.
#pragma once

#include <memory>

#include "platform/Clipboard.h"
#include "platform/DocumentBase.h"
#include "platform/FileDialogs.h"
#include "platform/HttpClient.h"
#include "platform/Notifier.h"
#include "platform/Printer.h"
#include "platform/ProcessRunner.h"
#include "platform/Shell.h"

namespace shell {

struct AppServices {
  std::unique_ptr<platform::INotifier> notifier;
  std::unique_ptr<platform::IFileDialogs> fileDialogs;
  std::unique_ptr<platform::IClipboard> clipboard;
  std::unique_ptr<platform::IProcessRunner> runner;
  std::unique_ptr<platform::IShell> shell;  // made over `runner` when left empty
  std::unique_ptr<platform::IHttpClient> http;
  std::unique_ptr<platform::IPrintService> printer;
};

struct AppContext;

// The document's view of the application's services (the printer only it prints through).
platform::DocServices DocServicesOf(const AppContext& context);

// The real services on wx and the desktop. The file dialogs ask their questions through the
// notifier made here: whoever replaces the notifier replaces the file dialogs too.
AppServices MakeDesktopServices();

}  // namespace shell
