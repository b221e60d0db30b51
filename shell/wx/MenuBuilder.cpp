/*
 * Turns the shell's menu tables into the main window's wx menu bar, accelerator table and toolbar.
 * Each menu item's path string names its menu, which is created on demand together with its parent
 * menus. Accelerator key strings are parsed by wx, and rows that fail to parse are dropped.
 * Toolbar rows with id 0 become separators; the others get a picture from disk or a blank,
 * transparent one. Every command id goes through ToWxId, and labels, status texts and tooltips
 * come from the shared text lookups.
 */
#include "shell/wx/MenuBuilder.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <map>
#include <vector>

#include "platform/CommandIds.h"
#include "shell/MenuTable.h"

namespace shell {
namespace {

wxString Utf8(std::string_view s) { return wxString::FromUTF8(s.data(), s.size()); }

wxItemKind KindOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::Check: return wxITEM_CHECK;
    case ItemKind::Radio: return wxITEM_RADIO;
    case ItemKind::Separator: return wxITEM_SEPARATOR;
    case ItemKind::Normal: break;
  }
  // Normal and any value the switch does not list become wxITEM_NORMAL.
  return wxITEM_NORMAL;
}

// The menu for a path such as "&File>Print Ali&gnment>&Horizontal", made (and hung into its
// parent) the first time the path is seen.
wxMenu* MenuFor(wxMenuBar& bar, std::map<std::string, wxMenu*>& menus, std::string_view path) {
  const std::string key(path);
  if (auto it = menus.find(key); it != menus.end()) return it->second;
  auto* menu = new wxMenu;
  // The split is at the last '>'. "&File>Print Ali&gnment>&Horizontal" first makes "&File" on the
  // bar, then its "Print Ali&gnment" submenu, then the "&Horizontal" submenu. Each prefix is
  // cached, so sibling items share one parent.
  const std::size_t cut = path.rfind('>');
  if (cut == std::string_view::npos) {
    bar.Append(menu, Utf8(path));
  } else {
    wxMenu* parent = MenuFor(bar, menus, path.substr(0, cut));
    parent->AppendSubMenu(menu, Utf8(path.substr(cut + 1)));
  }
  menus[key] = menu;
  return menu;
}

wxBitmap ToolPicture(const std::string& programFolder, std::string_view name) {
  wxImage image;
  const wxString file = wxString::FromUTF8(programFolder + "toolbar/" + std::string(name) + ".png");
  // Only a picture of exactly kToolWidth × kToolHeight (17 × 16) is used; any other size falls
  // through to the blank.
  if (wxFileExists(file) && image.LoadFile(file, wxBITMAP_TYPE_PNG) && image.GetWidth() == kToolWidth &&
      image.GetHeight() == kToolHeight)
    return wxBitmap(image);
  wxImage blank(kToolWidth, kToolHeight);
  blank.InitAlpha();
  // An all-zero alpha channel makes the blank fully transparent, so the button keeps its place
  // without showing anything.
  std::fill(blank.GetAlpha(), blank.GetAlpha() + kToolWidth * kToolHeight, 0);
  return wxBitmap(blank);
}

}  // namespace

wxMenuBar* BuildMenuBar() {
  auto* bar = new wxMenuBar;
  std::map<std::string, wxMenu*> menus;
  // Items are appended in table order, so menus appear on the bar in the order they are first
  // mentioned.
  for (const MenuItem& item : MenuItems()) {
    wxMenu* menu = MenuFor(*bar, menus, item.menu);
    if (item.kind == ItemKind::Separator) {
      menu->AppendSeparator();
      continue;
    }
    menu->Append(platform::cmd::ToWxId(item.id), Utf8(item.label), Utf8(StatusTextOf(item.id)), KindOf(item.kind));
  }
  return bar;
}

wxAcceleratorTable BuildAccelerators() {
  std::vector<wxAcceleratorEntry> entries;
  for (const Accelerator& a : Accelerators()) {
    wxAcceleratorEntry entry;
    // A key string wx cannot parse is skipped, so that command has no shortcut.
    if (entry.FromString(Utf8(a.key))) {
      // The parsed flags and key code are kept; only the command is replaced with the program's
      // id.
      entry.Set(entry.GetFlags(), entry.GetKeyCode(), platform::cmd::ToWxId(a.id));
      entries.push_back(entry);
    }
  }
  return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

void BuildToolBar(wxToolBar& toolbar, const std::string& programFolder) {
  toolbar.SetToolBitmapSize(wxSize(kToolWidth, kToolHeight));
  for (const ToolbarButton& b : ToolbarButtons()) {
    if (b.id == 0) {
      toolbar.AddSeparator();
      continue;
    }
    // The tooltip text serves as both the tool's label and its short help; no disabled bitmap is
    // given.
    toolbar.AddTool(platform::cmd::ToWxId(b.id), Utf8(TooltipOf(b.id)), ToolPicture(programFolder, b.image),
                    wxNullBitmap, KindOf(b.kind), Utf8(TooltipOf(b.id)), Utf8(StatusTextOf(b.id)));
  }
  // Realize must follow the last AddTool, or the added tools are not shown.
  toolbar.Realize();
}

}  // namespace shell
