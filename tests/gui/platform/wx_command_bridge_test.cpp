/*
 * Tests WxCommandBridge, which sits between a wx frame and a CommandRouter. Menu events carrying
 * the program's command ids are checked against the router's document and application targets,
 * then run or refused, and each refusal is counted. The fixture builds a frame with a menu and an
 * accelerator table, and registers document handlers whose enable and check state follow the
 * fixture's flags. Each test constructs the bridge on the frame before sending events. Ids outside
 * the program's ranges reach ordinary wx handlers untouched.
 */
#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "platform/CommandIds.h"
#include "platform/wx/WxCommandBridge.h"

namespace {

namespace cmd = platform::cmd;
using Slot = platform::CommandRouter::Slot;

// Holds the frame, two targets placed in the router's Document and App slots, and the counters the
// handlers bump.
struct BridgeFixture : testing::Test {
  wxFrame* frame = nullptr;
  wxMenu* menu = nullptr;
  platform::CommandTarget doc, app;
  platform::CommandRouter router;
  // ready drives the enable state of Save and Copy. colors is the check state of Show Colors, and
  // its handler flips it.
  bool ready = false;
  bool colors = true;
  int saves = 0, copies = 0, colorToggles = 0;

  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "Korvalis");
    menu = new wxMenu;
    menu->Append(cmd::ToWxId(cmd::kFileSave), "&Save\tCtrl+S");
    menu->Append(cmd::ToWxId(cmd::kEditCopy), "&Copy\tCtrl+C");
    menu->AppendCheckItem(cmd::ToWxId(cmd::kShowColors), "Show &Colors");
    menu->Append(cmd::ToWxId(cmd::kImportPicture), "Import");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&File");
    frame->SetMenuBar(bar);
    // Ctrl+Insert is a second key for Copy. It reaches the frame only through this accelerator
    // table, not through a menu label.
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, WXK_INSERT, cmd::ToWxId(cmd::kEditCopy)}};
    frame->SetAcceleratorTable(wxAcceleratorTable(1, keys));

    // On takes the command, its action and an update callback that writes enable or check state
    // into the CmdUI.
    doc.On(
        cmd::kFileSave, [this] { ++saves; }, [this](platform::CmdUI& ui) { ui.Enable(ready); });
    doc.On(
        cmd::kEditCopy, [this] { ++copies; }, [this](platform::CmdUI& ui) { ui.Enable(ready); });
    doc.On(
        cmd::kShowColors, [this] { ++colorToggles, colors = !colors; },
        [this](platform::CmdUI& ui) { ui.SetCheck(colors ? 1 : 0); });
    router.SetTarget(Slot::Document, &doc);
    router.SetTarget(Slot::App, &app);
  }
  // Frames are closed through Destroy, which lets wx delete the window itself.
  void TearDown() override { frame->Destroy(); }

  // Sends a bare menu event, as an accelerator or toolbar would, with no update pass before it.
  // The result says whether any handler processed the event.
  bool Send(int specId) {
    wxCommandEvent e(wxEVT_MENU, cmd::ToWxId(specId));
    e.SetEventObject(frame);
    return frame->ProcessWindowEvent(e);
  }
};

TEST_F(BridgeFixture, DisabledCommandIsRefusedFromAnySourceAndRunsOnceEnabled) {
  platform::WxCommandBridge bridge(frame, router);
  // An accelerator or a toolbar button arrives as a plain menu event, without any update
  // check by wx: the bridge's router makes the check.
  Send(cmd::kEditCopy);
  Send(cmd::kFileSave);
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(saves, 0);
  // Both events were refused because ready was false, and neither action ran.
  EXPECT_EQ(bridge.RefusedCount(), 2);
  ready = true;
  Send(cmd::kEditCopy);
  Send(cmd::kFileSave);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(saves, 1);
}

TEST_F(BridgeFixture, MenuShowsTheRoutersStateAfterAnUpdatePass) {
  platform::WxCommandBridge bridge(frame, router);
  // The update pass asks the bridge for each id's state, and menu->UpdateUI applies it to the menu
  // items.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  menu->UpdateUI(frame);
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_FALSE(bar->IsEnabled(cmd::ToWxId(cmd::kFileSave)));
  EXPECT_TRUE(bar->IsEnabled(cmd::ToWxId(cmd::kShowColors)));
  EXPECT_TRUE(bar->IsChecked(cmd::ToWxId(cmd::kShowColors)));
  // Nobody handles Import here: disabled.
  EXPECT_FALSE(bar->IsEnabled(cmd::ToWxId(cmd::kImportPicture)));

  ready = true;
  // Running Show Colors flips colors to false, so the next update pass unchecks the item.
  Send(cmd::kShowColors);
  menu->UpdateUI(frame);
  EXPECT_TRUE(bar->IsEnabled(cmd::ToWxId(cmd::kFileSave)));
  EXPECT_FALSE(bar->IsChecked(cmd::ToWxId(cmd::kShowColors)));
  EXPECT_EQ(colorToggles, 1);

  // A handler in the application slot enables Import.
  app.OnCommand(cmd::kImportPicture, [] {});
  menu->UpdateUI(frame);
  EXPECT_TRUE(bar->IsEnabled(cmd::ToWxId(cmd::kImportPicture)));
}

TEST_F(BridgeFixture, IdsOutsideTheProgramsRangesAreLeftToWx) {
  platform::WxCommandBridge bridge(frame, router);
  int seen = 0;
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++seen; }, 1000);
  wxCommandEvent e(wxEVT_MENU, 1000);
  frame->ProcessWindowEvent(e);
  EXPECT_EQ(seen, 1);
  // A foreign id is passed through and is not counted as a refusal.
  EXPECT_EQ(bridge.RefusedCount(), 0);
}

TEST_F(BridgeFixture, KeyFromTheAcceleratorTableObeysTheUpdateRule) {
  platform::WxCommandBridge bridge(frame, router);
  // Focus goes to a panel inside the frame, so the simulated key travels through the frame's
  // accelerator table.
  auto* panel = new wxPanel(frame);
  frame->Show();
  frame->Raise();
  panel->SetFocus();
  // Pumps events for about 200 ms (20 yields, 10 ms apart), giving the window system time to
  // deliver the simulated key.
  auto pump = [] {
    for (int i = 0; i < 20; ++i) {
      wxYield();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  pump();
  wxUIActionSimulator sim;
  sim.Char(WXK_INSERT, wxMOD_CONTROL);
  pump();
  EXPECT_EQ(copies, 0);
  // A key from the accelerator table is refused while Copy is disabled, just like a direct menu
  // event.
  EXPECT_EQ(bridge.RefusedCount(), 1);
  ready = true;
  sim.Char(WXK_INSERT, wxMOD_CONTROL);
  pump();
  EXPECT_EQ(copies, 1);
}

}  // namespace
