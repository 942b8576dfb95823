/*
 * Collects snap points as they are found, refreshes the ones already known and drops them when
 * their time is up. AddCandidate() looks up a stored match through FindByType(), then either
 * appends a new candidate or overwrites the old one and renews its expiry. RemoveExpired() has to
 * be called for old candidates to go, since the lookups do not check the time. Insertions,
 * removals and visible moves raise the modified flag, which stays up until SetModified() clears
 * it.
 */
#include "core/geometry/CSnapCandidateList.h"

#include "core/geometry/GeometryTolerances.h"

#include <cmath>
#include <ctime>

namespace {

// For these types a stored point that lies closer to the cursor wins over a new one; for the
// others the latest point replaces it.
bool KeepsNearest(int32_t type)
{
    switch (type) {
    case SNAP_END:
    case SNAP_MID:
    case SNAP_QUADRANT:
    case SNAP_INTERSECTION:
    case SNAP_TANGENT:
    case SNAP_NEAREST:
    case SNAP_NODE:
    case SNAP_INSERTION:
    case SNAP_VERTEX: return true;
    default: return false;
    }
}

bool UsesExtendedLifetime(int32_t type)
{
    return type == SNAP_CENTER || type == SNAP_EXT_INTERSECTION || type == SNAP_EXT_SELF_INTERSECTION;
}

// The entity value with which the producer of Parallel candidates marks them.
const void* ParallelMarker()
{
    return reinterpret_cast<const void*>(uintptr_t{1});
}

}  // namespace

CSnapCandidateList::CSnapCandidateList(Clock clock) : m_clock(std::move(clock)) {}

int64_t CSnapCandidateList::Now() const
{
    if (m_clock)
        return m_clock();
    return static_cast<int64_t>(std::time(nullptr));
}

// Read when a candidate is added or updated, so a later SetSettings() does not change expiry times
// already stored.
int32_t CSnapCandidateList::LifetimeOf(int32_t type) const
{
    return UsesExtendedLifetime(type) ? m_settings.extendedLifetime : m_settings.lifetime;
}

const CSnapCandidate* CSnapCandidateList::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_candidates[static_cast<std::size_t>(index)].get();
}

int CSnapCandidateList::AddCandidate(double cursorX, double cursorY, double x, double y, int32_t type,
                                     const void* entity, const SnapPayload& payload)
{
    // Infinite points come from parallel lines; NaN from degenerate geometry.
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    const int i = FindByType(type, entity);
    const int64_t now = Now();
    if (i < 0) {
        auto candidate = std::make_unique<CSnapCandidate>();
        candidate->x = x;
        candidate->y = y;
        candidate->type = type;
        candidate->entity = entity;
        candidate->payload = payload;
        // With a lifetime of 2, a candidate added at second 1000 expires at 1002. The one-hour
        // Parallel lifetime applies on insertion only; the update path below uses LifetimeOf() for
        // every type.
        candidate->expiry = now + (type == SNAP_PARALLEL ? kParallelSnapLifetime : LifetimeOf(type));
        m_modified = true;
        m_candidates.push_back(std::move(candidate));
        return GetSize() - 1;
    }
    CSnapCandidate& stored = *m_candidates[static_cast<std::size_t>(i)];
    if (KeepsNearest(type)) {
        // Both distances are taken from the current cursor, not from where it was when the stored
        // point was found. A tie goes to the new point, and a rejected point leaves the stored
        // expiry as it was.
        const double storedDistance = std::hypot(stored.x - cursorX, stored.y - cursorY);
        const double newDistance = std::hypot(x - cursorX, y - cursorY);
        if (storedDistance < newDistance)
            return -1;
    }
    // Must run before the coordinates are overwritten. Finding the same point again only renews
    // it, without asking for a redraw.
    if (std::fabs(stored.x - x) > LengthTolerance || std::fabs(stored.y - y) > LengthTolerance)
        m_modified = true;
    stored.x = x;
    stored.y = y;
    stored.entity = entity;
    stored.payload = payload;
    stored.expiry = now + LifetimeOf(type);
    return i;
}

int CSnapCandidateList::FindByType(int32_t type, const void* entity) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const CSnapCandidate& c = *m_candidates[static_cast<std::size_t>(i)];
        // Without showMultiple the entity is ignored, so a type has one slot that passes from
        // entity to entity.
        if (c.type == type && (!m_settings.showMultiple || c.entity == entity))
            return i;
    }
    return -1;
}

bool CSnapCandidateList::FindNearest(CPoint2D& point, double maxDistance, int32_t& type, const void*& entity) const
{
    const CSnapCandidate* best = nullptr;
    // Starting from the limit makes one comparison serve both as range check and as search for the
    // minimum. At equal distances the earlier candidate stays.
    double bestDistance = maxDistance;
    for (const auto& c : m_candidates) {
        if (c->type == SNAP_PARALLEL)
            continue;
        const double d = std::hypot(c->x - point.x, c->y - point.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = c.get();
        }
    }
    if (best == nullptr) {
        // Only type is reset here; point and entity keep the caller's values.
        type = 0;
        return false;
    }
    point.x = best->x;
    point.y = best->y;
    type = best->type;
    entity = best->entity;
    return true;
}

void CSnapCandidateList::RemoveExpired()
{
    const int64_t now = Now();
    // Runs backwards because RemoveAt() shifts the later candidates down by one.
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (m_candidates[static_cast<std::size_t>(i)]->expiry <= now)
            RemoveAt(i);
    }
}

void CSnapCandidateList::RemoveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_candidates.erase(m_candidates.begin() + index);
    m_modified = true;
}

void CSnapCandidateList::RemoveAll()
{
    m_candidates.clear();
    m_modified = true;
}

void CSnapCandidateList::RemoveParallel()
{
    // The marker counts only with showMultiple on; otherwise the first Parallel candidate is taken
    // whatever its entity.
    const int i = FindByType(SNAP_PARALLEL, ParallelMarker());
    if (i >= 0)
        RemoveAt(i);
}

std::string SnapTypeName(int32_t type)
{
    // Matches single values, so a combination of type bits gives the empty string.
    switch (type) {
    case SNAP_END: return "End point Snap";
    case SNAP_MID: return "Mid point Snap";
    case SNAP_CENTER: return "Center Snap";
    case SNAP_QUADRANT: return "Quadrant Snap";
    case SNAP_INTERSECTION: return "Intersection Snap";
    case SNAP_PERPENDICULAR: return "Perpendicolar Snap";
    case SNAP_TANGENT: return "Tangent Snap";
    case SNAP_NEAREST: return "Nearest Snap";
    case SNAP_EXT_INTERSECTION: return "Extended intersection Snap";
    case SNAP_EXT_SELF_INTERSECTION: return "Extended self-intersection Snap";
    case SNAP_NODE: return "Node Snap";
    case SNAP_INSERTION: return "Insertion Snap";
    case SNAP_VERTEX: return "Vertex Snap";
    case SNAP_EXTENSION: return "Extension Snap";
    case SNAP_PARALLEL: return "Parallel Snap";
    case SNAP_DEFERRED_PERPENDICULAR: return "Deferred Perpendicular Snap";
    case SNAP_DEFERRED_TANGENT: return "Deferred Tangent Snap";
    default: return {};
    }
}
