/*
 * Loads the source manager by absolute path only with dlopen, looks up DSM_Entry, and reports a
 * failed load or lookup on stderr.
 */
#include "scanning/DsmLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace scanning {

bool DlopenDsmLoader::Exists() { return !m_path.empty() && m_path[0] == '/' && ::access(m_path.c_str(), F_OK) == 0; }

void* DlopenDsmLoader::Open() {
  if (m_path.empty() || m_path[0] != '/') return nullptr;
  // RTLD_NOW makes an unresolved symbol fail here rather than during a later call.
  void* module = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "Korvalis: cannot load the scanner manager: %s\n", why ? why : m_path.c_str());
  }
  return module;
}

DSMENTRYPROC DlopenDsmLoader::Symbol(void* module) {
  ::dlerror();
  void* sym = ::dlsym(module, "DSM_Entry");
  if (!sym) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "Korvalis: the scanner manager has no entry point: %s\n", why ? why : "");
    return nullptr;
  }
  return reinterpret_cast<DSMENTRYPROC>(sym);
}

void DlopenDsmLoader::Close(void* module) {
  if (module) ::dlclose(module);
}

}  // namespace scanning
