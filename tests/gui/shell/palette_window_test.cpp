// The glass palette window in a plain frame: real clicks and double-clicks on its swatches,
// the Color Chooser it opens (answered through the modal hook), disabling, and its entries
// read back from the settings file as the next run reads them.
#include <gtest/gtest.h>

#include <set>

#include <wx/button.h>
#include <wx/settings.h>

#include "document/KorvalisDoc.h"
#include "platform/DocumentBase.h"
#include "shell/PaletteModel.h"
#include "shell/wx/SwatchButton.h"
#include "shell/wx/TextButton.h"
#include "tests/gui/shell/palette_test_support.h"

namespace {

using namespace palette_test;

std::vector<int> PushedSwatches(const CGlassPaletteWnd& palette) {
  std::vector<int> pushed;
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    if (palette.GetSwatch(k)->IsPushed()) pushed.push_back(k);
  }
  return pushed;
}

void ClickAt(wxWindow* window, bool twice = false) {
  wxUIActionSimulator sim;
  sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(30, 30));
  Pump(30);
  if (twice) {
    sim.MouseDblClick();
  } else {
    sim.MouseClick();
  }
}

// The colour at the middle of a swatch, as on the screen.
kit::ColorRef SwatchMiddle(shell::SwatchButton* swatch) {
  const wxImage shot = Grab(swatch);
  return PixelAt(shot, shot.GetWidth() / 2, shot.GetHeight() / 2);
}

bool IsGrey(kit::ColorRef c) { return kit::RedOf(c) == kit::GreenOf(c) && kit::GreenOf(c) == kit::BlueOf(c); }

TEST(GlassPaletteWnd, LayoutAndTheEntriesOfAFreshProfile) {
  PaletteEnvironment env;
  env.profile->WriteString("Palette", "3", "");  // stored empty: the default
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  Screenshot("palette", f.frame);

  shell::TextButton* change = palette.GetChangeColorButton();
  EXPECT_EQ(change->GetId(), 1000);
  EXPECT_EQ(change->GetLabel(), "Change\nColor");
  EXPECT_EQ(change->GetPosition(), wxPoint(4, 4));
  EXPECT_EQ(change->GetSize(), wxSize(60, 60));
  // Its text: the GUI font at the size wx's own search for a 12-pixel character height finds.
  wxFont reference = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  reference.SetPixelSize(wxSize(0, 12));
  EXPECT_EQ(change->GetFont().GetPointSize(), reference.GetPointSize());
  EXPECT_EQ(change->GetFont().GetFaceName(), reference.GetFaceName());
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    shell::SwatchButton* swatch = palette.GetSwatch(k);
    EXPECT_EQ(swatch->GetId(), k + 1);
    EXPECT_EQ(swatch->GetPosition(), wxPoint(4, 68 + 64 * k));
    EXPECT_EQ(swatch->GetSize(), wxSize(60, 60));
    EXPECT_TRUE(swatch->IsShown());
    EXPECT_EQ(palette.GetEntry(k).Format(), shell::g_defaultPaletteTexts[static_cast<std::size_t>(k)]);
  }
  EXPECT_EQ(palette.GetEntry(2).Format(), "0,80FF80,FFFFFF,");
  // No swatch pushed before the first click, yet the first entry is the fill's glass.
  EXPECT_TRUE(PushedSwatches(palette).empty());
  EXPECT_EQ(palette.GetCurrentIndex(), 0);
  EXPECT_EQ(&palette.GetCurrentGlass(), &palette.GetEntry(0));
  EXPECT_TRUE(palette.GetCurrentGlass().m_texture.IsValid());

  // The swatches show their glasses: entry 2 is "C00000", a blue (the digits run blue,
  // green, red).
  const kit::ColorRef red = SwatchMiddle(palette.GetSwatch(1));
  EXPECT_EQ(red, kit::MakeColorRef(0x00, 0x00, 0xC0));
  // The tinted "Glue Chip" shows its texture in purple tones, not a flat colour.
  const wxImage glue = Grab(palette.GetSwatch(6));
  std::set<kit::ColorRef> colours;
  for (int y = 8; y < 52; y += 3) {
    for (int x = 8; x < 52; x += 3) colours.insert(PixelAt(glue, x, y));
  }
  EXPECT_GT(colours.size(), 20u);
  // Nothing was written by reading.
  EXPECT_EQ(env.profile->GetString("Palette", "1", "none"), "none");
}

