// Feeds a frame's menu, toolbar and accelerator commands to the command router, and the
// router's state back to the menu items and tools. Every command reaches the router's
// Execute, which refuses one whose update handler disabled it, so a disabled command does
// not run from an accelerator either (wx checks the state for menus only).
#pragma once

#include <exception>
#include <functional>

#include "platform/CommandRouter.h"

class wxCommandEvent;
class wxUpdateUIEvent;
class wxWindow;

namespace platform {

class WxCommandBridge {
public:
  // Binds the program's command id ranges (in wx numbering) on the window, usually the main
  // frame; menu, toolbar and accelerator events all arrive there.
  WxCommandBridge(wxWindow* window, const CommandRouter& router);
  ~WxCommandBridge();
  WxCommandBridge(const WxCommandBridge&) = delete;
  WxCommandBridge& operator=(const WxCommandBridge&) = delete;

  // How many commands the router refused since the start (for tests and diagnostics).
  int RefusedCount() const { return m_refused; }

  // Where a command's exception goes: the one place commands enter is the place they are
  // caught, so an allocation failure on a big picture becomes a message, not the end of the
  // program. Without a handler the exception goes on to wx's main loop.
  void SetFailureHandler(std::function<void(std::exception_ptr)> handler) { m_onFailure = std::move(handler); }

private:
  void OnAnyCommand(wxCommandEvent& event);
  void OnAnyUpdate(wxUpdateUIEvent& event);

  wxWindow* m_window;
  const CommandRouter& m_router;
  int m_refused = 0;
  std::function<void(std::exception_ptr)> m_onFailure;
};

}  // namespace platform
