// The application's commands and start-up helpers without a window: the extension rule,
// the recent-file list, the Patterns links, the command line, and the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Profile.h"
#include "shell/AppCommands.h"
#include "shell/FrameSettings.h"
#include "shell/RecentFiles.h"
#include "shell/StartUp.h"

namespace fs = std::filesystem;

namespace {

TEST(AppCommands, ExtensionTestIgnoresCaseAndTrailingBlanksOnly) {
  struct Case {
    const char* path;
    const char* ext;
    bool expected;
  } cases[] = {
      {"/p/rose.kvp", ".kvp", true},
      {"/p/rose.KVP", ".kvp", true},
      {"/p/rose.kvp  ", ".kvp", true},
      {"/p/rose.kvp.bak", ".kvp", false},
      {"/p/scan.PDF", ".pdf", true},
      {"kvp", ".kvp", false},
      {"", ".kvp", false},
      {"/p/a.txt", ".kvp", false},
      {".kvp", ".kvp", true},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::HasExtension(c.path, c.ext), c.expected) << c.path;
}

TEST(RecentFiles, NewestFirstFourAtMostAndWrittenAtOnce) {
  platform::MemoryProfile profile;
  shell::RecentFiles recent(profile, 4);
  for (const char* p : {"/a.kvp", "/b.kvp", "/c.kvp", "/d.kvp", "/e.kvp"}) recent.Add(p);
  ASSERT_EQ(recent.Entries().size(), 4u);
  EXPECT_EQ(recent.Entries().front(), "/e.kvp");
  EXPECT_EQ(recent.Entries().back(), "/b.kvp");
  recent.Add("/c.kvp");  // an entry opened again moves up, not in twice
  EXPECT_EQ(recent.Entries()[0], "/c.kvp");
  EXPECT_EQ(recent.Entries()[1], "/e.kvp");
  EXPECT_EQ(recent.Entries().size(), 4u);
  EXPECT_EQ(profile.GetString(shell::kRecentFileSection, "File1", ""), "/c.kvp");
  EXPECT_EQ(profile.GetString(shell::kRecentFileSection, "File4", ""), "/b.kvp");

  shell::RecentFiles again(profile, 4);  // the next run reads the same list
  EXPECT_EQ(again.Entries(), recent.Entries());
  again.Remove(0);
  EXPECT_EQ(again.Entries().size(), 3u);
  EXPECT_EQ(profile.GetString(shell::kRecentFileSection, "File4", "x"), "");
}

TEST(RecentFiles, MenuTextsNumberShortenAndKeepAmpersands) {
  platform::MemoryProfile profile;
  shell::RecentFiles recent(profile, 4);
  recent.Add("/home/u/Patterns/Rose & Vine.kvp");
  recent.Add("/home/u/" + std::string(80, 'x') + "/Iris.kvp");
  EXPECT_EQ(recent.MenuText(1, ""), "&2 /home/u/Patterns/Rose && Vine.kvp");
  EXPECT_EQ(recent.MenuText(1, "/home/u/Patterns/"), "&2 Rose && Vine.kvp");
  const std::string longText = recent.MenuText(0, "");
  EXPECT_LE(longText.size(), 64u);
  EXPECT_NE(longText.find(".../Iris.kvp"), std::string::npos);
}

TEST(RecentFiles, GarbageInTheSettingsIsDropped) {
  platform::MemoryProfile profile;
  profile.WriteString(shell::kRecentFileSection, "File1", "/a.kvp");
  profile.WriteString(shell::kRecentFileSection, "File2", "/a.kvp");
  profile.WriteString(shell::kRecentFileSection, "File3", std::string(5000, 'y'));
  profile.WriteString(shell::kRecentFileSection, "File4", "/b.kvp");
  shell::RecentFiles recent(profile, 4);
  EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/a.kvp", "/b.kvp"}));
}

TEST(StartUp, LinksOnlyToFoldersThatExistAndNeverOverAnything) {
  char tmpl[] = "/tmp/kv-startup-XXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  const fs::path program = root / "program";
  fs::create_directories(program / "Patterns/Sample Korvalis Patterns");
  const fs::path patterns = root / "docs/Patterns/";
  shell::PreparePatternsFolder(patterns.string(), program.string() + "/");
  EXPECT_EQ(fs::read_symlink(patterns / "Sample Korvalis Patterns"), program / "Patterns/Sample Korvalis Patterns");
  EXPECT_EQ(fs::read_symlink(patterns / "Old Korvalis Patterns"), program);

  // A second start, and a user's own folder of that name: nothing is replaced.
  const fs::path other = root / "docs2/Patterns/";
  fs::create_directories(other / "Old Korvalis Patterns");
  fs::create_symlink(root / "nowhere", other / "Sample Korvalis Patterns");
  shell::PreparePatternsFolder(other.string(), program.string() + "/");
  shell::PreparePatternsFolder(patterns.string(), program.string() + "/");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(other / "Old Korvalis Patterns")));
  EXPECT_EQ(fs::read_symlink(other / "Sample Korvalis Patterns"), root / "nowhere");

  // A program folder without sample patterns gets no dangling link.
  const fs::path bare = root / "docs3/Patterns/";
  shell::PreparePatternsFolder(bare.string(), (root / "bare/").string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(bare / "Sample Korvalis Patterns")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(bare / "Old Korvalis Patterns")));
  fs::remove_all(root);
}

