// CKorvalisView: the pattern view window, the middle pane of the main window. It shows the
// document's pattern at its own zoom with scroll bars and draws the current step's
// overlays. The display logic lives in view::ViewCore (no window needed); this class
// feeds it the window's events and puts the composed client area on the screen, only in
// the paint handler and in one piece, so nothing flickers. A paint with nothing changed
// copies the last picture again without composing it.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/window.h>

#include <functional>
#include <memory>

#include "view/MouseTools.h"
#include "view/ViewCore.h"
#include "view/wx/CanvasPainter.h"

class CKorvalisDoc;
class CRasterImage;
class wxDC;
class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxScrollWinEvent;
class wxSizeEvent;

namespace platform {
class IClipboard;
class IProfile;
}  // namespace platform

namespace view {
class IPreviewNotices;
class IPrintSettings;
class WxLabelFont;
struct PrintHookup;
}  // namespace view

class CKorvalisView : public wxWindow, private view::IViewWindow {
public:
  explicit CKorvalisView(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~CKorvalisView() override;

  void SetDocument(CKorvalisDoc* document) { m_core.SetDocument(document); }
  CKorvalisDoc* GetDocument() const { return m_core.GetDocument(); }
  // Once the document exists: the zoom is fitted (as soon as the window has a size).
  void OnInitialUpdate() { SetZoom(0.0f); }

  // ---- the operations other parts of the program call ----
  void SetZoom(float zoom) { m_core.SetZoom(zoom); }
  float GetZoom() const { return m_core.GetZoom(); }
  float GetFitZoom() const { return m_core.GetFitZoom(); }
  void UpdateScrollBars() { m_core.UpdateScrollBars(); }
  const CRasterImage& GetDisplayImage() const { return m_core.GetDisplayImage(); }
  kit::KitPoint ViewToImage(kit::KitPoint p) const { return m_core.ViewToImage(p); }
  kit::KitPoint ImageToView(kit::KitPoint p) const { return m_core.ImageToView(p); }
  int HitTestCrop(kit::KitPoint p) const { return m_core.HitTestCrop(p); }
  bool GetShowColors() const { return m_core.GetShowColors(); }
  void SetShowColors(bool on) { m_core.SetShowColors(on); }
  bool GetShowNumbers() const { return m_core.GetShowNumbers(); }
  void SetShowNumbers(bool on) { m_core.SetShowNumbers(on); }
  const kit::KitRect& GetDestRect() const { return m_core.m_destRect; }
  const kit::KitRect& GetSrcRect() const { return m_core.m_srcRect; }

  // The display logic, the document's notices and the view's command table.
  view::ViewCore& Core() { return m_core; }
  platform::IViewNotices& Notices() { return m_core; }
  platform::CommandTarget& Commands() { return m_core.Commands(); }

  // Printing joins the view's command table: Print, Print Preview, print without the
  // dialog and the orientation and alignment choices. `profile` keeps the print settings
  // (read now, written by the commands); `preview` hears the glass palette hidden and shown
  // around a preview; `frameSettings` are the main window's red lines and page numbers
  // (null: the profile's values stand in). A second call replaces the first.
  void EnablePrinting(platform::IProfile& profile, view::IPreviewNotices* preview = nullptr,
                      const view::IPrintSettings* frameSettings = nullptr);
  // The print commands and their wx side; null until printing is enabled.
  view::PrintHookup* Printing() const { return m_printing.get(); }

  // Any repaint request from outside also means "compose again from the document": the
  // picture may have changed.
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

  // The paint handler's work on any device context: the composed client area at (0, 0).
  void DrawTo(wxDC& dc);

  // The mouse tools reach the glass palette and the size panel; Copy and Paste's state go
  // through the clipboard. Any of them may be null (that tool then does nothing).
  void EnableMouseTools(view::IGlassPalette* palette, std::function<void()> measureChanged);
  void EnableClipboard(platform::IClipboard* clipboard);
  view::MouseTools& Tools() { return m_tools; }
  // Copy: the shown image onto the clipboard.
  void OnEditCopy();

private:
  void BindEvents();
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void UpdateCursor(const wxPoint& p);

  // view::IViewWindow
  void InvalidateView() override;
  void ScrollBarsChanged() override;

  std::unique_ptr<view::WxLabelFont> m_font;
  view::ViewCore m_core;
  view::CanvasPainter m_painter;
  view::ViewCursor m_cursorKind = view::ViewCursor::Arrow;
  std::unique_ptr<view::PrintHookup> m_printing;
  view::MouseTools m_tools{m_core};
  platform::IClipboard* m_clipboard = nullptr;
};

// The wx key code of a key press mapped to the view's keys.
view::ViewKey MapViewKey(int keyCode, bool ctrlOrAlt);
