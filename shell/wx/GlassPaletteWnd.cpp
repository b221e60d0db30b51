#include "shell/wx/GlassPaletteWnd.h"

#include "shell/AppContext.h"

CGlassPaletteWnd::CGlassPaletteWnd(wxWindow* parent, shell::AppContext& context)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(72, 100)), m_context(context) {
  SetName("GlassPalette");
}

CGlassPaletteWnd::~CGlassPaletteWnd() = default;

void CGlassPaletteWnd::SetEntry(int, const CGlass&) {}
