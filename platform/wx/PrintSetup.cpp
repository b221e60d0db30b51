/*
 * Keeps the run's printer settings in function-local statics and derives the application's paper
 * from them. AppPaper takes the sheet from the print data's paper id through wx's paper database,
 * else from its explicit size, else from GTK's default, and uses the margins only once Print Setup
 * has stored them. RunPageSetup hands the print data to the dialog and on OK writes the print data
 * and margins back. ApplyPrintToFile switches the print factory once and points the data at the
 * file.
 */
#include "platform/wx/PrintSetup.h"

#include <wx/cmndata.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <gtk/gtk.h>

#include <cstdlib>

namespace platform {
namespace {

// Margins the user set in Print Setup, once set; a quarter inch all round before that.
bool g_marginsSet = false;
double g_margins[4] = {6.35, 6.35, 6.35, 6.35};  // left, top, right, bottom

// Set once the print factory has been replaced, so later prints install no second one.
bool g_postScriptInstalled = false;

}  // namespace

wxPrintData& AppPrintData() {
  static wxPrintData data;
  return data;
}

wxPageSetupDialogData& AppPageSetupData() {
  static wxPageSetupDialogData data;
  return data;
}

PaperMm DesktopDefaultPaper() {
  PaperMm p;
  // Asked each time: GTK reads the locale's paper size when asked, as its dialog does.
  GtkPaperSize* size = gtk_paper_size_new(gtk_paper_size_get_default());
  if (size) {
    const double w = gtk_paper_size_get_width(size, GTK_UNIT_MM), h = gtk_paper_size_get_height(size, GTK_UNIT_MM);
    if (w > 0 && h > 0) {
      p.width = w;
      p.height = h;
    }
    gtk_paper_size_free(size);
  }
  return p;
}

namespace {

bool PaperNamed(const wxPrintData& data) {
  return data.GetPaperId() != wxPAPER_NONE || (data.GetPaperSize().x > 0 && data.GetPaperSize().y > 0);
}

}  // namespace

void NameDefaultPaper(wxPrintData& data) {
  if (PaperNamed(data)) return;
  const PaperMm paper = DesktopDefaultPaper();
  // The paper database matches sizes in tenths of a millimetre, rounded: A4 at 210 x 297 mm
  // becomes 2100 x 2970.
  const wxSize tenths(static_cast<int>(paper.width * 10 + 0.5), static_cast<int>(paper.height * 10 + 0.5));
  const wxPaperSize id = wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(tenths) : wxPAPER_NONE;
  // A size the database does not know is stored in whole millimetres, the unit AppPaper reads back
  // from GetPaperSize.
  if (id != wxPAPER_NONE)
    data.SetPaperId(id);
  else
    data.SetPaperSize(wxSize(static_cast<int>(paper.width + 0.5), static_cast<int>(paper.height + 0.5)));
}

PaperMm AppPaper() {
  PaperMm p = DesktopDefaultPaper();
  const wxPrintData& data = AppPrintData();
  wxPaperSize id = data.GetPaperId();
  // A known paper id comes first; an explicit size is used only when the id names no usable type.
  const wxPrintPaperType* type = wxThePrintPaperDatabase ? wxThePrintPaperDatabase->FindPaperType(id) : nullptr;
  if (type && type->GetWidth() > 0 && type->GetHeight() > 0) {
    p.width = type->GetWidth() / 10.0;  // tenths of a millimetre
    p.height = type->GetHeight() / 10.0;
  } else if (data.GetPaperSize().x > 0 && data.GetPaperSize().y > 0) {
    p.width = data.GetPaperSize().x;
    p.height = data.GetPaperSize().y;
  }
  if (g_marginsSet) {
    p.marginLeft = g_margins[0];
    p.marginTop = g_margins[1];
    p.marginRight = g_margins[2];
    p.marginBottom = g_margins[3];
  }
  return p;
}

std::string PrintToFilePath() {
  const char* file = std::getenv("KORVALIS_PRINT_TO_FILE");
  return file ? std::string(file) : std::string();
}

bool ApplyPrintToFile(wxPrintData& data) {
  const std::string path = PrintToFilePath();
  if (path.empty()) return false;
  if (!g_postScriptInstalled) {
    // The desktop's own print system cannot print to a file without its dialog; wx's
    // PostScript printer can.
    wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    g_postScriptInstalled = true;
  }
  data.SetPrintMode(wxPRINT_MODE_FILE);
  data.SetFilename(wxString::FromUTF8(path));
  NameDefaultPaper(data);
  return true;
}

bool RunPageSetup(wxWindow* parent) {
  wxPageSetupDialogData& setup = AppPageSetupData();
  setup.SetPrintData(AppPrintData());
  if (!g_marginsSet) {
    // The dialog keeps margins in whole millimetres, so the quarter-inch default of 6.35 mm goes
    // in as 6.
    setup.SetMarginTopLeft(wxPoint(6, 6));
    setup.SetMarginBottomRight(wxPoint(6, 6));
  }
  wxPageSetupDialog dialog(parent, &setup);
  // On Cancel the print data and the margins stay as they were.
  if (dialog.ShowModal() != wxID_OK) return false;
  setup = dialog.GetPageSetupDialogData();
  AppPrintData() = setup.GetPrintData();
  const wxPoint tl = setup.GetMarginTopLeft(), br = setup.GetMarginBottomRight();
  g_margins[0] = tl.x;
  g_margins[1] = tl.y;
  g_margins[2] = br.x;
  g_margins[3] = br.y;
  // From now on AppPaper uses these margins, and the dialog opens on them instead of the default.
  g_marginsSet = true;
  return true;
}

}  // namespace platform
