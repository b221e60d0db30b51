// The real program, started as a person starts it, on a display and session bus of its own with
// the accessibility bridge loaded (as on a desktop) and driven from outside over AT-SPI with the
// mouse and keyboard (tools/atspi_drive).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell_test_app.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `s` as one word for sh.
std::string Quoted(const std::string& s) {
  std::string q(1, '\'');
  for (char c : s) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

struct SessionRun {
  int status = -1;     // the shell script's exit status
  std::string output;  // everything the session wrote
};

// Runs `script` (sh) in a folder of its own under a new X server and session bus; the folder
// is the program's home and working folder. The script finds the program in $KORVALIS and the
// driver in $DRIVE.
SessionRun InSession(const fs::path& folder, const std::string& script) {
  fs::create_directories(folder / ".config");
  const fs::path log = folder / "session.log";
  const std::string home = folder.string();
  const std::string env =
      "cd " + Quoted(home) + " && HOME=" + Quoted(home) + " XDG_CONFIG_HOME=" + Quoted(home + "/.config") +
      " XDG_DATA_HOME=" + Quoted(home + "/.local/share") + " XDG_CACHE_HOME=" + Quoted(home + "/.cache") +
      " GSETTINGS_BACKEND=memory LANG=C.UTF-8" + " KORVALIS=" + Quoted(KORVALIS_PROGRAM) +
      " DRIVE=" + Quoted(KORVALIS_ATSPI_DRIVE) + " env -u NO_AT_BRIDGE sh -c " + Quoted(script);
  const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- sh -c " + Quoted(env) +
                              " > " + Quoted(log.string()) + " 2>&1";
  SessionRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.output = ReadFile(log);
  return run;
}

// The lines GTK and GLib write when a window's widgets are misused or given less room than
// they need.
std::vector<std::string> WarningLines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const char* kind : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-CRITICAL", "GLib-GObject-CRITICAL",
                             "GLib-GObject-WARNING", "Atk-CRITICAL"})
      if (line.find(kind) != std::string::npos) found.push_back(line);
  }
  return found;
}

fs::path Folder(const std::string& name) {
  const fs::path folder = fs::path(ShellTestApp::Root()) / "real-program" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A pattern named on the command line that cannot be opened: the document's message, then
// the program ends with a failure status and no main window was ever shown.
TEST(RealProgram, APatternOnTheCommandLineThatCannotBeOpenedEndsTheProgram) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no such file
  };
  const Case cases[] = {{"not-a-pattern.kvp", "this is no pattern file\n"}, {"missing.kvp", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = Folder(std::string("bad-") + c.name);
    const fs::path file = folder / c.name;
    if (c.contents) std::ofstream(file) << c.contents;
    const std::string before = c.contents ? ReadFile(file) : "";
    const SessionRun run = InSession(
        folder, "\"$KORVALIS\" " + Quoted(file.string()) +
                    " & program=$!; "
                    "\"$DRIVE\" $program \"wait:alert|*>label|This doesn't seem to be a Korvalis pattern file.\" "
                    "\"gone:frame|Korvalis*\" \"press:alert|*>push button|OK\"; driven=$?; "
                    "wait $program; status=$?; echo \"driven=$driven status=$status\"");
    EXPECT_NE(run.output.find("driven=0 "), std::string::npos) << run.output;
    // Ended by itself, with the failure status (not by a signal, not 0).
    const std::size_t at = run.output.find(" status=");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(std::atoi(run.output.c_str() + at + 8), EXIT_FAILURE) << run.output;
    EXPECT_TRUE(WarningLines(run.output).empty()) << run.output;
    // The file is as it was.
    EXPECT_EQ(fs::exists(file), c.contents != nullptr);
    if (c.contents) {
      EXPECT_EQ(ReadFile(file), before);
    }
  }
}

// Under a window manager, with the accessibility bridge loaded: start-up, the steps, the
// preview, GTK's print dialog and printing write no GTK warning. The window manager matters:
// it tells a new window the size the window was made at before its real size, and the main
// window was once made at 2 x 1 pixels.
TEST(RealProgram, StartStepsPreviewAndPrintingWriteNoGtkWarning) {
  ASSERT_EQ(std::system("command -v openbox > /dev/null"), 0)
      << "openbox is missing: scripts/install-deps.sh installs it";
  const fs::path folder = Folder("warnings");
  const fs::path picture = folder / "drawing.png";
  wxImage image(1500, 1000);
  image.SetRGB(wxRect(0, 0, 1500, 1000), 255, 255, 255);
  for (const wxRect& line : {wxRect(100, 100, 1300, 8), wxRect(100, 892, 1300, 8), wxRect(100, 100, 8, 800),
                             wxRect(1392, 100, 8, 800), wxRect(700, 100, 8, 800)})
    image.SetRGB(line, 0, 0, 0);
  ASSERT_TRUE(image.SaveFile(picture.string(), wxBITMAP_TYPE_PNG));

  const std::vector<std::string> steps = {
      "wait:frame|Korvalis - New",
      // Step 1: Open File, GTK's file chooser, the picture's path typed in.
      "press:push button|Open File", "pause:1500", "type:" + picture.string(), "pause:500", "key:0xff0d",
      // Steps 2 to 5.
      "wait:label|Step 2:*", "press:push button|Next", "wait:label|Step 3:*", "press:push button|Next",
      "wait:label|Step 4:*", "press:push button|Next", "wait:page tab|All",
      // The preview, opened and closed.
      "press:tool bar|>push button|Print Preview", "wait:frame|Print Preview", "pause:1500",
      "press:frame|Print Preview>push button|Close", "gone:frame|Print Preview",
      // GTK's print dialog, its Print to File printer, and the print.
      "press:tool bar|>push button|Print", "wait:dialog|Print", "press:dialog|Print>table cell|Print to File",
      "pause:1000", "press:dialog|Print>push button|Print", "gone:dialog|Print"};
  std::string drive = "\"$DRIVE\" $program";
  for (const std::string& step : steps) {
    drive.push_back(' ');
    drive.append(Quoted(step));
  }
  const SessionRun run = InSession(folder,
                                   "openbox > /dev/null 2>&1 & wm=$!; sleep 1; "
                                   // Start-up's layout races the window manager's word of the window's
                                   // size: a few bare starts first.
                                   "for i in 1 2 3 4; do \"$KORVALIS\" 2>> korvalis.err & program=$!; "
                                   "\"$DRIVE\" $program 'wait:frame|Korvalis - New' pause:1000 > /dev/null; "
                                   "kill $program; wait $program; done; "
                                   "\"$KORVALIS\" 2>> korvalis.err & program=$!; " +
                                       drive +
                                       "; driven=$?; "
                                       // The printout is written once the job ends.
                                       "for i in $(seq 60); do [ -s output.pdf ] && break; sleep 0.5; done; sleep 2; "
                                       "kill $program; wait $program; kill $wm; exit $driven");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string programErrors = ReadFile(folder / "korvalis.err");
  const std::vector<std::string> warnings = WarningLines(programErrors);
  EXPECT_TRUE(warnings.empty()) << programErrors;
  // The print went through to the file GTK's dialog proposed (in the working folder).
  const std::string pdf = ReadFile(folder / "output.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << "no printout";
  EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
}

}  // namespace
