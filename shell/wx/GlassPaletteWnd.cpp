#include "shell/wx/GlassPaletteWnd.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>

#include "platform/TextLayout.h"

#include "shell/wx/ColorChooserDlg.h"
#include "shell/wx/SwatchButton.h"
#include "shell/wx/TextButton.h"

namespace {

int g_screenHeightForTesting = 0;

// Button layout in palette pixels: 60-pixel squares, 4 pixels apart, Change Color first.
constexpr int kMargin = 4;
constexpr int kSide = shell::kSwatchSide;
constexpr int kPitch = shell::kSwatchPitch;
constexpr int kFirstSwatchTop = shell::kFirstSwatchTop;

// The Change Color text: the GUI font, at a size whose two lines sit well in the square
// button.
constexpr int kChangeColorFontPixels = 12;

// The GUI font at the largest whole point size whose character height, as a device context
// measures it, is within kChangeColorFontPixels. Measured from the GUI font's own height, in
// two or three sizes where wxFont::SetPixelSize's search measures four.
wxFont ChangeColorFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (!font.IsOk()) return font;
  wxScreenDC dc;
  auto heightAt = [&](int points) {
    wxFont sized = font;
    sized.SetPointSize(points);
    dc.SetFont(sized);
    return dc.GetCharHeight();
  };
  const int known = font.GetPointSize();
  font.SetPointSize(platform::PointSizeForHeight(known, heightAt(known), kChangeColorFontPixels, heightAt));
  return font;
}

int ScreenHeight() {
  if (g_screenHeightForTesting > 0) return g_screenHeightForTesting;
  return wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
}

}  // namespace

void CGlassPaletteWnd::SetScreenHeightForTesting(int height) { g_screenHeightForTesting = height; }

CGlassPaletteWnd::CGlassPaletteWnd(wxWindow* parent, const Services& services)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(72, kFirstSwatchTop + kPitch * shell::kPaletteEntryCount)),
      m_colorPicker(services.colorPicker),
      m_model(&services.profile, &services.notifier) {
  SetName("GlassPalette");
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  m_changeColor =
      new shell::TextButton(this, kChangeColorId, "Change\nColor", wxPoint(kMargin, kMargin), wxSize(kSide, kSide));
  const wxFont changeColorFont = ChangeColorFont();
  if (changeColorFont.IsOk()) m_changeColor->SetFont(changeColorFont);

  m_model.Load(services.textures);
  m_screenHeight = ScreenHeight();
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    auto* button = new shell::SwatchButton(this, kFirstSwatchId + k, wxPoint(kMargin, kFirstSwatchTop + kPitch * k),
                                           wxSize(kSide, kSide));
    button->SetGlass(&m_model.Entry(k));
    m_buttons[static_cast<std::size_t>(k)] = button;
  }
  ShowSwatchesThatFit();

  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    ShowSwatchesThatFit();
    event.Skip();
  });
  Bind(wxEVT_BUTTON, &CGlassPaletteWnd::OnButton, this);
  Bind(shell::EVT_SWATCH_DOUBLECLICKED, &CGlassPaletteWnd::OnSwatchDoubleClicked, this);
}

CGlassPaletteWnd::~CGlassPaletteWnd() = default;

void CGlassPaletteWnd::SetEntry(int index, const CGlass& glass) {
  if (index < 0 || index >= shell::kPaletteEntryCount) return;
  m_model.SetEntry(index, glass);
  m_buttons[static_cast<std::size_t>(index)]->GlassChanged();
}

void CGlassPaletteWnd::SelectEntry(int index) {
  m_model.Click(index);
  ShowPushed();
}

bool CGlassPaletteWnd::Enable(bool enable) {
  const bool changed = wxWindow::Enable(enable);
  // The children follow the palette's state; the swatches change colour with it.
  for (shell::SwatchButton* button : m_buttons) button->Refresh(false);
  return changed;
}

void CGlassPaletteWnd::OnButton(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id >= kFirstSwatchId && id < kFirstSwatchId + shell::kPaletteEntryCount) {
    SelectEntry(id - kFirstSwatchId);
  } else if (id == kChangeColorId) {
    const int index = m_model.LastSelected();
    if (!m_editing) {
      m_editing = true;
      CallAfter([this, index] { EditEntry(index); });
    }
  } else {
    event.Skip();
  }
}

void CGlassPaletteWnd::OnSwatchDoubleClicked(wxCommandEvent& event) {
  const int index = event.GetId() - kFirstSwatchId;
  if (index < 0 || index >= shell::kPaletteEntryCount || m_editing) return;
  // The dialog opens once the mouse handler has returned and the toolkit has let go of the
  // pointer.
  m_editing = true;
  CallAfter([this, index] { EditEntry(index); });
}

void CGlassPaletteWnd::EditEntry(int index) {
  {
    CColorChooserDlg dialog(this, m_model.Entry(index), m_colorPicker);
    if (dialog.ShowModal() == wxID_OK) SetEntry(index, dialog.GetGlass());
  }
  m_editing = false;
  SelectEntry(index);
}

void CGlassPaletteWnd::ShowSwatchesThatFit() {
  const int shown = shell::ShownSwatchCount(m_screenHeight, GetClientSize().y);
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) m_buttons[static_cast<std::size_t>(k)]->Show(k < shown);
}

void CGlassPaletteWnd::ShowPushed() {
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    m_buttons[static_cast<std::size_t>(k)]->SetPushed(k == m_model.Pushed());
  }
}
