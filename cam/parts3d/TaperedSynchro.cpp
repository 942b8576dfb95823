// Automatic synchro points of a tapered part and the check of their order on
// the kerf-compensated faces.

#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/Parts3DMessages.h"

#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <vector>

namespace {

// Synchro points whose path positions differ by less than this coincide.
constexpr double kSamePosition = 1e-7;

// Only the numbers of points are compared, not their positions; equal numbers are what lets point
// k of one curve pair with point k of the other.
bool Attempt(CCurve& left, CCurve& right, CornerSynchroType type, double angleTol)
{
    AddSynchroAtCorners(left, type, angleTol);
    AddSynchroAtCorners(right, type, angleTol);
    return left.GetSyncPoints().size() == right.GetSyncPoints().size();
}

}  // namespace

// Tries the most specific rule first and stops at the first one that gives equal counts. With 4
// corners on both curves but 2 arc changes against 3, sameChanges is false, so corners alone are
// tried first.
bool MatchSynchroPoints(CCurve& left, CCurve& right, double angleTol)
{
    const CornerCounts a = CountCorners(left, angleTol);
    const CornerCounts b = CountCorners(right, angleTol);
    // Zero corners on both curves is no match, so two outlines without corners or arc changes go
    // on to the segment comparison.
    const bool sameCorners = a.corners == b.corners && a.corners > 0;
    const bool sameChanges = a.arcChanges == b.arcChanges && a.arcChanges > 0;
    if (sameCorners && sameChanges && Attempt(left, right, CornerSynchroType::CornerOrArcChange, angleTol))
        return true;
    if (sameCorners && Attempt(left, right, CornerSynchroType::Corner, angleTol))
        return true;
    if (sameChanges && Attempt(left, right, CornerSynchroType::ArcChange, angleTol))
        return true;
    if (a.segments != b.segments)
        return false;
    return Attempt(left, right, CornerSynchroType::Every, angleTol);
}

bool CTaperedPart::AutoCreateSynchroPoints(double angleTol, std::string& message)
{
    CCurve& first = GetStoredSide(0);
    CCurve& second = GetStoredSide(1);
    const int islands = GetIslandCount(first);
    // This refusal comes before the message is cleared, so the caller's text stays as it was.
    if (islands != GetIslandCount(second))
        return false;
    message.clear();
    std::string failed;
    if (!MatchSynchroPoints(first, second, angleTol))
        failed += Parts3DText(IDS_SYNCHRO_FAILED_OUTER);
    // Islands are paired by index and a failure does not stop the loop, so one message names each
    // contour that failed, counted from 1.
    for (int k = 0; k < islands; ++k)
        if (!MatchSynchroPoints(*GetIsland(first, k), *GetIsland(second, k), angleTol))
            failed += FormatText(Parts3DText(IDS_SYNCHRO_FAILED_ISLAND), {k + 1});
    if (failed.empty())
        return true;
    message = Parts3DText(IDS_SYNCHRO_FAILED) + failed;
    return false;
}

// Removes redundant pairs from both lists in step, so the indices keep matching. A false result
// leaves the pairs removed so far out.
bool CTaperedPart::CheckWorkingSynchroOrder()
{
    CCurve& first = m_workingSides[0];
    CCurve& second = m_workingSides[1];
    std::vector<CSynchroPoint>& a = first.SyncPoints();
    std::vector<CSynchroPoint>& b = second.SyncPoints();
    if (a.size() != b.size())
        return false;
    // Written as k + 1 < size because size - 1 would wrap round on an empty list.
    for (std::size_t k = 0; k + 1 < a.size();) {
        const double da = a[k + 1].param - a[k].param;
        const double db = b[k + 1].param - b[k].param;
        // A pair goes only when it coincides with its predecessor on both sides; k stays, so the
        // next pair is measured against the one kept.
        if (std::fabs(da) < kSamePosition && std::fabs(db) < kSamePosition) {
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(k + 1));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(k + 1));
            continue;
        }
        if (da < 0.0 || db < 0.0)
            return false;
        ++k;
    }
    const double endA = GetEndPosition(first);
    const double endB = GetEndPosition(second);
    for (std::size_t k = 0; k < a.size();) {
        const bool atStart = a[k].param < kSamePosition && b[k].param < kSamePosition;
        // With ends at 4 and 6 the pair (4, 6) is dropped, while (4, 5) stays because just one
        // side is at its end.
        const bool atEnd = std::fabs(a[k].param - endA) < kSamePosition && std::fabs(b[k].param - endB) < kSamePosition;
        if (atStart || atEnd) {
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(k));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
    return true;
}
