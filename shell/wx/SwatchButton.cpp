/*
 * Paints a swatch button and turns mouse presses into command events. OnPaint first copies a
 * push-button face from a map shared by the whole process, keyed by size, pressed and disabled
 * flags and parent background colour. It then draws the glass's picture inset by kInset on each
 * side, in grey while the button is disabled. Each button caches its colour and grey pictures
 * until the client size changes or GlassChanged drops them. A theme change empties the shared
 * faces so they are drawn again.
 */
#include "shell/wx/SwatchButton.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>

#include <map>
#include <tuple>

#include "document/Glass.h"
#include "imaging/raster_image.h"
#include "platform/wx/ImageBitmap.h"
#include "shell/PaletteModel.h"

namespace shell {

wxDEFINE_EVENT(EVT_SWATCH_DOUBLECLICKED, wxCommandEvent);

namespace {

// GTK draws the push-button look through its style machinery, about a millisecond a button;
// the palette's swatches share one size, so each look (size, state, background) is drawn once
// and copied from then on. Kept for the program's life: a handful of small bitmaps.
using FaceKey = std::tuple<int, int, int, wxUint32>;
std::map<FaceKey, wxBitmap>& Faces() {
  static std::map<FaceKey, wxBitmap> faces;
  return faces;
}

// The returned reference points into the shared map and stays valid until a theme change clears
// it, so callers draw it at once and keep no reference.
const wxBitmap& ButtonFace(wxWindow* button, wxSize size, int flags, const wxColour& background) {
  // The parent's colour is part of the key because the face is drawn over it, so a new background
  // gets a face of its own.
  const FaceKey key{size.x, size.y, flags, background.GetRGBA()};
  auto found = Faces().find(key);
  if (found != Faces().end()) return found->second;
  wxBitmap face;
  face.CreateWithDIPSize(size, button->GetDPIScaleFactor());
  {
    // The DC lives in its own scope so it has let go of the bitmap before the bitmap is copied
    // into the map.
    wxMemoryDC dc(face);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    wxRendererNative::Get().DrawPushButton(button, dc, wxRect(size), flags);
  }
  return Faces().emplace(key, face).first->second;
}

}  // namespace

SwatchButton::SwatchButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &SwatchButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &SwatchButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &SwatchButton::OnDoubleClick, this);
  Bind(wxEVT_SIZE, &SwatchButton::OnSize, this);
  // A new theme draws buttons anew.
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    event.Skip();
    Faces().clear();
    Refresh(false);
  });
}

wxSize SwatchButton::DoGetBestSize() const { return FromDIP(wxSize(60, 60)); }

void SwatchButton::SetGlass(const CGlass* glass) {
  m_glass = glass;
  GlassChanged();
}

void SwatchButton::GlassChanged() {
  m_colour = wxNullBitmap;
  m_grey = wxNullBitmap;
  Refresh(false);
}

void SwatchButton::SetPushed(bool pushed) {
  if (pushed == m_pushed) return;
  m_pushed = pushed;
  Refresh(false);
}

const wxBitmap& SwatchButton::SwatchBitmap(bool grey) {
  wxBitmap& cached = grey ? m_grey : m_colour;
  // A 60 by 60 client area with kInset 4 gives a 52 by 52 picture.
  const wxSize inner = GetClientSize() - wxSize(2 * kInset, 2 * kInset);
  if (cached.IsOk() && cached.GetSize() == inner) return cached;
  // Cleared before any early return, so a picture of a stale size or glass is never handed back.
  cached = wxNullBitmap;
  if (!m_glass || inner.x <= 0 || inner.y <= 0) return cached;
  CRasterImage swatch;
  // On failure the cache stays empty and the next paint tries again.
  if (shell::MakeSwatchImage(*m_glass, inner.x, inner.y, grey, swatch) == 0) {
    wxBitmap bitmap;
    if (platform::ToBitmap(swatch, bitmap) == 0) cached = bitmap;
  }
  return cached;
}

void SwatchButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  const bool enabled = IsEnabled();
  int flags = 0;
  if (m_pushed) flags |= wxCONTROL_PRESSED;
  if (!enabled) flags |= wxCONTROL_DISABLED;
  dc.DrawBitmap(ButtonFace(this, size, flags, GetParent()->GetBackgroundColour()), 0, 0, false);
  const wxBitmap& swatch = SwatchBitmap(!enabled);
  if (swatch.IsOk()) dc.DrawBitmap(swatch, kInset, kInset);
}

void SwatchButton::OnLeftDown(wxMouseEvent& event) {
  // Sends the click on press, not on release; Skip lets default mouse handling go on.
  event.Skip();
  if (!IsEnabled()) return;
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  ProcessWindowEvent(click);
}

void SwatchButton::OnDoubleClick(wxMouseEvent& event) {
  event.Skip();
  if (!IsEnabled()) return;
  wxCommandEvent twice(EVT_SWATCH_DOUBLECLICKED, GetId());
  twice.SetEventObject(this);
  ProcessWindowEvent(twice);
}

void SwatchButton::OnSize(wxSizeEvent& event) {
  Refresh(false);
  event.Skip();
}

}  // namespace shell
