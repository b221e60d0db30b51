#include "shell/PaletteTextures.h"

#include "shell/PaletteModel.h"

namespace shell {

PaletteTextures::PaletteTextures(const platform::IProfile* profile) {
  // The textures are only built ahead of their need: when memory runs short here, the entries
  // not yet built are left to the palette, which builds them as it would without us. The
  // workers started are joined by Wait, whatever happened after their start.
  try {
    // Every worker's place is had before the first starts, so no later growth can throw
    // with threads running.
    m_workers.reserve(m_entries.size());
    for (int k = 0; k < kPaletteEntryCount; ++k) {
      CGlass& entry = m_entries[static_cast<std::size_t>(k)];
      entry.Parse(profile ? PaletteEntryText(*profile, k) : g_defaultPaletteTexts[static_cast<std::size_t>(k)]);
      // A solid colour's texture is an 8 x 8 swatch: not worth a thread.
      if (entry.TexturePath().empty()) {
        Build(k);
        continue;
      }
      // One thread per file: each entry is touched by its own worker only, until Wait.
      try {
        m_workers.emplace_back([this, k] { Build(k); });
      } catch (...) {
        // No thread to be had (std::system_error) or no memory for its start (std::bad_alloc):
        // built here, as it would be without us.
        Build(k);
      }
    }
  } catch (...) {
  }
}

PaletteTextures::~PaletteTextures() { Wait(); }

void PaletteTextures::Build(int k) noexcept {
  try {
    m_entries[static_cast<std::size_t>(k)].LoadTexture();
    m_built[static_cast<std::size_t>(k)] = true;
  } catch (...) {
  }
}

void PaletteTextures::Wait() {
  // Only started threads are ever stored, so each joins.
  for (std::thread& worker : m_workers) worker.join();
  m_workers.clear();
}

bool PaletteTextures::TakeTexture(int index, CGlass& glass) {
  if (index < 0 || index >= kPaletteEntryCount) return false;
  Wait();
  const auto k = static_cast<std::size_t>(index);
  CGlass& entry = m_entries[k];
  if (!m_built[k] || !entry.m_texture.IsValid() || entry.Format() != glass.Format()) return false;
  return glass.m_texture.TakeOver(entry.m_texture) == 0;
}

}  // namespace shell
