/*
 * Tests the framework behaviour of DocumentBase through a RecordingDoc subclass, wired to fake
 * notifier, notice, dialog and shell services. The tests cover path and title handling, resetting
 * for a new document, and the save prompt with each of its three answers. They also check the
 * save-as flow through the file dialog, failures that must leave the document unchanged, and
 * routing through the document's command table. The last tests cover mailing either the saved file
 * as it is, or a temporary copy of a modified document.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/AppFolders.h"
#include "platform/DocumentBase.h"
#include "platform/CommandIds.h"
#include "support/FakeNotifier.h"
#include "support/FakeShell.h"

using platform::Answer;

namespace {

namespace fs = std::filesystem;

// A document that records the framework's calls to its hooks.
class RecordingDoc : public platform::DocumentBase {
public:
  // Counts resets, so a test can check that OnNewDocument clears the contents exactly once.
  void DeleteContents() override { ++resets; }
  // Records every save attempt. The file is written and the modified flag cleared only when saveOk
  // is set, and the result is saveOk, so a test can force a failed save.
  bool OnSaveDocument(const std::string& path) override {
    saved.push_back(path);
    if (saveOk) std::ofstream(path) << "saved";
    if (saveOk) SetModifiedFlag(false);
    return saveOk;
  }
  int resets = 0;
  bool saveOk = true;
  std::vector<std::string> saved;
};

// Builds the fakes and hands them to the document through DocServices before any test touches it;
// recent collects every path added to the recent-files list.
struct Env {
  fakes::FakeNotifier notifier;
  fakes::FakeDocNotices notices;
  fakes::FakeFileDialogs dialogs;
  fakes::FakeShell shell;
  // The lambda is called at once to build the FolderEnvironment inside the member initializer; the
  // system temp folder gives PrivateTempFolder somewhere to create its folder.
  platform::AppFolders folders{[] {
    platform::FolderEnvironment env;
    env.tempDir = fs::temp_directory_path().string();
    return env;
  }()};
  std::vector<std::string> recent;
  RecordingDoc doc;
  Env() {
    platform::DocServices s;
    s.notifier = &notifier;
    s.notices = &notices;
    s.fileDialogs = &dialogs;
    s.shell = &shell;
    s.folders = &folders;
    s.addToRecentFiles = [this](const std::string& p) { recent.push_back(p); };
    doc.SetServices(s);
  }
};

// The folder is named per process to keep concurrent runs apart; the tests that use it delete it
// themselves.
fs::path TempDir() {
  fs::path dir = fs::temp_directory_path() / ("korvalis-docbase-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(DocumentBase, SetPathNameMakesThePathAbsoluteAndTakesTheFileNameAsTitle) {
  Env e;
  // Passing false keeps the path off the recent-files list. The relative name gets the current
  // folder in front, and the caption becomes "Korvalis - New".
  e.doc.SetPathName("New", false);
  EXPECT_EQ(e.doc.GetPathName(), (fs::current_path() / "New").string());
  EXPECT_EQ(e.doc.GetTitle(), "New");
  EXPECT_EQ(e.notices.GetCaption(), "Korvalis - New");
  EXPECT_TRUE(e.recent.empty());

  // With the default argument the path is added to recent files, and the dot-dot is resolved, so
  // /tmp/patterns/../Rose.kvp becomes /tmp/Rose.kvp.
  e.doc.SetPathName("/tmp/patterns/../Rose.kvp");
  EXPECT_EQ(e.doc.GetPathName(), "/tmp/Rose.kvp");
  EXPECT_EQ(e.doc.GetTitle(), "Rose.kvp");
  EXPECT_EQ(e.recent, std::vector<std::string>{"/tmp/Rose.kvp"});
}

TEST(DocumentBase, NewDocumentResetsClearsPathAndModifiedFlag) {
  Env e;
  e.doc.SetPathName("/tmp/a.kvp", false);
  e.doc.SetModifiedFlag(true);
  EXPECT_TRUE(e.doc.OnNewDocument());
  EXPECT_EQ(e.doc.resets, 1);
  EXPECT_EQ(e.doc.GetPathName(), "");
  EXPECT_FALSE(e.doc.IsModified());
}

TEST(DocumentBase, SaveModifiedAsksOnlyWhenModified) {
  Env e;
  // An unmodified document returns true without showing any message box.
  EXPECT_TRUE(e.doc.SaveModified());
  EXPECT_TRUE(e.notifier.Boxes().empty());
}

TEST(DocumentBase, SaveModifiedAnswers) {
  const fs::path dir = TempDir();
  const fs::path existing = dir / "Rose.kvp";
  std::ofstream(existing) << "x";

  struct Case {
    Answer answer;
    bool result;
    int saves;
  };
  // Yes saves once and lets the caller go on, No goes on without saving, and Cancel stops the
  // caller.
  for (const Case& c : {Case{Answer::Yes, true, 1}, Case{Answer::No, true, 0}, Case{Answer::Cancel, false, 0}}) {
    Env e;
    e.doc.SetPathName(existing.string(), false);
    e.doc.SetModifiedFlag(true);
    e.notifier.Script({c.answer});
    EXPECT_EQ(e.doc.SaveModified(), c.result);
    ASSERT_EQ(e.notifier.Boxes().size(), 1u);
    EXPECT_EQ(e.notifier.Boxes()[0].text, "Save changes to Rose.kvp?");
    EXPECT_EQ(e.notifier.Boxes()[0].buttons, platform::Buttons::YesNoCancel);
    EXPECT_EQ(static_cast<int>(e.doc.saved.size()), c.saves);
    // Yes saves in place: an existing, writable file needs no dialog.
    EXPECT_TRUE(e.dialogs.requests.empty());
  }
  fs::remove_all(dir);
}

TEST(DocumentBase, SaveOfAFileThatDoesNotExistAsksForANameAndAdoptsIt) {
  const fs::path dir = TempDir();
  Env e;
  // No file called New exists, so DoFileSave opens a save dialog, not an open dialog, and the
  // document takes over the chosen path, its title and a recent-files entry.
  e.doc.SetPathName("New", false);
  e.doc.SetModifiedFlag(true);
  e.dialogs.answers.push_back((dir / "Tulip.kvp").string());
  EXPECT_TRUE(e.doc.DoFileSave());
  ASSERT_EQ(e.dialogs.requests.size(), 1u);
  EXPECT_FALSE(e.dialogs.requests[0].open);
  EXPECT_EQ(e.doc.saved, std::vector<std::string>{(dir / "Tulip.kvp").string()});
  EXPECT_EQ(e.doc.GetTitle(), "Tulip.kvp");
  EXPECT_EQ(e.recent.size(), 1u);
  fs::remove_all(dir);
}

TEST(DocumentBase, CancelledSaveDialogOrFailedSaveKeepsEverything) {
  Env e;
  e.doc.SetPathName("New", false);
  e.doc.SetModifiedFlag(true);
  // An empty dialog answer means the user cancelled, so DoFileSave returns false and nothing is
  // saved.
  e.dialogs.answers.push_back(std::nullopt);
  EXPECT_FALSE(e.doc.DoFileSave());
  EXPECT_TRUE(e.doc.saved.empty());

  e.doc.saveOk = false;
  e.dialogs.answers.push_back(std::string("/tmp/x.kvp"));
  // An empty name makes DoSave ask for one; since the save then fails, the title stays New and the
  // modified flag stays set.
  EXPECT_FALSE(e.doc.DoSave(""));
  EXPECT_EQ(e.doc.GetTitle(), "New");
  EXPECT_TRUE(e.doc.IsModified());

  // Closing: the save question answered Yes, but the save fails, so the close stops.
  e.notifier.Script({Answer::Yes});
  e.dialogs.answers.push_back(std::string("/tmp/x.kvp"));
  EXPECT_FALSE(e.doc.CanCloseFrame());
}

TEST(DocumentBase, SaveCommandsGoThroughTheDocumentsTable) {
  Env e;
  platform::CommandRouter router;
  // The document's own command table serves as the router target; Execute returns true because a
  // handler ran, even though the dialog it opened was cancelled.
  router.SetTarget(platform::CommandRouter::Slot::Document, &e.doc.Commands());
  e.dialogs.answers.push_back(std::nullopt);
  EXPECT_TRUE(router.Execute(platform::cmd::kFileSaveAs));
  EXPECT_EQ(e.dialogs.requests.size(), 1u);
}

TEST(DocumentBase, SendMailAttachesTheSavedFileAsItIs) {
  const fs::path dir = TempDir();
  const fs::path file = dir / "Rose.kvp";
  std::ofstream(file) << "KVP1";
  Env e;
  e.doc.SetPathName(file.string(), false);
  // The document is unmodified and its file exists, so that file is mailed as it is and nothing is
  // saved.
  EXPECT_TRUE(e.doc.FrameworkSendMail());
  EXPECT_EQ(e.shell.calls, std::vector<std::string>{"ComposeMail " + file.string()});
  EXPECT_TRUE(e.doc.saved.empty());
  fs::remove_all(dir);
}

TEST(DocumentBase, SendMailOfAModifiedDocumentMailsACopyAndKeepsItsState) {
  Env e;
  e.doc.SetPathName("New", false);
  e.doc.SetModifiedFlag(true);
  // The modified document is saved as a copy in the private temp folder, under its title New, and
  // that copy is what gets mailed.
  EXPECT_TRUE(e.doc.FrameworkSendMail());
  ASSERT_EQ(e.doc.saved.size(), 1u);
  const std::string copy = e.doc.saved[0];
  EXPECT_EQ(copy, e.folders.PrivateTempFolder() + "New");
  EXPECT_EQ(e.shell.calls, std::vector<std::string>{"ComposeMail " + copy});
  // The document neither adopts the copy's path nor loses its modified flag, and the copy
  // stays for the mail program to read.
  EXPECT_EQ(e.doc.GetTitle(), "New");
  EXPECT_TRUE(e.doc.IsModified());
  EXPECT_TRUE(fs::exists(copy));
}

TEST(DocumentBase, SendMailStopsWhenTheCopyCannotBeSavedOrMailFails) {
  Env e;
  e.doc.SetPathName("New", false);
  e.doc.SetModifiedFlag(true);
  // A failed copy stops the send before the shell is ever called; a failed mail call instead shows
  // a box whose text starts with Failed to send mail.
  e.doc.saveOk = false;
  EXPECT_FALSE(e.doc.FrameworkSendMail());
  EXPECT_TRUE(e.shell.calls.empty());

  e.doc.saveOk = true;
  e.shell.mailOk = false;
  EXPECT_FALSE(e.doc.FrameworkSendMail());
  ASSERT_FALSE(e.notifier.Boxes().empty());
  EXPECT_EQ(e.notifier.Boxes().back().text.rfind("Failed to send mail.", 0), 0u);
}

TEST(DocumentBase, SendIsEnabledWhileAMailProgramIsAvailable) {
  Env e;
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Document, &e.doc.Commands());
  EXPECT_TRUE(router.QueryState(platform::cmd::kFileSendMail).enabled);
  // Whether the command is enabled follows the shell's report of a mail program, checked again on
  // each QueryState.
  e.shell.mailAvailable = false;
  EXPECT_FALSE(router.QueryState(platform::cmd::kFileSendMail).enabled);
}

}  // namespace
