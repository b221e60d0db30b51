// The paper of the user's environment, as the real program takes it at start-up: the program
// is started on its own (not this test process) with LC_PAPER naming a locale made for the
// test and a saved pattern on its command line, and used over the accessibility bus as a
// person would: the pattern sized to 15.6 x 15.6 inches, Print Preview, then File > Print,
// GTK's dialog, its file printer, Print. The preview's sheet count, the paper GTK's dialog offers and the PDF's pages
// agree with the locale's paper: 4 Letter sheets, or 6 A4 sheets; a paper without a name and a locale that is not there
// give A4.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "shell_test_app.h"

namespace fs = std::filesystem;

namespace {

std::string Capture(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A locale of the paper category only, built with localedef into `dir` (read through LOCPATH).
// False when localedef is missing or refuses.
bool MakePaperLocale(const fs::path& dir, const std::string& name, int widthMm, int heightMm) {
  const fs::path source = dir / (name + ".src");
  std::ofstream(source) << "LC_PAPER\nheight " << heightMm << "\nwidth " << widthMm << "\nEND LC_PAPER\n";
  // Only the paper is defined: the missing categories are warned about, not needed.
  const std::string command =
      "localedef -c -i '" + source.string() + "' '" + (dir / name).string() + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());
  return fs::exists(dir / name / "LC_PAPER");
}

struct ProgramRun {
  int status = -1;
  std::string output;   // the program's and the driver's stderr and stdout
  std::string steps;    // the driver's log
  std::string preview;  // the preview window's tree
  std::string dialog;   // GTK print dialog's tree
  fs::path pdf;         // what the file printer wrote, if anything
};

// Starts the program with `environment` (assignments for env(1)) on `pattern` in a session
// bus of its own, and drives it by `script` (see tests/tools/atspi_tree.cpp); the program is
// ended once the driver is done and its PDF is written.
ProgramRun RunProgram(const fs::path& dir, const std::string& environment, const std::string& pattern,
                      const std::string& script) {
  ProgramRun run;
  const fs::path home = dir / "home";
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "Desktop");
  std::ofstream(home / ".config" / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
  std::ofstream(dir / "script") << script;
  const fs::path log = dir / "output.log";
  // The program reads its environment only: LC_ALL would stand over LC_PAPER. The file
  // printer writes the PDF after the dialog closes: the program is ended once it is whole.
  std::ofstream(dir / "run.sh") << "env -u NO_AT_BRIDGE -u LC_ALL HOME='" << home.string() << "' XDG_CONFIG_HOME='"
                                << (home / ".config").string() << "' XDG_DATA_HOME='"
                                << (home / ".local/share").string() << "' " << environment
                                << " '" KORVALIS_PROGRAM "' '" << pattern << "' &\n"
                                << "program=$!\n"
                                // One driver for each line: a driver that has already clicked
                                // was seen not to find the windows opened after it.
                                << "status=0\n"
                                << "while IFS= read -r line; do\n"
                                << "  printf '%s\\n' \"$line\" > step\n"
                                << "  '" KORVALIS_ATSPI_TREE "' --run $program step step.log\n"
                                << "  result=$?; cat step.log >> steps.log\n"
                                << "  if [ $result -ne 0 ]; then status=$result; break; fi\n"
                                << "done < script\n"
                                << "for i in $(seq 300); do pdfinfo '" << (home / "Documents").string()
                                << "'/*.pdf >/dev/null 2>&1 && break; sleep 0.1; done\n"
                                << "kill $program; wait $program\n"
                                << "exit $status\n";
  const std::string command = "cd '" + dir.string() + "' && timeout 240 dbus-run-session -- sh '" +
                              (dir / "run.sh").string() + "' > '" + log.string() + "' 2>&1";
  // With this program's events going on: the program started asks the display's clipboard
  // owner, which may be this program, as its windows open.
  run.status = RunAnsweringEvents(command, 250000);
  run.output = ReadFile(log);
  run.steps = ReadFile(dir / "steps.log") + ReadFile(dir / "step.log.tree");
  run.preview = ReadFile(dir / "preview.txt");
  run.dialog = ReadFile(dir / "dialog.txt");
  for (const auto& entry : fs::directory_iterator(home / "Documents"))
    if (entry.path().extension() == ".pdf") run.pdf = entry.path();
  return run;
}

// Print Preview's count, GTK's dialog, Print on its file printer: one line of verb, window,
// role and name for each step.
std::string PreviewAndPrintScript(const fs::path& dir) {
  const std::string preview = (dir / "preview.txt").string(), dialog = (dir / "dialog.txt").string();
  const std::vector<std::vector<std::string>> steps = {
      // Sized as a person sizes it: 15.6 inches square (the fields have no names; the width
      // comes first, the height is the field not yet changed).
      {"do", "Korvalis", "check box", "^Lock Proportion$"},
      {"type", "Korvalis", "text", "^[0-9.]+$", "15.6"},
      {"type", "Korvalis", "text", "^(?!15\\.6$)[0-9.]+$", "15.6"},
      {"do", "Korvalis", "menu item", "^Print Preview$"},
      {"wait", "^Print Preview$", "label", "^/ [0-9]+$"},
      {"dump", "^Print Preview$", "", preview},
      {"do", "^Print Preview$", "push button", "^Close$"},
      {"do", "Korvalis", "menu item", "^Print\\.\\.\\.$"},
      {"wait", "^Print$", "table cell", "^Print to File$"},
      {"dump", "^Print$", "", dialog},
      // The first print of a run names no printer: the file printer is picked in the list.
      {"focus", "^Print$", "table cell", "^Print to File$"},
      {"do", "^Print$", "push button", "^_?Print$"},
  };
  std::string script;
  for (const auto& step : steps) {
    for (std::size_t i = 0; i < step.size(); ++i) script += (i ? "\t" : "") + step[i];
    script += "\n";
  }
  return script;
}

int PreviewCount(const std::string& tree) {
  std::smatch m;
  const std::regex count(R"(label\|/ ([0-9]+)\|)");
  return std::regex_search(tree, m, count) ? std::stoi(m[1]) : -1;
}

// Page count and the first page's size in points, from pdfinfo.
struct PdfInfo {
  int pages = -1;
  double w = 0, h = 0;
};

PdfInfo ReadPdfInfo(const fs::path& pdf) {
  PdfInfo info;
  const std::string text = Capture("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  std::smatch m;
  if (std::regex_search(text, m, std::regex(R"(Pages:\s+([0-9]+))"))) info.pages = std::stoi(m[1]);
  if (std::regex_search(text, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+))"))) {
    info.w = std::stod(m[1]);
    info.h = std::stod(m[2]);
  }
  return info;
}

class DesktopPaper : public testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::path(ShellTestApp::Root()) /
            ("paper-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "locales");
    m_pattern = (m_dir / "square.kvp").string();
    // Saved at 4 x 2 inches; sized in the program to 15.6 inches square: 2 x 2 Letter
    // sheets either way up, 3 x 2 (or 2 x 3) A4 sheets.
    WritePatternFile(m_pattern);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path m_dir;
  std::string m_pattern;
};

TEST_F(DesktopPaper, TheProgramCountsPreviewsAndPrintsOnTheLocalesPaper) {
  const fs::path locales = m_dir / "locales";
  ASSERT_TRUE(MakePaperLocale(locales, "letterpaper", 216, 279)) << "no Letter locale could be made";
  ASSERT_TRUE(MakePaperLocale(locales, "a4paper", 210, 297)) << "no A4 locale could be made";
  // A paper GTK has no name for: it goes by the locale's name (no country here), as for a
  // locale that is not installed, and offers A4.
  ASSERT_TRUE(MakePaperLocale(locales, "oddpaper", 100, 150)) << "no locale could be made";
  struct Case {
    const char* locale;
    int sheets;
    double sheetW, sheetH;  // points, upright
    const char* paperName;  // as GTK's dialog names it
  } cases[] = {
      {"letterpaper", 4, 612, 792, "US Letter"},
      {"a4paper", 6, 595, 842, "A4"},
      {"oddpaper", 6, 595, 842, "A4"},
      {"xx_NOWHERE.UTF-8", 6, 595, 842, "A4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const fs::path dir = m_dir / c.locale;
    fs::create_directories(dir);
    const ProgramRun run = RunProgram(dir, "LOCPATH='" + locales.string() + "' LC_PAPER=" + c.locale, m_pattern,
                                      PreviewAndPrintScript(dir));
    ASSERT_EQ(run.status, 0) << run.steps << "\n" << run.output;
    EXPECT_EQ(PreviewCount(run.preview), c.sheets) << run.preview;
    EXPECT_NE(run.dialog.find(std::string("|selected=") + c.paperName + "\n"), std::string::npos) << run.dialog;
    ASSERT_FALSE(run.pdf.empty()) << "no PDF written\n" << run.output;
    const PdfInfo pdf = ReadPdfInfo(run.pdf);
    EXPECT_EQ(pdf.pages, c.sheets);
    // Upright or turned, as the program chose: the sheet is the locale's.
    const double shortSide = std::min(pdf.w, pdf.h), longSide = std::max(pdf.w, pdf.h);
    EXPECT_NEAR(shortSide, c.sheetW, 1.0);
    EXPECT_NEAR(longSide, c.sheetH, 1.0);
  }
}

}  // namespace
