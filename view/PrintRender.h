// Rendering the pages of a tiled print onto a page canvas, without a printer. Each share
// of a page is resampled from the document's picture into a temporary whose longer side is
// 1000 pixels, its lines thinned and thickened to the printed line width and optionally
// turned red, then stretched by the canvas onto its place on the page; piece numbers, the
// dotted page border and the page number follow. The canvas is the printer's DC on the wx
// side and a recorder in tests.
#pragma once

#include <memory>
#include <string>

#include "document/PieceMap.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"
#include "view/PrintLayout.h"

class CKorvalisDoc;

namespace platform {
class INotifier;
}

namespace view {

// One printer page as the renderer draws on it, in device pixels of the printable area.
class IPrintCanvas {
public:
  virtual ~IPrintCanvas() = default;
  // The whole image scaled into `target` (right and bottom exclusive); false on failure.
  virtual bool StretchImage(const CRasterImage& image, const kit::KitRect& target) = 0;
  // The size of a piece number's text in the print font (one sixth of an inch, bold).
  virtual kit::KitSize MeasureText(const std::string& text) = 0;
  // A piece number with its top-left at `at`, transparent background, clipped to `clip`.
  virtual void DrawNumber(const std::string& text, kit::KitPoint at, const kit::KitRect& clip) = 0;
  // The dotted black border, corners inclusive.
  virtual void DrawBorder(const kit::KitRect& rect) = 0;
  // The page number on a white background with its top-left at `at`.
  virtual void DrawPageNumber(const std::string& text, kit::KitPoint at) = 0;
};

// What one job prints, decided before it starts.
struct PrintJobSettings {
  bool colored = false;          // the coloured picture, unchanged: no thinning, red or border
  bool adjustLineWidth = false;  // lines thinned (and thickened for k > 0)
  int lineWidth = -1;            // profile "width"
  bool redLines = false;
  bool showNumbers = false;
  bool showPageNumbers = true;
  int horzAlignment = 1;
  int vertAlignment = 1;
};

// The document's part of a print.
struct PrintInputs {
  const CRasterImage* work = nullptr;
  const CRasterImage* colored = nullptr;
  const PieceMap* pieces = nullptr;
  PrintPattern pattern;
};
PrintInputs InputsFromDocument(const CKorvalisDoc& doc);
PrintPattern PatternFromDocument(const CKorvalisDoc& doc);

// A copy of what a print draws from, taken when Print is pressed: a job's pages show the
// pattern as it stood then, whatever happens to the document while they are made.
struct PrintSnapshot {
  CRasterImage work;
  CRasterImage colored;  // copied for a coloured print only
  PieceMap pieces;
  PrintPattern pattern;
  PrintInputs Inputs() const;
};
// Null when the pictures cannot be copied.
std::shared_ptr<const PrintSnapshot> SnapshotForPrint(const CKorvalisDoc& doc, bool colored);

// A print is coloured when Show Colors is on and the pattern has at least one piece.
bool IsColoredPrint(bool showColors, const CKorvalisDoc& doc);
// Lines are adjusted when the print is not coloured and a line width other than
// "unchanged" is chosen.
inline bool DecideAdjustLineWidth(bool colored, int lineWidth) { return !colored && lineWidth >= 0; }

// What became of one share.
enum class ShareResult { Ready, Blank, Failed };

class PrintJobRenderer {
public:
  // Once per job: the layout on this page geometry and, when lines are adjusted, the
  // trim of the working picture to the extent of its line skeleton. False when nothing
  // can be printed (no picture, no size, an unusable geometry).
  bool Begin(const PrintInputs& inputs, const PrintJobSettings& settings, const PageGeometry& geometry,
             platform::INotifier* busy = nullptr);
  void End();

  int PageCount() const { return m_pages; }
  const SheetLayout& Layout() const { return m_layout; }
  const PageGeometry& Geometry() const { return m_geometry; }
  // The part of the source picture that spans one copy (the trim, or all of it).
  const SourceFrame& Frame() const { return m_frame; }
  // The frame of the working picture the piece numbers are placed through.
  const SourceFrame& NumberFrame() const { return m_numberFrame; }

  // Draws page `page` (from 1). True when some share of the pattern was drawn.
  bool RenderPage(int page, IPrintCanvas& canvas);

  // One share's temporary, ready to be stretched: resampled, thinned and thickened, red.
  ShareResult RenderShare(const PageShare& share, CRasterImage& temporary) const;

private:
  const CRasterImage& Source() const;

  PrintInputs m_inputs;
  PrintJobSettings m_settings;
  PageGeometry m_geometry;
  SheetLayout m_layout;
  SourceFrame m_frame;
  SourceFrame m_numberFrame;
  CRasterImage m_converted;  // a 24-bit copy when the picture has another depth
  bool m_useConverted = false;
  int m_pages = 0;
  bool m_begun = false;
};

// The trim rectangle of a line picture: the extent of its thinned lines (right/bottom
// exclusive), snapped to the edges; the whole picture when it has no lines or the search
// fails.
kit::KitRect FindPrintTrim(const CRasterImage& work);

}  // namespace view
