/*
 * Tests platform::ProcessRunner and FindOnPath by running real programs (true, sh, sleep) and
 * checking each outcome state: Exited, NotStarted, TimedOut and Cancelled. Scratch gives a test
 * its own temporary directory, where child shells write files that the test then reads back or
 * waits for. Alive reads /proc to tell a live process from one that has exited or become a zombie,
 * so the timeout test can check that both the shell and the child it started were stopped. Run
 * takes argv, a time limit, an optional OnTimeout policy and an optional predicate. Start launches
 * a program without waiting for it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using State = platform::ProcessOutcome::State;

struct Scratch {
  // The process id in the name keeps test binaries that run at the same time apart, and the
  // destructor removes everything the children wrote.
  fs::path dir = fs::temp_directory_path() / ("korvalis-proc-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool WaitFor(const std::string& name) const {
    // Polls up to 300 times at 10 ms each, about 3 s in all, then checks once more so the result
    // reflects the final state.
    for (int i = 0; i < 300 && !fs::exists(dir / name); ++i) std::this_thread::sleep_for(10ms);
    return fs::exists(dir / name);
  }
};

// Running, as opposed to gone or a zombie waiting for a parent to reap it.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The search uses rfind because the command name in parentheses may itself contain spaces or
  // ')'. The state letter sits two characters after the last ')', and 'Z' marks a zombie. A stat
  // file that cannot be read means the process is gone, so the function returns false.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(ProcessRunner, ExitStatusIsReported) {
  platform::ProcessRunner r;
  EXPECT_TRUE(r.Run({"true"}, 5s).Succeeded());
  const auto out = r.Run({"sh", "-c", "exit 7"}, 5s);
  EXPECT_EQ(out.state, State::Exited);
  EXPECT_EQ(out.exitCode, 7);
  EXPECT_FALSE(out.Succeeded());
}

TEST(ProcessRunner, ArgumentsReachTheProgramExactlyAsGiven) {
  Scratch s;
  platform::ProcessRunner r;
  // Holds shell metacharacters. If the arguments were joined into a command line, this would run
  // "echo pwned > x" and expand $HOME, `id` and *.
  const std::string tricky = "a b; echo pwned > x \"$HOME\" `id` *";
  // The "sh" after the script becomes $0, so tricky arrives as $1 and the output path as $2.
  const auto out = r.Run({"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, (s.dir / "arg").string()}, 5s);
  ASSERT_TRUE(out.Succeeded());
  EXPECT_EQ(s.Read("arg"), tricky);
  EXPECT_FALSE(fs::exists(s.dir / "x"));
}

TEST(ProcessRunner, MissingProgramIsNotStarted) {
  platform::ProcessRunner r;
  const auto out = r.Run({"korvalis-no-such-program"}, 1s);
  EXPECT_EQ(out.state, State::NotStarted);
  EXPECT_FALSE(out.error.empty());
  EXPECT_EQ(r.Run({}, 1s).state, State::NotStarted);
  std::string error;
  EXPECT_FALSE(r.Start({"korvalis-no-such-program"}, error));
  EXPECT_FALSE(error.empty());
}

TEST(ProcessRunner, TimeoutTerminatesTheProgramAndWhatItStarted) {
  Scratch s;
  platform::ProcessRunner r;
  const std::string pids = (s.dir / "pids").string();
  // The script records its own pid ($$) and the background sleep's pid ($!), then waits, so the
  // 300 ms limit has to stop both of them.
  const auto out = r.Run({"sh", "-c", "sleep 30 & echo $$ $! > \"$1\"; wait", "sh", pids}, 300ms);
  EXPECT_EQ(out.state, State::TimedOut);
  std::istringstream in(s.Read("pids"));
  pid_t shell = 0, child = 0;
  in >> shell >> child;
  ASSERT_GT(shell, 0);
  ASSERT_GT(child, 0);
  // The short pause lets termination take effect before /proc is read.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(Alive(shell));
  EXPECT_FALSE(Alive(child));
}

TEST(ProcessRunner, CallerCanStopWaiting) {
  platform::ProcessRunner r;
  int polls = 0;
  const auto start = std::chrono::steady_clock::now();
  // The predicate returns true on polls 1 to 4 and false on poll 5, which ends the run as
  // Cancelled. The 10 s bound shows that Run did not wait out the 60 s limit.
  const auto out = r.Run({"sleep", "30"}, 60s, platform::OnTimeout::Terminate, [&] { return ++polls < 5; });
  EXPECT_EQ(out.state, State::Cancelled);
  EXPECT_EQ(polls, 5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(ProcessRunner, LeftRunningProgramGoesOnAndFinishes) {
  Scratch s;
  platform::ProcessRunner r;
  const std::string done = (s.dir / "done").string();
  // With LeaveRunning, Run returns TimedOut after 50 ms while the shell goes on and touches the
  // file about 0.5 s later.
  const auto out = r.Run({"sh", "-c", "sleep 0.5; touch \"$1\"", "sh", done}, 50ms, platform::OnTimeout::LeaveRunning);
  EXPECT_EQ(out.state, State::TimedOut);
  EXPECT_FALSE(fs::exists(done));
  EXPECT_TRUE(s.WaitFor("done"));
}

TEST(ProcessRunner, StartDoesNotWait) {
  Scratch s;
  platform::ProcessRunner r;
  std::string error;
  ASSERT_TRUE(r.Start({"sh", "-c", "echo hi > \"$1\"", "sh", (s.dir / "started").string()}, error)) << error;
  EXPECT_TRUE(s.WaitFor("started"));
}

TEST(ProcessRunner, FindOnPath) {
  // Both a bare name found on PATH and an absolute path are accepted. An empty name, a missing
  // program and a file without execute permission are all rejected.
  EXPECT_TRUE(platform::FindOnPath("sh"));
  EXPECT_TRUE(platform::FindOnPath("/bin/sh"));
  EXPECT_FALSE(platform::FindOnPath("korvalis-no-such-program"));
  EXPECT_FALSE(platform::FindOnPath(""));
  EXPECT_FALSE(platform::FindOnPath("/etc/passwd"));  // not executable
}

}  // namespace
