#include "shell/wx/CommandGroups.h"

#include <wx/app.h>
#include <wx/menu.h>

#include "platform/CommandIds.h"
#include "platform/Sites.h"
#include "platform/wx/PrintSetup.h"
#include "shell/AppContext.h"
#include "shell/FrameSettings.h"
#include "shell/WebCommands.h"
#include "shell/wx/AppServices.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/OpenWebDlg.h"
#include "shell/wx/ScanHookup.h"

namespace shell {

namespace {

// The web commands and the windows Open from Web runs on.
struct WebPart final : FramePart {
  WebPart(CMainFrame& frame, const AppContext& context)
      : services{&context.doc,
                 context.services.notifier.get(),
                 &context.profile,
                 context.services.shell.get(),
                 context.services.http.get(),
                 &context.folders},
        actions(&frame),
        commands(services, actions) {}
  WebCommands::Services services;
  WxWebActions actions;
  WebCommands commands;
};

// Open from Web's status prompt names the pattern site as the profile has it.
void NamePatternSiteInPrompt(CMainFrame& frame, platform::IProfile& profile) {
  wxMenuBar* bar = frame.GetMenuBar();
  if (!bar) return;
  const std::string prompt = OpenFromWebPrompt(platform::ReadSites(profile));
  bar->SetHelpString(platform::cmd::ToWxId(platform::cmd::kOpenFromWeb), wxString::FromUTF8(prompt));
}

}  // namespace

AppCommandGroups::AppCommandGroups(const AppContext& context)
    : m_app({context.doc, *context.services.notifier, *context.services.fileDialogs, *context.services.shell,
             context.profile, *context.services.clipboard, context.folders, context.recentFiles}),
      m_tipActions(context.profile, *context.services.notifier),
      m_tips(m_tipActions) {}
AppCommandGroups::~AppCommandGroups() = default;

void JoinCommandGroups(AppCommandGroups& appGroups, CMainFrame& frame, const AppContext& context) {
  platform::CommandTarget& app = context.appCommands;
  appGroups.m_app.Register(app);
  appGroups.m_tips.Register(app);
  // Print Setup changes only the application's printer settings, so it answers from the
  // application's table, with or without a main window; its dialog sits on the main window
  // while there is one.
  app.OnCommand(platform::cmd::kFilePrintSetup, [] {
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    platform::RunPageSetup(owner && owner->IsShown() ? owner : nullptr);
  });

  platform::CommandTarget& window = frame.Commands();
  context.settings.Register(window);
  auto web = std::make_unique<WebPart>(frame, context);
  web->commands.Register(window);
  frame.KeepPart(std::move(web));
  NamePatternSiteInPrompt(frame, context.profile);
  const ScanCommands::Services scanServices{&context.doc, context.services.notifier.get(),
                                            context.services.runner.get(), &context.folders, &context.settings};
  auto scan = std::make_unique<ScanHookup>(frame, scanServices, context.profile);
  scan->Commands().Register(window);
  frame.KeepPart(std::move(scan));
}

}  // namespace shell
