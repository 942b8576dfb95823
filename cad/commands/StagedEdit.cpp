/*
 * Collects new, copied, changed and removed entities in separate lists and writes them to a commit
 * on request. Each entity has its own heap allocation, so a reference handed to a command stays
 * valid while the lists grow, until DropUnstorable erases that entity. Entities without a path may
 * stay in the lists, as HasChanges and StageInto pass over them.
 */
#include "cad/commands/StagedEdit.h"

#include "core/model/drawing/CDrawingCommit.h"

CCurve& StagedEdit::Add()
{
    return *m_added.emplace_back(std::make_unique<CCurve>());
}

CCurve& StagedEdit::AddCopy(const CCurve& source)
{
    CCurve& copy = *m_copies.emplace_back(std::make_unique<CCurve>());
    copy.Copy(source);
    copy.SetSelected(false, 1);
    return copy;
}

CCurve& StagedEdit::Guide()
{
    return *m_guides.emplace_back(std::make_unique<CCurve>());
}

CCurve& StagedEdit::Modify(const CCurve& current)
{
    // Nothing touches the live entity here; the id stored beside the copy is how StageInto finds
    // it again.
    auto copy = std::make_unique<CCurve>(current.id);
    copy->Copy(current);
    return *m_modified.emplace_back(current.id, std::move(copy)).second;
}

int StagedEdit::DropUnstorable()
{
    int dropped = 0;
    for (auto* list : {&m_added, &m_copies})
        dropped += static_cast<int>(
            std::erase_if(*list, [](const std::unique_ptr<CCurve>& c) { return c->GetPath() && !IsStorable(*c); }));
    return dropped;
}

bool StagedEdit::HasChanges() const
{
    if (!m_removed.empty() || !m_modified.empty())
        return true;
    for (const auto* list : {&m_added, &m_copies})
        for (const std::unique_ptr<CCurve>& c : *list)
            if (c->GetPath())
                return true;
    return false;
}

// Stops at the first refusal, with the earlier changes already staged in commit.
bool StagedEdit::StageInto(CDrawingCommit& commit, const CCurve& style) const
{
    for (const std::unique_ptr<CCurve>& c : m_added) {
        if (!c->GetPath())
            continue;
        // Styling a temporary copy leaves the staged entity as the command built it.
        CCurve styled;
        styled.Copy(*c);
        styled.CopyStyle(style);
        if (!commit.Add(styled, CDrawingCommit::kCurrentLayer))
            return false;
    }
    for (const std::unique_ptr<CCurve>& c : m_copies)
        if (c->GetPath() && !commit.Add(*c, CDrawingCommit::kKeepLayer))
            return false;
    for (const auto& [id, record] : m_modified) {
        CCurve* live = commit.Modify(id);
        if (!live)
            return false;
        live->Copy(*record);
    }
    for (int32_t id : m_removed)
        if (!commit.Remove(id))
            return false;
    return true;
}
