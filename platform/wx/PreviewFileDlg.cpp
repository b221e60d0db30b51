/*
 * A file chooser that, on request, carries a panel beneath it with a Preview check box and a
 * picture of the selected file. The chooser builds the panel through its extra-control creator;
 * the panel forwards check-box clicks and its update-UI events to the dialog, which compares the
 * chooser's current selection with the last one seen and either loads the new file into the
 * preview window or empties it when a folder is selected. The preview window keeps the loaded
 * picture and, on paint, fits a copy to its client size, caching that copy and its bitmap until
 * the size changes or another picture is loaded.
 */
#include "platform/wx/PreviewFileDlg.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "platform/FileDialogLogic.h"
#include "platform/wx/DialogUnits.h"
#include "platform/wx/ImageBitmap.h"

namespace {

// The panel below the chooser, in dialog units. The chooser gives the panel its room, so the
// controls keep the template's sizes as they stand.
constexpr int kPanelWidth = 221;
// The check box sits at the top right and the preview area fills the left, 95 units high within
// the panel's 99.
constexpr int kPanelHeight = 99;
constexpr platform::ControlSpec kPreviewPanelControls[] = {
    {kIdPreviewCheck, platform::ControlKind::CheckBox, "&Preview", 175, 0, 45, 10},
    {kIdPreviewArea, platform::ControlKind::Area, "", 54, 0, 115, 95},
};

class PreviewPanel : public wxPanel {
public:
  // The minimum size is set too, so sizers cannot give the panel less than the template's size.
  explicit PreviewPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    const wxSize size = ConvertDialogToPixels(wxSize(kPanelWidth, kPanelHeight));
    SetSize(size);
    SetMinSize(size);
    // The table is local: the windows it makes are children of the panel and stay with it after
    // the table is gone.
    platform::ControlTable table(this, kPreviewPanelControls);
    table.LayoutExact();
    table.Get<wxCheckBox>(kIdPreviewCheck)->SetValue(true);  // every dialog starts with the preview on
    const wxRect area = table.Rect(kIdPreviewArea);
    // An Area row gets no window from the table; the preview fills its rectangle and takes its id,
    // which is how the dialog's Preview() finds it.
    new CImagePreviewStatic(this, kIdPreviewArea, area.GetPosition(), area.GetSize());
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent&) {
          // Null when the panel's parent is not a CPreviewFileDlg, in which case the event does
          // nothing.
          if (auto* d = Dialog()) d->OnPreviewClicked();
        },
        kIdPreviewCheck);
    // Update-UI events poll the chooser's selection; CheckSelection ignores a selection it has
    // already seen.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent&) {
          if (auto* d = Dialog()) d->CheckSelection();
        },
        GetId());
  }

private:
  CPreviewFileDlg* Dialog() const { return dynamic_cast<CPreviewFileDlg*>(GetParent()); }
};

wxWindow* CreatePreviewPanel(wxWindow* parent) { return new PreviewPanel(parent); }

long StyleFor(const platform::FileDialogRequest& r) {
  // Open requires an existing file only when asked; save prompts before overwriting only when
  // asked.
  if (r.open) return wxFD_OPEN | (r.fileMustExist ? wxFD_FILE_MUST_EXIST : 0);
  return wxFD_SAVE | (r.overwritePrompt ? wxFD_OVERWRITE_PROMPT : 0);
}

wxString TitleFor(const platform::FileDialogRequest& r) {
  if (!r.title.empty()) return wxString::FromUTF8(r.title);
  return r.open ? "Open" : "Save As";
}

// Where the chooser starts: never a folder that does not exist.
wxString FolderFor(const platform::FileDialogRequest& r) {
  // StartFolder receives the home folder as UTF-8 alongside the request.
  return wxString::FromUTF8(platform::StartFolder(r, wxGetHomeDir().utf8_string()));
}

wxString NameFor(const platform::FileDialogRequest& r) {
  // Only the name after the last slash is offered: "pics/cat.png" gives "cat.png"; a name without
  // a slash is used whole.
  const std::size_t slash = r.fileName.find_last_of('/');
  return wxString::FromUTF8(slash == std::string::npos ? r.fileName : r.fileName.substr(slash + 1));
}

}  // namespace

// ---- CImagePreviewStatic ----

CImagePreviewStatic::CImagePreviewStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_SIMPLE | wxFULL_REPAINT_ON_RESIZE) {
  // The paint handler clears the background itself, so no separate erase happens before it.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(*wxWHITE);
  Bind(wxEVT_PAINT, &CImagePreviewStatic::OnPaint, this);
}

void CImagePreviewStatic::LoadPreview(const std::string& path) {
  wxBusyCursor wait;
  ++m_loads;
  platform::LoadPreview(path, m_image);
  // No client size equals (-1, -1), so the next EnsureFitted rebuilds the fitted copy.
  m_fittedFor = wxSize(-1, -1);
  Redraw();
}

void CImagePreviewStatic::FreeImage() {
  m_image.Free();
  // No repaint here; callers follow with Redraw.
  m_fittedFor = wxSize(-1, -1);
}

