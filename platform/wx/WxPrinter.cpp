#include "platform/wx/WxPrinter.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>

#include "platform/TextLayout.h"
#include "platform/wx/PrintRun.h"
#include "platform/wx/PrintSetup.h"
#include "platform/wx/PrintSheet.h"

namespace platform {

const char* PrintFaceFor(const std::string& face) {
  // Metric-compatible stand-ins, so text measures as the printouts were laid out for.
  if (face == "Arial") return "Liberation Sans";
  if (face == "Times New Roman") return "Liberation Serif";
  return face.c_str();
}

WxPrinterDevice::WxPrinterDevice(wxDC& dc) : m_dc(&dc) {}
WxPrinterDevice::~WxPrinterDevice() = default;

int WxPrinterDevice::HorzRes() const { return m_dc->GetSize().x; }
int WxPrinterDevice::VertRes() const { return m_dc->GetSize().y; }
int WxPrinterDevice::LogPixelsX() const { return std::max(1, m_dc->GetPPI().x); }
int WxPrinterDevice::LogPixelsY() const { return std::max(1, m_dc->GetPPI().y); }

void WxPrinterDevice::SelectFont(const PrintFont& font) {
  // A negative height is the em in device pixels; a positive one the whole cell, about 1.15
  // ems for these faces. wx sizes printer fonts in points.
  const double em = font.height < 0 ? -font.height : font.height / 1.15;
  const double points = std::max(1.0, em * 72.0 / LogPixelsY());
  auto apply = [&](double pt) {
    wxFontInfo info(pt);
    info.FaceName(PrintFaceFor(font.face)).Family(wxFONTFAMILY_SWISS);
    if (font.weight >= 700) info.Bold();
    m_dc->SetFont(wxFont(info));
  };
  apply(points);
  // Printer DCs differ in how they scale point sizes to device pixels (a PostScript DC keeps
  // its own resolution); measure once and correct, so the text has the height asked for.
  const double cell = em * 1.15;
  const double measured = m_dc->GetCharHeight();
  if (measured > 0 && (measured < cell * 0.9 || measured > cell * 1.1)) apply(std::max(1.0, points * cell / measured));
  m_dc->SetTextForeground(*wxBLACK);
}

int WxPrinterDevice::DrawText(const std::string& text, PrintRect& rect, unsigned flags) {
  const int lineHeight = std::max(1, static_cast<int>(m_dc->GetCharHeight()));
  // Tab stops every eight average character widths, as the classic DrawText puts them.
  const int tab = (flags & kTextExpandTabs) ? 8 * std::max(1, static_cast<int>(m_dc->GetCharWidth())) : 0;
  const int wrap = (flags & kTextWordBreak) ? rect.right - rect.left : 0;
  const auto lines = LayoutText(text, wrap, tab,
                                [this](const std::string& s) { return m_dc->GetTextExtent(wxString::FromUTF8(s)).x; });
  const int height = static_cast<int>(lines.size()) * lineHeight;
  if (flags & kTextCalcRect) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    rect.bottom = rect.top + height;
    if (rect.left + widest > rect.right) rect.right = rect.left + widest;
    return height;
  }
  int y = rect.top;
  for (const auto& line : lines) {
    for (const auto& seg : line.segments)
      if (!seg.text.empty()) m_dc->DrawText(wxString::FromUTF8(seg.text), rect.left + seg.x, y);
    y += lineHeight;
  }
  return height;
}

void WxPrinterDevice::FrameRect(const PrintRect& rect) {
  m_dc->SetPen(wxPen(*wxBLACK, 1));
  m_dc->SetBrush(*wxTRANSPARENT_BRUSH);
  m_dc->DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

namespace {

// A document of a few pages, each drawn by the caller on the printer's device.
class PagesPrintout final : public wxPrintout {
public:
  PagesPrintout(const std::string& title, int pages, const std::function<void(IPrinterDevice&, int)>& drawPage,
                PrintRun& run)
      : wxPrintout(wxString::FromUTF8(title)), m_pages(pages), m_drawPage(drawPage), m_run(run) {}

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override {
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = m_pages;
  }
  bool HasPage(int page) override { return page >= 1 && page <= m_pages; }
  void OnBeginPrinting() override {
    wxPrintout::OnBeginPrinting();
    if (!IsPreview()) m_run.BeginPages(m_pages);
  }
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (!dc || !dc->IsOk() || m_run.Cancelled()) return false;
    // Logical units are the printer's device pixels, as the page is laid out in them, with
    // (0, 0) at the sheet's corner: a page laid out on the sheet's width must not move with
    // the printer's placement of a turned sheet.
    int sheetW = 0, sheetH = 0;
    GetPageSizePixels(&sheetW, &sheetH);
    AlignPrinterSheet(*dc, sheetW, sheetH);
    AlignPostScriptLandscape(*dc);
    WxPrinterDevice device(*dc);
    m_drawPage(device, page);
    return m_run.PageDone(page);
  }

private:
  int m_pages;
  const std::function<void(IPrinterDevice&, int)>& m_drawPage;
  PrintRun& m_run;
};

}  // namespace

WxPrintService::WxPrintService(std::function<wxWindow*()> mainWindow) : m_mainWindow(std::move(mainWindow)) {}

PrintOutcome WxPrintService::PrintDocument(const std::string& documentName, int pages,
                                           const std::function<void(IPrinterDevice&, int)>& drawPage) {
  wxPrintData& data = AppPrintData();
  ApplyPrintToFile(data);
  wxPrintDialogData dialogData(data);
  // From and to must be set as well: with them 0 the PostScript printer prints nothing.
  const int n = std::max(1, pages);
  dialogData.SetMinPage(1);
  dialogData.SetMaxPage(n);
  dialogData.SetFromPage(1);
  dialogData.SetToPage(n);
  dialogData.SetAllPages(true);
  dialogData.EnableSelection(false);
  dialogData.EnablePageNumbers(false);

  PrintRun run(m_mainWindow ? m_mainWindow() : nullptr, documentName);
  PagesPrintout printout(documentName, n, drawPage, run);
  PrintOutcome outcome;
  switch (run.Run(printout, dialogData, true)) {
    case PrintRun::Result::Printed: outcome.kind = PrintOutcome::Kind::Printed; break;
    case PrintRun::Result::Cancelled: outcome.kind = PrintOutcome::Kind::Cancelled; break;
    case PrintRun::Result::Failed:
      // The dialog's own failures are not told apart from the printer's here: the desktop's
      // print dialog reports none of its own, so any failure means nothing was printed.
      outcome.kind = PrintOutcome::Kind::NotPrinted;
      outcome.reason = run.FailureReason();
      break;
  }
  return outcome;
}

}  // namespace platform
