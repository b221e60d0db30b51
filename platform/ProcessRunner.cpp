/*
 * Runs other programs through posix_spawnp and follows them with waitpid. Run spawns, then polls
 * every 20 ms, checking in turn whether the child has ended, whether the caller still wants to
 * wait and whether the deadline has passed. A cancel, or a timeout under OnTimeout::Terminate,
 * goes through Terminate, which reaps the child itself; LeaveRunning and Start hand the pid to a
 * detached reaping thread. FindOnPath only inspects files.
 */
#include "platform/ProcessRunner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Run and Terminate poll at this interval; Terminate allows kTermGrace after SIGTERM before
// sending SIGKILL.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kTermGrace = std::chrono::milliseconds(2000);

// Spawns argv with stdin from /dev/null, in a process group of its own so that a timeout
// can stop whatever it started as well.
pid_t Spawn(const std::vector<std::string>& argv, bool ownGroup, std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "no program given";
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // args points into argv's strings, so they must stay alive until posix_spawnp returns; the final
  // nullptr ends the list as the call requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Process group 0 makes the child lead a new group whose id is its own pid, the group that
    // kill(-pid) in Terminate addresses.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    // The loop repeats only when the wait was interrupted; once the child is reaped, or waitpid
    // fails otherwise, the thread ends.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Non-blocking check; true once the child has ended (status filled).
bool Ended(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r == 0) return false;
    // Any other error, such as the child already reaped, reports it as ended with status -1, which
    // Fill turns into NotStarted.
    if (errno != EINTR) {
      status = -1;
      return true;  // not our child any more: nothing left to wait for
    }
  }
}

void Fill(ProcessOutcome& out, int status) {
  if (status == -1) {
    out.state = ProcessOutcome::State::NotStarted;
    out.error = "lost track of the program";
  } else if (WIFEXITED(status)) {
    out.state = ProcessOutcome::State::Exited;
    out.exitCode = WEXITSTATUS(status);
  } else {
    out.state = ProcessOutcome::State::Signalled;
    out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
}

void Terminate(pid_t pid) {
  ::kill(-pid, SIGTERM);
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Ended(pid, status)) return;
    std::this_thread::sleep_for(kPollInterval);
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // After SIGKILL the wait has no limit, so the child is reaped before Terminate returns.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ProcessOutcome ProcessRunner::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                  OnTimeout onTimeout, const std::function<bool()>& keepWaiting) {
  ProcessOutcome out;
  const pid_t pid = Spawn(argv, onTimeout == OnTimeout::Terminate, out.error);
  if (pid < 0) return out;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    if (Ended(pid, status)) {
      Fill(out, status);
      return out;
    }
    // keepWaiting runs only after the ended check, so a child that has already finished is
    // reported as finished even when the caller asks to stop.
    if (keepWaiting && !keepWaiting()) {
      Terminate(pid);
      out.state = ProcessOutcome::State::Cancelled;
      return out;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  out.state = ProcessOutcome::State::TimedOut;
  if (onTimeout == OnTimeout::Terminate) {
    Terminate(pid);
  } else {
    ReapInBackground(pid);
  }
  return out;
}

bool ProcessRunner::Start(const std::vector<std::string>& argv, std::string& error) {
  const pid_t pid = Spawn(argv, false, error);
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

bool FindOnPath(const std::string& name) {
  if (name.empty()) return false;
  auto executable = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  // A name containing a slash is checked as given, not searched for.
  if (name.find('/') != std::string::npos) return executable(name);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    std::string candidate = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty PATH entry, including one left by a leading or trailing colon, stands for the
    // current directory: "/usr/bin:" tries "/usr/bin/name", then "./name".
    if (candidate.empty()) candidate.push_back('.');
    candidate.push_back('/');
    candidate.append(name);
    if (executable(candidate)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace platform
