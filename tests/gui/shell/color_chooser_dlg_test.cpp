// The Color Chooser: its layout, each tab, the lists and radios, the colour buttons through
// the colour seam, the tiled preview, and real modal runs ended by OK and by Escape.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include "shell/PaletteModel.h"
#include "shell/wx/WxColorPicker.h"
#include "tests/gui/shell/palette_test_support.h"

namespace {

using namespace palette_test;

// This builds a glass from its comma-separated text. The first field follows the kind radio and
// the tab, as the cases below show: on tab 0 Tinted gives 2 and Plain 3, and on tab 1 Solid gives
// 4 and Plain 7.
CGlass Glass(const std::string& text) {
  CGlass g;
  g.Parse(text);
  return g;
}

std::vector<std::string> Items(wxChoice* list) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetString(i).ToStdString());
  return items;
}

// With no selection this returns "(none)", so an empty choice still compares as readable text.
std::string Selected(wxChoice* list) {
  return list->GetSelection() == wxNOT_FOUND ? "(none)" : list->GetStringSelection().ToStdString();
}

// Which kind radio is on: 0..3, or -1 for the hidden "none" radio; -2 when it is unclear.
int KindShown(CColorChooserDlg& dialog) {
  // This counts every radio that is on. None on, or two on, gives -2, so a broken radio group
  // fails the comparison instead of passing as some kind.
  int on = -2, count = 0;
  for (int k = 0; k < 4; ++k) {
    if (dialog.GetKindRadio(k)->GetValue()) {
      on = k;
      ++count;
    }
  }
  if (dialog.GetNoKindRadio()->GetValue()) {
    on = -1;
    ++count;
  }
  return count == 1 ? on : -2;
}

// Unlike ChangeSelection, wxNotebook::SetSelection sends the page-change events, so the dialog's
// model moves to the tab just as it would on a click.
void SelectTab(CColorChooserDlg& dialog, int tab) { dialog.GetTabs()->SetSelection(static_cast<std::size_t>(tab)); }

class ColorChooserDlgTest : public testing::Test {
protected:
  // Each test gets its own environment. Its picker answers colour requests in order from `answers`
  // and records in `asked` the colour each request was opened on.
  PaletteEnvironment env;
};

// Every position and size is converted with ConvertDialogToPixels, so the checks hold at any
// system font size.
TEST_F(ColorChooserDlgTest, TemplateLayoutInDialogUnits) {
  CColorChooserDlg dialog(nullptr, Glass(shell::g_defaultPaletteTexts[6]), env.picker);
  EXPECT_EQ(dialog.GetTitle(), "Color Chooser");
  EXPECT_EQ(dialog.GetClientSize(), dialog.ConvertDialogToPixels(wxSize(243, 189)));
  struct Expect {
    int id;
    const char* label;
    int x, y;
  } expected[] = {
      {1009, "&Solid Color", 14, 26},
      {1010, "&Opal", 14, 43},
      {1011, "&Tinted", 14, 60},
      {1012, "Othe&r", 14, 76},
      {1013, "", 71, 75},
      {1014, "", 71, 59},
      {1015, "Choose &Color", 71, 24},
      {1016, "Choose Strea&k Color", 71, 41},
      {1018, "", 14, 97},
      {wxID_OK, "OK", 179, 24},
      {wxID_CANCEL, "Cancel", 179, 41},
  };
  std::vector<wxRect> rects;
  for (const Expect& e : expected) {
    wxWindow* control = dialog.FindWindow(e.id);
    ASSERT_NE(control, nullptr) << e.id;
    EXPECT_EQ(control->GetPosition(), dialog.ConvertDialogToPixels(wxPoint(e.x, e.y))) << e.id;
    // The entries with empty labels (1013, 1014, 1018) are checked for position only.
    if (*e.label) {
      EXPECT_EQ(control->GetLabel(), e.label);
    }
    rects.push_back(control->GetRect());
  }
  EXPECT_EQ(dialog.FindWindow(1018)->GetSize(), dialog.ConvertDialogToPixels(wxSize(215, 79)));
  auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
  ASSERT_NE(ok, nullptr);
  // With OK as the default item, Enter ends the dialog with OK.
  EXPECT_EQ(dialog.GetDefaultItem(), ok);
  // No control overlaps another, and all of them lie inside the dialog below the tabs.
  const wxRect client(dialog.GetClientSize());
  const wxRect tabs = dialog.GetTabs()->GetRect();
  EXPECT_EQ(tabs.GetPosition(), dialog.ConvertDialogToPixels(wxPoint(4, 3)));
  EXPECT_EQ(dialog.GetTabs()->GetPageCount(), 4u);
  // Each pair is compared once (j > i), and every control must also stay clear of the notebook's
  // rectangle.
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_TRUE(client.Contains(rects[i])) << expected[i].id;
    EXPECT_FALSE(rects[i].Intersects(tabs)) << expected[i].id;
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(rects[i].Intersects(rects[j])) << expected[i].id << " " << expected[j].id;
    }
  }
}

