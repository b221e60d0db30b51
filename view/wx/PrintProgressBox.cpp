#include "view/wx/PrintProgressBox.h"

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "platform/wx/PrintRun.h"
#include "platform/wx/WindowPlace.h"

namespace view {

wxDialog* g_printProgressBox = nullptr;

void CreatePrintProgressBox(wxWindow* owner) {
  DestroyPrintProgressBox();
  // A caption and no buttons: the job is cancelled from the printing box beside it.
  auto* box =
      new wxDialog(owner, wxID_ANY, "Printing", wxDefaultPosition, wxDefaultSize, wxCAPTION, kPrintProgressName);
  const wxSize client = box->ConvertDialogToPixels(wxSize(161, 36));
  const wxPoint iconAt = box->ConvertDialogToPixels(wxPoint(12, 9));
  const wxSize iconSize = box->ConvertDialogToPixels(wxSize(18, 15));
  const wxPoint textAt = box->ConvertDialogToPixels(wxPoint(52, 9));
  const wxSize textSize = box->ConvertDialogToPixels(wxSize(100, 21));
  const int side = std::min(iconSize.x, iconSize.y) > 0 ? std::max(iconSize.x, iconSize.y) : 32;
  new wxStaticBitmap(box, wxID_ANY, wxArtProvider::GetBitmap(wxART_PRINT, wxART_MESSAGE_BOX, wxSize(side, side)),
                     iconAt, wxSize(side, side));
  new wxStaticText(box, wxID_ANY, kPrintProgressText, textAt, textSize);
  box->SetClientSize(client);
  // Centred on the owner, just below the printing box when it shows (the two share the
  // owner's middle), and never past the owner's bottom edge.
  wxWindow* printing = platform::PrintRun::Current() ? platform::PrintRun::Current()->Box() : nullptr;
  platform::ShowPlaced(*box, [owner, printing](wxSize frame) {
    const wxRect on = owner ? platform::FrameRect(*owner) : wxGetClientDisplayRect();
    wxPoint at(on.x + (on.width - frame.x) / 2, on.y + (on.height - frame.y) / 2);
    if (printing) at.y = std::min(platform::FrameRect(*printing).GetBottom() + 1 + 8, on.GetBottom() + 1 - frame.y);
    return at;
  });
  g_printProgressBox = box;
}

void DestroyPrintProgressBox() {
  if (!g_printProgressBox) return;
  g_printProgressBox->Destroy();
  g_printProgressBox = nullptr;
}

}  // namespace view
