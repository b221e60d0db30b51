// Printing on wx: a print job through wxPrinter and a wxPrintout, the page drawn on the
// printer's device context behind the display-free printer interface. With
// KORVALIS_PRINT_TO_FILE set to a path, no dialog is shown and the printout goes to that
// PostScript file (for tests and for printing to a file from scripts).
#pragma once

#include <functional>
#include <memory>

#include "platform/Printer.h"

class wxDC;
class wxWindow;

namespace platform {

inline constexpr const char* kPrintToFileVariable = "KORVALIS_PRINT_TO_FILE";

// The font face that stands in on this system for a face a printout names.
const char* PrintFaceFor(const std::string& face);

class WxPrinterDevice final : public IPrinterDevice {
public:
  // The device draws on `dc` in its device pixels; the job owns the DC.
  explicit WxPrinterDevice(wxDC& dc);
  ~WxPrinterDevice() override;

  int HorzRes() const override;
  int VertRes() const override;
  int LogPixelsX() const override;
  int LogPixelsY() const override;
  void SelectFont(const PrintFont& font) override;
  int DrawText(const std::string& text, PrintRect& rect, unsigned flags) override;
  void FrameRect(const PrintRect& rect) override;

  wxDC& Dc() { return *m_dc; }

private:
  wxDC* m_dc;
};

class WxPrintService final : public IPrintService {
public:
  explicit WxPrintService(std::function<wxWindow*()> mainWindow = {});
  PrintOutcome PrintDocument(const std::string& documentName, int pages,
                             const std::function<void(IPrinterDevice&, int)>& drawPage) override;

private:
  std::function<wxWindow*()> m_mainWindow;
};

}  // namespace platform
