// The web links and Open from Web in the running program: links reach the (fake) xdg-open on
// PATH; Open from Web shows its dialog, fetches from a local server the pattern site setting
// points at, and brings the picture in at step 1, or says why not and keeps the pattern.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/Profile.h"
#include "platform/Sites.h"
#include "shell/AppContext.h"
#include "shell/WebTexts.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/OpenWebDlg.h"
#include "shell_test_app.h"
#include "support/LocalHttpServer.h"
#include "support/picture_files.h"

namespace {

namespace cmd = platform::cmd;
using namespace std::chrono_literals;
using fakes::LocalHttpServer;

ShellTestApp& App() { return ShellTestApp::Get(); }

// A colour JPEG of a line drawing, 480 x 360, written into this test's own folder under a
// name no other test writes.
std::string Jpeg() {
  static const std::string path = testpics::WriteLinePicture(ShellTestApp::Root() + "/pictures/downloaded-drawing.jpg",
                                                             testpics::PictureKind::ColourJpeg, 480, 360);
  return path;
}

// The boxes shown since the last MarkBoxes() of this test, or since it began.
std::size_t g_boxesSeen = 0;
void MarkBoxes() { g_boxesSeen = App().notifier->Texts().size(); }

// Each test starts with no boxes seen (the notifier starts each test empty), whichever test
// marked last.
struct ForgetBoxesSeen final : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { g_boxesSeen = 0; }
};
const bool g_forgetBoxesSeen = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ForgetBoxesSeen);
  return true;
}();
std::vector<std::string> Boxes() {
  const auto all = App().notifier->Texts();
  return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(g_boxesSeen, all.size())),
                                  all.end());
}

void PointPatternSiteAt(const std::string& host) {
  App().Context().profile.WriteString(platform::kSitesSection, "pattern site", host);
}

template <class T>
T* Child(wxWindow& parent, int id) {
  return dynamic_cast<T*>(parent.FindWindow(id));
}

// A script's steps run only from the top of an event loop, never inside someone else's yield
// (the clipboard's, while the menus are brought up to date, would meet itself again).
void Click(wxWindow* w) {
  ASSERT_NE(w, nullptr);
  wxUIActionSimulator sim;
  const wxRect r = w->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  sim.MouseClick();
}

// Keys go to the window under the pointer (there is no window manager), and GTK takes them
// only once the focus change has been handled: point at the field and focus it one tick,
// type the next, one key at a time with its events handled.
void FocusField(wxWindow* field) {
  ASSERT_NE(field, nullptr);
  wxUIActionSimulator sim;
  const wxRect r = field->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  field->SetFocus();
}
void Type(const std::string& text) {
  wxUIActionSimulator sim;
  for (char c : text) {
    sim.Char(static_cast<unsigned char>(c));
    wxYield();
  }
}

// With KORVALIS_SHOTS set: the screen, and the window drawn by GTK itself into a picture of
// its own (Xvfb without a window manager may leave a new dialog's pixels unpainted).
void Shot(const char* name, wxWindow* window = nullptr) {
  const char* dir = std::getenv("KORVALIS_SHOTS");
  if (!dir) return;
  wxYield();
  const std::string line = std::string("xwd -root -display \"$DISPLAY\" | convert xwd:- '") + dir + "/" + name + "'";
  EXPECT_EQ(std::system(line.c_str()), 0);
  if (!window) return;
  GtkWidget* widget = window->GetHandle();
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  const std::string file = std::string(dir) + "/window-" + name;
  EXPECT_EQ(cairo_surface_write_to_png(surface, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Runs one step per tick on the window named `name` while it is shown, the first once it
// has been up a moment. A window still up when the steps are done counts as a failure.
class WindowScript : public wxTimer {
public:
  using Step = std::function<void(wxWindow&)>;
  // `inYield`: the window lives inside a yield (a progress box), so steps may run there.
  WindowScript(const char* name, std::vector<Step> steps, bool inYield = false)
      : m_name(name), m_steps(std::move(steps)), m_inYield(inYield) {}

  void Notify() override {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); !m_inYield && loop && loop->IsYielding()) return;
    wxWindow* w = wxWindow::FindWindowByName(m_name);
    if (!w || !w->IsShown()) return;
    if (m_settle-- > 0) return;
    if (m_next < m_steps.size()) {
      m_steps[m_next++](*w);
    } else if (++m_overtime > 30) {
      failed = true;
      if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) d->EndModal(wxID_CANCEL);
    }
  }
  bool Done() const { return m_next == m_steps.size(); }
  bool failed = false;

private:
  const char* m_name;
  std::vector<Step> m_steps;
  bool m_inYield;
  std::size_t m_next = 0;
  int m_settle = 3;
  int m_overtime = 0;
};

