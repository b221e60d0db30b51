// Every label of every step panel and dialog shows its whole text: GTK's own height for the
// label at the width it was given is no more than the height it was given. (GTK wraps a
// label again at its width; a label only as high as its best size loses its last line.)
// With KORVALIS_SHOT_DIR set, the main window is saved at each step for a look.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "shell/wx/ColorChooserDlg.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/OpenWebDlg.h"
#include "shell/wx/RepeatDlg.h"
#include "shell/wx/StepPanel.h"
#include "shell/wx/StepWnd.h"
#include "shell/wx/TipDlg.h"
#include "shell/wx/WxColorPicker.h"
#include "shell_test_app.h"

namespace {

namespace id = panel_id;

void Settle(int ms = 200) {
  PumpUntil([] { return false; }, ms);
}

template <typename... Parts>
std::string Cat(const Parts&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  return text.str();
}

// The labels under `top` shown on the screen whose text needs more height than they have.
void CollectCutLabels(wxWindow* top, std::vector<std::string>& cut) {
  for (wxWindow* child : top->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
    if (auto* label = dynamic_cast<wxStaticText*>(child)) {
      GtkWidget* widget = static_cast<GtkWidget*>(label->GetHandle());
      GtkAllocation given;
      gtk_widget_get_allocation(widget, &given);
      int minimum = 0, natural = 0;
      gtk_widget_get_preferred_height_for_width(widget, given.width, &minimum, &natural);
      if (natural > given.height) {
        cut.push_back(Cat('"', label->GetLabel().utf8_string(), "\" needs ", natural, " px at ", given.width,
                          " px wide, has ", given.height));
      }
    }
    CollectCutLabels(child, cut);
  }
}

std::vector<std::string> CutLabels(wxWindow* top) {
  std::vector<std::string> cut;
  CollectCutLabels(top, cut);
  return cut;
}

std::string Lines(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += Cat("\n  ", t);
  return all;
}

// The notebooks under `top` (pages are checked one at a time, each shown in turn).
void CollectNotebooks(wxWindow* top, std::vector<wxNotebook*>& found) {
  for (wxWindow* child : top->GetChildren()) {
    if (auto* book = dynamic_cast<wxNotebook*>(child)) found.push_back(book);
    CollectNotebooks(child, found);
  }
}

// Every page of every notebook of `top` in turn, and `top` as it is: no label cut.
void ExpectNoCutLabels(wxWindow* top, const std::string& what) {
  Settle();
  EXPECT_EQ(Lines(CutLabels(top)), "") << what;
  std::vector<wxNotebook*> books;
  CollectNotebooks(top, books);
  for (wxNotebook* book : books) {
    const int was = book->GetSelection();
    for (std::size_t page = 0; page < book->GetPageCount(); ++page) {
      book->ChangeSelection(page);
      Settle(100);
      EXPECT_EQ(Lines(CutLabels(top)), "") << what << ", page " << page;
    }
    book->ChangeSelection(static_cast<std::size_t>(was));
  }
}

CStepPanelDlg* Panel() { return Frame().GetStepWnd()->GetPanel(); }
int Template() { return Panel() ? static_cast<int>(Panel()->Template()) : 0; }

void Screenshot(const std::string& name) {
  const char* dir = std::getenv("KORVALIS_SHOT_DIR");
  if (!dir) return;
  Settle(150);
  wxClientDC screen(&Frame());
  const wxSize size = Frame().GetClientSize();
  wxBitmap bitmap(size.x, size.y);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  memory.SelectObject(wxNullBitmap);
  bitmap.SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

void PressNext() {
  wxWindow* next = Panel()->FindControl(id::kNext);
  ASSERT_NE(next, nullptr);
  wxCommandEvent press(wxEVT_BUTTON, id::kNext);
  press.SetEventObject(next);
  const int was = Template();
  next->GetEventHandler()->ProcessEvent(press);
  PumpUntil([was] { return Template() != was; }, 3000);
}

TEST(LabelFit, EveryStepPanelShowsItsWholeTextsAtEveryWindowSize) {
  for (const wxSize client : {wxSize(1280, 768), wxSize(1600, 1000), wxSize(1024, 700)}) {
    const std::string size = Cat(client.x, "x", client.y);
    SCOPED_TRACE(size);
    Frame().SetClientSize(client);
    Frame().LayoutColumns();
    Frame().Raise();
    Doc().SetModifiedFlag(false);
    Doc().OnNewDocument();
    PumpUntil([] { return Template() == 145; });
    ASSERT_EQ(Template(), 145);
    ExpectNoCutLabels(Frame().GetStepWnd(), "panel 145");
    Screenshot(Cat("panel145-", size));

    CRasterImage picture;
    ASSERT_EQ(picture.Create(600, 400, 24), 0);
    for (unsigned y = 0; y < 400; ++y)
      for (unsigned x = 0; x < 600; ++x) {
        const bool line = x == 40 || x == 559 || y == 40 || y == 359 || x == 300;
        picture.SetPixel(line && x >= 40 && x <= 559 && y >= 40 && y <= 359 ? 0x000000 : 0xFFFFFF, x, y);
      }
    ASSERT_TRUE(Doc().SetNewImage(picture));
    for (int expected = 146; expected <= 149; ++expected) {
      if (expected > 146) PressNext();
      PumpUntil([expected] { return Template() == expected; });
      ASSERT_EQ(Template(), expected);
      ExpectNoCutLabels(Frame().GetStepWnd(), Cat("panel ", expected));
      Screenshot(Cat("panel", expected, "-", size));
    }
  }
  Doc().SetModifiedFlag(false);
  Doc().OnNewDocument();
  Settle();
}

// The dialogs, shown as they are when they open.
template <typename Dialog>
void ExpectDialogLabelsWhole(Dialog* dialog, const std::string& what) {
  dialog->Show();
  ExpectNoCutLabels(dialog, what);
  dialog->Destroy();
  Settle(50);
}

TEST(LabelFit, EveryDialogShowsItsWholeTexts) {
  ExpectDialogLabelsWhole(new COpenWebDlg(&Frame(), "www.example.com"), "Open from Web");
  ExpectDialogLabelsWhole(new CRepeatDlg(&Frame(), *ShellTestApp::Get().notifier), "Repeat");
  CGlass glass;
  glass.Parse("2,8254A3,FFFFFF,Glue Chip.png");
  static shell::WxColorPicker systemPicker;
  ExpectDialogLabelsWhole(new CColorChooserDlg(&Frame(), glass, systemPicker), "Color Chooser");
}

// Every tip the program comes with fits the tip box.
TEST(LabelFit, EveryShippedTipShowsWhole) {
  const std::string shipped = std::string(KORVALIS_SOURCE_DIR) + "/resources/";
  std::ifstream tips(shipped + "tips.txt");
  ASSERT_TRUE(tips);
  int count = 0;
  for (std::string line; std::getline(tips, line);)
    if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';') ++count;
  const std::string savedProgramFolder = g_programFolder;
  g_programFolder = shipped;  // read only; the place in the file is stored in the test's profile
  auto* dialog = new CTipDlg(&Frame(), ShellTestApp::Get().Context().profile, *ShellTestApp::Get().notifier);
  dialog->Show();
  auto* next = dynamic_cast<wxButton*>(dialog->FindWindow(CTipDlg::kIdNextTip));
  auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(CTipDlg::kIdTipText));
  ASSERT_NE(next, nullptr);
  ASSERT_NE(text, nullptr);
  for (int tip = 0; tip < count; ++tip) {
    ExpectNoCutLabels(dialog, Cat("tip ", tip, ": ", text->GetLabel().utf8_string()));
    wxCommandEvent press(wxEVT_BUTTON, CTipDlg::kIdNextTip);
    press.SetEventObject(next);
    next->ProcessWindowEvent(press);
  }
  dialog->Destroy();
  g_programFolder = savedProgramFolder;
  Settle(50);
}

}  // namespace
