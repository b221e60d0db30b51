// The Repetitions dialog's checks of its fields, without the dialog.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// A copies field: a whole number from 1 to 10000. The message for the user when it is not.
struct FieldResult {
  bool ok = false;
  std::string message;
};
FieldResult ParseCopies(std::string_view text, int& value);
// A spacing field: a number from 0 to 10000 (inches, whatever the panel's unit).
FieldResult ParseSpacing(std::string_view text, float& value);
// How the dialog shows a spacing: the shortest form that reads back as the same float.
std::string FormatSpacing(float value);

}  // namespace shell
