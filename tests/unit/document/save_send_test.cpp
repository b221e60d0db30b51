// Save As, Send and Send to Print Shop.
#include <gtest/gtest.h>

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "save_send_support.h"

using namespace savesend;

namespace {

// The filter string the Save As dialog must be given.
constexpr const char* kPatternFilter = "Korvalis Patterns (*.kvp)|*.kvp|All Files|*.*||";
// The Yes/No/Cancel question shown before a pattern is mailed: Yes sends the KVP file, No sends a
// JPG.
constexpr const char* kRecipientQuestion =
    "Does the recipient have the Korvalis installed on their computer?\n\n(Clicking on the \"Yes\" button will "
    "send this pattern in the Korvalis's own KVP format. Clicking on the \"No\" button will send this pattern as a "
    "JPG picture file, which almost anyone should be able to view.)";
// Shown when composing fails after the JPG choice; it points the user to Export.
constexpr const char* kSendComposeFailed =
    "There was a problem composing the message. This can happen if your computer doesn't know about your e-mail "
    "account.\n\nYou can use Export from the File menu and then manually attach the exported file to an e-mail "
    "message.";
// Shown when Print Shop composing fails; the exported picture stays on the desktop.
constexpr const char* kPrintShopComposeFailed =
    "There was a problem composing the message. This can happen if your computer doesn't know about your e-mail "
    "account.\n\nYour pattern has been exported to a file on your desktop. You can manually attach it to an e-mail "
    "message.";
// Shown whenever an exported picture cannot be written.
constexpr const char* kPictureNotSaved = "Error saving exported image.";

}  // namespace

// ---- Save As ----

TEST_F(SaveSendTest, FirstSaveAsProposesNewInPatternsThenTheCurrentPath) {
  MakeFinishedPattern(false);
  CKorvalisDoc& doc = env->doc;
  // "New" marks a never-saved pattern, so an empty path with the Save As flag must open the
  // dialog.
  doc.SetPathName("New", false);
  const fs::path chosen = patterns / "Rose.kvp";
  env->dialogs.answers.push_back(chosen.string());
  ASSERT_TRUE(doc.DoSave(std::string(), true));

  ASSERT_EQ(env->dialogs.requests.size(), 1u);
  const platform::FileDialogRequest& first = env->dialogs.requests[0];
  EXPECT_FALSE(first.open);
  EXPECT_EQ(first.fileName, "New");
  // The first dialog opens in the Patterns folder, with a trailing slash.
  EXPECT_EQ(first.initialFolder, patterns.string() + "/");
  EXPECT_EQ(first.defaultExtension, ".kvp");
  EXPECT_EQ(first.filter, kPatternFilter);
  EXPECT_TRUE(first.overwritePrompt);
  // A completed save clears the first-save flag, so later dialogs no longer default to Patterns.
  EXPECT_FALSE(g_firstSave);
  EXPECT_EQ(doc.GetPathName(), chosen.string());
  EXPECT_EQ(doc.GetTitle(), "Rose.kvp");
  EXPECT_FALSE(doc.IsModified());

  // Reopened, it is the same pattern.
  DocEnv other;
  // A second environment reads the file back, to show the save wrote a whole pattern and not just
  // a header.
  ASSERT_TRUE(other.doc.OnOpenDocument(chosen.string()));
  EXPECT_EQ(other.doc.m_pieces.size(), doc.m_pieces.size());
  EXPECT_EQ(other.doc.m_work.m_width, static_cast<unsigned>(kWidth));

  // The next Save As proposes the pattern's own path, in the folder last used.
  const fs::path elsewhere = desktop / "Other.kvp";
  env->dialogs.answers.push_back(elsewhere.string());
  doc.OnFileSaveAs();
  ASSERT_EQ(env->dialogs.requests.size(), 2u);
  // Once saved, the proposal is the full current path, and the dialog opens in the folder it was
  // saved to.
  EXPECT_EQ(env->dialogs.requests[1].fileName, chosen.string());
  EXPECT_EQ(env->dialogs.requests[1].initialFolder, patterns.string() + "/");
  // The folder of the answer, the desktop, becomes the one remembered for the next dialog.
  EXPECT_EQ(g_fileDialogFolder, desktop.string() + "/");

  // A picture taken in afterwards is "New" in the current folder; its Save As still starts
  // where the last file went, not in the program's working folder.
  doc.SetPathName("New", false);
  env->dialogs.answers.push_back(std::nullopt);
  doc.OnFileSaveAs();
  ASSERT_EQ(env->dialogs.requests.size(), 3u);
  // A bare "New" is resolved against the working folder for the file name, but the dialog opens in
  // the remembered desktop folder.
  EXPECT_EQ(env->dialogs.requests[2].fileName, (fs::current_path() / "New").string());
  EXPECT_EQ(env->dialogs.requests[2].initialFolder, desktop.string() + "/");
}

