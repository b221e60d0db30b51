// The real GTK chooser with the preview panel, driven from a timer inside ShowModal: the
// timer selects files (SetPath), looks at the preview, toggles the check box and ends the
// dialog. Message boxes are answered through wxTEST_DIALOG, which lets the chooser itself
// through to be driven for real.
#define wxTEST_DIALOG_HOOK_CLASS PassChooserHook
#include <wx/testing.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/modalhook.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/PreviewImage.h"
#include "platform/wx/PreviewFileDlg.h"
#include "platform/wx/WxFileDialogs.h"
#include "platform/wx/WxNotifier.h"
#include "shell/Texts.h"
#include "support/picture_files.h"
#include "unit/document/doc_test_support.h"

// wxTEST_DIALOG answers message boxes; the chooser is shown for real and the script
// below drives it.
class PassChooserHook : public wxTestingModalHook {
public:
  using wxTestingModalHook::wxTestingModalHook;

protected:
  int Enter(wxDialog* dialog) override {
    if (dynamic_cast<wxFileDialog*>(dialog)) return wxID_NONE;
    return wxTestingModalHook::Enter(dialog);
  }
};

namespace {

namespace fs = std::filesystem;

// Answers a message box and remembers its text.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
  ExpectMessage(int answer, wxString* text) : m_answer(answer), m_text(text) {}

protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    *m_text = dialog->GetMessage();
    return m_answer;
  }

private:
  int m_answer;
  wxString* m_text;
};

// Steps run one after another from a timer while a modal dialog is up. A step returns
// false to be called again on the next tick (the chooser works asynchronously), true to
// go on. A step that never finishes fails the test and ends whatever dialog is up.
class ModalScript : public wxTimer {
public:
  using Step = std::function<bool()>;
  explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) { Start(40); }
  ~ModalScript() override { Stop(); }
  bool Finished() const { return m_next == m_steps.size(); }

  void Notify() override {
    if (m_running || Finished()) return;
    if (++m_ticks > 250) {  // ten seconds
      ADD_FAILURE() << "step " << m_next << " did not finish";
      m_next = m_steps.size();
      if (auto* dialog = Chooser()) dialog->EndModal(wxID_CANCEL);
      return;
    }
    m_running = true;
    const bool done = m_steps[m_next]();
    m_running = false;
    if (done) {
      ++m_next;
      m_ticks = 0;
    }
  }

  // The preview dialog shown now (the GTK chooser is in no list of top-level windows,
  // so it is caught on its way into ShowModal).
  static CPreviewFileDlg* Chooser() { return s_shown; }

  class Spy : public wxModalDialogHook {
  public:
    Spy() { Register(); }
    ~Spy() override { Unregister(); }

  protected:
    int Enter(wxDialog* dialog) override {
      if (auto* chooser = dynamic_cast<CPreviewFileDlg*>(dialog)) s_shown = chooser;
      return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
      if (dialog == s_shown) s_shown = nullptr;
    }
  };

private:
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  int m_ticks = 0;
  bool m_running = false;
  static inline CPreviewFileDlg* s_shown = nullptr;
};

// The area's client content as painted, read back.
wxImage PaintedPreview(CImagePreviewStatic& preview) {
  const wxSize size = preview.GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxMemoryDC dc(bitmap);
    preview.PaintPreview(dc, preview.Image().IsValid());
  }
  return bitmap.ConvertToImage();
}

bool IsWhite(const wxImage& img, int x, int y) {
  return img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 255 && img.GetBlue(x, y) == 255;
}

class FileDialogsTest : public testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("korvalis-chooser-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  ModalScript::Spy spy;
  platform::WxNotifier notifier{[] { return static_cast<wxWindow*>(nullptr); }};
  platform::WxFileDialogs dialogs{[] { return static_cast<wxWindow*>(nullptr); }, notifier};
};

