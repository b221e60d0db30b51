// The user's settings in a text file in the XDG config folder, through wxFileConfig, each
// write flushed at once; and the machine-wide settings, read only, from a system-wide file.
#pragma once

#include <memory>
#include <string>

#include "platform/Profile.h"

class wxFileConfig;

namespace platform {

class AppFolders;

inline constexpr const char* kProfileVendor = "Tandrel Software";
inline constexpr const char* kProfileApp = "Korvalis";

class WxProfile final : public IProfile {
public:
  // Either file may be missing; the user's file (and its folder) is made on the first write.
  WxProfile(const std::string& userFile, const std::string& machineFile);
  ~WxProfile() override;

  // <config folder>/Tandrel Software/Korvalis.conf
  static std::string DefaultUserFile(const AppFolders& folders);
  // <first of $XDG_CONFIG_DIRS, else /etc/xdg>/Tandrel Software/Korvalis.conf
  static std::string DefaultMachineFile();

  int GetInt(std::string_view section, std::string_view key, int defaultValue) const override;
  std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const override;
  bool WriteInt(std::string_view section, std::string_view key, int value) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  std::string GetMachineString(std::string_view key) const override;

  const std::string& UserFile() const { return m_userFile; }

private:
  bool Write(std::string_view section, std::string_view key, const std::string& value);

  std::string m_userFile;
  std::unique_ptr<wxFileConfig> m_user;
  std::unique_ptr<wxFileConfig> m_machine;
};

}  // namespace platform
