// CStepWnd: the left column of the main window, showing the panel of the document's
// current step.
//
// Showing a step replaces the panel. The old panel's own handler is often still running
// (Next, New Project, or a picture taken in by Open File, Paste or Scan on the bring-in
// panel, where a message box may follow in a nested event loop), so the old panel is only
// hidden, disabled and retired; retired panels are deleted at idle time once no panel
// handler is running any more.
//
// A panel taller than the column (the toolkit's controls are taller than the templates',
// and screens may be short) scrolls up and down in it, so its last buttons stay reachable.
#pragma once

#include <wx/scrolwin.h>

#include <vector>

#include "platform/DocNotices.h"

class CKorvalisDoc;
class CStepPanelDlg;

namespace platform {
class CommandRouter;
class INotifier;
class IProfile;
}  // namespace platform

namespace shell {
class IMainWindow;
}

class CStepWnd : public wxScrolled<wxWindow>, public platform::IStepWindowNotices {
public:
  // What the step window and its panels work with.
  struct Services {
    CKorvalisDoc& doc;
    platform::INotifier& notifier;
    platform::IProfile& profile;
    platform::CommandRouter& router;  // the bring-in panel's buttons run their commands through it
    shell::IMainWindow& mainWindow;
  };

  CStepWnd(wxWindow* parent, const Services& services);
  ~CStepWnd() override;

  // The width the current panel wants, with room for the scroll bar when the panel is
  // taller than the column (which spans the parent's height); the main window gives the
  // column exactly that. 100 while there is no panel.
  int GetIdealWidth() const;
  // Prepares the document for its current step, shows that step's panel, lays the main
  // window's columns out again and enables the palette at the first and last steps only.
  void ShowStep() override;

  // The current panel (null before the first ShowStep). Retired panels keep their control
  // ids until they are deleted, so controls are found through this.
  CStepPanelDlg* GetPanel() const { return m_panel; }
  // Panels replaced but not yet deleted.
  std::size_t RetiredCount() const { return m_retired.size(); }
  // A Ctrl+click moved the measuring line: the size panel recomputes the printed size (it
  // follows the line only while it shows By Part).
  void MeasurePointsMoved();

  // Marks a panel handler as running for its lifetime: no panel is deleted meanwhile.
  class HandlerScope {
  public:
    explicit HandlerScope(CStepWnd& window) : m_window(window) { ++m_window.m_runningHandlers; }
    ~HandlerScope() { --m_window.m_runningHandlers; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

  private:
    CStepWnd& m_window;
  };

private:
  void OnIdle(wxIdleEvent& event);
  void DeleteRetired();

  Services m_services;
  CStepPanelDlg* m_panel = nullptr;
  std::vector<CStepPanelDlg*> m_retired;
  int m_runningHandlers = 0;
};
