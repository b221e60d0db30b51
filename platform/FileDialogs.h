// File dialogs as the display-free code asks for them: a request in, a chosen path or
// nothing (cancelled) out.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct FileDialogRequest {
  bool open = true;              // false: a save dialog
  std::string title;             // empty: the toolkit's own ("Open", "Save As")
  std::string defaultExtension;  // with its dot (".kvp"); appended when the name has none
  std::string fileName;          // proposed name, possibly with a folder
  std::string initialFolder;     // empty: the toolkit's choice
  std::string filter;            // "Text|*.a;*.b|All Files|*.*||"
  bool overwritePrompt = false;
  bool fileMustExist = false;
  bool preview = true;  // show the picture preview beside the chooser
};

class IFileDialogs {
public:
  virtual ~IFileDialogs() = default;
  virtual std::optional<std::string> Run(const FileDialogRequest& request) = 0;
};

}  // namespace platform
