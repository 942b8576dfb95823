/*
 * Undo and redo step through stored copies of two point lists and write them back, leaving the
 * record itself unchanged so it can be restored again.
 */
#include "core/geometry/CUndoHistory.h"

void CUndoHistory::Push(int32_t kind, const CPointList* a, const CPointList* b)
{
    auto record = std::make_unique<CPointListUndoRecord>(kind);
    if (kind == 1 && a != nullptr) {
        record->m_listA = std::make_unique<CPointList>(*a);
        if (b != nullptr)
            record->m_listB = std::make_unique<CPointList>(*b);
    }
    m_lists.PushRecord(std::move(record));
    // The pushed state starts a new branch, so states undone before it must no longer be redone.
    m_lists.ClearRedo();
}

void CUndoHistory::Restore(const CPointListUndoRecord& record, CPointList* a, CPointList* b)
{
    // Both lists go back or neither does; a record pushed without b therefore restores nothing.
    if (record.m_kind != 1 || a == nullptr || b == nullptr || !record.m_listA || !record.m_listB)
        return;
    a->CopyFrom(*record.m_listA);
    b->CopyFrom(*record.m_listB);
}

bool CUndoHistory::Undo(CPointList* a, CPointList* b)
{
    const CPointListUndoRecord* record = m_lists.StepUndo();
    if (record == nullptr)
        return false;
    Restore(*record, a, b);
    // True means the history moved, even if the record was a marker and the lists kept their
    // contents.
    return true;
}

bool CUndoHistory::Redo(CPointList* a, CPointList* b)
{
    const CPointListUndoRecord* record = m_lists.StepRedo();
    if (record == nullptr)
        return false;
    Restore(*record, a, b);
    return true;
}
