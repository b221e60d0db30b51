/*
 * Shows the Color Chooser over a model built from the glass; the model holds all the state and the
 * dialog only mirrors it. The controls come from a table in dialog units. A hidden radio, a
 * painted preview window and a tab strip of empty pages are added to them. Each handler passes the
 * action to the model, then calls AfterAction, which resets the kind radios and, when the model
 * reports a change, drops the cached preview tile and repaints. A tab change calls UpdateControls
 * instead, which also refills the lists and sets what is visible. The constructor builds the
 * controls, fills them and only then centres, because centring needs the final size.
 */
#include "shell/wx/ColorChooserDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

#include "imaging/raster_image.h"
#include "platform/wx/DialogUnits.h"
#include "platform/wx/ImageBitmap.h"

namespace {

// The dialog's controls in dialog units, in tab order. Buttons too are made as wide as the
// toolkit wants them, and nothing moves down: the template leaves room below each control.
using platform::ControlKind;
// RadioFirst starts the group of four kind radios that the hidden radio joins. The Preview row is
// an Area whose rectangle is used for the preview window made later.
constexpr platform::ControlSpec kControls[] = {
    {CColorChooserDlg::kSolidId, ControlKind::RadioFirst, "&Solid Color", 14, 26, 49, 10},
    {CColorChooserDlg::kOpalId, ControlKind::Radio, "&Opal", 14, 43, 31, 10},
    {CColorChooserDlg::kTintedId, ControlKind::Radio, "&Tinted", 14, 60, 36, 10},
    {CColorChooserDlg::kOtherId, ControlKind::Radio, "Othe&r", 14, 76, 33, 10},
    {CColorChooserDlg::kPlainListId, ControlKind::Choice, "", 71, 75, 100, 12},
    {CColorChooserDlg::kTintedListId, ControlKind::Choice, "", 71, 59, 100, 12},
    {CColorChooserDlg::kChooseColorId, ControlKind::Button, "Choose &Color", 71, 24, 100, 14},
    {CColorChooserDlg::kChooseStreakId, ControlKind::Button, "Choose Strea&k Color", 71, 41, 100, 14},
    {CColorChooserDlg::kPreviewId, ControlKind::Area, "Preview", 14, 97, 215, 79},
    {wxID_OK, ControlKind::Button, "OK", 179, 24, 50, 14, platform::kDefault},
    {wxID_CANCEL, ControlKind::Button, "Cancel", 179, 41, 50, 14},
};

// Dialog units, converted to pixels for the client size when the controls are made.
constexpr int kDialogWidth = 243, kDialogHeight = 189;
// The tab strip spans the dialog's width at the top; the controls lie below its tabs.
constexpr int kTabsX = 4, kTabsY = 3, kTabsWidth = 235;

}  // namespace

CColorChooserDlg::CColorChooserDlg(wxWindow* parent, const CGlass& glass, shell::IColorPicker& picker)
    : wxDialog(parent, wxID_ANY, "Color Chooser", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_model(glass),
      m_picker(picker) {
  SetName("ColorChooser");
  CreateControls();
  UpdateControls();
  CentreOverMainWindow();
}

CColorChooserDlg::~CColorChooserDlg() = default;

void CColorChooserDlg::CreateControls() {
  SetClientSize(ConvertDialogToPixels(wxSize(kDialogWidth, kDialogHeight)));
  platform::ControlTable table(this, kControls);
  table.Layout({}, platform::LayoutRules{.widenButtons = true, .pushDown = false});
  // The four radios are indexed by id - kSolidId, so their ids must be consecutive in the order
  // Solid, Opal, Tinted, Other. OnKindClicked and ShowKind depend on the same order.
  for (int id : {kSolidId, kOpalId, kTintedId, kOtherId}) {
    auto* radio = table.Get<wxRadioButton>(id);
    m_kindRadios[static_cast<std::size_t>(id - kSolidId)] = radio;
    radio->Bind(wxEVT_RADIOBUTTON, &CColorChooserDlg::OnKindClicked, this);
  }
  // A radio group always has one radio on; this hidden one, last in the group, is on when
  // none of the kinds is (the glass belongs to another tab).
  auto* other = table.Find(kOtherId);
  // Made after the table's radios, it joins their group, since wx groups radios by creation order.
  // It is then moved after Other in the tab order.
  m_noKind = new wxRadioButton(this, wxID_ANY, "", other->GetPosition());
  m_noKind->Hide();
  m_noKind->MoveAfterInTabOrder(other);
  m_plainList = table.Get<wxChoice>(kPlainListId);
  m_tintedList = table.Get<wxChoice>(kTintedListId);
  m_plainList->Bind(wxEVT_CHOICE, &CColorChooserDlg::OnPlainList, this);
  m_tintedList->Bind(wxEVT_CHOICE, &CColorChooserDlg::OnTintedList, this);
  table.Find(kChooseColorId)->Bind(wxEVT_BUTTON, &CColorChooserDlg::OnChooseColor, this);
  m_chooseStreak = table.Get<wxButton>(kChooseStreakId);
  m_chooseStreak->Bind(wxEVT_BUTTON, &CColorChooserDlg::OnChooseStreakColor, this);
  const wxRect previewArea = table.Rect(kPreviewId);
  // Made after the table, so its tab place would be last; it is moved to just before OK.
  m_preview = new wxWindow(this, kPreviewId, previewArea.GetPosition(), previewArea.GetSize(),
                           wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE, "Preview");
  m_preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_preview->Bind(wxEVT_PAINT, &CColorChooserDlg::OnPaintPreview, this);
  m_preview->MoveBeforeInTabOrder(table.Find(wxID_OK));

  // Four empty pages: the tabs choose the category, the controls below serve them all.
  m_tabs = new wxNotebook(this, kTabsId, ConvertDialogToPixels(wxPoint(kTabsX, kTabsY)), wxDefaultSize);
  for (const char* text : shell::g_chooserTabTexts)
    m_tabs->AddPage(new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(1, 1)), text);
  m_tabs->SetSize(ConvertDialogToPixels(wxSize(kTabsWidth, 0)).x, m_tabs->GetBestSize().y);
  // ChangeSelection sends no page-changed event, so the model's tab is shown without running
  // OnTabChanged during construction.
  m_tabs->ChangeSelection(static_cast<std::size_t>(m_model.Tab()));
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CColorChooserDlg::OnTabChanged, this);
}

