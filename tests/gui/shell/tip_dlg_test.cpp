// The Tip of the Day dialog, reached as the program reaches it: command 105 through the
// router, shown modally; the steps below run inside its modal loop with real clicks and keys.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/Glass.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Profile.h"
#include "shell/AppContext.h"
#include "shell/TipReader.h"
#include "app_test_support.h"
#include "shell_test_app.h"
#include "shell/wx/TipDlg.h"
#include "support/FakeNotifier.h"

namespace {

namespace fs = std::filesystem;

CTipDlg* FindTipDlg() { return dynamic_cast<CTipDlg*>(wxWindow::FindWindowByName("TipDlg")); }

template <class T>
T* Child(CTipDlg& dlg, int id) {
  return dynamic_cast<T*>(dlg.FindWindow(id));
}

// Runs one step per tick on the modal dialog, the first once it has been on screen a moment.
// A dialog still open when the steps are done is ended, and the script counts as failed.
class ModalScript : public wxTimer {
public:
  using Step = std::function<void(CTipDlg&)>;
  explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}

  void Notify() override {
    CTipDlg* dlg = FindTipDlg();
    if (!dlg || !dlg->IsModal()) return;
    if (m_settle-- > 0) return;
    if (m_next < m_steps.size()) {
      m_steps[m_next++](*dlg);
    } else if (++m_overtime > 20) {
      failed = true;
      dlg->EndModal(wxID_ABORT);
    }
  }
  bool Done() const { return m_next == m_steps.size(); }
  bool failed = false;

private:
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  int m_settle = 3;
  int m_overtime = 0;
};

void Click(wxWindow* w) {
  ASSERT_NE(w, nullptr);
  wxUIActionSimulator sim;
  const wxRect r = w->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  wxYield();
  sim.MouseClick();
}

std::string Label(CTipDlg& dlg) {
  auto* text = Child<wxStaticText>(dlg, CTipDlg::kIdTipText);
  return text ? text->GetLabelText().utf8_string() : std::string("<none>");
}

class TipDlgTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvalis-tipdlg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern + "/";
    m_savedProgramFolder = g_programFolder;
    g_programFolder = m_folder;
    // The bulb comes with the program; the tests' program folder borrows it.
    std::error_code ec;
    fs::copy_file(fs::path(KORVALIS_SOURCE_DIR) / "resources" / "bulb.png", m_folder + "bulb.png", ec);

    m_router.SetTarget(platform::CommandRouter::Slot::App, &m_appCommands);
    m_tips.Register(m_appCommands);
  }
  void TearDown() override {
    wxYield();
    g_programFolder = m_savedProgramFolder;
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  void WriteTips(const std::string& text) { std::ofstream(m_folder + "tips.txt", std::ios::binary) << text; }
  void Run(std::vector<ModalScript::Step> steps) {
    ModalScript script(std::move(steps));
    script.Start(100);
    EXPECT_TRUE(m_router.Execute(platform::cmd::kTipOfTheDay));
    script.Stop();
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.failed);
    EXPECT_EQ(FindTipDlg(), nullptr);  // gone once the command returns
  }

  std::string m_folder;
  std::string m_savedProgramFolder;
  platform::CommandRouter m_router;
  platform::CommandTarget m_appCommands;
  platform::MemoryProfile m_profile;
  fakes::FakeNotifier m_notifier;
  shell::WxTipActions m_tipActions{m_profile, m_notifier};
  shell::TipCommands m_tips{m_tipActions};
};

// Where a control of the template lands: its place in dialog units of the dialog's font.
wxPoint Du(CTipDlg& dlg, int x, int y) { return dlg.ConvertDialogToPixels(wxPoint(x, y)); }

