/*
 * Builds the program's main window and ties its panes to the shared services. The constructor
 * creates the three panes, then the menu bar, accelerators, toolbar and status bar, then the
 * frame's own commands, and only then the command bridge and the size, close and idle handlers.
 * BuildPanes puts the view's and the frame's command tables into the router and the panes' notice
 * sinks into the shared WindowNotices. The destructor takes all of these out again. Idle time
 * keeps the recent-file menu and the lock-key indicators in step with their sources. A close is
 * vetoed while a print job runs or the document refuses; otherwise the closing hooks run before
 * the window is destroyed.
 */
#include "shell/wx/MainFrame.h"

#include <wx/accel.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/wx/PrintRun.h"
#include "platform/wx/WxCommandBridge.h"
#include "platform/wx/WxFrameNotices.h"
#include "shell/AppCommands.h"
#include "shell/FrameLayout.h"
#include "shell/FrameSettings.h"
#include "shell/MenuTable.h"
#include "shell/RecentFiles.h"
#include "shell/Texts.h"
#include "shell/wx/GlassPaletteWnd.h"
#include "shell/wx/MenuBuilder.h"
#include "shell/wx/StepWnd.h"
#include "view/GlassPalette.h"
#include "view/wx/KorvalisView.h"

namespace cmd = platform::cmd;

namespace {

// The status bar's fields: the message, then the three lock-key indicators.
constexpr int kStatusFields = 4;
// Entry i belongs to status field i + 1 and to bit i of the key-state mask built in OnIdle.
const char* const kIndicators[] = {"CAP", "NUM", "SCRL"};

// Only the PNGs that exist and load are added, so the bundle may be empty; BuildBars then leaves
// the window's icon alone.
wxIconBundle ProgramIcons() {
  wxIconBundle icons;
  for (const char* name : {"korvalis-16.png", "korvalis-32.png", "korvalis-48.png", "korvalis.png"}) {
    const wxString file = wxString::FromUTF8(g_programFolder + name);
    wxImage image;
    if (wxFileExists(file) && image.LoadFile(file, wxBITMAP_TYPE_PNG)) {
      wxIcon icon;
      icon.CopyFromBitmap(wxBitmap(image));
      icons.AddIcon(icon);
    }
  }
  return icons;
}

}  // namespace

CMainFrame::CMainFrame(const Services& services)
    : wxFrame(nullptr, wxID_ANY, shell::texts::kAppName, wxDefaultPosition, wxSize(1024, 768)), m_services(services) {
  SetName("KorvalisMainFrame");
  m_services.appCommands.SetMainWindow(this);
  BuildPanes();
  BuildBars();
  RegisterFrameCommands();
  m_bridge = std::make_unique<platform::WxCommandBridge>(this, m_services.router);
  Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
}

CMainFrame::~CMainFrame() {
  // Deleted without a close (the application ending with the window still open): the
  // closing work still comes first, while the children exist.
  RunClosingHooks();
  // The parts go after the closing hooks but before the base destructor deletes the child windows,
  // so a part can still reach them.
  m_parts.clear();
  // Every notice sink and router slot is reset to null, so document notices and routed commands
  // arriving later do not reach panes that are about to be deleted.
  platform::WindowNotices& notices = m_services.notices;
  notices.SetStepWindow(nullptr);
  notices.SetView(nullptr);
  notices.SetPalette(nullptr);
  notices.SetFrame(nullptr);
  // Whatever still holds hooks into this window must not call them any more.
  m_services.appCommands.SetMainWindow(nullptr);
  m_services.router.SetTarget(platform::CommandRouter::Slot::Frame, nullptr);
  m_services.router.SetTarget(platform::CommandRouter::Slot::View, nullptr);
}

void CMainFrame::CloseMainWindow() { Close(); }

void CMainFrame::PastePicture() { m_services.appCommands.OnEditPaste(); }

void CMainFrame::EnablePalette(bool enable) {
  if (m_palette) m_palette->Enable(enable);
}

