#include "imaging/kit/kit_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string_view>

#include "imaging/kit/kit_error.h"

namespace kit {

struct Source {
  std::string path;
  int fd = -1;
  std::vector<std::uint8_t> memory;  // used when fd < 0
  std::int64_t size = 0;
  std::int64_t pos = 0;
  // Read-ahead window over the file: [windowStart, windowStart + window.size()).
  std::vector<std::uint8_t> window;
  std::int64_t windowStart = 0;
};

struct Destination {
  std::string path;      // final path
  std::string tempPath;  // atomic replace: the sibling being written
  int fd = -1;
  bool memoryBacked = false;
  bool failed = false;
  std::vector<std::uint8_t> memory;
  std::int64_t pos = 0;
};

namespace {
constexpr std::size_t kWindow = 64 * 1024;

bool FillWindow(Source* s) {
  // Called from the readers' C libraries (libjpeg's fill_input_buffer): no exception may
  // pass, so no memory for the window is a failed read.
  try {
    s->window.resize(kWindow);
  } catch (const std::bad_alloc&) {
    s->window.clear();
    return Fail(kErrNoMemory, "out of memory");
  }
  s->windowStart = s->pos;
  std::size_t got = 0;
  while (got < kWindow) {
    const ssize_t n =
        ::pread(s->fd, s->window.data() + got, kWindow - got, s->windowStart + static_cast<std::int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      s->window.resize(got);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  s->window.resize(got);
  return true;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempDigits = 16;

std::string SiblingTempPath(const std::string& path) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(rng()));
  return path + suffix;
}

// True for exactly what SiblingTempPath makes of `name`: the name, ".tmp-" and sixteen
// lowercase hexadecimal digits. Anything else in the folder is the user's.
bool IsOwnTempName(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + kTempMark.size() + kTempDigits) return false;
  if (entry.substr(0, name.size()) != name || entry.substr(name.size(), kTempMark.size()) != kTempMark) return false;
  for (char c : entry.substr(name.size() + kTempMark.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A save killed between making its temporary file and renaming it (the program ended, the
// machine stopped) leaves the file beside the path for good; the next save of the path takes
// such files away. A save still writing holds a lock on its file, so a second copy of the
// program saving the same path at the same moment keeps its own. Only regular files are
// removed, and only under the exact names SiblingTempPath makes.
void RemoveStaleTempSiblings(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir))
    if (IsOwnTempName(e->d_name, name)) stale.emplace_back(e->d_name);
  for (const std::string& entry : stale) {
    const int fd = ::openat(::dirfd(dir), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(::dirfd(dir), entry.c_str(), 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// The path a chain of symbolic links at `path` ends in; `path` itself when it is no link
// (or does not exist). Only the last component is followed: links among the folders above
// it name the same folder either way. A relative target is taken from the link's folder.
// Empty when the chain does not end (a loop) within the system's limit.
std::string FollowLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the system's own lookup allows
  std::string at = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) return {};
    if (target.front() != '/') {
      const std::size_t slash = at.rfind('/');
      if (slash != std::string::npos) target = at.substr(0, slash + 1) + target;
    }
    at = target;
  }
  return {};
}
}  // namespace

SourceHandle OpenFileSource(const std::string& path) {
  ClearKitError();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    Fail(kErrCannotOpen, "cannot open file");
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(kErrCannotOpen, "not a regular file");
    return nullptr;
  }
  // Regular files never block; clear the flag that only guarded the open of a FIFO.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::unique_ptr<Source> s(new (std::nothrow) Source);
  try {
    if (s) s->path = path;
  } catch (const std::bad_alloc&) {
    s.reset();
  }
  if (!s) {
    ::close(fd);
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  s->fd = fd;
  s->size = st.st_size;
  return s.release();
}

SourceHandle OpenMemorySource(const void* bytes, std::size_t count) {
  ClearKitError();
  std::unique_ptr<Source> s(new (std::nothrow) Source);
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  try {
    if (s) s->memory.assign(b, b + count);
  } catch (const std::bad_alloc&) {
    s.reset();
  }
  if (!s) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  s->size = static_cast<std::int64_t>(count);
  return s.release();
}

void CloseSource(SourceHandle s) {
  if (!s) return;
  if (s->fd >= 0) ::close(s->fd);
  delete s;
}

std::size_t ReadSource(SourceHandle s, void* buffer, std::size_t count) {
  if (!s || !buffer) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (s->pos >= s->size || count == 0) return 0;
  count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), s->size - s->pos));
  if (s->fd < 0) {
    std::memcpy(out, s->memory.data() + s->pos, count);
    s->pos += static_cast<std::int64_t>(count);
    return count;
  }
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t winEnd = s->windowStart + static_cast<std::int64_t>(s->window.size());
    if (s->pos >= s->windowStart && s->pos < winEnd) {
      const std::size_t off = static_cast<std::size_t>(s->pos - s->windowStart);
      const std::size_t n = std::min(count - done, s->window.size() - off);
      std::memcpy(out + done, s->window.data() + off, n);
      done += n;
      s->pos += static_cast<std::int64_t>(n);
      continue;
    }
    if (!FillWindow(s) || s->window.empty()) break;
  }
  return done;
}

