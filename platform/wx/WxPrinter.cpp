#include "platform/wx/WxPrinter.h"

#include <wx/dc.h>
#include <wx/dcps.h>
#include <wx/font.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cstdlib>

#include "platform/TextLayout.h"

namespace platform {

const char* PrintFaceFor(const std::string& face) {
  // Metric-compatible stand-ins, so text measures as the printouts were laid out for.
  if (face == "Arial") return "Liberation Sans";
  if (face == "Times New Roman") return "Liberation Serif";
  return face.c_str();
}

WxPrinterDevice::WxPrinterDevice(std::unique_ptr<wxDC> dc) : m_dc(std::move(dc)) {}
WxPrinterDevice::~WxPrinterDevice() = default;

bool WxPrinterDevice::StartDoc(const std::string& documentName) { return m_dc->StartDoc(wxString::FromUTF8(documentName)); }
bool WxPrinterDevice::StartPage() {
  m_dc->StartPage();
  return true;
}
bool WxPrinterDevice::EndPage() {
  m_dc->EndPage();
  return true;
}
bool WxPrinterDevice::EndDoc() {
  m_dc->EndDoc();
  return true;
}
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
  const auto lines = LayoutText(text, wrap, tab, [this](const std::string& s) {
    return m_dc->GetTextExtent(wxString::FromUTF8(s)).x;
  });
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

WxPrintService::WxPrintService(std::function<wxWindow*()> mainWindow) : m_mainWindow(std::move(mainWindow)) {}

std::unique_ptr<IPrinterDevice> WxPrintService::ChoosePrinter(PrintDialogOutcome& outcome) {
  if (const char* file = std::getenv(kPrintToFileVariable); file && *file) {
    wxPrintData data;
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(wxString::FromUTF8(file));
    data.SetPaperId(wxPAPER_LETTER);
    auto dc = std::make_unique<wxPostScriptDC>(data);
    if (!dc->IsOk()) {
      outcome = {PrintDialogOutcome::Kind::Failed, 1};
      return nullptr;
    }
    outcome = {PrintDialogOutcome::Kind::Ok, 0};
    return std::make_unique<WxPrinterDevice>(std::move(dc));
  }
  wxPrintDialogData dialogData;
  dialogData.EnableSelection(false);
  dialogData.SetAllPages(true);
  wxPrintDialog dialog(m_mainWindow ? m_mainWindow() : nullptr, &dialogData);
  if (dialog.ShowModal() != wxID_OK) {
    const bool failed = wxPrinter::GetLastError() == wxPRINTER_ERROR;
    outcome = {failed ? PrintDialogOutcome::Kind::Failed : PrintDialogOutcome::Kind::Cancelled, failed ? 1u : 0u};
    return nullptr;
  }
  wxDC* dc = dialog.GetPrintDC();
  if (!dc || !dc->IsOk()) {
    delete dc;
    outcome = {PrintDialogOutcome::Kind::Failed, 1};
    return nullptr;
  }
  outcome = {PrintDialogOutcome::Kind::Ok, 0};
  return std::make_unique<WxPrinterDevice>(std::unique_ptr<wxDC>(dc));
}

}  // namespace platform
