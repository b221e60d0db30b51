/*
 * Runs a file request through CompleteFileDialog, which gets ShowOnce as its way to show the
 * dialog and the notifier for its questions; ShowOnce shows one modal preview dialog.
 */
#include "platform/wx/WxFileDialogs.h"

#include "platform/FileDialogLogic.h"
#include "platform/wx/PreviewFileDlg.h"

namespace platform {

WxFileDialogs::WxFileDialogs(std::function<wxWindow*()> parent, INotifier& notifier)
    : m_parent(std::move(parent)), m_notifier(notifier) {}

std::optional<std::string> WxFileDialogs::Run(const FileDialogRequest& request) {
  return CompleteFileDialog(
      request, [this](const FileDialogRequest& r) { return ShowOnce(r); }, m_notifier);
}

std::optional<std::string> WxFileDialogs::ShowOnce(const FileDialogRequest& request) {
  CPreviewFileDlg dialog(m_parent ? m_parent() : nullptr, request);
  // Any close but OK, Cancel included, gives no path.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.ChosenPath();
}

}  // namespace platform
