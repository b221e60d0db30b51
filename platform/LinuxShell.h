// The desktop services on a freedesktop system: xdg-open for pages and files, xdg-email for
// mail, GIO for the Trash.
#pragma once

#include <chrono>

#include "platform/ProcessRunner.h"
#include "platform/Shell.h"

namespace platform {

class LinuxShell final : public IShell {
public:
  explicit LinuxShell(IProcessRunner& runner) : m_runner(runner) {}

  ShellOutcome OpenUrl(const std::string& url) override;
  ShellOutcome OpenFile(const std::string& path) override;
  TrashResult MoveToTrash(const std::string& path, std::string& error) override;
  ShellOutcome DeleteFile(const std::string& path) override;
  ShellOutcome ComposeMail(const std::string& attachment) override;
  bool MailAvailable() const override;

  // How long a launcher is waited for before it counts as started. xdg-open and xdg-email
  // may stay until the program they started ends; an early non-zero exit is a failure.
  static constexpr std::chrono::milliseconds kLaunchWait{3000};

private:
  ShellOutcome Launch(const std::vector<std::string>& argv, const char* what);
  IProcessRunner& m_runner;
};

}  // namespace platform
