// Which web site the program's relative links open on. The installer the user ran decides:
// an installer whose file name holds "lass" after its first character came from the
// maker's design site, and the links go there; every other installer, and none, means the
// product's own site.
#pragma once

#include <string>
#include <string_view>

#include "platform/Sites.h"

namespace platform {
class IProfile;
}

namespace shell {

// The machine-wide setting that names the installer the program came with.
inline constexpr const char* kInstallerPathKey = "InstallerPath";

// The file-name part of an installer path: what follows its last "/" or "\". A path with no
// separator at all gives an empty name, as does an empty path.
std::string InstallerFileName(std::string_view installerPath);
// The installer's file name from the machine-wide settings; empty when there is none.
std::string GetInstallerFileName(const platform::IProfile& profile);

// True when the installer name selects the design site: "lass" (in this case) found at a
// position after the first character.
bool InstallerSelectsDesignSite(std::string_view installerName);

// The root of the site the relative links are built on, ending in "/".
std::string GetWebSiteBase(const platform::IProfile& profile, const platform::Sites& sites);
// The same over the sites the profile names.
std::string GetWebSiteBase(const platform::IProfile& profile);

}  // namespace shell