void CColorChooserDlg::CentreOverMainWindow() {
  // Falls back to centring on the screen when there is no parent or its top-level window is
  // hidden.
  wxWindow* main = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
  if (!main || !main->IsShown()) {
    CentreOnScreen();
    return;
  }
  const wxRect over = main->GetScreenRect();
  const wxSize size = GetSize();
  // Example: a main window at x=100, 800 wide, and a 400-wide dialog give x=300. On a display area
  // from x=0 to 1919, x is then kept between 0 and 1520, so the dialog stays whole on that
  // display.
  wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
  const int display = wxDisplay::GetFromWindow(main);
  if (display != wxNOT_FOUND) {
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
  }
  Move(at);
}

namespace {

// Freeze and Thaw keep the list from redrawing while it is refilled. A negative selection leaves
// nothing selected.
void FillList(wxChoice* list, const std::vector<shell::TextureItem>& items, int selection) {
  list->Freeze();
  list->Clear();
  for (const shell::TextureItem& item : items) list->Append(wxString::FromUTF8(item.text));
  list->SetSelection(selection >= 0 ? selection : wxNOT_FOUND);
  list->Thaw();
}

}  // namespace

void CColorChooserDlg::UpdateControls() {
  m_kindRadios[kGlassKindOpal]->Show(m_model.OpalShown());
  m_chooseStreak->Show(m_model.StreakShown());
  m_kindRadios[kGlassKindTinted]->Show(m_model.TintedShown());
  m_tintedList->Show(m_model.TintedShown());
  FillList(m_tintedList, m_model.TintedItems(), m_model.TintedSelection());
  FillList(m_plainList, m_model.PlainItems(), m_model.PlainSelection());
  ShowKind();
}

void CColorChooserDlg::ShowKind() {
  const int kind = m_model.Kind();
  // Any kind outside 0..3 turns the hidden radio on, so none of the four visible radios shows as
  // selected.
  wxRadioButton* on = (kind >= 0 && kind < 4) ? m_kindRadios[static_cast<std::size_t>(kind)] : m_noKind;
  on->SetValue(true);
}

void CColorChooserDlg::AfterAction(bool changed) {
  // The radios are reset even when nothing changed, so a click the model did not take goes back to
  // the model's kind.
  ShowKind();
  if (!changed) return;
  m_tile = wxNullBitmap;
  m_preview->Refresh(true);
}

void CColorChooserDlg::OnTabChanged(wxBookCtrlEvent& event) {
  // Page-changed events from any other book control are skipped so they travel on.
  if (event.GetEventObject() != m_tabs) {
    event.Skip();
    return;
  }
  m_model.SelectTab(event.GetSelection());
  UpdateControls();
}

void CColorChooserDlg::OnKindClicked(wxCommandEvent& event) {
  AfterAction(m_model.ClickKind(event.GetId() - kSolidId));
}

void CColorChooserDlg::OnPlainList(wxCommandEvent& event) { AfterAction(m_model.SelectPlain(event.GetSelection())); }

void CColorChooserDlg::OnTintedList(wxCommandEvent& event) { AfterAction(m_model.SelectTinted(event.GetSelection())); }

void CColorChooserDlg::OnChooseColor(wxCommandEvent&) { AfterAction(m_model.ChooseColor(m_picker)); }

void CColorChooserDlg::OnChooseStreakColor(wxCommandEvent&) { AfterAction(m_model.ChooseStreakColor(m_picker)); }

// The texture is loaded the first time it is missing, under a busy cursor. The tile is built from
// it once and cached in m_tile until AfterAction or a reload clears it. When there is no tile, the
// preview is painted white.
void CColorChooserDlg::OnPaintPreview(wxPaintEvent&) {
  wxPaintDC dc(m_preview);
  const wxSize client = m_preview->GetClientSize();
  CGlass& glass = m_model.Glass();
  if (!glass.m_texture.IsValid()) {
    wxBusyCursor busy;
    glass.LoadTexture();
    m_tile = wxNullBitmap;
  }
  if (!m_tile.IsOk() && glass.m_texture.IsValid()) {
    const kit::KitSize size = shell::PreviewTileSize(glass.m_texture.m_width, glass.m_texture.m_height, client.y);
    CRasterImage tile;
    wxBitmap bitmap;
    if (tile.ResizeFrom(glass.m_texture, size, kResizeFast) == 0 && platform::ToBitmap(tile, bitmap) == 0)
      m_tile = bitmap;
  }
  if (!m_tile.IsOk()) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    return;
  }
  // Tiled from the top-left corner.
  const int w = m_tile.GetWidth(), h = m_tile.GetHeight();
  // The tile is repeated across the client area; the last row and column are cut off by the
  // window's edge.
  for (int y = 0; y < client.y; y += h) {
    for (int x = 0; x < client.x; x += w) dc.DrawBitmap(m_tile, x, y);
  }
}
