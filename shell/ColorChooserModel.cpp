/*
 * Keeps a working copy of a glass with the chooser's tab, kind radio, and two texture lists read
 * from the tab's folders, each with a selection. SelectTab refills the lists and finds the glass's
 * file in them. Each action sets the glass type (4 times the tab plus the kind), its file or a
 * colour, then frees the texture through Changed so the preview builds it again. Colours come
 * through an IColorPicker that edits the shared custom colours.
 */
#include "shell/ColorChooserModel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "imaging/image_file_type.h"

namespace fs = std::filesystem;

namespace shell {

const std::array<const char*, kChooserTabCount> g_chooserTabTexts = {"Glass", "Wood", "Fabric", "Miscellaneous"};

CustomColors g_customColors = {
    0x34A3CD, 0xD3FCF8, 0x9174BC, 0xFFCAF9, 0xF9CBB7, 0x8C809D, 0x4A9958, 0x8DA563,
    0x14C1CF, 0x4DBEEA, 0x8254A3, 0xAAC7FD, 0xAFAB58, 0xC8C4AA, 0x9CCEB7, 0x97C15E,
};

namespace {

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Appends the type's folder name straight onto the program folder; no separator is added here.
std::string FolderOf(int type) { return g_programFolder + GlassFolderName(type); }

}  // namespace

std::vector<TextureItem> ListTextureFolder(const std::string& folder) {
  std::vector<TextureItem> items;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // An error on opening the folder or on moving to the next entry ends the loop, keeping the items
  // found so far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Names are checked before the file's status is read. An entry whose status cannot be read
    // counts as not regular and is skipped.
    if (!IsBareTextureFileName(name) || ImageTypeFromExtension(name) == kFileTypeNone) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;  // folders, FIFOs, devices, broken links
    items.push_back({StripExtension(name), name});
  }
  // Ties on lower-cased text fall back to the exact text, then to the file, so oak.bmp sorts
  // before oak.png and the order never depends on the folder's.
  std::sort(items.begin(), items.end(), [](const TextureItem& a, const TextureItem& b) {
    const std::string la = Lower(a.text), lb = Lower(b.text);
    if (la != lb) return la < lb;
    if (a.text != b.text) return a.text < b.text;
    return a.file < b.file;
  });
  return items;
}

