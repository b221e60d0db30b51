// The palette's entries read from the profile early in start-up, with their textures built on
// a worker thread while the main window is being made; PaletteModel::Load takes them over.
// Reading and tinting the four texture files and the opal one took about a tenth of start-up
// when done in turn on the main thread (bench/app).
#pragma once

#include <array>
#include <thread>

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
  ~PaletteTextures();  // waits for the worker
  PaletteTextures(const PaletteTextures&) = delete;
  PaletteTextures& operator=(const PaletteTextures&) = delete;

  // Waits for the textures, then moves entry index's texture into `glass` when glass
  // describes the same text the entry was read from (`Format` alike) and returns true;
  // false (glass untouched) otherwise, or when the texture was taken already.
  [[nodiscard]] bool TakeTexture(int index, CGlass& glass);

private:
  void Wait();
  // Builds entry k's texture; an exception (out of memory) leaves the entry unbuilt.
  void Build(int k) noexcept;

  std::array<CGlass, view::kPaletteEntries> m_entries;
  // Entries whose own texture was built, set by the worker and read only after Wait; any other
  // entry is left for the palette to build.
  std::array<bool, view::kPaletteEntries> m_built{};
  std::thread m_worker;
};

}  // namespace shell
