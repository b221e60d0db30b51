/*
 * Turns a document's pattern and pictures into printer pages through an IPrintCanvas. Begin runs
 * once per job: it stores the inputs, settings and geometry, picks the source picture (with a
 * 24-bit copy when needed), the trim frame, the layout and the page count. RenderPage then takes
 * pages from 1 to PageCount: PageShares splits each page into copies' parts, RenderShare resamples
 * each part into a temporary, and the canvas stretches it into place before numbers, border and
 * page number are drawn. PrintInputs holds raw pointers, so the document or snapshot they point
 * into must outlive every RenderPage call; End drops the converted copy and stops the job.
 */
#include "view/PrintRender.h"

#include <string>
#include <unordered_map>

#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_analysis.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_resample.h"
#include "platform/Notifier.h"

namespace view {

// The repetition fields are copied as they are; CopiesAcross and CopiesDown turn counts below 2,
// or repeat off, into a single copy.
PrintPattern PatternFromDocument(const CKorvalisDoc& doc) {
  PrintPattern p;
  p.width = doc.m_width;
  p.height = doc.m_height;
  p.repeat = doc.m_repeat;
  p.across = doc.m_repeatAcross;
  p.down = doc.m_repeatDown;
  p.spacingX = doc.m_repeatSpacingX;
  p.spacingY = doc.m_repeatSpacingY;
  return p;
}

// The pointers refer to the document's own members, so a later change to the document shows in the
// pages; RenderShare rechecks the frame against the picture for that reason.
PrintInputs InputsFromDocument(const CKorvalisDoc& doc) {
  PrintInputs in;
  in.work = &doc.m_work;
  in.colored = &doc.m_colored;
  in.pieces = &doc.m_pieces;
  in.pattern = PatternFromDocument(doc);
  return in;
}

// The pointers refer to this snapshot's members, so the returned inputs are usable only while the
// snapshot lives.
PrintInputs PrintSnapshot::Inputs() const {
  PrintInputs in;
  in.work = &work;
  in.colored = &colored;
  in.pieces = &pieces;
  in.pattern = pattern;
  return in;
}

// An invalid picture in the document is skipped and leaves the snapshot's image empty, so null
// means only that a copy failed. The coloured picture is copied only when `colored` is set.
std::shared_ptr<const PrintSnapshot> SnapshotForPrint(const CKorvalisDoc& doc, bool colored) {
  auto snapshot = std::make_shared<PrintSnapshot>();
  if (doc.m_work.IsValid() && snapshot->work.CopyFrom(doc.m_work) != kStatusOk) return nullptr;
  if (colored && doc.m_colored.IsValid() && snapshot->colored.CopyFrom(doc.m_colored) != kStatusOk) return nullptr;
  snapshot->pieces = doc.m_pieces;
  snapshot->pattern = PatternFromDocument(doc);
  return snapshot;
}

bool IsColoredPrint(bool showColors, const CKorvalisDoc& doc) { return showColors && !doc.m_pieces.empty(); }

// Every failure (invalid picture, conversion, thinning, search) returns the whole picture, which
// is then printed untrimmed.
kit::KitRect FindPrintTrim(const CRasterImage& work) {
  const int w = static_cast<int>(work.m_width), h = static_cast<int>(work.m_height);
  const kit::KitRect whole{0, 0, w, h};
  if (!work.IsValid() || w <= 0 || h <= 0) return whole;
  CRasterImage thinned;
  if (work.ConvertToRgb(thinned) != kStatusOk) return whole;
  if (thinned.ThinLines() != kStatusOk) return whole;
  // Background from the corners, tolerance 0. A failure answers the whole picture, which
  // is what gets printed then; a picture without any line is printed whole as well.
  kit::KitRect bounds{0, 0, w - 1, h - 1};
  if (!kit::FindContentBounds(thinned.GetBits(), thinned.m_width, thinned.m_height, thinned.GetRowBytes(), 24, nullptr,
                              0, 0, 0, 0, &bounds))
    return whole;
  return SnapTrim(bounds, w, h);
}

bool PrintJobRenderer::Begin(const PrintInputs& inputs, const PrintJobSettings& settings, const PageGeometry& geometry,
                             platform::INotifier* busy) {
  // End runs first so a job that fails here is left not begun, without the previous job's
  // converted copy; inputs and settings are still stored.
  End();
  m_inputs = inputs;
  m_settings = settings;
  m_geometry = geometry;
  // Written as !(x > 0) so a NaN width or height is rejected as well.
  if (!geometry.IsValid() || !inputs.work || !(inputs.pattern.width > 0.0f) || !(inputs.pattern.height > 0.0f))
    return false;
  const CRasterImage* picture = settings.colored ? inputs.colored : inputs.work;
  if (!picture || !picture->IsValid() || picture->m_width == 0 || picture->m_height == 0) return false;
  // The picture is converted only when it is not 24 bits; Source then reads m_converted, and the
  // frame indexes into that copy.
  if (picture->m_bits != 24) {
    if (picture->ConvertToRgb(m_converted) != kStatusOk) return false;
    m_useConverted = true;
  }
  const int w = static_cast<int>(picture->m_width), h = static_cast<int>(picture->m_height);
  m_frame = {0, 0, w, h};
  const CRasterImage& work = *inputs.work;
  // Label points are in working-picture pixels, so even a coloured print places numbers through
  // the working picture's frame, not the coloured one's.
  m_numberFrame = {0, 0, static_cast<int>(work.m_width), static_cast<int>(work.m_height)};
  // Only non-coloured prints with adjusted lines are trimmed; a coloured print always uses the
  // whole coloured picture.
  if (settings.adjustLineWidth && !settings.colored) {
    kit::KitRect trim;
    if (busy) {
      platform::BusyCursor cursor(*busy);
      trim = FindPrintTrim(work);
    } else {
      trim = FindPrintTrim(work);
    }
    // The print image is the working picture's trimmed part; the shares read it in place.
    m_frame = {trim.left, trim.top, trim.right - trim.left, trim.bottom - trim.top};
    // Piece numbers follow the lines: their label points are mapped through the same trim.
    m_numberFrame = m_frame;
  }
  m_layout = LayoutSheet(inputs.pattern, geometry, settings.horzAlignment, settings.vertAlignment);
  m_pages = CountPrintPages(inputs.pattern, geometry);
  // A page count of 0 leaves the job not begun, so RenderPage draws no shares.
  m_begun = m_pages > 0;
  return m_begun;
}

void PrintJobRenderer::End() {
  m_converted.Free();
  m_useConverted = false;
  m_pages = 0;
  m_begun = false;
}

const CRasterImage& PrintJobRenderer::Source() const {
  if (m_useConverted) return m_converted;
  return m_settings.colored ? *m_inputs.colored : *m_inputs.work;
}

ShareResult PrintJobRenderer::RenderShare(const PageShare& share, CRasterImage& temporary) const {
  const CRasterImage& s = Source();
  // The document's pictures may have changed since the job began: nothing outside them is
  // ever read.
  if (!s.IsValid() || s.m_bits != 24 || m_frame.left < 0 || m_frame.top < 0 ||
      static_cast<std::int64_t>(m_frame.left) + m_frame.width > static_cast<std::int64_t>(s.m_width) ||
      static_cast<std::int64_t>(m_frame.top) + m_frame.height > static_cast<std::int64_t>(s.m_height))
    return ShareResult::Failed;
  const std::size_t rowBytes = s.GetRowBytes();
  const int a = share.source.right - share.source.left, b = share.source.bottom - share.source.top;
  // Checks that the share's rectangle and temporary are non-empty; the frame bound check just
  // after it keeps every read inside the frame, and the frame inside the picture.
  if (a <= 0 || b <= 0 || share.temporary.cx <= 0 || share.temporary.cy <= 0) return ShareResult::Failed;
  if (share.source.left < 0 || share.source.top < 0 || share.source.right > m_frame.width ||
      share.source.bottom > m_frame.height)
    return ShareResult::Failed;
  CRasterImage t;
  if (t.Create(static_cast<unsigned>(share.temporary.cx), static_cast<unsigned>(share.temporary.cy), 24) != kStatusOk)
    return ShareResult::Failed;
  // The start pixel is the frame origin plus the share's offset, three bytes per pixel. Example:
  // frame left 10, top 5, share source left 2, top 0 gives row 5, byte 36.
  const std::uint8_t* src = s.GetBits() + static_cast<std::size_t>(m_frame.top + share.source.top) * rowBytes +
                            3u * static_cast<std::size_t>(m_frame.left + share.source.left);
  // Both the return value and the library's last error must report success.
  if (!kit::ResizeBicubic(src, static_cast<unsigned>(a), static_cast<unsigned>(b), rowBytes, t.GetBits(), t.m_width,
                          t.m_height, t.GetRowBytes(), 3) ||
      kit::GetLastKitError() != kit::kOk)
    return ShareResult::Failed;
  // With numbers shown an all-white share is still stretched, because RenderPage draws numbers
  // only for shares that returned Ready.
  if (!m_settings.showNumbers && t.IsAllWhite()) return ShareResult::Blank;
  if (m_settings.adjustLineWidth && !m_settings.colored) {
    // Lines left unthinned would print at the wrong width: a share that cannot be thinned fails.
    if (t.ThinLines() != kStatusOk) return ShareResult::Failed;
    const int k = m_settings.lineWidth;
    // Width 0 keeps the thinned lines; only k > 0 thickens, capped by ThickenWidth.
    if (k > 0) t.ThickenLines(ThickenWidth(k, share.temporary, share.paper, m_geometry), 64);
  }
  if (m_settings.redLines && !m_settings.colored) t.MakeLinesRed();
  // The caller's image receives the temporary only after every step has succeeded.
  if (temporary.TakeOver(t) != kStatusOk) return ShareResult::Failed;
  return ShareResult::Ready;
}

bool PrintJobRenderer::RenderPage(int page, IPrintCanvas& canvas) {
  bool printed = false;
  if (m_begun && page >= 1 && page <= m_pages) {
    const SheetRect P = PageRect(m_layout, m_geometry, page);
    const auto shares = PageShares(m_inputs.pattern, m_geometry, m_layout, page, m_frame.width, m_frame.height);
    // Text sizes are cached per page by number, so each number is measured once however many
    // shares the page has.
    std::unordered_map<int, kit::KitSize> textSizes;
    for (const PageShare& share : shares) {
      CRasterImage temporary;
      if (RenderShare(share, temporary) != ShareResult::Ready) continue;
      if (!canvas.StretchImage(temporary, share.target)) continue;
      printed = true;
      if (!m_settings.showNumbers || !m_inputs.pieces) continue;
      // Every piece is tried against every drawn share; PlaceNumber drops those whose box misses
      // this page.
      for (const auto& [id, piece] : *m_inputs.pieces) {
        (void)id;
        const std::string text = std::to_string(piece.number);
        auto it = textSizes.find(piece.number);
        if (it == textSizes.end()) it = textSizes.emplace(piece.number, canvas.MeasureText(text)).first;
        const auto place = PlaceNumber(piece.labelX, piece.labelY, it->second, m_inputs.pattern, m_geometry, m_layout,
                                       m_numberFrame, share.row, share.col, P);
        if (place) canvas.DrawNumber(text, place->at, place->clip);
      }
    }
    // The border goes only on drawn pages of multi-page, non-coloured prints; its inclusive
    // corners at HR - 1 and VR - 1 match the last column and row PageRect leaves blank.
    if (printed && m_pages > 1 && !m_settings.colored)
      canvas.DrawBorder({0, 0, m_geometry.horzRes - 1, m_geometry.vertRes - 1});
  }
  // Drawn even for a page out of range or a page with nothing printed.
  if (m_settings.showPageNumbers) canvas.DrawPageNumber(std::to_string(page), {15, 15});
  return printed;
}

}  // namespace view