TEST(GlassPaletteWnd, ARealClickPushesOneSwatchAndMakesItCurrent) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  ClickAt(palette.GetSwatch(3));
  ASSERT_TRUE(PumpUntil([&] { return palette.GetCurrentIndex() == 3; }));
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{3});
  EXPECT_EQ(palette.GetLastSelected(), 3);
  ClickAt(palette.GetSwatch(8));
  ASSERT_TRUE(PumpUntil([&] { return palette.GetCurrentIndex() == 8; }));
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{8});
  Screenshot("palette-pushed", f.frame);
  // The pushed swatch is drawn pushed: its frame differs from a raised one.
  const wxImage pushed = Grab(palette.GetSwatch(8));
  const wxImage raised = Grab(palette.GetSwatch(3));
  EXPECT_NE(PixelAt(pushed, 1, 30), PixelAt(raised, 1, 30));
  // The faces are drawn once per state and shared: every raised swatch shows the same face,
  // also the one pushed a moment ago.
  const wxImage never = Grab(palette.GetSwatch(2));
  for (const wxPoint p : {wxPoint(1, 1), wxPoint(1, 30), wxPoint(30, 1), wxPoint(58, 58), wxPoint(2, 57)})
    EXPECT_EQ(PixelAt(raised, p.x, p.y), PixelAt(never, p.x, p.y)) << p.x << "," << p.y;
}

TEST(GlassPaletteWnd, DoubleClickEditsTheEntryAndOkStoresIt) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  ClickAt(palette.GetSwatch(1));
  ASSERT_TRUE(PumpUntil([&] { return palette.GetCurrentIndex() == 1; }));
  bool shown = false;
  env.picker.answers = {0x336699};
  wxTEST_DIALOG(
      {
        ClickAt(palette.GetSwatch(4), true);
        PumpUntil([&] { return shown && palette.GetCurrentIndex() == 4; });
      },
      ChooserAnswer([&](CColorChooserDlg& dialog) {
        shown = true;
        // Opened on entry 5 as it is (the first click of the double-click selected it).
        EXPECT_EQ(dialog.GetGlass().Format(), "0,FFC0FF,FFFFFF,");
        EXPECT_EQ(dialog.GetParent(), &palette);
        Choose(dialog.FindWindow(CColorChooserDlg::kChooseColorId), wxEVT_BUTTON);
        return wxID_OK;
      }));
  ASSERT_TRUE(shown);
  EXPECT_EQ(palette.GetEntry(4).Format(), "0,336699,FFFFFF,");
  EXPECT_EQ(env.profile->GetString("Palette", "5", ""), "0,336699,FFFFFF,");
  EXPECT_EQ(palette.GetCurrentIndex(), 4);
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{4});
  Pump(100);
  EXPECT_EQ(SwatchMiddle(palette.GetSwatch(4)), 0x336699u);

  // The next run reads the settings file afresh and finds the entry as it was left.
  env.ReopenProfile();
  PaletteFrame again(env.Services());
  EXPECT_EQ(again.palette->GetEntry(4).Format(), "0,336699,FFFFFF,");
  EXPECT_EQ(again.palette->GetEntry(3).Format(), shell::g_defaultPaletteTexts[3]);

  // Clicked, it colours a piece of a finished pattern: a frame split in two pieces.
  ClickAt(again.palette->GetSwatch(4));
  ASSERT_TRUE(PumpUntil([&] { return again.palette->GetCurrentIndex() == 4; }));
  CKorvalisDoc doc;
  platform::DocServices services;
  services.notifier = &env.notifier;
  services.profile = env.profile.get();
  doc.SetServices(services);
  ASSERT_EQ(doc.m_work.Create(60, 30, 24), 0);
  doc.m_work.Fill(0xFFFFFF);
  for (unsigned x = 0; x < 60; ++x) doc.m_work.SetPixel(0, x, 0), doc.m_work.SetPixel(0, x, 29);
  for (unsigned y = 0; y < 30; ++y)
    doc.m_work.SetPixel(0, 0, y), doc.m_work.SetPixel(0, 30, y), doc.m_work.SetPixel(0, 59, y);
  ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
  doc.BuildPieceMap();
  doc.m_step = kStepSizeColor;
  ASSERT_TRUE(doc.FillPiece({10, 10}, again.palette->GetCurrentGlass(), 32));
  EXPECT_EQ(doc.m_colored.GetPixel24(10, 10), 0x336699u);
  EXPECT_EQ(doc.m_colored.GetPixel24(45, 10), 0xFFFFFFu);
}

