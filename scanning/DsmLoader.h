// Loading the source manager library at run time, and the items every session of the
// process shares: the entry point, the module, whether loading was tried, and the
// identity of the open source.
#pragma once

#include <string>

#include "scanning/twain.h"

namespace scanning {

class IDsmLoader {
public:
  virtual ~IDsmLoader() = default;
  virtual bool Exists() = 0;
  // A module handle, or null.
  virtual void* Open() = 0;
  virtual DSMENTRYPROC Symbol(void* module) = 0;
  virtual void Close(void* module) = 0;
};

// Loads an absolute path with no search path. The library stays mapped after Close, so a
// scan thread it may still run never executes unmapped code.
class DlopenDsmLoader final : public IDsmLoader {
public:
  explicit DlopenDsmLoader(std::string path) : m_path(std::move(path)) {}
  bool Exists() override;
  void* Open() override;
  DSMENTRYPROC Symbol(void* module) override;
  void Close(void* module) override;
  const std::string& Path() const { return m_path; }

private:
  std::string m_path;
};

// The manager's file name in the program folder.
inline constexpr const char* kDsmLibraryName = "libkvdsm.so";

struct TwainProcess {
  explicit TwainProcess(IDsmLoader& l) : loader(l) {}
  IDsmLoader& loader;
  DSMENTRYPROC entry = nullptr;
  void* module = nullptr;
  int availability = 0;  // 0 not tried, 1 loaded once, -1 failed
  TW_IDENTITY sourceIdentity{};
};

}  // namespace scanning
