// Message boxes and the wait cursor on wx: the mapping from the program's buttons, icons
// and answers to wx's, and nothing else.
#pragma once

#include <functional>

#include "platform/Notifier.h"

class wxWindow;

namespace platform {

class WxNotifier final : public INotifier {
public:
  // mainWindow gives the owner of boxes owned by the main window (null while there is none).
  explicit WxNotifier(std::function<wxWindow*()> mainWindow = {});

  Answer Show(const MessageBox& box) override;
  void BeginBusy() override;
  void EndBusy() override;

  // wx style flags for a box: buttons, icon after the default rule, centred.
  static long StyleFor(const MessageBox& box);
  // The program's answer for what wx's dialog returned; anything unexpected is the answer
  // that changes nothing.
  static Answer AnswerFor(int wxResult, Buttons buttons);

private:
  std::function<wxWindow*()> m_mainWindow;
};

}  // namespace platform
