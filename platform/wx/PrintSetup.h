// The application's printer settings for the run: one wxPrintData (printer, paper,
// orientation) and the page setup's margins, shared by every print, preview and Print
// Setup, so the orientation chosen for the last print is where the next one starts.
//
// With KORVALIS_PRINT_TO_FILE set to a path (the switch WxPrinter also reads), prints go
// to that PostScript file through wx's PostScript printer, without a dialog: this is how
// tests and scripts print.
#pragma once

#include <string>

class wxPageSetupDialogData;
class wxPrintData;
class wxWindow;

namespace platform {

wxPrintData& AppPrintData();
wxPageSetupDialogData& AppPageSetupData();

// The sheet and its unprintable margins in millimetres, portrait sides.
struct PaperMm {
  double width = 215.9;
  double height = 279.4;
  double marginLeft = 6.35;
  double marginTop = 6.35;
  double marginRight = 6.35;
  double marginBottom = 6.35;
};
// The application's paper: the print data's paper (the desktop's default paper when it
// names none) and the page setup's margins (a quarter inch until the user sets others).
PaperMm AppPaper();

// The paper the desktop's print system prints on when a job names none (GTK's default for
// the locale's paper size: A4 in most of the world, Letter in North America).
PaperMm DesktopDefaultPaper();
// Names the desktop's default paper in `data` when it names none, so the dialog, the
// preview and the printer all start from the paper the pages were counted on (GTK's
// preview would otherwise take A4 and its printer the locale's paper).
void NameDefaultPaper(wxPrintData& data);

// The PostScript file prints go to; empty when printing normally.
std::string PrintToFilePath();
// When printing to a file: wx's PostScript printer is made the printer of the run and
// `data` set to write the file. False when the switch is off (nothing changed).
bool ApplyPrintToFile(wxPrintData& data);

// Print Setup: the page setup dialog on the application's settings; on OK the paper,
// orientation and margins become the application's. False when cancelled.
bool RunPageSetup(wxWindow* parent);

}  // namespace platform