TEST_F(SaveSendTest, CancelledSaveAsSavesNothingAndKeepsTheFirstSaveFlag) {
  MakeFinishedPattern(false);
  env->doc.SetPathName("New", false);
  env->doc.SetModifiedFlag(true);
  // An empty answer stands for Cancel.
  env->dialogs.answers.push_back(std::nullopt);
  EXPECT_FALSE(env->doc.DoSave(std::string(), true));
  // A cancelled first save must keep the flag, so the next attempt still starts in Patterns.
  EXPECT_TRUE(g_firstSave);
  EXPECT_TRUE(env->doc.IsModified());
  EXPECT_EQ(env->doc.GetTitle(), "New");
  EXPECT_TRUE(Names(patterns).empty());
}

TEST_F(SaveSendTest, SaveOfANeverSavedPatternAsksEvenWhenAFileNamedNewIsThere) {
  MakeFinishedPattern(false);
  // The path of a new pattern names "New" in some folder; a file of that name may be there.
  const fs::path stranger = root / "New";
  // A file already at the new pattern's path must not turn Save into a silent overwrite.
  WriteText(stranger, "somebody else's file");
  env->doc.SetPathName(stranger.string(), false);
  env->dialogs.answers.push_back(std::nullopt);
  env->doc.OnFileSave();
  EXPECT_EQ(env->dialogs.requests.size(), 1u);
  EXPECT_EQ(ReadText(stranger), "somebody else's file");
}

TEST_F(SaveSendTest, SaveOfASavedPatternWritesWithoutAsking) {
  // Saves to Rose.kvp first, so the pattern has a real path.
  MakeFinishedPattern();
  env->doc.SetModifiedFlag(true);
  env->doc.OnFileSave();
  EXPECT_TRUE(env->dialogs.requests.empty());
  EXPECT_FALSE(env->doc.IsModified());
}

TEST_F(SaveSendTest, APrintedSizeTheReaderRefusesIsNotSaved) {
  MakeFinishedPattern(false);
  const fs::path file = root / "Bad.kvp";
  // 0 and large sizes are stored and read back; only what no pattern can hold is refused.
  for (float bad : {-1.0f, -0.001f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    env->doc.m_width = bad;
    EXPECT_FALSE(env->doc.OnSaveDocument(file.string())) << bad;
    EXPECT_FALSE(fs::exists(file)) << bad;
    ASSERT_FALSE(Texts().empty());
    EXPECT_NE(Texts().back().find("printed size is not usable"), std::string::npos);
  }
  // Every size the reader takes is saved.
  for (float good : {0.0f, 20000.0f}) {
    env->doc.m_width = good;
    EXPECT_TRUE(env->doc.OnSaveDocument(file.string())) << good;
  }
}

// ---- Send ----

TEST_F(SaveSendTest, SendOnANewPatternOnlyAsksForASave) {
  MakeFinishedPattern(false);
  // The check for "New" ignores case.
  for (const char* name : {"New", "NEW", "new", "nEw"}) {
    // One answer is queued, although the only box this command shows here is the information
    // message.
    env->notifier.Script({platform::Answer::No});
    env->doc.SetPathName((root / name).string(), false);
    const std::size_t before = Texts().size();
    env->doc.OnFileSendMail();
    ASSERT_EQ(Texts().size(), before + 1) << name;
    EXPECT_EQ(Texts().back(), "Please save your pattern before trying to send it.");
    EXPECT_EQ(env->notifier.Boxes().back().icon, platform::Icon::Information);
  }
  EXPECT_TRUE(Mailed().empty());
}

TEST_F(SaveSendTest, SendNoMailsAJpgOfTheShownImageThatOutlivesTheCommand) {
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::No});
  env->doc.OnFileSendMail();

  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], kRecipientQuestion);
  EXPECT_EQ(env->notifier.Boxes()[0].buttons, platform::Buttons::YesNoCancel);
  EXPECT_EQ(env->notifier.Boxes()[0].icon, platform::Icon::Question);
  const std::vector<std::string> mailed = Mailed();
  ASSERT_EQ(mailed.size(), 1u);
  const fs::path jpg = mailed[0];
  EXPECT_EQ(jpg.filename(), "Rose.jpg");
  // The JPG sits one folder below the mail copies root, in a subfolder of its own.
  EXPECT_EQ(jpg.parent_path().parent_path(), mailRoot);
  struct stat st {};
  ASSERT_EQ(::stat(jpg.parent_path().c_str(), &st), 0);
  // The subfolder is readable only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Still there after the command: the mail program reads it later.
  const Decoded d = Decode(jpg);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, static_cast<unsigned>(kWidth));
  EXPECT_EQ(d.height, static_cast<unsigned>(kHeight));
  // (8, 10) is inside the red left box. JPEG shifts colours, so a tolerance of 40 per channel is
  // allowed.
  EXPECT_TRUE(Near(d.image->GetPixel24(8, 10), kRed, 40));  // Show Colors is on: the colours
  // The busy indicator was used and every begin was matched by an end.
  EXPECT_EQ(env->notifier.BusyDepth(), 0);
  EXPECT_GT(env->notifier.BusyCalls(), 0);
  // Mailing a JPG does not count as saving, nor as a change.
  EXPECT_FALSE(env->doc.IsModified());
}

