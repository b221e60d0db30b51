// Printing the pattern through wx: the printout that draws each page with the display-free
// renderer, the print and preview runs (the page count and orientation decided before the
// dialog, since wx shows its dialog before the printout is asked anything), Print Setup,
// and the hookup of the print commands into the view's command table.
#pragma once

#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>

#include "view/PrintCommands.h"
#include "view/PrintRender.h"

class CKorvalisDoc;
class CKorvalisView;
class wxDC;
class wxWindow;

namespace platform {
class CommandTarget;
class PrintRun;
class INotifier;
class IProfile;
}  // namespace platform

namespace view {

// The pattern view hides the glass palette while a preview is shown. Until the main
// window exists this is a notice to whoever listens; nothing happens when nobody does.
class IPreviewNotices {
public:
  virtual ~IPreviewNotices() = default;
  virtual void ShowPalettePane(bool show) = 0;
};

// One page of a printer or preview DC as the renderer draws on it. Device pixels of the
// printable area are the DC's logical units.
class WxPrintCanvas final : public IPrintCanvas {
public:
  // `fontHeight` is the print font's em height in device pixels (a sixth of an inch).
  WxPrintCanvas(wxDC& dc, int fontHeight);
  bool StretchImage(const CRasterImage& image, const kit::KitRect& target) override;
  kit::KitSize MeasureText(const std::string& text) override;
  void DrawNumber(const std::string& text, kit::KitPoint at, const kit::KitRect& clip) override;
  void DrawBorder(const kit::KitRect& rect) override;
  void DrawPageNumber(const std::string& text, kit::KitPoint at) override;

private:
  wxDC& m_dc;
};

// The pattern's printout, for printing and for each side of a preview.
class KorvalisPrintout final : public wxPrintout {
public:
  // `expectedPages` is the count on the default paper, answered while the framework asks
  // before the job's DC exists.
  KorvalisPrintout(std::function<CKorvalisDoc*()> document, const PrintJobSettings& settings,
                   platform::INotifier* notifier, int expectedPages = 0);

  // The pages draw from this copy of the pattern instead of the live document.
  void SetSnapshot(std::shared_ptr<const PrintSnapshot> snapshot) { m_snapshot = std::move(snapshot); }
  // A real print: the job that runs it, and the window that owns the progress box.
  void SetRun(platform::PrintRun* run, wxWindow* owner) {
    m_run = run;
    m_owner = owner;
  }

  void OnPreparePrinting() override;
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool HasPage(int page) override;
  void OnBeginPrinting() override;
  bool OnPrintPage(int page) override;
  void OnEndPrinting() override;

  // Pages of the job, as counted on its DC (kept after the job ended).
  int PageCount() const { return m_pageCount; }
  const PageGeometry& Geometry() const { return m_renderer.Geometry(); }

private:
  bool Prepare();

  std::function<CKorvalisDoc*()> m_document;
  PrintJobSettings m_settings;
  platform::INotifier* m_notifier;
  PrintJobRenderer m_renderer;
  kit::KitPoint m_origin;  // the printable area's top-left on the sheet
  bool m_prepared = false;
  int m_pageCount = 0;
  int m_expectedPages = 0;
  std::shared_ptr<const PrintSnapshot> m_snapshot;
  platform::PrintRun* m_run = nullptr;
  wxWindow* m_owner = nullptr;
};

// The wx side of the print commands.
class WxPrintActions final : public IPrintActions {
public:
  WxPrintActions(std::function<wxWindow*()> owner, std::function<CKorvalisDoc*()> document,
                 IPreviewNotices* preview = nullptr);

  void SetPreviewNotices(IPreviewNotices* preview) { m_preview = preview; }
  // What the preview's Print button runs: the view's print command, after the preview has
  // closed. Without one the button only closes the preview.
  void SetPrintCommand(std::function<void()> command) { m_printCommand = std::move(command); }

  void RunPrint(const PreparedPrint& job, bool showDialog) override;
  void RunPreview(const PreparedPrint& job) override;
  void RunPrintSetup() override;
  PaperSpec DefaultPaper() const override;

  // The preview frame while one is open (tests look at it); null otherwise.
  wxFrame* PreviewFrame() const { return m_previewFrame; }
  wxPrintPreviewBase* Preview() const { return m_previewFrame ? m_previewObject : nullptr; }
  // The page count of the last print run (what the printout counted on the job's DC).
  int LastPrintedPages() const { return m_lastPages; }

private:
  platform::INotifier& Notifier() const;
  void PrintFromPreview();
  void ShowPalette(bool show) {
    if (m_preview) m_preview->ShowPalettePane(show);
  }

  std::function<wxWindow*()> m_owner;
  std::function<CKorvalisDoc*()> m_document;
  IPreviewNotices* m_preview;
  std::function<void()> m_printCommand;
  wxFrame* m_previewFrame = nullptr;
  wxPrintPreviewBase* m_previewObject = nullptr;
  int m_lastPages = 0;
};

// The print commands of one view: owns the actions and the command logic.
struct PrintHookup {
  std::unique_ptr<WxPrintActions> actions;
  std::unique_ptr<PrintCommands> commands;
};

// Adds Print, Print Preview, print without dialog, the orientation and alignment commands
// (and, when `withPrintSetup`, Print Setup) to `target`. The returned hookup must live as
// long as the target's entries.
std::unique_ptr<PrintHookup> AttachPrinting(platform::CommandTarget& target, platform::IProfile& profile,
                                            PrintViewState state, std::function<wxWindow*()> owner,
                                            IPreviewNotices* preview = nullptr,
                                            const IPrintSettings* frameSettings = nullptr, bool withPrintSetup = false);
// The same for the pattern view window.
std::unique_ptr<PrintHookup> AttachPrinting(CKorvalisView& view, platform::IProfile& profile,
                                            IPreviewNotices* preview = nullptr,
                                            const IPrintSettings* frameSettings = nullptr);

}  // namespace view
