#include "imaging/kit/kit_error.h"

namespace kit {
namespace {
thread_local int t_lastError = 0;
thread_local std::string t_lastErrorText;
}  // namespace

int GetLastKitError() { return t_lastError; }
const std::string& GetLastKitErrorText() { return t_lastErrorText; }

void SetLastKitError(int code, const char* text) {
  t_lastError = code;
  if (text)
    t_lastErrorText = text;
  else
    t_lastErrorText.clear();
}

void ShutdownKit() {}

}  // namespace kit