TEST_F(TipDlgTest, CommandShowsTheDialogAndCloseStoresTheBoxAndThePlace) {
  WriteTips("; Tips for the test\nFirst tip\nSecond tip\nPrint & save\n");
  const platform::CommandState state = m_router.QueryState(platform::cmd::kTipOfTheDay);
  EXPECT_TRUE(state.enabled);

  Run({
      [&](CTipDlg& dlg) {
        EXPECT_EQ(dlg.GetTitle(), shell::texts::kTipCaption);
        EXPECT_EQ(dlg.GetParent(), nullptr);
        EXPECT_TRUE(dlg.HasFlag(wxDIALOG_NO_PARENT));
        EXPECT_EQ(Label(dlg), "First tip");
        auto* box = Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup);
        auto* next = Child<wxButton>(dlg, CTipDlg::kIdNextTip);
        auto* close = Child<wxButton>(dlg, wxID_OK);
        ASSERT_TRUE(box && next && close);
        EXPECT_TRUE(box->GetValue());
        EXPECT_EQ(box->GetLabel(), shell::texts::kShowAtStartup);
        EXPECT_TRUE(next->IsEnabled());
        EXPECT_EQ(next->GetLabel(), shell::texts::kNextTip);
        EXPECT_EQ(close->GetLabel(), shell::texts::kCloseButton);
        EXPECT_EQ(dlg.GetDefaultItem(), close);

        // The template: 231 x 164 units; controls at their units' places.
        EXPECT_EQ(dlg.GetClientSize(), dlg.ConvertDialogToPixels(wxSize(231, 164)));
        EXPECT_EQ(dlg.FrameRect().GetTopLeft(), Du(dlg, 12, 11));
        EXPECT_EQ(dlg.BulbAreaRect().GetTopLeft(), Du(dlg, 20, 17));
        EXPECT_EQ(dlg.FindWindow(CTipDlg::kIdTipText)->GetPosition(), Du(dlg, 28, 63));
        EXPECT_EQ(next->GetPosition().x, Du(dlg, 109, 0).x);
        EXPECT_EQ(close->GetPosition().x, Du(dlg, 168, 0).x);
        EXPECT_EQ(box->GetPosition().x, Du(dlg, 13, 0).x);
        // Buttons and box centred on the template's rows, inside the dialog.
        for (wxWindow* w : {static_cast<wxWindow*>(box), static_cast<wxWindow*>(next), static_cast<wxWindow*>(close)}) {
          EXPECT_LE(w->GetRect().GetBottom(), dlg.GetClientSize().y);
          EXPECT_GT(w->GetRect().GetTop(), dlg.FrameRect().GetBottom());
        }
        if (const char* dir = std::getenv("KORVALIS_SHOTS")) {
          wxYield();
          const std::string cmd =
              std::string("xwd -root -display \"$DISPLAY\" | convert xwd:- '") + dir + "/tipdlg.png'";
          EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
        Click(next);
      },
      [&](CTipDlg& dlg) {
        EXPECT_EQ(Label(dlg), "Second tip");
        Click(Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup));
      },
      [&](CTipDlg& dlg) {
        EXPECT_FALSE(Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup)->GetValue());
        Click(Child<wxButton>(dlg, CTipDlg::kIdNextTip));
      },
      [&](CTipDlg& dlg) {
        EXPECT_EQ(Label(dlg), "Print & save");  // an ampersand is text, not a mnemonic
        Click(Child<wxButton>(dlg, CTipDlg::kIdNextTip));
      },
      [&](CTipDlg& dlg) {
        EXPECT_EQ(Label(dlg), "First tip");  // round again
        Click(Child<wxButton>(dlg, wxID_OK));
      },
  });
  EXPECT_EQ(m_profile.GetInt("Tip", "StartUp", -1), 1);
  EXPECT_EQ(m_profile.GetInt("Tip", "FilePos", -1), 30);  // after "First tip"
  EXPECT_EQ(m_profile.GetString("Tip", "TimeStamp", "").size(), 24u);
  EXPECT_TRUE(m_notifier.Boxes().empty());

  // The next showing goes on from there and shows the box as stored.
  Run({[&](CTipDlg& dlg) {
         EXPECT_EQ(Label(dlg), "Second tip");
         EXPECT_FALSE(Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup)->GetValue());
         Click(Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup));
       },
       [&](CTipDlg& dlg) {
         wxUIActionSimulator().Char(WXK_RETURN);  // Enter presses the default button, Close
         (void)dlg;
       }});
  EXPECT_EQ(m_profile.GetInt("Tip", "StartUp", -1), 0);
  EXPECT_EQ(m_profile.GetInt("Tip", "FilePos", -1), 41);
}

TEST_F(TipDlgTest, EscapeAndTheCloseBoxKeepTheStoredBoxButStoreThePlace) {
  WriteTips("First tip\nSecond tip\n");
  const std::vector<std::pair<const char*, std::function<void(CTipDlg&)>>> ways = {
      {"Escape", [](CTipDlg&) { wxUIActionSimulator().Char(WXK_ESCAPE); }},
      {"close box", [](CTipDlg& dlg) { dlg.Close(); }},
  };
  for (const auto& [name, end] : ways) {
    m_profile = platform::MemoryProfile();
    Run({
        [&](CTipDlg& dlg) {
          EXPECT_EQ(Label(dlg), "First tip") << name;
          Click(Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup));
        },
        [&](CTipDlg& dlg) {
          EXPECT_FALSE(Child<wxCheckBox>(dlg, CTipDlg::kIdShowAtStartup)->GetValue()) << name;
          end(dlg);
        },
    });
    EXPECT_FALSE(m_profile.Has("Tip", "StartUp")) << name;
    EXPECT_EQ(m_profile.GetInt("Tip", "FilePos", -1), 10) << name;
  }
}

TEST_F(TipDlgTest, WithoutATipsFileTheAreaSaysSoAndNextIsDisabled) {
  Run({[&](CTipDlg& dlg) {
    EXPECT_EQ(Label(dlg), shell::texts::kTipsFileMissing);
    EXPECT_FALSE(Child<wxButton>(dlg, CTipDlg::kIdNextTip)->IsEnabled());
    Click(Child<wxButton>(dlg, wxID_OK));
  }});
  EXPECT_EQ(m_profile.GetInt("Tip", "StartUp", -1), 0);
  EXPECT_FALSE(m_profile.Has("Tip", "FilePos"));
  EXPECT_FALSE(m_profile.Has("Tip", "TimeStamp"));
}

