#include "platform/wx/WxCommandBridge.h"

#include <wx/event.h>
#include <wx/window.h>

#include "platform/CommandIds.h"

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

}  // namespace

WxCommandBridge::WxCommandBridge(wxWindow* window, const CommandRouter& router)
    : m_window(window), m_router(router) {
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
  event.Enable(state.enabled);
  if (state.mark != MarkKind::None) event.Check(state.check != 0);
  if (state.text) event.SetText(wxString::FromUTF8(*state.text));
}

}  // namespace platform
