#include "view/wx/PrintJob.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/printdlg.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Notifier.h"
#include "platform/wx/ImageBitmap.h"
#include "platform/wx/PrintRun.h"
#include "platform/wx/PrintSetup.h"
#include "platform/wx/PrintSheet.h"
#include "platform/wx/WindowPlace.h"
#include "view/wx/PrintProgressBox.h"
#include "view/wx/KorvalisView.h"

namespace view {
namespace {

platform::NullNotifier g_nullNotifier;

constexpr const char* kPatternNotPrinted = "The pattern could not be printed.";

// The page range wx traditionally treats as open-ended.
constexpr int kOpenEndedPages = 9999;

bool IsPrinterDc(const wxDC& dc) {
  // Plain dynamic_cast: wx's cast macro trips the sanitizer's type checks.
  return dynamic_cast<const wxPrinterDC*>(&dc) != nullptr || dynamic_cast<const wxPostScriptDC*>(&dc) != nullptr;
}

PaperSpec ToPaperSpec(const platform::PaperMm& p) {
  PaperSpec s;
  s.widthMm = p.width;
  s.heightMm = p.height;
  s.marginLeftMm = p.marginLeft;
  s.marginTopMm = p.marginTop;
  s.marginRightMm = p.marginRight;
  s.marginBottomMm = p.marginBottom;
  return s;
}

// The print font: bold sans serif whose em is `em` logical units. DCs differ in how they
// turn point sizes into their units (a PostScript DC keeps its own resolution, a preview
// DC scales), so the size is measured and corrected.
void SelectPrintFont(wxDC& dc, int em) {
  const double cell = std::max(1, em) * 1.15;  // the line height of these faces
  double points = std::max(1.0, em * 72.0 / 600.0);
  for (int pass = 0; pass < 3; ++pass) {
    dc.SetFont(wxFont(wxFontInfo(points).FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS).Bold()));
    const double measured = dc.GetCharHeight();
    if (measured <= 0 || (measured > cell * 0.95 && measured < cell * 1.05)) break;
    points = std::max(1.0, points * cell / measured);
  }
  dc.SetTextForeground(*wxBLACK);
}

// The preview's frame. It takes the main window's place: its position and size (maximised
// when the main window is), raised and holding the focus, so keys reach it at once; the
// first zoom shows a whole sheet. Closing it ends the preview and brings the palette back.
class PatternPreviewFrame final : public wxPreviewFrame {
public:
  PatternPreviewFrame(wxPrintPreview* preview, wxWindow* owner, std::function<void()> onClose)
      : wxPreviewFrame(preview, owner, "Print Preview", PlaceOf(owner).GetPosition(), PlaceOf(owner).GetSize()),
        m_onClose(std::move(onClose)) {
    // Runs before the base class's close handler, which destroys the frame and the preview.
    Bind(wxEVT_CLOSE_WINDOW, &PatternPreviewFrame::OnClose, this);
  }

  void CreateControlBar() override {
    wxPreviewFrame::CreateControlBar();
    FitControlBar(*m_controlBar);
  }