TEST_F(FileDialogsTest, OpenPreviewsTheSelectionAndReturnsThePath) {
  // A colour JPEG of 480 x 360.
  const fs::path flower = dir / "flower.jpg";
  testpics::WriteLinePicture(flower.string(), testpics::PictureKind::ColourJpeg, 480, 360);
  // A pattern saved by the document.
  DocEnv env;
  MakePicture(env.doc.m_work, 60, 40, 0xFFFFFF);
  PaintBlock(env.doc.m_work, 0, 19, 59, 20, 0);
  PaintBlock(env.doc.m_work, 29, 0, 30, 39, 0);
  ASSERT_EQ(env.doc.m_colored.CopyFrom(env.doc.m_work), 0);
  env.doc.BuildPieceMap();
  env.doc.m_step = kStepSizeColor;
  const fs::path pattern = dir / "cross.KVP";
  ASSERT_TRUE(env.doc.OnSaveDocument(pattern.string()));
  // The file finally chosen: deeper than 260 characters, with blanks, quotes and
  // letters beyond ASCII in its name.
  fs::path deep = dir;
  for (int i = 0; i < 3; ++i) deep /= std::string(90, static_cast<char>('a' + i));
  fs::create_directories(deep);
  const fs::path chosen = deep / "R\xc3\xb6se \"blue\" gl\xc3\xa4ser.jpg";
  fs::copy_file(flower, chosen);
  ASSERT_GT(chosen.string().size(), 300u);

  CRasterImage expected;
  ASSERT_TRUE(platform::LoadPreview(flower.string(), expected));
  int loadsAtRest = -1;
  int idleTicks = 0;
  CPreviewFileDlg* dlg = nullptr;
  CImagePreviewStatic* preview = nullptr;
  auto selected = [&](const fs::path& p) { return dlg->GetCurrentlySelectedFilename().utf8_string() == p.string(); };

  ModalScript script({
      [&] {
        dlg = ModalScript::Chooser();
        preview = dlg ? dlg->Preview() : nullptr;
        if (!preview) return false;
        EXPECT_TRUE(dlg->PreviewCheck()->GetValue());  // every dialog starts with the preview on
        EXPECT_EQ(dlg->PreviewCheck()->GetLabel(), "&Preview");
        dlg->SetPath(wxString::FromUTF8(flower.string()));
        return true;
      },
      [&] {
        if (!selected(flower) || !preview->Image().IsValid()) return false;
        EXPECT_EQ(preview->Image().m_width, expected.m_width);
        EXPECT_EQ(preview->Image().m_height, expected.m_height);
        const wxSize client = preview->GetClientSize();
        const platform::PreviewRect place = preview->FittedPlace();
        EXPECT_EQ(place, platform::PreviewPlacement(480, 360, client.x, client.y));
        EXPECT_EQ(preview->Fitted().m_width, static_cast<unsigned>(place.width));
        EXPECT_EQ(preview->Fitted().m_height, static_cast<unsigned>(place.height));
        // Painted: white around the picture, the picture's colours inside.
        const wxImage painted = PaintedPreview(*preview);
        EXPECT_TRUE(place.width == client.x || place.height == client.y);
        if (place.y > 0) {
          EXPECT_TRUE(IsWhite(painted, client.x / 2, 0));
        }
        if (place.x > 0) {
          EXPECT_TRUE(IsWhite(painted, 0, client.y / 2));
        }
        const int cx = place.x + place.width / 2, cy = place.y + place.height / 2;
        const std::uint32_t c = preview->Fitted().GetPixel24(place.width / 2, place.height / 2);
        EXPECT_NEAR(painted.GetRed(cx, cy), static_cast<int>(c & 0xFF), 2);
        EXPECT_NEAR(painted.GetBlue(cx, cy), static_cast<int>((c >> 16) & 0xFF), 2);
        loadsAtRest = preview->LoadCount();
        return true;
      },
      [&] {
        // Idle updates keep coming; the file is not read again.
        if (++idleTicks < 10) return false;
        EXPECT_EQ(preview->LoadCount(), loadsAtRest);
        if (const char* shots = std::getenv("KORVALIS_SCREENSHOT_DIR")) {
          wxScreenDC screen;
          const wxSize size = screen.GetSize();
          wxBitmap shot(size.x, size.y, 24);
          wxMemoryDC mem(shot);
          mem.Blit(0, 0, size.x, size.y, &screen, 0, 0);
          mem.SelectObject(wxNullBitmap);
          if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
          shot.SaveFile(wxString::FromUTF8(std::string(shots) + "/file-dialog-preview.png"), wxBITMAP_TYPE_PNG);
        }
        // Off: the area clears at once.
        dlg->PreviewCheck()->SetValue(false);
        wxCommandEvent off(wxEVT_CHECKBOX, kIdPreviewCheck);
        off.SetInt(0);
        off.SetEventObject(dlg->PreviewCheck());
        dlg->PreviewCheck()->ProcessWindowEvent(off);
        EXPECT_FALSE(preview->Image().IsValid());
        EXPECT_TRUE(IsWhite(PaintedPreview(*preview), preview->GetClientSize().x / 2, preview->GetClientSize().y / 2));
        // On again: the selected file is shown again.
        dlg->PreviewCheck()->SetValue(true);
        wxCommandEvent on(wxEVT_CHECKBOX, kIdPreviewCheck);
        on.SetInt(1);
        on.SetEventObject(dlg->PreviewCheck());
        dlg->PreviewCheck()->ProcessWindowEvent(on);
        EXPECT_TRUE(preview->Image().IsValid());
        EXPECT_EQ(preview->LoadCount(), loadsAtRest + 1);
        dlg->SetPath(wxString::FromUTF8(pattern.string()));
        return true;
      },
      [&] {
        // A pattern file shows its lines in grey.
        if (!selected(pattern) || !preview->Image().IsValid() || preview->Image().m_width != 60) return false;
        const CRasterImage& img = preview->Image();
        for (unsigned y = 0; y < img.m_height; ++y)
          for (unsigned x = 0; x < img.m_width; ++x) {
            const std::uint32_t p = img.GetPixel24(x, y);
            if ((p & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 16) & 0xFF)) {
              ADD_FAILURE() << "not grey at " << x << "," << y;
              return true;
            }
          }
        EXPECT_LT(img.GetPixel24(29, 5) & 0xFF, 128u);  // the line
        EXPECT_EQ(img.GetPixel24(5, 5) & 0xFF, 255u);   // a piece
        // Into a folder: nothing selected, the area clears.
        dlg->SetDirectory(wxString::FromUTF8(deep.parent_path().string()));
        return true;
      },
      [&] {
        if (preview->Image().IsValid()) return false;
        dlg->SetPath(wxString::FromUTF8(chosen.string()));
        return true;
      },
      [&] {
        if (!selected(chosen) || !preview->Image().IsValid()) return false;
        dlg->EndModal(wxID_OK);
        return true;
      },
  });
  const std::optional<std::string> path = dialogs.Run([] {
    platform::FileDialogRequest r;
    r.fileMustExist = true;
    r.filter = "Picture Files|*.KVP;*.JPG|All Files|*.*||";
    return r;
  }());
  EXPECT_TRUE(script.Finished());
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, chosen.string());
}