kit::KitSize PreviewTileSize(unsigned textureWidth, unsigned textureHeight, int previewHeight) {
  long long width = textureWidth, height = textureHeight;
  const long long cap = 3LL * (previewHeight > 0 ? previewHeight : 0);
  // Example: a 900 by 600 texture in a 100-high preview gives cap 300, so the tile is 450 by 300.
  // A preview height of zero or less sets no cap.
  if (cap > 0 && height > cap) {
    width = std::max(1LL, width * cap / height);
    height = cap;
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

ColorChooserModel::ColorChooserModel(const CGlass& glass) : m_glass(glass) {
  // A failed pixel copy leaves the copy with no texture, which the preview then builds. The
  // starting tab is the glass's category, clamped in SelectTab, so type 9 shows tab 2.
  if (glass.m_texture.IsValid() && m_glass.m_texture.CopyFrom(glass.m_texture) != 0) m_glass.m_texture.Free();
  SelectTab(m_glass.m_type / 4);
}

int ColorChooserModel::FindItemByFile(const std::vector<TextureItem>& items, const std::string& file) {
  // Gives the highest index holding that file, or -1, which leaves the list with no selection.
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    if (items[static_cast<std::size_t>(i)].file == file) return i;
  }
  return -1;
}

void ColorChooserModel::SelectTab(int tab) {
  m_tab = std::clamp(tab, 0, kChooserTabCount - 1);
  const int tintedType = 4 * m_tab + kGlassKindTinted;
  const int plainType = 4 * m_tab + kGlassKindPlain;
  // The Wood tab has no tinted list; the hidden list keeps what it held.
  if (TintedShown()) {
    m_tinted = ListTextureFolder(FolderOf(tintedType));
    m_tintedSel = m_tinted.empty() ? -1 : 0;
    // A glass of this list's type selects its own file instead of the first item, or nothing when
    // that file is not in the folder.
    if (m_glass.m_type == tintedType) m_tintedSel = FindItemByFile(m_tinted, m_glass.m_file);
  }
  m_plain = ListTextureFolder(FolderOf(plainType));
  m_plainSel = m_plain.empty() ? -1 : 0;
  if (m_glass.m_type == plainType) m_plainSel = FindItemByFile(m_plain, m_glass.m_file);
  m_kind = (m_glass.m_type / 4 == m_tab) ? m_glass.m_type % 4 : -1;
}

bool ColorChooserModel::ClickKind(int kind) {
  if (kind < kGlassKindSolid || kind > kGlassKindPlain) return false;
  // The radios of kinds the tab does not offer are hidden.
  if ((kind == kGlassKindOpal && !OpalShown()) || (kind == kGlassKindTinted && !TintedShown())) return false;
  m_kind = kind;
  m_glass.m_type = 4 * m_tab + kind;
  // Solid and opal keep no file name. Tinted or plain takes its list's selection, or stays empty
  // when that list has none.
  m_glass.m_file.clear();
  if (kind == kGlassKindTinted && m_tintedSel >= 0) {
    m_glass.m_file = m_tinted[static_cast<std::size_t>(m_tintedSel)].file;
  } else if (kind == kGlassKindPlain && m_plainSel >= 0) {
    m_glass.m_file = m_plain[static_cast<std::size_t>(m_plainSel)].file;
  }
  Changed();
  return true;
}

bool ColorChooserModel::SelectTinted(int index) {
  if (index < 0 || index >= static_cast<int>(m_tinted.size())) return false;
  // Picking an item also turns on that list's kind radio.
  m_tintedSel = index;
  m_glass.m_file = m_tinted[static_cast<std::size_t>(index)].file;
  m_glass.m_type = 4 * m_tab + kGlassKindTinted;
  m_kind = kGlassKindTinted;
  Changed();
  return true;
}

bool ColorChooserModel::SelectPlain(int index) {
  if (index < 0 || index >= static_cast<int>(m_plain.size())) return false;
  m_plainSel = index;
  m_glass.m_file = m_plain[static_cast<std::size_t>(index)].file;
  m_glass.m_type = 4 * m_tab + kGlassKindPlain;
  m_kind = kGlassKindPlain;
  Changed();
  return true;
}

bool ColorChooserModel::ChooseColor(IColorPicker& picker) {
  const std::optional<kit::ColorRef> chosen = picker.PickColor(m_glass.m_color, g_customColors);
  // Only the low 24 bits count, so choosing the current colour changes nothing and returns false.
  if (!chosen || (*chosen & 0xFFFFFF) == m_glass.m_color) return false;
  m_glass.m_color = *chosen & 0xFFFFFF;
  // A plain texture has no colour of its own: given one, it becomes a solid colour of the
  // shown category. The file name stays, unused.
  if (GlassKindOf(m_glass.m_type) == kGlassKindPlain) {
    m_glass.m_type = 4 * m_tab + kGlassKindSolid;
    m_kind = kGlassKindSolid;
  }
  Changed();
  return true;
}

bool ColorChooserModel::ChooseStreakColor(IColorPicker& picker) {
  const std::optional<kit::ColorRef> chosen = picker.PickColor(m_glass.m_streak, g_customColors);
  if (!chosen || (*chosen & 0xFFFFFF) == m_glass.m_streak) return false;
  m_glass.m_streak = *chosen & 0xFFFFFF;
  // Only an opal glass shows a streak.
  if (m_glass.m_type != 4 * kGlassCategoryGlass + kGlassKindOpal) {
    m_glass.m_type = 4 * kGlassCategoryGlass + kGlassKindOpal;
    m_kind = kGlassKindOpal;
  }
  Changed();
  return true;
}

}  // namespace shell
