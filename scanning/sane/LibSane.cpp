#include "scanning/sane/SaneApi.h"

#include <pthread.h>

namespace scanning {
namespace {

// glibc finds its unwinder (a dlopen of libgcc_s, made under the dynamic loader's lock) the
// first time any thread of the process exits or is cancelled. Backends run their reader as a
// thread with asynchronous cancellation and cancel it when a scan ends; when that first
// look-up happens in the reader's own exit, the cancel can land while the reader holds the
// loader lock, the reader is gone and the lock with it, and the next dlopen, dlclose or
// thread_local registration anywhere in the process waits forever. One short-lived thread of
// ours exits first, so the look-up is done before any backend thread exists.
void* ExitAtOnce(void*) { pthread_exit(nullptr); }

void LoadThreadUnwinder() {
  static const bool loaded = [] {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ExitAtOnce, nullptr) != 0) return false;
    pthread_join(thread, nullptr);
    return true;
  }();
  (void)loaded;
}

class LibSaneApi final : public ISaneApi {
public:
  SANE_Status Init() override {
    LoadThreadUnwinder();
    SANE_Int version = 0;
    return sane_init(&version, nullptr);
  }
  void Exit() override { sane_exit(); }
  SANE_Status GetDevices(const SANE_Device*** list, SANE_Bool localOnly) override {
    return sane_get_devices(list, localOnly);
  }
  SANE_Status Open(const char* name, SANE_Handle* handle) override { return sane_open(name, handle); }
  void Close(SANE_Handle handle) override { sane_close(handle); }
  const SANE_Option_Descriptor* GetOptionDescriptor(SANE_Handle handle, SANE_Int option) override {
    return sane_get_option_descriptor(handle, option);
  }
  SANE_Status ControlOption(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                            SANE_Int* info) override {
    return sane_control_option(handle, option, action, value, info);
  }
  SANE_Status GetParameters(SANE_Handle handle, SANE_Parameters* params) override {
    return sane_get_parameters(handle, params);
  }
  SANE_Status Start(SANE_Handle handle) override { return sane_start(handle); }
  SANE_Status Read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) override {
    return sane_read(handle, data, maxLength, length);
  }
  void Cancel(SANE_Handle handle) override { sane_cancel(handle); }
  const char* StrStatus(SANE_Status status) override { return sane_strstatus(status); }
};

}  // namespace

ISaneApi& LibSane() {
  static LibSaneApi api;
  return api;
}

}  // namespace scanning
