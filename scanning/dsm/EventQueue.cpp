/*
 * Holds source events in a thread-safe queue that the scan thread fills and the manager empties on
 * the application thread. Every push calls the wake callback, so the application comes back for
 * the item.
 */
#include "scanning/dsm/EventQueue.h"

#include <utility>

namespace scanning {

void EventQueue::SetWake(void (*wake)(void*), void* context) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_wake = wake;
  m_context = context;
}

// The callback is copied under the lock and called outside it, so a callback that reaches Push or
// Pop again does not block on the same mutex.
void EventQueue::Wake() const {
  void (*wake)(void*);
  void* context;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    wake = m_wake;
    context = m_context;
  }
  if (wake) wake(context);
}

void EventQueue::Push(Kind kind, std::string text) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back(Item{kind, std::move(text), 0});
  }
  Wake();
}

// The percent is always stored, but the queued item carries none; Pop fills in the latest.
// Example: pushes of 10, 20 and 30 within 250 ms queue one item, which pops as 30.
void EventQueue::PushProgress(int percent) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_percent = percent;
    const auto now = std::chrono::steady_clock::now();
    if (m_progressQueued || now - m_lastProgress < std::chrono::milliseconds(250)) return;
    m_progressQueued = true;
    m_lastProgress = now;
    m_items.push_back(Item{Kind::Progress, {}, 0});
  }
  Wake();
}

// A popped Progress item takes the newest percent and frees the slot for the next progress push.
bool EventQueue::Pop(Item& item) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_items.empty()) return false;
  item = std::move(m_items.front());
  m_items.pop_front();
  if (item.kind == Kind::Progress) {
    item.percent = m_percent;
    m_progressQueued = false;
  }
  return true;
}

bool EventQueue::Empty() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_items.empty();
}

// Drops every waiting item; a dropped progress item no longer blocks the next progress push.
void EventQueue::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_items.clear();
  m_progressQueued = false;
  m_percent = -1;
}

}  // namespace scanning
