// The command objects that dialogs start.

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"

// Makes a new command the running one, parking the object it replaces in m_retired instead of
// destroying it here.
void CadViewCore::RunCommandObject(std::unique_ptr<CadCommand> command, int32_t commandId)
{
    m_retired = std::move(m_running);
    m_running = RunningObject{std::move(command), commandId};
    m_state.commandId = commandId;
    m_objectInstalled = true;
}
