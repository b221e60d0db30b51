// Printing on wx: the print dialog and the chosen printer's device context behind the
// display-free printer interface. With KORVALIS_PRINT_TO_FILE set to a path, no dialog is
// shown and the printout goes to that PostScript file (for tests and for printing to a file
// from scripts).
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
  explicit WxPrinterDevice(std::unique_ptr<wxDC> dc);
  ~WxPrinterDevice() override;

  bool StartDoc(const std::string& documentName) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  int HorzRes() const override;
  int VertRes() const override;
  int LogPixelsX() const override;
  int LogPixelsY() const override;
  void SelectFont(const PrintFont& font) override;
  int DrawText(const std::string& text, PrintRect& rect, unsigned flags) override;
  void FrameRect(const PrintRect& rect) override;

  wxDC& Dc() { return *m_dc; }

private:
  std::unique_ptr<wxDC> m_dc;
};

class WxPrintService final : public IPrintService {
public:
  explicit WxPrintService(std::function<wxWindow*()> mainWindow = {});
  std::unique_ptr<IPrinterDevice> ChoosePrinter(PrintDialogOutcome& outcome) override;

private:
  std::function<wxWindow*()> m_mainWindow;
};

}  // namespace platform
