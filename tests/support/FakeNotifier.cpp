/*
 * Records every message box and window notice the code under test produces, copies each into a
 * shared EventLog when one is given, and answers boxes from a queue of scripted answers. The
 * onShow and notice callbacks let a test inspect state at the moment each call arrives.
 */
#include "support/FakeNotifier.h"

#include <algorithm>
#include <cstdio>

namespace fakes {

platform::Answer FakeNotifier::Show(const platform::MessageBox& box) {
  m_boxes.push_back(box);
  if (m_log) m_log->push_back("Message: " + box.text);
  if (onShow) onShow(box);
  // Once the script is used up, the box's own safe answer for its buttons is returned, so an
  // unscripted box still gets an answer.
  if (m_answers.empty()) return platform::SafeAnswer(box.buttons);
  const platform::Answer a = m_answers.front();
  m_answers.pop_front();
  return a;
}

// Depth tracks open nesting and goes back down in EndBusy; the call count only grows until Reset.
void FakeNotifier::BeginBusy() {
  ++m_busyDepth;
  ++m_busyCalls;
}

void FakeNotifier::EndBusy() { --m_busyDepth; }

std::vector<std::string> FakeNotifier::Texts() const {
  std::vector<std::string> texts;
  for (const auto& b : m_boxes) texts.push_back(b.text);
  return texts;
}

void FakeDocNotices::Record(const std::string& call) {
  m_calls.push_back(call);
  if (m_log) m_log->push_back(call);
}

void FakeDocNotices::ShowStep() {
  Record("ShowStep");
  if (onShowStep) onShowStep();
}

void FakeDocNotices::SetZoom(float zoom) {
  char buf[48];
  // %g drops trailing zeros, so 1.5 records SetZoom(1.5) and 2.0 records SetZoom(2).
  std::snprintf(buf, sizeof buf, "SetZoom(%g)", static_cast<double>(zoom));
  Record(buf);
}

void FakeDocNotices::SetShowColors(bool on) {
  m_showColors = on;
  Record(on ? "SetShowColors(true)" : "SetShowColors(false)");
}

void FakeDocNotices::UpdateAllViews() { Record("UpdateAllViews"); }

void FakeDocNotices::SetPaletteEntry(int index, const CGlass& glass) {
  Record("SetPaletteEntry(" + std::to_string(index) + ")");
  if (onSetPaletteEntry) onSetPaletteEntry(index, glass);
}

void FakeDocNotices::SetCaption(const std::string& caption) {
  m_caption = caption;
  Record("SetCaption(" + caption + ")");
}

int FakeDocNotices::Count(const std::string& call) const {
  return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call));
}

}  // namespace fakes
