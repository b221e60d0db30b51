// The tips file is plain text in the program folder that anyone with access to it can edit or
// replace, and the stored place in it comes from the settings file. Whatever the bytes and the
// place, reading must end, a tip must be at most one read's worth of the file, the place must
// stay inside the file, and the text shown must be valid UTF-8 without control characters.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Notifier.h"
#include "platform/Profile.h"
#include "shell/TipReader.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/korvalis-tips-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return std::string(pattern) + "/";
  }();
  return folder;
}

bool ValidShownText(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return false;
    std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return false;
    if (b == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;  // C1 controls
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

bool IsMessage(const std::string& tip) {
  return tip == shell::texts::kTipsTrouble || tip == shell::texts::kTipsFileMissing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::int32_t pos = 0;
  std::memcpy(&pos, data, 4);
  const bool sameStamp = data[4] & 1;
  const int presses = data[4] >> 4;
  const std::string bytes(reinterpret_cast<const char*>(data) + 5, size - 5);

  const std::string path = Folder() + shell::kTipsFileName;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);

  platform::MemoryProfile profile;
  platform::NullNotifier notifier;
  if (sameStamp) {
    // Take the file's own stamp, so the stored place is used.
    shell::TipReader first(Folder(), profile, notifier);
  }
  profile.WriteInt(shell::kTipSection, shell::kTipFilePosKey, pos);
  {
    shell::TipReader reader(Folder(), profile, notifier);
    for (int i = 0; i <= presses; ++i) {
      const std::string& tip = reader.Tip();
      if (!IsMessage(tip) && tip.size() > static_cast<std::size_t>(shell::kTipReadLimit)) __builtin_trap();
      if (!ValidShownText(shell::TipDisplayText(tip))) __builtin_trap();
      const long at = reader.Position();
      if (at < 0 || at > static_cast<long>(bytes.size())) __builtin_trap();
      reader.NextTip();
    }
  }
  const int stored = profile.GetInt(shell::kTipSection, shell::kTipFilePosKey, -1);
  if (stored < 0 || stored > static_cast<int>(bytes.size())) __builtin_trap();

  if (!ValidShownText(shell::TipDisplayText(bytes))) __builtin_trap();
  return 0;
}
