// The palette's ten "Palette" values come from the settings file, which anything with the
// user's home folder can edit. Whatever they hold, every entry must come out with a texture,
// a type in range, the default where the value is empty or too long, and never a texture
// path outside its folder; what the palette writes back must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/Glass.h"
#include "platform/Profile.h"
#include "shell/PaletteModel.h"

namespace {

bool Inside(const std::string& path) {
  if (path.empty()) return true;
  if (path.rfind(g_programFolder, 0) != 0) return false;
  const std::string rest = path.substr(g_programFolder.size());
  const std::size_t slash = rest.find('/');
  // "<texture folder>/<bare name>": one separator, nothing that climbs.
  return slash != std::string::npos && rest.find('/', slash + 1) == std::string::npos &&
         rest.find("..") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // No texture files: the entries fall back to their solid swatches without reading a disc.
  g_programFolder = "/nonexistent-korvalis-program/";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> values;
  std::size_t start = 0;
  while (values.size() < shell::kPaletteEntryCount) {
    const std::size_t end = bytes.find('\n', start);
    values.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  platform::MemoryProfile profile;
  for (std::size_t k = 0; k < values.size(); ++k)
    profile.WriteString("Palette", shell::PaletteValueName(static_cast<int>(k)), values[k]);

  shell::PaletteModel model(&profile, nullptr);
  model.Load();
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    const CGlass& entry = model.Entry(k);
    if (!entry.m_texture.IsValid()) __builtin_trap();
    if (entry.m_type < 0 || entry.m_type >= kGlassTypeCount) __builtin_trap();
    if (entry.m_color > 0xFFFFFF || entry.m_streak > 0xFFFFFF) __builtin_trap();
    const std::string stored = static_cast<std::size_t>(k) < values.size() ? values[static_cast<std::size_t>(k)] : "";
    if ((stored.empty() || stored.size() > shell::kMaxPaletteTextLength) &&
        entry.Format() != shell::g_defaultPaletteTexts[static_cast<std::size_t>(k)]) {
      __builtin_trap();
    }
    if (!Inside(entry.TexturePath())) __builtin_trap();
  }

  // Written back entry by entry, the values read back to the same glasses (as long as the
  // text form stays within the length a value may have).
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    if (!model.SetEntry(k, model.Entry(k))) __builtin_trap();
  }
  shell::PaletteModel again(&profile, nullptr);
  again.Load();
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    const std::string text = model.Entry(k).Format();
    if (text.size() <= shell::kMaxPaletteTextLength && again.Entry(k).Format() != text) __builtin_trap();
  }
  return 0;
}
