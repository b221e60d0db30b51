// Every command the menus, keys and toolbar can send reaches a handler in the running
// program: a command group left out of the list, or an id mistyped in a table, would leave
// a menu item that is greyed for good.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/cmndata.h>
#include <wx/timer.h>

#include <set>
#include <string>

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/wx/PrintSetup.h"
#include "shell/AppContext.h"
#include "shell/MenuTable.h"
#include "app_test_support.h"
#include "shell_test_app.h"

namespace {

using Slot = platform::CommandRouter::Slot;

bool Handled(const platform::CommandRouter& router, int id) {
  for (Slot slot : {Slot::View, Slot::Document, Slot::Frame, Slot::App})
    if (const platform::CommandTarget* target = router.GetTarget(slot); target && target->FindCommand(id)) return true;
  return false;
}

// The tables that answer `id`, in the router's order.
std::string HandledOn(const platform::CommandRouter& router, int id) {
  std::string where;
  const char* names[] = {"view", "document", "window", "application"};
  for (Slot slot : {Slot::View, Slot::Document, Slot::Frame, Slot::App})
    if (const platform::CommandTarget* target = router.GetTarget(slot); target && target->FindCommand(id))
      where += (where.empty() ? "" : ", ") + std::string(names[static_cast<int>(slot)]);
  return where;
}

// Answers GTK's page setup dialog from inside its loop: picks `paper` and OK, or Cancel.
class PageSetupAnswerer : public wxTimer {
public:
  explicit PageSetupAnswerer(const char* paper) : m_paper(paper) { Start(20); }
  bool answered = false;
  void Notify() override {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_PAGE_SETUP_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
        dialog = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!dialog) return;
    Stop();
    answered = true;
    if (!m_paper) {
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return;
    }
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* size = gtk_paper_size_new(m_paper);
    gtk_page_setup_set_paper_size(setup, size);
    gtk_paper_size_free(size);
    gtk_page_setup_unix_dialog_set_page_setup(GTK_PAGE_SETUP_UNIX_DIALOG(dialog), setup);
    g_object_unref(setup);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }

private:
  const char* m_paper;
};

std::string NameOf(int id) {
  for (const platform::cmd::CommandInfo& c : platform::cmd::kAllCommands)
    if (c.id == id) return std::string(c.name);
  return "an unknown command";
}

}  // namespace

TEST(CommandGroups, EveryIdInTheMenuKeyAndToolbarTablesHasAHandler) {
  const platform::CommandRouter& router = ShellTestApp::Get().Context().router;
  std::set<int> ids;
  for (const shell::MenuItem& item : shell::MenuItems())
    if (item.id != 0) ids.insert(item.id);
  for (const shell::Accelerator& key : shell::Accelerators()) ids.insert(key.id);
  for (const shell::ToolbarButton& button : shell::ToolbarButtons())
    if (button.id != 0) ids.insert(button.id);
  ASSERT_GT(ids.size(), 50u);
  for (int id : ids) EXPECT_TRUE(Handled(router, id)) << NameOf(id) << " (" << id << ")";
}

// Each command's table, for the commands whose table matters: Print Setup changes only the
// application's printer settings and answers from the application's table, with or without a
// main window (its tables taken out of the router here, as when there is none); Print and
// Print Preview need the pattern's view.
TEST(CommandGroups, DISABLED_PrintSetupIsTheApplicationsAndAnswersWithoutTheWindow) {
  namespace cmd = platform::cmd;
  platform::CommandRouter& router = ShellTestApp::Get().Context().router;
  const struct {
    int id;
    const char* where;
  } table[] = {
      {cmd::kFilePrintSetup, "application"},
      {cmd::kFilePrint, "view"},
      {cmd::kFilePrintPreview, "view"},
  };
  for (const auto& row : table) EXPECT_EQ(HandledOn(router, row.id), row.where) << NameOf(row.id);

  platform::AppPrintData() = wxPrintData();
  platform::CommandTarget* view = router.GetTarget(Slot::View);
  platform::CommandTarget* document = router.GetTarget(Slot::Document);
  platform::CommandTarget* window = router.GetTarget(Slot::Frame);
  for (bool withWindow : {true, false}) {
    SCOPED_TRACE(withWindow ? "with the main window" : "without the main window");
    if (!withWindow) {
      router.SetTarget(Slot::View, nullptr);
      router.SetTarget(Slot::Document, nullptr);
      router.SetTarget(Slot::Frame, nullptr);
    }
    EXPECT_TRUE(router.QueryState(cmd::kFilePrintSetup).enabled);
    {
      // Cancel changes nothing.
      PageSetupAnswerer cancel(nullptr);
      EXPECT_TRUE(router.Execute(cmd::kFilePrintSetup));
      EXPECT_TRUE(cancel.answered) << "GTK's page setup dialog never showed";
      EXPECT_EQ(platform::AppPrintData().GetPaperId(), withWindow ? wxPAPER_NONE : wxPAPER_LETTER);
    }
    {
      // OK keeps the paper picked for the next print.
      const char* paper = withWindow ? GTK_PAPER_NAME_LETTER : GTK_PAPER_NAME_A5;
      PageSetupAnswerer ok(paper);
      EXPECT_TRUE(router.Execute(cmd::kFilePrintSetup));
      EXPECT_TRUE(ok.answered) << "GTK's page setup dialog never showed";
      EXPECT_EQ(platform::AppPrintData().GetPaperId(), withWindow ? wxPAPER_LETTER : wxPAPER_A5);
    }
  }
  router.SetTarget(Slot::View, view);
  router.SetTarget(Slot::Document, document);
  router.SetTarget(Slot::Frame, window);
  platform::AppPrintData() = wxPrintData();
}

// In a program of its own: once a print to a file has swapped the desktop's print system for
// wx's PostScript one, Print Setup opens wx's own page setup, not GTK's.
TEST(CommandGroupsOwnRun, PrintSetupIsTheApplicationsAndAnswersWithoutTheWindow) {
  ExpectPassesInOwnRun("CommandGroups.DISABLED_PrintSetupIsTheApplicationsAndAnswersWithoutTheWindow");
}
