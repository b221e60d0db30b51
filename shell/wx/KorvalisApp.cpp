#include "shell/wx/KorvalisApp.h"

#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/window.h>

#include <new>

#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "document/MailCopies.h"
#include "imaging/kit/kit_error.h"
#include "platform/CommandIds.h"
#include "platform/LinuxShell.h"
#include "platform/wx/AccessibleWindows.h"
#include "platform/wx/FirstShow.h"
#include "platform/wx/WxCommandBridge.h"
#include "platform/wx/WxProfile.h"
#include "shell/AppCommands.h"
#include "shell/FrameSettings.h"
#include "shell/MenuTable.h"
#include "shell/PaletteTextures.h"
#include "shell/RecentFiles.h"
#include "shell/StartUp.h"
#include "shell/Texts.h"
#include "shell/wx/CommandGroups.h"
#include "shell/wx/MainFrame.h"
#include "view/wx/KorvalisView.h"

CKorvalisApp::CKorvalisApp() = default;
CKorvalisApp::~CKorvalisApp() = default;

shell::AppServices CKorvalisApp::MakeServices() { return shell::MakeDesktopServices(); }

std::vector<std::string> CKorvalisApp::Arguments() const {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i].utf8_str());
  return args;
}

CMainFrame* CKorvalisApp::GetMainFrame() const { return m_frame; }

shell::AppCommands& CKorvalisApp::Commands() { return m_commandGroups->App(); }

bool CKorvalisApp::OnInit() {
  // GTK has started: the programs this one starts get the environment it was given.
  shell::EndOpenGlSkip();
  shell::IgnoreFileSizeLimitSignal();
  // The print system offers the desktop's paper (GTK reads it from the paper category).
  shell::TakePaperFromEnvironment();
  // The command line's file, else a new pattern, whose welcome page is drawn meanwhile.
  const std::string file = shell::CommandLineFile(Arguments());
  auto welcome = file.empty() ? DrawWelcomePageAside() : std::future<std::unique_ptr<WelcomePage>>{};
  // wx's own command-line parser is not run: it would refuse the arguments of test programs.
  SetAppName(shell::texts::kAppName);
  SetVendorName(platform::kProfileVendor);
  // Panels and controls made after the window is first read reach screen readers too.
  platform::AnnounceWindowChanges();
  // Clipboard pictures on GTK travel as PNG.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);

  // Folders: the program folder holds textures, help, tips and the scan helpers.
  m_folders = std::make_unique<platform::AppFolders>(platform::FolderEnvironment::FromProcess());
  g_programFolder = m_folders->ProgramFolder();
  g_firstSave = true;
  g_fileDialogFolder.clear();
  shell::PreparePatternsFolder(m_folders->PatternsFolder(), g_programFolder);
  // Copies handed to the mail program in earlier runs, once it has long read them.
  PruneMailCopiesAtStart();

  m_profile = std::make_unique<platform::WxProfile>(platform::WxProfile::DefaultUserFile(*m_folders),
                                                    platform::WxProfile::DefaultMachineFile());
  // The palette's texture files are read and tinted while the main window is being made.
  m_paletteTextures = std::make_unique<shell::PaletteTextures>(m_profile.get());
  m_recent = std::make_unique<shell::RecentFiles>(*m_profile, shell::kRecentFileCount);
  m_settings = std::make_unique<shell::FrameSettings>(*m_profile);

  m_services = MakeServices();
  if (!m_services.shell && m_services.runner)
    m_services.shell = std::make_unique<platform::LinuxShell>(*m_services.runner);

  m_doc = std::make_unique<CKorvalisDoc>();
  m_doc->TakeWelcomePageFrom(std::move(welcome));
  m_context.reset(new shell::AppContext{*m_doc, m_router, m_appTarget, m_notices, m_services, *m_profile, *m_folders,
                                        *m_recent, *m_settings});
  m_doc->SetServices(shell::DocServicesOf(*m_context));

  m_router.SetTarget(platform::CommandRouter::Slot::Document, &m_doc->Commands());
  m_router.SetTarget(platform::CommandRouter::Slot::App, &m_appTarget);
  m_commandGroups = std::make_unique<shell::AppCommandGroups>(*m_context);

  const shell::AppContext& parts = *m_context;
  m_frame = new CMainFrame({parts.doc, parts.router, parts.notices, *parts.services.notifier, parts.profile,
                            *parts.services.clipboard, parts.settings, parts.recentFiles, m_colorPicker, Commands(),
                            m_paletteTextures.get()});
  m_paletteTextures.reset();
  SetTopWindow(m_frame);
  shell::JoinCommandGroups(*m_commandGroups, *m_frame, *m_context);
  if (auto* bridge = m_frame->Bridge()) bridge->SetFailureHandler([this](std::exception_ptr e) { ReportFailure(e); });

  // Either way the first step panel shows.
  if (file.empty()) {
    Commands().OnFileNew();
  } else if (!Commands().OpenFromCommandLine(file)) {
    // A pattern named on the command line that cannot be opened ends the program once the
    // document has said why, before the main window ever shows: the person asked for that
    // file, not for a new pattern. wx deletes the unshown window and ends with a failure
    // status.
    return false;
  }
  platform::SizeBeforeFirstShow(*m_frame);
  m_frame->Maximize(true);
  m_frame->Show(true);
  m_frame->LayoutColumns();
  m_frame->GetPatternView()->OnInitialUpdate();
  return true;
}

int CKorvalisApp::OnExit() {
  m_frame = nullptr;
  // A pattern copied for another program stays on the clipboard after Korvalis ends
  // (where the desktop keeps clipboards).
  if (wxTheClipboard->IsOpened() || wxTheClipboard->Open()) {
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
  }
  kit::ShutdownKit();
  return wxApp::OnExit();
}

void CKorvalisApp::ReportFailure(std::exception_ptr failure) {
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    text = shell::texts::kOutOfMemory;
  } catch (const std::exception& e) {
    text = std::string(shell::texts::kCommandFailed) + e.what();
  } catch (...) {
    text = std::string(shell::texts::kCommandFailed) + "an unknown error.";
  }
  if (m_services.notifier) {
    m_services.notifier->Show(
        platform::MessageBox{text, platform::Buttons::Ok, platform::Icon::Error, {}, platform::Owner::MainWindow});
  }
  if (m_frame && m_frame->GetPatternView()) m_frame->GetPatternView()->Refresh();
}

bool CKorvalisApp::OnExceptionInMainLoop() {
  ReportFailure(std::current_exception());
  return true;
}