  // Shows the frame over its owner and gives it the focus.
  void ShowOverOwner() {
    auto* owner = dynamic_cast<wxTopLevelWindow*>(GetParent());
    if (owner && owner->IsMaximized()) Maximize();
    Show();
    FitWholeSheet();
    // The window manager gives the frame its size (or maximises it) after it is shown:
    // until the user picks a zoom, each new size of the canvas is fitted again once laid
    // out. Its outer size: scroll bars coming and going with the zoom change only the inside.
    m_previewCanvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      event.Skip();
      if (m_refitPending || !m_printPreview || m_printPreview->GetZoom() != m_fittedZoom ||
          m_previewCanvas->GetSize() == m_fittedFor)
        return;
      m_refitPending = true;
      CallAfter([this] {
        m_refitPending = false;
        FitWholeSheet();
      });
    });
    platform::PresentWithFocus(*this);
    m_previewCanvas->SetFocus();
  }

  // The largest zoom of the zoom list that shows a whole sheet in the canvas.
  void FitWholeSheet() {
    Layout();
    wxPrintPreviewBase* preview = m_printPreview;
    wxChoice* zoom = m_controlBar ? FindZoomChoice(*m_controlBar) : nullptr;
    if (!preview || !m_previewCanvas) return;
    // The canvas's whole size: once the sheet fits, no scroll bar takes room from it.
    const wxSize room = m_previewCanvas->GetSize();
    if (room.x <= 0 || room.y <= 0) return;
    std::vector<int> steps;
    if (zoom) {
      for (unsigned i = 0; i < zoom->GetCount(); ++i) {
        long v = 0;
        if (zoom->GetString(i).BeforeFirst('%').ToLong(&v) && v > 0) steps.push_back(static_cast<int>(v));
      }
    }
    if (steps.size() < 2) steps = {10, 25, 50, 75, 100, 150, 200};
    std::sort(steps.rbegin(), steps.rend());
    // The sheet with its margin grows in step with the zoom. Measured at the two largest
    // zooms, where it overflows the canvas; the canvas never answers less than its own
    // inside, so a side that already fits there fits at every smaller zoom.
    const int high = steps[0], low = steps[1];
    preview->SetZoom(high);
    const wxSize atHigh = m_previewCanvas->GetVirtualSize();
    preview->SetZoom(low);
    const wxSize atLow = m_previewCanvas->GetVirtualSize(), insideLow = m_previewCanvas->GetClientSize();
    auto fits = [&](int z, int vHigh, int vLow, int insideAtLow, int roomSide) {
      if (vLow <= insideAtLow) return z <= low || vHigh <= roomSide;
      const double perStep = static_cast<double>(vHigh - vLow) / (high - low);
      return perStep * (z - low) + vLow <= roomSide;
    };
    int chosen = steps.back();
    for (int z : steps) {
      if (fits(z, atHigh.x, atLow.x, insideLow.x, room.x) && fits(z, atHigh.y, atLow.y, insideLow.y, room.y)) {
        chosen = z;
        break;
      }
    }
    preview->SetZoom(chosen);
    m_fittedZoom = chosen;
    m_fittedFor = m_previewCanvas->GetSize();
    if (m_controlBar) m_controlBar->SetZoomControl(chosen);
  }

private:
  // The owner's place on the screen; a frame of a fixed size in the screen's middle when
  // there is no owner to cover.
  static wxRect PlaceOf(wxWindow* owner) {
    if (owner && owner->IsShown()) {
      const wxRect r(owner->GetPosition(), owner->GetSize());
      if (r.width > 0 && r.height > 0) return r;
    }
    const wxRect screen = wxGetClientDisplayRect();
    const wxSize size(std::min(900, screen.width), std::min(760, screen.height));
    return wxRect(screen.x + (screen.width - size.x) / 2, screen.y + (screen.height - size.y) / 2, size.x, size.y);
  }

  static wxChoice* FindZoomChoice(wxWindow& bar) {
    for (wxWindow* child : bar.GetChildren())
      if (auto* choice = dynamic_cast<wxChoice*>(child)) return choice;
    return nullptr;
  }

  // The bar's buttons are toolbar bitmaps in GTK buttons, and the framework gives the page
  // number fields and the zoom list heights of their own: every control gets at least the
  // height GTK asks for, so none is allocated less than it draws in.
  static void FitControlBar(wxWindow& bar) {
    for (wxWindow* child : bar.GetChildren()) {
      const wxSize best = child->GetBestSize();
      const wxSize min = child->GetMinSize();
      child->SetMinSize(wxSize(std::max(min.x, best.x), std::max(min.y, best.y)));
    }
    if (wxSizer* sizer = bar.GetSizer()) sizer->Fit(&bar);
  }

  void OnClose(wxCloseEvent& event) {
    if (m_onClose) {
      auto done = std::move(m_onClose);
      m_onClose = nullptr;
      done();
    }
    event.Skip();
  }
  std::function<void()> m_onClose;
  int m_fittedZoom = 0;
  wxSize m_fittedFor;
  bool m_refitPending = false;
};

// The preview's Print button runs the view's print command, as Print on the menu does:
// the preview closes first, and the command then makes the whole job (the question before
// many sheets, the dialog, the printing boxes, the not-printed message).
class PatternPrintPreview final : public wxPrintPreview {
public:
  PatternPrintPreview(wxPrintout* shown, wxPrintout* printed, wxPrintDialogData* data, std::function<void()> onPrint)
      : wxPrintPreview(shown, printed, data), m_onPrint(std::move(onPrint)) {}

