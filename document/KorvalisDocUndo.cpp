// Undo and redo: colourings are taken back before images, images brought forward before
// colourings. Image steps move pixel buffers between the histories and the working image;
// colour steps hold only a point and a glass.
#include <algorithm>

#include "document/KorvalisDoc.h"

namespace {
constexpr int kRefillTolerance = 32;
}

void CKorvalisDoc::EnterStepHistory() {
  if (m_step >= kStepStraighten && m_step <= kStepSizeColor &&
      m_history.size() == static_cast<std::size_t>(m_step - 1)) {
    // Made off to the side: a copy that cannot be had (memory) keeps nothing, where an empty
    // image in the history would later be restored by undo as the picture. Undo then steps
    // back from the working image itself.
    CRasterImage copy;
    if (m_step == kStepStraighten && m_intakeCopy.IsValid()) {
      // The picture just taken in was copied as it was read: the same pixels, and the
      // description CopyFrom would give.
      (void)copy.TakeOver(m_intakeCopy);
      (void)copy.CopyPalette(m_work);
    } else if (copy.CopyFrom(m_work) != kStatusOk) {
      return;
    }
    m_history.emplace_back();
    (void)m_history.back().TakeOver(copy);  // a fresh copy has pixels: the move cannot fail
  }
  m_intakeCopy.Free();
}

void CKorvalisDoc::ForgetRedo() {
  m_redoHistory.clear();
  m_colorRedo.clear();
}

bool CKorvalisDoc::ColorPieceAt(kit::KitPoint point, CGlass& glass) {
  if (!m_pieceMap.IsValid() || point.x < 0 || point.y < 0 || point.x >= static_cast<int>(m_pieceMap.m_width) ||
      point.y >= static_cast<int>(m_pieceMap.m_height))
    return false;
  const int id = PieceIdAt(m_pieceMap.GetBits() + static_cast<std::size_t>(point.y) * m_pieceMap.GetRowBytes() +
                           3 * static_cast<std::size_t>(point.x));
  // A map id without a record counts as a new piece: looking it up by [] would invent one.
  const auto known = id != 0 ? m_pieces.find(id) : m_pieces.end();
  ColorStep step =
      known != m_pieces.end() ? ColorStep(point.x, point.y, known->second.glass) : ColorStep(point.x, point.y);
  if (!FillPiece(point, glass, kRefillTolerance)) return false;
  m_colorUndo.push_back(step);
  m_colorRedo.clear();
  SetModifiedFlag(true);
  return true;
}

int CKorvalisDoc::PieceIdAtPoint(int x, int y) const {
  if (!m_pieceMap.IsValid() || m_pieceMap.m_bits != 24 || x < 0 || y < 0 || x >= static_cast<int>(m_pieceMap.m_width) ||
      y >= static_cast<int>(m_pieceMap.m_height))
    return -1;
  return PieceIdAt(m_pieceMap.GetBits() + static_cast<std::size_t>(y) * m_pieceMap.GetRowBytes() +
                   3 * static_cast<std::size_t>(x));
}

void CKorvalisDoc::UncolorPiece(int id) {
  const PieceRecord r = m_pieces[id];
  const bool workFits = m_work.IsValid() && m_work.m_bits == 24 && m_work.m_width == m_colored.m_width &&
                        m_work.m_height == m_colored.m_height;
  const int w = static_cast<int>(m_pieceMap.m_width);
  const int h = static_cast<int>(m_pieceMap.m_height);
  const bool coloredFits = m_colored.IsValid() && m_colored.m_bits == 24 && m_colored.m_width == m_pieceMap.m_width &&
                           m_colored.m_height == m_pieceMap.m_height;
  for (int y = std::max(r.top, 0); y <= std::min(r.bottom, h - 1); ++y) {
    std::uint8_t* m = m_pieceMap.GetBits() + static_cast<std::size_t>(y) * m_pieceMap.GetRowBytes();
    for (int x = std::max(r.left, 0); x <= std::min(r.right, w - 1); ++x) {
      std::uint8_t* mp = m + 3 * static_cast<std::size_t>(x);
      if (PieceIdAt(mp) != id) continue;
      SetPieceIdAt(mp, 0);
      if (!coloredFits) continue;
      // The region goes back to what it showed before it was coloured: the working image's
      // pixel (white paper, or the grey or colour of the picture when it was kept).
      const kit::ColorRef before =
          workFits ? m_work.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) : 0xFFFFFF;
      m_colored.SetPixel(before, static_cast<unsigned>(x), static_cast<unsigned>(y));
    }
  }
  m_pieces.erase(id);
  NumberPieces();
}

