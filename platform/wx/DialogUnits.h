// Dialogs and panels laid out from tables of controls in dialog units, the way their
// templates give them: each row names a control's id, kind, text and place. The units are
// converted with the parent's font; a control is never lower than the height the toolkit
// needs for it, and where that makes a control reach into one below, that one and
// everything under it move down, so no two controls overlap.
#pragma once

#include <wx/gdicmn.h>

#include <map>
#include <span>
#include <vector>

class wxWindow;

namespace platform {

enum class ControlKind {
  Label,         // static text, left-aligned (wraps to its width)
  LabelCentred,  // static text, centred
  Button,
  CheckBox,
  RadioFirst,      // radio button starting a group
  Radio,           // radio button in the group above it
  Slider,          // horizontal slider without ticks
  SliderTicksTop,  // horizontal slider with automatic ticks above it
  Edit,            // one-line text box
  Choice,          // drop-down list
  Notebook,        // tab strip with pages
  Area,            // no window: a place the dialog paints or fills with a window of its own (Rect)
};

// Extra features of a control.
enum ControlFlag : unsigned {
  kNoFlags = 0,
  kDefault = 1,       // the default button
  kHidden = 2,        // created hidden
  kRightAligned = 4,  // text boxes
  kDigitsOnly = 8,    // text boxes that take typed digits only
  kExactFit = 16,     // buttons narrower than the toolkit's usual minimum
};

struct ControlSpec {
  int id;  // -1: no id
  ControlKind kind;
  const char* text;  // caption; "&&" shows one "&"
  int x, y, w, h;    // dialog units
  unsigned flags = kNoFlags;
};

// Where a dialog's own rules differ from the usual ones.
struct LayoutRules {
  bool widenButtons = false;  // buttons too grow to the toolkit's width for their text
  bool pushDown = true;       // false: every control keeps the template's place (its template leaves room)
  // Controls other than labels keep the template's width; one the toolkit makes taller than
  // its box is centred on the box. For a template whose boxes are its design (with pushDown
  // false).
  bool centreInBox = false;
};

class ControlTable {
public:
  // Creates every control of the table as a child of `parent`. `originDu` is subtracted from
  // each position: a table written in one window's units can fill a child window.
  ControlTable(wxWindow* parent, std::span<const ControlSpec> specs, wxPoint originDu = wxPoint(0, 0));

  // Places the controls (see the file comment). `minSizes` raises the width and height of
  // controls by id (pixels). Returns the size that holds every control: the table's right
  // and bottom edges.
  wxSize Layout(const std::map<int, wxSize>& minSizes = {}, LayoutRules rules = {});
  // Places every control at exactly the template's rectangle, for a window whose size is not
  // its own to choose (a panel set into a toolkit dialog). Returns the same extent as Layout.
  wxSize LayoutExact();

  // A row's rectangle in pixels as the last layout placed it (Area rows included).
  wxRect Rect(int id) const;

  // The size of a window made from a template of `templateDu` (dialog units) whose controls
  // Layout placed within `extent`: at least the template's size, and below a control that
  // the toolkit's larger controls pushed down, the template's bottom margin (7 units).
  wxSize FitTemplate(wxSize templateDu, wxSize extent) const;

  // The control with this id, or null (always null for an Area).
  wxWindow* Find(int id) const;
  template <typename T>
  T* Get(int id) const {
    return dynamic_cast<T*>(Find(id));
  }
  // One per row of the table, in its order; null for an Area.
  const std::vector<wxWindow*>& Windows() const { return m_windows; }
  wxWindow* Parent() const { return m_parent; }

  // Dialog units to pixels with the parent's font.
  wxPoint ToPixels(wxPoint du) const;
  wxSize ToPixels(wxSize du) const;

private:
  wxSize Place(const std::vector<wxRect>& rects);

  wxWindow* m_parent;
  std::span<const ControlSpec> m_specs;
  wxPoint m_origin;
  std::vector<wxWindow*> m_windows;  // one per row of the table, in its order
  std::vector<wxRect> m_rects;       // where the last layout placed each row
};

}  // namespace platform
