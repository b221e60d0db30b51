#include "view/wx/PrintProgressBox.h"

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "platform/wx/PrintRun.h"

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
  box->CentreOnParent();
  // Beside the printing box, which sits in the middle of the owner: just below it.
  if (wxWindow* printing = platform::PrintRun::Current() ? platform::PrintRun::Current()->Box() : nullptr)
    box->Move(box->GetPosition().x, printing->GetScreenRect().GetBottom() + 8);
  box->Show();
  box->Update();
  g_printProgressBox = box;
}

void DestroyPrintProgressBox() {
  if (!g_printProgressBox) return;
  g_printProgressBox->Destroy();
  g_printProgressBox = nullptr;
}

}  // namespace view