bool SeekSource(SourceHandle s, std::int64_t offset, int origin) {
  if (!s) return false;
  std::int64_t base = 0;
  if (origin == 1)
    base = s->pos;
  else if (origin == 2)
    base = s->size;
  else if (origin != 0)
    return false;
  if ((offset > 0 && base > INT64_MAX - offset)) return false;
  const std::int64_t target = base + offset;
  if (target < 0) return false;
  s->pos = target;  // past the end is allowed; reads then return 0
  return true;
}

std::int64_t TellSource(SourceHandle s) { return s ? s->pos : -1; }
std::int64_t SourceSize(SourceHandle s) { return s ? s->size : 0; }
const std::string& SourcePath(SourceHandle s) {
  static const std::string empty;
  return s ? s->path : empty;
}

DestinationHandle OpenFileDestination(const std::string& path, int flags) {
  ClearKitError();
  auto d = std::make_unique<Destination>();
  d->path = path;
  int fd = -1;
  if (flags == kDestAtomicReplace) {
    // Renaming over a link would put a plain file in its place and leave the file it names
    // as it was: the save goes through the link instead.
    d->path = FollowLinks(path);
    if (d->path.empty()) {
      Fail(kErrCannotOpen, "too many levels of symbolic links");
      return nullptr;
    }
    // Before this save's own file exists, and so that a disk filled by a killed save has
    // its room back for this one.
    RemoveStaleTempSiblings(d->path);
    d->tempPath = SiblingTempPath(d->path);
    fd = ::open(d->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Held until the file is renamed or removed: marks it as in use, not stale.
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    // Keep the permissions of the file being replaced, so a save does not widen access.
    struct stat st {};
    if (fd >= 0 && ::stat(d->path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  } else if (flags == kDestExclusive) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } else {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    Fail(kErrCannotOpen, "cannot create file");
    return nullptr;
  }
  d->fd = fd;
  return d.release();
}

DestinationHandle OpenMemoryDestination() {
  ClearKitError();
  auto* d = new Destination;
  d->memoryBacked = true;
  return d;
}

bool WriteDestination(DestinationHandle d, const void* bytes, std::size_t count) {
  if (!d) return Fail(kErrBadArgument);
  if (d->failed) return Fail(kErrWrite, "earlier write failed");
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  if (d->memoryBacked) {
    d->memory.insert(d->memory.end(), b, b + count);
  } else if (!WriteAll(d->fd, b, count)) {
    d->failed = true;
    return Fail(kErrWrite, std::strerror(errno));
  }
  d->pos += static_cast<std::int64_t>(count);
  return true;
}

std::int64_t TellDestination(DestinationHandle d) { return d ? d->pos : -1; }

const std::vector<std::uint8_t>& GetMemoryDestinationBytes(DestinationHandle d) {
  static const std::vector<std::uint8_t> empty;
  return d ? d->memory : empty;
}

bool CloseDestination(DestinationHandle d) {
  if (!d) return false;
  std::unique_ptr<Destination> owned(d);
  if (d->memoryBacked) return !d->failed;
  bool ok = !d->failed;
  if (ok && !d->tempPath.empty() && ::fsync(d->fd) != 0) ok = false;
  if (::close(d->fd) != 0) ok = false;
  if (!d->tempPath.empty()) {
    if (ok && ::rename(d->tempPath.c_str(), d->path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(d->tempPath.c_str());
  }
  if (!ok) return Fail(kErrWrite, "could not complete the file");
  return true;
}

void AbortDestination(DestinationHandle d) {
  if (!d) return;
  std::unique_ptr<Destination> owned(d);
  if (d->memoryBacked) return;
  ::close(d->fd);
  if (!d->tempPath.empty()) ::unlink(d->tempPath.c_str());
}

}  // namespace kit
