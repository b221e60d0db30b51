// IFileDialogs on the native GTK chooser, with the picture preview beside it.
#pragma once

#include <functional>

#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

class wxWindow;

namespace platform {

class WxFileDialogs final : public IFileDialogs {
public:
  // `parent` gives the window the dialogs belong to (null: none); `notifier` asks the
  // question before an appended extension replaces a file.
  WxFileDialogs(std::function<wxWindow*()> parent, INotifier& notifier);

  std::optional<std::string> Run(const FileDialogRequest& request) override;

private:
  std::optional<std::string> ShowOnce(const FileDialogRequest& request);

  std::function<wxWindow*()> m_parent;
  INotifier& m_notifier;
};

}  // namespace platform
