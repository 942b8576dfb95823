#pragma once
// The edit a command builds from its points and values before anything in
// the drawing changes: the entities it adds, the ones it removes and the new
// records of the ones it modifies, with the construction lines its rubber
// band shows beside them. The engine draws a staged edit as the preview while
// the cursor moves and commits the same edit as one undo step, so that a
// command writes its construction once (CadCommand::BuildEdit).

#include "core/model/entities/CCurve.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDrawingCommit;

class StagedEdit {
public:
    // A new entity for the command to build; it goes on the current layer
    // with the style of new entities.
    CCurve& Add();
    // A construction line of the preview (a radius, a chord): never committed.
    CCurve& Guide();
    void Remove(int32_t id) { m_removed.push_back(id); }
    // A new copy of the live entity source for the command to change: it
    // keeps the layer and style of source and goes in unselected.
    CCurve& AddCopy(const CCurve& source);
    // A copy of the live entity current for the command to change; the copy
    // replaces the entity's record when the edit is committed.
    CCurve& Modify(const CCurve& current);

    const std::vector<std::unique_ptr<CCurve>>& Added() const { return m_added; }
    const std::vector<std::unique_ptr<CCurve>>& Copies() const { return m_copies; }
    const std::vector<std::unique_ptr<CCurve>>& Guides() const { return m_guides; }
    const std::vector<int32_t>& Removed() const { return m_removed; }
    const std::vector<std::pair<int32_t, std::unique_ptr<CCurve>>>& Modified() const { return m_modified; }

    // Leaves out the new entities and copies that the drawing file could not
    // hold (a coordinate beyond the largest one stored): how many went.
    int DropUnstorable();

    // Whether committing would change the drawing: an added entity or copy
    // with a shape, a removal or a modification.
    bool HasChanges() const;
    // Stages every change in commit; new entities take style's layer,
    // colour and line style. False when an entity the edit names is gone or
    // an added one cannot be stored: the commit is then to be reverted.
    bool StageInto(CDrawingCommit& commit, const CCurve& style) const;

private:
    std::vector<std::unique_ptr<CCurve>> m_added;
    std::vector<std::unique_ptr<CCurve>> m_copies;
    std::vector<std::unique_ptr<CCurve>> m_guides;
    std::vector<int32_t> m_removed;
    std::vector<std::pair<int32_t, std::unique_ptr<CCurve>>> m_modified;
};
