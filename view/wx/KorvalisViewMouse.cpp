// The pattern view's mouse buttons, Copy and Paste's state: events mapped onto the display-
// free mouse tools, the capture held for a crop drag.
#include <wx/event.h>
#include <wx/utils.h>

#include "platform/Clipboard.h"
#include "platform/CommandIds.h"
#include "view/wx/KorvalisView.h"

void CKorvalisView::EnableMouseTools(view::IGlassPalette* palette, std::function<void()> measureChanged) {
  m_tools.SetPalette(palette);
  m_tools.SetMeasureChanged(std::move(measureChanged));
  m_tools.SetBusyHooks([] { wxBeginBusyCursor(); }, [] { wxEndBusyCursor(); });
}

void CKorvalisView::EnableClipboard(platform::IClipboard* clipboard) {
  namespace cmd = platform::cmd;
  m_clipboard = clipboard;
  platform::CommandTarget& t = Commands();
  t.On(
      cmd::kEditCopy, [this] { OnEditCopy(); }, [](platform::CmdUI& ui) { ui.Enable(true); });
  // Paste itself is the application's; the view says whether there is anything to paste.
  t.OnUpdate(cmd::kEditPaste, [this](platform::CmdUI& ui) { ui.Enable(m_clipboard && m_clipboard->CanPaste()); });
}

void CKorvalisView::OnEditCopy() {
  CKorvalisDoc* doc = GetDocument();
  if (!m_clipboard || !doc) return;
  const CRasterImage& shown = GetDisplayImage();
  if (!shown.IsValid()) return;
  // The clipboard is replaced only once the picture has been converted.
  m_clipboard->PutPicture(shown);
}

void CKorvalisView::OnLeftDown(wxMouseEvent& event) {
  // Keys reach the view once it has been clicked.
  SetFocus();
  if (m_tools.OnLeftDown({event.GetX(), event.GetY()}, event.ControlDown())) {
    if (!HasCapture()) CaptureMouse();
    return;
  }
  event.Skip();
}

void CKorvalisView::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) {
    ReleaseMouse();
    m_tools.OnLeftUp();
    UpdateCursor(event.GetPosition());
    return;
  }
  event.Skip();
}

void CKorvalisView::OnRightDown(wxMouseEvent& event) {
  if (!m_tools.OnRightDown({event.GetX(), event.GetY()})) event.Skip();
}

void CKorvalisView::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The drag ends where it got to; the box stays as last constrained.
  m_tools.OnLeftUp();
}
