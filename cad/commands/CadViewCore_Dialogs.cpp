// The records a view keeps for its dialogs, made when first asked for, and
// the command objects that dialogs start.

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/ViewDialogRecords.h"

BlockInsertion& CadViewCore::BlockInsertionSettings()
{
    if (!m_dialogRecords)
        m_dialogRecords = std::make_unique<ViewDialogRecords>();
    return m_dialogRecords->block;
}

XrefInsertion& CadViewCore::XrefInsertionSettings()
{
    BlockInsertionSettings();
    return m_dialogRecords->xref;
}

BlockDefinitionJob& CadViewCore::BlockDefinition()
{
    BlockInsertionSettings();
    return m_dialogRecords->definition;
}

MultilineTextJob& CadViewCore::MultilineText()
{
    BlockInsertionSettings();
    return m_dialogRecords->multilineText;
}

GridArrayJob& CadViewCore::GridArray()
{
    BlockInsertionSettings();
    return m_dialogRecords->gridArray;
}

PolarArrayJob& CadViewCore::PolarArray()
{
    BlockInsertionSettings();
    return m_dialogRecords->polarArray;
}

void CadViewCore::RunCommandObject(std::unique_ptr<CadCommand> command, int32_t commandId)
{
    m_retired = std::move(m_running);
    m_running = RunningObject{std::move(command), commandId};
    m_state.commandId = commandId;
    BlockInsertionSettings();
    m_dialogRecords->objectInstalled = true;
}
