/*
 * Builds the Pattern Details report and prints it. OnPatternDetails gets the text from
 * BuildPatternDetailsReport and shows it with a yes/no question. On yes, it adds a heading and the
 * product site with PatternDetailsPrintText and gives the print service one page, which
 * DrawPatternDetailsPage draws. The line length comes from dark pixels in a thinned copy of the
 * working image. The area for each glass is the sum over its pieces of the smallest rotated box
 * around each piece's boundary in the piece map. Pixel measures become inches through the
 * document's printed width and height.
 */
#include "document/PatternDetails.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "document/KorvalisDoc.h"
#include "platform/Sites.h"

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf always ends the buffer with a terminator, so text longer than 511 characters is cut
// short rather than overrunning.
std::string Printf(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// Dark pixels of the thinned working image: the line length in pixels; -1 when the lines
// could not be thinned (counting them unthinned would give a length several times too long).
long long CountLinePixels(const CRasterImage& work) {
  CRasterImage copy;
  if (!work.IsValid()) return 0;
  // Only a 24-bit copy is walked below at three bytes per pixel. A failed copy, another depth or
  // failed thinning all report -1.
  if (copy.CopyFrom(work) != kStatusOk || copy.m_bits != 24 || copy.ThinLines() != kStatusOk) return -1;
  long long count = 0;
  for (std::uint32_t y = 0; y < copy.m_height; ++y) {
    const std::uint8_t* p = copy.GetBits() + static_cast<std::size_t>(y) * copy.GetRowBytes();
    for (std::uint32_t x = 0; x < copy.m_width; ++x, p += 3)
      if ((p[0] + p[1] + p[2]) / 3 < 64) ++count;
  }
  return count;
}

// "\n\nApproximate length of all lines: ..." in whole feet or centimetres, rounded up.
std::string LineLengthText(const CKorvalisDoc& doc, bool metric) {
  const char* label = "Approximate length of all lines:";
  const long long count = CountLinePixels(doc.m_work);
  if (count < 0) return Printf("\n\n%s unknown (there was not enough memory to measure them)", label);
  // Example: printed 20" x 10" over 2000 x 1000 pixels gives 15 / 1500 = 0.01 inch per pixel. 5000
  // line pixels then give 50 inches, times 1.03 = 51.5. Rounded up, that is 131 cm, or 4.29 feet
  // shown as 5'.
  const double sides = (static_cast<double>(doc.m_work.m_width) + doc.m_work.m_height) * 0.5;
  // Inches per pixel from the sums of the two sides; an empty picture has no lines at all.
  const float length = sides > 0.0 ? static_cast<float>((doc.m_width + doc.m_height) * 0.5 / sides *
                                                        static_cast<double>(count) * static_cast<double>(1.03f))
                                   : 0.0f;
  if (metric) return Printf("\n\n%s %d cm", label, static_cast<int>(std::ceil(static_cast<double>(length) * 2.54)));
  // Twelve inches to the foot.
  const float feet = length * 0.083333336f;
  return Printf("\n\n%s %d'", label, static_cast<int>(std::ceil(static_cast<double>(feet))));
}

}  // namespace

