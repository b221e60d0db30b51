// CMainFrame: the program's one top-level window. Three fixed columns (the step window, the
// pattern view, the glass palette), the menus, toolbar and status bar built from the menu
// tables, the main window's settings commands, and the close path.
#pragma once

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/CommandRouter.h"
#include "shell/MainWindow.h"
#include "view/wx/PrintJob.h"

class CGlassPaletteWnd;
class CKorvalisDoc;
class CKorvalisView;
class CStepWnd;
class wxCloseEvent;
class wxIdleEvent;
class wxSizeEvent;

namespace platform {
class IClipboard;
class INotifier;
class IProfile;
class WindowNotices;
class WxCommandBridge;
class WxFrameNotices;
}  // namespace platform

namespace shell {
class AppCommands;
class FrameSettings;
class IColorPicker;
class PaletteTextures;
class RecentFiles;

// The window side of a command group on the main window's table (the windows and sessions its
// commands run on). The main window keeps it exactly as long as itself.
class FramePart {
public:
  virtual ~FramePart() = default;
};
}  // namespace shell

class CMainFrame : public wxFrame, public view::IPreviewNotices, public shell::IMainWindow {
public:
  // What the main window and its panes work with.
  struct Services {
    CKorvalisDoc& doc;
    platform::CommandRouter& router;
    platform::WindowNotices& notices;  // the document's notices, which the panes join
    platform::INotifier& notifier;
    platform::IProfile& profile;
    platform::IClipboard& clipboard;
    shell::FrameSettings& settings;
    shell::RecentFiles& recentFiles;
    shell::IColorPicker& colorPicker;  // the Color Chooser's colour dialog
    // The main window is their window while it exists; the bring-in panel's Paste runs their
    // paste.
    shell::AppCommands& appCommands;
    // The palette's textures being built since start-up; null: the palette builds its own.
    shell::PaletteTextures* paletteTextures = nullptr;
  };

  explicit CMainFrame(const Services& services);
  ~CMainFrame() override;

  // shell::IMainWindow. The three columns again: the step panel at its ideal width, the
  // palette at 72 pixels, the view in between. Does nothing before the panes exist.
  void LayoutColumns() override;
  void CloseMainWindow() override;
  void EnablePalette(bool enable) override;
  CKorvalisView* PatternView() const override { return m_view; }
  void PastePicture() override;

  CStepWnd* GetStepWnd() const { return m_stepWnd; }
  CKorvalisView* GetPatternView() const { return m_view; }
  CGlassPaletteWnd* GetPaletteWnd() const { return m_palette; }
  // The main window's command table (its slot in the router).
  platform::CommandTarget& Commands() { return m_commands; }
  platform::WxCommandBridge* Bridge() const { return m_bridge.get(); }

  // Work to do when the window closes for good, before any of its children go (the scanner
  // session is dropped there while its windows still exist). A window destroyed without
  // being closed runs them in its destructor.
  void AddClosingHook(std::function<void()> hook) { m_closingHooks.push_back(std::move(hook)); }
  // A part that lives exactly as long as the window (a command group's window-side state);
  // released when the window is destroyed, after the closing hooks, before its children.
  void KeepPart(std::unique_ptr<shell::FramePart> part) { m_parts.push_back(std::move(part)); }
  // The kept part of that type; null when there is none.
  template <class Part>
  Part* FindPart() const {
    for (const auto& part : m_parts)
      if (auto* found = dynamic_cast<Part*>(part.get())) return found;
    return nullptr;
  }

  // view::IPreviewNotices: the palette column is hidden while a print preview is shown.
  void ShowPalettePane(bool show) override;

private:
  void BuildPanes();
  void BuildBars();
  void RegisterFrameCommands();
  void SyncRecentFiles();
  void MoveFocus(int step);
  void RunClosingHooks();

  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnIdle(wxIdleEvent& event);

  Services m_services;
  platform::CommandTarget m_commands;
  CStepWnd* m_stepWnd = nullptr;
  CKorvalisView* m_view = nullptr;
  CGlassPaletteWnd* m_palette = nullptr;
  bool m_panesReady = false;
  bool m_paletteShown = true;
  bool m_closing = false;
  std::unique_ptr<platform::WxFrameNotices> m_frameNotices;
  std::unique_ptr<platform::WxCommandBridge> m_bridge;
  std::vector<std::function<void()>> m_closingHooks;
  std::vector<std::unique_ptr<shell::FramePart>> m_parts;
  unsigned m_recentShown = ~0u;  // the recent-file list's version the menu shows
  int m_keyStates = -1;          // the Caps, Num and Scroll Lock bits the status bar shows
};
