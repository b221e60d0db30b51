// CGlassPaletteWnd: the right column of the main window, the ten glasses to colour with.
#pragma once

#include <wx/window.h>

#include "platform/DocNotices.h"

namespace shell {
struct AppContext;
}

class CGlassPaletteWnd : public wxWindow, public platform::IPaletteNotices {
public:
  CGlassPaletteWnd(wxWindow* parent, shell::AppContext& context);
  ~CGlassPaletteWnd() override;

  void SetEntry(int index, const CGlass& glass) override;

private:
  shell::AppContext& m_context;
};
