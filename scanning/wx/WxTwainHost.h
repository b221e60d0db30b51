// The TWAIN session's host on wx: windows are wxWindow pointers, and the session's modal
// loop is a nested wx event loop.
#pragma once

#include "scanning/TwainHost.h"

class wxWindow;
class wxGUIEventLoop;

namespace scanning {

class WxTwainHost : public ITwainHost {
public:
  explicit WxTwainHost(wxWindow* main) : m_main(main) {}
  void* MainWindow() override;
  void EnableWindow(void* window, bool enable) override;
  void BringToTop(void* window) override;
  bool RunModalLoop() override;
  void ExitModalLoop() override;
  bool AskRetryCancel(const char* text) override;

private:
  wxWindow* m_main;
  wxGUIEventLoop* m_loop = nullptr;
  bool m_exitRequested = false;
};

}  // namespace scanning
