// The native GTK print path once, as a person prints: File > Print on an open pattern, the
// GTK print dialog, its "Print to File" printer, Print. The dialog is answered from a timer
// running inside its own loop; the PDF it writes is counted with Ghostscript.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/gtk/print.h>
#include <wx/timer.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app_test_support.h"
#include "gtk_print_dialog.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/wx/PrintSetup.h"
#include "shell/AppCommands.h"
#include "shell_test_app.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

namespace {

int PdfPageCount(const std::string& pdf) {
  const std::string command = "timeout 60 gs -q -dNODISPLAY -dNOSAFER -dNOPAUSE -dBATCH -c \"(" + pdf +
                              ") (r) file runpdfbegin pdfpagecount = quit\" 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 64> buf{};
  if (!pipe || !fgets(buf.data(), buf.size(), pipe.get())) return -1;
  return std::atoi(buf.data());
}

}  // namespace

// Run by the test below in a program of its own: a print to a file by an earlier test swaps
// the desktop's print system for wx's PostScript one for the rest of the program.
TEST(NativePrintOwnRun, DISABLED_PrintsAPatternThroughTheGtkDialogToAPdf) {
  const std::string pattern = ShellTestApp::Patterns() + "/wide.kvp";
  WritePatternFile(pattern);
  ASSERT_TRUE(ShellTestApp::Get().Commands().OpenDocumentFile(pattern));
  // 40 inches wide on Letter: more than one sheet.
  Doc().m_width = 40.0f;
  Doc().m_height = 20.0f;

  const std::string pdf = ShellTestApp::Root() + "/printed.pdf";
  platform::AppPrintData().SetPaperId(wxPAPER_LETTER);
  printtest::PrintToFileAsPdf(pdf);

  printtest::DialogAnswerer answerer;
  answerer.Start(20);
  SendMenuCommand(cmd::kFilePrint);
  answerer.Stop();
  ASSERT_TRUE(answerer.pressed) << "the GTK print dialog never offered its file printer";
  PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10000);
  ASSERT_TRUE(fs::exists(pdf)) << "printer " << answerer.printer;
  EXPECT_GT(PdfPageCount(pdf), 1);
}

TEST(NativePrint, PrintsAPatternThroughTheGtkDialogToAPdf) {
  ExpectPassesInOwnRun("NativePrintOwnRun.DISABLED_PrintsAPatternThroughTheGtkDialogToAPdf");
}
