// Lengths, percentages and repetition counts are typed or pasted into the size panel and
// the Repetitions dialog: any bytes can arrive. The parsers must take them without reading
// past the text or overflowing, and what the size panel stores must stay a size a pattern
// file can hold (finite, 0 to 10000 inches).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/KorvalisDoc.h"
#include "platform/Notifier.h"
#include "platform/Profile.h"
#include "shell/Repetitions.h"
#include "shell/SizeStep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)shell::ParseLength(text, kUnitsInches);
  (void)shell::ParseLength(text, kUnitsCentimetres);

  int copies = -7;
  const shell::FieldResult c = shell::ParseCopies(text, copies);
  if (c.ok != (copies >= 1 && copies <= 10000)) __builtin_trap();
  if (!c.ok && copies != -7) __builtin_trap();
  float spacing = -7.0f;
  const shell::FieldResult s = shell::ParseSpacing(text, spacing);
  if (s.ok && !(spacing >= 0.0f && spacing <= 10000.0f)) __builtin_trap();

  static CKorvalisDoc* doc = [] {
    auto* d = new CKorvalisDoc;
    if (d->m_work.Create(300, 200, 24) != kStatusOk) std::abort();  // the target needs its picture
    return d;
  }();
  platform::NullNotifier notifier;
  platform::MemoryProfile profile;
  doc->m_width = 8.0f;
  doc->m_height = 4.0f;
  doc->m_units = (size & 1) ? kUnitsInches : kUnitsCentimetres;
  doc->m_measureX1 = 0;
  doc->m_measureY1 = 0;
  doc->m_measureX2 = static_cast<int>(size % 7);
  doc->m_measureY2 = 3;
  shell::SizeStep step(*doc, profile, notifier);
  step.Init();
  step.lock = (size & 2) != 0;
  step.OnWidthTyped(text);
  step.OnHeightTyped(text);
  step.OnLengthTyped(text);
  step.percentText = text;
  step.OnPercent();
  step.OnTabChanged(1);
  step.OnMeasurePointsMoved();
  step.OnUnitChanged(static_cast<int>(size % 3) - 1);
  if (!shell::IsStorablePrintedSize(doc->m_width) || !shell::IsStorablePrintedSize(doc->m_height)) __builtin_trap();
  if (!std::isfinite(doc->m_measureLength) || doc->m_measureLength < 0.0f) __builtin_trap();
  return 0;
}
