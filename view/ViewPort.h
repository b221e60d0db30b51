// The pattern view's display state without a window: client size, picture size, zoom and
// both scroll bars. Every operation says whether the view must be painted again, so the
// window repaints only when something it shows has changed.
#pragma once

#include "view/ViewGeometry.h"

namespace view {

enum class Orientation { Horizontal, Vertical };

class ViewPort {
public:
  float GetZoom() const { return m_zoom; }
  KitSize GetClientSize() const { return m_client; }
  KitSize GetImageSize() const { return m_image; }
  const ScrollAxis& GetScroll(Orientation o) const { return o == Orientation::Horizontal ? m_horz : m_vert; }

  // The fit zoom for the current sizes; no value while the client or the picture has no
  // width or height.
  std::optional<float> GetFitZoom() const { return FitZoom(m_client, m_image); }

  // Sets the zoom. A value that is not above 0 (or not a number) asks for the fit; when
  // there is nothing to fit yet (no client area, no picture) the fit is made as soon as
  // both have a size. True when the zoom changed (the scroll bars are then updated).
  bool SetZoom(float zoom);
  bool ZoomIn() { return SetZoom(ZoomInStep(m_zoom)); }
  bool ZoomOut();
  bool ZoomAll() { return SetZoom(0.0f); }

  // A new client size keeps the zoom (a pending fit is made now) and updates the bars.
  // True when the size changed.
  bool SetClientSize(KitSize client);

  // The working picture's size, given before each paint and after each document change.
  // A new size updates the bars (and makes a pending fit). True when the size changed.
  bool SetImageSize(KitSize image);

  // Ranges, pages and positions of both bars from the zoom and the sizes.
  void UpdateScrollBars();

  // A scroll request on one bar; true when the position moved.
  bool Scroll(Orientation o, ScrollCode code, int thumbPos = 0);

  // The part of the picture shown and where, for the current state.
  ViewLayout GetLayout() const { return ComputeLayout(m_client, m_image, m_zoom, {m_horz.pos, m_vert.pos}); }

private:
  bool ApplyPendingFit();

  KitSize m_client;
  KitSize m_image;
  float m_zoom = 1.0f;
  bool m_fitPending = false;
  ScrollAxis m_horz;
  ScrollAxis m_vert;
};

}  // namespace view