  bool Print(bool /*interactive*/) override {
    // A second press, before the first has closed the frame, starts nothing more.
    if (!m_onPrint) return false;
    auto print = std::move(m_onPrint);
    m_onPrint = nullptr;
    print();
    return true;
  }

private:
  std::function<void()> m_onPrint;
};

}  // namespace

// ---- canvas ----

WxPrintCanvas::WxPrintCanvas(wxDC& dc, int fontHeight) : m_dc(dc) { SelectPrintFont(dc, fontHeight); }

bool WxPrintCanvas::StretchImage(const CRasterImage& image, const kit::KitRect& target) {
  if (target.right <= target.left || target.bottom <= target.top) return true;
  // A printer scales the temporary itself, at its full resolution.
  if (IsPrinterDc(m_dc)) return platform::StretchDraw(image, m_dc, target) == 0;
  // A preview page is a scaled-down screen picture: scale the temporary to the screen
  // pixels it covers and draw it unscaled, instead of making a printer-sized bitmap.
  const int dl = m_dc.LogicalToDeviceX(target.left), dt = m_dc.LogicalToDeviceY(target.top);
  const int dr = m_dc.LogicalToDeviceX(target.right), db = m_dc.LogicalToDeviceY(target.bottom);
  const int w = std::max(1, dr - dl), h = std::max(1, db - dt);
  wxImage img;
  if (platform::ToImage(image, img) != 0) return false;
  const wxBitmap bitmap(img.Scale(w, h, wxIMAGE_QUALITY_BILINEAR));
  if (!bitmap.IsOk()) return false;
  double sx = 1, sy = 1;
  m_dc.GetUserScale(&sx, &sy);
  const wxPoint logical = m_dc.GetLogicalOrigin(), device = m_dc.GetDeviceOrigin();
  m_dc.SetUserScale(1, 1);
  m_dc.SetLogicalOrigin(0, 0);
  m_dc.SetDeviceOrigin(0, 0);
  m_dc.DrawBitmap(bitmap, dl, dt, false);
  m_dc.SetUserScale(sx, sy);
  m_dc.SetLogicalOrigin(logical.x, logical.y);
  m_dc.SetDeviceOrigin(device.x, device.y);
  return true;
}

kit::KitSize WxPrintCanvas::MeasureText(const std::string& text) {
  const wxSize s = m_dc.GetTextExtent(wxString::FromUTF8(text));
  return {s.x, s.y};
}

