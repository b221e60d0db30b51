/*
 * Checks and expands the site settings. A value is accepted only as a bare host name, or as an
 * http/https root whose host passes the same check and whose path holds plain URL characters;
 * ReadSites keeps each Sites default unless the profile holds an acceptable replacement.
 */
#include "platform/Sites.h"

#include <cctype>

namespace platform {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string SchemeOf(const std::string& s) {
  if (StartsWith(s, "http://")) return "http://";
  if (StartsWith(s, "https://")) return "https://";
  return {};
}

bool IsHostName(const std::string& host) {
  // The 253-character limit includes the port; the name is everything before the first colon, and
  // the port must be one to five digits, so "host:" and "a:b:1" fail.
  if (host.empty() || host.size() > 253) return false;
  std::size_t colon = host.find(':');
  const std::string name = host.substr(0, colon);
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '-' && c != '.') return false;
  }
  if (colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (unsigned char c : port) {
      if (!std::isdigit(c)) return false;
    }
  }
  return true;
}

}  // namespace

std::string Sites::Host(const std::string& site) {
  const std::string scheme = SchemeOf(site);
  std::string rest = site.substr(scheme.size());
  return rest.substr(0, rest.find('/'));
}

std::string Sites::Root(const std::string& site) {
  std::string root = SchemeOf(site).empty() ? "http://" + site : site;
  if (root.back() != '/') root += '/';
  return root;
}

bool IsUsableSite(const std::string& value) {
  const std::string scheme = SchemeOf(value);
  const std::string rest = value.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  // Without a scheme only a bare host is allowed: "example.org/x" fails.
  if (scheme.empty() && slash != std::string::npos) return false;
  if (!IsHostName(rest.substr(0, slash))) return false;
  // A path after the host may hold only plain URL characters.
  if (slash != std::string::npos) {
    for (unsigned char c : rest.substr(slash)) {
      if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '?' || c == '#') {
        return false;
      }
    }
  }
  return true;
}

Sites ReadSites(const IProfile& profile) {
  Sites sites;
  auto read = [&](const char* key, std::string& value) {
    // The current default is the fallback, so a missing key is checked like a stored value, and an
    // unusable value leaves the default in place.
    std::string v = profile.GetString(kSitesSection, key, value);
    if (IsUsableSite(v)) value = v;
  };
  read("pattern site", sites.patternSite);
  read("product site", sites.productSite);
  read("design site", sites.designSite);
  read("brochure service", sites.brochureService);
  read("pdf reader site", sites.pdfReaderSite);
  return sites;
}

}  // namespace platform
