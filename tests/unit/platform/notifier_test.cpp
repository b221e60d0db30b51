/*
 * Checks the message-box rules of the platform layer and how window notices are routed.
 * EffectiveIcon and EffectiveCaption fill in a MessageBox's default icon and caption; NullNotifier
 * and SafeAnswer give, for each button set, the answer that changes nothing; BusyCursor pairs
 * BeginBusy and EndBusy on an INotifier by scope. WindowNotices forwards each notice to the view,
 * step window or frame registered with it, and drops the notice while that window is unset.
 */
#include <gtest/gtest.h>

#include "platform/DocNotices.h"
#include "platform/Notifier.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageBox;

namespace {

// Only Icon::Default is replaced, and by button set alone; an icon asked for explicitly, None
// included, is kept.
TEST(Notifier, DefaultIconIsExclamationOnlyForOkAndOkCancel) {
  struct Case {
    Buttons buttons;
    Icon asked;
    Icon shown;
  };
  const Case cases[] = {
      {Buttons::Ok, Icon::Default, Icon::Exclamation},     {Buttons::OkCancel, Icon::Default, Icon::Exclamation},
      {Buttons::YesNo, Icon::Default, Icon::None},         {Buttons::YesNoCancel, Icon::Default, Icon::None},
      {Buttons::Ok, Icon::Information, Icon::Information}, {Buttons::Ok, Icon::None, Icon::None},
      {Buttons::YesNo, Icon::Question, Icon::Question},
  };
  for (const Case& c : cases) {
    MessageBox box{"x", c.buttons, c.asked, {}, platform::Owner::MainWindow};
    EXPECT_EQ(platform::EffectiveIcon(box), c.shown) << static_cast<int>(c.buttons);
  }
}

// An empty caption falls back to the application name; any other caption is shown as given.
TEST(Notifier, CaptionIsTheApplicationsNameUnlessGiven) {
  MessageBox box;
  box.text = "x";
  EXPECT_EQ(platform::EffectiveCaption(box), "Korvalis");
  box.caption = "Low-Detail Image";
  EXPECT_EQ(platform::EffectiveCaption(box), "Low-Detail Image");
}

// Cancel is chosen wherever it is offered, No for YesNo, and Ok when Ok is the only button.
TEST(Notifier, NullNotifierAnswersWithTheChoiceThatChangesNothing) {
  platform::NullNotifier n;
  EXPECT_EQ(n.Message("a", Buttons::Ok), Answer::Ok);
  EXPECT_EQ(n.Message("a", Buttons::OkCancel), Answer::Cancel);
  EXPECT_EQ(n.Message("a", Buttons::YesNo), Answer::No);
  EXPECT_EQ(n.Message("a", Buttons::YesNoCancel), Answer::Cancel);
}

// Show reuses SafeAnswer so no box waits for input; depth counts unmatched BeginBusy calls.
struct CountingNotifier : platform::INotifier {
  int depth = 0;
  Answer Show(const MessageBox& box) override { return platform::SafeAnswer(box.buttons); }
  void BeginBusy() override { ++depth; }
  void EndBusy() override { --depth; }
};

// Each BusyCursor calls BeginBusy when built and EndBusy when destroyed, so depth follows the
// nesting of the scopes.
TEST(Notifier, BusyCursorScopesNest) {
  CountingNotifier n;
  {
    platform::BusyCursor a(n);
    {
      platform::BusyCursor b(n);
      EXPECT_EQ(n.depth, 2);
    }
    EXPECT_EQ(n.depth, 1);
  }
  EXPECT_EQ(n.depth, 0);
}

struct ViewSpy : platform::IViewNotices {
  // Starts at -1 so the test can see that SetZoom(0) reached the view.
  float zoom = -1;
  bool colors = true;
  int refreshes = 0;
  void SetZoom(float z) override { zoom = z; }
  void SetShowColors(bool on) override { colors = on; }
  bool GetShowColors() const override { return colors; }
  void Refresh() override { ++refreshes; }
};

struct StepSpy : platform::IStepWindowNotices {
  int shown = 0;
  void ShowStep() override { ++shown; }
};

struct FrameSpy : platform::IFrameNotices {
  std::string caption = "Korvalis";
  std::string GetCaption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
};

// Before a view is set, GetShowColors gives true and GetCaption an empty string. Once set, the
// view answers GetShowColors itself. After SetView(nullptr), UpdateAllViews no longer reaches it,
// so refreshes stays at 1.
TEST(WindowNotices, NoticesReachOnlyTheWindowsThatExist) {
  platform::WindowNotices notices;
  // Nothing built yet: every notice is dropped, queries give the starting values.
  notices.ShowStep();
  notices.SetZoom(0);
  notices.SetShowColors(false);
  notices.UpdateAllViews();
  notices.SetCaption("Korvalis - New *");
  EXPECT_TRUE(notices.GetShowColors());
  EXPECT_EQ(notices.GetCaption(), "");

  ViewSpy view;
  notices.SetView(&view);
  notices.ShowStep();  // still no step window
  notices.SetZoom(0);
  notices.SetShowColors(false);
  notices.UpdateAllViews();
  EXPECT_EQ(view.zoom, 0.0f);
  EXPECT_FALSE(notices.GetShowColors());
  EXPECT_EQ(view.refreshes, 1);

  StepSpy step;
  FrameSpy frame;
  notices.SetStepWindow(&step);
  notices.SetFrame(&frame);
  notices.ShowStep();
  notices.SetCaption("Korvalis - Rose.kvp");
  EXPECT_EQ(step.shown, 1);
  EXPECT_EQ(notices.GetCaption(), "Korvalis - Rose.kvp");

  notices.SetView(nullptr);
  notices.UpdateAllViews();
  EXPECT_EQ(view.refreshes, 1);
}

}  // namespace