void CMainFrame::BuildPanes() {
  m_stepWnd = new CStepWnd(this, {m_services.doc, m_services.notifier, m_services.profile, m_services.router, *this});
  m_view = new CKorvalisView(this);
  m_view->SetName("PatternView");
  m_palette = new CGlassPaletteWnd(
      this, {m_services.profile, m_services.notifier, m_services.colorPicker, m_services.paletteTextures});
  // The textures are handed to the palette once; clearing the pointer leaves the services without
  // a reference to them.
  m_services.paletteTextures = nullptr;
  // Set as soon as all three panes exist, so any LayoutColumns from here on can size them.
  m_panesReady = true;
  m_view->SetDocument(&m_services.doc);
  m_view->EnablePrinting(m_services.profile, this, &m_services.settings);
  m_view->EnableClipboard(&m_services.clipboard);
  // The callback tells the step window when measure points move; it checks the pointer because the
  // step window is held as a raw pointer.
  m_view->EnableMouseTools(dynamic_cast<view::IGlassPalette*>(m_palette), [this] {
    if (m_stepWnd) m_stepWnd->MeasurePointsMoved();
  });
  m_services.router.SetTarget(platform::CommandRouter::Slot::View, &m_view->Commands());
  m_services.router.SetTarget(platform::CommandRouter::Slot::Frame, &m_commands);
  m_frameNotices = std::make_unique<platform::WxFrameNotices>(this);
  platform::WindowNotices& notices = m_services.notices;
  notices.SetStepWindow(m_stepWnd);
  notices.SetView(&m_view->Notices());
  notices.SetPalette(m_palette);
  notices.SetFrame(m_frameNotices.get());
}

void CMainFrame::BuildBars() {
  SetMenuBar(shell::BuildMenuBar());
  SetAcceleratorTable(shell::BuildAccelerators());
  wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY, "Toolbar");
  shell::BuildToolBar(*toolbar, g_programFolder);
  CreateStatusBar(kStatusFields);
  // A width of -1 lets the message field take all remaining space; the three lock indicators are
  // 40 pixels each.
  const int widths[kStatusFields] = {-1, 40, 40, 40};
  GetStatusBar()->SetStatusWidths(kStatusFields, widths);
  const wxIconBundle icons = ProgramIcons();
  if (!icons.IsEmpty()) SetIcons(icons);
  // m_recentShown starts at ~0u, so this first call fills the recent-file entries unless the
  // list's version happens to equal that value.
  SyncRecentFiles();
}

void CMainFrame::RegisterFrameCommands() {
  m_commands.OnCommand(cmd::kNextPane, [this] { MoveFocus(1); });
  m_commands.OnCommand(cmd::kPrevPane, [this] { MoveFocus(-1); });
}

void CMainFrame::MoveFocus(int step) {
  wxWindow* panes[] = {m_stepWnd, m_view, m_palette};
  // Defaults to the view when the focus is in none of the panes.
  int at = 1;
  for (int i = 0; i < 3; ++i)
    if (wxWindow* focus = FindFocus(); focus && (focus == panes[i] || panes[i]->IsDescendant(focus))) at = i;
  for (int tries = 1; tries <= 3; ++tries) {
    // The double modulo keeps the index in 0..2 for negative steps: at = 0, step = -1 gives ((-1)
    // % 3 + 3) % 3 = 2, the palette. The third try wraps back to the current pane; if none is
    // shown and enabled, the focus stays where it was.
    wxWindow* next = panes[((at + step * tries) % 3 + 3) % 3];
    if (next->IsShown() && next->IsEnabled()) {
      next->SetFocus();
      return;
    }
  }
}

void CMainFrame::LayoutColumns() {
  if (!m_panesReady) return;
  const wxSize client = GetClientSize();
  const shell::ColumnLayout c = shell::LayoutColumns(client.GetWidth(), m_stepWnd->GetIdealWidth());
  // The height is clamped to at least 1 so a minimised or collapsed client area never gives a pane
  // a zero or negative size.
  const int h = std::max(1, client.GetHeight());
  m_stepWnd->SetSize(0, 0, c.stepWidth, h);
  if (m_paletteShown) {
    m_view->SetSize(c.viewX, 0, c.viewWidth, h);
    m_palette->SetSize(c.paletteX, 0, c.paletteWidth, h);
  } else {
    // During a print preview the view takes the palette's column too.
    m_view->SetSize(c.viewX, 0, std::max(1, client.GetWidth() - c.viewX), h);
  }
}

