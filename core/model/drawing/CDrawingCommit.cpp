#include "core/model/drawing/CDrawingCommit.h"

#include "core/model/drawing/CCadDrawing.h"

CDrawingCommit::CDrawingCommit(CCadDrawing& drawing) : m_drawing(drawing)
{
    if (!m_drawing.curves)
        m_drawing.curves = std::make_unique<CQVKCurves>();
    m_startNextId = m_drawing.curves->nextId;
    // The step being recorded starts here, so that what it created is what
    // this commit adds.
    if (!m_drawing.GetCurrentStep())
        m_drawing.ResetUndoStep();
}

CDrawingCommit::~CDrawingCommit()
{
    if (!m_open)
        return;
    try {
        Revert();
    } catch (...) {
        // A destructor lets nothing through; the step is dropped below.
    }
    m_open = false;
}

std::optional<int32_t> CDrawingCommit::Add(const CCurve& entity, int layerCode)
{
    if (!m_open)
        return std::nullopt;
    CCadDrawing::ReadScope gate(m_drawing);
    const int index = m_drawing.curves->InsertCurveCopy(&entity, nullptr, layerCode);
    const CCurve* added = index >= 0 ? m_drawing.curves->GetAt(index) : nullptr;
    if (!added)
        return std::nullopt;
    ++m_changes;
    return added->id;
}

bool CDrawingCommit::Remove(int32_t id)
{
    if (!m_open)
        return false;
    const CCurve* c = m_drawing.curves->FindCurveById(id);
    // An entity is modified or removed, not both: its redo would bring back
    // the modified record over the erasure.
    if (!c || c->IsErased() || m_recorded.count(id) > 0)
        return false;
    // Removals and modifications share one step: its erase number must not
    // change once an entity carries it.
    CUndoStep* step = m_erasing ? m_drawing.GetCurrentStep() : m_drawing.SetUndoAction(UndoAction::EraseModify);
    m_erasing = true;
    CCadDrawing::ReadScope gate(m_drawing);
    m_drawing.curves->EraseById(id, step->eraseStep, &step->reErasedIds);
    ++m_changes;
    return true;
}

CCurve* CDrawingCommit::Modify(int32_t id)
{
    if (!m_open)
        return nullptr;
    CCurve* c = m_drawing.curves->FindCurveById(id);
    if (!c || c->IsErased())
        return nullptr;
    if (id > m_startNextId)
        return c;  // added by this commit: undo takes it away whole
    CUndoStep* step = m_erasing ? m_drawing.GetCurrentStep() : m_drawing.SetUndoAction(UndoAction::EraseModify);
    m_erasing = true;
    if (m_recorded.insert(id).second)
        step->RecordCurve(c, 1);
    ++m_changes;
    return c;
}

bool CDrawingCommit::Drop(int32_t id)
{
    if (!m_open || id <= m_startNextId)
        return false;
    const int index = m_drawing.curves->IndexOfId(id);
    if (index < 0)
        return false;
    CCadDrawing::ReadScope gate(m_drawing);
    m_drawing.curves->RemoveCurveAt(index);
    return true;
}

bool CDrawingCommit::Push(const std::string& caption)
{
    if (!m_open)
        return false;
    m_open = false;
    m_drawing.PushUndo();
    m_drawing.GetUndoHistory().SetCaption(caption);
    return true;
}

void CDrawingCommit::Keep()
{
    m_open = false;
}

void CDrawingCommit::Revert()
{
    if (!m_open)
        return;
    m_open = false;
    CQVKCurves& curves = *m_drawing.curves;
    CUndoStep* step = m_drawing.GetCurrentStep();
    {
        CCadDrawing::ReadScope gate(m_drawing);
        // A removal a fault broke off must not keep the collection waiting.
        curves.busy = 0;
        if (step && step->action != UndoAction::None && step->action != UndoAction::Created) {
            step->Close(curves);
            step->Undo(curves, false);
        }
        // What was added goes, whatever kind of step recorded it, and the
        // ids it took are handed out again.
        for (int i = curves.GetSize() - 1; i >= 0; --i)
            if (curves.GetAt(i)->id > m_startNextId)
                curves.RemoveCurveAt(i);
        curves.nextId = m_startNextId;
    }
    m_drawing.ResetUndoStep();
}
