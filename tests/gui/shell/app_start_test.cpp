// Start-up as a person meets it: the real application object, its folders, settings and
// main window, in a sealed home.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_test_support.h"
#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "shell/AppCommands.h"
#include "shell/MenuTable.h"
#include "shell/wx/MainFrame.h"
#include "shell_test_app.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

TEST(AppStart, OpensTheMainWindowOnANewPattern) {
  wxYield();
  CMainFrame* frame = ShellTestApp::Get().GetMainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle(), "Korvalis - New");
  EXPECT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_FALSE(Doc().IsModified());
  // The program folder is the build's (the override), with its final slash.
  EXPECT_EQ(g_programFolder, KORVALIS_BINARY_DIR "/bin/");
  EXPECT_TRUE(g_firstSave);
}

TEST(AppStart, MakesThePatternsFolderAndOnlyLinksThatLeadSomewhere) {
  const fs::path patterns = ShellTestApp::Patterns();
  ASSERT_TRUE(fs::is_directory(patterns));
  // The program folder exists: its link is made. No sample patterns ship with a build tree:
  // no dangling link for them.
  EXPECT_TRUE(fs::is_symlink(patterns / "Old Korvalis Patterns"));
  EXPECT_EQ(fs::read_symlink(patterns / "Old Korvalis Patterns"), fs::path(KORVALIS_BINARY_DIR "/bin"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(patterns / "Sample Korvalis Patterns")));
  // Nothing was written into the real home.
  EXPECT_EQ(std::string(std::getenv("HOME")), ShellTestApp::Home());
}

// Under a file-size limit (ulimit -f) smaller than the pattern, Save fails with its message
// and the program goes on; without start-up's preparation the limit's signal would end it in
// the middle of the write. The save runs in a child of the started program, which holds the
// limit.
TEST(AppStart, AFileSizeLimitMakesSaveFailNotEndTheProgram) {
  const std::string rose = ShellTestApp::Patterns() + "/limited.kvp";
  WritePatternFile(rose);
  ShellTestApp::Get().Commands().OpenFromCommandLine(rose);
  ASSERT_EQ(Doc().m_step, kStepSizeColor);
  ASSERT_EQ(Doc().GetPathName(), rose);
  auto contents = [&rose] {
    std::ifstream in(rose, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string old = contents();
  ASSERT_GT(old.size(), 64u);
  Doc().SetModifiedFlag(true);

  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_DUMPABLE, 0);  // should it be killed after all, no core file
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = Doc().DoFileSave();
    const auto texts = ShellTestApp::Get().notifier->Texts();
    const bool said = !texts.empty() && texts.back().rfind("I couldn't save your pattern as\n" + rose, 0) == 0;
    ::_exit(saved ? 11 : said ? 10 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10);  // refused, with the message a full disk gives
  EXPECT_EQ(contents(), old);
  for (const auto& e : fs::directory_iterator(ShellTestApp::Patterns()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  // The next test meets a new pattern again.
  Doc().SetModifiedFlag(false);
  SendMenuCommand(cmd::kFileNew);
  EXPECT_EQ(Doc().m_step, kStepWelcome);
}

TEST(AppStart, MenusToolbarAndStatusBarComeFromTheTables) {
  CMainFrame& frame = Frame();
  wxMenuBar* bar = frame.GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  const char* titles[] = {"&File", "&Edit", "&View", "&Patterns", "&Help"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

  for (const shell::MenuItem& item : shell::MenuItems()) {
    if (item.kind == shell::ItemKind::Separator) continue;
    wxMenuItem* found = bar->FindItem(cmd::ToWxId(item.id));
    ASSERT_NE(found, nullptr) << item.label;
    EXPECT_EQ(std::string(found->GetItemLabel().utf8_str()), std::string(item.label)) << item.id;
    EXPECT_EQ(found->IsCheckable(), item.kind != shell::ItemKind::Normal) << item.label;
    // The status-bar prompt (Open from Web's names the pattern site: see the web tests).
    if (item.id != cmd::kOpenFromWeb) {
      EXPECT_EQ(std::string(found->GetHelp().utf8_str()), std::string(shell::StatusTextOf(item.id))) << item.label;
    }
  }
  EXPECT_EQ(bar->FindItem(cmd::ToWxId(cmd::kEditCopy))->GetHelp(), "Copy the selection and put it on the Clipboard");
  EXPECT_EQ(bar->FindItem(cmd::ToWxId(cmd::kOrientationAutomatic))->GetHelp(),
            "When printing, choose the page orientation that uses the fewest pages");
  EXPECT_EQ(bar->FindItem(cmd::ToWxId(cmd::kOrientationPortrait))->GetHelp(), "");
  // Print Alignment is two levels deep.
  wxMenu* fileMenu = bar->GetMenu(0);
  const int alignment = fileMenu->FindItem("Print Alignment");
  ASSERT_NE(alignment, wxNOT_FOUND);
  wxMenu* alignMenu = fileMenu->FindItem(alignment)->GetSubMenu();
  ASSERT_NE(alignMenu, nullptr);
  EXPECT_EQ(alignMenu->GetMenuItemCount(), 2u);

  wxToolBar* toolbar = frame.GetToolBar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->GetToolsCount(), shell::ToolbarButtons().size());
  EXPECT_EQ(toolbar->GetToolShortHelp(cmd::ToWxId(cmd::kScan)), "Scan");
  EXPECT_EQ(toolbar->GetToolLongHelp(cmd::ToWxId(cmd::kScan)), "Retrieve a pattern from your scanner");
  EXPECT_EQ(toolbar->GetToolShortHelp(cmd::ToWxId(cmd::kHelpFinder)), "Instructions");
  EXPECT_EQ(toolbar->GetToolLongHelp(cmd::ToWxId(cmd::kFilePrint)), "Print the active document");
  EXPECT_EQ(toolbar->GetToolLongHelp(cmd::ToWxId(cmd::kEditPaste)), "Insert Clipboard contents");
  ASSERT_NE(frame.GetStatusBar(), nullptr);
  EXPECT_EQ(frame.GetStatusBar()->GetFieldsCount(), 4);
}

TEST(AppStart, ColumnsKeepTheirWidthsAsTheWindowChanges) {
  CMainFrame& frame = Frame();
  frame.SetClientSize(1000, 700);
  frame.LayoutColumns();
  wxWindow* step = wxWindow::FindWindowByName("StepWindow", &frame);
  wxWindow* view = wxWindow::FindWindowByName("PatternView", &frame);
  wxWindow* palette = wxWindow::FindWindowByName("GlassPalette", &frame);
  ASSERT_TRUE(step && view && palette);
  const int stepWidth = step->GetSize().GetWidth();
  EXPECT_EQ(view->GetSize().GetWidth(), 1000 - stepWidth - 86);
  EXPECT_EQ(palette->GetSize().GetWidth(), 72);
  EXPECT_EQ(palette->GetPosition().x, 1000 - 72);

  frame.SetClientSize(stepWidth + 50, 700);
  frame.LayoutColumns();
  EXPECT_EQ(view->GetSize().GetWidth(), 1);
  EXPECT_EQ(palette->GetSize().GetWidth(), 72);

  // A print preview takes the palette's column away and gives it back.
  frame.SetClientSize(1000, 700);
  frame.ShowPalettePane(false);
  EXPECT_FALSE(palette->IsShown());
  EXPECT_EQ(view->GetSize().GetWidth(), 1000 - stepWidth - 7);
  frame.ShowPalettePane(true);
  EXPECT_TRUE(palette->IsShown());
  EXPECT_EQ(view->GetSize().GetWidth(), 1000 - stepWidth - 86);
}
