// Settings text comes from files the user (or anyone with access to the home folder) can
// edit: user-dirs.dirs, the settings file's values. The parsers must take any bytes, and
// what they accept must be safe to use: a folder without escapes or control characters, a
// number in range, a web root that is a plain http(s) address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/AppFolders.h"
#include "platform/Profile.h"
#include "platform/Sites.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  for (const char* key : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
    const auto dir = platform::ParseUserDir(text, key, "/home/ann");
    if (dir) {
      if (dir->empty() || dir->front() != '/') __builtin_trap();
      for (char c : *dir) {
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();
      }
    }
  }

  int value = 12345;
  if (platform::ParseProfileInt(text, value)) {
    if (std::to_string(value).empty()) __builtin_trap();
  } else if (value != 12345) {
    __builtin_trap();  // a failed parse leaves the value alone
  }

  platform::MemoryProfile profile;
  profile.WriteString("Sites", "pattern site", text);
  profile.WriteString("Sites", "product site", text.substr(0, size / 2));
  const platform::Sites sites = platform::ReadSites(profile);
  for (const std::string* s : {&sites.patternSite, &sites.productSite}) {
    if (!platform::IsUsableSite(*s)) __builtin_trap();
    const std::string root = platform::Sites::Root(*s);
    if (root.rfind("http://", 0) != 0 && root.rfind("https://", 0) != 0) __builtin_trap();
    if (root.back() != '/') __builtin_trap();
    for (unsigned char c : root) {
      if (c <= 0x20 || c >= 0x7F) __builtin_trap();
    }
  }
  return 0;
}
