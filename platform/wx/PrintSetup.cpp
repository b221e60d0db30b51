#include "platform/wx/PrintSetup.h"

#include <wx/cmndata.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <cstdlib>

namespace platform {
namespace {

// Margins the user set in Print Setup, once set; a quarter inch all round before that.
bool g_marginsSet = false;
double g_margins[4] = {6.35, 6.35, 6.35, 6.35};  // left, top, right, bottom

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

PaperMm AppPaper() {
  PaperMm p;
  const wxPrintData& data = AppPrintData();
  wxPaperSize id = data.GetPaperId();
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
  if (data.GetPaperId() == wxPAPER_NONE) data.SetPaperId(wxPAPER_LETTER);
  return true;
}

bool RunPageSetup(wxWindow* parent) {
  wxPageSetupDialogData& setup = AppPageSetupData();
  setup.SetPrintData(AppPrintData());
  if (!g_marginsSet) {
    setup.SetMarginTopLeft(wxPoint(6, 6));
    setup.SetMarginBottomRight(wxPoint(6, 6));
  }
  wxPageSetupDialog dialog(parent, &setup);
  if (dialog.ShowModal() != wxID_OK) return false;
  setup = dialog.GetPageSetupDialogData();
  AppPrintData() = setup.GetPrintData();
  const wxPoint tl = setup.GetMarginTopLeft(), br = setup.GetMarginBottomRight();
  g_margins[0] = tl.x;
  g_margins[1] = tl.y;
  g_margins[2] = br.x;
  g_margins[3] = br.y;
  g_marginsSet = true;
  return true;
}

}  // namespace platform