TEST_F(SaveSendTest, EverySendGetsItsOwnCopy) {
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::No, platform::Answer::No});
  env->doc.OnFileSendMail();
  env->doc.OnFileSendMail();
  const std::vector<std::string> mailed = Mailed();
  ASSERT_EQ(mailed.size(), 2u);
  // Two sends give two separate paths, and neither overwrites the other.
  EXPECT_NE(mailed[0], mailed[1]);
  EXPECT_TRUE(fs::exists(mailed[0]));
  EXPECT_TRUE(fs::exists(mailed[1]));
}

TEST_F(SaveSendTest, SendCancelDoesNothing) {
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::Cancel});
  env->doc.OnFileSendMail();
  EXPECT_TRUE(Mailed().empty());
  // Cancel returns before the mail copies folder is ever created.
  EXPECT_FALSE(fs::exists(mailRoot));
}

TEST_F(SaveSendTest, SendNoWithAFailingMailProgramShowsTheExportHintAndDropsTheCopy) {
  MakeFinishedPattern();
  env->shell.mailOk = false;
  env->notifier.Script({platform::Answer::No});
  env->doc.OnFileSendMail();
  ASSERT_EQ(Mailed().size(), 1u);
  EXPECT_EQ(Texts().back(), kSendComposeFailed);
  // The compose call was made; when it fails, the JPG and its subfolder are removed.
  EXPECT_FALSE(fs::exists(Mailed()[0]));
  EXPECT_TRUE(Names(mailRoot).empty());
}

TEST_F(SaveSendTest, SendNoWhenThePictureCannotBeWrittenMailsNothing) {
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::No});
  // Inside WithFullDisk, files over 64 bytes fail to write, and SIGXFSZ is ignored so the write
  // returns an error instead of ending the process.
  WithFullDisk([&] { env->doc.OnFileSendMail(); });
  EXPECT_TRUE(Mailed().empty());
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
  EXPECT_TRUE(Names(mailRoot).empty());

  // No place for mail copies at all (the cache is a file): the same.
  fs::remove_all(root / "cache");
  // A plain file where the cache folder should be stops the mail copies folder from being created.
  WriteText(root / "cache", "not a folder");
  env->notifier.Script({platform::Answer::No});
  env->doc.OnFileSendMail();
  EXPECT_TRUE(Mailed().empty());
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
}

TEST_F(SaveSendTest, SendYesMailsTheSavedPatternFileItself) {
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::Yes});
  env->doc.OnFileSendMail();
  ASSERT_EQ(Mailed().size(), 1u);
  // An unmodified saved pattern is mailed from its own path, with no copy made.
  EXPECT_EQ(Mailed()[0], (root / "Rose.kvp").string());
  EXPECT_FALSE(fs::exists(mailRoot));
}

TEST_F(SaveSendTest, SendYesWithChangesMailsACopyAndKeepsThePatternModified) {
  MakeFinishedPattern();
  const std::string saved = ReadText(root / "Rose.kvp");
  // Unsaved changes mean the file on disk is out of date, so Yes must mail a fresh copy.
  env->doc.m_width = 9.0f;
  env->doc.SetModifiedFlag(true);
  env->notifier.Script({platform::Answer::Yes});
  env->doc.OnFileSendMail();

  ASSERT_EQ(Mailed().size(), 1u);
  const fs::path copy = Mailed()[0];
  EXPECT_EQ(copy.filename(), "Rose.kvp");
  EXPECT_EQ(copy.parent_path().parent_path(), mailRoot);
  DocEnv reader;
  ASSERT_TRUE(reader.doc.OnOpenDocument(copy.string()));
  // The copy holds the unsaved width of 9.
  EXPECT_EQ(reader.doc.m_width, 9.0f);
  // The pattern keeps its own file, name and changes.
  EXPECT_EQ(env->doc.GetPathName(), (root / "Rose.kvp").string());
  EXPECT_TRUE(env->doc.IsModified());
  // Sending neither saves the pattern nor clears its modified state.
  EXPECT_EQ(ReadText(root / "Rose.kvp"), saved);
}

