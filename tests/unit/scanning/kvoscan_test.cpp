// The scan helper program: one page to a PNG file, and an exit code for every way it ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "imaging/raster_image.h"
#include "unit/scanning/sane_env.h"

extern char** environ;

namespace {

using Conf = std::map<std::string, std::string>;

const std::string kHelper = std::string(KORVALIS_BINARY_DIR) + "/bin/KVOScan";

pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kHelper.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // SANE's test backend leaks a buffer on failed scans; in a sanitizer build that would
  // turn every such exit into a leak report, so the helper runs without leak checking.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) envp.push_back(*e);
  static char noLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0";
  envp.push_back(noLeakCheck);
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, kHelper.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A scan of the test backend takes well under a second even in a sanitizer build; a helper
// still running after a minute is stuck, and is killed so the run goes on to the next test.
constexpr std::chrono::seconds kHelperTimeLimit{60};

int Wait(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kHelperTimeLimit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      ADD_FAILURE() << "lost track of the scan helper (pid " << pid << ")";
      return -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the scan helper did not finish within " << kHelperTimeLimit.count() << " s and was killed";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunHelper(const std::vector<std::string>& args) {
  const pid_t pid = Start(args);
  return pid > 0 ? Wait(pid) : -1;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST(ScanHelper, WritesOnePageAsPng) {
  SaneTestEnv env;
  const std::string out = env.ConfigHome() + "/page.png";
  ASSERT_EQ(RunHelper({out}), 0);
  CRasterImage img;
  ASSERT_EQ(img.LoadFile(out, kFileTypePng), 0);
  EXPECT_EQ(img.m_width, 2362u);  // 8.75 x 12 in at 300 dpi, clamped to the 200 mm bed
  EXPECT_EQ(img.m_height, 2362u);
  EXPECT_EQ(img.m_bits, 24);
}

TEST(ScanHelper, FallsBackToTheFirstScannerWhenTheStoredOneIsGone) {
  SaneTestEnv env(Conf{{"test-picture", "\"Solid white\""}});
  ::mkdir((env.ConfigHome() + "/kvdsm").c_str(), 0700);
  std::ofstream(env.ConfigHome() + "/kvdsm/default-source") << "test:9\n";
  const std::string out = env.ConfigHome() + "/page.png";
  ASSERT_EQ(RunHelper({out}), 0);
  CRasterImage img;
  ASSERT_EQ(img.LoadFile(out, kFileTypePng), 0);
  EXPECT_EQ(img.GetPixel24(10, 10), 0xFFFFFFu);
}

TEST(ScanHelper, ExitCodesAndNoFileUnlessWritten) {
  struct Case {
    const char* name;
    Conf conf;
    bool backend;
    int code;
  } cases[] = {
      {"no scanner", {}, false, 2},
      {"jammed", {{"read-status-code", "\"SANE_STATUS_JAMMED\""}}, true, 3},
      {"no documents", {{"read-status-code", "\"SANE_STATUS_NO_DOCS\""}}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaneTestEnv env(c.conf, c.backend);
    const std::string out = env.ConfigHome() + "/page.png";
    EXPECT_EQ(RunHelper({out}), c.code);
    EXPECT_FALSE(Exists(out));
  }
  SaneTestEnv env;
  EXPECT_EQ(RunHelper({}), 1);
  EXPECT_EQ(RunHelper({"a.png", "b.png"}), 1);
  EXPECT_EQ(RunHelper({env.ConfigHome() + "/no-such-folder/page.png"}), 5);
}

TEST(ScanHelper, TerminationCancelsTheScan) {
  SaneTestEnv env(Conf{
      {"read-delay", "true"}, {"read-delay-duration", "200000"}, {"read-limit", "true"}, {"read-limit-size", "256"}});
  const std::string out = env.ConfigHome() + "/page.png";
  const pid_t pid = Start({out});
  ASSERT_GT(pid, 0);
  // Long enough for the helper to start and install its handler even under the sanitizers on
  // a busy machine; the slowed scan lasts far longer than this.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), 4);
  EXPECT_FALSE(Exists(out));
}

}  // namespace
