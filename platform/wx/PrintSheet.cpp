#include "platform/wx/PrintSheet.h"

#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>
#include <wx/generic/dcpsg.h>
#include <wx/paper.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

void AlignPrinterSheet(wxDC& dc, int sheetW, int sheetH) {
  // Only the desktop's printer draws through cairo on the whole sheet; a preview's DC has
  // a cairo context too, but its own scaling, and must stay as it is.
  if (!dynamic_cast<wxPrinterDC*>(&dc) || sheetW <= 0 || sheetH <= 0) return;
  auto* cr = static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
  if (!cr) return;
  // The sheet's corners in the surface's space: the sheet must start at its origin.
  double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
  const double xs[] = {0.0, static_cast<double>(sheetW)};
  const double ys[] = {0.0, static_cast<double>(sheetH)};
  for (double x0 : xs) {
    for (double y0 : ys) {
      double x = x0, y = y0;
      cairo_user_to_device(cr, &x, &y);
      minX = std::min(minX, x);
      minY = std::min(minY, y);
    }
  }
  double dx = minX, dy = minY;
  cairo_device_to_user_distance(cr, &dx, &dy);
  if (std::fabs(dx) < 0.01 && std::fabs(dy) < 0.01) return;
  cairo_translate(cr, -dx, -dy);
}

void AlignPostScriptLandscape(wxDC& dc) {
  auto* ps = dynamic_cast<wxPostScriptDCImpl*>(dc.GetImpl());
  if (!ps || ps->GetPrintData().GetOrientation() != wxLANDSCAPE) return;
  // The DC draws the turned page in points with y upwards, 0 to the sheet's short side;
  // turned a quarter, that span lies below the sheet. Moving it up by the short side puts
  // the page on the sheet, its top along the sheet's left edge. The short side is the one
  // the DC itself flips its y axis by: the paper's width in whole points.
  const wxPrintData& data = ps->GetPrintData();
  int shortSide = 0;
  if (const wxPrintPaperType* paper =
          wxThePrintPaperDatabase ? wxThePrintPaperDatabase->FindPaperType(data.GetPaperId()) : nullptr)
    shortSide = std::min(paper->GetSizeDeviceUnits().x, paper->GetSizeDeviceUnits().y);
  else if (data.GetPaperSize().x > 0 && data.GetPaperSize().y > 0)
    shortSide = static_cast<int>(std::min(data.GetPaperSize().x, data.GetPaperSize().y) * 72 / 25.4);
  if (shortSide <= 0) return;
  ps->PsPrint(wxString::Format("0 %d translate\n", -shortSide));
}

}  // namespace platform
