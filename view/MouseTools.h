// What the mouse does in the pattern view, by the document's step. At the welcome page and
// the last step a click colours the piece under it with the palette's current glass, a
// Ctrl+click moves the measuring line on, and a right click takes a piece's glass into the
// palette. At the crop step a press on the crop box's corners or edges drags them. At the
// straighten and black-and-white steps the buttons do nothing.
//
// The decisions live here, on the view's display logic; the window only maps its events,
// holds the mouse capture and sets cursors.
#pragma once

#include <functional>

#include "imaging/kit/kit_types.h"

namespace view {

class IGlassPalette;
class ViewCore;

class MouseTools {
public:
  explicit MouseTools(ViewCore& core) : m_core(core) {}

  void SetPalette(IGlassPalette* palette) { m_palette = palette; }
  // Called after a Ctrl+click moved the measuring line: the size panel recomputes the
  // printed size from the measured length.
  void SetMeasureChanged(std::function<void()> changed) { m_measureChanged = std::move(changed); }
  // Busy cursor around a fill.
  void SetBusyHooks(std::function<void()> begin, std::function<void()> end) {
    m_beginBusy = std::move(begin);
    m_endBusy = std::move(end);
  }

  // A left press at a client point. True when the window must capture the mouse (a crop
  // drag, which starts even when the press missed the box: it then moves nothing).
  bool OnLeftDown(kit::KitPoint client, bool ctrl);
  // A move while the mouse is captured with the left button down. True when the crop box
  // moved (the window redraws it).
  bool OnDrag(kit::KitPoint client);
  void OnLeftUp() {}
  // A right press. True when it was the view's (a glass was picked or the step takes
  // right clicks); false means default processing.
  bool OnRightDown(kit::KitPoint client);

  int DragMode() const { return m_dragMode; }

private:
  bool OnColorClick(kit::KitPoint client, bool ctrl);

  ViewCore& m_core;
  IGlassPalette* m_palette = nullptr;
  std::function<void()> m_measureChanged;
  std::function<void()> m_beginBusy;
  std::function<void()> m_endBusy;
  int m_dragMode = 0;  // a kCrop* handle of view/ViewGeometry.h
};

// The crop rectangle after dragging handle `mode` (kCrop*) to image point `p`.
kit::KitRect DragCropRect(kit::KitRect crop, int mode, kit::KitPoint p);

}  // namespace view
