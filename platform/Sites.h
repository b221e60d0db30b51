// The web sites the program links to, as settings. Four sites: the pattern site (downloads
// by number, forum), the product site (the program's own), the design site (the maker's
// pattern-design site) and the brochure service; plus where to get a PDF reader. Every
// address is built from a site's root with a fixed path and query.
//
// Each value is read from the profile's "Sites" section and may be a host name (the root is
// then "http://<host>/") or a full http or https root. A value that is neither falls back to
// the default, so a damaged setting cannot turn a link into something else.
#pragma once

#include <string>

#include "platform/Profile.h"

namespace platform {

struct Sites {
  std::string patternSite = "www.korvalis-patterns.example";
  std::string productSite = "www.korvalis.example";
  std::string designSite = "www.tandrel-designs.example";
  std::string brochureService = "brochures.tandrel.example";
  std::string pdfReaderSite = "https://pdfreaders.org/";

  // "http://<host>/" for a host name, the value itself (with a final "/") for a root.
  static std::string Root(const std::string& site);
  // The host name part, for texts such as "Open from <host>".
  static std::string Host(const std::string& site);
};

inline constexpr const char* kSitesSection = "Sites";

// True for a bare host name (letters, digits, "-", "." and an optional ":port") or an
// http/https root whose host is such a name.
bool IsUsableSite(const std::string& value);

Sites ReadSites(const IProfile& profile);

}  // namespace platform
