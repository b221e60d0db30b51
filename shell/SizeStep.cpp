#include "shell/SizeStep.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "document/KorvalisDoc.h"
#include "platform/Notifier.h"
#include "platform/Profile.h"
#include "shell/StepTexts.h"
#include "view/PrintSettings.h"

namespace shell {

namespace {

// A box is read as the classic panel read it: its first 15 characters; the percentage box
// its first 255.
constexpr std::size_t kBoxChars = 15;
constexpr std::size_t kPercentChars = 255;
constexpr double kInchesPerCentimetre = 0.3937;

// Numbers are read in the C locale whatever the process's locale is, so a decimal point is
// always ".".
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipBlanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
}

// The reader for one conversion of the C scanner over a text, with the rules of its
// conversions: "%f" and "%d" skip blanks first, a blank in the format skips any number of
// blanks, any other character must be the next one.
class Scan {
public:
  explicit Scan(std::string_view text) : m_text(text) {}

  bool AtEnd() {
    std::size_t p = m_pos;
    SkipBlanks(m_text, p);
    return p >= m_text.size();
  }
  void Blanks() { SkipBlanks(m_text, m_pos); }
  bool Literal(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  bool Peek(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

  // "%f": a real number as float. `wholeOnly` tells whether it was written as a plain
  // whole number (sign and digits only), the form a bare fraction starts with.
  bool Float(float& value, bool& wholeOnly) {
    std::size_t p = m_pos;
    SkipBlanks(m_text, p);
    const std::string rest(m_text.substr(p));
    if (rest.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float v = strtof_l(rest.c_str(), &end, CLocale());
    const std::size_t used = static_cast<std::size_t>(end - rest.c_str());
    if (used == 0) return false;
    wholeOnly = true;
    for (std::size_t i = 0; i < used; ++i) {
      const char c = rest[i];
      if (!(std::isdigit(static_cast<unsigned char>(c)) || (i == 0 && (c == '+' || c == '-')))) wholeOnly = false;
    }
    value = v;
    m_pos = p + used;
    return true;
  }

  // "%d": a whole number. One beyond int is no match (the C scanner's result there is
  // undefined).
  bool Int(int& value) {
    std::size_t p = m_pos;
    SkipBlanks(m_text, p);
    std::size_t digits = p;
    if (digits < m_text.size() && (m_text[digits] == '+' || m_text[digits] == '-')) ++digits;
    std::size_t q = digits;
    while (q < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[q]))) ++q;
    if (q == digits) return false;
    long long v = 0;
    const auto r = std::from_chars(m_text.data() + digits, m_text.data() + q, v);
    if (r.ec != std::errc()) return false;
    if (m_text[p] == '-') v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    m_pos = q;
    return true;
  }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

double Fraction(int numerator, int denominator) {
  return denominator != 0 ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0;
}

// After a plain whole number, "/d" directly behind it makes it a fraction: "1/2" is half.
// True with the fraction's value when it does.
bool BareFraction(Scan& scan, bool wholeOnly, float whole, double& value) {
  if (!wholeOnly || !scan.Peek('/')) return false;
  Scan probe = scan;
  probe.Literal('/');
  int denominator = 0;
  if (!probe.Int(denominator)) return false;
  scan = probe;
  // The whole number was read as float; as a numerator it is exact up to 2^24, far beyond
  // any length.
  value = denominator != 0 ? static_cast<double>(whole) / denominator : 0.0;
  return true;
}

// "%f %d/%d" with the bare fraction: inches and a fraction. False when not even the first
// number is there.
bool InchesAndFraction(Scan& scan, double& result) {
  float inches = 0.0f;
  bool wholeOnly = false;
  if (!scan.Float(inches, wholeOnly)) return false;
  double fraction = 0.0;
  if (BareFraction(scan, wholeOnly, inches, fraction)) {
    result = fraction;
    return true;
  }
  result = inches;
  scan.Blanks();
  int numerator = 0, denominator = 0;
  if (scan.Int(numerator) && scan.Literal('/') && scan.Int(denominator)) result += Fraction(numerator, denominator);
  return true;
}

std::string Format2(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

std::string_view Head(std::string_view text, std::size_t n) { return text.substr(0, std::min(n, text.size())); }

// atof's reading in the C locale: the number at the start of the text, 0 when none.
double LeadingNumber(std::string_view text) {
  const std::string s(text);
  return strtod_l(s.c_str(), nullptr, CLocale());
}

}  // namespace

bool IsStorablePrintedSize(double inches) {
  return std::isfinite(inches) && inches >= 0.0 && inches <= kMaxPrintedInches;
}

double ParseLength(std::string_view text, int units) {
  if (CheckedUnits(units) == kUnitsCentimetres) {
    // A plain number; feet and mixed fractions mean nothing in centimetres, but a bare
    // fraction is still that part of a centimetre.
    Scan scan(text);
    float whole = 0.0f;
    bool wholeOnly = false;
    double fraction = 0.0;
    if (scan.Float(whole, wholeOnly) && BareFraction(scan, wholeOnly, whole, fraction))
      return fraction * kInchesPerCentimetre;
    return LeadingNumber(text) * kInchesPerCentimetre;
  }
  if (text.find('\'') != std::string_view::npos) {
    // Feet, then inches, then a fraction.
    Scan scan(text);
    float feet = 0.0f;
    bool wholeOnly = false;
    if (scan.Float(feet, wholeOnly)) {
      double inches = 0.0;
      if (scan.Literal('\'')) {
        scan.Blanks();
        if (!InchesAndFraction(scan, inches)) inches = 0.0;
      }
      return static_cast<double>(feet) * 12.0 + inches;
    }
  }
  Scan scan(text);
  double result = 0.0;
  return InchesAndFraction(scan, result) ? result : 0.0;
}

MeasureResult UpdateSizeFromLength(CKorvalisDoc& doc, std::string_view lengthText) {
  MeasureResult r;
  const double length = ParseLength(Head(lengthText, kBoxChars), doc.m_units);
  // Beyond float the length cannot even be kept (and converting it would be undefined).
  if (!std::isfinite(length) || length < 0.0 || length > FLT_MAX) {
    r.refused = true;
    return r;
  }
  const float measured = static_cast<float>(length);
  const double dx = static_cast<double>(doc.m_measureX2) - doc.m_measureX1;
  const double dy = static_cast<double>(doc.m_measureY2) - doc.m_measureY1;
  const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  if (d == 0.0f) {
    doc.m_measureLength = measured;
    return r;
  }
  const float width = measured / d * static_cast<float>(doc.m_work.m_width);
  const float height = measured / d * static_cast<float>(doc.m_work.m_height);
  if (!IsStorablePrintedSize(width) || !IsStorablePrintedSize(height)) {
    r.refused = true;
    return r;
  }
  doc.m_measureLength = measured;
  // A new printed size is a change of the pattern, which its file keeps.
  if (width != doc.m_width || height != doc.m_height) {
    doc.m_width = width;
    doc.m_height = height;
    doc.SetModifiedFlag(true);
  }
  r.sized = true;
  return r;
}

int LineWidthRow(int value) {
  for (int row = 0; row < kLineWidthCount; ++row)
    if (kLineWidthValues[row] == value) return row;
  return 0;
}

// ---- SizeStep ----

SizeStep::SizeStep(CKorvalisDoc& doc, platform::IProfile& profile, platform::INotifier& notifier)
    : m_doc(doc), m_profile(profile), m_notifier(notifier) {}

std::string SizeStep::FormatInUnits(float inches) const {
  return Format2(inches / g_inchesPerUnit[CheckedUnits(m_doc.m_units)]);
}

void SizeStep::ShowSizes() {
  widthText = Format2(m_doc.GetWidthInUnits());
  heightText = Format2(m_doc.GetHeightInUnits());
}

void SizeStep::Init() {
  lock = true;
  ShowSizes();
  unitRow = CheckedUnits(m_doc.m_units) - 1;
  lineWidthRow = LineWidthRow(m_profile.GetInt("", view::kProfileLineWidth, -1));
  tab = m_doc.m_sizeMode == kByPart ? kByPart : kAll;
  lengthText.clear();
  percentText.clear();
  if (tab == kByPart) lengthText = Format2(m_doc.GetMeasureLengthInUnits());
}

unsigned SizeStep::OnTabChanged(int newTab) {
  tab = newTab == kByPart ? kByPart : kAll;
  m_doc.m_sizeMode = tab;
  unsigned refresh = kNone;
  if (tab == kByPart) {
    lengthText = Format2(m_doc.GetMeasureLengthInUnits());
    refresh = kLengthBox;
  }
  // The view draws the measure line only on By Part.
  m_doc.Notices().UpdateAllViews();
  return refresh;
}

unsigned SizeStep::OnUnitChanged(int row) {
  m_doc.m_units = CheckedUnits(row + 1);
  unitRow = m_doc.m_units - 1;
  m_profile.WriteInt("", kProfileUnit, m_doc.m_units);
  // The numbers in the boxes stay and now count in the new unit.
  const double width = ParseLength(Head(widthText, kBoxChars), m_doc.m_units);
  const double height = ParseLength(Head(heightText, kBoxChars), m_doc.m_units);
  m_doc.SetModifiedFlag(true);
  if (!IsStorablePrintedSize(width) || !IsStorablePrintedSize(height)) {
    // The pattern keeps its size; the boxes show it in the new unit.
    ShowRangeMessage();
    ShowSizes();
    return kWidthBox | kHeightBox;
  }
  m_doc.m_width = static_cast<float>(width);
  m_doc.m_height = static_cast<float>(height);
  return kNone;
}

void SizeStep::OnLineWidthChanged(int row) {
  lineWidthRow = row >= 0 && row < kLineWidthCount ? row : 0;
  const int value = kLineWidthValues[lineWidthRow];
  m_profile.WriteInt("", view::kProfileLineWidth, value);
  // A line width applies only to prints without colours: the view stops showing them.
  if (value != -1 && m_doc.Notices().GetShowColors()) {
    m_doc.Notices().SetShowColors(false);
    m_doc.Notices().UpdateAllViews();
  }
}

unsigned SizeStep::OnWidthTyped(std::string_view text) { return OnSideTyped(text, true); }

unsigned SizeStep::OnHeightTyped(std::string_view text) { return OnSideTyped(text, false); }

unsigned SizeStep::OnSideTyped(std::string_view text, bool isWidth) {
  (isWidth ? widthText : heightText) = text;
  const double typed = ParseLength(Head(text, kBoxChars), m_doc.m_units);
  double width = isWidth ? typed : m_doc.m_width;
  double height = isWidth ? m_doc.m_height : typed;
  // With the lock, the other side keeps the working image's proportion.
  const CRasterImage& work = m_doc.m_work;
  // A typed size that cannot be stored is refused below whatever the other side would be.
  const bool follow = lock && IsStorablePrintedSize(typed) && static_cast<float>(typed) != 0.0f && work.m_width != 0 &&
                      work.m_height != 0;
  if (follow) {
    const float w = static_cast<float>(work.m_width), h = static_cast<float>(work.m_height);
    if (isWidth)
      height = h / w * static_cast<float>(typed);
    else
      width = w / h * static_cast<float>(typed);
  }
  if (!Store(width, height, true)) {
    // The box shows the size the pattern still has.
    (isWidth ? widthText : heightText) = FormatInUnits(isWidth ? m_doc.m_width : m_doc.m_height);
    return isWidth ? kWidthBox : kHeightBox;
  }
  if (!follow) return kNone;
  (isWidth ? heightText : widthText) = FormatInUnits(isWidth ? m_doc.m_height : m_doc.m_width);
  return isWidth ? kHeightBox : kWidthBox;
}

unsigned SizeStep::OnLengthTyped(std::string_view text) {
  lengthText = text;
  return Measure();
}

unsigned SizeStep::OnMeasurePointsMoved() {
  // On the All tab (and on any other panel) a Ctrl+click only moves the points: the hidden
  // length box must not turn the printed size into 0 x 0.
  if (tab != kByPart || m_doc.m_sizeMode != kByPart) return kNone;
  return Measure();
}

unsigned SizeStep::Measure() {
  const MeasureResult r = UpdateSizeFromLength(m_doc, lengthText);
  if (r.refused) {
    ShowRangeMessage();
    lengthText = FormatInUnits(m_doc.m_measureLength);
    return kLengthBox;
  }
  if (!r.sized) return kNone;
  ShowSizes();
  return kWidthBox | kHeightBox;
}

unsigned SizeStep::OnPercent() {
  const double x = LeadingNumber(Head(percentText, kPercentChars)) * 0.01;
  if (!(x > 0.0)) return kNone;
  if (!Store(static_cast<double>(m_doc.m_width) * x, static_cast<double>(m_doc.m_height) * x, false)) return kNone;
  ShowSizes();
  return kWidthBox | kHeightBox;
}

bool SizeStep::Store(double width, double height, bool typed) {
  if (!IsStorablePrintedSize(width) || !IsStorablePrintedSize(height)) {
    ShowRangeMessage();
    return false;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const bool changed = w != m_doc.m_width || h != m_doc.m_height;
  m_doc.m_width = w;
  m_doc.m_height = h;
  // A typed size always counts as an edit; any other way counts when the size changed,
  // since the pattern file keeps it.
  if (typed || changed) m_doc.SetModifiedFlag(true);
  return true;
}

void SizeStep::ShowRangeMessage() {
  m_notifier.Message(texts::kPrintedSizeRange, platform::Buttons::Ok, platform::Icon::Exclamation);
}

}  // namespace shell
