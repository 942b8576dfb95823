#pragma once
// One change of a drawing made as a transaction: entities are added, removed
// and modified through the commit, which records each change in the drawing's
// undo step as it goes; Push then closes them as one undo step with its
// caption, and Revert takes every change back, leaving the drawing as it was
// when the commit began. A commit that is destroyed while still open reverts,
// so a command that fails half-way (an exception, a missing entity) leaves
// nothing behind.
//
//     CDrawingCommit commit(drawing);
//     commit.Add(newEntity, kCurrentLayer);
//     if (CCurve* c = commit.Modify(id)) c->Offset(dx, dy);
//     if (!commit.Remove(otherId)) return;   // the destructor reverts
//     commit.Push("Inserting a new line");
//
// The commit begins on the drawing's step being recorded, which should hold
// nothing yet: Revert takes that whole step back.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/model/collection/CQVKCurves.h"

class CCadDrawing;
class CCurve;

class CDrawingCommit {
public:
    // Layer codes of Add: the drawing's current layer, or the layer the copy names.
    static constexpr int kCurrentLayer = CQVKCurves::kCurrentLayer;
    static constexpr int kKeepLayer = CQVKCurves::kKeepLayer;

    explicit CDrawingCommit(CCadDrawing& drawing);
    ~CDrawingCommit();
    CDrawingCommit(const CDrawingCommit&) = delete;
    CDrawingCommit& operator=(const CDrawingCommit&) = delete;

    // Appends a copy of entity on layerCode (a layer index or one of the codes
    // above): the new entity's id.
    std::optional<int32_t> Add(const CCurve& entity, int layerCode);
    // Erases the live entity id (undo brings it back); false when there is
    // none or this commit modified it.
    bool Remove(int32_t id);
    // The live entity id, its record kept first so that undo and Revert bring
    // it back; the caller changes it. Null when there is none.
    CCurve* Modify(int32_t id);

    // Takes back an entity this commit added, gone for good; false for any other.
    bool Drop(int32_t id);

    // Closes the changes as one undo step with caption; false (nothing done)
    // once the commit is no longer open.
    bool Push(const std::string& caption);
    // Leaves the changes in the step being recorded, without closing it (a
    // script whose commands are folded into one undo step).
    void Keep();
    // Takes every change back: the drawing is as it was when the commit began.
    void Revert();

    bool IsOpen() const { return m_open; }
    // Whether any change was made.
    bool HasChanges() const { return m_changes > 0; }

private:
    CCadDrawing& m_drawing;
    int32_t m_startNextId = 0;
    int m_changes = 0;
    bool m_erasing = false;
    bool m_open = true;
    std::set<int32_t> m_recorded;  // entities whose old record is kept
};