TEST(GlassPaletteWnd, CancelLeavesTheEntryButSelectsIt) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  bool shown = false;
  wxTEST_DIALOG(
      {
        ClickAt(palette.GetSwatch(2), true);
        PumpUntil([&] { return shown && palette.GetCurrentIndex() == 2; });
      },
      ChooserAnswer([&](CColorChooserDlg& dialog) {
        shown = true;
        Choose(dialog.GetKindRadio(kGlassKindOpal), wxEVT_RADIOBUTTON);
        EXPECT_EQ(dialog.GetGlass().m_type, 1);
        return wxID_CANCEL;
      }));
  ASSERT_TRUE(shown);
  EXPECT_EQ(palette.GetEntry(2).Format(), shell::g_defaultPaletteTexts[2]);
  EXPECT_EQ(env.profile->GetString("Palette", "3", "unwritten"), "unwritten");
  EXPECT_EQ(palette.GetCurrentIndex(), 2);
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{2});
}

TEST(GlassPaletteWnd, ChangeColorEditsTheLastSelectedEntry) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  // An entry whose texture came with pixels (from a pattern): the chooser gets them too.
  CGlass fromPattern;
  fromPattern.Parse("0,123456,FFFFFF,");
  ASSERT_EQ(fromPattern.m_texture.Create(3, 2, 24), 0);
  fromPattern.m_texture.Fill(0x00FF00);
  palette.SetEntry(0, fromPattern);

  // Before any click: entry 1.
  int opened = -1;
  wxTEST_DIALOG(
      {
        ClickAt(palette.GetChangeColorButton());
        PumpUntil([&] { return opened >= 0 && !PushedSwatches(palette).empty(); });
      },
      ChooserAnswer([&](CColorChooserDlg& dialog) {
        opened = 0;
        EXPECT_EQ(dialog.GetGlass().Format(), "0,123456,FFFFFF,");
        EXPECT_EQ(dialog.GetGlass().m_texture.m_width, 3u);
        EXPECT_EQ(dialog.GetGlass().m_texture.GetPixel24(2, 1), 0x00FF00u);
        Choose(dialog.GetKindRadio(kGlassKindOpal), wxEVT_RADIOBUTTON);
        return wxID_OK;
      }));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(palette.GetEntry(0).Format(), "1,123456,FFFFFF,");
  EXPECT_EQ(env.profile->GetString("Palette", "1", ""), "1,123456,FFFFFF,");
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{0});
  EXPECT_EQ(palette.GetCurrentIndex(), 0);

  // After a click on entry 8: entry 8.
  ClickAt(palette.GetSwatch(7));
  ASSERT_TRUE(PumpUntil([&] { return palette.GetCurrentIndex() == 7; }));
  opened = -1;
  wxTEST_DIALOG(
      {
        ClickAt(palette.GetChangeColorButton());
        PumpUntil([&] { return opened >= 0; });
        Pump(50);
      },
      ChooserAnswer([&](CColorChooserDlg& dialog) {
        opened = 7;
        EXPECT_EQ(dialog.GetGlass().Format(), shell::g_defaultPaletteTexts[7]);
        return wxID_CANCEL;
      }));
  EXPECT_EQ(opened, 7);
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{7});
  EXPECT_EQ(palette.GetCurrentIndex(), 7);

  // From the keyboard: Space on the focused button.
  opened = -1;
  wxTEST_DIALOG(
      {
        palette.GetChangeColorButton()->SetFocus();
        Pump(50);
        wxUIActionSimulator().Char(WXK_SPACE);
        PumpUntil([&] { return opened >= 0; });
        Pump(50);
      },
      ChooserAnswer([&](CColorChooserDlg&) {
        opened = 7;
        return wxID_CANCEL;
      }));
  EXPECT_EQ(opened, 7);
}

TEST(GlassPaletteWnd, DisabledPaletteGreysItsSwatchesAndIgnoresClicks) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  const kit::ColorRef colour = SwatchMiddle(palette.GetSwatch(3));
  EXPECT_FALSE(IsGrey(colour));
  const kit::ColorRef enabledEdge = PixelAt(Grab(palette.GetSwatch(3)), 1, 30);
  palette.Enable(false);
  Pump(100);
  // The disabled look of the button's frame, not the enabled one kept from before.
  EXPECT_NE(PixelAt(Grab(palette.GetSwatch(3)), 1, 30), enabledEdge);
  Screenshot("palette-disabled", f.frame);
  EXPECT_FALSE(palette.GetChangeColorButton()->IsEnabled());
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    EXPECT_FALSE(palette.GetSwatch(k)->IsEnabled());
    EXPECT_TRUE(IsGrey(SwatchMiddle(palette.GetSwatch(k)))) << k;
  }
  ClickAt(palette.GetSwatch(5));
  Pump(150);
  EXPECT_EQ(palette.GetCurrentIndex(), 0);
  EXPECT_TRUE(PushedSwatches(palette).empty());

  palette.Enable(true);
  Pump(100);
  EXPECT_TRUE(palette.GetChangeColorButton()->IsEnabled());
  EXPECT_EQ(SwatchMiddle(palette.GetSwatch(3)), colour);
}

