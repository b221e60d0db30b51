// The desktop services the program hands work to: web pages and files opened in their
// default programs, files moved to the Trash, mail composed with an attachment. Commands
// are always started with an argument vector, never through a shell string.
#pragma once

#include <string>

namespace platform {

enum class TrashResult {
  Done,          // the file is in the Trash
  NotSupported,  // this file system has no Trash; nothing happened
  Failed,        // nothing happened; see the error text
};

struct ShellOutcome {
  bool ok = false;
  std::string error;  // a short explanation for the user when !ok
};

class IShell {
public:
  virtual ~IShell() = default;

  // Starts the default browser on an http or https address.
  virtual ShellOutcome OpenUrl(const std::string& url) = 0;
  // Opens a local file in its default program (PDF, help pages).
  virtual ShellOutcome OpenFile(const std::string& path) = 0;
  // Moves a file to the desktop's Trash. Asks nothing: callers confirm first.
  virtual TrashResult MoveToTrash(const std::string& path, std::string& error) = 0;
  // Deletes a file for good. Asks nothing: callers confirm first.
  virtual ShellOutcome DeleteFile(const std::string& path) = 0;
  // Starts the mail program with a new message carrying the file. The file must stay in
  // place afterwards: the mail program reads it later.
  virtual ShellOutcome ComposeMail(const std::string& attachment) = 0;
  virtual bool MailAvailable() const = 0;
};

}  // namespace platform
