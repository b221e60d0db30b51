// What the clipboard's file lists say, read without the window system: the "text/uri-list"
// that file managers and wx put there, and the "x-special/gnome-copied-files" list of the
// GNOME file manager ("copy" or "cut", then one URI a line). Also a short-lived memory of
// the answer to "can something be pasted?", which the window system answers only after a
// round trip to the clipboard's owner.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The local path of a "file:" URI ("file:///a%20b", "file://localhost/a"), percent escapes
// decoded; empty for another scheme, another host, a relative or malformed URI, or a path
// that would hold a NUL byte.
std::string FileUriToPath(std::string_view uri);

// The first local file of a text/uri-list: lines separated by CR LF (or LF alone), lines
// starting with '#' are comments. Empty when no line names a local file.
std::string FirstFileOfUriList(std::string_view bytes);

// The first local file of an x-special/gnome-copied-files list; empty when none.
std::string FirstFileOfCopiedFiles(std::string_view bytes);

// Remembers an answer for a while: the Paste command's state is asked on every idle
// update, and the real answer costs a round trip to another program.
class CachedAnswer {
public:
  using Clock = std::chrono::steady_clock;
  explicit CachedAnswer(Clock::duration lifetime) : m_lifetime(lifetime) {}

  // The remembered answer while it is younger than the lifetime, else ask() again.
  bool Get(Clock::time_point now, const std::function<bool()>& ask);
  // The next Get asks again (after a change the program made itself).
  void Forget() { m_answer.reset(); }

private:
  Clock::duration m_lifetime;
  std::optional<bool> m_answer;
  Clock::time_point m_askedAt{};
};

}  // namespace platform
