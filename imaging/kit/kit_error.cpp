#include "imaging/kit/kit_error.h"

#include <new>

namespace kit {
namespace {
thread_local int t_lastError = 0;
thread_local std::string t_lastErrorText;
}  // namespace

int GetLastKitError() { return t_lastError; }
const std::string& GetLastKitErrorText() { return t_lastErrorText; }

void SetLastKitError(int code, const char* text) {
  t_lastError = code;
  // Called on the way out of failures of memory too, so the text may not throw: without
  // room for it, the code stands alone.
  try {
    if (text)
      t_lastErrorText = text;
    else
      t_lastErrorText.clear();
  } catch (const std::bad_alloc&) {
    t_lastErrorText.clear();
  }
}

void ShutdownKit() {}

}  // namespace kit
