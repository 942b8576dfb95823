// The pages' changes to a cutting project: the selected parts swapped or
// inverted, mirrored, rotated, scaled, copied or removed, and the path
// points the user drags.

#include "cam/parts3d/CParts3D.h"

#include "core/model/collection/SynchroPoints.h"

#include <algorithm>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Two points on each axis through the origin, as the mirrors take them.
const CPoint2D kHorizontalAxis[2] = {CPoint2D(-10.0, 0.0), CPoint2D(10.0, 0.0)};
const CPoint2D kVerticalAxis[2] = {CPoint2D(0.0, -10.0), CPoint2D(0.0, 10.0)};

}  // namespace

// Only a scale factor below kMinScale makes this return false; indices outside the project are
// skipped without a word. The value counts as degrees for Rotate and as a factor for Scale, and
// the other kinds ignore it. An index listed twice is transformed twice, so two mirrors of it
// cancel out.
bool CParts3D::TransformParts(const std::vector<int>& indices, PartTransform kind, double value)
{
    if (kind == PartTransform::Scale && value < kMinScale)
        return false;
    const CPoint2D origin(0.0, 0.0);
    for (int i : indices) {
        if (i < 0 || i >= GetSize())
            continue;
        CTaperedPart& part = *GetAt(i);
        // InvertSides is the swap made here plus the mirror in the loop below, while SwapSides
        // stops after the swap because no curve changes shape.
        if (kind == PartTransform::SwapSides || kind == PartTransform::InvertSides)
            part.SwapSides();
        if (kind == PartTransform::SwapSides)
            continue;
        // Both faces get the same change about the common origin, not about their own centres, so
        // their position relative to one another is kept.
        for (int s = 0; s < 2; ++s) {
            CCurve& face = part.GetStoredSide(s);
            switch (kind) {
            case PartTransform::InvertSides:
            case PartTransform::MirrorVertical: face.Mirror(kHorizontalAxis[0], kHorizontalAxis[1]); break;
            case PartTransform::MirrorHorizontal: face.Mirror(kVerticalAxis[0], kVerticalAxis[1]); break;
            case PartTransform::Rotate: face.Rotate(origin, value * kDegreesToRadians); break;
            case PartTransform::Scale: face.Scale(origin, value); break;
            case PartTransform::SwapSides: break;
            }
            // This has to follow the change, as the synchro points must fit the new geometry.
            UpdateSynchroPoints(face);
        }
    }
    return true;
}

bool CParts3D::AddCopies(const std::vector<int>& indices, int n)
{
    if (n <= 0)
        return false;
    // The count is taken before the first copy, so an index past the old end stays invalid even
    // once copies have been added. With 3 parts, indices {0, 2} and n = 2, the parts are added in
    // the order 0, 2, 0, 2.
    const int held = GetSize();
    for (int pass = 0; pass < n; ++pass)
        for (int i : indices)
            if (i >= 0 && i < held)
                AddPart(std::make_unique<CTaperedPart>(*GetAt(i)));
    return true;
}

void CParts3D::RemoveParts(const std::vector<int>& indices)
{
    std::vector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Removal runs from the highest index down, since removing a part shifts those behind it.
    // Without the step that drops duplicates, {1, 1} would also take the part that moved into
    // place 1.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (*it >= 0 && *it < GetSize())
            RemoveAt(*it);
}

bool CParts3D::ComputeGrid()
{
    const double ox = m_blockOffsetX;
    const double oy = m_blockOffsetY;
    // The paths are built with the block at zero offset, and the offsets come back whether or not
    // the build succeeds.
    m_blockOffsetX = 0.0;
    m_blockOffsetY = 0.0;
    const bool ok = BuildMachinePaths();
    m_blockOffsetX = ox;
    m_blockOffsetY = oy;
    return ok;
}

// --- the path points the user drags --------------------------------------------------------------

std::vector<PathMarker> CParts3D::CollectPathMarkers() const
{
    std::vector<PathMarker> markers;
    const int side = m_activeSide == 1 ? 1 : 0;
    if (m_pathType == static_cast<int32_t>(PartsPathType::Single) && m_paths.GetSize() == 1) {
        const CPointList& list = m_paths.GetAt(0)->GetSidePoints(side);
        PathMarker home;
        home.at = m_home;
        home.otherEnd = list.GetSize() > 1 ? *list.GetAt(1) : m_home;
        markers.push_back(home);
    }
    for (int i = 0; i < m_paths.GetSize(); ++i) {
        const CPointList& list = m_paths.GetAt(i)->GetSidePoints(side);
        const int n = list.GetSize();
        for (int j = 0; j < n; ++j) {
            if (list.GetAt(j)->flag != static_cast<uint8_t>(PathPointRole::Departure))
                continue;
            // The arrival after a departure on the last point is the first point: with n = 5, j =
            // 4 gives k = 0.
            const int k = (j + 1) % n;
            const CPoint2D& from = *list.GetAt(j);
            const CPoint2D& to = *list.GetAt(k);
            if (j > 0)
                markers.push_back({from, i, PathMarkerEnd::Departure, from.tag2, to});
            markers.push_back({to, i, PathMarkerEnd::Arrival, to.tag2, from});
        }
    }
    return markers;
}

bool CParts3D::MoveHomeMarker(const CPoint2D& to)
{
    if (m_pathType != static_cast<int32_t>(PartsPathType::Single) || m_paths.GetSize() != 1)
        return false;
    for (int s = 0; s < 2; ++s) {
        CPointList& list = m_paths.GetAt(0)->GetSidePoints(s);
        if (list.IsEmpty())
            continue;
        // First and last point move together so that the path still starts and ends at home. Only
        // x and y are written, which leaves their flags and tags alone.
        for (CPoint2D* end : {list.GetAt(0), list.GetLast()}) {
            end->x = to.x;
            end->y = to.y;
        }
    }
    m_home = to;
    PushPathUndo();
    return true;
}

void CParts3D::PushPathUndo()
{
    // Paths the edit did not touch get an entry too, so the histories advance together.
    for (int i = 0; i < m_paths.GetSize(); ++i)
        m_paths.GetAt(i)->PushUndo();
}