TEST_F(SaveSendTest, TheMailedCopyOfAPatternIsAlwaysAKvpFileNamedByTheTitle) {
  MakeFinishedPattern();
  for (const auto& [title, name] : std::vector<std::pair<std::string, std::string>>{
           {"Rose.KVP", "Rose.KVP"}, {"Rose", "Rose.kvp"}, {"a/b.kvp", "a_b.kvp"}, {"Rose.v2.kvp", "Rose.v2.kvp"}}) {
    env->shell.calls.clear();
    env->doc.SetTitle(title);
    env->doc.SetModifiedFlag(true);
    env->notifier.Script({platform::Answer::Yes});
    env->doc.OnFileSendMail();
    ASSERT_EQ(Mailed().size(), 1u) << title;
    EXPECT_EQ(fs::path(Mailed()[0]).filename(), name);
    EXPECT_EQ(fs::path(Mailed()[0]).parent_path().parent_path(), mailRoot);
  }
}

TEST_F(SaveSendTest, SendYesWithAFailingMailProgramSaysSoAndDropsTheCopy) {
  MakeFinishedPattern();
  env->doc.SetModifiedFlag(true);
  env->shell.mailOk = false;
  env->notifier.Script({platform::Answer::Yes});
  env->doc.OnFileSendMail();
  // The failure message is followed, after a blank line, by further text reported for the failure.
  EXPECT_EQ(Texts().back(), "Failed to send mail.\n\nno mail program");
  EXPECT_TRUE(Names(mailRoot).empty());
}

// ---- Send to Print Shop ----

TEST_F(SaveSendTest, PrintShopNeverWritesOverAFileOnTheDesktop) {
  MakeFinishedPattern();
  WriteText(desktop / "Rose.png", "the user's own picture");
  // A link by the next name is not followed either: it is taken, like any file.
  const fs::path elsewhere = root / "elsewhere.png";
  // A dangling link takes the name "Rose (2).png". The export must count it as taken rather than
  // write through it to the link target.
  fs::create_symlink(elsewhere, desktop / "Rose (2).png");

  env->doc.OnSendToPrintShop();
  env->doc.OnSendToPrintShop();

  EXPECT_EQ(ReadText(desktop / "Rose.png"), "the user's own picture");
  EXPECT_FALSE(fs::exists(elsewhere));
  const std::vector<std::string> mailed = Mailed();
  ASSERT_EQ(mailed.size(), 2u);
  // The names skip the taken Rose.png and Rose (2).png, and each send takes the next free number.
  EXPECT_EQ(mailed[0], (desktop / "Rose (3).png").string());
  EXPECT_EQ(mailed[1], (desktop / "Rose (4).png").string());
  const Decoded d = Decode(mailed[0]);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, static_cast<unsigned>(kWidth));
  EXPECT_EQ(d.height, static_cast<unsigned>(kHeight));
  // The PNG keeps the red exactly, unlike the mailed JPG.
  EXPECT_EQ(d.image->GetPixel24(8, 10), kRed);
  EXPECT_TRUE(Texts().empty());
  // Readable as any new file of the user's, not private like a claimed temporary file.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(mailed[0].c_str(), &st), 0);
  // The file gets the default mode for a new file under the current umask.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(SaveSendTest, PrintShopKeepsThePictureWhenTheMailFails) {
  MakeFinishedPattern();
  env->shell.mailOk = false;
  env->doc.OnSendToPrintShop();
  EXPECT_EQ(Texts().back(), kPrintShopComposeFailed);
  // The picture written before the failed compose stays on the desktop.
  EXPECT_TRUE(Decode(desktop / "Rose.png").ok);
}

TEST_F(SaveSendTest, PrintShopWithoutAMailProgramSaysSoAndKeepsThePicture) {
  MakeFinishedPattern();
  WriteText(desktop / "Rose.png", "x");
  env->shell.mailAvailable = false;
  env->doc.OnSendToPrintShop();
  // With no mail program, no compose is attempted. The one message names the picture, "Rose
  // (2).png", because Rose.png was already taken.
  EXPECT_TRUE(Mailed().empty());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0],
            "This computer has no e-mail program set up.\n\nYour pattern has been exported to \"Rose (2).png\" on "
            "your desktop. You can manually attach it to an e-mail message.");
  EXPECT_TRUE(Decode(desktop / "Rose (2).png").ok);
}

