// The palette's entries read from the profile early in start-up, with their textures built on
// worker threads while the main window is being made; PaletteModel::Load takes them over.
// Reading and tinting the four texture files and the opal one took about a tenth of start-up
// when done in turn on the main thread (bench/app).
#pragma once

#include <array>
#include <thread>
#include <vector>

#include "document/Glass.h"
#include "view/GlassPalette.h"

namespace platform {
class IProfile;
}  // namespace platform

namespace shell {

class PaletteTextures {
public:
  // Reads the entries' texts now (a null profile gives the defaults) and starts building the
  // textures. The program folder (g_programFolder) must be set already.
  explicit PaletteTextures(const platform::IProfile* profile);
  ~PaletteTextures();  // waits for the workers
  PaletteTextures(const PaletteTextures&) = delete;
  PaletteTextures& operator=(const PaletteTextures&) = delete;

  // Waits for the textures, then moves entry index's texture into `glass` when glass
  // describes the same text the entry was read from (`Format` alike) and returns true;
  // false (glass untouched) otherwise, or when the texture was taken already.
  [[nodiscard]] bool TakeTexture(int index, CGlass& glass);

private:
  void Wait();

  std::array<CGlass, view::kPaletteEntries> m_entries;
  std::vector<std::thread> m_workers;
};

}  // namespace shell
