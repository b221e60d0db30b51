#include "platform/wx/PrintRun.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gtk/print.h>
#include <wx/log.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "platform/wx/PrintSetup.h"

namespace platform {
namespace {

PrintRun* g_current = nullptr;

// The print system's complaints while a job runs, kept for the message that says the job
// failed instead of popping up boxes of their own.
class CaptureLog final : public wxLog {
public:
  std::string text;

protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
    if (level > wxLOG_Warning) return;
    // "Error while printing: " with nothing after it tells the user nothing.
    const std::string line = msg.utf8_string();
    const auto end = line.find_last_not_of(" \t\n");
    if (end == std::string::npos || line[end] == ':') return;
    if (!text.empty()) text += "\n";
    text += line.substr(0, end + 1);
  }
};

}  // namespace

bool PrintJobRunning() { return g_current != nullptr; }

PrintRun* PrintRun::Current() { return g_current; }

// The framework's printing box: the document's name, the page being made, and Cancel.
class PrintingBox final : public wxDialog {
public:
  PrintingBox(wxWindow* owner, PrintRun& run, const std::string& title, int pages)
      : wxDialog(owner, wxID_ANY, "Printing", wxDefaultPosition, wxDefaultSize, wxCAPTION, "printing"),
        m_run(run),
        m_pages(pages) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(title)), 0, wxALL | wxALIGN_CENTER, 10);
    m_page = new wxStaticText(this, wxID_ANY, PageText(1), wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTER_HORIZONTAL | wxST_NO_AUTORESIZE);
    sizer->Add(m_page, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    sizer->Add(cancel, 0, wxALL | wxALIGN_CENTER, 10);
    SetSizerAndFit(sizer);
    SetMinSize(wxSize(std::max(GetSize().x, 260), GetSize().y));
    Fit();
    CentreOnParent();
    // Under a window manager wx learns the height of the box's title bar only as the box first
    // shows, and keeps the box's outer size: the client area would lose that height and Cancel
    // be squeezed below the height it needs. The client area is given back what it needs.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      e.Skip();
      const wxSize need = GetSizer()->GetMinSize();
      const wxSize have = GetClientSize();
      if (have.x < need.x || have.y < need.y) SetClientSize(wxSize(std::max(have.x, need.x), std::max(have.y, need.y)));
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_run.Cancel(); });
    // Escape and the window manager's close also mean Cancel; the box itself goes when the job ends.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      if (e.CanVeto()) e.Veto();
      m_run.Cancel();
    });
  }

  void ShowPage(int page) {
    m_page->SetLabel(PageText(page));
    Update();
  }

private:
  wxString PageText(int page) const { return wxString::Format("Page %d of %d", std::min(page, m_pages), m_pages); }

  PrintRun& m_run;
  int m_pages;
  wxStaticText* m_page = nullptr;
};

PrintRun::PrintRun(wxWindow* owner, std::string documentTitle) : m_owner(owner), m_title(std::move(documentTitle)) {}

PrintRun::~PrintRun() {
  EndPages();
  if (g_current == this) g_current = nullptr;
}

wxWindow* PrintRun::Box() const { return m_box; }

PrintRun::Result PrintRun::Run(wxPrintout& printout, wxPrintDialogData& dialogData, bool prompt) {
  // One job at a time: a print asked for while another runs (it cannot be, with commands
  // refused, but a timer or a script might) is refused the same way.
  if (g_current) return Result::Cancelled;
  g_current = this;
  m_native = PrintToFilePath().empty();
  m_cancelled = false;
  m_pagesDone = 0;
  m_reason.clear();

  CaptureLog capture;
  wxLog* previousLog = wxLog::SetActiveTarget(&capture);
  wxPrinter printer(&dialogData);
  m_printer = &printer;
  const bool ok = printer.Print(m_owner, &printout, prompt && m_native);
  const wxPrinterError error = wxPrinter::GetLastError();
  m_printer = nullptr;
  wxLog::SetActiveTarget(previousLog);
  EndPages();
  m_reason = capture.text;
  g_current = nullptr;

  if (m_pagesBegun && m_native) {
    // What the user picked in the dialog is in the print system's own settings (shared by
    // every copy of the print data); bring the printer name, paper and orientation back
    // into the application's data too, or the next dialog is handed the old printer name
    // and forgets the one chosen.
    wxPrintData kept = printer.GetPrintDialogData().GetPrintData();
    kept.ConvertFromNative();
    AppPrintData() = kept;
  }
  if (m_cancelled) return Result::Cancelled;
  if (!ok) return error == wxPRINTER_CANCELLED ? Result::Cancelled : Result::Failed;
  // A job that ran without its pages (a printer that would not start, pages refused) is
  // not a print.
  if (!m_pagesBegun || m_pagesDone < m_pages) return Result::Failed;
  return Result::Printed;
}

void PrintRun::BeginPages(int pages) {
  if (m_pagesBegun) return;
  m_pagesBegun = true;
  m_pages = pages;
  // Every window of the program, the main window first; the box made after is the one
  // left to click.
  m_disabler = std::make_unique<wxWindowDisabler>();
  m_box = new PrintingBox(m_owner, *this, m_title, pages);
  m_box->Show();
  m_box->Update();
}

bool PrintRun::PageDone(int page) {
  ++m_pagesDone;
  if (m_box && !m_cancelled) m_box->ShowPage(std::min(page + 1, m_pages));
  // Let the boxes be drawn and Cancel be clicked between pages: the print system's own
  // loop gives the pages priority over drawing, and wx's PostScript printer has no loop.
  // Nothing else can run meanwhile, as every window but the box is disabled and the
  // command bridge refuses commands.
  wxYieldIfNeeded();
  if (m_box) m_box->Update();
  return !m_cancelled;
}

void PrintRun::Cancel() {
  if (m_cancelled) return;
  m_cancelled = true;
  if (m_box) m_box->Hide();
  if (m_native && m_printer) {
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(m_printer->GetPrintDialogData().GetPrintData().GetNativeData());
    if (native && native->GetPrintJob()) gtk_print_operation_cancel(native->GetPrintJob());
  }
}

void PrintRun::EndPages() {
  if (m_box) {
    m_box->Destroy();
    m_box = nullptr;
  }
  m_disabler.reset();
}

}  // namespace platform
