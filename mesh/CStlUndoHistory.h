#pragma once
// The undo history of the placing tools: the transforms a solid has had,
// newest first. The head of the undo list is the current state, so the list
// holds at most depth + 1 states; the oldest is dropped past that and the
// truncated flag says so. A new state empties the redo list. Each state
// recorded over an earlier one leaves a line in the error log.

#include "core/geometry/3d/CTransform3D.h"
#include "platform/base/CaughtException.h"

#include <cstdint>
#include <deque>

class CStlUndoHistory {
public:
    static constexpr const char* kLogLine = "COMPRIMI_UNDO_STL";

    explicit CStlUndoHistory(int32_t depth) { SetDepth(depth); }
    virtual ~CStlUndoHistory() = default;

    int32_t Depth() const { return m_depth; }
    bool Truncated() const { return m_truncated; }
    // A smaller depth than now empties both lists.
    void SetDepth(int32_t depth)
    {
        m_truncated = false;
        if (depth < m_depth)
            Clear();
        m_depth = depth;
    }
    void Clear()
    {
        m_redo.clear();
        m_undo.clear();
        m_truncated = false;
    }

    // Records a new current state: the transform's numbers, or the identity for null.
    void PushTransform(const CTransform3D* transform)
    {
        if (m_undo.size() > 1 && m_depth > 1)
            AddLogLine(kLogLine);
        PutOnUndo(transform != nullptr ? *transform : CTransform3D());
        m_redo.clear();
    }
    bool CanUndo() const { return m_undo.size() > 1; }
    bool CanRedo() const { return !m_redo.empty(); }
    // Steps back: target takes the previous state. Nothing without one.
    void Undo(CTransform3D& target)
    {
        if (!CanUndo())
            return;
        m_redo.push_front(m_undo.front());
        m_undo.pop_front();
        target = m_undo.front();
    }
    // Steps forward again: target takes the state undone last. Nothing without one.
    void Redo(CTransform3D& target)
    {
        if (!CanRedo())
            return;
        const CTransform3D state = m_redo.front();
        m_redo.pop_front();
        PutOnUndo(state);
        target = state;
    }

    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t RedoCount() const { return m_redo.size(); }

private:
    void PutOnUndo(const CTransform3D& state)
    {
        if (static_cast<std::size_t>(m_depth < 0 ? 0 : m_depth) < m_undo.size()) {
            m_undo.pop_back();
            m_truncated = true;
        }
        m_undo.push_front(state);
    }

    int32_t m_depth = 0;
    bool m_truncated = false;
    std::deque<CTransform3D> m_undo;  // newest first; the head is the current state
    std::deque<CTransform3D> m_redo;  // newest first
};
