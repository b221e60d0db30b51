#include "view/MouseTools.h"

#include <algorithm>
#include <utility>

#include "document/KorvalisDoc.h"
#include "view/GlassPalette.h"
#include "view/ViewCore.h"
#include "view/ViewGeometry.h"

namespace view {
namespace {

bool Inside(const kit::KitRect& r, kit::KitPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool ColouringStep(int step) { return step == kStepWelcome || step == kStepSizeColor; }

}  // namespace

kit::KitRect DragCropRect(kit::KitRect c, int mode, kit::KitPoint p) {
  switch (mode) {
    case kCropTopLeft: c.left = p.x, c.top = p.y; break;
    case kCropTopRight: c.right = p.x, c.top = p.y; break;
    case kCropBottomRight: c.right = p.x, c.bottom = p.y; break;
    case kCropBottomLeft: c.left = p.x, c.bottom = p.y; break;
    case kCropTop: c.top = p.y; break;
    case kCropRight: c.right = p.x; break;
    case kCropBottom: c.bottom = p.y; break;
    case kCropLeft: c.left = p.x; break;
    default: break;
  }
  return c;
}

bool MouseTools::OnLeftDown(kit::KitPoint client, bool ctrl) {
  CKorvalisDoc* doc = m_core.GetDocument();
  if (!doc) return false;
  if (ColouringStep(doc->m_step)) {
    OnColorClick(client, ctrl);
    return false;
  }
  if (doc->m_step == kStepCrop) {
    m_dragMode = m_core.HitTestCrop(client);
    return true;
  }
  return false;
}

bool MouseTools::OnColorClick(kit::KitPoint client, bool ctrl) {
  CKorvalisDoc& doc = *m_core.GetDocument();
  if (!m_palette || !std::as_const(*m_palette).GetCurrentGlass().m_texture.IsValid()) return false;
  if (!doc.m_work.IsValid() || !Inside(m_core.m_destRect, client)) return false;  // the grey margin
  const kit::KitPoint pt = m_core.ViewToImage(client);
  if (ctrl) {
    // Each Ctrl+click moves the line on: its first end takes the second's place.
    doc.m_measureX1 = doc.m_measureX2;
    doc.m_measureY1 = doc.m_measureY2;
    doc.m_measureX2 = pt.x;
    doc.m_measureY2 = pt.y;
    if (m_measureChanged) m_measureChanged();
  } else {
    if (m_beginBusy) m_beginBusy();
    const bool wasShowingColours = m_core.GetShowColors() && &m_core.GetDisplayImage() == &doc.m_colored;
    // The entry's own glass, with its texture already built: no file is read per click.
    const bool filled = doc.ColorPieceAt(pt, m_palette->GetCurrentGlass());
    // Show Colors comes on whatever the fill did, so the click always shows its result.
    m_core.SetShowColors(true);
    if (m_endBusy) m_endBusy();
    const int id = doc.PieceIdAtPoint(pt.x, pt.y);
    const auto piece = doc.m_pieces.find(id);
    if (filled && wasShowingColours && piece != doc.m_pieces.end()) {
      // Only the piece's rows changed in the coloured picture; the numbers are drawn over
      // it afresh at every paint.
      m_core.RefreshRows(piece->second.top - 1, piece->second.bottom + 2);
      return true;
    }
  }
  doc.Notices().UpdateAllViews();
  return true;
}

bool MouseTools::OnDrag(kit::KitPoint client) {
  CKorvalisDoc* doc = m_core.GetDocument();
  if (!doc || doc->m_step != kStepCrop || m_dragMode == kCropNone || !doc->m_work.IsValid()) return false;
  kit::KitPoint p = m_core.ViewToImage(client);
  p.x = std::clamp(p.x, 0, static_cast<int>(doc->m_work.m_width) - 1);
  p.y = std::clamp(p.y, 0, static_cast<int>(doc->m_work.m_height) - 1);
  const kit::KitRect before = doc->m_crop;
  doc->m_crop = DragCropRect(doc->m_crop, m_dragMode, p);
  doc->ConstrainCrop();
  // Dragging past the opposite side flips the box; the handle held follows the mouse.
  const kit::KitRect& c = doc->m_crop;
  return c.left != before.left || c.top != before.top || c.right != before.right || c.bottom != before.bottom;
}

bool MouseTools::OnRightDown(kit::KitPoint client) {
  CKorvalisDoc* doc = m_core.GetDocument();
  if (!doc || !ColouringStep(doc->m_step)) return false;
  if (!m_palette) return true;
  // No test against the picture's rectangle: beside the picture the nearest edge pixel picks.
  const kit::KitPoint pt = m_core.ViewToImage(client);
  const int id = doc->PieceIdAtPoint(pt.x, pt.y);
  if (id <= 0) return true;
  // Only a piece that has a record: looking one up by [] would invent it.
  const auto found = doc->m_pieces.find(id);
  if (found == doc->m_pieces.end()) return true;
  const int entry = m_palette->GetCurrentIndex();
  m_palette->SetEntry(entry, found->second.glass);
  m_palette->SelectEntry(entry);
  return true;
}

}  // namespace view
