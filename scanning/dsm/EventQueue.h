// What the source has to tell the application, in order. Each push wakes the application
// once; progress is coalesced so a fast scan cannot flood the event loop.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>

#include "scanning/twain.h"

namespace scanning {

class EventQueue {
public:
  enum class Kind { XferReady, CloseRequest, Error, Progress };
  struct Item {
    Kind kind = Kind::CloseRequest;
    std::string text;
    int percent = 0;
  };

  void SetWake(void (*wake)(void*), void* context);
  void Push(Kind kind, std::string text = {});
  // Refreshes the shared percent; queues one Progress item unless one is waiting or the
  // last one went out less than 250 ms ago.
  void PushProgress(int percent);
  bool Pop(Item& item);
  bool Empty() const;
  void Clear();
  void Wake() const;

private:
  mutable std::mutex m_mutex;
  std::deque<Item> m_items;
  void (*m_wake)(void*) = nullptr;
  void* m_context = nullptr;
  int m_percent = -1;
  bool m_progressQueued = false;
  std::chrono::steady_clock::time_point m_lastProgress{};
};

}  // namespace scanning