TEST(GlassPaletteWnd, ShortScreenHidesTheLastTwoSwatchesButKeepsTheirEntries) {
  PaletteEnvironment env;
  {
    PaletteFrame f(env.Services(), 767);
    for (int k = 0; k < shell::kPaletteEntryCount; ++k) EXPECT_EQ(f.palette->GetSwatch(k)->IsShown(), k < 8) << k;
    EXPECT_TRUE(f.palette->GetEntry(9).m_texture.IsValid());
    CGlass glass;
    glass.Parse("0,010203,FFFFFF,");
    f.palette->SetEntry(9, glass);
    EXPECT_EQ(env.profile->GetString("Palette", "10", ""), "0,010203,FFFFFF,");
    EXPECT_EQ(f.palette->GetEntry(9).Format(), "0,010203,FFFFFF,");
  }
  PaletteFrame tall(env.Services(), 768);
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) EXPECT_TRUE(tall.palette->GetSwatch(k)->IsShown()) << k;
}

TEST(GlassPaletteWnd, ASwatchThatWouldBeCutIsHiddenUntilThePaletteGrows) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services(), 768);
  auto shownCount = [&] {
    int shown = 0;
    for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
      if (f.palette->GetSwatch(k)->IsShown()) {
        EXPECT_EQ(shown, k) << "only the last swatches are hidden";
        EXPECT_LE(f.palette->GetSwatch(k)->GetRect().GetBottom() + 1, f.palette->GetClientSize().y) << k;
        ++shown;
      }
    }
    return shown;
  };
  EXPECT_EQ(shownCount(), 10);
  // The main window's column on a 1024 x 768 screen: the tenth swatch would show 16 lines.
  f.palette->SetSize(0, 0, 72, 660);
  Pump(30);
  EXPECT_EQ(shownCount(), 9);
  f.palette->SetSize(0, 0, 72, 400);
  Pump(30);
  EXPECT_EQ(shownCount(), 5);
  f.palette->SetSize(0, 0, 72, 712);
  Pump(30);
  EXPECT_EQ(shownCount(), 10);
  EXPECT_EQ(f.palette->GetSwatch(9)->GetRect(), wxRect(4, 68 + 64 * 9, 60, 60));
}

TEST(GlassPaletteWnd, SelectingFromOutsideActsAsAClick) {
  PaletteEnvironment env;
  PaletteFrame f(env.Services());
  CGlassPaletteWnd& palette = *f.palette;
  view::IGlassPalette& fromView = palette;
  platform::IPaletteNotices& fromDocument = palette;
  ClickAt(palette.GetSwatch(1));
  ASSERT_TRUE(PumpUntil([&] { return palette.GetCurrentIndex() == 1; }));

  // The view's right-click: the current entry takes the piece's glass, then is selected.
  CGlass picked;
  picked.Parse("7,000000,FFFFFF,Oak.png");
  fromView.SetEntry(fromView.GetCurrentIndex(), picked);
  fromView.SelectEntry(fromView.GetCurrentIndex());
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{1});
  EXPECT_EQ(env.profile->GetString("Palette", "2", ""), "7,000000,FFFFFF,Oak.png");
  EXPECT_EQ(fromView.GetCurrentGlass().m_texture.m_width, 128u);  // the wood texture

  // Fill Palette from Pattern through the document's notice.
  fromDocument.SetEntry(6, picked);
  fromView.SelectEntry(6);
  EXPECT_EQ(PushedSwatches(palette), std::vector<int>{6});
  EXPECT_EQ(fromView.GetCurrentIndex(), 6);
  EXPECT_EQ(env.profile->GetString("Palette", "7", ""), "7,000000,FFFFFF,Oak.png");
  // A swatch picture is made once per glass and kept for later paints.
  shell::SwatchButton* swatch = palette.GetSwatch(6);
  const wxBitmap first = swatch->SwatchBitmap(false);
  ASSERT_TRUE(first.IsOk());
  EXPECT_EQ(first.GetSize(), wxSize(52, 52));
  swatch->Refresh();
  Pump(50);
  EXPECT_TRUE(swatch->SwatchBitmap(false).IsSameAs(first));
  fromDocument.SetEntry(6, palette.GetEntry(0));
  EXPECT_FALSE(swatch->SwatchBitmap(false).IsSameAs(first));
}

}  // namespace