TEST_F(TipDlgTest, AStoredPlaceThatCannotBeReachedIsReportedBeforeTheDialog) {
  WriteTips("First tip\n");
  {
    // Stamp the file first so the stored place is used.
    Run({[](CTipDlg& dlg) { dlg.Close(); }});
  }
  m_profile.WriteInt("Tip", "FilePos", -1);
  m_notifier.onShow = [](const platform::MessageBox&) { EXPECT_EQ(FindTipDlg(), nullptr); };
  Run({[&](CTipDlg& dlg) {
         EXPECT_EQ(Label(dlg), "");
         Click(Child<wxButton>(dlg, CTipDlg::kIdNextTip));
       },
       [&](CTipDlg& dlg) {
         EXPECT_EQ(Label(dlg), "First tip");
         dlg.Close();
       }});
  EXPECT_EQ(m_notifier.Texts(), (std::vector<std::string>{shell::texts::kTipsTrouble}));
}

// The running program: start-up put command 105 on the application's table, and it shows the
// tips that came with the program, from its program folder, storing the place in its settings.
// Run by the test below in a program of its own: the program starts on its first tip, and
// any tip shown by an earlier test in the same program moves it on.
TEST(TipOfTheDayOwnRun, DISABLED_TheProgramShowsItsOwnTipsOnCommand105) {
  shell::AppContext& context = ShellTestApp::Get().Context();
  EXPECT_TRUE(context.router.QueryState(platform::cmd::kTipOfTheDay).enabled);
  std::ifstream in(g_programFolder + "tips.txt");
  std::string first;
  while (std::getline(in, first) && (first.empty() || first[0] == ';' || first[0] == ' ' || first[0] == '\t')) {
  }
  ASSERT_FALSE(first.empty());

  ModalScript script({[&](CTipDlg& dlg) {
    EXPECT_EQ(dlg.GetParent(), nullptr);
    EXPECT_EQ(Label(dlg).substr(0, 20), first.substr(0, 20));
    wxUIActionSimulator().Char(WXK_ESCAPE);
  }});
  script.Start(100);
  EXPECT_TRUE(context.router.Execute(platform::cmd::kTipOfTheDay));
  script.Stop();
  EXPECT_TRUE(script.Done());
  EXPECT_GT(context.profile.GetInt("Tip", "FilePos", 0), 0);
  EXPECT_EQ(context.profile.GetInt("Tip", "StartUp", -1), -1);
}

// The tips that come with the program: twenty or more, each fitting the tip area whole.
TEST_F(TipDlgTest, ShippedTipsAllFitTheTipArea) {
  const std::string shipped = std::string(KORVALIS_SOURCE_DIR) + "/resources/";
  std::ifstream in(shipped + "tips.txt");
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';') ++count;
  }
  EXPECT_GE(count, 20);
  g_programFolder = shipped;  // read only; the place is stored in the test's profile

  std::string longest;
  Run({[&](CTipDlg& dlg) {
         auto* text = Child<wxStaticText>(dlg, CTipDlg::kIdTipText);
         auto* next = Child<wxButton>(dlg, CTipDlg::kIdNextTip);
         std::vector<std::string> seen;
         for (int i = 0; i <= count; ++i) {
           const std::string tip = Label(dlg);
           seen.push_back(tip);
           const wxSize need = text->GetBestSize();
           EXPECT_LE(need.y, text->GetSize().y) << tip;
           EXPECT_LE(need.x, text->GetSize().x) << tip;
           if (tip.size() > longest.size()) longest = tip;
           wxCommandEvent click(wxEVT_BUTTON, CTipDlg::kIdNextTip);
           click.SetEventObject(next);
           next->ProcessWindowEvent(click);
         }
         EXPECT_EQ(seen.front(), seen.back());  // once round, back to the first
         seen.pop_back();
         std::sort(seen.begin(), seen.end());
         EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
         // Show the longest one, for a look at the layout.
         for (int i = 0; i < count && Label(dlg).size() != longest.size(); ++i) {
           wxCommandEvent click(wxEVT_BUTTON, CTipDlg::kIdNextTip);
           click.SetEventObject(next);
           next->ProcessWindowEvent(click);
         }
       },
       [&](CTipDlg& dlg) {
         if (const char* dir = std::getenv("KORVALIS_SHOTS")) {
           const std::string cmd =
               std::string("xwd -root -display \"$DISPLAY\" | convert xwd:- '") + dir + "/tipdlg-longest.png'";
           EXPECT_EQ(std::system(cmd.c_str()), 0);
         }
         dlg.Close();
       }});
}

}  // namespace

TEST(TipOfTheDay, TheProgramShowsItsOwnTipsOnCommand105) {
  ExpectPassesInOwnRun("TipOfTheDayOwnRun.DISABLED_TheProgramShowsItsOwnTipsOnCommand105");
}
