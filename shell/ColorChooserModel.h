// What the Color Chooser decides, without its window: the glass being edited, the shown
// category tab, the kind radio that is on, the two texture lists and their selections, and
// what each radio, list and colour button does to the glass. The dialog only shows this
// state and passes the user's actions in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "document/Glass.h"
#include "imaging/kit/kit_types.h"

namespace shell {

inline constexpr int kChooserTabCount = 4;
// Tab t shows category t (m_type / 4).
extern const std::array<const char*, kChooserTabCount> g_chooserTabTexts;

// The 16 custom colours of the colour dialog, shared by both colour buttons. They keep
// whatever the user sets in the dialog until the program ends and are not stored.
using CustomColors = std::array<kit::ColorRef, 16>;
extern CustomColors g_customColors;

// The colour dialog, behind an interface so that tests can answer it.
class IColorPicker {
public:
  virtual ~IColorPicker() = default;
  // Shows the colour dialog starting at `initial`, full, with `custom` as its custom
  // colours (and writes back what the user made of them). The chosen colour, or nothing
  // when the dialog was cancelled.
  virtual std::optional<kit::ColorRef> PickColor(kit::ColorRef initial, CustomColors& custom) = 0;
};

// One item of a texture list: the file name without its extension, and the file name.
struct TextureItem {
  std::string text;
  std::string file;
};

// The picture files of a texture folder, sorted by text without regard to letter case:
// regular files only (a link to one counts), names that can be used as texture names (see
// IsBareTextureFileName), and extensions of a picture type in any letter case. A folder
// that is missing or unreadable gives an empty list.
std::vector<TextureItem> ListTextureFolder(const std::string& folder);

// The size the preview tiles a texture at: the texture's own, unless it is more than three
// times the preview's height; then three times that height, the width scaled alike
// (truncated) and at least 1.
kit::KitSize PreviewTileSize(unsigned textureWidth, unsigned textureHeight, int previewHeight);

class ColorChooserModel {
public:
  // Starts from a copy of glass, texture pixels included, showing the glass's category.
  explicit ColorChooserModel(const CGlass& glass);

  const CGlass& Glass() const { return m_glass; }
  // The preview builds the texture here when it has none.
  CGlass& Glass() { return m_glass; }

  int Tab() const { return m_tab; }
  // Shows category tab t (0..3): refills the lists from its folders, selects the glass's
  // file when the glass is a texture of that category, and puts the kind radio on when the
  // glass is of that category (off otherwise). The glass does not change.
  void SelectTab(int tab);

  // -1 when no kind radio is on (the glass is of another category).
  int Kind() const { return m_kind; }
  bool OpalShown() const { return m_tab == kGlassCategoryGlass; }
  bool StreakShown() const { return m_tab == kGlassCategoryGlass; }
  bool TintedShown() const { return m_tab != kGlassCategoryWood; }

  const std::vector<TextureItem>& TintedItems() const { return m_tinted; }
  const std::vector<TextureItem>& PlainItems() const { return m_plain; }
  // -1: no selection.
  int TintedSelection() const { return m_tintedSel; }
  int PlainSelection() const { return m_plainSel; }

  // The user's actions. Each returns true when the glass changed; its texture is then
  // dropped, to be built again for the preview.
  bool ClickKind(int kind);
  bool SelectTinted(int index);
  bool SelectPlain(int index);
  bool ChooseColor(IColorPicker& picker);
  bool ChooseStreakColor(IColorPicker& picker);

private:
  static int FindItemByFile(const std::vector<TextureItem>& items, const std::string& file);
  void Changed() { m_glass.m_texture.Free(); }

  CGlass m_glass;
  int m_tab = 0;
  int m_kind = 0;
  std::vector<TextureItem> m_tinted;
  std::vector<TextureItem> m_plain;
  int m_tintedSel = -1;
  int m_plainSel = -1;
};

}  // namespace shell
