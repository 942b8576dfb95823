#pragma once
// Undo histories of the tools that edit geometry outside a drawing. Each keeps
// whole snapshots: a record is stored once when it is pushed, and undo and redo
// only restore. The tools create them with a depth of 50.

#include "core/geometry/CPointList.h"
#include "core/geometry/UndoLists.h"

#include <cstdint>
#include <memory>
#include <utility>

// A pair of point lists; only kind 1 stores anything, other kinds are markers.
class CPointListUndoRecord {
public:
    explicit CPointListUndoRecord(int32_t kind) : m_kind(kind) {}
    virtual ~CPointListUndoRecord() = default;

    int32_t m_kind;
    std::unique_ptr<CPointList> m_listA;
    std::unique_ptr<CPointList> m_listB;
};

// Pairs of point lists of the tapered part dialog.
class CUndoHistory {
public:
    explicit CUndoHistory(int32_t depth = 50) : m_lists(depth) {}
    virtual ~CUndoHistory() { UndoClear(); }

    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    void SetDepth(int32_t depth) { m_lists.SetDepth(depth); }
    int32_t GetDepth() const { return m_lists.GetDepth(); }
    void UndoClear() { m_lists.Clear(); }
    bool UndoCanUndo() const { return m_lists.CanUndo(); }
    bool UndoCanRedo() const { return m_lists.CanRedo(); }
    std::size_t UndoCount() const { return m_lists.UndoCount(); }
    std::size_t RedoCount() const { return m_lists.RedoCount(); }

    // Kind 1 with list a keeps copies of the lists that are given.
    void Push(int32_t kind, const CPointList* a, const CPointList* b);
    // False when there is nothing to undo; otherwise the previous state goes into
    // a and b (when both targets are given and the record holds both lists).
    bool Undo(CPointList* a, CPointList* b);
    bool Redo(CPointList* a, CPointList* b);

private:
    static void Restore(const CPointListUndoRecord& record, CPointList* a, CPointList* b);

    UndoLists<CPointListUndoRecord> m_lists;
};

// A snapshot record of the histories below.
template <class Snapshot>
class CSnapshotUndoRecord {
public:
    CSnapshotUndoRecord(int32_t kind, int32_t count) : m_kind(kind), m_count(count) {}
    virtual ~CSnapshotUndoRecord() = default;

    int32_t m_kind;
    int32_t m_count;                       // entities of an array snapshot, copied from the history
    std::unique_ptr<Snapshot> m_snapshot;  // null: the record stores nothing
};

// The history of curve collections and of part models: one design over the
// snapshot. Traits gives the types and the three operations:
//   using Object = ...;   the caller's object
//   using Snapshot = ...; what a record keeps
//   static bool Accepts(int32_t kind, const Object&);       false: Push adds nothing
//   static std::unique_ptr<Snapshot> Store(int32_t kind, int32_t count, const Object&);
//   static void Restore(int32_t kind, int32_t count, const Snapshot&, Object&);
template <class Traits>
class CSnapshotUndoHistory {
public:
    using Object = typename Traits::Object;
    using Snapshot = typename Traits::Snapshot;
    using Record = CSnapshotUndoRecord<Snapshot>;

    explicit CSnapshotUndoHistory(int32_t depth = 50) : m_lists(depth) {}
    virtual ~CSnapshotUndoHistory() { Clear(); }

    CSnapshotUndoHistory(const CSnapshotUndoHistory&) = delete;
    CSnapshotUndoHistory& operator=(const CSnapshotUndoHistory&) = delete;

    void SetDepth(int32_t depth) { m_lists.SetDepth(depth); }
    int32_t GetDepth() const { return m_lists.GetDepth(); }
    void Clear() { m_lists.Clear(); }
    bool CanUndo() const { return m_lists.CanUndo(); }
    bool CanRedo() const { return m_lists.CanRedo(); }
    std::size_t UndoCount() const { return m_lists.UndoCount(); }
    std::size_t RedoCount() const { return m_lists.RedoCount(); }
    int32_t GetElementCount() const { return m_count; }

    void Push(int32_t kind, const Object& object)
    {
        if (!Traits::Accepts(kind, object))
            return;
        auto record = std::make_unique<Record>(kind, m_count);
        record->m_snapshot = Traits::Store(kind, m_count, object);
        m_lists.PushRecord(std::move(record));
        m_lists.ClearRedo();
    }

    // The object becomes the base state.
    void Reset(int32_t kind, const Object& object)
    {
        Clear();
        Push(kind, object);
    }
    void Reset(int32_t kind, const Object& object, int32_t count)
    {
        m_count = count;
        Reset(kind, object);
    }

    bool Undo(Object& object) { return Restore(m_lists.StepUndo(), object); }
    bool Redo(Object& object) { return Restore(m_lists.StepRedo(), object); }

private:
    static bool Restore(const Record* record, Object& object)
    {
        if (record == nullptr)
            return false;
        if (record->m_snapshot)
            Traits::Restore(record->m_kind, record->m_count, *record->m_snapshot, object);
        return true;
    }

    int32_t m_count = 0;
    UndoLists<Record> m_lists;
};
