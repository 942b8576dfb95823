/*
 * Edits the printing layouts that a drawing keeps among its curves. Callers name a layout by its
 * curve id, and each operation that takes an id looks it up afresh through LiveLayout, so an id
 * gone stale since the list was filled is turned down without touching the drawing. Deleting,
 * cloning and modifying work inside a read scope, then push an undo step, caption it and report
 * through Changed, in that order.
 */
#include "ui/dialogs/LayoutsManagerLogic.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/StringTable.h"

namespace {

// The layer code that keeps a copied entity's own layer.
constexpr int kKeepLayerCode = -999;

// Null when the drawing has no collection, or when the curve is missing, erased or without print
// sheet data. Clone, Modify and MakeCurrent rely on this: a non-null result lets them dereference
// GetCurves() and GetPrintSheetData() without testing again.
CCurve* LiveLayout(CCadDrawing& drawing, int32_t id)
{
    CQVKCurves* curves = drawing.GetCurves();
    CCurve* c = curves ? curves->FindCurveById(id) : nullptr;
    return c && !c->IsErased() && GetPrintSheetData(*c) ? c : nullptr;
}

std::string FormatColumn(const CPrintSheetData& d)
{
    // Raster output takes precedence over the device name. With paper "A4" and device "Plotter"
    // the column reads "A4 su Plotter"; with an empty paper it reads "Custom. on Plotter".
    const std::string printer = d.rasterOutput != 0 ? std::string("Raster file") : DeviceModeName(d.deviceMode);
    if (d.paperFormat.empty())
        return FormatText("Custom. on %s", {MessageArg{printer}});
    return FormatText("%s su %s", {MessageArg{d.paperFormat}, MessageArg{printer}});
}

}  // namespace

std::vector<LayoutRow> CLayoutsManagerLogic::Rows()
{
    std::vector<LayoutRow> rows;
    CQVKCurves* curves = m_drawing.GetCurves();
    if (!curves)
        return rows;
    // A changed collection size tells that settling the active layout added an entity; only then
    // is the drawing reported as modified, so listing existing layouts does not mark it.
    const int before = curves->GetSize();
    SetActivePrintSheet(*curves, GetActivePrintSheet(*curves, &m_drawing));
    if (curves->GetSize() != before)
        Changed();
    for (int i = 0; i < curves->GetSize(); ++i) {
        const CCurve* c = curves->GetAt(i);
        const CPrintSheetData* d = c && !c->IsErased() ? GetPrintSheetData(*c) : nullptr;
        if (!d)
            continue;
        rows.push_back(LayoutRow{c->id, d->name, d->automatic != 0 ? "All" : "Selection", FormatColumn(*d),
                                 d->description, d->active != 0});
    }
    return rows;
}

bool CLayoutsManagerLogic::CanDelete(int32_t id) const
{
    CCurve* c = LiveLayout(m_drawing, id);
    return c && !IsActivePrintSheet(*c) && !IsDefaultPrintSheet(*c);
}

void CLayoutsManagerLogic::MakeCurrent(int32_t id)
{
    if (!LiveLayout(m_drawing, id))
        return;
    SetActivePrintSheet(*m_drawing.GetCurves(), id);
    Changed();
}

bool CLayoutsManagerLogic::Delete(int32_t id)
{
    if (!CanDelete(id))
        return false;
    {
        CCadDrawing::ReadScope gate(m_drawing);
        m_drawing.DeleteCurveById(id);
    }
    m_drawing.PushUndo();
    m_drawing.GetUndoHistory().SetCaption("Removing printing layout");
    Changed();
    return true;
}

int32_t CLayoutsManagerLogic::Clone(int32_t id)
{
    CCurve* source = LiveLayout(m_drawing, id);
    if (!source)
        return 0;
    CQVKCurves& curves = *m_drawing.GetCurves();
    CCurve* clone = nullptr;
    {
        CCadDrawing::ReadScope gate(m_drawing);
        clone = curves.GetAt(curves.InsertCurveCopy(source, nullptr, kKeepLayerCode));
        if (!clone)
            return 0;
        CPrintSheetData& d = *GetPrintSheetData(*clone);
        // The clone's name is not counted among the names it must differ from.
        const std::string wanted = d.name;
        d.name.clear();
        d.name = MakeUniquePrintSheetName(curves, wanted);
        // The flags come over with the copied record, so cloning the current or default layout
        // would otherwise leave two layouts marked as such.
        d.active = 0;
        d.defaultLayout = 0;
        clone->layer = -1;
        UpdatePrintSheet(*clone, &curves, nullptr);
    }
    m_drawing.PushUndo();
    m_drawing.GetUndoHistory().SetCaption("Inserting new printing layout");
    Changed();
    return clone->id;
}

bool CLayoutsManagerLogic::Modify(int32_t id, const std::function<bool(CPrintSheetData&)>& edit)
{
    CCurve* sheet = LiveLayout(m_drawing, id);
    if (!sheet || !edit)
        return false;
    CCadDrawing::ReadScope gate(m_drawing);
    // The old state has to be recorded before edit runs, because edit writes straight into the
    // live record.
    m_drawing.SetUndoAction(UndoAction::Modify)->RecordCurve(sheet, 0);
    if (!edit(*GetPrintSheetData(*sheet))) {
        // A cancelled edit drops the recorded step instead of pushing it, and onModified is not
        // called.
        m_drawing.ResetUndoStep();
        return false;
    }
    UpdatePrintSheet(*sheet, m_drawing.GetCurves(), nullptr);
    m_drawing.PushUndo();
    m_drawing.GetUndoHistory().SetCaption("Modifying printing layout");
    Changed();
    return true;
}

void CLayoutsManagerLogic::Changed()
{
    m_drawing.SetModified();
    if (onModified)
        onModified();
}
