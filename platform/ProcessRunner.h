// Other programs, started with an argument vector (never through a shell, so nothing in an
// argument is ever interpreted), looked up on PATH, with their exit status.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProcessOutcome {
  enum class State {
    Exited,      // exitCode holds its status
    Signalled,   // ended by a signal (signal holds it)
    TimedOut,    // still running when the wait ended
    Cancelled,   // the caller stopped waiting
    NotStarted,  // error says why
  };
  State state = State::NotStarted;
  int exitCode = -1;
  int signal = 0;
  std::string error;

  bool Succeeded() const { return state == State::Exited && exitCode == 0; }
};

enum class OnTimeout {
  Terminate,     // SIGTERM, then SIGKILL after a short grace: the program is gone afterwards
  LeaveRunning,  // the program goes on; it is reaped in the background when it ends
};

class IProcessRunner {
public:
  virtual ~IProcessRunner() = default;

  // Runs argv and waits at most `timeout`. keepWaiting, when given, is called about every
  // 20 ms while waiting (a user interface pumps its events there); returning false stops
  // the wait as Cancelled and the program is terminated.
  virtual ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                             OnTimeout onTimeout = OnTimeout::Terminate,
                             const std::function<bool()>& keepWaiting = {}) = 0;
  // Starts argv without waiting; it is reaped in the background.
  virtual bool Start(const std::vector<std::string>& argv, std::string& error) = 0;
};

class ProcessRunner final : public IProcessRunner {
public:
  ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                     OnTimeout onTimeout = OnTimeout::Terminate,
                     const std::function<bool()>& keepWaiting = {}) override;
  bool Start(const std::vector<std::string>& argv, std::string& error) override;
};

// True when an executable of this name is found on PATH (or the name is a path to one).
bool FindOnPath(const std::string& name);

}  // namespace platform
