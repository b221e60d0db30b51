/*
 * Binds the tip command to a lambda that captures this, so a TipCommands object must outlive the
 * command table's use of the handler.
 */
#include "shell/TipCommands.h"

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"

namespace shell {

void TipCommands::Register(platform::CommandTarget& app) {
  app.OnCommand(platform::cmd::kTipOfTheDay, [this] { OnTipOfTheDay(); });
}

void TipCommands::OnTipOfTheDay() { m_actions.ShowTipOfTheDay(); }

}  // namespace shell
