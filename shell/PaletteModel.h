// The glass palette's ten entries without their window: which entry is current, which one
// Change Color edits and which swatch looks pushed; the entries' profile values ("Palette",
// "1".."10") with their defaults, read once and written on every change; and the swatch
// picture of an entry.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "document/Glass.h"
#include "view/GlassPalette.h"

class CRasterImage;

namespace platform {
class INotifier;
class IProfile;
}  // namespace platform

namespace shell {

inline constexpr int kPaletteEntryCount = view::kPaletteEntries;
inline constexpr const char* kPaletteSection = "Palette";

// The text of each entry when its profile value is missing or empty.
extern const std::array<const char*, kPaletteEntryCount> g_defaultPaletteTexts;

// The longest value taken from the profile: "15,FFFFFF,FFFFFF," and a file name of 255
// bytes, the longest a folder can hold. A longer value was not written by the palette.
inline constexpr std::size_t kMaxPaletteTextLength = 17 + 255;

// Swatches below the eighth are left out on screens shorter than this.
inline constexpr int kFullPaletteScreenHeight = 768;

// The profile value of entry index (0..9): "1".."10".
std::string PaletteValueName(int index);

// The text entry index is read from: its profile value, or its default when the value is
// missing, empty or longer than kMaxPaletteTextLength.
std::string PaletteEntryText(const platform::IProfile& profile, int index);

// How many swatch buttons a screen of this height shows: 8 below 768 lines, else all 10.
// The hidden entries still load, change and are stored.
int VisibleSwatchCount(int screenHeight);

// The palette's buttons in its own pixels: 60-pixel squares one below the other every 64
// pixels, the first swatch under the Change Color button.
inline constexpr int kSwatchSide = 60;
inline constexpr int kSwatchPitch = 64;
inline constexpr int kFirstSwatchTop = 68;

// How many swatch buttons a palette `paletteHeight` pixels high shows: those the screen's
// height allows (VisibleSwatchCount) that fit whole above its bottom edge, so that no
// swatch is shown cut off on a short window.
int ShownSwatchCount(int screenHeight, int paletteHeight);

// The picture a swatch shows: the glass's texture resampled (the fast way; a texture of
// that size is copied) to width x height, in 8-bit grey when `grey`. Status as the image's
// own operations; 5 when the glass has no texture.
int MakeSwatchImage(const CGlass& glass, int width, int height, bool grey, CRasterImage& out);

class PaletteTextures;

class PaletteModel {
public:
  // Either pointer may be null: no profile stores nothing, no notifier shows no wait cursor.
  PaletteModel(platform::IProfile* profile, platform::INotifier* notifier);

  // Reads the ten entries from the profile and builds their textures, taking those of
  // `early` (built since start-up) where they match. From then on every entry's texture has
  // pixels (the fill tool relies on it).
  void Load(PaletteTextures* early = nullptr);

  // An index outside 0..9 gives entry 0.
  const CGlass& Entry(int index) const { return m_entries[Clamp(index)]; }
  CGlass& Entry(int index) { return m_entries[Clamp(index)]; }

  // Puts a copy of glass into entry index, its texture pixels copied when it has them and
  // built (under the wait cursor) when not, and writes the entry's profile value at once.
  // False for an index outside 0..9 (nothing changes) or when the profile refused the write.
  bool SetEntry(int index, const CGlass& glass);

  // A click on entry index: it becomes current and last selected, and the only pushed one.
  // An index outside 0..9 changes nothing.
  void Click(int index);

  int Current() const { return m_current; }
  // The entry Change Color edits: the last clicked, the first until then.
  int LastSelected() const { return m_lastSelected; }
  // The one swatch drawn pushed; -1 until the first click.
  int Pushed() const { return m_pushed; }

private:
  static int Clamp(int index) { return (index >= 0 && index < kPaletteEntryCount) ? index : 0; }

  platform::IProfile* m_profile;
  platform::INotifier* m_notifier;
  std::array<CGlass, kPaletteEntryCount> m_entries;
  int m_current = 0;
  int m_lastSelected = 0;
  int m_pushed = -1;
};

}  // namespace shell