void CImagePreviewStatic::Redraw() { Refresh(); }

void CImagePreviewStatic::ClearBackground(wxDC& dc) {
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  const wxSize client = GetClientSize();
  dc.DrawRectangle(0, 0, client.x, client.y);
}

void CImagePreviewStatic::PaintPreview(wxDC& dc, bool hasImage) {
  ClearBackground(dc);
  if (!hasImage) return;
  EnsureFitted();
  if (m_fittedBitmap.IsOk()) dc.DrawBitmap(m_fittedBitmap, m_place.x, m_place.y);
}

const CRasterImage& CImagePreviewStatic::Fitted() {
  EnsureFitted();
  return m_fitted;
}

platform::PreviewRect CImagePreviewStatic::FittedPlace() {
  EnsureFitted();
  return m_place;
}

// The fitted picture, its bitmap and place are cached for one client size. Any change clears all
// three; they stay empty when there is no picture, the placement has no area, or resizing or
// conversion fails, and m_place is set only once both succeed.
void CImagePreviewStatic::EnsureFitted() {
  const wxSize client = GetClientSize();
  if (client == m_fittedFor) return;
  m_fittedFor = client;
  m_fitted.Free();
  m_fittedBitmap = wxBitmap();
  m_place = {};
  if (!m_image.IsValid()) return;
  const platform::PreviewRect place = platform::PreviewPlacement(
      static_cast<int>(m_image.m_width), static_cast<int>(m_image.m_height), client.x, client.y);
  if (place.width <= 0 || place.height <= 0) return;  // a sliver thinner than a pixel shows nothing
  // When the placement equals the picture's own size it is copied rather than resampled.
  const bool ownSize =
      static_cast<unsigned>(place.width) == m_image.m_width && static_cast<unsigned>(place.height) == m_image.m_height;
  const int rc = ownSize ? m_fitted.CopyFrom(m_image)
                         : m_fitted.ResizeFrom(m_image, static_cast<unsigned>(place.width),
                                               static_cast<unsigned>(place.height), kResizeSmooth);
  if (rc != kStatusOk || platform::ToBitmap(m_fitted, m_fittedBitmap) != kStatusOk) {
    m_fitted.Free();
    m_fittedBitmap = wxBitmap();
    return;
  }
  m_place = place;
}

void CImagePreviewStatic::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PaintPreview(dc, m_image.IsValid());
}

// ---- CPreviewFileDlg ----

CPreviewFileDlg::CPreviewFileDlg(wxWindow* parent, const platform::FileDialogRequest& request)
    : wxFileDialog(parent, TitleFor(request), FolderFor(request), NameFor(request),
                   wxString::FromUTF8(platform::GtkWildcard(request.filter)), StyleFor(request)) {
  // Without a preview no panel is made, so Preview() and PreviewCheck() find nothing and return
  // null.
  if (request.preview) SetExtraControlCreator(&CreatePreviewPanel);
}

std::string CPreviewFileDlg::ChosenPath() const { return GetPath().utf8_string(); }

CImagePreviewStatic* CPreviewFileDlg::Preview() const {
  wxWindow* panel = GetExtraControl();
  return panel ? dynamic_cast<CImagePreviewStatic*>(panel->FindWindow(kIdPreviewArea)) : nullptr;
}

wxCheckBox* CPreviewFileDlg::PreviewCheck() const {
  wxWindow* panel = GetExtraControl();
  return panel ? dynamic_cast<wxCheckBox*>(panel->FindWindow(kIdPreviewCheck)) : nullptr;
}

void CPreviewFileDlg::CheckSelection() {
  const wxString selected = GetCurrentlySelectedFilename();
  // An unchanged selection returns here, so repeated update-UI events load a file only once.
  if (selected == m_selection) return;
  m_selection = selected;
  // The chooser reports no folder change of its own: a selection that is no file is one.
  if (selected.empty() || wxDirExists(selected))
    OnFolderChange();
  else
    OnFileNameChange();
}

void CPreviewFileDlg::OnFileNameChange() {
  if (!m_previewOn) return;
  if (CImagePreviewStatic* preview = Preview()) preview->LoadPreview(m_selection.utf8_string());
}

void CPreviewFileDlg::OnFolderChange() {
  if (CImagePreviewStatic* preview = Preview()) {
    preview->FreeImage();
    preview->Redraw();
  }
}

void CPreviewFileDlg::OnPreviewClicked() {
  wxCheckBox* box = PreviewCheck();
  // Without a check box the setting simply flips.
  m_previewOn = box ? box->GetValue() : !m_previewOn;
  CImagePreviewStatic* preview = Preview();
  if (!preview) return;
  if (!m_previewOn) {
    preview->FreeImage();
    preview->Redraw();
    return;
  }
  // Switched on: the file selected now, whatever the selection was while off.
  m_selection = GetCurrentlySelectedFilename();
  // Only a selection that is a file is loaded; an empty one or a folder just repaints the cleared
  // preview.
  if (!m_selection.empty() && !wxDirExists(m_selection))
    preview->LoadPreview(m_selection.utf8_string());
  else
    preview->Redraw();
}
