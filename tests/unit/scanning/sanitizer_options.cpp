// SANE's `test` backend leaks its transfer buffer when a scan is cancelled or fails midway
// (its reader is torn down without freeing it). It is kept loaded so the leak can be named
// and told apart from our own, which are still reported.
#include <dlfcn.h>

namespace {
struct KeepTestBackendLoaded {
  KeepTestBackendLoaded() { ::dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE); }
} g_keepTestBackendLoaded;
}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libsane-test.so\n"; }