void CKorvalisDoc::OnEditUndo() {
  if (!m_colorUndo.empty()) {
    platform::BusyCursor busy(Notifier());
    const ColorStep s = m_colorUndo.back();
    m_colorUndo.pop_back();
    // A step whose point is no longer inside the picture belongs to another geometry: it is
    // dropped, as a step whose piece has gone is.
    const int id = PieceIdAtPoint(s.x, s.y);
    if (id > 0) {
      m_colorRedo.emplace_back(s.x, s.y, m_pieces[id].glass);
      if (s.wasEmpty) {
        UncolorPiece(id);
      } else {
        CGlass before = s.glass;
        FillPiece({s.x, s.y}, before, kRefillTolerance);
      }
    }
  } else {
    if (m_history.size() <= 1) return;
    // What redo brings forward is the working image as this step began; when that copy could
    // not be kept (EnterStepHistory), the history stops at the step before and the working
    // image itself goes to the redo history.
    const bool stepKept = m_history.size() >= static_cast<std::size_t>(m_step);
    CRasterImage& forward = stepKept ? m_history.back() : m_work;
    m_redoHistory.emplace_back();
    if (m_redoHistory.back().TakeOver(forward) != kStatusOk) m_redoHistory.pop_back();
    if (stepKept) m_history.pop_back();
    m_step = static_cast<int>(m_history.size());
    // The history holds only images with pixels (EnterStepHistory), so the move cannot fail.
    (void)m_work.TakeOver(m_history.back());
    m_colored.Free();
    m_history.pop_back();
    EnterStepHistory();
    Notices().ShowStep();
    Notices().SetZoom(0.0f);
  }
  SetModifiedFlag(true);
  Notices().UpdateAllViews();
}

void CKorvalisDoc::OnEditRedo() {
  // An image comes forward only onto the step it was taken back from: never past the last
  // step, whatever the panels did in between.
  if (!m_redoHistory.empty() && m_history.size() < static_cast<std::size_t>(kStepSizeColor)) {
    // The working image is a full copy of the image brought forward. It is made before
    // anything moves: when it cannot be had (memory), both histories and the working image
    // stay as they were and the user is told.
    CRasterImage work;
    if (work.CopyFrom(m_redoHistory.back()) != kStatusOk) {
      Notifier().Message(kNoMemoryText);
      return;
    }
    m_history.emplace_back();
    (void)m_history.back().TakeOver(m_redoHistory.back());  // it has pixels: it was just copied
    m_redoHistory.pop_back();
    m_step = static_cast<int>(m_history.size());
    (void)m_work.TakeOver(work);
    m_colored.Free();
    Notices().ShowStep();
    Notices().SetZoom(0.0f);
  } else if (!m_colorRedo.empty()) {
    platform::BusyCursor busy(Notifier());
    ColorStep s = m_colorRedo.back();
    m_colorRedo.pop_back();
    const int id = PieceIdAtPoint(s.x, s.y);
    if (id >= 0) {
      m_colorUndo.push_back(id > 0 ? ColorStep(s.x, s.y, m_pieces[id].glass) : ColorStep(s.x, s.y));
      FillPiece({s.x, s.y}, s.glass, kRefillTolerance);
    }
  } else {
    return;
  }
  SetModifiedFlag(true);
  Notices().UpdateAllViews();
}

bool CKorvalisDoc::CanUndo() const { return m_history.size() > 1 || !m_colorUndo.empty(); }

bool CKorvalisDoc::CanRedo() const {
  return (!m_redoHistory.empty() && m_history.size() < static_cast<std::size_t>(kStepSizeColor)) ||
         !m_colorRedo.empty();
}

void CKorvalisDoc::OnUpdateEditUndo(platform::CmdUI& ui) { ui.Enable(CanUndo()); }
void CKorvalisDoc::OnUpdateEditRedo(platform::CmdUI& ui) { ui.Enable(CanRedo()); }
