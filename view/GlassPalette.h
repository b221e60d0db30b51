// The glass palette as the view and the document's commands reach it: which of its ten
// entries is current, the glass in an entry, and changing or selecting an entry. The
// palette window implements it; tests use a plain model.
#pragma once

class CGlass;

namespace view {

inline constexpr int kPaletteEntries = 10;

class IGlassPalette {
public:
  virtual ~IGlassPalette() = default;
  // The current entry (0..9): the one last clicked, the first until then.
  virtual int GetCurrentIndex() const = 0;
  // The glass a click colours with: the current entry's. Its texture always has pixels.
  virtual const CGlass& GetCurrentGlass() const = 0;
  // The same glass for the fill, which takes it by reference (and would build a missing
  // texture in place). Change an entry only through SetEntry: that repaints its swatch and
  // stores it.
  virtual CGlass& GetCurrentGlass() = 0;
  virtual const CGlass& GetEntry(int index) const = 0;
  // Stores the glass in an entry (and in the settings) and repaints its swatch.
  virtual void SetEntry(int index, const CGlass& glass) = 0;
  // Makes an entry current, as a click on its swatch would.
  virtual void SelectEntry(int index) = 0;
};

}  // namespace view
