// The records of the view's dialogs, the ports that open them, and the
// command objects that dialogs start.

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/ViewDialogRecords.h"
#include "core/model/drawing/CCadDrawing.h"

#include <algorithm>

CommandDialogs& GetCommandDialogs()
{
    static CommandDialogs dialogs;
    return dialogs;
}

BlockInsertion::BlockInsertion() = default;
BlockInsertion::~BlockInsertion() = default;

void BlockInsertion::Release()
{
    block = nullptr;
    library.reset();
    libraryFile.clear();
}

XrefInsertion::XrefInsertion() = default;
XrefInsertion::~XrefInsertion() = default;

int MultilineTextJob::NonEmptyRows() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return !r.empty(); }));
}

void MultilineTextJob::PrepareForPlacement(double styleHeight)
{
    // Align, Fit and Expand take their baseline from two points.
    const bool baseline = alignment == 0 || alignment == 1 || alignment == 6;
    insertionKind = baseline ? (forceHorizontal ? 3 : 4) : (forceHorizontal ? 1 : 2);
    currentRow.clear();
    angle = angleDefault = 0.0;
    std::size_t longest = 0;
    for (const std::string& r : rows)
        longest = std::max(longest, r.size());
    length = lengthDefault = static_cast<double>(longest) * styleHeight;
}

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
