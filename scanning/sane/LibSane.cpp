#include "scanning/sane/SaneApi.h"

namespace scan {
namespace {

class LibSaneApi final : public ISaneApi {
public:
  SANE_Status Init() override {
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

}  // namespace scan
