// The pattern view's display logic: notices, commands, events and the composed picture.
#include "view/ViewCore.h"

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "view/DisplayImage.h"
#include "view/ViewOverlays.h"

namespace view {

namespace {

// A function-local static gives GetDisplayImage a reference that stays valid when no document is
// set.
const CRasterImage& EmptyImage() {
  static const CRasterImage empty;
  return empty;
}

}  // namespace

// Commands are registered once at construction; the window may be null, and every use of it is
// checked.
ViewCore::ViewCore(IViewWindow* window) : m_window(window) { BuildCommands(); }

void ViewCore::BuildCommands() {
  namespace cmd = platform::cmd;
  m_commands.OnCommand(cmd::kZoomIn, [this] { OnZoomIn(); });
  m_commands.OnCommand(cmd::kZoomOut, [this] { OnZoomOut(); });
  m_commands.OnCommand(cmd::kZoomAll, [this] { OnZoomAll(); });
  m_commands.On(
      cmd::kShowColors, [this] { OnShowColors(); }, [this](platform::CmdUI& ui) { OnUpdateShowColors(ui); });
  m_commands.On(
      cmd::kShowPieceNumbers, [this] { OnShowNumbers(); }, [this](platform::CmdUI& ui) { OnUpdateShowNumbers(ui); });
}

// Bumping the picture version tells the renderer the whole picture changed; RefreshRows instead
// marks only the given rows and leaves the version alone.
void ViewCore::Refresh() {
  ++m_pictureVersion;
  Invalidate();
}

void ViewCore::RefreshRows(int rowLo, int rowHi) {
  m_renderer.InvalidatePictureRows(rowLo, rowHi);
  Invalidate();
}

// A new document can bring a picture of another size, so the size is synced before the redraw is
// requested.
void ViewCore::SetDocument(CKorvalisDoc* document) {
  m_document = document;
  ++m_pictureVersion;
  SyncImageSize();
  Invalidate();
}

kit::KitSize ViewCore::WorkSize() const {
  if (!m_document || !m_document->m_work.IsValid()) return {};
  return {static_cast<int>(m_document->m_work.m_width), static_cast<int>(m_document->m_work.m_height)};
}

// m_dirty is set even without a window, so the next Compose redraws for the new size.
void ViewCore::SyncImageSize() {
  // A new picture of another size needs new scroll ranges even when the zoom stays.
  if (m_port.SetImageSize(WorkSize())) {
    if (m_window) m_window->ScrollBarsChanged();
    m_dirty = true;
  }
}

// The size is synced first so the new zoom is applied against the current picture's size.
void ViewCore::SetZoom(float zoom) {
  SyncImageSize();
  if (m_port.SetZoom(zoom)) {
    if (m_window) m_window->ScrollBarsChanged();
    Invalidate();
  }
}

void ViewCore::SetShowColors(bool on) {
  m_showColors = on;
  Invalidate();
}

void ViewCore::SetShowNumbers(bool on) {
  m_showNumbers = on;
  Invalidate();
}

// Without a fit zoom the current zoom is returned, so callers always get a usable value.
float ViewCore::GetFitZoom() const { return m_port.GetFitZoom().value_or(m_port.GetZoom()); }

void ViewCore::UpdateScrollBars() {
  SyncImageSize();
  m_port.UpdateScrollBars();
  if (m_window) m_window->ScrollBarsChanged();
  Invalidate();
}

const CRasterImage& ViewCore::GetDisplayImage() const {
  if (!m_document) return EmptyImage();
  return SelectDisplayImage(m_document->m_colored, m_document->m_work, m_showColors);
}

kit::KitPoint ViewCore::ViewToImage(kit::KitPoint p) const {
  return view::ViewToImage(LastLayout(), m_port.GetZoom(), WorkSize(), p);
}

kit::KitPoint ViewCore::ImageToView(kit::KitPoint p) const {
  return view::ImageToView(LastLayout(), m_port.GetZoom(), p);
}

int ViewCore::HitTestCrop(kit::KitPoint p) const {
  if (!m_document) return kCropNone;
  const CropBox box = CropBoxOnView(LastLayout(), m_port.GetZoom(), m_document->m_crop);
  return view::HitTestCrop(box.topLeft, box.bottomRight, WorkSize(), p);
}

// Welcome and size-colour steps use the destination rectangle kept by the last Compose, right and
// bottom exclusive, to show the paint can over the picture.
ViewCursor ViewCore::CursorAt(kit::KitPoint p) const {
  if (!m_document) return ViewCursor::Arrow;
  const int step = m_document->m_step;
  if (step == kStepWelcome || step == kStepSizeColor) {
    const kit::KitRect& d = m_destRect;
    const bool inside = p.x >= d.left && p.x < d.right && p.y >= d.top && p.y < d.bottom;
    return inside ? ViewCursor::PaintCan : ViewCursor::Arrow;
  }
  if (step == kStepCrop) {
    switch (HitTestCrop(p)) {
      case kCropTopLeft:
      case kCropBottomRight: return ViewCursor::SizeNwSe;
      case kCropTopRight:
      case kCropBottomLeft: return ViewCursor::SizeNeSw;
      case kCropTop:
      case kCropBottom: return ViewCursor::SizeNs;
      case kCropRight:
      case kCropLeft: return ViewCursor::SizeWe;
      default: break;
    }
  }
  return ViewCursor::Arrow;
}

void ViewCore::OnZoomIn() { SetZoom(ZoomInStep(m_port.GetZoom())); }

// Zooming out needs the fit zoom as its lower bound; without one nothing happens.
void ViewCore::OnZoomOut() {
  SyncImageSize();
  const std::optional<float> fit = m_port.GetFitZoom();
  if (fit) SetZoom(ZoomOutStep(m_port.GetZoom(), *fit));
}

// Arrow keys scroll by a line; only Other returns false, leaving the key to the caller.
bool ViewCore::OnKey(ViewKey key) {
  switch (key) {
    case ViewKey::Left: OnScroll(Orientation::Horizontal, ScrollCode::LineUp, 0); return true;
    case ViewKey::Right: OnScroll(Orientation::Horizontal, ScrollCode::LineDown, 0); return true;
    case ViewKey::Up: OnScroll(Orientation::Vertical, ScrollCode::LineUp, 0); return true;
    case ViewKey::Down: OnScroll(Orientation::Vertical, ScrollCode::LineDown, 0); return true;
    case ViewKey::ZoomIn: OnZoomIn(); return true;
    case ViewKey::ZoomOut: OnZoomOut(); return true;
    case ViewKey::Other: break;
  }
  return false;
}

// The wheel accumulator returns a step only once enough rotation has built up; its sign chooses
// zoom in or out, and 0 does nothing.
void ViewCore::OnWheel(int rotation, int wheelDelta, bool horizontal) {
  const int step = m_wheel.Add(rotation, wheelDelta, horizontal);
  if (step > 0) OnZoomIn();
  if (step < 0) OnZoomOut();
}

void ViewCore::OnScroll(Orientation o, ScrollCode code, int thumbPos) {
  SyncImageSize();
  if (m_port.Scroll(o, code, thumbPos)) {
    if (m_window) m_window->ScrollBarsChanged();
    Invalidate();
  }
}

void ViewCore::OnSize(kit::KitSize client) {
  SyncImageSize();
  if (m_port.SetClientSize(client)) {
    if (m_window) m_window->ScrollBarsChanged();
    Invalidate();
  }
}

// The dirty flag is set even without a window, so a later Compose still redraws.
void ViewCore::Invalidate() {
  m_dirty = true;
  if (m_window) m_window->InvalidateView();
}

// Without a document the scene carries only the screen resolution; labels are collected only when
// numbers are shown.
ViewScene ViewCore::MakeScene() const {
  ViewScene scene;
  scene.screenDpi = m_screenDpi;
  if (!m_document) return scene;
  const CKorvalisDoc& doc = *m_document;
  scene.picture = &GetDisplayImage();
  scene.pictureVersion = m_pictureVersion;
  scene.imageSize = WorkSize();
  scene.step = doc.m_step;
  // The measuring line is shown only when the document's size mode is 1.
  scene.showMeasureLine = doc.m_sizeMode == 1;
  scene.measureFrom = {doc.m_measureX1, doc.m_measureY1};
  scene.measureTo = {doc.m_measureX2, doc.m_measureY2};
  scene.crop = doc.m_crop;
  scene.showNumbers = m_showNumbers;
  if (m_showNumbers) {
    scene.labels.reserve(doc.m_pieces.size());
    for (const auto& [id, record] : doc.m_pieces)
      scene.labels.push_back({record.number, {record.labelX, record.labelY}});
  }
  return scene;
}

// A change of client size resizes the canvas and forces a redraw; otherwise a clean canvas is
// returned as last composed.
const RgbCanvas& ViewCore::Compose() {
  SyncImageSize();
  const kit::KitSize client = m_port.GetClientSize();
  if (client.cx != m_canvas.GetWidth() || client.cy != m_canvas.GetHeight()) {
    m_canvas.SetSize(client.cx, client.cy);
    m_dirty = true;
  }
  if (!m_dirty) return m_canvas;
  const ViewScene scene = MakeScene();
  const ViewLayout layout = m_port.GetLayout();
  // The destination and source rectangles are kept only for a valid picture, so CursorAt keeps the
  // last drawn rectangle while no picture is shown.
  if (scene.picture && scene.picture->IsValid() && scene.imageSize.cx > 0 && scene.imageSize.cy > 0) {
    m_destRect = layout.dest;
    m_srcRect = layout.src;
  }
  m_renderer.Compose(scene, layout, m_port.GetZoom(), m_canvas);
  m_dirty = false;
  ++m_composeCount;
  return m_canvas;
}

}  // namespace view