float CKorvalisDoc::GetPieceGlassArea(int id) {
  // The box bounds the scan, so only the piece's own rectangle of the map is read.
  const PieceRecord r = m_pieces[id];
  if (!m_pieceMap.IsValid() || m_pieceMap.m_bits != 24) return 0.0f;
  const int W = static_cast<int>(m_pieceMap.m_width);
  const int H = static_cast<int>(m_pieceMap.m_height);
  // The first and last rows and columns never count: every pixel looked at has all eight
  // neighbours inside the map.
  const int x0 = std::max(r.left, 1), x1 = std::min(r.right, W - 2);
  const int y0 = std::max(r.top, 1), y1 = std::min(r.bottom, H - 2);
  // Boundary points are stored relative to the box centre, so every rotation below turns the piece
  // about the same point.
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  const std::uint8_t* bits = m_pieceMap.GetBits();
  const std::size_t stride = m_pieceMap.GetRowBytes();
  auto idAt = [&](int x, int y) {
    return PieceIdAt(bits + static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x));
  };

  std::vector<std::pair<int, int>> boundary;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // A pixel is on the boundary when any of its eight neighbours has another id. Inner pixels
      // cannot widen a box, so they are not stored.
      if (idAt(x, y) != id) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx)
          if ((dx || dy) && idAt(x + dx, y + dy) != id) edge = true;
      if (edge) boundary.emplace_back(x - cx, y - cy);
    }
  }
  // A piece with no boundary inside the map has no box to measure.
  if (boundary.empty()) return 0.0f;

  float smallest = FLT_MAX;
  // Tries 24 rotations in 15-degree steps over a full turn. The smallest axis-aligned box found
  // stands for the sheet a piece is cut from. It is in square pixels.
  for (double a = 0.0; a < 6.283185307179586; a += 0.2617993877991494) {
    const double c = std::cos(a), s = std::sin(a);
    FloatRect box;
    for (const auto& [dx, dy] : boundary) {
      const float rx = static_cast<float>(dx * c - dy * s);
      const float ry = static_cast<float>(dx * s + dy * c);
      box.Extend(rx, ry, 0.0f);
    }
    const float area = std::fabs((box.right - box.left) * (box.bottom - box.top));
    smallest = std::min(smallest, area);
  }
  return smallest;
}

std::string BuildPatternDetailsReport(CKorvalisDoc& doc) {
  const bool metric = doc.m_units == kUnitsCentimetres;
  std::string report = metric ? Printf("Size: %.2f cm x %.2f cm", static_cast<double>(doc.GetWidthInUnits()),
                                       static_cast<double>(doc.GetHeightInUnits()))
                              : Printf("Size: %.2f\" x %.2f\"", static_cast<double>(doc.GetWidthInUnits()),
                                       static_cast<double>(doc.GetHeightInUnits()));

  {
    platform::BusyCursor busy(doc.Notifier());
    report += LineLengthText(doc, metric);
  }

  if (!doc.m_pieces.empty()) {
    platform::BusyCursor busy(doc.Notifier());
    report += "\n\nApproximate materials needed:\n";
    // The numbered flag is borrowed here to mark records already counted in a group. It is cleared
    // first, and every record ends up set.
    for (auto& [id, r] : doc.m_pieces) r.numbered = false;
    const double pixels = static_cast<double>(doc.m_work.m_width) * doc.m_work.m_height;
    std::vector<MaterialLine> lines;
    for (auto it = doc.m_pieces.begin(); it != doc.m_pieces.end(); ++it) {
      PieceRecord& r = it->second;
      if (r.numbered) continue;
      r.numbered = true;
      double area = doc.GetPieceGlassArea(it->first);
      int low = r.number, high = r.number;
      // Later records with an equal glass join this line. Their areas add up, and the lowest and
      // highest piece numbers give the range, as in "3-7".
      for (auto jt = std::next(it); jt != doc.m_pieces.end(); ++jt) {
        PieceRecord& p = jt->second;
        if (p.numbered || !(p.glass == r.glass)) continue;
        p.numbered = true;
        area += doc.GetPieceGlassArea(jt->first);
        low = std::min(low, p.number);
        high = std::max(high, p.number);
      }
      // Square inches per pixel times square pixels, in square feet; nothing without pixels.
      const double squareFeet =
          pixels > 0.0 ? static_cast<double>(doc.m_width) * doc.m_height / pixels * area * (1.0 / 144) : 0.0;
      const std::string range = low == high ? Printf("%d", low) : Printf("%d-%d", low, high);
      MaterialLine line;
      if (metric) {
        // 929.0304 square centimetres to the square foot, then 0.0001 square metre to the square
        // centimetre.
        line.area = squareFeet * static_cast<double>(929.0304f) * 0.0001;
        line.text = Printf("\n%s\t%.3f sq. m.\t%s", range.c_str(), line.area, r.glass.Describe().c_str());
      } else {
        line.area = squareFeet;
        line.text = Printf("\n%s\t%.2f sq. ft.\t%s", range.c_str(), line.area, r.glass.Describe().c_str());
      }
      lines.push_back(std::move(line));
    }
    // Largest area first. The stable sort keeps equal areas in the pieces' map order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const MaterialLine& a, const MaterialLine& b) { return a.area > b.area; });
    for (const auto& l : lines) report += l.text;
  }
  report += kDetailsNote;
  return report;
}

