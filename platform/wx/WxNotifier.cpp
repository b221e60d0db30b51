/*
 * Shows the program's message boxes as wxMessageDialog: Show picks the parent, builds the style
 * with StyleFor, runs the dialog modally and turns wx's result into an Answer with AnswerFor. The
 * wait cursor calls pass straight to wx's busy cursor.
 */
#include "platform/wx/WxNotifier.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace platform {

WxNotifier::WxNotifier(std::function<wxWindow*()> mainWindow) : m_mainWindow(std::move(mainWindow)) {}

long WxNotifier::StyleFor(const MessageBox& box) {
  long style = wxCENTRE;
  switch (box.buttons) {
    case Buttons::Ok: style |= wxOK; break;
    case Buttons::OkCancel: style |= wxOK | wxCANCEL; break;
    case Buttons::YesNo: style |= wxYES_NO; break;
    case Buttons::YesNoCancel: style |= wxYES_NO | wxCANCEL; break;
  }
  // Whatever EffectiveIcon settles on, Default and None both end as wxICON_NONE.
  switch (EffectiveIcon(box)) {
    case Icon::Information: style |= wxICON_INFORMATION; break;
    case Icon::Question: style |= wxICON_QUESTION; break;
    case Icon::Exclamation: style |= wxICON_EXCLAMATION; break;
    case Icon::Error: style |= wxICON_ERROR; break;
    case Icon::None:
    case Icon::Default: style |= wxICON_NONE; break;
  }
  return style;
}

// A result counts only when the box has that button: for example, wxID_CANCEL from a YesNo box
// falls through to SafeAnswer(YesNo).
Answer WxNotifier::AnswerFor(int wxResult, Buttons buttons) {
  switch (wxResult) {
    case wxID_OK:
      if (buttons == Buttons::Ok || buttons == Buttons::OkCancel) return Answer::Ok;
      break;
    case wxID_YES:
      if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) return Answer::Yes;
      break;
    case wxID_NO:
      if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) return Answer::No;
      break;
    case wxID_CANCEL:
      if (buttons == Buttons::OkCancel || buttons == Buttons::YesNoCancel) return Answer::Cancel;
      break;
    default: break;
  }
  return SafeAnswer(buttons);
}

Answer WxNotifier::Show(const MessageBox& box) {
  wxWindow* parent = nullptr;
  // Only boxes owned by the main window get a parent, only when a getter was given, and the getter
  // may still return null.
  if (box.owner == Owner::MainWindow && m_mainWindow) parent = m_mainWindow();
  wxMessageDialog dialog(parent, wxString::FromUTF8(box.text), wxString::FromUTF8(EffectiveCaption(box)),
                         StyleFor(box));
  return AnswerFor(dialog.ShowModal(), box.buttons);
}

void WxNotifier::BeginBusy() { wxBeginBusyCursor(); }

void WxNotifier::EndBusy() { wxEndBusyCursor(); }

}  // namespace platform
