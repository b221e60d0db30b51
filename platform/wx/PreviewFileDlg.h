// The program's file dialog: the native GTK chooser with a small panel of our own below it
// (a "Preview" check box and a white, bordered preview area) that shows the selected
// picture, or the line drawing of a selected pattern file, fitted into the area.
//
// The chooser tells nobody when its selection changes; the panel looks on its update
// events (sent on every idle) and decodes only when the selected path is a new one.
#pragma once

#include <wx/filedlg.h>
#include <wx/window.h>

#include <string>

#include "imaging/raster_image.h"
#include "platform/FileDialogs.h"
#include "platform/PreviewImage.h"

class wxCheckBox;
class wxDC;

// Control ids of the preview panel.
inline constexpr int kIdPreviewCheck = 1018;
inline constexpr int kIdPreviewArea = 1034;

// The preview area: paints its picture fitted and centred on white.
class CImagePreviewStatic : public wxWindow {
public:
  CImagePreviewStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // Loads the file's preview (nothing, for a file that has none) and repaints.
  void LoadPreview(const std::string& path);
  // Drops the picture; the area turns white.
  void FreeImage();
  void Redraw();

  // White, then the picture at its fitted place when there is one.
  void PaintPreview(wxDC& dc, bool hasImage);
  void ClearBackground(wxDC& dc);

  const CRasterImage& Image() const { return m_image; }
  // Files read so far: a file is read when the selection changes, never on a mere update.
  int LoadCount() const { return m_loads; }
  // The picture as it is painted at the current client size, and where; empty when none.
  const CRasterImage& Fitted();
  platform::PreviewRect FittedPlace();

private:
  void OnPaint(wxPaintEvent& event);
  // Remakes the fitted picture when the picture or the client size changed.
  void EnsureFitted();

  CRasterImage m_image;   // the picture shown, as loaded; empty when nothing is
  CRasterImage m_fitted;  // m_image smoothed to m_place's size
  wxBitmap m_fittedBitmap;
  platform::PreviewRect m_place;
  wxSize m_fittedFor{-1, -1};
  int m_loads = 0;
};

class CPreviewFileDlg : public wxFileDialog {
public:
  CPreviewFileDlg(wxWindow* parent, const platform::FileDialogRequest& request);

  // The chosen path in UTF-8.
  std::string ChosenPath() const;

  // Both null until ShowModal has made the panel, and after it returned.
  CImagePreviewStatic* Preview() const;
  wxCheckBox* PreviewCheck() const;

  // Called by the panel.
  void CheckSelection();  // on each update: a new selection is a file or folder change
  void OnFileNameChange();
  void OnFolderChange();
  void OnPreviewClicked();

private:
  bool m_previewOn = true;
  wxString m_selection;  // the selection the preview last saw
};