std::string PatternDetailsPrintText(const std::string& titleStem, const std::string& report,
                                    const std::string& productSite) {
  return "Korvalis Pattern Details for \"" + titleStem + "\"\n\n" + report + "\n\n" + productSite;
}

void DrawPatternDetailsPage(platform::IPrinterDevice& printer, const std::string& text) {
  const int horz = printer.HorzRes();
  const int vert = printer.VertRes();
  const int ppiX = printer.LogPixelsX();
  const int ppiY = printer.LogPixelsY();
  platform::PrintFont font;
  font.face = "Arial";
  // A sixth of an inch at the printer's vertical resolution, as the header's 12-point size.
  font.height = static_cast<int>(ppiY * -0.16666666666666666);
  printer.SelectFont(font);
  // The text takes the middle two-thirds of the page width.
  platform::PrintRect rect{horz / 6, 0, horz * 5 / 6, 0};
  // This first pass only measures: it sets the rectangle's bottom to the height the wrapped text
  // needs, and nothing is drawn.
  printer.DrawText(text, rect, platform::kTextCalcRect | platform::kTextExpandTabs | platform::kTextWordBreak);
  // Shifts the measured block to the vertical middle. Example: on a page 6600 high, text 2000 high
  // gives down = (0 - 2000 + 6600) / 2 = 2300, so the text spans 2300 to 4300.
  const int down = (rect.top - rect.bottom + vert) / 2;
  rect.top += down;
  rect.bottom += down;
  printer.DrawText(text, rect, platform::kTextExpandTabs | platform::kTextWordBreak);
  const int padX = static_cast<int>(ppiX * 0.25), padY = static_cast<int>(ppiY * 0.25);
  printer.FrameRect({rect.left - padX, rect.top - padY, rect.right + padX, rect.bottom + padY});
}

void CKorvalisDoc::OnPatternDetails() {
  const std::string report = BuildPatternDetailsReport(*this);
  platform::MessageBox box;
  box.text = report + "\n\nDo you want to print this information?";
  box.caption = "Pattern Details";
  box.buttons = platform::Buttons::YesNo;
  box.icon = platform::Icon::Information;
  box.owner = platform::Owner::MainWindow;
  // Anything but Yes, such as No or closing the box, ends here with nothing printed.
  if (Notifier().Show(box) != platform::Answer::Yes) return;

  const std::string stem = TitleStem(GetTitle());
  const std::string text =
      PatternDetailsPrintText(stem, report, platform::Sites::Host(platform::ReadSites(Profile()).productSite));
  platform::IPrintService* service = Printer();
  if (!service) return;
  const platform::PrintOutcome outcome = service->PrintDocument(
      stem + " Glass List", 1,
      [&text](platform::IPrinterDevice& printer, int) { DrawPatternDetailsPage(printer, text); });
  switch (outcome.kind) {
    case platform::PrintOutcome::Kind::Printed:
    case platform::PrintOutcome::Kind::Cancelled: break;
    case platform::PrintOutcome::Kind::DialogFailed:
      // A failed dialog with no error code passes silently, like a cancel.
      if (outcome.errorCode != 0) Notifier().Message(Printf("Error in PrintDialog: %08X", outcome.errorCode));
      break;
    case platform::PrintOutcome::Kind::NotPrinted:
      // A printer that fails must not pass for one that printed.
      Notifier().Message(outcome.reason.empty() ? std::string(kDetailsNotPrinted)
                                                : std::string(kDetailsNotPrinted) + "\n\n" + outcome.reason);
      break;
  }
}