void CMainFrame::ShowPalettePane(bool show) {
  // The flag is set before the layout so LayoutColumns takes the matching branch.
  m_paletteShown = show;
  m_palette->Show(show);
  LayoutColumns();
}

void CMainFrame::SyncRecentFiles() {
  const shell::RecentFiles& recent = m_services.recentFiles;
  wxMenuBar* bar = GetMenuBar();
  if (!bar) return;
  // The menu is rebuilt only when the list's version changes; OnIdle calls this on every idle
  // event.
  if (recent.Version() == m_recentShown) return;
  m_recentShown = recent.Version();
  wxMenu* fileMenu = nullptr;
  wxMenuItem* first = bar->FindItem(cmd::ToWxId(cmd::kFileMru1), &fileMenu);
  // m_recentShown has already been updated, so a menu without the placeholder is not searched
  // again until the version changes.
  if (!first || !fileMenu) return;
  // The entries stand where the placeholder stands; with none, the placeholder stays,
  // greyed by its update handler.
  const int at = fileMenu->GetMenuItems().IndexOf(first);
  // Entries from the previous build (ids kFileMru1 + 1 upward) are removed; the first item is kept
  // and only relabelled.
  for (int i = 1; i < shell::kRecentFileCount; ++i)
    if (fileMenu->FindChildItem(cmd::ToWxId(cmd::kFileMru1 + i))) fileMenu->Destroy(cmd::ToWxId(cmd::kFileMru1 + i));
  const auto& entries = recent.Entries();
  if (entries.empty()) {
    first->SetItemLabel("Recent File");
    return;
  }
  // Full paths: the program has no current folder of its own to shorten them against.
  first->SetItemLabel(wxString::FromUTF8(recent.MenuText(0, {})));
  // Entry i goes directly after the first. With the placeholder at index 5 and three entries,
  // kFileMru1 stays at 5, and kFileMru1 + 1 and + 2 are inserted at 6 and 7.
  for (int i = 1; i < static_cast<int>(entries.size()); ++i)
    fileMenu->Insert(static_cast<std::size_t>(at + i), cmd::ToWxId(cmd::kFileMru1 + i),
                     wxString::FromUTF8(recent.MenuText(i, {})),
                     wxString::FromUTF8(std::string(shell::StatusTextOf(cmd::kFileMru1 + i))));
}

void CMainFrame::OnSize(wxSizeEvent& event) {
  // Skip lets the default size handling run as well.
  event.Skip();
  LayoutColumns();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  SyncRecentFiles();
  const wxKeyCode keys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
  int state = 0;
  for (int i = 0; i < 3; ++i)
    if (wxGetKeyState(keys[i])) state |= 1 << i;
  if (state != m_keyStates && GetStatusBar()) {
    m_keyStates = state;
    for (int i = 0; i < 3; ++i) GetStatusBar()->SetStatusText((state >> i) & 1 ? kIndicators[i] : "", i + 1);
  }
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // A second close event that arrives while the window is waiting for Destroy is ignored.
  if (m_closing) return;
  // A print job makes its pages from this window's document: closing is offered once the
  // job ended or was cancelled.
  if (event.CanVeto() && platform::PrintJobRunning()) {
    event.Veto();
    return;
  }
  if (event.CanVeto() && !m_services.doc.CanCloseFrame()) {
    event.Veto();
    return;
  }
  m_closing = true;
  RunClosingHooks();
  m_bridge.reset();
  // A top-level window is deleted later by wx, and that runs the destructor; RunClosingHooks finds
  // the list already empty there.
  Destroy();
}

void CMainFrame::RunClosingHooks() {
  // Before any child window goes: the scanner session and anything else holding on to them.
  std::vector<std::function<void()>> hooks;
  // Swapping empties the member first, so the hooks run only once even though both OnClose and the
  // destructor call this. A hook added during the loop goes into the new list and does not disturb
  // the loop.
  hooks.swap(m_closingHooks);
  for (auto& hook : hooks) hook();
}
