#include "support/thread_count.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace testthreads {

int Running() {
  std::error_code ec;
  int n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

int RunningSettled(int expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int n = Running();
  while (n != expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    n = Running();
  }
  return n;
}

}  // namespace testthreads
