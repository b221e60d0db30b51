#include "shell/wx/AppServices.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>

#include "platform/LinuxShell.h"
#include "platform/wx/ImageBitmap.h"
#include "platform/wx/WxNotifier.h"
#include "platform/wx/WxPrinter.h"

namespace shell {
namespace {

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// Plain GTK file dialogs, until the previewing ones replace them.
class PlainFileDialogs final : public platform::IFileDialogs {
public:
  std::optional<std::string> Run(const platform::FileDialogRequest& r) override {
    long style = r.open ? wxFD_OPEN : wxFD_SAVE;
    if (r.fileMustExist) style |= wxFD_FILE_MUST_EXIST;
    if (r.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
    std::string filter = r.filter;
    while (filter.size() >= 2 && filter.compare(filter.size() - 2, 2, "||") == 0) filter.pop_back();
    if (!filter.empty() && filter.back() == '|') filter.pop_back();
    wxFileDialog dlg(MainWindow(), wxString::FromUTF8(r.title), wxString::FromUTF8(r.initialFolder),
                     wxString::FromUTF8(r.fileName), wxString::FromUTF8(filter), style);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dlg.GetPath().utf8_str());
  }
};

class PlainClipboard final : public platform::IClipboard {
public:
  bool CanPaste() override {
    wxClipboardLocker lock;
    return !!lock && (wxTheClipboard->IsSupported(wxDF_BITMAP) || wxTheClipboard->IsSupported(wxDF_FILENAME));
  }
  platform::ClipboardPaste Take(CRasterImage& picture) override {
    platform::ClipboardPaste out;
    wxClipboardLocker lock;
    if (!lock) return out;
    if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
      wxBitmapDataObject data;
      if (wxTheClipboard->GetData(data)) {
        out.kind = platform::ClipboardPaste::Kind::Picture;
        out.status = platform::BitmapToRgb(data.GetBitmap(), picture);
        return out;
      }
    }
    if (wxTheClipboard->IsSupported(wxDF_FILENAME)) {
      wxFileDataObject files;
      if (wxTheClipboard->GetData(files) && !files.GetFilenames().empty()) {
        out.kind = platform::ClipboardPaste::Kind::File;
        out.path = std::string(files.GetFilenames()[0].utf8_str());
      }
    }
    return out;
  }
  bool PutPicture(const CRasterImage&) override { return false; }
};

}  // namespace

AppServices MakeDesktopServices() {
  AppServices s;
  s.notifier = std::make_unique<platform::WxNotifier>(MainWindow);
  s.fileDialogs = std::make_unique<PlainFileDialogs>();
  s.clipboard = std::make_unique<PlainClipboard>();
  s.runner = std::make_unique<platform::ProcessRunner>();
  s.http = std::make_unique<platform::CurlHttpClient>();
  s.printer = std::make_unique<platform::WxPrintService>(MainWindow);
  return s;
}

}  // namespace shell
