#include "support/thread_count.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace testthreads {

int Running() {
  // ThreadSanitizer's runtime starts a helper thread of its own when the program starts its
  // first thread: one thread is started here first, so that helper is in every count.
  static const bool runtimeThreadsUp = [] {
    std::thread([] {}).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }();
  (void)runtimeThreadsUp;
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
