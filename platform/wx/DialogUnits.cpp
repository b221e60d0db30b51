#include "platform/wx/DialogUnits.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <numeric>
#include <string_view>

#include "platform/wx/LabelFit.h"

namespace platform {

namespace {

wxWindowID IdOf(const ControlSpec& s) { return s.id < 0 ? wxID_ANY : s.id; }

// Labels at most this high (dialog units) hold one line.
constexpr int kOneLineDu = 12;

bool IsLabel(ControlKind k) { return k == ControlKind::Label || k == ControlKind::LabelCentred; }

wxWindow* Create(wxWindow* parent, const ControlSpec& s, wxPoint pos, wxSize size) {
  const wxString text = wxString::FromUTF8(s.text ? s.text : "");
  switch (s.kind) {
    case ControlKind::Label: return new wxStaticText(parent, IdOf(s), text, pos, size, wxST_NO_AUTORESIZE);
    case ControlKind::LabelCentred:
      return new wxStaticText(parent, IdOf(s), text, pos, size, wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    case ControlKind::Button:
      return new wxButton(parent, IdOf(s), text, pos, size, (s.flags & kExactFit) ? wxBU_EXACTFIT : 0);
    case ControlKind::CheckBox: return new wxCheckBox(parent, IdOf(s), text, pos, size);
    case ControlKind::RadioFirst: return new wxRadioButton(parent, IdOf(s), text, pos, size, wxRB_GROUP);
    case ControlKind::Radio: return new wxRadioButton(parent, IdOf(s), text, pos, size);
    case ControlKind::Slider: return new wxSlider(parent, IdOf(s), 0, 0, 100, pos, size, wxSL_HORIZONTAL);
    case ControlKind::SliderTicksTop:
      return new wxSlider(parent, IdOf(s), 0, 0, 100, pos, size, wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_TOP);
    case ControlKind::Edit: {
      auto* edit = new wxTextCtrl(parent, IdOf(s), wxString(), pos, size, (s.flags & kRightAligned) ? wxTE_RIGHT : 0);
      if (s.flags & kDigitsOnly) {
        // Typed characters other than digits are dropped; editing and moving keys pass.
        // What gets in otherwise (pasted text) is the dialog's to check.
        edit->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
          const int c = e.GetKeyCode();
          if ((c >= '0' && c <= '9') || c < WXK_SPACE || c == WXK_DELETE || c >= WXK_START || e.HasModifiers())
            e.Skip();
        });
      }
      return edit;
    }
    case ControlKind::Choice: {
      // The items, one a line.
      wxArrayString items = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
      if (text.empty()) items.clear();
      return new wxChoice(parent, IdOf(s), pos, size, items);
    }
    case ControlKind::Notebook: return new wxNotebook(parent, IdOf(s), pos, size);
    case ControlKind::Area: return nullptr;
  }
  return nullptr;
}

}  // namespace

ControlTable::ControlTable(wxWindow* parent, std::span<const ControlSpec> specs, wxPoint originDu)
    : m_parent(parent), m_specs(specs), m_origin(originDu) {
  m_windows.reserve(specs.size());
  for (const ControlSpec& s : specs) {
    // Made at the toolkit's own size, so that what it reports as its best size is its own
    // and not the template's; Layout gives each its place.
    wxWindow* w = Create(parent, s, ToPixels(wxPoint(s.x, s.y) - m_origin), wxDefaultSize);
    if (!w) {
      m_windows.push_back(nullptr);
      continue;
    }
    if (s.flags & kHidden) w->Hide();
    if ((s.flags & kDefault) && s.kind == ControlKind::Button) static_cast<wxButton*>(w)->SetDefault();
    m_windows.push_back(w);
  }
}

wxPoint ControlTable::ToPixels(wxPoint du) const { return m_parent->ConvertDialogToPixels(du); }
wxSize ControlTable::ToPixels(wxSize du) const { return m_parent->ConvertDialogToPixels(du); }

wxSize ControlTable::FitTemplate(wxSize templateDu, wxSize extent) const {
  const wxSize templ = ToPixels(templateDu);
  const int bottomMargin = ToPixels(wxSize(0, 7)).y;
  return wxSize(std::max(templ.x, extent.x), std::max(templ.y, extent.y + bottomMargin));
}

wxRect ControlTable::Rect(int id) const {
  for (std::size_t i = 0; i < m_specs.size() && i < m_rects.size(); ++i)
    if (m_specs[i].id == id && id >= 0) return m_rects[i];
  return wxRect();
}

