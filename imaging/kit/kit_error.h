// The kit's last error, kept per thread. Every kit entry point sets it on entry (0) and
// again on failure, so a caller can read it right after any call, successful or not.
#pragma once

#include <string>

namespace kit {

enum KitError : int {
  kOk = 0,
  kErrNoPixels = 5,  // missing pixels or rectangle, wrong depth, undecidable input
  kErrCannotOpen = 100,
  kErrRead = 101,         // read error or unexpected end of data
  kErrWrite = 102,        // write, flush or close failed
  kErrUnsupported = 103,  // a variant of a format we do not read
  kErrCorrupt = 104,
  kErrNoMemory = 105,
  kErrTooLarge = 106,  // the picture is beyond the size limit
  kErrLibrary = 107,   // a third-party library reported a failure
  kErrBadArgument = 108,
};

int GetLastKitError();
// A short explanation of the last failure (library message, file position), for diagnostics.
const std::string& GetLastKitErrorText();

// Internal to the kit: sets the code (and text). Returns false so failure paths can
// `return Fail(...)` from functions that report success as bool.
void SetLastKitError(int code, const char* text = nullptr);
inline bool Fail(int code, const char* text = nullptr) {
  SetLastKitError(code, text);
  return false;
}
inline void ClearKitError() { SetLastKitError(kOk); }

// Releases what the kit holds for the process; nothing is held today.
void ShutdownKit();

}  // namespace kit