// The dialog's parent is a child column, but it is centred over the top-level frame: the frame's
// screen rectangle minus the dialog size, halved on each axis.
TEST_F(ColorChooserDlgTest, CentredOverTheMainWindow) {
  wxFrame* main = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(100, 80), wxSize(900, 700));
  wxWindow* column = new wxWindow(main, wxID_ANY, wxPoint(820, 0), wxSize(72, 700));
  main->Show();
  Pump(100);
  {
    CColorChooserDlg dialog(column, Glass("0,C00000,FFFFFF,"), env.picker);
    const wxRect over = main->GetScreenRect();
    const wxSize size = dialog.GetSize();
    EXPECT_EQ(dialog.GetPosition(), wxPoint(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2));
  }
  // Destroy only queues the frame for deletion, so the pump lets the deletion happen before the
  // next test.
  main->Destroy();
  Pump(30);
}

TEST_F(ColorChooserDlgTest, EachTabShowsItsControlsAndListsWithoutChangingTheGlass) {
  const std::string start = shell::g_defaultPaletteTexts[6];  // "2,8254A3,FFFFFF,Glue Chip.png"
  CColorChooserDlg dialog(nullptr, Glass(start), env.picker);
  wxNotebook* tabs = dialog.GetTabs();
  EXPECT_EQ(tabs->GetSelection(), 0);
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(tabs->GetPageText(static_cast<std::size_t>(t)), shell::g_chooserTabTexts[static_cast<std::size_t>(t)]);
  EXPECT_EQ(KindShown(dialog), kGlassKindTinted);
  EXPECT_EQ(Selected(dialog.GetTintedList()), "Glue Chip");
  EXPECT_EQ(Items(dialog.GetTintedList()),
            (std::vector<std::string>{"Artique (Spectrum)", "Cathedral", "Glue Chip", "Hammered", "Krinkle (Spectrum)",
                                      "Seedy", "Wispy (Spectrum)"}));
  EXPECT_EQ(Items(dialog.GetPlainList()), std::vector<std::string>{"Amber Streaky"});

  // kind -1 means the hidden "none" radio is on. This happens when the glass, which stays tinted
  // from tab 0, is not a kind the shown tab holds. Returning to tab 0 brings Tinted back.
  struct Case {
    int tab;
    bool opal, tinted, streak;
    std::vector<std::string> tintedItems, plainItems;
    int kind;
  } cases[] = {
      {1, false, false, false, {}, {"Oak"}, -1},
      {2, false, true, false, {"Weave"}, {"Gingham"}, -1},
      {3, false, true, false, {"Stone"}, {"Granite"}, -1},
      {0, true, true, true, {}, {"Amber Streaky"}, kGlassKindTinted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    SelectTab(dialog, c.tab);
    EXPECT_EQ(dialog.Model().Tab(), c.tab);
    EXPECT_EQ(dialog.GetKindRadio(kGlassKindSolid)->IsShown(), true);
    EXPECT_EQ(dialog.GetKindRadio(kGlassKindOpal)->IsShown(), c.opal);
    EXPECT_EQ(dialog.GetKindRadio(kGlassKindTinted)->IsShown(), c.tinted);
    EXPECT_EQ(dialog.GetKindRadio(kGlassKindPlain)->IsShown(), true);
    EXPECT_EQ(dialog.GetTintedList()->IsShown(), c.tinted);
    EXPECT_EQ(dialog.FindWindow(CColorChooserDlg::kChooseStreakId)->IsShown(), c.streak);
    EXPECT_FALSE(dialog.GetNoKindRadio()->IsShown());
    // Tab 1 hides the tinted list, so its contents are compared only where the list is shown and a
    // list is expected.
    if (c.tinted && !c.tintedItems.empty()) {
      EXPECT_EQ(Items(dialog.GetTintedList()), c.tintedItems);
    }
    EXPECT_EQ(Items(dialog.GetPlainList()), c.plainItems);
    EXPECT_EQ(KindShown(dialog), c.kind);
    // Changing tabs alone never rewrites the glass. Only radios, lists and the colour buttons edit
    // it.
    EXPECT_EQ(dialog.GetGlass().Format(), start);
  }
  EXPECT_EQ(Selected(dialog.GetTintedList()), "Glue Chip");
}

TEST_F(ColorChooserDlgTest, RadiosListsAndColourButtonsEditTheGlass) {
  CColorChooserDlg dialog(nullptr, Glass(shell::g_defaultPaletteTexts[6]), env.picker);
  SelectTab(dialog, 1);
  // Trace: on tab 1, Solid gives "4,8254A3,FFFFFF," with the colour kept and no texture. Plain
  // then takes the tab's first plain texture, Oak.
  Choose(dialog.GetKindRadio(kGlassKindSolid), wxEVT_RADIOBUTTON);
  EXPECT_EQ(dialog.GetGlass().Format(), "4,8254A3,FFFFFF,");
  Choose(dialog.GetKindRadio(kGlassKindPlain), wxEVT_RADIOBUTTON);
  EXPECT_EQ(dialog.GetGlass().Format(), "7,8254A3,FFFFFF,Oak.png");
  // A colour for a plain texture makes a solid colour of the tab, the file kept.
  env.picker.answers = {0x00C0FF};
  Choose(dialog.FindWindow(CColorChooserDlg::kChooseColorId), wxEVT_BUTTON);
  EXPECT_EQ(dialog.GetGlass().Format(), "4,00C0FF,FFFFFF,Oak.png");
  EXPECT_EQ(KindShown(dialog), kGlassKindSolid);

  SelectTab(dialog, 0);
  EXPECT_EQ(KindShown(dialog), -1);
  // SetSelection sends no event, so Choose delivers the wxEVT_CHOICE for index 3, which is
  // "Hammered" in the sorted tinted list.
  dialog.GetTintedList()->SetSelection(3);
  Choose(dialog.GetTintedList(), wxEVT_CHOICE, 3);
  EXPECT_EQ(dialog.GetGlass().Format(), "2,00C0FF,FFFFFF,Hammered.png");
  EXPECT_EQ(KindShown(dialog), kGlassKindTinted);
  // Cancelled or unchanged colours change nothing.
  env.picker.answers = {std::nullopt, 0x00C0FF};
  Choose(dialog.FindWindow(CColorChooserDlg::kChooseColorId), wxEVT_BUTTON);
  Choose(dialog.FindWindow(CColorChooserDlg::kChooseColorId), wxEVT_BUTTON);
  EXPECT_EQ(dialog.GetGlass().Format(), "2,00C0FF,FFFFFF,Hammered.png");
  // A streak makes an opal glass.
  env.picker.answers = {0x7090A0};
  Choose(dialog.FindWindow(CColorChooserDlg::kChooseStreakId), wxEVT_BUTTON);
  EXPECT_EQ(dialog.GetGlass().Format(), "1,00C0FF,7090A0,Hammered.png");
  EXPECT_EQ(KindShown(dialog), kGlassKindOpal);
  // These are the colours each picker opened on: the first press's start colour, then the two
  // presses made after 00C0FF was set, then the streak button opening on the glass's FFFFFF streak
  // colour.
  EXPECT_EQ(env.picker.asked, (std::vector<kit::ColorRef>{0x8254A3, 0x00C0FF, 0x00C0FF, 0xFFFFFF}));

  // The only plain texture on tab 0 is Amber Streaky, so index 0 selects it and sets kind 3.
  dialog.GetPlainList()->SetSelection(0);
  Choose(dialog.GetPlainList(), wxEVT_CHOICE, 0);
  EXPECT_EQ(dialog.GetGlass().Format(), "3,00C0FF,7090A0,Amber Streaky.png");
  EXPECT_EQ(KindShown(dialog), kGlassKindPlain);
}

// The program folder holds only a "Tinted Glass" folder. The text file is left out, the unreadable
// PNG is still listed by its bare name, and the missing plain folder gives an empty list.
TEST_F(ColorChooserDlgTest, MissingTextureFoldersGiveEmptyListsAndASolidPreview) {
  const fs::path empty = env.dir / "program";
  fs::create_directories(empty / "Tinted Glass");
  std::ofstream(empty / "Tinted Glass" / "notes.txt") << "not a picture";
  std::ofstream(empty / "Tinted Glass" / "Broken.png") << "not a picture either";
  g_programFolder = empty.string() + "/";
  CColorChooserDlg dialog(nullptr, Glass("0,2040C0,FFFFFF,"), env.picker);
  EXPECT_EQ(Items(dialog.GetTintedList()), std::vector<std::string>{"Broken"});
  EXPECT_TRUE(Items(dialog.GetPlainList()).empty());
  EXPECT_EQ(Selected(dialog.GetPlainList()), "(none)");
  Choose(dialog.GetKindRadio(kGlassKindPlain), wxEVT_RADIOBUTTON);
  // With the plain list empty, Plain keeps the colour and leaves the texture field blank.
  EXPECT_EQ(dialog.GetGlass().Format(), "3,2040C0,FFFFFF,");
  Choose(dialog.GetKindRadio(kGlassKindTinted), wxEVT_RADIOBUTTON);
  EXPECT_EQ(dialog.GetGlass().Format(), "2,2040C0,FFFFFF,Broken.png");
  // The picture that cannot be read shows as the glass's colour.
  dialog.Show();
  Pump(150);
  const wxImage shot = Grab(dialog.GetPreview());
  // The preview's centre pixel is compared in the same colour encoding as the glass text. The
  // fallback tile is 8 x 8.
  EXPECT_EQ(PixelAt(shot, shot.GetWidth() / 2, shot.GetHeight() / 2), 0x2040C0u);
  EXPECT_EQ(dialog.GetPreviewTile().GetSize(), wxSize(8, 8));
  dialog.Hide();
}

// The tile size is derived from the preview height. If the preview were 100 px high, the tile
// would be 300 px high and 100 * 300 / 600 = 50 px wide.
TEST_F(ColorChooserDlgTest, PreviewTilesTheTextureFromTheTopLeftCapped) {
  // 100 x 600: a red left half and a green right half.
  CGlass tall = Glass("3,000000,FFFFFF,");
  ASSERT_EQ(tall.m_texture.Create(100, 600, 24), 0);
  for (unsigned y = 0; y < 600; ++y) {
    for (unsigned x = 0; x < 100; ++x) tall.m_texture.SetPixel(x < 50 ? 0x0000FF : 0x00FF00, x, y);
  }
  CColorChooserDlg dialog(nullptr, tall, env.picker);
  dialog.Show();
  Pump(150);
  const int h = dialog.GetPreview()->GetClientSize().y;
  ASSERT_GT(h, 0);
  // This guarantees the cap applies: three preview heights fall short of the texture's 600 rows,
  // so the tile is scaled down.
  ASSERT_LT(3 * h, 600);
  // Three times the preview's height, the width scaled alike.
  const int tileWidth = 100 * 3 * h / 600;
  EXPECT_EQ(dialog.GetPreviewTile().GetSize(), wxSize(tileWidth, 3 * h));
  // Tiled from the top-left corner: red, green, then red again a tile's width on.
  const wxImage shot = Grab(dialog.GetPreview());
  // Samples sit a quarter and three quarters into each tile, away from the seams. With a 50 px
  // tile: red at 12, green at 37 and 137.
  const int quarter = tileWidth / 4;
  for (int y : {2, h / 2, h - 3}) {
    EXPECT_EQ(PixelAt(shot, 2, y), 0x0000FFu) << y;
    EXPECT_EQ(PixelAt(shot, 3 * quarter, y), 0x00FF00u) << y;
    EXPECT_EQ(PixelAt(shot, tileWidth + quarter, y), 0x0000FFu) << y;
    EXPECT_EQ(PixelAt(shot, 2 * tileWidth + 3 * quarter, y), 0x00FF00u) << y;
  }
  dialog.Hide();
}

// Answers the toolkit's colour dialog: checks what it was opened with and picks a colour.
class ColourDialogAnswer : public wxExpectModalBase<wxColourDialog, ColourDialogAnswer> {
public:
  explicit ColourDialogAnswer(std::function<int(wxColourDialog&)> act) : m_act(std::move(act)) {}

protected:
  // m_act both checks the dialog and picks the code the modal run returns.
  int OnInvoked(wxColourDialog* dialog) const override { return m_act(*dialog); }

private:
  std::function<int(wxColourDialog&)> m_act;
};

// Custom colour slots 0 and 15 must carry the program's custom colours, and `custom` must come
// back unchanged after OK.
TEST(WxColorPicker, OpensFullOnTheColourWithTheCustomColours) {
  shell::WxColorPicker picker;
  shell::CustomColors custom = shell::g_customColors;
  std::optional<kit::ColorRef> chosen;
  // (The modal hook stands in for the toolkit's dialog, so nothing can be picked in it: OK
  // gives back the colour it was opened on.)
  wxTEST_DIALOG(chosen = picker.PickColor(0x8254A3, custom), ColourDialogAnswer([](wxColourDialog& dialog) {
                  const wxColourData& data = dialog.GetColourData();
                  EXPECT_TRUE(data.GetChooseFull());
                  // 0x8254A3 holds red A3, green 54, blue 82.
                  EXPECT_EQ(data.GetColour(), wxColour(0xA3, 0x54, 0x82));
                  EXPECT_EQ(data.GetCustomColour(0), wxColour(0xCD, 0xA3, 0x34));
                  EXPECT_EQ(data.GetCustomColour(15), wxColour(0x5E, 0xC1, 0x97));
                  return wxID_OK;
                }));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, 0x8254A3u);
  EXPECT_EQ(custom, shell::g_customColors);

  wxTEST_DIALOG(chosen = picker.PickColor(0x8254A3, custom),
                ColourDialogAnswer([](wxColourDialog&) { return wxID_CANCEL; }));
  EXPECT_FALSE(chosen.has_value());
}