TEST_F(SaveSendTest, PrintShopWithoutADesktopWritesNothing) {
  MakeFinishedPattern();
  fs::remove_all(desktop);  // gone since the program started
  env->doc.OnSendToPrintShop();
  EXPECT_EQ(Texts().back(), "Couldn't get Desktop path.");
  EXPECT_TRUE(Mailed().empty());
  // The missing desktop is not recreated; the home folder keeps only Documents.
  EXPECT_EQ(Names(home), std::vector<std::string>{"Documents"});
}

TEST_F(SaveSendTest, PrintShopOnADesktopThatCannotBeWrittenMailsNothing) {
  // /proc refuses new files even to the superuser, so this holds whoever runs the tests.
  MakeFolders("/proc");
  MakeFinishedPattern();
  env->doc.OnSendToPrintShop();
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
  EXPECT_TRUE(Mailed().empty());
}

TEST_F(SaveSendTest, PrintShopOnAFullDiskLeavesNoHalfWrittenPicture) {
  MakeFinishedPattern();
  WithFullDisk([&] { env->doc.OnSendToPrintShop(); });
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
  EXPECT_TRUE(Mailed().empty());
  // A picture cut short by the size limit is removed, not left on the desktop.
  EXPECT_TRUE(Names(desktop).empty());
}

TEST_F(SaveSendTest, AwkwardTitlesGiveOneFileOnTheDesktop) {
  MakeFinishedPattern(false);
  struct Case {
    std::string title;
    std::string expected;
  };
  const std::string longTitle(300, 'x');
  // The expected names show quotes and a leading dash kept, the name cut before its first dot, an
  // empty name becoming "Untitled", and 300 characters cut to 200.
  for (const Case& c :
       {Case{"Rose \"big\".v2.kvp", "Rose \"big\".png"}, Case{"a/../b.kvp", "a_.png"}, Case{".kvp", "Untitled.png"},
        Case{longTitle, std::string(200, 'x') + ".png"}, Case{"-rf.kvp", "-rf.png"}}) {
    env->shell.calls.clear();
    env->doc.SetTitle(c.title);
    env->doc.OnSendToPrintShop();
    ASSERT_EQ(Mailed().size(), 1u) << c.title;
    EXPECT_EQ(Mailed()[0], (desktop / c.expected).string()) << c.title;
    EXPECT_TRUE(fs::is_regular_file(desktop / c.expected)) << c.title;
  }
  // The five titles give five distinct files.
  EXPECT_EQ(Names(desktop).size(), 5u);
  EXPECT_TRUE(Texts().empty());
}

// ---- the command table ----

TEST_F(SaveSendTest, TheCommandsAreInTheDocumentsTableWithTheirEnabling) {
  MakeFinishedPattern();
  namespace cmd = platform::cmd;
  platform::CommandRouter router;
  // Commands are routed through the document's own command table, as a menu would reach them.
  router.SetTarget(platform::CommandRouter::Slot::Document, &env->doc.Commands());
  for (int id : {cmd::kSendToPrintShop, cmd::kFileExport, cmd::kUseAsPaletteTexture, cmd::kFillPaletteFromPattern,
                 cmd::kFileSendMail}) {
    EXPECT_TRUE(router.QueryState(id).enabled) << id;
  }
  env->shell.mailAvailable = false;
  EXPECT_FALSE(router.QueryState(cmd::kFileSendMail).enabled);
  // When the command is disabled, Execute does nothing and reports false, and no box appears.
  EXPECT_FALSE(router.Execute(cmd::kFileSendMail));
  // Print Shop stays enabled without a mail program, because it still writes the picture.
  EXPECT_TRUE(router.QueryState(cmd::kSendToPrintShop).enabled);
  EXPECT_TRUE(Texts().empty());

  env->shell.mailAvailable = true;
  env->notifier.Script({platform::Answer::Cancel});
  // Once enabled, Execute runs the command, and the question is shown even though the queued
  // answer cancels it.
  EXPECT_TRUE(router.Execute(cmd::kFileSendMail));
  EXPECT_EQ(Texts().back(), kRecipientQuestion);
  EXPECT_TRUE(router.Execute(cmd::kSendToPrintShop));
  EXPECT_TRUE(fs::exists(desktop / "Rose.png"));
}
