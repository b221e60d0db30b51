/*
 * Tests WxNotifier's mapping between message box requests and wx. StyleFor turns Buttons and Icon
 * into a wxMessageDialog style, and AnswerFor turns a dialog's return id back into an Answer.
 * Message and Show display a real dialog answered by wx's modal test hooks, and the owner callback
 * counts when the parent window is looked up. BusyCursor scopes nest the busy state, and
 * WxFrameNotices reads and writes the frame's title as its caption.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include "platform/wx/WxFrameNotices.h"
#include "platform/wx/WxNotifier.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageBox;
using platform::WxNotifier;

namespace {

// With Icon::Default, Ok and OkCancel boxes get an exclamation icon and YesNo boxes get none.
// Every case expects wxCENTRE added.
TEST(WxNotifier, ButtonsAndIconsMapToWxStyles) {
  struct Case {
    Buttons buttons;
    Icon icon;
    long expected;
  };
  const Case cases[] = {
      {Buttons::Ok, Icon::Default, wxOK | wxICON_EXCLAMATION},
      {Buttons::OkCancel, Icon::Default, wxOK | wxCANCEL | wxICON_EXCLAMATION},
      {Buttons::YesNo, Icon::Default, wxYES_NO | wxICON_NONE},
      {Buttons::YesNoCancel, Icon::Default, wxYES_NO | wxCANCEL | wxICON_NONE},
      {Buttons::Ok, Icon::Information, wxOK | wxICON_INFORMATION},
      {Buttons::YesNo, Icon::Question, wxYES_NO | wxICON_QUESTION},
      {Buttons::YesNoCancel, Icon::Exclamation, wxYES_NO | wxCANCEL | wxICON_EXCLAMATION},
      {Buttons::Ok, Icon::Error, wxOK | wxICON_ERROR},
      {Buttons::YesNo, Icon::None, wxYES_NO | wxICON_NONE},
  };
  for (const Case& c : cases) {
    MessageBox box;
    box.buttons = c.buttons;
    box.icon = c.icon;
    EXPECT_EQ(WxNotifier::StyleFor(box), c.expected | wxCENTRE)
        << static_cast<int>(c.buttons) << "/" << static_cast<int>(c.icon);
  }
}

// In these cases, a result the box never offered falls back to the box's last button. Cancel on
// YesNo gives No, Yes on Ok gives Ok, OK on YesNoCancel gives Cancel, and -1 on YesNo gives No.
TEST(WxNotifier, WxAnswersMapBackAndStrayOnesChangeNothing) {
  struct Case {
    int result;
    Buttons buttons;
    Answer answer;
  };
  const Case cases[] = {
      {wxID_OK, Buttons::Ok, Answer::Ok},
      {wxID_OK, Buttons::OkCancel, Answer::Ok},
      {wxID_CANCEL, Buttons::OkCancel, Answer::Cancel},
      {wxID_YES, Buttons::YesNo, Answer::Yes},
      {wxID_NO, Buttons::YesNo, Answer::No},
      {wxID_YES, Buttons::YesNoCancel, Answer::Yes},
      {wxID_NO, Buttons::YesNoCancel, Answer::No},
      {wxID_CANCEL, Buttons::YesNoCancel, Answer::Cancel},
      // Closed by the window manager or answered with something the box never offered:
      {wxID_CANCEL, Buttons::YesNo, Answer::No},
      {wxID_YES, Buttons::Ok, Answer::Ok},
      {wxID_OK, Buttons::YesNoCancel, Answer::Cancel},
      {-1, Buttons::YesNo, Answer::No},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WxNotifier::AnswerFor(c.result, c.buttons), c.answer) << c.result;
  }
}

// Answers a message box and keeps what it showed.
struct SeenBox {
  wxString message, caption;
  long style = 0;
};

// Under wxTEST_DIALOG, OnInvoked runs instead of the modal loop, and its returned id becomes
// ShowModal's result.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog> {
public:
  ExpectMessageBox(int answer, SeenBox* seen) : m_answer(answer), m_seen(seen) {}

protected:
  // Copies what the dialog was given into the caller's SeenBox, which the test reads once
  // wxTEST_DIALOG returns.
  int OnInvoked(wxMessageDialog* dlg) const override {
    m_seen->message = dlg->GetMessage();
    m_seen->caption = dlg->GetTitle();
    m_seen->style = dlg->GetMessageDialogStyle();
    return m_answer;
  }

private:
  int m_answer;
  SeenBox* m_seen;
};

TEST(WxNotifier, ShowsTheBoxWithTheApplicationsNameAndReturnsTheAnswer) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Korvalis");
  int ownerAsked = 0;
  // Counts each time the notifier asks for the window that owns a box.
  WxNotifier notifier([frame, &ownerAsked] {
    ++ownerAsked;
    return frame;
  });
  SeenBox seen;
  Answer answer = Answer::Cancel;
  // Message with only text and buttons takes its caption from the application rather than from the
  // text. It asks for the owner once.
  wxTEST_DIALOG(answer = notifier.Message("Save changes to Rose.kvp?", Buttons::YesNoCancel),
                ExpectMessageBox(wxID_YES, &seen));
  EXPECT_EQ(answer, Answer::Yes);
  EXPECT_EQ(seen.message, "Save changes to Rose.kvp?");
  EXPECT_EQ(seen.caption, "Korvalis");
  EXPECT_TRUE(seen.style & wxCANCEL);
  EXPECT_EQ(ownerAsked, 1);

  MessageBox low;
  low.text = "This image isn't very detailed.";
  low.icon = Icon::Information;
  low.caption = "Low-Detail Image";
  // With Owner::None the notifier shows the box without calling the owner callback.
  low.owner = platform::Owner::None;
  wxTEST_DIALOG(answer = notifier.Show(low), ExpectMessageBox(wxID_OK, &seen));
  EXPECT_EQ(answer, Answer::Ok);
  EXPECT_EQ(seen.caption, "Low-Detail Image");
  EXPECT_TRUE(seen.style & wxICON_INFORMATION);
  EXPECT_EQ(ownerAsked, 1);  // a box with no owner does not look for the main window
  frame->Destroy();
}

// The busy state must survive the end of the inner scope and clear only when the outer scope ends.
TEST(WxNotifier, BusyCursorNestsAndEnds) {
  WxNotifier notifier;
  EXPECT_FALSE(wxIsBusy());
  {
    platform::BusyCursor outer(notifier);
    EXPECT_TRUE(wxIsBusy());
    {
      platform::BusyCursor inner(notifier);
      EXPECT_TRUE(wxIsBusy());
    }
    EXPECT_TRUE(wxIsBusy());
  }
  EXPECT_FALSE(wxIsBusy());
}

TEST(WxFrameNotices, CaptionIsTheFramesTitle) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Korvalis - New");
  // The caption reads from and writes to the frame's own title.
  platform::WxFrameNotices notices(frame);
  EXPECT_EQ(notices.GetCaption(), "Korvalis - New");
  notices.SetCaption("Korvalis - Rosé.kvp *");
  // The literal holds UTF-8 bytes for é, so the comparison builds the expected title with
  // FromUTF8.
  EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Korvalis - Rosé.kvp *"));
  EXPECT_EQ(notices.GetCaption(), "Korvalis - Rosé.kvp *");
  frame->Destroy();
}

}  // namespace
