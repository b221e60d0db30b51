/*
 * Chooses the root that relative links are built on. The choice comes from the file name of the
 * installer recorded in the machine-wide settings: the design site when that name holds "lass"
 * after its first character, the product site otherwise. The one-argument overload reads the sites
 * from the profile first.
 */
#include "shell/WebSite.h"

#include "platform/Profile.h"

namespace shell {

// Example: "C:\dl\Setup.exe" gives "Setup.exe", and "Setup.exe" with no separator gives "".
std::string InstallerFileName(std::string_view installerPath) {
  // Installers record Windows-style paths as well as Linux ones.
  const std::size_t cut = installerPath.find_last_of("/\\");
  if (cut == std::string_view::npos) return {};
  return std::string(installerPath.substr(cut + 1));
}

std::string GetInstallerFileName(const platform::IProfile& profile) {
  return InstallerFileName(profile.GetMachineString(kInstallerPathKey));
}

// The search is case-sensitive. "Glass.exe" selects the design site, while "lassX.exe" (match at
// 0) and "LASS.exe" do not.
bool InstallerSelectsDesignSite(std::string_view installerName) {
  const std::size_t at = installerName.find("lass");
  return at != std::string_view::npos && at > 0;
}

std::string GetWebSiteBase(const platform::IProfile& profile, const platform::Sites& sites) {
  const std::string& site =
      InstallerSelectsDesignSite(GetInstallerFileName(profile)) ? sites.designSite : sites.productSite;
  return platform::Sites::Root(site);
}

std::string GetWebSiteBase(const platform::IProfile& profile) {
  return GetWebSiteBase(profile, platform::ReadSites(profile));
}

}  // namespace shell
