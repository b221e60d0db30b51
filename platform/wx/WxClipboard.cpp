#include "platform/wx/WxClipboard.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"
#include "platform/wx/ImageBitmap.h"

namespace platform {
namespace {

// GTK carries clipboard bitmaps as PNG: wx decodes and encodes them through wxImage's
// PNG handler, which a program must have added.
void EnsurePngHandler() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

const wxDataFormat& UriListFormat() {
  static const wxDataFormat format("text/uri-list");
  return format;
}

const wxDataFormat& CopiedFilesFormat() {
  static const wxDataFormat format("x-special/gnome-copied-files");
  return format;
}

// The first file of a file list on the (open) clipboard in this format; empty when none.
std::string FirstFileIn(const wxDataFormat& format, std::string (*firstFile)(std::string_view)) {
  if (!wxTheClipboard->IsSupported(format)) return {};
  wxCustomDataObject data(format);
  if (!wxTheClipboard->GetData(data)) return {};
  return firstFile(std::string_view(static_cast<const char*>(data.GetData()), data.GetSize()));
}

int Refused(int code, const char* text) {
  kit::SetLastKitError(code, text);
  return code;
}

// The clipboard's picture, its PNG header read first: the size is held to the kit's limits
// before wx decodes it, so a huge picture from another program costs nothing.
int TakePicture(CRasterImage& picture) {
  wxCustomDataObject png{wxDataFormat(wxDF_BITMAP)};
  if (!wxTheClipboard->GetData(png) || png.GetSize() == 0) return Refused(kit::kErrCorrupt, "no picture data");
  kit::SourceHandle source = kit::OpenMemorySource(png.GetData(), png.GetSize());
  unsigned w = 0, h = 0;
  int depth = 0, colorType = 0;
  const bool header = source && kit::GetPngDimensions(source, &w, &h, &depth, &colorType, nullptr);
  kit::CloseSource(source);
  if (!header) return Refused(kit::kErrCorrupt, "the picture on the clipboard is damaged");
  if (!kit::CheckedImageBytes(w, h, 24, nullptr)) return kit::GetLastKitError();

  // The caller says what went wrong; wx's decoder must not add a log window of its own.
  const wxLogNull quiet;
  wxBitmapDataObject data;
  int width = 0, height = 0;
  if (!data.SetData(png.GetSize(), png.GetData()) || !GetBitmapDimensions(data.GetBitmap(), &width, &height))
    return Refused(kit::kErrCorrupt, "the picture on the clipboard is damaged");
  return BitmapToRgb(data.GetBitmap(), picture);
}

}  // namespace

WxClipboard::WxClipboard(std::function<Clock::time_point()> now) : m_now(std::move(now)) { EnsurePngHandler(); }

bool WxClipboard::CanPaste() {
  return m_canPaste.Get(m_now(), [] {
    return wxTheClipboard->IsSupported(wxDF_BITMAP) || wxTheClipboard->IsSupported(UriListFormat()) ||
           wxTheClipboard->IsSupported(CopiedFilesFormat());
  });
}

ClipboardPaste WxClipboard::Take(CRasterImage& picture) {
  ClipboardPaste result;
  wxClipboardLocker open;
  if (!open) return result;

  // A picture is copied out while the clipboard is still open.
  if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
    result.kind = ClipboardPaste::Kind::Picture;
    result.status = TakePicture(picture);
    return result;
  }

  for (const auto& [format, firstFile] :
       {std::pair{&CopiedFilesFormat(), &FirstFileOfCopiedFiles}, std::pair{&UriListFormat(), &FirstFileOfUriList}}) {
    std::string path = FirstFileIn(*format, firstFile);
    if (!path.empty()) {
      result.kind = ClipboardPaste::Kind::File;
      result.path = std::move(path);
      return result;
    }
  }
  return result;
}

bool WxClipboard::PutPicture(const CRasterImage& picture) {
  // Converted in full before the clipboard is touched: a failure leaves what it held.
  wxBitmap bitmap;
  if (ToBitmap(picture, bitmap) != kStatusOk) return false;
  auto data = std::make_unique<wxBitmapDataObject>(bitmap);
  if (data->GetDataSize() == 0) return false;  // the PNG could not be made
  wxClipboardLocker open;
  if (!open) return false;
  const bool put = wxTheClipboard->SetData(data.release());
  m_canPaste.Forget();
  return put;
}

}  // namespace platform
