// libcurl, opened the first time a download is asked for. Linked at start it would bring
// about two dozen libraries (TLS, LDAP, SSH, HTTP/2, IDN, ...) into every start-up for the
// few commands that fetch from the web.
#pragma once

#include <curl/curl.h>

#include <string>

namespace platform {

// The functions the download uses; all set once the library has loaded.
struct CurlLibrary {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_setopt) easySetopt = nullptr;
  decltype(&::curl_easy_perform) easyPerform = nullptr;
  decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&::curl_easy_strerror) easyStrerror = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// Opens libcurl and runs its global set-up, once per process and thread-safe. Returns null
// when the library or one of its functions cannot be found, with the reason in `error`;
// a later call gives the same answer without trying again.
[[nodiscard]] const CurlLibrary* LoadCurl(std::string& error);

}  // namespace platform
