// The pattern view's zoom and scroll state.
#include "view/ViewPort.h"

#include <cmath>

namespace view {

bool ViewPort::SetZoom(float zoom) {
  // NaN fails zoom > 0 and an infinity fails isfinite, so both ask for the fit just as 0 does.
  if (!(zoom > 0.0f) || !std::isfinite(zoom)) {
    const std::optional<float> fit = GetFitZoom();
    if (!fit) {
      // Nothing to fit to yet (a minimised window, no picture): fit once there is.
      m_fitPending = true;
      return false;
    }
    zoom = *fit;
  }
  // The pending flag is cleared even when the zoom is unchanged. Without that, a later size change
  // would refit over a zoom that was set on purpose.
  m_fitPending = false;
  if (zoom == m_zoom) return false;
  m_zoom = zoom;
  UpdateScrollBars();
  return true;
}

bool ViewPort::ZoomOut() {
  const std::optional<float> fit = GetFitZoom();
  // With no fit zoom there is no limit for Zoom Out, so the step is skipped.
  if (!fit) return false;
  return SetZoom(ZoomOutStep(m_zoom, *fit));
}

bool ViewPort::ApplyPendingFit() {
  // The fit waits until the client area and the picture both have a size; true tells the size
  // setters that the zoom path has handled the bars.
  if (!m_fitPending || !GetFitZoom()) return false;
  SetZoom(0.0f);
  return true;
}

bool ViewPort::SetClientSize(KitSize client) {
  if (client == m_client) return false;
  m_client = client;
  if (!ApplyPendingFit()) UpdateScrollBars();
  return true;
}

bool ViewPort::SetImageSize(KitSize image) {
  if (image == m_image) return false;
  m_image = image;
  if (!ApplyPendingFit()) UpdateScrollBars();
  return true;
}

void ViewPort::UpdateScrollBars() {
  m_horz = UpdateScrollAxis(m_horz, m_client.cx, m_zoom, m_image.cx);
  m_vert = UpdateScrollAxis(m_vert, m_client.cy, m_zoom, m_image.cy);
}

bool ViewPort::Scroll(Orientation o, ScrollCode code, int thumbPos) {
  ScrollAxis& axis = o == Orientation::Horizontal ? m_horz : m_vert;
  const std::optional<int> pos = ScrollRequest(axis, code, thumbPos);
  // Ignored scroll codes and moves that clamp back to the same position report no change, so no
  // repaint follows.
  if (!pos || *pos == axis.pos) return false;
  axis.pos = *pos;
  return true;
}

}  // namespace view
