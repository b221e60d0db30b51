// Message folders for the mail program's attachments.
#include "document/MailCopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Message folders are "msg-" and six characters mkdtemp chose.
constexpr const char* kMessagePrefix = "msg-";
// Four characters of "msg-" plus the six mkdtemp fills in. Any other name in root is never taken
// for a message folder.
constexpr std::size_t kMessageNameLength = 10;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// A lone "/" is kept. Example: "/home/a//" becomes "/home/a".
std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsMessageFolderName(const std::string& name) {
  return name.size() == kMessageNameLength && name.rfind(kMessagePrefix, 0) == 0;
}

}  // namespace

// A relative XDG_CACHE_HOME is passed over. Example: HOME "/home/a/" with no cache variable gives
// "/home/a/.cache/korvalis/mail/".
std::string MailCopiesFolderFor(const std::string& xdgCacheHome, const std::string& home) {
  std::string cache;
  if (!xdgCacheHome.empty() && xdgCacheHome.front() == '/') {
    cache = xdgCacheHome;
  } else if (!home.empty() && home.front() == '/') {
    cache = WithoutSlash(home) + "/.cache";
  } else {
    return {};
  }
  return WithoutSlash(cache) + "/korvalis/mail/";
}

std::string MailCopiesFolder() { return MailCopiesFolderFor(Env("XDG_CACHE_HOME"), Env("HOME")); }

std::string MakeMailCopyFolder(const std::string& root, std::string& error) {
  error.clear();
  if (root.empty()) {
    error = "There is no folder for mail copies (HOME is not set).";
    return {};
  }
  const std::string base = WithoutSlash(root);
  std::error_code ec;
  // The error is not read here: a folder that could not be made fails the lstat below, which gives
  // the reason.
  fs::create_directories(base, ec);
  // The message folders below are private whatever the root's mode; the root is made
  // private too, but only if it is a real folder of this user and not a link to elsewhere.
  struct stat st {};
  if (::lstat(base.c_str(), &st) != 0) {
    error = "The folder " + base + " cannot be made: " + std::strerror(errno);
    return {};
  }
  // lstat does not follow a link, so a link to a folder fails S_ISDIR and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    error = "The folder " + base + " is not a folder of this user.";
    return {};
  }
  // Mode is changed only when group or other bits are set.
  if ((st.st_mode & 077) != 0) ::chmod(base.c_str(), 0700);
  std::string pattern = base + "/" + kMessagePrefix + "XXXXXX";
  // mkdtemp rewrites the six X's in place, so it needs a writable, terminated copy of the pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    error = "A folder cannot be made in " + base + ": " + std::strerror(errno);
    return {};
  }
  return std::string(buf.data()) + "/";
}

void RemoveMailCopyFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::remove_all(WithoutSlash(folder), ec);
}

int PruneMailCopies(const std::string& root, std::chrono::system_clock::time_point now, std::chrono::seconds keep) {
  if (root.empty()) return 0;
  // Folders last changed strictly before this time are removed. Example: with the default week, a
  // folder changed eight days ago goes.
  const std::time_t cutoff = std::chrono::system_clock::to_time_t(now - keep);
  std::error_code ec;
  fs::directory_iterator it(WithoutSlash(root), ec);
  if (ec) return 0;
  // Paths are gathered first and removed after the walk, so the folder is not changed while it is
  // being iterated.
  std::vector<fs::path> old;
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    if (!IsMessageFolderName(path.filename().string())) continue;
    struct stat st {};
    // A link is never followed: only real folders this user made are taken away.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (st.st_mtime < cutoff) old.push_back(path);
  }
  int removed = 0;
  for (const fs::path& path : old) {
    // Each call clears or sets ec anew, so only successful removals are counted.
    fs::remove_all(path, ec);
    if (!ec) ++removed;
  }
  return removed;
}

// Uses the default keep time, a week.
void PruneMailCopiesAtStart() { PruneMailCopies(MailCopiesFolder(), std::chrono::system_clock::now()); }
