// Test stand-ins for the message boxes and the windows' notices. Both can write into one
// shared event log, so a test can check the order of messages and notices together.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/DocNotices.h"
#include "platform/Notifier.h"

namespace fakes {

using EventLog = std::vector<std::string>;

class FakeNotifier final : public platform::INotifier {
public:
  explicit FakeNotifier(EventLog* log = nullptr) : m_log(log) {}

  platform::Answer Show(const platform::MessageBox& box) override;
  void BeginBusy() override;
  void EndBusy() override;

  // Answers given in turn; once used up, every box gets the safe answer.
  void Script(std::initializer_list<platform::Answer> answers) { m_answers.insert(m_answers.end(), answers); }
  // Called with each box as it is shown (to look at the document at that moment).
  std::function<void(const platform::MessageBox&)> onShow;

  // Forgets the scripted answers and the boxes shown, as a fresh notifier would have none.
  void Reset() {
    m_answers.clear();
    m_boxes.clear();
    onShow = nullptr;
    m_busyCalls = 0;
  }

  const std::vector<platform::MessageBox>& Boxes() const { return m_boxes; }
  std::vector<std::string> Texts() const;
  int BusyDepth() const { return m_busyDepth; }
  int BusyCalls() const { return m_busyCalls; }

private:
  EventLog* m_log;
  std::deque<platform::Answer> m_answers;
  std::vector<platform::MessageBox> m_boxes;
  int m_busyDepth = 0;
  int m_busyCalls = 0;
};

class FakeDocNotices final : public platform::IDocNotices {
public:
  explicit FakeDocNotices(EventLog* log = nullptr) : m_log(log) {}

  void ShowStep() override;
  void SetZoom(float zoom) override;
  void SetShowColors(bool on) override;
  bool GetShowColors() const override { return m_showColors; }
  void UpdateAllViews() override;
  void SetPaletteEntry(int index, const CGlass& glass) override;
  std::string GetCaption() const override { return m_caption; }
  void SetCaption(const std::string& caption) override;

  std::function<void()> onShowStep;
  // Called with each palette entry set (to look at the glass given).
  std::function<void(int, const CGlass&)> onSetPaletteEntry;

  const EventLog& Calls() const { return m_calls; }
  int Count(const std::string& call) const;
  void ClearCalls() { m_calls.clear(); }
  std::string m_caption = "Korvalis";
  bool m_showColors = true;

private:
  void Record(const std::string& call);
  EventLog* m_log;
  EventLog m_calls;
};

}  // namespace fakes
