/*
 * Checks the Repetitions dialog's copies and spacing fields after trimming blanks. It returns a
 * message for the user when a field is not a number in range and writes the value only on success.
 * It also formats a spacing for display. Numbers are read the same way whatever the process locale
 * is.
 */
#include "shell/Repetitions.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "shell/StepTexts.h"

namespace shell {

namespace {

constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 10000;
constexpr double kMaxSpacing = 10000.0;

// Numbers are read in the C locale whatever the process's locale is, so a decimal point is
// always ".".
locale_t CLocale() {
  // Created on first use and kept for the rest of the run.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

}  // namespace

FieldResult ParseCopies(std::string_view text, int& value) {
  const std::string_view t = Trim(text);
  std::size_t digits = 0;
  // The sign is stepped over here and a digit is demanded right after it, so "+5" is accepted
  // while "+-5" and "- 5" are not.
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) digits = 1;
  long long v = 0;
  const auto r = std::from_chars(t.data() + digits, t.data() + t.size(), v);
  const bool whole =
      digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits])) && r.ptr == t.data() + t.size();
  if (!whole) return {false, texts::kEnterInteger};
  // Digits beyond what a number can hold are still a whole number, just out of range.
  if (r.ec != std::errc()) return {false, texts::kCopiesRange};
  // The number was parsed without its sign, so the sign is applied here; "-3" then fails the range
  // check.
  if (t[0] == '-') v = -v;
  if (v < kMinCopies || v > kMaxCopies) return {false, texts::kCopiesRange};
  value = static_cast<int>(v);
  return {true, {}};
}

FieldResult ParseSpacing(std::string_view text, float& value) {
  const std::string t(Trim(text));
  char* end = nullptr;
  const double v = t.empty() ? 0.0 : strtod_l(t.c_str(), &end, CLocale());
  // Any text after the number, as in "2in", makes end stop short, and the field is refused.
  if (t.empty() || end != t.c_str() + t.size()) return {false, texts::kEnterNumber};
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  if (!(v >= 0.0 && v <= kMaxSpacing)) return {false, texts::kSpacingRange};
  value = static_cast<float>(v);
  return {true, {}};
}

std::string FormatSpacing(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", FLT_DIG, static_cast<double>(value));
  return buffer;
}

}  // namespace shell