// Types the ID into the real dialog and presses Open with a real click.
std::vector<WindowScript::Step> TypeAndOpen(std::string id) {
  return {
      [](wxWindow& w) { FocusField(Child<wxTextCtrl>(w, COpenWebDlg::kIdPatternId)); },
      [id](wxWindow&) { Type(id); },
      [id](wxWindow& w) {
        EXPECT_EQ(Child<wxTextCtrl>(w, COpenWebDlg::kIdPatternId)->GetValue().utf8_string(), id);
        Click(Child<wxButton>(w, wxID_OK));
      },
  };
}

// The same, ended with the Enter key, which presses the default button.
std::vector<WindowScript::Step> TypeAndPressEnter(std::string id) {
  return {
      [](wxWindow& w) { FocusField(Child<wxTextCtrl>(w, COpenWebDlg::kIdPatternId)); },
      [id](wxWindow&) { Type(id); },
      [](wxWindow&) { wxUIActionSimulator().Char(WXK_RETURN); },
  };
}

// Open from Web through the menu path, with the dialog answered by `steps`.
void OpenFromWeb(std::vector<WindowScript::Step> steps) {
  WindowScript script("OpenWebDlg", std::move(steps));
  script.Start(50);
  SendMenuCommand(cmd::kOpenFromWeb);
  script.Stop();
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.failed);
  EXPECT_EQ(wxWindow::FindWindowByName("OpenWebDlg"), nullptr);
}

// A pattern at step 1 from the given corpus picture, with nothing left to save.
void StartFrom(const std::string& picture) {
  LocalHttpServer server;
  server.On("/getpattern.php?1", LocalHttpServer::Reply(200, fakes::ReadFileBytes(picture), "image/jpeg"));
  PointPatternSiteAt(server.Host());
  OpenFromWeb(TypeAndOpen("1"));
  ASSERT_EQ(Doc().m_step, kStepStraighten);
  Doc().SetModifiedFlag(false);
  MarkBoxes();  // a small picture brings the low-detail notice
}

std::vector<std::uint8_t> WorkBytes() {
  const CRasterImage& w = Doc().m_work;
  if (!w.IsValid()) return {};
  return std::vector<std::uint8_t>(w.GetBits(), w.GetBits() + w.ImageBytes());
}

}  // namespace

TEST(WebLinks, MenuAndMenulessLinksOpenThroughXdgOpen) {
  PointPatternSiteAt("");  // the built-in sites, whatever server an earlier test pointed at
  for (int id : {cmd::kFindFreePatterns, cmd::kDesignPatterns, cmd::kScanLargePatterns, cmd::kVideos, cmd::kContact,
                 cmd::kCheckForNewerVersion, cmd::kOpenFromWeb})
    EXPECT_TRUE(MenuEnabled(id)) << id;

  SendMenuCommand(cmd::kFindFreePatterns);
  SendMenuCommand(cmd::kVideos);
  // The menu-less ones have handlers too: sent as the router sends any command.
  EXPECT_TRUE(App().Context().router.Execute(cmd::kForum));
  EXPECT_TRUE(App().Context().router.Execute(cmd::kHomeSite));
  ASSERT_TRUE(PumpUntil([] { return ShellTestApp::XdgOpenCalls().size() == 4; }));
  EXPECT_EQ(
      ShellTestApp::XdgOpenCalls(),
      (std::vector<std::string>{"http://www.korvalis.example/free-patterns.php?from=menu",
                                "http://www.korvalis.example/korvalis-help.php",
                                "http://www.korvalis-patterns.example/forum", "http://www.tandrel-designs.example"}));

  // Check for Newer Version: the question's Cancel opens nothing, OK opens the page.
  App().notifier->Script({platform::Answer::Cancel, platform::Answer::Ok});
  SendMenuCommand(cmd::kCheckForNewerVersion);
  SendMenuCommand(cmd::kCheckForNewerVersion);
  ASSERT_TRUE(PumpUntil([] { return ShellTestApp::XdgOpenCalls().size() == 5; }));
  EXPECT_EQ(ShellTestApp::XdgOpenCalls().back(), "http://www.korvalis.example/download.php?check=kv&have=3.5");
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{shell::texts::kCloseBeforeInstalling, shell::texts::kCloseBeforeInstalling}));
}

