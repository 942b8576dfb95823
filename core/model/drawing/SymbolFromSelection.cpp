// A new symbol file from the selected entities of a drawing.

#include "core/model/drawing/CCadDrawing.h"

#include "platform/base/StringTable.h"

bool CCadDrawing::CreateSymbolFromSelection(double baseX, double baseY, const std::string& name,
                                            const std::filesystem::path& symbolFolder)
{
    if (!curves)
        return false;
    CSymbol symbol;
    symbol.name = name;
    for (int i = 0; i < curves->GetSize(); ++i) {
        const CCurve* c = curves->GetAt(i);
        if (c->IsErased() || !c->IsSelected())
            continue;
        // A copy takes the symbol's changes (continuous pattern, no fill) and
        // the move to the base point: the drawing's own entity stays as it
        // is, so nothing needs recording in the undo history.
        CCurve copy(c->id);
        copy.Copy(*c);
        copy.MoveCurve(-baseX, -baseY);
        symbol.AddCurve(&copy);
    }
    const std::filesystem::path path = symbolFolder / (name + CSymbol::kFileExtension);
    return symbol.SaveFile(path);
}
