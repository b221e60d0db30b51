#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileDialogLogic.h"
#include "support/FakeNotifier.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::FileDialogRequest;

// Each letter becomes a bracket of its two cases; the entry's first pattern also leads the list
// in plain lower case, as wx's save dialog takes the extension it gives a typed name from the
// first pattern.
TEST(GtkWildcard, MatchesEveryLetterCaseAndMakesAllFilesAStar) {
  struct Case {
    const char* filter;
    const char* wildcard;
  } cases[] = {
      {"Korvalis Patterns (*.kvp)|*.kvp|All Files|*.*||", "Korvalis Patterns (*.kvp)|*.kvp;*.[kK][vV][pP]|All Files|*"},
      {"Picture Files|*.KVP;*.BMP;*.JPEG|All Files|*.*||",
       "Picture Files|*.kvp;*.[kK][vV][pP];*.[bB][mM][pP];*.[jJ][pP][eE][gG]|All Files|*"},
      // A mixed spelling gives the same pattern as the plain ones.
      {"Pictures|*.Png", "Pictures|*.png;*.[pP][nN][gG]"},
      // No closing bars, blanks round a pattern, a pattern given twice in two spellings.
      {"A|*.a ; *.A|B|*", "A|*.a;*.[aA]|B|*"},
      // An entry without patterns is dropped; so is the empty pair before "||".
      {"Empty||B|*.b||", "B|*.b;*.[bB]"},
      {"", ""},
      // Digits and other signs stay; only ASCII letters change, a byte of a multibyte letter
      // stays as it is.
      {"Bilder|*.mp4;x_?.t-1;*.\xc3\xa4", "Bilder|*.mp4;*.[mM][pP]4;[xX]_?.[tT]-1;*.\xc3\xa4"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::GtkWildcard(c.filter), c.wildcard) << c.filter;
}

// A chooser never starts in a folder that does not exist: Export's name has no folder when
// there is no desktop, a remembered folder may have been deleted since, and a file (not a
// folder) may stand where a folder was; the home folder comes next, and "/" when even it is
// gone (never the empty folder, which the toolkit takes as the working folder).
TEST(StartFolder, IsTheFirstFolderThatExistsOfRequestNameAndHome) {
  char tmpl[] = "/tmp/korvalis-start-XXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  const std::string last = (root / "last").string(), names = (root / "names").string(), home = (root / "home").string(),
                    gone = (root / "gone").string(), file = (root / "file").string();
  fs::create_directories(last);
  fs::create_directories(names);
  fs::create_directories(home);
  std::ofstream(file) << "x";
  struct Case {
    std::string initialFolder, fileName, home, expected;
  } cases[] = {
      {last + "/", names + "/New", home, last + "/"},
      {"", names + "/New", home, names},
      {gone + "/", names + "/New", home, names},  // the remembered folder was deleted
      {"", "Rose.jpg", home, home},               // Export with no desktop
      {"", "", home, home},
      {gone, gone + "/Rose.jpg", home, home},
      {file, file + "/Rose.jpg", home, home},  // a file where the folder was
      {"", "/Rose.jpg", home, "/"},            // a name at the root keeps its folder
      {"", "Rose.jpg", gone, "/"},             // no home folder either
      {"", "Rose.jpg", "", "/"},
  };
  for (const Case& c : cases) {
    FileDialogRequest r;
    r.initialFolder = c.initialFolder;
    r.fileName = c.fileName;
    EXPECT_EQ(platform::StartFolder(r, c.home), c.expected)
        << c.initialFolder << " | " << c.fileName << " | " << c.home;
  }
  fs::remove_all(root);
}

TEST(DefaultExtension, IsAppendedOnlyToANameWithoutOne) {
  struct Case {
    const char* path;
    const char* result;
  } cases[] = {
      {"/p/rose", "/p/rose.kvp"},
      {"/p/rose.kvp", "/p/rose.kvp"},
      {"/p/rose.KVP", "/p/rose.KVP"},
      {"/p/rose.png", "/p/rose.png"},            // another extension is the user's choice
      {"/p/my.old/rose", "/p/my.old/rose.kvp"},  // a dot in a folder name is no extension
      {"/p/.hidden", "/p/.hidden.kvp"},
      {"/p/rose.", "/p/rose.kvp"},
      {"/p/r o s\xc3\xa9", "/p/r o s\xc3\xa9.kvp"},
      {"/p/", "/p/"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::WithDefaultExtension(c.path, ".kvp"), c.result) << c.path;
  EXPECT_EQ(platform::WithDefaultExtension("/p/rose", ""), "/p/rose");
  EXPECT_FALSE(platform::HasExtension("/p/rose"));
  EXPECT_TRUE(platform::HasExtension("/p/rose.kvp"));
}

class CompleteFileDialogTest : public testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("korvalis-filedlg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The chooser: answers in turn, recording each request it was shown with.
  platform::ShowChooser Chooser(std::vector<std::optional<std::string>> answers) {
    return [this, answers, i = std::size_t{0}](const FileDialogRequest& r) mutable -> std::optional<std::string> {
      shown.push_back(r);
      return i < answers.size() ? answers[i++] : std::nullopt;
    };
  }
  FileDialogRequest SaveRequest() {
    FileDialogRequest r;
    r.open = false;
    r.defaultExtension = ".kvp";
    r.fileName = "New";
    r.initialFolder = dir.string();
    r.overwritePrompt = true;
    return r;
  }
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path dir;
  std::vector<FileDialogRequest> shown;
  fakes::FakeNotifier notifier;
};

TEST_F(CompleteFileDialogTest, SaveAppendsTheExtensionWithoutQuestionForANewFile) {
  const std::string typed = (dir / "rose").string();
  EXPECT_EQ(platform::CompleteFileDialog(SaveRequest(), Chooser({typed}), notifier), typed + ".kvp");
  EXPECT_TRUE(notifier.Boxes().empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].fileName, "New");
}

TEST_F(CompleteFileDialogTest, ChangedNameThatExistsIsAskedAboutYesTakesIt) {
  Touch(dir / "rose.kvp");
  const std::string typed = (dir / "rose").string();
  notifier.Script({Answer::Yes});
  EXPECT_EQ(platform::CompleteFileDialog(SaveRequest(), Chooser({typed}), notifier), typed + ".kvp");
  ASSERT_EQ(notifier.Boxes().size(), 1u);
  EXPECT_EQ(notifier.Boxes()[0].text, "rose.kvp already exists.\nDo you want to replace it?");
  EXPECT_EQ(notifier.Boxes()[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(notifier.Boxes()[0].caption, "Save As");
}

TEST_F(CompleteFileDialogTest, NoBringsTheChooserBackWithTheTypedName) {
  Touch(dir / "rose.kvp");
  const std::string typed = (dir / "rose").string();
  const std::string other = (dir / "tulip").string();
  notifier.Script({Answer::No});
  EXPECT_EQ(platform::CompleteFileDialog(SaveRequest(), Chooser({typed, other}), notifier), other + ".kvp");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].fileName, typed);
  EXPECT_EQ(notifier.Boxes().size(), 1u);

  // No, then Cancel in the chooser: nothing is chosen.
  shown.clear();
  notifier.Script({Answer::No});
  EXPECT_FALSE(platform::CompleteFileDialog(SaveRequest(), Chooser({typed, std::nullopt}), notifier).has_value());
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(CompleteFileDialogTest, NameAsTypedIsTheChoosersOwnQuestion) {
  // The chooser confirmed "rose.kvp" itself; asking again would be a second question.
  Touch(dir / "rose.kvp");
  const std::string typed = (dir / "rose.kvp").string();
  EXPECT_EQ(platform::CompleteFileDialog(SaveRequest(), Chooser({typed}), notifier), typed);
  // Without the overwrite flag nobody asks, changed name or not.
  FileDialogRequest quiet = SaveRequest();
  quiet.overwritePrompt = false;
  EXPECT_EQ(platform::CompleteFileDialog(quiet, Chooser({(dir / "rose").string()}), notifier), typed);
  EXPECT_TRUE(notifier.Boxes().empty());
}

TEST_F(CompleteFileDialogTest, OpenAndCancelPassThroughAndLongPathsStayWhole) {
  FileDialogRequest open;
  open.defaultExtension = ".kvp";
  const std::string longPath = "/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/rose";
  EXPECT_EQ(platform::CompleteFileDialog(open, Chooser({longPath}), notifier), longPath);
  EXPECT_FALSE(platform::CompleteFileDialog(open, Chooser({std::nullopt}), notifier).has_value());
  EXPECT_FALSE(platform::CompleteFileDialog(SaveRequest(), Chooser({std::string()}), notifier).has_value());
  EXPECT_EQ(platform::CompleteFileDialog(SaveRequest(), Chooser({longPath}), notifier), longPath + ".kvp");
}

}  // namespace