TEST(WebLinks, OpenFromWebPromptNamesThePatternSite) {
  wxMenuItem* item = Frame().GetMenuBar()->FindItem(cmd::ToWxId(cmd::kOpenFromWeb));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "Open from Web");
  EXPECT_EQ(item->GetHelp(), "Easily open a pattern from www.korvalis-patterns.example");
}

TEST(OpenFromWebWindow, DialogFollowsItsTemplateAndCapsTheId) {
  LocalHttpServer server;
  PointPatternSiteAt(server.Host());
  OpenFromWeb({
      [&](wxWindow& w) {
        auto& dlg = dynamic_cast<COpenWebDlg&>(w);
        EXPECT_EQ(dlg.GetTitle(), "Open from " + server.Host());
        EXPECT_EQ(dlg.GetParent(), &Frame());
        // 186 x 46 units, taller only by what GTK's taller controls need.
        const wxSize templ = dlg.ConvertDialogToPixels(wxSize(186, 46));
        EXPECT_EQ(dlg.GetClientSize().x, templ.x);
        EXPECT_GE(dlg.GetClientSize().y, templ.y);
        EXPECT_LE(dlg.GetClientSize().y, templ.y + dlg.ConvertDialogToPixels(wxSize(0, 4)).y);
        auto* field = Child<wxTextCtrl>(dlg, COpenWebDlg::kIdPatternId);
        auto* open = Child<wxButton>(dlg, wxID_OK);
        auto* cancel = Child<wxButton>(dlg, wxID_CANCEL);
        ASSERT_TRUE(field && open && cancel);
        EXPECT_EQ(open->GetLabel(), shell::texts::kOpenButton);
        EXPECT_EQ(cancel->GetLabel(), shell::texts::kCancelButton);
        EXPECT_EQ(dlg.GetDefaultItem(), open);
        EXPECT_EQ(wxWindow::FindFocus(), field);
        EXPECT_TRUE(field->IsEmpty());
        // Columns and rows of the template, in dialog units of the dialog's font.
        const auto du = [&](int x, int y) { return dlg.ConvertDialogToPixels(wxPoint(x, y)); };
        EXPECT_EQ(field->GetPosition().x, du(46, 0).x);
        EXPECT_EQ(field->GetSize().x, dlg.ConvertDialogToPixels(wxSize(75, 0)).x);
        EXPECT_EQ(open->GetPosition().x, du(129, 0).x);
        EXPECT_EQ(cancel->GetPosition().x, du(129, 0).x);
        EXPECT_LT(open->GetRect().GetBottom(), cancel->GetRect().GetTop());
        EXPECT_LE(cancel->GetRect().GetBottom(), dlg.GetClientSize().y);
        std::vector<std::string> statics;
        for (wxWindow* c : dlg.GetChildren())
          if (auto* s = dynamic_cast<wxStaticText*>(c)) {
            std::string text = s->GetLabel().utf8_string();
            std::replace(text.begin(), text.end(), '\n', ' ');  // the note is wrapped to its box
            statics.push_back(text);
            EXPECT_EQ(s->GetPosition().x, du(7, 0).x);
          }
        EXPECT_EQ(statics, (std::vector<std::string>{shell::texts::kPatternIdLabel, shell::texts::kWaitNote}));
        // The label stands on the field's row, the note below it.
        const wxRect label = dlg.FindWindow(wxID_STATIC)->GetRect();
        EXPECT_NEAR(label.y + label.height / 2.0, field->GetRect().y + field->GetRect().height / 2.0, 1.0);
        EXPECT_LT(label.GetRight(), field->GetRect().x);
        EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg.FindWindow(wxID_STATIC))->GetLabel().Find('\n'), wxNOT_FOUND);
      },
      [&](wxWindow& w) { Shot("openwebdlg.png", &w); },
      // The 65th character is refused.
      [&](wxWindow& w) { FocusField(Child<wxTextCtrl>(w, COpenWebDlg::kIdPatternId)); },
      [&](wxWindow&) { Type(std::string(70, '7')); },
      [&](wxWindow& w) {
        EXPECT_EQ(Child<wxTextCtrl>(w, COpenWebDlg::kIdPatternId)->GetValue(), wxString(64, '7'));
        Shot("openwebdlg-typed.png", &w);
        wxUIActionSimulator().Char(WXK_ESCAPE);
      },
  });
  EXPECT_TRUE(server.Requests().empty()) << "Escape cancels";
  EXPECT_TRUE(Boxes().empty());
}

