// Printing as the display-free code asks for it: a print dialog that hands back a printer
// device, and the few device calls a printout makes (document and page brackets, the
// device's size and resolution, a font, word-wrapped text in a rectangle, a frame).
// The wx side implements it on wxPrintDialog and the printer's DC; tests use a recorder.
#pragma once

#include <memory>
#include <string>

namespace platform {

struct PrintRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

// A font as the printouts name it. height follows the classic device convention: negative is
// the em height in device pixels, positive the cell height (ascent plus descent).
struct PrintFont {
  std::string face = "Arial";
  int height = 0;
  int weight = 400;  // 400 normal, 700 bold
};

// DrawText flags, as the printouts use them.
enum TextFlags : unsigned {
  kTextWordBreak = 0x0010,   // wrap at word boundaries inside the rectangle's width
  kTextExpandTabs = 0x0040,  // tab stops every eight average character widths
  kTextCalcRect = 0x0400,    // measure only: the rectangle's bottom (and right) are set
};

class IPrinterDevice {
public:
  virtual ~IPrinterDevice() = default;

  virtual bool StartDoc(const std::string& documentName) = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;

  // Printable area in device pixels, and device pixels per inch.
  virtual int HorzRes() const = 0;
  virtual int VertRes() const = 0;
  virtual int LogPixelsX() const = 0;
  virtual int LogPixelsY() const = 0;

  virtual void SelectFont(const PrintFont& font) = 0;
  // Draws (or, with kTextCalcRect, measures) text into the rectangle; "\n" breaks lines.
  // Returns the height of the text.
  virtual int DrawText(const std::string& text, PrintRect& rect, unsigned flags) = 0;
  // The rectangle's outline in a thin black pen; the inside is left as it is.
  virtual void FrameRect(const PrintRect& rect) = 0;
};

struct PrintDialogOutcome {
  enum class Kind { Ok, Cancelled, Failed };
  Kind kind = Kind::Cancelled;
  unsigned errorCode = 0;  // set for Failed
};

class IPrintService {
public:
  virtual ~IPrintService() = default;
  // Shows the print dialog owned by the main window (all pages, no selection) and, on OK,
  // returns the chosen printer. Null when cancelled or failed; the outcome says which.
  virtual std::unique_ptr<IPrinterDevice> ChoosePrinter(PrintDialogOutcome& outcome) = 0;
};

}  // namespace platform