void WxPrintCanvas::DrawNumber(const std::string& text, kit::KitPoint at, const kit::KitRect& clip) {
  {
    wxDCClipper clipper(m_dc, wxRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    m_dc.DrawText(wxString::FromUTF8(text), at.x, at.y);
  }
  // A PostScript DC sets the font inside the clip's saved state and loses it when the clip
  // ends, while believing it still set, and ignores the same font selected again: select
  // another and then it, so the next text sets its font afresh.
  const wxFont font = m_dc.GetFont();
  m_dc.SetFont(font.Scaled(2.0f));
  m_dc.SetFont(font);
}

void WxPrintCanvas::DrawBorder(const kit::KitRect& rect) {
  const wxPen old = m_dc.GetPen();
  const wxBrush oldBrush = m_dc.GetBrush();
  m_dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
  m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
  m_dc.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  m_dc.SetPen(old);
  m_dc.SetBrush(oldBrush);
}

void WxPrintCanvas::DrawPageNumber(const std::string& text, kit::KitPoint at) {
  // The white box is painted first and the text drawn over it with a transparent
  // background: GTK's printer DC paints an opaque text background at the sheet's corner and
  // then draws the text there too, outside the page, so the number never reached paper.
  const wxString number = wxString::FromUTF8(text);
  const wxSize extent = m_dc.GetTextExtent(number);
  const wxPen oldPen = m_dc.GetPen();
  const wxBrush oldBrush = m_dc.GetBrush();
  const int oldMode = m_dc.GetBackgroundMode();
  // A white pen, not a transparent one: GTK's printer DC strokes a transparent pen black.
  m_dc.SetPen(wxPen(*wxWHITE, 1));
  m_dc.SetBrush(*wxWHITE_BRUSH);
  m_dc.DrawRectangle(at.x, at.y, extent.x, extent.y);
  m_dc.SetPen(oldPen);
  m_dc.SetBrush(oldBrush);
  m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  m_dc.SetTextForeground(*wxBLACK);
  m_dc.DrawText(number, at.x, at.y);
  m_dc.SetBackgroundMode(oldMode);
}

// ---- printout ----

KorvalisPrintout::KorvalisPrintout(std::function<CKorvalisDoc*()> document, const PrintJobSettings& settings,
                                   platform::INotifier* notifier, int expectedPages)
    : wxPrintout("Korvalis pattern"),
      m_document(std::move(document)),
      m_settings(settings),
      m_notifier(notifier),
      m_expectedPages(expectedPages) {}

bool KorvalisPrintout::Prepare() {
  if (m_prepared) return m_renderer.PageCount() > 0;
  CKorvalisDoc* doc = m_document ? m_document() : nullptr;
  if (!doc) return false;
  // The job's own DC: the user may have picked another printer, paper or orientation. GTK
  // and PostScript DCs cover the whole sheet, so the printable area is the sheet less the
  // page setup's margins.
  int ppiX = 0, ppiY = 0, sheetW = 0, sheetH = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  GetPageSizePixels(&sheetW, &sheetH);
  const PageOrientation orientation = sheetW > sheetH ? PageOrientation::Landscape : PageOrientation::Portrait;
  const PageGeometry geometry =
      GeometryOnSheet(sheetW, sheetH, ppiX, ppiY, ToPaperSpec(platform::AppPaper()), orientation, &m_origin);
  // Asked before the framework has given the printout its DC: nothing to decide yet.
  if (!GetDC() || !geometry.IsValid()) return false;
  m_prepared = true;
  const bool ok =
      m_renderer.Begin(m_snapshot ? m_snapshot->Inputs() : InputsFromDocument(*doc), m_settings, geometry, m_notifier);
  m_pageCount = m_renderer.PageCount();
  return ok;
}

void KorvalisPrintout::OnPreparePrinting() { Prepare(); }

void KorvalisPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  if (!Prepare() && !m_prepared) {
    // Asked before the job's DC exists: the framework takes the page range from this
    // answer and later only narrows it, so the range must hold whatever the job's own
    // paper needs; the pages themselves stop at HasPage.
    const int expected = std::max(1, m_expectedPages);
    *minPage = 1;
    *maxPage = expected;
    *pageFrom = 1;
    *pageTo = std::max(expected, kOpenEndedPages);
    return;
  }
  const int n = m_renderer.PageCount();
  *minPage = n > 0 ? 1 : 0;
  *maxPage = n;
  *pageFrom = n > 0 ? 1 : 0;
  *pageTo = n;
}

bool KorvalisPrintout::HasPage(int page) { return page >= 1 && page <= m_renderer.PageCount(); }

void KorvalisPrintout::OnBeginPrinting() {
  wxPrintout::OnBeginPrinting();
  if (IsPreview() || !m_run) return;
  const int pages = m_renderer.PageCount();
  // The question before a print of many sheets named the count on the paper known then;
  // the printer, paper or orientation picked in the dialog may need another. The count
  // asked about is the count that prints.
  if (pages != m_expectedPages && NeedsSheetQuestion(pages) && m_notifier) {
    char text[160];
    std::snprintf(text, sizeof text, kManySheetsQuestion, pages);
    if (m_notifier->Message(text, platform::Buttons::OkCancel, platform::Icon::Question) != platform::Answer::Ok) {
      m_run->Cancel();
      return;
    }
  }
  m_run->BeginPages(pages);
  CreatePrintProgressBox(m_owner);
}

