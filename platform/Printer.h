// Printing as the display-free code asks for it: a print job run through the printer the
// user picks in the print dialog, and the few device calls a page makes (the device's size
// and resolution, a font, word-wrapped text in a rectangle, a frame). The job brackets the
// document and its pages itself. The wx side implements it on wxPrinter and a wxPrintout;
// tests use a recorder.
#pragma once

#include <functional>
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

// How a print job ended.
struct PrintOutcome {
  enum class Kind {
    Printed,       // every page reached the printer
    Cancelled,     // the user cancelled the dialog or the job: nothing more is said
    DialogFailed,  // the print dialog itself failed; errorCode says how
    NotPrinted,    // the printer failed: no page (or not every page) reached it
  };
  Kind kind = Kind::Cancelled;
  unsigned errorCode = 0;  // for DialogFailed
  std::string reason;      // for NotPrinted, the print system's own words when it gave any
};

class IPrintService {
public:
  virtual ~IPrintService() = default;
  // Shows the print dialog owned by the main window (all pages, no selection), starting
  // from the application's printer settings, and prints a document of `pages` pages named
  // `documentName` on the printer the user picks: `drawPage` draws page n (from 1) on it.
  // The program takes no command while the job runs.
  virtual PrintOutcome PrintDocument(const std::string& documentName, int pages,
                                     const std::function<void(IPrinterDevice&, int)>& drawPage) = 0;
};

}  // namespace platform
