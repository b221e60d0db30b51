/*
 * Tests platform::LinuxShell, built over a ProcessRunner, on opening web addresses and files,
 * composing mail, moving files to Trash and deleting them. FakeXdg puts scripts named xdg-open and
 * xdg-email at the front of PATH; each writes its own name and then its arguments, one per line,
 * to a log and exits with KORVALIS_FAKE_EXIT or 0, so a test reads exactly which tool ran with
 * which arguments. PATH and KORVALIS_FAKE_EXIT are process-wide, so FakeXdg restores both when it
 * is destroyed. The Trash and delete tests use the real file system and no scripts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/LinuxShell.h"

namespace {

namespace fs = std::filesystem;

// Stand-in xdg-open and xdg-email first on PATH: they write their arguments, one a line,
// to a log and exit with the status asked for.
struct FakeXdg {
  fs::path dir = fs::temp_directory_path() / ("korvalis-xdg-" + std::to_string(::getpid()));
  fs::path log = dir / "log";
  // Member initializers run before the constructor body, so this captures PATH before it is
  // changed; an unset PATH is kept as empty.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  FakeXdg() {
    fs::create_directories(dir / "bin");
    for (const char* tool : {"xdg-open", "xdg-email"}) {
      const fs::path script = dir / "bin" / tool;
      // The log is opened with >, so each run overwrites it and Log shows only the last call;
      // basename of $0 records which of the two tools ran.
      std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\")\" \"$@\" > \"" << log.string()
                            << "\"\nexit ${KORVALIS_FAKE_EXIT:-0}\n";
      // owner_all includes execute, without which the scripts could not be run from PATH.
      fs::permissions(script, fs::perms::owner_all);
    }
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    ::unsetenv("KORVALIS_FAKE_EXIT");
  }
  // Puts PATH back even when a test replaced it outright, as the MailAvailable test does.
  ~FakeXdg() {
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("KORVALIS_FAKE_EXIT");
    fs::remove_all(dir);
  }
  std::string Log() const {
    std::ifstream in(log);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The ? and & in the address reach xdg-open unchanged in one argument, so nothing split or
// interpreted it; later, an exit status of 3 from the tool makes OpenUrl fail with a reason.
TEST(LinuxShell, WebAddressesGoToXdgOpenAsOneArgument) {
  FakeXdg xdg;
  platform::ProcessRunner runner;
  platform::LinuxShell shell(runner);
  const auto ok = shell.OpenUrl("http://www.korvalis.example/download.php?check=kv&have=3.5");
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(xdg.Log(), "xdg-open\nhttp://www.korvalis.example/download.php?check=kv&have=3.5\n");

  ::setenv("KORVALIS_FAKE_EXIT", "3", 1);
  const auto failed = shell.OpenUrl("https://www.korvalis.example/");
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.error.empty());
}

TEST(LinuxShell, AnythingButAPlainWebAddressIsRefusedUnopened) {
  FakeXdg xdg;
  platform::ProcessRunner runner;
  platform::LinuxShell shell(runner);
  for (const char* bad :
       {"file:///etc/passwd", "javascript:alert(1)", "--help", "http://a.example/x y", "http://a.example/\n--x"}) {
    EXPECT_FALSE(shell.OpenUrl(bad).ok) << bad;
  }
  EXPECT_FALSE(fs::exists(xdg.log));
}

TEST(LinuxShell, FilesOpenByAbsolutePathAndMailCarriesTheAttachment) {
  FakeXdg xdg;
  platform::ProcessRunner runner;
  platform::LinuxShell shell(runner);
  // The name starts with a dash and contains a space, yet it reaches both tools as one whole
  // absolute path.
  const fs::path file = xdg.dir / "-Rose pattern.jpg";
  std::ofstream(file) << "x";
  ASSERT_TRUE(shell.OpenFile(file.string()).ok);
  EXPECT_EQ(xdg.Log(), "xdg-open\n" + file.string() + "\n");
  ASSERT_TRUE(shell.ComposeMail(file.string()).ok);
  EXPECT_EQ(xdg.Log(), "xdg-email\n--attach\n" + file.string() + "\n");
  // The attachment is left where it is: the mail program reads it later.
  EXPECT_TRUE(fs::exists(file));
  // A missing file fails in both calls.
  EXPECT_FALSE(shell.OpenFile((xdg.dir / "missing.pdf").string()).ok);
  EXPECT_FALSE(shell.ComposeMail((xdg.dir / "missing.jpg").string()).ok);
}

TEST(LinuxShell, MailIsAvailableOnlyWithXdgEmailOnThePath) {
  FakeXdg xdg;
  platform::ProcessRunner runner;
  platform::LinuxShell shell(runner);
  EXPECT_TRUE(shell.MailAvailable());
  ::setenv("PATH", xdg.dir.string().c_str(), 1);  // a folder without the tools
  EXPECT_FALSE(shell.MailAvailable());
}

TEST(LinuxShell, TrashMovesTheFileOrSaysWhyNot) {
  const fs::path dir = fs::temp_directory_path() / ("korvalis-trash-" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  const fs::path file = dir / "Rose.kvp";
  std::ofstream(file) << "KVP1";
  platform::ProcessRunner runner;
  platform::LinuxShell shell(runner);
  std::string error;
  const platform::TrashResult r = shell.MoveToTrash(file.string(), error);
  if (r == platform::TrashResult::Done) {
    EXPECT_FALSE(fs::exists(file));
  } else {
    // Some file systems have no Trash; the file is then left alone with a reason.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(error.empty());
  }
  error.clear();
  // A missing file gives Failed with a reason, whatever the file system supports.
  EXPECT_EQ(shell.MoveToTrash((dir / "missing.kvp").string(), error), platform::TrashResult::Failed);
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

TEST(LinuxShell, DeleteRemovesFilesOnly) {
  const fs::path dir = fs::temp_directory_path() / ("korvalis-del-" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "a.kvp") << "x";
  platform::ProcessRunner runner;
  platform::LinuxShell shell(runner);
  EXPECT_TRUE(shell.DeleteFile((dir / "a.kvp").string()).ok);
  EXPECT_FALSE(fs::exists(dir / "a.kvp"));
  EXPECT_FALSE(shell.DeleteFile((dir / "folder").string()).ok);
  EXPECT_TRUE(fs::exists(dir / "folder"));
  // The second delete of a.kvp fails because the file is already gone.
  EXPECT_FALSE(shell.DeleteFile((dir / "a.kvp").string()).ok);
  fs::remove_all(dir);
}

}  // namespace
