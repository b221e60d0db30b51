#include "shell/PaletteTextures.h"

#include "shell/PaletteModel.h"

namespace shell {

PaletteTextures::PaletteTextures(const platform::IProfile* profile) {
  // The textures are only built ahead of their need: when memory runs short here, the entries
  // not yet built are left to the palette, which builds them as it would without us.
  try {
    for (int k = 0; k < kPaletteEntryCount; ++k) {
      CGlass& entry = m_entries[static_cast<std::size_t>(k)];
      entry.Parse(profile ? PaletteEntryText(*profile, k) : g_defaultPaletteTexts[static_cast<std::size_t>(k)]);
    }
  } catch (...) {
    return;
  }
  // One worker builds them in turn, long before the palette asks: a thread for each file cost
  // the main thread more in starting them, while the first ones already ran, than the files
  // take to read.
  try {
    m_worker = std::thread([this] {
      for (int k = 0; k < kPaletteEntryCount; ++k) Build(k);
    });
  } catch (...) {
    // No thread to be had (std::system_error) or no memory for its start (std::bad_alloc):
    // the palette builds them, as it would without us.
  }
}

PaletteTextures::~PaletteTextures() { Wait(); }

void PaletteTextures::Build(int k) noexcept {
  try {
    // A texture that fell back to the glass's plain colour (its file unread, as when memory
    // ran short) is left to the palette, which reads the file again when it needs it.
    m_built[static_cast<std::size_t>(k)] = m_entries[static_cast<std::size_t>(k)].LoadTexture();
  } catch (...) {
  }
}

void PaletteTextures::Wait() {
  if (m_worker.joinable()) m_worker.join();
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