platform::FileDialogRequest SaveRequest(const fs::path& folder) {
  platform::FileDialogRequest r;
  r.open = false;
  r.defaultExtension = ".kvp";
  r.fileName = "New";
  r.initialFolder = folder.string();
  r.filter = "Korvalis Patterns (*.kvp)|*.kvp|All Files|*.*||";
  r.overwritePrompt = true;
  return r;
}

TEST_F(FileDialogsTest, SaveAppendsTheExtensionAndAsksBeforeReplacing) {
  std::vector<wxString> proposed;
  std::vector<std::string> typed;
  // Types a name into the save chooser and presses Save once the chooser has taken it (it
  // settles its folder asynchronously). The file "rose.kvp" is made only then: had it
  // been there while the chooser read its folder, the chooser could have completed
  // "rose" to "rose.kvp" in its name field, which would be its own question's case.
  auto typeName = [&](const std::string& name) {
    fs::remove(dir / "rose.kvp");
    return std::vector<ModalScript::Step>{[&proposed, name, this] {
                                            CPreviewFileDlg* dlg = ModalScript::Chooser();
                                            if (!dlg || !dlg->Preview() || dlg->GetPath().empty()) return false;
                                            proposed.push_back(dlg->GetFilename());
                                            dlg->SetPath(wxString::FromUTF8((dir / name).string()));
                                            return true;
                                          },
                                          [&typed, this] {
                                            CPreviewFileDlg* dlg = ModalScript::Chooser();
                                            if (dlg->GetPath().empty()) return false;
                                            typed.push_back(dlg->ChosenPath());
                                            std::ofstream(dir / "rose.kvp") << "old";
                                            dlg->EndModal(wxID_OK);
                                            return true;
                                          }};
  };

  // Yes: the changed name is taken.
  wxString question;
  std::optional<std::string> path;
  {
    ModalScript script(typeName("rose"));
    wxTEST_DIALOG(path = dialogs.Run(SaveRequest(dir)), ExpectMessage(wxID_YES, &question));
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0], (dir / "rose").string());  // the chooser gave the name without extension
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, (dir / "rose.kvp").string());
  EXPECT_EQ(question, "rose.kvp already exists.\nDo you want to replace it?");
  ASSERT_EQ(proposed.size(), 1u);
  // The proposed name; wx shows it with the chosen filter's extension already.
  EXPECT_TRUE(proposed[0] == "New" || proposed[0] == "New.kvp") << proposed[0];

  // No: the chooser comes back with the name as typed; cancelling it chooses nothing.
  proposed.clear();
  question.clear();
  {
    std::vector<ModalScript::Step> steps = typeName("rose");
    steps.push_back([&] {
      CPreviewFileDlg* dlg = ModalScript::Chooser();
      if (!dlg || !dlg->Preview() || dlg->GetPath().empty()) return false;
      proposed.push_back(dlg->GetFilename());
      dlg->EndModal(wxID_CANCEL);
      return true;
    });
    ModalScript script(steps);
    wxTEST_DIALOG(path = dialogs.Run(SaveRequest(dir)), ExpectMessage(wxID_NO, &question));
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_FALSE(path.has_value());
  EXPECT_FALSE(question.empty());
  ASSERT_EQ(proposed.size(), 2u);
  // The typed name, which the chooser may complete to the existing file's.
  EXPECT_TRUE(proposed[1].StartsWith("rose")) << proposed[1];

  // A new name: no question.
  {
    ModalScript script(typeName("tulip"));
    path = dialogs.Run(SaveRequest(dir));
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(path, (dir / "tulip.kvp").string());
}

TEST_F(FileDialogsTest, PreviewIsLeftOutWhenNotAskedFor) {
  bool sawChooser = false;
  ModalScript script({[&] {
    CPreviewFileDlg* dlg = ModalScript::Chooser();
    if (!dlg) return false;
    sawChooser = true;
    EXPECT_EQ(dlg->GetExtraControl(), nullptr);
    dlg->EndModal(wxID_CANCEL);
    return true;
  }});
  platform::FileDialogRequest r;
  r.preview = false;
  EXPECT_FALSE(dialogs.Run(r).has_value());
  EXPECT_TRUE(sawChooser);
}

// The Open dialog's picture filter, as GTK's chooser applies it, takes a picture or pattern
// whatever the letter case of its extension, and nothing else; "All Files" takes every name.
TEST_F(FileDialogsTest, ThePictureFilterMatchesExtensionsInAnyLetterCase) {
  std::vector<std::pair<std::string, std::vector<bool>>> verdicts;  // filter name, one verdict per file
  const std::vector<std::string> names = {"Photo.Jpg", "x.Png", "ROSE.KVP",  "rose.kvp",      "scan.pDf", "a.TiFf",
                                          "b.jpeg",    "c.Gif", "notes.txt", "photo.jpg.txt", "jpg",      "README"};
  ModalScript script({[&] {
    CPreviewFileDlg* dlg = ModalScript::Chooser();
    if (!dlg) return false;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg->GetHandle());
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* f = filters; f; f = f->next) {
      auto* filter = static_cast<GtkFileFilter*>(f->data);
      std::vector<bool> shown;
      for (const std::string& name : names) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name.c_str();
        shown.push_back(gtk_file_filter_filter(filter, &info));
      }
      verdicts.emplace_back(gtk_file_filter_get_name(filter), shown);
    }
    g_slist_free(filters);
    dlg->EndModal(wxID_CANCEL);
    return true;
  }});
  platform::FileDialogRequest r;
  r.fileMustExist = true;
  r.filter = shell::texts::kOpenFilter;
  EXPECT_FALSE(dialogs.Run(r).has_value());
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0].first, "Picture Files");
  const std::vector<bool> pictures = {true, true, true, true, true, true, true, true, false, false, false, false};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(verdicts[0].second[i], pictures[i]) << names[i];
  EXPECT_EQ(verdicts[1].first, "All Files");
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(verdicts[1].second[i]) << names[i];
}

