// The pattern view window: events in, composed picture out.
#include "view/wx/KorvalisView.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/image.h>

#include "view/wx/PaintCanCursor.h"
#include "view/wx/PrintJob.h"
#include "view/wx/WxLabelFont.h"

namespace {

// Each of the eight scroll types bound in BindEvents has its own code; any other type becomes
// EndScroll.
view::ScrollCode ScrollCodeOf(wxEventType type) {
  if (type == wxEVT_SCROLLWIN_LINEUP) return view::ScrollCode::LineUp;
  if (type == wxEVT_SCROLLWIN_LINEDOWN) return view::ScrollCode::LineDown;
  if (type == wxEVT_SCROLLWIN_PAGEUP) return view::ScrollCode::PageUp;
  if (type == wxEVT_SCROLLWIN_PAGEDOWN) return view::ScrollCode::PageDown;
  if (type == wxEVT_SCROLLWIN_THUMBTRACK) return view::ScrollCode::ThumbTrack;
  if (type == wxEVT_SCROLLWIN_THUMBRELEASE) return view::ScrollCode::ThumbPosition;
  if (type == wxEVT_SCROLLWIN_TOP) return view::ScrollCode::Top;
  if (type == wxEVT_SCROLLWIN_BOTTOM) return view::ScrollCode::Bottom;
  return view::ScrollCode::EndScroll;
}

// Any kind not listed, like Arrow, falls through to the arrow cursor.
wxCursor CursorFor(view::ViewCursor kind) {
  switch (kind) {
    case view::ViewCursor::PaintCan: return view::PaintCanCursor();
    case view::ViewCursor::SizeNwSe: return wxCursor(wxCURSOR_SIZENWSE);
    case view::ViewCursor::SizeNeSw: return wxCursor(wxCURSOR_SIZENESW);
    case view::ViewCursor::SizeNs: return wxCursor(wxCURSOR_SIZENS);
    case view::ViewCursor::SizeWe: return wxCursor(wxCURSOR_SIZEWE);
    case view::ViewCursor::Arrow: break;
  }
  return wxCursor(wxCURSOR_ARROW);
}

}  // namespace

// Each direction has three key codes: the arrow key, the keypad arrow and the keypad digit.
view::ViewKey MapViewKey(int keyCode, bool ctrlOrAlt) {
  if (ctrlOrAlt) return view::ViewKey::Other;  // left to the accelerators
  switch (keyCode) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD4: return view::ViewKey::Left;
    case WXK_UP:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD8: return view::ViewKey::Up;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD6: return view::ViewKey::Right;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD2: return view::ViewKey::Down;
    case WXK_NUMPAD_ADD:
    case '=':
    case '+': return view::ViewKey::ZoomIn;
    case WXK_NUMPAD_SUBTRACT:
    case '-':
    case '_': return view::ViewKey::ZoomOut;
    default: return view::ViewKey::Other;
  }
}

// The label font and screen DPI go to the core before the first OnSize, and the bars are then set
// from the core's port. A DPI of zero or less is taken as 96. m_font is declared before m_core, so
// the font exists when the core is given it.
CKorvalisView::CKorvalisView(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize,
               wxHSCROLL | wxVSCROLL | wxALWAYS_SHOW_SB | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE, "KorvalisView"),
      m_font(std::make_unique<view::WxLabelFont>()),
      m_core(this) {
  // Every pixel is painted by the paint handler; the window system must not erase first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_core.SetLabelFont(m_font.get());
  m_core.SetScreenDpi(GetDPI().x > 0 ? GetDPI().x : 96);
  BindEvents();
  const wxSize client = GetClientSize();
  m_core.OnSize({client.x, client.y});
  ScrollBarsChanged();
}

// The core no longer calls back into this window while it is being destroyed.
CKorvalisView::~CKorvalisView() { m_core.SetWindow(nullptr); }

void CKorvalisView::EnablePrinting(platform::IProfile& profile, view::IPreviewNotices* preview,
                                   const view::IPrintSettings* frameSettings) {
  // The new entries overwrite the old ones in the command table before the old hookup
  // they point to goes.
  m_printing = view::AttachPrinting(*this, profile, preview, frameSettings);
}

