// The main window's side of the document's caption notices: its title bar text.
#pragma once

#include <wx/toplevel.h>

#include "platform/DocNotices.h"

namespace platform {

class WxFrameNotices final : public IFrameNotices {
public:
  explicit WxFrameNotices(wxTopLevelWindow* frame) : m_frame(frame) {}
  std::string GetCaption() const override { return std::string(m_frame->GetTitle().utf8_str()); }
  void SetCaption(const std::string& caption) override { m_frame->SetTitle(wxString::FromUTF8(caption)); }

private:
  wxTopLevelWindow* m_frame;
};

}  // namespace platform
