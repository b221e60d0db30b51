/*
 * Fills in what a message box leaves open: its caption, its icon, and the answer given when nobody
 * can be asked.
 */
#include "platform/Notifier.h"

namespace platform {

std::string EffectiveCaption(const MessageBox& box) {
  return box.caption.empty() ? std::string(kAppName) : box.caption;
}

Icon EffectiveIcon(const MessageBox& box) {
  if (box.icon != Icon::Default) return box.icon;
  switch (box.buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Icon::Exclamation;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: break;
  }
  return Icon::None;
}

// Cancel where offered; a Yes/No box answers No, an OK box Ok.
Answer SafeAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    case Buttons::YesNo: break;
  }
  return Answer::No;
}

}  // namespace platform
