// The user's settings: values under the application's key, optionally in a named section
// ("" is the application key itself), read with a default and written at once. One value
// comes from the machine-wide settings and is never written: "InstallerPath".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class IProfile {
public:
  virtual ~IProfile() = default;

  virtual int GetInt(std::string_view section, std::string_view key, int defaultValue) const = 0;
  virtual std::string GetString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const = 0;
  // Each write reaches its store before returning; false when it could not.
  virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
  virtual bool WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
  // A read-only value of the machine-wide settings; empty when absent.
  virtual std::string GetMachineString(std::string_view key) const = 0;
};

// Parses a whole decimal integer (optional sign, surrounding blanks allowed); false for
// anything else, including values outside int.
bool ParseProfileInt(std::string_view text, int& value);

// Settings kept in memory: the stand-in for tests and for a run without a settings file.
class MemoryProfile final : public IProfile {
public:
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const override;
  std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const override;
  bool WriteInt(std::string_view section, std::string_view key, int value) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  std::string GetMachineString(std::string_view key) const override;

  void SetMachineString(std::string_view key, std::string_view value);
  bool Has(std::string_view section, std::string_view key) const;
  // Number of writes so far, so tests can tell a write from a read.
  int WriteCount() const { return m_writes; }

private:
  using Key = std::pair<std::string, std::string>;
  std::map<Key, std::string> m_values;
  std::map<std::string, std::string> m_machine;
  int m_writes = 0;
};

}  // namespace platform