wxWindow* ControlTable::Find(int id) const {
  for (std::size_t i = 0; i < m_specs.size(); ++i)
    if (m_specs[i].id == id && id >= 0) return m_windows[i];
  return nullptr;
}

wxSize ControlTable::Layout(const std::map<int, wxSize>& minSizes, LayoutRules rules) {
  const std::size_t n = m_specs.size();
  std::vector<wxRect> rects(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ControlSpec& s = m_specs[i];
    wxWindow* w = m_windows[i];
    wxRect r(ToPixels(wxPoint(s.x, s.y) - m_origin), ToPixels(wxSize(s.w, s.h)));
    if (!w) {
      rects[i] = r;
      continue;
    }
    if (IsLabel(s.kind) && s.kind == ControlKind::Label) {
      // A label longer than its width wraps within it, as the template's box did.
      auto* label = static_cast<wxStaticText*>(w);
      label->SetLabel(wxString::FromUTF8(s.text ? s.text : ""));
      label->Wrap(r.width);
    }
    wxSize best = w->GetBestSize();
    // A wrapped label is as high as the toolkit's lines of it at its width.
    if (s.kind == ControlKind::Label) best.y = LabelHeightFor(*static_cast<wxStaticText*>(w), r.width);
    // A drop-down list's template height counts its open list too; closed, it is as high
    // as the toolkit makes it.
    r.height = s.kind == ControlKind::Choice ? best.y : std::max(r.height, best.y);
    if (s.kind == ControlKind::CheckBox || s.kind == ControlKind::RadioFirst || s.kind == ControlKind::Radio ||
        s.kind == ControlKind::Choice || s.kind == ControlKind::Notebook ||
        (rules.widenButtons && s.kind == ControlKind::Button))
      r.width = std::max(r.width, best.x);
    // A one-line label wider in the toolkit's font than in the template's grows rather than
    // losing its end: to the right, or both ways when centred.
    const bool oneLine = IsLabel(s.kind) && s.h <= kOneLineDu &&
                         std::string_view(s.text ? s.text : "").find('\n') == std::string_view::npos;
    if (oneLine && best.x > r.width) {
      if (s.kind == ControlKind::LabelCentred) r.x -= (best.x - r.width) / 2;
      r.width = best.x;
    }
    if (rules.centreInBox && !IsLabel(s.kind)) {
      const wxRect box(ToPixels(wxPoint(s.x, s.y) - m_origin), ToPixels(wxSize(s.w, s.h)));
      r.width = box.width;
      r.height = std::max(box.height, best.y);
      r.y = box.y + (box.height - r.height) / 2;
    }
    if (const auto it = minSizes.find(s.id); s.id >= 0 && it != minSizes.end()) {
      r.width = std::max(r.width, it->second.x);
      r.height = std::max(r.height, it->second.y);
    }
    rects[i] = r;
  }
  if (!rules.pushDown) return Place(rects);
  // Top to bottom in the template's order; a control that a taller one above it reaches
  // into moves down, and so does everything below it.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return m_specs[a].y < m_specs[b].y; });
  int shift = 0;
  std::vector<std::size_t> placed;
  for (std::size_t i : order) {
    wxRect& r = rects[i];
    r.y += shift;
    for (std::size_t j : placed) {
      const wxRect& above = rects[j];
      const bool sideBySide = r.x >= above.GetRight() + 1 || above.x >= r.GetRight() + 1;
      if (sideBySide || m_specs[j].y >= m_specs[i].y) continue;
      // Only ever down, to the lowest bottom of what is above: one pass settles it.
      if (above.GetBottom() + 1 > r.y) {
        const int push = above.GetBottom() + 1 - r.y;
        shift += push;
        r.y += push;
      }
    }
    placed.push_back(i);
  }
  return Place(rects);
}

wxSize ControlTable::LayoutExact() {
  std::vector<wxRect> rects;
  rects.reserve(m_specs.size());
  for (const ControlSpec& s : m_specs)
    rects.emplace_back(ToPixels(wxPoint(s.x, s.y) - m_origin), ToPixels(wxSize(s.w, s.h)));
  return Place(rects);
}

wxSize ControlTable::Place(const std::vector<wxRect>& rects) {
  m_rects = rects;
  wxSize extent(0, 0);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (m_windows[i]) m_windows[i]->SetSize(rects[i]);
    extent.x = std::max(extent.x, rects[i].GetRight() + 1);
    extent.y = std::max(extent.y, rects[i].GetBottom() + 1);
  }
  return extent;
}

}  // namespace platform
