// The printed size, unit and line width of the last step, without the panel: reading typed
// lengths, the size from a measured line, the percentage and the limits every stored size keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CKorvalisDoc;

namespace platform {
class INotifier;
class IProfile;
}  // namespace platform

namespace shell {

// ---- lengths ----

// The longest printed side a pattern may have, in inches. A pattern file holds any finite
// size that is not negative, so everything the program stores can be opened again.
inline constexpr double kMaxPrintedInches = 10000.0;

// True for a printed side the panel may store: finite, 0 up to kMaxPrintedInches.
bool IsStorablePrintedSize(double inches);

// A typed length in inches, read in the document's unit:
//   centimetres: a plain number (what the C library's atof reads) x 0.3937;
//   inches: "12", "12.5", "12 1/2", "3'", "3' 4", "3' 4 1/2" (feet, inches, a fraction).
// A fraction on its own ("1/2", or "3' 1/2" after the feet) is that fraction of a unit.
// A fraction with a 0 denominator counts as nothing; text that is no number gives 0.
// Numbers too large for their type never overflow: a whole number beyond int is no match,
// and a real number beyond float gives an infinite result the caller refuses.
double ParseLength(std::string_view text, int units);

// The real length the text gives for a measured line (ParseLength); then the printed size
// follows: length / (distance between the measure points) x the working image's sides.
// Nothing but the length changes when the points coincide.
struct MeasureResult {
  bool sized = false;    // the printed size was set from the length
  bool refused = false;  // the size would be out of range: nothing was changed
};
MeasureResult UpdateSizeFromLength(CKorvalisDoc& doc, std::string_view lengthText);

// ---- the line width list and the unit list ----

inline constexpr int kLineWidthCount = 6;
// The "width" profile value of each row of the line width list.
inline constexpr int kLineWidthValues[kLineWidthCount] = {-1, 8, 16, 24, 32, 0};
// The row for a "width" value; any value not in the list selects row 0 ("Unchanged").
int LineWidthRow(int value);

// ---- the size-and-colour panel ----

// The size panel's boxes and choices, and what each control does to the document. The
// panel shows the texts after each call; every text the program writes into a box is
// "%.2f" of a length in the current unit.
class SizeStep {
public:
  enum Tab { kAll = 0, kByPart = 1 };
  // Which boxes the panel must show again after a call.
  enum Refresh : unsigned { kNone = 0, kWidthBox = 1, kHeightBox = 2, kLengthBox = 4 };

  SizeStep(CKorvalisDoc& doc, platform::IProfile& profile, platform::INotifier& notifier);

  // The panel's start: lock on, the sizes in the unit, the unit and line width rows. The
  // panel opens on the tab the document's size mode names, so the panel and the view's
  // measure line always agree.
  void Init();

  // The texts of the boxes, as the panel shows them.
  std::string widthText;
  std::string heightText;
  std::string lengthText;
  std::string percentText;
  bool lock = true;
  int tab = kAll;
  int unitRow = 0;       // m_units - 1
  int lineWidthRow = 0;  // row of the "width" profile value

  unsigned OnTabChanged(int newTab);
  unsigned OnUnitChanged(int row);
  void OnLineWidthChanged(int row);
  // Typing in a box: the box's whole text as it now stands.
  unsigned OnWidthTyped(std::string_view text);
  unsigned OnHeightTyped(std::string_view text);
  unsigned OnLengthTyped(std::string_view text);
  // The "%" button with the percentage box's text.
  unsigned OnPercent();
  // The measure points were moved (a Ctrl+click in the view). The size follows the
  // measured line only while the panel shows By Part; otherwise only the points moved.
  unsigned OnMeasurePointsMoved();

  // The texts for a length in inches, in the current unit.
  std::string FormatInUnits(float inches) const;

private:
  unsigned OnSideTyped(std::string_view text, bool isWidth);
  unsigned Measure();
  // Stores a printed size, or shows why not and keeps the old one.
  bool Store(double width, double height, bool typed);
  void ShowRangeMessage();
  void ShowSizes();

  CKorvalisDoc& m_doc;
  platform::IProfile& m_profile;
  platform::INotifier& m_notifier;
};

}  // namespace shell
