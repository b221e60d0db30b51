// Glass text lines come from pattern files and the profile. Parse must accept any bytes,
// keep the type in range, and give back a glass whose text form reads back to itself; a
// file name that is not bare must never become a texture path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/Glass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CGlass glass;
  glass.Parse(text);
  if (glass.m_type < 0 || glass.m_type >= kGlassTypeCount) __builtin_trap();
  if (glass.m_color > 0xFFFFFF || glass.m_streak > 0xFFFFFF) __builtin_trap();
  if (glass.m_file.size() > size) __builtin_trap();
  if (glass.m_file.find('\0') != std::string::npos) __builtin_trap();

  CGlass back;
  back.Parse(glass.Format());
  if (back.m_type != glass.m_type || back.m_color != glass.m_color || back.m_streak != glass.m_streak ||
      back.m_file != glass.m_file || !(back == glass)) {
    __builtin_trap();
  }

  const std::string path = glass.TexturePath();
  if (!path.empty() && GlassKindOf(glass.m_type) >= kGlassKindTinted && !IsBareTextureFileName(glass.m_file)) {
    __builtin_trap();
  }
  if (glass.m_file.find("..") != std::string::npos && GlassKindOf(glass.m_type) >= kGlassKindTinted && !path.empty()) {
    __builtin_trap();
  }
  (void)glass.Describe();
  return 0;
}