void CKorvalisView::BindEvents() {
  Bind(wxEVT_PAINT, &CKorvalisView::OnPaint, this);
  Bind(wxEVT_SIZE, &CKorvalisView::OnSize, this);
  for (const auto& type :
       {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    Bind(type, &CKorvalisView::OnScroll, this);
  Bind(wxEVT_KEY_DOWN, &CKorvalisView::OnKeyDown, this);
  Bind(wxEVT_MOUSEWHEEL, &CKorvalisView::OnMouseWheel, this);
  Bind(wxEVT_MOTION, &CKorvalisView::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CKorvalisView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CKorvalisView::OnLeftUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CKorvalisView::OnRightDown, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CKorvalisView::OnCaptureLost, this);
}

// Both arguments are ignored: any request makes the whole view compose again.
void CKorvalisView::Refresh(bool eraseBackground, const wxRect* rect) {
  m_core.Refresh();  // asks the window again through InvalidateView, without erasing
  (void)eraseBackground;
  (void)rect;
}

// The base class's Refresh is called by name. Calling this class's override would call
// m_core.Refresh, which calls InvalidateView again without end.
void CKorvalisView::InvalidateView() { wxWindow::Refresh(false, nullptr); }

// The range is passed as max + 1 because wx counts positions. With max 199, the bar gets 200
// positions, 0 to 199.
void CKorvalisView::ScrollBarsChanged() {
  const view::ViewPort& port = m_core.GetPort();
  for (const auto& [orient, axis] : {std::pair{wxHORIZONTAL, port.GetScroll(view::Orientation::Horizontal)},
                                     std::pair{wxVERTICAL, port.GetScroll(view::Orientation::Vertical)}}) {
    // An inactive bar stays visible but disabled (the window keeps wxALWAYS_SHOW_SB).
    if (axis.IsActive())
      SetScrollbar(orient, axis.pos, axis.page, axis.max + 1, true);
    else
      SetScrollbar(orient, 0, 0, 0, true);
  }
}

// The compose count tells the painter when its cached bitmap is stale. It is needed only for
// contexts that do not draw with cairo.
void CKorvalisView::DrawTo(wxDC& dc) {
  const view::RgbCanvas& canvas = m_core.Compose();
  m_painter.Paint(dc, canvas, m_core.GetComposeCount());
}

// A wxPaintDC has to be made in the paint handler for the update region to be validated.
void CKorvalisView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DrawTo(dc);
}

// Skip lets wx's own size handling run as well.
void CKorvalisView::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  m_core.OnSize({client.x, client.y});
  event.Skip();
}

void CKorvalisView::OnScroll(wxScrollWinEvent& event) {
  const view::Orientation o =
      event.GetOrientation() == wxHORIZONTAL ? view::Orientation::Horizontal : view::Orientation::Vertical;
  m_core.OnScroll(o, ScrollCodeOf(event.GetEventType()), event.GetPosition());
  // The bar shows the view's position, also when the request was clamped or ignored.
  ScrollBarsChanged();
}

void CKorvalisView::OnKeyDown(wxKeyEvent& event) {
  // A key the core does not handle goes on to the parent and the accelerators.
  if (!m_core.OnKey(MapViewKey(event.GetKeyCode(), event.ControlDown() || event.AltDown()))) event.Skip();
}

void CKorvalisView::OnMouseWheel(wxMouseEvent& event) {
  // The raw rotation and delta go to the core, which turns them into steps.
  m_core.OnWheel(event.GetWheelRotation(), event.GetWheelDelta(), event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL);
}

// SetCursor is called only when the kind changes, not on every mouse move.
void CKorvalisView::UpdateCursor(const wxPoint& p) {
  const view::ViewCursor kind = m_core.CursorAt({p.x, p.y});
  if (kind == m_cursorKind) return;
  m_cursorKind = kind;
  SetCursor(CursorFor(kind));
}

void CKorvalisView::OnMotion(wxMouseEvent& event) {
  if (HasCapture()) {
    // Only the crop drag holds the mouse; it moves the box with the left button down.
    if (event.LeftIsDown() && m_tools.OnDrag({event.GetX(), event.GetY()})) m_core.Invalidate();
    return;
  }
  // Skip passes the move on once the cursor is updated.
  UpdateCursor(event.GetPosition());
  event.Skip();
}
