// One print job on the desktop's printer, run as the classic framework runs one. The print
// dialog starts from the application's printer settings, and what the user picks there
// (printer, paper, orientation, and for a file printer its file) is kept for the next print
// and for Print Setup. While the pages are made the program takes no command: its windows
// are disabled, the command bridge refuses whatever still arrives, and closing the main
// window waits; a "Printing" box names the page being made and offers Cancel.
#pragma once

#include <memory>
#include <string>

class wxPrintDialogData;
class wxPrinter;
class wxPrintout;
class wxWindow;
class wxWindowDisabler;

namespace platform {

// True from the start of a print job (its dialog included) until it ended.
bool PrintJobRunning();

class PrintingBox;

class PrintRun {
public:
  enum class Result {
    Printed,    // every page of the job reached the printer
    Cancelled,  // in the dialog or during the job
    Failed,     // the printer (or the dialog) failed, or pages went missing
  };

  PrintRun(wxWindow* owner, std::string documentTitle);
  ~PrintRun();
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  // The dialog (when `prompt`) and the job. `dialogData` carries the page range; its print
  // data should be the application's.
  Result Run(wxPrintout& printout, wxPrintDialogData& dialogData, bool prompt);
  // What the print system said when it failed; may be empty.
  const std::string& FailureReason() const { return m_reason; }

  // From the printout when the pages of a real print (not a preview) begin: the windows are
  // disabled and the printing box shows. `pages` is how many the job prints.
  void BeginPages(int pages);
  // From the printout after each page. False once the job is cancelled: make no more pages.
  bool PageDone(int page);
  // Stops the job; what was made so far does not reach the printer when the print system
  // allows it, and nothing more is said.
  void Cancel();
  bool Cancelled() const { return m_cancelled; }
  int PagesDone() const { return m_pagesDone; }

  // The job that is running, if any (tests and the printing box look at it).
  static PrintRun* Current();
  // The printing box while pages are made; null otherwise.
  wxWindow* Box() const;

private:
  void EndPages();

  wxWindow* m_owner;
  std::string m_title;
  wxPrinter* m_printer = nullptr;
  bool m_native = false;  // the desktop's own print system (not wx's PostScript printer)
  bool m_cancelled = false;
  bool m_pagesBegun = false;
  int m_pages = 0;
  int m_pagesDone = 0;
  std::string m_reason;
  std::unique_ptr<wxWindowDisabler> m_disabler;
  PrintingBox* m_box = nullptr;
};

}  // namespace platform