// Runs inside a real ShowModal: every few ticks the next step acts on the shown dialog, with
// real clicks where it can. A step returns false to be called again on the next tick.
class ModalScript : public wxTimer {
public:
  using Step = std::function<bool(CColorChooserDlg&)>;
  // The 40 ms timer starts on construction, so its ticks run inside ShowModal's own event loop.
  explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) { Start(40); }

  void Notify() override {
    CColorChooserDlg* dialog = nullptr;
    // Every top-level window is scanned, and the last shown chooser in the list is the one used.
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
      if (auto* d = dynamic_cast<CColorChooserDlg*>(node->GetData()); d && d->IsShown()) dialog = d;
    }
    if (!dialog) return;
    // After 500 ticks, about 20 s of a shown dialog, the run is ended with wxID_ABORT so ShowModal
    // returns and the test fails instead of hanging.
    if (++m_ticks > 500) {
      ADD_FAILURE() << "the script did not end the dialog; stuck at step " << m_next;
      Stop();
      dialog->EndModal(wxID_ABORT);
      return;
    }
    // At least four ticks, about 160 ms, pass before each step, so the previous step's real clicks
    // and events have been handled.
    if (++m_settle < 4 || m_next >= m_steps.size()) return;
    // A step that returns false is retried on the next tick, without waiting the settle ticks
    // again.
    if (m_steps[m_next](*dialog)) {
      ++m_next;
      m_settle = 0;
    }
  }
  std::size_t StepsDone() const { return m_next; }

