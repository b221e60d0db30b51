// What an update handler sets for one command: enabled, check or radio mark, text.
// Anything the handler leaves alone stays unset, so the router can apply the rule that a
// command nobody enabled is enabled exactly when some target handles it.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class MarkKind { None, Check, Radio };

// The state a menu item, toolbar tool or accelerator shows after the update pass.
struct CommandState {
  bool enabled = false;
  MarkKind mark = MarkKind::None;
  int check = 0;  // 0 clear, 1 checked (for MarkKind::Check), or radio on/off
  std::optional<std::string> text;
  friend bool operator==(const CommandState&, const CommandState&) = default;
};

class CmdUI {
public:
  explicit CmdUI(int id) : m_id(id) {}

  int GetId() const { return m_id; }
  void Enable(bool on = true) { m_enabled = on; }
  void SetCheck(int check = 1) {
    m_mark = MarkKind::Check;
    m_check = check;
  }
  void SetRadio(bool on = true) {
    m_mark = MarkKind::Radio;
    m_check = on ? 1 : 0;
  }
  void SetText(std::string text) { m_text = std::move(text); }

  const std::optional<bool>& GetEnabled() const { return m_enabled; }
  MarkKind GetMark() const { return m_mark; }
  int GetCheck() const { return m_check; }
  const std::optional<std::string>& GetText() const { return m_text; }

private:
  int m_id;
  std::optional<bool> m_enabled;
  MarkKind m_mark = MarkKind::None;
  int m_check = 0;
  std::optional<std::string> m_text;
};

}  // namespace platform