TEST(StartUp, CommandLineFileIsTheFirstArgumentThatIsNoOption) {
  EXPECT_EQ(shell::CommandLineFile({"korvalis"}), "");
  EXPECT_EQ(shell::CommandLineFile({"korvalis", "--gtest_filter=X", "My Rose.kvp"}), "My Rose.kvp");
  EXPECT_EQ(shell::CommandLineFile({"korvalis", "a.kvp", "b.kvp"}), "a.kvp");
}

// GTK is asked not to look for OpenGL while it starts, and the request is gone again before
// any program is started from here; what the user set is theirs.
TEST(StartUp, OpenGlIsSkippedOnlyWhileGtkStartsAndNeverOverTheUsersChoice) {
  const char* before = std::getenv("GDK_GL");
  const std::string saved = before ? before : "";
  struct Case {
    const char* users;  // nullptr: not set
    bool asked;
    const char* whileStarting;
    const char* afterwards;
  };
  const Case cases[] = {
      {nullptr, true, "disable", nullptr}, {"always", false, "always", "always"}, {"", false, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users ? c.users : "(not set)");
    if (c.users) {
      setenv("GDK_GL", c.users, 1);
    } else {
      unsetenv("GDK_GL");
    }
    EXPECT_EQ(shell::SkipOpenGlAtStartUp(), c.asked);
    const char* now = std::getenv("GDK_GL");
    ASSERT_EQ(now != nullptr, c.whileStarting != nullptr);
    if (now) {
      EXPECT_STREQ(now, c.whileStarting);
    }
    shell::EndOpenGlSkip();
    shell::EndOpenGlSkip();  // a second end changes nothing
    now = std::getenv("GDK_GL");
    ASSERT_EQ(now != nullptr, c.afterwards != nullptr);
    if (now) {
      EXPECT_STREQ(now, c.afterwards);
    }
  }
  if (before) {
    setenv("GDK_GL", saved.c_str(), 1);
  } else {
    unsetenv("GDK_GL");
  }
}

TEST(FrameSettings, StoredValuesAndTheirToggles) {
  namespace cmd = platform::cmd;
  platform::MemoryProfile profile;
  profile.WriteInt("", shell::kTintKey, 7);  // never written by the program: red, unchecked
  profile.WriteInt("", shell::kScanMethodKey, 5);
  shell::FrameSettings settings(profile);
  platform::CommandTarget frame;
  settings.Register(frame);
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Frame, &frame);

  EXPECT_TRUE(settings.PrintLinesRed());
  EXPECT_EQ(router.QueryState(cmd::kPrintLinesRed).check, 0);
  ASSERT_TRUE(router.Execute(cmd::kPrintLinesRed));
  EXPECT_EQ(settings.Tint(), 248);
  EXPECT_EQ(profile.GetInt("", shell::kTintKey, 0), 248);

  // An unknown method scans as the source manager does, but neither radio shows it.
  EXPECT_FALSE(settings.ScansWithHelper());
  EXPECT_EQ(router.QueryState(cmd::kScanMethodTwain).check, 0);
  EXPECT_EQ(router.QueryState(cmd::kScanMethodWia).check, 0);
  // Select Scanner stays greyed while nobody handles it.
  EXPECT_FALSE(router.QueryState(cmd::kSelectScanner).enabled);
}

}  // namespace
