// The notices the document sends to the windows: show the current step, fit the zoom,
// switch Show Colors, repaint, set a palette entry, and the main window's caption (which
// carries the " *" modified marker). A window that does not exist yet simply gets nothing.
#pragma once

#include <string>

class CGlass;

namespace platform {

class IDocNotices {
public:
  virtual ~IDocNotices() = default;

  // The step window shows the document's current step (and does that step's entry work).
  virtual void ShowStep() = 0;
  // The view's zoom; 0 or less means fit the picture.
  virtual void SetZoom(float zoom) = 0;
  virtual void SetShowColors(bool on) = 0;
  // The view's Show Colors state; true when there is no view (its starting value).
  virtual bool GetShowColors() const = 0;
  // Repaint every view (no sender, no hint).
  virtual void UpdateAllViews() = 0;
  virtual void SetPaletteEntry(int index, const CGlass& glass) = 0;
  // The main window's caption; empty when there is no main window.
  virtual std::string GetCaption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

class NullDocNotices final : public IDocNotices {
public:
  void ShowStep() override {}
  void SetZoom(float) override {}
  void SetShowColors(bool) override {}
  bool GetShowColors() const override { return true; }
  void UpdateAllViews() override {}
  void SetPaletteEntry(int, const CGlass&) override {}
  std::string GetCaption() const override { return {}; }
  void SetCaption(const std::string&) override {}
};

// The receiving sides, one per window.
class IStepWindowNotices {
public:
  virtual ~IStepWindowNotices() = default;
  virtual void ShowStep() = 0;
};

class IViewNotices {
public:
  virtual ~IViewNotices() = default;
  virtual void SetZoom(float zoom) = 0;
  virtual void SetShowColors(bool on) = 0;
  virtual bool GetShowColors() const = 0;
  virtual void Refresh() = 0;
};

class IPaletteNotices {
public:
  virtual ~IPaletteNotices() = default;
  virtual void SetEntry(int index, const CGlass& glass) = 0;
};

class IFrameNotices {
public:
  virtual ~IFrameNotices() = default;
  virtual std::string GetCaption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

// Carries each notice to whichever of the windows has been built so far. Windows register
// themselves when made and unregister (set null) before they are destroyed.
class WindowNotices final : public IDocNotices {
public:
  void SetStepWindow(IStepWindowNotices* step) { m_step = step; }
  void SetView(IViewNotices* view) { m_view = view; }
  void SetPalette(IPaletteNotices* palette) { m_palette = palette; }
  void SetFrame(IFrameNotices* frame) { m_frame = frame; }

  void ShowStep() override {
    if (m_step) m_step->ShowStep();
  }
  void SetZoom(float zoom) override {
    if (m_view) m_view->SetZoom(zoom);
  }
  void SetShowColors(bool on) override {
    if (m_view) m_view->SetShowColors(on);
  }
  bool GetShowColors() const override { return m_view ? m_view->GetShowColors() : true; }
  void UpdateAllViews() override {
    if (m_view) m_view->Refresh();
  }
  void SetPaletteEntry(int index, const CGlass& glass) override {
    if (m_palette) m_palette->SetEntry(index, glass);
  }
  std::string GetCaption() const override { return m_frame ? m_frame->GetCaption() : std::string(); }
  void SetCaption(const std::string& caption) override {
    if (m_frame) m_frame->SetCaption(caption);
  }

private:
  IStepWindowNotices* m_step = nullptr;
  IViewNotices* m_view = nullptr;
  IPaletteNotices* m_palette = nullptr;
  IFrameNotices* m_frame = nullptr;
};

}  // namespace platform