private:
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  int m_ticks = 0;
  int m_settle = 0;
};

// With no point given, the click lands at the window's centre. Otherwise `at` is taken in client
// coordinates and converted to the screen.
void RealClick(wxWindow* window, wxPoint at = wxDefaultPosition) {
  const wxRect rect = window->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(at == wxDefaultPosition ? rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)
                                        : window->ClientToScreen(at));
  sim.MouseClick();
}

// The middle of tab `tab`'s label, found by asking the notebook what lies where.
wxPoint TabPoint(wxNotebook* tabs, int tab) {
  const wxSize size = tabs->GetClientSize();
  for (int y = 2; y < size.y; y += 2) {
    int first = -1, last = -1;
    for (int x = 0; x < size.x; ++x) {
      if (tabs->HitTest(wxPoint(x, y)) == tab) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) return wxPoint((first + last) / 2, y + 6);
  }
  return wxPoint(-1, -1);
}

// The script takes six steps: screenshot, Wood tab, Plain radio, back to tab 0, Hammered plus
// Choose Color answered with 2040C0, then check and OK.
TEST_F(ColorChooserDlgTest, RealModalRunEndedWithOk) {
  CColorChooserDlg dialog(nullptr, Glass(shell::g_defaultPaletteTexts[6]), env.picker);
  env.picker.answers = {0x2040C0};
  std::set<kit::ColorRef> previewColours;
  ModalScript script({
      [](CColorChooserDlg& d) {
        Screenshot("chooser-glass", &d);
        return true;
      },
      [](CColorChooserDlg& d) {
        const wxPoint wood = TabPoint(d.GetTabs(), 1);
        EXPECT_GE(wood.x, 0);
        RealClick(d.GetTabs(), wood);
        return true;
      },
      [](CColorChooserDlg& d) {
        EXPECT_EQ(d.GetTabs()->GetSelection(), 1);
        EXPECT_EQ(KindShown(d), -1);
        // Clicking at x = 8, mid-height, lands on the radio's indicator rather than its label.
        RealClick(d.GetKindRadio(kGlassKindPlain), wxPoint(8, d.GetKindRadio(kGlassKindPlain)->GetSize().y / 2));
        return true;
      },
      [](CColorChooserDlg& d) {
        EXPECT_EQ(d.GetGlass().Format(), "7,8254A3,FFFFFF,Oak.png");
        Screenshot("chooser-wood", &d);
        RealClick(d.GetTabs(), TabPoint(d.GetTabs(), 0));
        return true;
      },
      [](CColorChooserDlg& d) {
        EXPECT_EQ(d.GetTabs()->GetSelection(), 0);
        // The choice list is set and its event sent directly, since its native popup is not
        // clicked.
        d.GetTintedList()->SetSelection(3);
        Choose(d.GetTintedList(), wxEVT_CHOICE, 3);
        RealClick(d.FindWindow(CColorChooserDlg::kChooseColorId));
        return true;
      },
      [&](CColorChooserDlg& d) {
        EXPECT_EQ(d.GetGlass().Format(), "2,2040C0,FFFFFF,Hammered.png");
        const wxImage shot = Grab(d.GetPreview());
        for (int y = 0; y < shot.GetHeight(); y += 5) {
          for (int x = 0; x < shot.GetWidth(); x += 5) previewColours.insert(PixelAt(shot, x, y));
        }
        Screenshot("chooser-hammered", &d);
        RealClick(d.FindWindow(wxID_OK));
        return true;
      },
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  script.Stop();
  EXPECT_EQ(script.StepsDone(), 6u);
  EXPECT_EQ(dialog.GetGlass().Format(), "2,2040C0,FFFFFF,Hammered.png");
  // The preview showed the tinted texture, not a flat colour.
  EXPECT_GT(previewColours.size(), 20u);
  EXPECT_EQ(dialog.GetPreviewTile().GetSize(), wxSize(128, 128));
}

// Starting from opal "1,FFFFFF,F39770,", the Solid click gives "0,..." with the streak kept.
// Escape and Cancel must each end the run with wxID_CANCEL.
TEST_F(ColorChooserDlgTest, RealModalRunEndedWithEscapeOrCancel) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    CColorChooserDlg dialog(nullptr, Glass("1,FFFFFF,F39770,"), env.picker);
    ModalScript script({
        [](CColorChooserDlg& d) {
          RealClick(d.GetKindRadio(kGlassKindSolid), wxPoint(8, d.GetKindRadio(kGlassKindSolid)->GetSize().y / 2));
          return true;
        },
        [escape](CColorChooserDlg& d) {
          EXPECT_EQ(d.GetGlass().Format(), "0,FFFFFF,F39770,");
          if (escape) {
            wxUIActionSimulator().Char(WXK_ESCAPE);
          } else {
            RealClick(d.FindWindow(wxID_CANCEL));
          }
          return true;
        },
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    script.Stop();
    EXPECT_EQ(script.StepsDone(), 2u);
  }
}

}  // namespace
