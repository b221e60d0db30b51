/*
 * Finds, reads and writes the stored default scanner name. ConfigHome takes an absolute
 * XDG_CONFIG_HOME, else an absolute HOME plus "/.config", else nothing, and with nothing both
 * reading and writing give up. Reading keeps only the first line, within a size cap. Writing
 * builds the folder, fills a temporary file, syncs it to disk and renames it over the old file.
 */
#include "scanning/sane/DefaultSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace scanning {
namespace {

constexpr std::size_t kMaxNameBytes = 4096;

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Relative or empty values are skipped, so only an absolute path is ever used as the base.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

bool MakeFolder(const std::string& path, mode_t mode) {
  // An entry that already exists counts as success, so repeated writes pass this step.
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  return false;
}

}  // namespace

std::string DefaultSourcePath() {
  const std::string base = ConfigHome();
  return base.empty() ? std::string() : base + "/kvdsm/default-source";
}

std::string ReadDefaultSource() {
  const std::string path = DefaultSourcePath();
  if (path.empty()) return {};
  // O_NOFOLLOW makes the open fail when the file itself is a symbolic link, and the result is then
  // empty.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Reading stops after the cap is passed. A short first line followed by a long tail still
    // survives the cut below, while a 5000-byte single line is rejected.
    if (text.size() > kMaxNameBytes) break;
  }
  ::close(fd);
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  // An embedded NUL byte also rejects the name.
  if (text.size() > kMaxNameBytes || text.find('\0') != std::string::npos) return {};
  return text;
}

bool WriteDefaultSource(const std::string& deviceName) {
  const std::string base = ConfigHome();
  // Line breaks are refused because the reader keeps only the text before the first one.
  if (base.empty() || deviceName.empty() || deviceName.size() > kMaxNameBytes ||
      deviceName.find_first_of("\r\n") != std::string::npos)
    return false;
  if (!MakeFolder(base, 0700)) return false;
  const std::string folder = base + "/kvdsm";
  if (!MakeFolder(folder, 0700)) return false;
  ::chmod(folder.c_str(), 0700);
  std::string temp = folder + "/default-source.XXXXXX";
  // mkstemp rewrites the XXXXXX in place, which is why temp must be a mutable string.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  const std::string line = deviceName + "\n";
  std::size_t done = 0;
  bool ok = true;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // The rename happens only after a full write and fsync, so the old file is replaced by a
  // complete one or not at all.
  if (ok && ::rename(temp.c_str(), (folder + "/default-source").c_str()) != 0) ok = false;
  // On any failure the temporary file is removed and the old default-source stays unchanged.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace scanning
