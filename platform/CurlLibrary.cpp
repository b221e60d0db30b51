#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// The sonames of libcurl's ABI 4, with either TLS back end.
constexpr const char* kCurlSonames[] = {"libcurl.so.4", "libcurl-gnutls.so.4"};

template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(::dlsym(handle, name));
  return fn != nullptr;
}

struct Loaded {
  CurlLibrary library;
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded out;
  void* handle = nullptr;
  for (const char* soname : kCurlSonames) {
    handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
  }
  if (!handle) {
    out.error = "The web library (libcurl) is not installed.";
    return out;
  }
  CurlLibrary& l = out.library;
  const bool all =
      Resolve(handle, "curl_global_init", l.globalInit) && Resolve(handle, "curl_easy_init", l.easyInit) &&
      Resolve(handle, "curl_easy_setopt", l.easySetopt) && Resolve(handle, "curl_easy_perform", l.easyPerform) &&
      Resolve(handle, "curl_easy_getinfo", l.easyGetinfo) && Resolve(handle, "curl_easy_strerror", l.easyStrerror) &&
      Resolve(handle, "curl_easy_cleanup", l.easyCleanup) && Resolve(handle, "curl_slist_append", l.slistAppend) &&
      Resolve(handle, "curl_slist_free_all", l.slistFreeAll);
  if (!all) {
    // Kept open: a library that loaded once stays for the run, as a linked one would.
    out.error = "The web library (libcurl) is too old.";
    return out;
  }
  // A failed set-up shows as curl_easy_init failing, with curl's own message.
  (void)l.globalInit(CURL_GLOBAL_DEFAULT);
  out.ok = true;
  return out;
}

}  // namespace

const CurlLibrary* LoadCurl(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace platform
