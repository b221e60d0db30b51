// Clipboard file lists from other programs: any bytes as a text/uri-list and as an
// x-special/gnome-copied-files list. A path that comes out is absolute and holds no NUL,
// and a path read from a list is the path of one of its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ClipboardFiles.h"

namespace {

void CheckPath(const std::string& path) {
  if (path.empty()) return;
  if (path.front() != '/') __builtin_trap();
  if (path.find('\0') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckPath(platform::FileUriToPath(bytes));
  const std::string fromList = platform::FirstFileOfUriList(bytes);
  CheckPath(fromList);
  CheckPath(platform::FirstFileOfCopiedFiles(bytes));
  // Whatever the list gave, its own line gives again.
  if (!fromList.empty()) {
    bool found = false;
    std::string_view rest = bytes;
    while (!found) {
      const std::size_t end = rest.find('\n');
      if (platform::FileUriToPath(rest.substr(0, end)) == fromList) found = true;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    if (!found) __builtin_trap();
  }
  return 0;
}
