#include "shell/PaletteTextures.h"

#include <system_error>

#include "shell/PaletteModel.h"

namespace shell {

PaletteTextures::PaletteTextures(const platform::IProfile* profile) {
  for (int k = 0; k < kPaletteEntryCount; ++k) {
    CGlass& entry = m_entries[static_cast<std::size_t>(k)];
    entry.Parse(profile ? PaletteEntryText(*profile, k) : g_defaultPaletteTexts[static_cast<std::size_t>(k)]);
    // A solid colour's texture is an 8 x 8 swatch: not worth a thread.
    if (entry.TexturePath().empty()) {
      entry.LoadTexture();
      continue;
    }
    // One thread per file: each entry is touched by its own worker only, until Wait.
    try {
      m_workers.emplace_back([&entry] { entry.LoadTexture(); });
    } catch (const std::system_error&) {
      entry.LoadTexture();  // no thread to be had: built here, as it would be without us
    }
  }
}

PaletteTextures::~PaletteTextures() { Wait(); }

void PaletteTextures::Wait() {
  for (std::thread& worker : m_workers) worker.join();
  m_workers.clear();
}

bool PaletteTextures::TakeTexture(int index, CGlass& glass) {
  if (index < 0 || index >= kPaletteEntryCount) return false;
  Wait();
  CGlass& entry = m_entries[static_cast<std::size_t>(index)];
  if (!entry.m_texture.IsValid() || entry.Format() != glass.Format()) return false;
  return glass.m_texture.TakeOver(entry.m_texture) == 0;
}

}  // namespace shell
