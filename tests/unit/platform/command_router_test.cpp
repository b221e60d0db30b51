/*
 * Tests for routing a command id through the view, document, frame and app targets. The first
 * target that has a command handler runs it. The first update handler found decides the enabled,
 * check, radio and text state. Execute refuses any command that QueryState reports as disabled.
 * The last tests check how command ids map to wx ids, and that the command table is ordered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"

using platform::CmdUI;
using platform::CommandRouter;
using platform::CommandTarget;
using Slot = platform::CommandRouter::Slot;

namespace {

// Wires one target into each router slot; tests then register handlers on the targets and read ran
// to see which ones fired and in what order.
struct Fixture {
  CommandTarget view, doc, frame, app;
  CommandRouter router;
  std::vector<std::string> ran;
  Fixture() {
    router.SetTarget(Slot::View, &view);
    router.SetTarget(Slot::Document, &doc);
    router.SetTarget(Slot::Frame, &frame);
    router.SetTarget(Slot::App, &app);
  }
  CommandTarget::Handler Log(std::string who) {
    // who is captured by value, so each handler keeps its own label after Log returns.
    return [this, who] { ran.push_back(who); };
  }
};

TEST(CommandRouter, FirstCommandHandlerInViewDocumentFrameAppOrderRuns) {
  Fixture f;
  f.app.OnCommand(1, f.Log("app"));
  f.frame.OnCommand(1, f.Log("frame"));
  f.doc.OnCommand(1, f.Log("doc"));
  f.view.OnCommand(1, f.Log("view"));
  f.frame.OnCommand(2, f.Log("frame"));
  f.app.OnCommand(2, f.Log("app"));
  f.app.OnCommand(3, f.Log("app"));

  // Command 1 has handlers at all four levels and only the view's runs; command 2 skips the view
  // and document, so the frame's runs; command 3 reaches the app.
  EXPECT_TRUE(f.router.Execute(1));
  EXPECT_TRUE(f.router.Execute(2));
  EXPECT_TRUE(f.router.Execute(3));
  EXPECT_EQ(f.ran, (std::vector<std::string>{"view", "frame", "app"}));
}

TEST(CommandRouter, CommandWithoutAnyHandlerIsDisabledAndRefused) {
  Fixture f;
  EXPECT_FALSE(f.router.QueryState(7).enabled);
  EXPECT_FALSE(f.router.Execute(7));
  EXPECT_FALSE(f.router.Knows(7));
}

TEST(CommandRouter, HandlerWithoutUpdateHandlerMakesTheCommandEnabled) {
  Fixture f;
  f.app.OnCommand(9, f.Log("app"));
  EXPECT_TRUE(f.router.QueryState(9).enabled);
}

// The same update handler gates both QueryState and Execute, so a disabled command's handler never
// runs until ready turns true.
TEST(CommandRouter, UpdateHandlerThatDisablesStopsTheCommandFromEveryPath) {
  Fixture f;
  bool ready = false;
  f.doc.On(5, f.Log("doc"), [&](CmdUI& ui) { ui.Enable(ready); });
  EXPECT_FALSE(f.router.QueryState(5).enabled);
  EXPECT_FALSE(f.router.Execute(5));
  EXPECT_TRUE(f.ran.empty());
  ready = true;
  EXPECT_TRUE(f.router.Execute(5));
  EXPECT_EQ(f.ran, std::vector<std::string>{"doc"});
}

TEST(CommandRouter, FirstUpdateHandlerDecidesEvenWhenALaterTargetHandlesTheCommand) {
  Fixture f;
  // The view only updates command 4 and never handles it, yet its disable wins over the app's
  // enable, because the first update handler found decides.
  f.view.OnUpdate(4, [](CmdUI& ui) { ui.Enable(false); });
  f.app.OnCommand(4, f.Log("app"));
  f.app.OnUpdate(4, [](CmdUI& ui) { ui.Enable(true); });
  EXPECT_FALSE(f.router.Execute(4));
  EXPECT_TRUE(f.ran.empty());
}

TEST(CommandRouter, UpdateHandlerThatLeavesEnableAloneFallsBackToHandlerPresence) {
  Fixture f;
  // Sets only a check mark: the command is enabled because someone handles it...
  f.frame.OnUpdate(6, [](CmdUI& ui) { ui.SetCheck(1); });
  f.app.OnCommand(6, f.Log("app"));
  auto s = f.router.QueryState(6);
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.mark, platform::MarkKind::Check);
  EXPECT_EQ(s.check, 1);
  // ...and disabled when nobody does.
  f.frame.OnUpdate(8, [](CmdUI& ui) { ui.SetRadio(true); });
  EXPECT_FALSE(f.router.QueryState(8).enabled);
  EXPECT_TRUE(f.router.Knows(8));
}

TEST(CommandRouter, UpdateHandlerTextReachesTheState) {
  Fixture f;
  f.doc.OnUpdate(10, [](CmdUI& ui) {
    ui.Enable();
    ui.SetText("&Undo Colouring");
  });
  EXPECT_EQ(f.router.QueryState(10).text, std::optional<std::string>("&Undo Colouring"));
}

TEST(CommandRouter, MissingTargetsAreSkipped) {
  Fixture f;
  // Null slots are passed over rather than ending the search, so the app handler is still found.
  f.router.SetTarget(Slot::View, nullptr);
  f.router.SetTarget(Slot::Document, nullptr);
  f.app.OnCommand(11, f.Log("app"));
  EXPECT_TRUE(f.router.Execute(11));
  EXPECT_EQ(f.ran, std::vector<std::string>{"app"});
}

TEST(CommandRouter, HandlerMayReplaceItsOwnTableEntryWhileRunning) {
  Fixture f;
  int runs = 0;
  f.doc.OnCommand(12, [&] {
    ++runs;
    // The handler replaces its own entry while it is running; the first Execute adds 1, the second
    // runs the new handler and adds 10, giving 11.
    f.doc.OnCommand(12, [&] { runs += 10; });
  });
  EXPECT_TRUE(f.router.Execute(12));
  EXPECT_TRUE(f.router.Execute(12));
  EXPECT_EQ(runs, 11);
}

TEST(CommandIds, WxMappingStaysBelowWxLimitAndRoundTrips) {
  for (const auto& c : platform::cmd::kAllCommands) {
    SCOPED_TRACE(std::string(c.name));
    // Every table entry must map into the range 1 to 32766, outside 4999 to 5999, and back again
    // to the same id.
    const int wxId = platform::cmd::ToWxId(c.id);
    EXPECT_GT(wxId, 0);
    EXPECT_LT(wxId, 32767);
    // Clear of wx's own reserved range.
    EXPECT_FALSE(wxId >= 4999 && wxId <= 5999);
    EXPECT_EQ(platform::cmd::FromWxId(wxId), c.id);
  }
  // Fixed values pin the mapping for three known commands, so any change to the formula shows up
  // here.
  EXPECT_EQ(platform::cmd::ToWxId(platform::cmd::kScan), 2771);
  EXPECT_EQ(platform::cmd::ToWxId(platform::cmd::kFileOpen), 27601);
  EXPECT_EQ(platform::cmd::ToWxId(platform::cmd::kTipOfTheDay), 105);
}

TEST(CommandIds, TableIsAscendingWithoutDuplicates) {
  const auto& all = platform::cmd::kAllCommands;
  // Strictly ascending ids also rule out duplicates.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].id, all[i].id) << all[i].name;
  EXPECT_TRUE(platform::cmd::IsKnownCommand(platform::cmd::kTintRed));
  EXPECT_FALSE(platform::cmd::IsKnownCommand(32787));
}

}  // namespace
