/*
 * Reads the clipboard's file lists as plain bytes. FirstFileOfCopiedFiles checks the copy/cut
 * header line and hands the rest to FirstFileOfUriList. That function walks the lines with
 * ForEachLine, skips blanks and comments, and asks FileUriToPath about each line until one yields
 * a local path. FileUriToPath trims the text, accepts only an empty or "localhost" host, cuts any
 * query or fragment and decodes percent escapes. CachedAnswer stands apart: it keeps one yes/no
 * answer together with the time it was asked.
 */
#include "platform/ClipboardFiles.h"

namespace platform {
namespace {

// The value of one hex digit in either case; -1 makes FileUriToPath reject the whole escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is folded to lower case, so prefix must be passed in lower case: a prefix of "FILE:"
// would never match anything.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Calls `line` for each line (CR LF or LF ends one) until it returns true.
template <class Fn>
void ForEachLine(std::string_view bytes, Fn line) {
  // A last line without '\n' is still passed on; text ending in '\n' gives no extra empty line,
  // and empty text gives no call at all.
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view l = bytes.substr(0, end);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (line(l)) return;
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
  }
}

// Leading spaces and tabs go; at the end CR and NUL bytes go as well, so a list padded with a
// terminating NUL still yields its last URI.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\0'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FileUriToPath(std::string_view uri) {
  uri = Trimmed(uri);
  if (!StartsWithNoCase(uri, "file:")) return {};
  uri.remove_prefix(5);
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view host = uri.substr(0, slash);
    // Only this machine's files can be opened by path.
    if (!host.empty() && host != "localhost") return {};
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri.front() != '/') return {};
  // A query or fragment is no part of a file's name.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path;
  path.reserve(uri.size());
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%') {
      // An escape needs two more characters: "/a%2" has i + 2 equal to the size and is rejected,
      // while "/a%20b" decodes to "/a b".
      if (i + 2 >= uri.size()) return {};
      const int hi = HexValue(uri[i + 1]);
      const int lo = HexValue(uri[i + 2]);
      if (hi < 0 || lo < 0) return {};
      const char c = static_cast<char>(hi * 16 + lo);
      // "%00" would put a NUL inside the path, so it is refused just as a literal NUL is.
      if (c == '\0') return {};
      path += c;
      i += 2;
    } else if (uri[i] == '\0') {
      return {};
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string FirstFileOfUriList(std::string_view bytes) {
  std::string found;
  ForEachLine(bytes, [&found](std::string_view line) {
    line = Trimmed(line);
    // A line that is not a local file URI does not end the search; the next line is tried.
    if (line.empty() || line.front() == '#') return false;
    found = FileUriToPath(line);
    return !found.empty();
  });
  return found;
}

std::string FirstFileOfCopiedFiles(std::string_view bytes) {
  // The first line says "copy" or "cut"; the files follow.
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return {};
  const std::string_view action = Trimmed(bytes.substr(0, end));
  // Only an exact first line counts: "Copy", or text with no newline at all, gives nothing.
  if (action != "copy" && action != "cut") return {};
  return FirstFileOfUriList(bytes.substr(end + 1));
}

bool CachedAnswer::Get(Clock::time_point now, const std::function<bool()>& ask) {
  // Asks again when nothing is remembered, when the answer is as old as the lifetime or older, or
  // when now lies before the stored time. Example with a lifetime of 1 s and an ask at 5 s: at 5.9
  // s the answer is reused, at 6 s ask() runs again.
  if (!m_answer || now < m_askedAt || now - m_askedAt >= m_lifetime) {
    m_answer = ask();
    m_askedAt = now;
  }
  return *m_answer;
}

}  // namespace platform
