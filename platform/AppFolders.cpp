/*
 * Finds the program, documents, desktop and config folders and a private temporary folder on a
 * Linux-style system. FromProcess records the environment variables, the executable path and the
 * user-dirs.dirs text in a FolderEnvironment. AppFolders then works every folder out from that
 * record alone, so a made-up environment can be passed in instead. ParseUserDir reads single
 * entries of the user-dirs format. The temporary folder is made on first request and removed when
 * the AppFolders object is destroyed.
 */
#include "platform/AppFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string ReadSmallFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  const auto size = fs::file_size(path, ec);
  // A missing, unreadable or oversized file reads as empty text, which later makes every user-dirs
  // lookup fall back.
  if (ec || size > 64 * 1024) return {};  // a user-dirs file is a few hundred bytes
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// Carriage returns are trimmed too, so files with CRLF line ends still parse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

FolderEnvironment FolderEnvironment::FromProcess() {
  FolderEnvironment env;
  std::error_code ec;
  // If the link can't be read the path is empty, and the program folder then ends up as "/".
  env.executablePath = fs::read_symlink("/proc/self/exe", ec).string();
  env.home = Env("HOME");
  env.xdgConfigHome = Env("XDG_CONFIG_HOME");
  env.xdgRuntimeDir = Env("XDG_RUNTIME_DIR");
  env.tempDir = Env("TMPDIR");
  env.programOverride = Env("KORVALIS_PROGRAM_FOLDER");
  const std::string config = env.xdgConfigHome.empty() ? env.home + "/.config" : env.xdgConfigHome;
  env.userDirsText = ReadSmallFile(fs::path(config) / "user-dirs.dirs");
  return env;
}

// Only quoted values that start with "$HOME/" (or are exactly "$HOME") or with "/" are accepted.
// For example, XDG_DESKTOP_DIR="$HOME/Desk" with home /home/a gives /home/a/Desk, while
// "$HOMEX/Desk" and "Desk" are skipped.
std::optional<std::string> ParseUserDir(std::string_view text, std::string_view key, std::string_view home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != key) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string result;
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
      // With no home known, a $HOME entry is skipped, and any earlier valid entry for the key is
      // kept.
      if (home.empty()) continue;
      result = std::string(home) + std::string(value.substr(5));
    } else if (!value.empty() && value.front() == '/') {
      result = std::string(value);
    } else {
      continue;
    }
    // Escapes are allowed by the format; an entry that uses them is left alone rather than
    // guessed at, and so is anything with a control character.
    bool clean = true;
    for (char c : result) clean = clean && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    if (clean) found = result;  // the last entry for a key wins, as for a shell
  }
  return found;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

AppFolders::AppFolders(FolderEnvironment env) : m_env(std::move(env)) {
  const fs::path exeFolder = fs::path(m_env.executablePath).parent_path();
  std::error_code ec;
  // The program folder is chosen in this order: the override variable, then the executable's
  // folder if it holds tips.txt, then ../share/korvalis next to it, then the executable's folder
  // anyway.
  if (!m_env.programOverride.empty()) {
    m_program = WithSlash(m_env.programOverride);
  } else if (!exeFolder.empty() && fs::is_regular_file(exeFolder / "tips.txt", ec)) {
    m_program = WithSlash(exeFolder.string());
  } else if (!exeFolder.empty() && IsFolder((exeFolder.parent_path() / "share" / "korvalis").string())) {
    m_program = WithSlash((exeFolder.parent_path() / "share" / "korvalis").string());
  } else {
    m_program = WithSlash(exeFolder.string());
  }

  const std::string home = m_env.home.empty() ? std::string("/") : m_env.home;
  auto userDir = [&](std::string_view key, const std::string& fallback) {
    auto dir = ParseUserDir(m_env.userDirsText, key, m_env.home);
    // An entry naming a folder that doesn't exist falls back just like a missing entry.
    return WithSlash(dir && IsFolder(*dir) ? *dir : fallback);
  };
  m_documents = userDir("XDG_DOCUMENTS_DIR", home);
  // Without an entry the desktop is ~/Desktop, as GLib and xdg-user-dir have it, whether or
  // not it exists: what is written "on your desktop" must never land in the home folder.
  m_desktop = userDir("XDG_DESKTOP_DIR", WithSlash(home) + "Desktop");
  m_config = WithSlash(m_env.xdgConfigHome.empty() ? home + "/.config" : m_env.xdgConfigHome);
}

AppFolders::~AppFolders() { RemovePrivateTempFolder(); }

// The folder is made on the first call and cached. The runtime folder is tried first, then TMPDIR
// or /tmp. If every attempt fails the result is empty, and the next call tries again.
const std::string& AppFolders::PrivateTempFolder() const {
  if (!m_privateTemp.empty()) return m_privateTemp;
  std::vector<std::string> bases;
  if (IsFolder(m_env.xdgRuntimeDir)) bases.push_back(m_env.xdgRuntimeDir);
  bases.push_back(IsFolder(m_env.tempDir) ? m_env.tempDir : std::string("/tmp"));
  for (const std::string& base : bases) {
    std::string pattern = WithSlash(base) + "korvalis-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody could predict.
    if (::mkdtemp(buf.data()) != nullptr) {
      m_privateTemp = WithSlash(std::string(buf.data()));
      break;
    }
  }
  return m_privateTemp;
}

void AppFolders::RemovePrivateTempFolder() {
  if (m_privateTemp.empty()) return;
  std::error_code ec;
  // Errors from removal are ignored and the name is cleared anyway, so a second call does nothing.
  fs::remove_all(m_privateTemp, ec);
  m_privateTemp.clear();
}

}  // namespace platform
