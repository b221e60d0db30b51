// What a TWAIN session needs from the window that carries it. The main frame implements
// it; tests use a scripted host.
#pragma once

namespace scanning {

class ITwainHost {
public:
  virtual ~ITwainHost() = default;
  // The application's main window, the last fallback parent (may be null).
  virtual void* MainWindow() = 0;
  virtual void EnableWindow(void* window, bool enable) = 0;
  virtual void BringToTop(void* window) = 0;
  // Runs a nested event loop until ExitModalLoop; false when the application is quitting.
  virtual bool RunModalLoop() = 0;
  virtual void ExitModalLoop() = 0;
  // Retry/Cancel box with the exclamation icon; true for Retry.
  virtual bool AskRetryCancel(const char* text) = 0;
};

}  // namespace scanning
