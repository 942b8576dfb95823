// The parts page's changes to the selected parts of a cutting project:
// sides swapped or inverted, mirrors, rotation, scaling, copies, removal.

#include "cam/parts3d/CParts3D.h"

#include "core/model/collection/SynchroPoints.h"

#include <algorithm>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Two points on each axis through the origin, as the mirrors take them.
const CPoint2D kHorizontalAxis[2] = {CPoint2D(-10.0, 0.0), CPoint2D(10.0, 0.0)};
const CPoint2D kVerticalAxis[2] = {CPoint2D(0.0, -10.0), CPoint2D(0.0, 10.0)};

}  // namespace

bool CParts3D::TransformParts(const std::vector<int>& indices, PartTransform kind, double value)
{
    if (kind == PartTransform::Scale && value < kMinScale)
        return false;
    const CPoint2D origin(0.0, 0.0);
    for (int i : indices) {
        if (i < 0 || i >= GetSize())
            continue;
        CTaperedPart& part = *GetAt(i);
        if (kind == PartTransform::SwapSides || kind == PartTransform::InvertSides)
            part.SwapSides();
        if (kind == PartTransform::SwapSides)
            continue;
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
            UpdateSynchroPoints(face);
        }
    }
    return true;
}

bool CParts3D::AddCopies(const std::vector<int>& indices, int n)
{
    if (n <= 0)
        return false;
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
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (*it >= 0 && *it < GetSize())
            RemoveAt(*it);
}

bool CParts3D::ComputeGrid()
{
    const double ox = m_blockOffsetX;
    const double oy = m_blockOffsetY;
    m_blockOffsetX = 0.0;
    m_blockOffsetY = 0.0;
    const bool ok = BuildMachinePaths();
    m_blockOffsetX = ox;
    m_blockOffsetY = oy;
    return ok;
}
