#include "platform/wx/WxCommandBridge.h"

#include <wx/event.h>
#include <wx/textentry.h>
#include <wx/toolbar.h>
#include <wx/window.h>

#include "platform/CommandIds.h"
#include "platform/wx/PrintRun.h"

namespace platform {

namespace {

// The program's ids in wx numbering: 105, 32771..32838 and 57600..57681 moved down. Control
// ids of dialogs and panels (1..1074) are outside these ranges, so their events are left to
// wx.
struct IdRange {
  int first;
  int last;
};
constexpr IdRange kRanges[] = {
    {cmd::ToWxId(cmd::kTipOfTheDay), cmd::ToWxId(cmd::kTipOfTheDay)},
    {cmd::ToWxId(cmd::kScan), cmd::ToWxId(cmd::kVideos)},
    {cmd::ToWxId(cmd::kFileNew), cmd::ToWxId(cmd::kPrevPane)},
};

// Copy, Paste, Undo and Redo by key or menu while a text field has the focus are the
// field's: GTK hands the menu accelerators their keys before the field sees them, and
// Ctrl+V in a size field must paste text, not a picture. A toolbar button is always the
// program's command (clicking it leaves the focus where it was).
bool RunInTextField(int id, const wxCommandEvent& event) {
  if (id != cmd::kEditCopy && id != cmd::kEditPaste && id != cmd::kEditUndo && id != cmd::kEditRedo) return false;
  if (dynamic_cast<wxToolBar*>(event.GetEventObject())) return false;
  wxWindow* focus = wxWindow::FindFocus();
  auto* text = focus ? dynamic_cast<wxTextEntry*>(focus) : nullptr;
  if (!text) return false;
  switch (id) {
    case cmd::kEditCopy: text->Copy(); break;
    case cmd::kEditPaste:
      if (text->IsEditable()) text->Paste();
      break;
    case cmd::kEditUndo:
      if (text->CanUndo()) text->Undo();
      break;
    default:
      if (text->CanRedo()) text->Redo();
      break;
  }
  return true;
}

}  // namespace

WxCommandBridge::WxCommandBridge(wxWindow* window, const CommandRouter& router) : m_window(window), m_router(router) {
  for (const IdRange& r : kRanges) {
    m_window->Bind(wxEVT_MENU, &WxCommandBridge::OnAnyCommand, this, r.first, r.last);
    m_window->Bind(wxEVT_UPDATE_UI, &WxCommandBridge::OnAnyUpdate, this, r.first, r.last);
  }
}

WxCommandBridge::~WxCommandBridge() {
  for (const IdRange& r : kRanges) {
    m_window->Unbind(wxEVT_MENU, &WxCommandBridge::OnAnyCommand, this, r.first, r.last);
    m_window->Unbind(wxEVT_UPDATE_UI, &WxCommandBridge::OnAnyUpdate, this, r.first, r.last);
  }
}

void WxCommandBridge::OnAnyCommand(wxCommandEvent& event) {
  const int id = cmd::FromWxId(event.GetId());
  if (!m_router.Knows(id)) {
    event.Skip();
    return;
  }
  // While a print job runs the program takes no command: the pages are made from the
  // pattern as it stood, and a command that arrives anyway (posted, from a timer) is refused.
  if (PrintJobRunning()) {
    ++m_refused;
    return;
  }
  if (RunInTextField(id, event)) return;
  // A refused command is swallowed: nothing else may run it.
  try {
    if (!m_router.Execute(id)) ++m_refused;
  } catch (...) {
    if (!m_onFailure) throw;
    m_onFailure(std::current_exception());
  }
}

void WxCommandBridge::OnAnyUpdate(wxUpdateUIEvent& event) {
  const int id = cmd::FromWxId(event.GetId());
  if (!m_router.Knows(id)) {
    // Nobody handles it: disabled, as the classic framework does for handler-less items.
    event.Enable(false);
    return;
  }
  const CommandState state = m_router.QueryState(id);
  event.Enable(state.enabled && !PrintJobRunning());
  if (state.mark != MarkKind::None) event.Check(state.check != 0);
  if (state.text) event.SetText(wxString::FromUTF8(*state.text));
}

}  // namespace platform
