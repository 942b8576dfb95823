#pragma once
// The two record stacks that every undo history of the tools shares: the undo
// stack, whose head is the current state and whose bottom record is the base
// state, and the redo stack. Records are owned; the undo stack keeps at most
// depth + 1 of them, dropping the oldest.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

template <class Record>
class UndoLists {
public:
    explicit UndoLists(int32_t depth) { SetDepth(depth); }

    // A smaller depth drops all history first; a larger one keeps it.
    void SetDepth(int32_t depth)
    {
        if (depth < m_depth)
            Clear();
        m_depth = depth;
    }
    int32_t GetDepth() const { return m_depth; }

    void Clear()
    {
        m_redo.clear();
        m_undo.clear();
    }
    void ClearRedo() { m_redo.clear(); }

    bool CanUndo() const { return m_undo.size() > 1; }
    bool CanRedo() const { return !m_redo.empty(); }
    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t RedoCount() const { return m_redo.size(); }

    // Trims before inserting, so the stack settles at depth + 1 records.
    void PushRecord(std::unique_ptr<Record> record)
    {
        if (!m_undo.empty() && static_cast<int64_t>(m_undo.size()) > m_depth)
            m_undo.pop_back();
        m_undo.push_front(std::move(record));
    }

    // Moves the current state to the redo stack; the record to restore, or null
    // when there is nothing to undo.
    Record* StepUndo()
    {
        if (!CanUndo())
            return nullptr;
        m_redo.push_front(std::move(m_undo.front()));
        m_undo.pop_front();
        return m_undo.front().get();
    }

    // Moves the newest undone record back on the undo stack; the record to
    // restore, or null when there is nothing to redo.
    Record* StepRedo()
    {
        if (!CanRedo())
            return nullptr;
        std::unique_ptr<Record> record = std::move(m_redo.front());
        m_redo.pop_front();
        Record* restored = record.get();
        PushRecord(std::move(record));
        return restored;
    }

private:
    int32_t m_depth = 0;
    std::deque<std::unique_ptr<Record>> m_undo;  // newest first
    std::deque<std::unique_ptr<Record>> m_redo;  // newest first
};
