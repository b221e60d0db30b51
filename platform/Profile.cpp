/*
 * Holds MemoryProfile's settings as text in a map keyed by the (section, key) pair, so integers
 * are stored as decimal strings and parsed back on each read, with the default returned for a
 * missing or unparsable value. Machine values live in a separate map filled only through
 * SetMachineString. Every write succeeds.
 */
#include "platform/Profile.h"

#include <charconv>
#include <climits>

namespace platform {

bool ParseProfileInt(std::string_view text, int& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars accepts no '+', so one is removed here: " +42\t" parses as 42.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing text such as "12abc" fails rather than giving 12, and a number beyond long long fails
  // through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // Parsing into long long first lets 3000000000 be rejected instead of wrapping.
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

int MemoryProfile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  auto it = m_values.find(Key(section, key));
  int value = defaultValue;
  if (it == m_values.end() || !ParseProfileInt(it->second, value)) return defaultValue;
  return value;
}

std::string MemoryProfile::GetString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
  auto it = m_values.find(Key(section, key));
  return it == m_values.end() ? std::string(defaultValue) : it->second;
}

bool MemoryProfile::WriteInt(std::string_view section, std::string_view key, int value) {
  m_values[Key(section, key)] = std::to_string(value);
  // Counted even when the stored text does not change.
  ++m_writes;
  return true;
}

bool MemoryProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  m_values[Key(section, key)] = std::string(value);
  ++m_writes;
  return true;
}

std::string MemoryProfile::GetMachineString(std::string_view key) const {
  auto it = m_machine.find(std::string(key));
  return it == m_machine.end() ? std::string() : it->second;
}

void MemoryProfile::SetMachineString(std::string_view key, std::string_view value) {
  m_machine[std::string(key)] = std::string(value);
}

bool MemoryProfile::Has(std::string_view section, std::string_view key) const {
  return m_values.count(Key(section, key)) != 0;
}

}  // namespace platform
