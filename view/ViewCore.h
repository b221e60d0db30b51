// The pattern view without its window: the document it shows, Show Colors and Show Piece
// Numbers, zoom and scroll state, the command table of the view's display commands, the
// document's notices, and the composed client area. The window class feeds it sizes,
// keys, wheel turns and scroll requests and puts the composed picture on the screen;
// everything it decides can be tested without a display.
#pragma once

#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/DocNotices.h"
#include "view/RgbCanvas.h"
#include "view/ViewPort.h"
#include "view/ViewRenderer.h"
#include "view/ViewScene.h"

class CKorvalisDoc;
class CRasterImage;

namespace view {

// What the core asks of its window.
class IViewWindow {
public:
  virtual ~IViewWindow() = default;
  // The client area must be painted again (the whole of it, without erasing).
  virtual void InvalidateView() = 0;
  // The scroll bars' ranges, pages or positions changed.
  virtual void ScrollBarsChanged() = 0;
};

// Keys the view answers; the window maps its key codes onto these.
enum class ViewKey { Left, Up, Right, Down, ZoomIn, ZoomOut, Other };

// The cursor over the view.
enum class ViewCursor { Arrow, PaintCan, SizeNwSe, SizeNeSw, SizeNs, SizeWe };

class ViewCore final : public platform::IViewNotices {
public:
  explicit ViewCore(IViewWindow* window = nullptr);
  ViewCore(const ViewCore&) = delete;
  ViewCore& operator=(const ViewCore&) = delete;

  void SetWindow(IViewWindow* window) { m_window = window; }
  void SetDocument(CKorvalisDoc* document);
  CKorvalisDoc* GetDocument() const { return m_document; }
  void SetScreenDpi(int dpi) { m_screenDpi = dpi; }
  void SetLabelFont(ILabelFont* font) { m_renderer.SetLabelFont(font); }

  // ---- the document's notices ----
  // Zoom; 0 or less fits the picture. Repaints only when the zoom changed.
  void SetZoom(float zoom) override;
  void SetShowColors(bool on) override;
  bool GetShowColors() const override { return m_showColors; }
  // A document change: everything is drawn again from the document, the picture's
  // reduced copies included.
  void Refresh() override;
  // A change of the shown picture's rows [rowLo, rowHi) only (a piece coloured): drawn again
  // from the document, the picture's reduced copies rebuilt only where the rows fall.
  void RefreshRows(int rowLo, int rowHi);

  float GetZoom() const { return m_port.GetZoom(); }
  // The fit zoom for the current sizes; the current zoom while there is nothing to fit.
  float GetFitZoom() const;
  void UpdateScrollBars();
  const ViewPort& GetPort() const { return m_port; }

  bool GetShowNumbers() const { return m_showNumbers; }
  void SetShowNumbers(bool on);

  // The coloured image when Show Colors is on and it has pixels, else the working image;
  // an empty image when there is no document.
  const CRasterImage& GetDisplayImage() const;

  // Mapping through the last paint's rectangles.
  kit::KitPoint ViewToImage(kit::KitPoint p) const;
  kit::KitPoint ImageToView(kit::KitPoint p) const;
  int HitTestCrop(kit::KitPoint p) const;
  ViewCursor CursorAt(kit::KitPoint p) const;

  // ---- commands: Zoom In, Zoom Out, Zoom All, Show Colors, Show Piece Numbers ----
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomAll() { SetZoom(0.0f); }
  void OnShowColors() { SetShowColors(!m_showColors); }
  void OnShowNumbers() { SetShowNumbers(!m_showNumbers); }
  void OnUpdateShowColors(platform::CmdUI& ui) const { ui.SetCheck(m_showColors ? 1 : 0); }
  void OnUpdateShowNumbers(platform::CmdUI& ui) const { ui.SetCheck(m_showNumbers ? 1 : 0); }
  // The view's slot in the command router; other view commands add their entries here.
  platform::CommandTarget& Commands() { return m_commands; }

  // ---- window events ----
  // True when the key was the view's (else the window's default handling applies).
  bool OnKey(ViewKey key);
  // One zoom step per whole wheel delta gathered; horizontal and zero turns do nothing.
  void OnWheel(int rotation, int wheelDelta, bool horizontal);
  void OnScroll(Orientation o, ScrollCode code, int thumbPos);
  void OnSize(kit::KitSize client);

  // Marks the client area for a new composition and asks the window for a paint.
  void Invalidate();
  bool NeedsCompose() const { return m_dirty; }

  // The client area composed for the current state. Composed again only when something
  // it shows changed since the last call; otherwise the previous picture is returned as
  // it is. Stores the layout it used as m_destRect / m_srcRect.
  const RgbCanvas& Compose();
  // How many times the client area has actually been composed: a window can tell from it
  // whether its screen copy is still current.
  unsigned GetComposeCount() const { return m_composeCount; }
  // The scene the next composition would draw.
  ViewScene MakeScene() const;

  // Where the last composition put the picture (client pixels) and which part of it
  // (picture pixels); right and bottom exclusive.
  kit::KitRect m_destRect;
  kit::KitRect m_srcRect;

private:
  void SyncImageSize();
  ViewLayout LastLayout() const { return {m_srcRect, m_destRect}; }
  kit::KitSize WorkSize() const;
  void BuildCommands();

  IViewWindow* m_window = nullptr;
  CKorvalisDoc* m_document = nullptr;
  bool m_showColors = true;
  bool m_showNumbers = false;
  int m_screenDpi = 96;
  ViewPort m_port;
  WheelZoom m_wheel;
  platform::CommandTarget m_commands;
  ViewRenderer m_renderer;
  RgbCanvas m_canvas;
  bool m_dirty = true;
  unsigned m_composeCount = 0;
  unsigned m_pictureVersion = 0;
};

}  // namespace view
