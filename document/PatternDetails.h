// Pattern Details: the printed size, the approximate length of all lines, and the material
// area per glass, as one report text; and its one-page printout.
#pragma once

#include <string>
#include <vector>

#include "platform/Printer.h"

class CKorvalisDoc;

// One line of the materials list, with the area it shows (square feet or square metres).
struct MaterialLine {
  double area = 0.0;
  std::string text;
};

// The report without its question: size line, line length, materials (when there are
// pieces) and the closing note. Marks every record's numbered flag on the way.
std::string BuildPatternDetailsReport(CKorvalisDoc& doc);

// What is printed: a heading with the pattern's name, the report, the product site.
std::string PatternDetailsPrintText(const std::string& titleStem, const std::string& report,
                                    const std::string& productSite);

// Draws the text centred on one page, framed a quarter inch out, in 12-point "Arial".
void DrawPatternDetailsPage(platform::IPrinterDevice& printer, const std::string& text);

// Said when the printer took the job but no page (or not the whole page) reached it: the
// report must not look printed when it was not.
inline constexpr const char* kDetailsNotPrinted = "The pattern details were not printed.";

inline constexpr const char* kDetailsNote =
    "\n\nNames of colors are sometimes a little off. The material quantities assume that there's no breakage, "
    "that adjacent pieces won't be cut together, and that grain is unimportant. The total line length will be less "
    "accurate if there are black marks in your pattern that aren't part of the design.";