bool KorvalisPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc) return false;
  if (m_run && m_run->Cancelled()) return false;
  platform::INotifier& notifier = m_notifier ? *m_notifier : static_cast<platform::INotifier&>(g_nullNotifier);
  try {
    platform::BusyCursor busy(notifier);
    if (!(m_document ? m_document() : nullptr)) throw std::runtime_error("GetDocument() == NULL");
    if (!Prepare()) return true;
    // Logical units are the printer's device pixels (the preview scales them down); the
    // printable area's top-left is logical (0, 0).
    int sheetW = 0, sheetH = 0;
    GetPageSizePixels(&sheetW, &sheetH);
    FitThisSizeToPage(wxSize(sheetW, sheetH));
    platform::AlignPrinterSheet(*dc, sheetW, sheetH);
    platform::AlignPostScriptLandscape(*dc);
    SetLogicalOrigin(m_origin.x, m_origin.y);
    const PageGeometry& g = m_renderer.Geometry();
    wxDCClipper clip(*dc, wxRect(0, 0, g.horzRes, g.vertRes));
    WxPrintCanvas canvas(*dc, g.dpiY / 6);
    m_renderer.RenderPage(page, canvas);
  } catch (const std::exception& e) {
    notifier.Message(std::string(kPrintErrorPrefix) + e.what(), platform::Buttons::Ok, platform::Icon::None);
  }
  const bool more = m_run ? m_run->PageDone(page) : true;
  // Nothing in the box changes from page to page: draw what the window manager has since
  // exposed of it now, as the printing loop gives drawing no turn of its own.
  if (g_printProgressBox) g_printProgressBox->Update();
  return more;
}

void KorvalisPrintout::OnEndPrinting() {
  if (!IsPreview()) DestroyPrintProgressBox();
  // A preview draws its pages again whenever it needs them; only a print ends the job.
  if (!IsPreview()) {
    m_renderer.End();
    m_prepared = false;
  }
}

// ---- actions ----

WxPrintActions::WxPrintActions(std::function<wxWindow*()> owner, std::function<CKorvalisDoc*()> document,
                               IPreviewNotices* preview)
    : m_owner(std::move(owner)), m_document(std::move(document)), m_preview(preview) {}

platform::INotifier& WxPrintActions::Notifier() const {
  CKorvalisDoc* doc = m_document ? m_document() : nullptr;
  return doc ? doc->Notifier() : static_cast<platform::INotifier&>(g_nullNotifier);
}

PaperSpec WxPrintActions::DefaultPaper() const { return ToPaperSpec(platform::AppPaper()); }

namespace {

wxPrintDialogData DialogDataFor(const PreparedPrint& job) {
  wxPrintData& data = platform::AppPrintData();
  data.SetOrientation(job.orientation == PageOrientation::Landscape ? wxLANDSCAPE : wxPORTRAIT);
  // The pages were counted on this paper: the dialog, the preview and the printer start from it.
  platform::NameDefaultPaper(data);
  platform::ApplyPrintToFile(data);
  wxPrintDialogData dialog(data);
  // From and to must be set as well: with them 0 the PostScript printer prints nothing.
  const int n = std::max(1, job.pages);
  dialog.SetMinPage(1);
  dialog.SetMaxPage(n);
  dialog.SetFromPage(1);
  dialog.SetToPage(n);
  dialog.SetAllPages(true);
  dialog.EnableSelection(false);
  return dialog;
}

}  // namespace

void WxPrintActions::RunPrint(const PreparedPrint& job, bool showDialog) {
  CKorvalisDoc* doc = m_document ? m_document() : nullptr;
  if (!doc) return;
  // What prints is the pattern as it stands now; the job's pages read this copy.
  auto snapshot = SnapshotForPrint(*doc, job.settings.colored);
  if (!snapshot) {
    Notifier().Message(kPatternNotPrinted, platform::Buttons::Ok, platform::Icon::None);
    return;
  }
  wxPrintDialogData dialog = DialogDataFor(job);
  wxWindow* owner = m_owner ? m_owner() : nullptr;
  platform::PrintRun run(owner, TitleStem(doc->GetTitle()));
  KorvalisPrintout printout(m_document, job.settings, &Notifier(), job.pages);
  printout.SetSnapshot(std::move(snapshot));
  printout.SetRun(&run, owner);
  const platform::PrintRun::Result result = run.Run(printout, dialog, showDialog);
  m_lastPages = printout.PageCount();
  if (result == platform::PrintRun::Result::Failed) {
    // Nothing (or not every page) reached the printer: it must not pass for a print.
    std::string text = kPatternNotPrinted;
    if (!run.FailureReason().empty()) text += "\n\n" + run.FailureReason();
    Notifier().Message(text, platform::Buttons::Ok, platform::Icon::None);
  }
}

