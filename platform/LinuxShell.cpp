/*
 * Carries out desktop requests through the freedesktop launchers and GIO. Opening a page or file
 * and composing mail each check their argument, then run xdg-open or xdg-email through the process
 * runner via Launch, which turns the launcher's outcome into success or a message. Trashing goes
 * through GIO and deleting through std::filesystem.
 */
#include "platform/LinuxShell.h"

#include <gio/gio.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool IsWebAddress(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  // Any space, control byte or DEL makes the text no web address, so a pasted address with a line
  // break is refused.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// xdg-utils exit codes.
std::string LauncherError(const char* what, int code) {
  switch (code) {
    case 2: return std::string("The ") + what + " could not be found.";
    case 3: return std::string("No program to open the ") + what + " is installed.";
    case 4: return std::string("The program for the ") + what + " failed to start.";
    default: return std::string("The ") + what + " could not be opened (status " + std::to_string(code) + ").";
  }
}

}  // namespace

ShellOutcome LinuxShell::Launch(const std::vector<std::string>& argv, const char* what) {
  const ProcessOutcome r = m_runner.Run(argv, kLaunchWait, OnTimeout::LeaveRunning);
  switch (r.state) {
    case ProcessOutcome::State::Exited:
      // Other exit codes are worded by LauncherError: 3, for one, gives "No program to open the
      // file is installed."
      if (r.exitCode == 0) return {true, {}};
      return {false, LauncherError(what, r.exitCode)};
    case ProcessOutcome::State::TimedOut: return {true, {}};  // still busy starting the program: it has been launched
    // r.error carries the runner's own reason for not starting the launcher.
    case ProcessOutcome::State::NotStarted: return {false, r.error};
    case ProcessOutcome::State::Signalled:
    case ProcessOutcome::State::Cancelled: break;
  }
  return {false, std::string("The ") + what + " could not be opened."};
}

ShellOutcome LinuxShell::OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) return {false, "Not a web address: " + url};
  return Launch({"xdg-open", url}, "web page");
}

ShellOutcome LinuxShell::OpenFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {false, "There is no file " + path + "."};
  // An absolute path, so a name beginning with "-" is never read as an option.
  return Launch({"xdg-open", fs::absolute(path, ec).string()}, "file");
}

TrashResult LinuxShell::MoveToTrash(const std::string& path, std::string& error) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* gerror = nullptr;
  const gboolean ok = g_file_trash(file, nullptr, &gerror);
  g_object_unref(file);
  // NotSupported tells a volume without a Trash apart from other failures; without a GError the
  // error text is left unchanged.
  if (ok) return TrashResult::Done;
  TrashResult result = TrashResult::Failed;
  if (gerror != nullptr) {
    if (g_error_matches(gerror, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) result = TrashResult::NotSupported;
    error = gerror->message;
    g_error_free(gerror);
  }
  return result;
}

ShellOutcome LinuxShell::DeleteFile(const std::string& path) {
  std::error_code ec;
  // symlink_status makes a link count as a file, so remove deletes the link itself and never its
  // target; folders and missing paths are refused.
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) && !fs::is_symlink(fs::symlink_status(path, ec))) {
    return {false, "There is no file " + path + "."};
  }
  // remove also returns false with no error code when the path vanished in the meantime, hence the
  // fallback text.
  if (!fs::remove(path, ec)) return {false, ec ? ec.message() : "The file could not be deleted."};
  return {true, {}};
}

ShellOutcome LinuxShell::ComposeMail(const std::string& attachment) {
  std::error_code ec;
  if (!fs::is_regular_file(attachment, ec)) return {false, "There is no file " + attachment + "."};
  return Launch({"xdg-email", "--attach", fs::absolute(attachment, ec).string()}, "e-mail message");
}

bool LinuxShell::MailAvailable() const { return FindOnPath("xdg-email"); }

}  // namespace platform
