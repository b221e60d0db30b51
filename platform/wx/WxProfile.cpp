/*
 * Keeps settings in two wxFileConfig files: the user's, read and written, and a machine-wide one,
 * read only through GetMachineString. PathOf turns a section and key into a path; an empty section
 * puts the key at the root. Reads give the caller's default when the key is absent, and every
 * write makes the folder, writes the value and flushes.
 */
#include "platform/wx/WxProfile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/fileconf.h>

#include "platform/AppFolders.h"

namespace platform {

namespace {

// Values live at "/<section>/<key>"; the application key itself is the root group.
wxString PathOf(std::string_view section, std::string_view key) {
  wxString path = "/";
  // Example: section "View" and key "Zoom" give "/View/Zoom"; an empty section gives "/Zoom".
  if (!section.empty()) path += wxString::FromUTF8(section.data(), section.size()) + "/";
  return path + wxString::FromUTF8(key.data(), key.size());
}

std::unique_ptr<wxFileConfig> OpenConfig(const std::string& file) {
  // Only the named local file; no global file and no wx defaults folded in.
  auto config = std::make_unique<wxFileConfig>(kProfileApp, kProfileVendor, wxString::FromUTF8(file), wxString(),
                                               wxCONFIG_USE_LOCAL_FILE);
  // Values are returned as stored; a "$HOME" inside a string is not replaced.
  config->SetExpandEnvVars(false);
  return config;
}

}  // namespace

WxProfile::WxProfile(const std::string& userFile, const std::string& machineFile)
    : m_userFile(userFile), m_user(OpenConfig(userFile)), m_machine(OpenConfig(machineFile)) {}

WxProfile::~WxProfile() = default;

std::string WxProfile::DefaultUserFile(const AppFolders& folders) {
  return folders.ConfigFolder() + kProfileVendor + "/" + kProfileApp + ".conf";
}

std::string WxProfile::DefaultMachineFile() {
  std::string dirs;
  if (const char* v = std::getenv("XDG_CONFIG_DIRS")) dirs = v;
  // Only the first entry of the colon list is used; an unset, empty or relative entry falls back
  // to /etc/xdg. Example: "/opt/x:/etc/xdg" gives "/opt/x".
  std::string first = dirs.substr(0, dirs.find(':'));
  if (first.empty() || first.front() != '/') first = "/etc/xdg";
  return WithSlash(first) + kProfileVendor + "/" + kProfileApp + ".conf";
}

int WxProfile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  wxString text;
  int value = defaultValue;
  // A missing key gives the default, and so does text that ParseProfileInt rejects.
  if (!m_user->Read(PathOf(section, key), &text)) return defaultValue;
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return ParseProfileInt(std::string_view(utf8.data(), utf8.length()), value) ? value : defaultValue;
}

std::string WxProfile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  wxString text;
  if (!m_user->Read(PathOf(section, key), &text)) return std::string(defaultValue);
  return std::string(text.utf8_str());
}

bool WxProfile::Write(std::string_view section, std::string_view key, const std::string& value) {
  std::error_code ec;
  // An error making the folder is not returned on its own; the result comes from Write and Flush.
  std::filesystem::create_directories(std::filesystem::path(m_userFile).parent_path(), ec);
  if (!m_user->Write(PathOf(section, key), wxString::FromUTF8(value))) return false;
  // Written at once: a crash or a second program instance must see the value.
  return m_user->Flush();
}

bool WxProfile::WriteInt(std::string_view section, std::string_view key, int value) {
  return Write(section, key, std::to_string(value));
}

bool WxProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return Write(section, key, std::string(value));
}

std::string WxProfile::GetMachineString(std::string_view key) const {
  wxString text;
  // Machine values sit at the root, with no section.
  if (!m_machine->Read(PathOf("", key), &text)) return {};
  return std::string(text.utf8_str());
}

}  // namespace platform