void WxPrintActions::RunPreview(const PreparedPrint& job) {
  CKorvalisDoc* doc = m_document ? m_document() : nullptr;
  auto snapshot = doc ? SnapshotForPrint(*doc, job.settings.colored) : nullptr;
  if (!snapshot) {
    Notifier().Message("The print preview could not be shown.", platform::Buttons::Ok, platform::Icon::None);
    return;
  }
  wxPrintDialogData dialog = DialogDataFor(job);
  ShowPalette(false);
  auto* shown = new KorvalisPrintout(m_document, job.settings, &Notifier(), job.pages);
  // Never printed itself: the frame offers its Print button only for a preview that has a
  // printout to print, and the button runs the print command instead.
  auto* printed = new KorvalisPrintout(m_document, job.settings, &Notifier(), job.pages);
  shown->SetSnapshot(snapshot);
  printed->SetSnapshot(snapshot);
  auto* preview = new PatternPrintPreview(shown, printed, &dialog, [this] { PrintFromPreview(); });
  if (!preview->IsOk()) {
    delete preview;
    ShowPalette(true);
    Notifier().Message("The print preview could not be shown.", platform::Buttons::Ok, platform::Icon::None);
    return;
  }
  auto* frame = new PatternPreviewFrame(preview, m_owner ? m_owner() : nullptr, [this] {
    m_previewFrame = nullptr;
    m_previewObject = nullptr;
    ShowPalette(true);
  });
  m_previewFrame = frame;
  m_previewObject = preview;
  // Application-modal, as the preview replaced the main window's contents: the document
  // cannot change under the pages being shown.
  frame->Initialize();
  frame->ShowOverOwner();
}

void WxPrintActions::PrintFromPreview() {
  // The frame goes first: closing it gives the main window back (its window disabler
  // ends at once; the frame itself is deleted when the program is next idle, so the button
  // that called this is not deleted under it). The print command then runs as if chosen
  // from the menu, once this button's handler has returned.
  if (m_previewFrame) m_previewFrame->Close(true);
  if (m_printCommand) m_printCommand();
}

void WxPrintActions::RunPrintSetup() { platform::RunPageSetup(m_owner ? m_owner() : nullptr); }

// ---- hookup ----

std::unique_ptr<PrintHookup> AttachPrinting(platform::CommandTarget& target, platform::IProfile& profile,
                                            PrintViewState state, std::function<wxWindow*()> owner,
                                            IPreviewNotices* preview, const IPrintSettings* frameSettings,
                                            bool withPrintSetup) {
  auto hookup = std::make_unique<PrintHookup>();
  std::function<wxWindow*()> window = owner;
  hookup->actions = std::make_unique<WxPrintActions>(std::move(owner), state.document, preview);
  hookup->commands = std::make_unique<PrintCommands>(profile, std::move(state), hookup->actions.get(), frameSettings);
  hookup->commands->Register(target);
  if (withPrintSetup) hookup->commands->RegisterPrintSetup(target);
  // The preview's Print is the print command, sent as the menu sends it to the window that
  // owns the view, so the command bridge refuses it when Print is disabled.
  hookup->actions->SetPrintCommand([window] {
    wxWindow* w = window ? window() : nullptr;
    if (!w) return;
    auto* event = new wxCommandEvent(wxEVT_MENU, platform::cmd::ToWxId(platform::cmd::kFilePrint));
    event->SetEventObject(w);
    w->GetEventHandler()->QueueEvent(event);
  });
  return hookup;
}

std::unique_ptr<PrintHookup> AttachPrinting(CKorvalisView& view, platform::IProfile& profile, IPreviewNotices* preview,
                                            const IPrintSettings* frameSettings) {
  CKorvalisView* v = &view;
  PrintViewState state{[v] { return v->GetDocument(); }, [v] { return v->GetShowColors(); },
                       [v] { return v->GetShowNumbers(); }};
  return AttachPrinting(
      view.Commands(), profile, std::move(state), [v] { return wxGetTopLevelParent(v); }, preview, frameSettings,
      false);
}

}  // namespace view
