// The ports that open the commands' dialogs, and what the records of the
// block definition and multi-line text dialogs do between their openings.

#include "cad/commands/CommandDialogs.h"

#include <algorithm>

CommandDialogs& GetCommandDialogs()
{
    static CommandDialogs dialogs;
    return dialogs;
}

void BlockDefinitionJob::ResetForNewBlock(const std::string& drawingUnitName, const std::string& drawingUnitSymbol,
                                          double drawingUnitFactor)
{
    unitName = drawingUnitName;
    unitSymbol = drawingUnitSymbol;
    unitFactor = drawingUnitFactor;
    name.clear();
    description.clear();
    nameTyped = true;
    changed = false;
    objectsSelected = false;
}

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
