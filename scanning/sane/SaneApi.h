// The libsane calls the scanner code makes, behind an interface so tests can script a
// device that errors, stalls or sends short frames.
#pragma once

#include <sane/sane.h>

namespace scanning {

class ISaneApi {
public:
  virtual ~ISaneApi() = default;
  virtual SANE_Status Init() = 0;
  virtual void Exit() = 0;
  virtual SANE_Status GetDevices(const SANE_Device*** list, SANE_Bool localOnly) = 0;
  virtual SANE_Status Open(const char* name, SANE_Handle* handle) = 0;
  virtual void Close(SANE_Handle handle) = 0;
  virtual const SANE_Option_Descriptor* GetOptionDescriptor(SANE_Handle handle, SANE_Int option) = 0;
  virtual SANE_Status ControlOption(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                    SANE_Int* info) = 0;
  virtual SANE_Status GetParameters(SANE_Handle handle, SANE_Parameters* params) = 0;
  virtual SANE_Status Start(SANE_Handle handle) = 0;
  virtual SANE_Status Read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) = 0;
  virtual void Cancel(SANE_Handle handle) = 0;
  virtual const char* StrStatus(SANE_Status status) = 0;
};

// The real library.
ISaneApi& LibSane();

}  // namespace scanning