TEST(OpenFromWebWindow, KnownIdBringsThePictureInAtStep1) {
  const std::string jpg = Jpeg();
  LocalHttpServer server;
  server.On("/getpattern.php?12+34", LocalHttpServer::Reply(200, fakes::ReadFileBytes(jpg), "image/jpeg"));
  PointPatternSiteAt(server.Host());
  OpenFromWeb(TypeAndOpen(" 12 34 "));
  EXPECT_EQ(server.LastTarget(), "/getpattern.php?12+34");
  EXPECT_NE(server.LastRequest().find("\r\nAccept: */*\r\n"), std::string::npos);
  CRasterImage expected;
  ASSERT_EQ(expected.LoadFile(jpg), 0);
  EXPECT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_EQ(Doc().m_work.m_width, expected.m_width);
  EXPECT_EQ(Doc().m_work.m_height, expected.m_height);
  for (const std::string& box : Boxes()) EXPECT_EQ(box.find("couldn't"), std::string::npos) << box;
  // Nothing of the download is left behind.
  const std::string& temp = App().Folders().PrivateTempFolder();
  EXPECT_FALSE(std::filesystem::exists(temp + "web-pattern.download"));
}

TEST(OpenFromWebWindow, UnknownIdAndDeadServerSayWhyAndKeepThePattern) {
  StartFrom(Jpeg());
  const std::vector<std::uint8_t> before = WorkBytes();

  LocalHttpServer server;
  PointPatternSiteAt(server.Host());
  OpenFromWeb(TypeAndPressEnter("999"));
  EXPECT_EQ(server.LastTarget(), "/getpattern.php?999");
  EXPECT_EQ(Boxes(), std::vector<std::string>{shell::texts::kNoSuchPattern});
  EXPECT_EQ(WorkBytes(), before);
  EXPECT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_FALSE(Doc().IsModified());

  int port = 0;
  {
    LocalHttpServer gone;
    port = gone.Port();
  }
  PointPatternSiteAt("127.0.0.1:" + std::to_string(port));
  OpenFromWeb(TypeAndOpen("12"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{shell::texts::kNoSuchPattern, shell::texts::kNoInternet}));
  EXPECT_EQ(WorkBytes(), before);
  EXPECT_FALSE(Doc().IsModified());
}

TEST(OpenFromWebWindow, ProgressBoxCancelsASlowDownload) {
  StartFrom(Jpeg());
  const std::vector<std::uint8_t> before = WorkBytes();
  LocalHttpServer server;
  server.On("/getpattern.php?12", LocalHttpServer::Stall(20s));
  PointPatternSiteAt(server.Host());

  bool frameDisabled = false;
  WindowScript progress("WebProgress",
                        {
                            [&](wxWindow& box) {
                              frameDisabled = !Frame().IsEnabled();
                              EXPECT_NE(dynamic_cast<wxProgressDialog*>(&box), nullptr);
                              Shot("webprogress.png", &box);
                            },
                            [&](wxWindow& box) { Click(Child<wxButton>(box, wxID_CANCEL)); },
                        },
                        true);
  progress.Start(50);
  const auto start = std::chrono::steady_clock::now();
  OpenFromWeb(TypeAndOpen("12"));
  progress.Stop();
  EXPECT_TRUE(progress.Done());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(frameDisabled) << "the main window takes no input while the box is up";
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_EQ(wxWindow::FindWindowByName("WebProgress"), nullptr);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(WorkBytes(), before);
}
