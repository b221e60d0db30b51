// CGlassPaletteWnd: the right column of the main window, the ten glasses to colour with.
// A "Change Color" button above ten swatch buttons; the last clicked swatch is the current
// entry (the fill tool's glass) and the one Change Color edits. A double-click or Change
// Color opens the Color Chooser on a copy of the entry; OK stores the edited glass.
// Every change of an entry is written at once to the profile section "Palette".
#pragma once

#include <array>

#include <wx/window.h>

#include "platform/DocNotices.h"
#include "shell/PaletteModel.h"
#include "view/GlassPalette.h"

namespace platform {
class INotifier;
class IProfile;
}  // namespace platform

namespace shell {
class IColorPicker;
class PaletteTextures;
class SwatchButton;
class TextButton;
}  // namespace shell

class CGlassPaletteWnd : public wxWindow, public platform::IPaletteNotices, public view::IGlassPalette {
public:
  static constexpr int kChangeColorId = 1000;
  // Swatch k (0..9) has the id k + 1.
  static constexpr int kFirstSwatchId = 1;

  // What the palette works with.
  struct Services {
    platform::IProfile& profile;
    platform::INotifier& notifier;
    shell::IColorPicker& colorPicker;  // the Color Chooser's colour dialog
    // The palette's textures being built since start-up, taken when the palette is made.
    // Null: the palette builds its own.
    shell::PaletteTextures* textures = nullptr;
  };

  CGlassPaletteWnd(wxWindow* parent, const Services& services);
  ~CGlassPaletteWnd() override;

  // view::IGlassPalette (SetEntry is also the document's notice).
  int GetCurrentIndex() const override { return m_model.Current(); }
  const CGlass& GetCurrentGlass() const override { return m_model.Entry(m_model.Current()); }
  CGlass& GetCurrentGlass() override { return m_model.Entry(m_model.Current()); }
  const CGlass& GetEntry(int index) const override { return m_model.Entry(index); }
  void SetEntry(int index, const CGlass& glass) override;
  void SelectEntry(int index) override;

  // Disabling the palette disables its buttons and draws the swatches in grey.
  bool Enable(bool enable = true) override;

  shell::SwatchButton* GetSwatch(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
  shell::TextButton* GetChangeColorButton() const { return m_changeColor; }
  // The entry Change Color edits.
  int GetLastSelected() const { return m_model.LastSelected(); }

  // Tests stand in for the screen's height (0: the real one) before making a palette.
  static void SetScreenHeightForTesting(int height);

private:
  void OnButton(wxCommandEvent& event);
  void OnSwatchDoubleClicked(wxCommandEvent& event);
  // Opens the Color Chooser on entry index; afterwards the entry is current and pushed,
  // whether the dialog ended with OK or not.
  void EditEntry(int index);
  void ShowPushed();
  // Shows the swatches the screen allows that fit whole in the palette's height; the others'
  // entries stay as they are.
  void ShowSwatchesThatFit();

  shell::IColorPicker& m_colorPicker;
  shell::PaletteModel m_model;
  shell::TextButton* m_changeColor = nullptr;
  std::array<shell::SwatchButton*, shell::kPaletteEntryCount> m_buttons{};
  int m_screenHeight = 0;  // the screen's height when the palette was made
  bool m_editing = false;  // a Color Chooser is open or about to open
};
