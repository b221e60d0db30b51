#include "shell/TipCommands.h"

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "shell/AppContext.h"

namespace shell {

void TipCommands::Register(platform::CommandTarget& app) {
  app.OnCommand(platform::cmd::kTipOfTheDay, [this] { OnTipOfTheDay(); });
}

void TipCommands::OnTipOfTheDay() {
  if (!m_ctx.profile || !m_ctx.notifier) return;
  m_actions.ShowTipOfTheDay();
}

}  // namespace shell