// The request's folder is where the chooser starts, even when the proposed name carries a
// folder of its own; without one, the name's folder is. A folder that does not exist is never
// where it starts (GTK would show the program's working folder): the home folder is next, as
// for Export's bare name when there is no desktop.
TEST_F(FileDialogsTest, TheChooserStartsInTheRequestsFolderElseInTheNamesFolderElseAtHome) {
  const fs::path last = dir / "last";
  const fs::path current = dir / "current";
  const fs::path gone = dir / "gone";
  const fs::path home = wxGetHomeDir().utf8_string();
  ASSERT_TRUE(fs::is_directory(home));
  fs::create_directories(last);
  fs::create_directories(current);
  struct Case {
    std::string initialFolder;
    std::string fileName;
    fs::path expected;
  };
  const Case cases[] = {
      {last.string() + "/", (current / "New").string(), last},
      {std::string(), (current / "New").string(), current},
      {gone.string() + "/", (current / "New").string(), current},
      {gone.string() + "/", (gone / "New").string(), home},
      {std::string(), "New", home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initialFolder + " | " + c.fileName);
    wxString shownFolder, shownName;
    ModalScript script({[&] {
      CPreviewFileDlg* dlg = ModalScript::Chooser();
      if (!dlg || dlg->GetDirectory().empty()) return false;
      shownFolder = dlg->GetDirectory();
      std::error_code ec;
      if (!fs::equivalent(fs::path(shownFolder.utf8_string()), c.expected, ec)) return false;
      shownName = dlg->GetFilename();
      dlg->EndModal(wxID_CANCEL);
      return true;
    }});
    platform::FileDialogRequest r = SaveRequest(dir);
    r.initialFolder = c.initialFolder;
    r.fileName = c.fileName;
    EXPECT_FALSE(dialogs.Run(r).has_value());
    EXPECT_TRUE(script.Finished()) << shownFolder;
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(fs::path(shownFolder.utf8_string()), c.expected, ec)) << shownFolder;
    // The name without its folder; wx may already show it with the filter's extension.
    EXPECT_TRUE(shownName == "New" || shownName == "New.kvp") << shownName;
    EXPECT_FALSE(fs::exists(gone)) << "no folder is made for the chooser";
  }
}

}  // namespace
