// The choice of rotations of an STL part: candidates for the optimiser and
// the twisted rotations that follow the long sides of the sections.

#include "cam/parts3d/CStlPart.h"
#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Sides shorter than this give no twist point.
constexpr double kMinTwistSide = 10.0;
// A suggested face is at least the mean side or this long.
constexpr double kMinFaceSide = 15.0;
// The face count is asked for this many sides at most.
constexpr int kFaceCountWanted = 100;
// The face count of a part without a reference section.
constexpr int kDefaultFaceCount = 4;
// A vertex this close to the line of its neighbours splits no side.
constexpr double kStraightVertex = 1e-6;

double SideDirection(const CPointList& vertices, int k)
{
    const CPoint2D& s = *vertices.GetAt(k);
    const CPoint2D& t = *vertices.GetAt(k + 1);
    return std::atan2(s.y - t.y, s.x - t.x);
}

}  // namespace

double CStlPart::GetCandidateCount() const
{
    return sectionAccuracy <= 1 ? 45.0 : 90.0;
}

bool CStlPart::PrepareCandidateRotations(CancellationToken* stop)
{
    if (!candidates.IsEmpty())
        return true;
    const int n = static_cast<int>(GetCandidateCount());
    const double step = kTwoPi / n;
    ProgressRequest request;
    request.kind = ProgressKind::Working;
    request.text = StlPartText(IDS_STL_PART_CANDIDATES);
    request.stop = stop;
    const auto progress = OpenProgress(request);
    for (int i = 0; i < n; ++i) {
        if (stop != nullptr && stop->IsCancelled())
            return false;
        CStlRotation* r = candidates.AddNew();
        r->angle = i * step;
        // A candidate whose outline cannot be made keeps no cut path: the
        // interpolation then leans on its neighbours.
        if (r->ComputeSection(*this, candidates, i, true) && r->BuildProfile())
            r->BuildCutPath(*this);
        progress->SetProgress(i + 1, n);
        progress->Pump();
    }
    return !(stop != nullptr && stop->IsCancelled());
}

bool CStlPart::GetSectionSides(const CStlSliceSection& s, CPointList& sides, CPointList& vertices) const
{
    sides.RemoveAll();
    vertices.RemoveAll();
    for (const StlContour& region : s.regions) {
        StlContour outline = region;
        CloseContour(outline);
        // Clockwise seen from above.
        if (ContourSignedArea(outline) > 0.0) {
            StlContour reversed;
            for (auto it = outline.Points().rbegin(); it != outline.Points().rend(); ++it)
                reversed.AddCopy(**it);
            outline = std::move(reversed);
        }
        // Straight-through vertices dropped (the ring's start is kept).
        StlContour corners;
        const int n = outline.GetSize() - 1;
        for (int i = 0; i < n; ++i) {
            const CPoint2D& a = *outline.GetAt(i == 0 ? n - 1 : i - 1);
            const CPoint2D& b = *outline.GetAt(i);
            const CPoint2D& c = *outline.GetAt(i + 1);
            const double len = std::hypot(c.x - a.x, c.y - a.y);
            const double off = len > 0.0 ? std::abs((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / len : 0.0;
            if (off > kStraightVertex)
                corners.AddCopy(b);
        }
        if (corners.GetSize() < 3)
            continue;
        CloseContour(corners);
        const int base = vertices.GetSize();
        for (const auto& p : corners)
            vertices.AddCopy(*p);
        for (int k = 0; k + 1 < corners.GetSize(); ++k) {
            const CPoint2D& a = *corners.GetAt(k);
            const CPoint2D& b = *corners.GetAt(k + 1);
            sides.AddPoint(std::hypot(b.x - a.x, b.y - a.y), base + k);
        }
    }
    std::vector<CPoint2D> sorted;
    for (const auto& p : sides)
        sorted.push_back(*p);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CPoint2D& a, const CPoint2D& b) { return a.x > b.x; });
    sides.RemoveAll();
    for (const CPoint2D& p : sorted)
        sides.AddCopy(p);
    return true;
}

int CStlPart::ChooseReferenceSection(const CStlSectionArray& sections, int& wanted, int pass) const
{
    if (sections.GetSize() < 3)
        return -1;
    int best = -1;
    double bestScore = 0.0;
    int mostSides = 0;
    for (int i = 1; i + 1 < sections.GetSize(); ++i) {
        CPointList sides, vertices;
        GetSectionSides(sections[i], sides, vertices);
        mostSides = std::max(mostSides, sides.GetSize());
        if (wanted < 1 || sides.GetSize() < wanted)
            continue;
        double score = 0.0;
        for (int k = 0; k < wanted; ++k)
            score += sides.GetAt(k)->x;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (mostSides < wanted) {
        wanted = mostSides;
        if (pass == 1)
            return ChooseReferenceSection(sections, wanted, 2);
    }
    return best;
}

void CStlPart::AddTwistPointsFromSection(const CStlSliceSection& s, int n)
{
    CPointList sides, vertices;
    GetSectionSides(s, sides, vertices);
    if (sides.IsEmpty())
        return;
    const double h = GetHeight();
    for (int k = 0; k < n; ++k) {
        const CPoint2D& side = *sides.GetAt(k % sides.GetSize());
        if (side.x < kMinTwistSide)
            continue;
        const double u = AngleFromPreviewPick(SideDirection(vertices, static_cast<int>(side.y)));
        if (CStlRotation* r = rotations.FindNearestLastTwist(u))
            r->AddTwistPoint(u, s.height, h);
    }
}

bool CStlPart::OptimizeTwistedRotations(const CStlSectionArray& sections, int reference)
{
    for (int i = 0; i < sections.GetSize(); ++i) {
        if (sections[i].regions.size() != 1) {
            GetReporter().ShowMessage(IDS_STL_PART_TWISTED_REGIONS, StlPartText(IDS_STL_PART_TWISTED_REGIONS),
                                      MessageType::Error);
            return false;
        }
    }
    const double h = GetHeight();
    if (reference < 0) {
        reference = ChooseReferenceSection(sections, mainRotationsNumber, 1);
    } else if (reference < sections.GetSize()) {
        CPointList sides, vertices;
        GetSectionSides(sections[reference], sides, vertices);
        mainRotationsNumber = std::min(mainRotationsNumber, sides.GetSize());
    } else {
        reference = -1;
    }
    if (reference < 0)
        return false;
    CPointList sides, vertices;
    GetSectionSides(sections[reference], sides, vertices);
    const int m = std::min(mainRotationsNumber, sides.GetSize());
    rotations.DeleteAll();
    rotations.custom = 1;
    rotations.twisted = 1;
    for (int k = 0; k < m; ++k) {
        const double u = AngleFromPreviewPick(SideDirection(vertices, static_cast<int>(sides.GetAt(k)->y)));
        CStlRotation* r = rotations.AddNew();
        r->mainRotation = 1;
        r->AddTwistPoint(u, sections[reference].height, h);
        r->referenceAngle = u;
        r->angle = u;
    }
    rotations.Normalize();
    for (int i = reference - 1; i >= 0; --i)
        AddTwistPointsFromSection(sections[i], m);
    for (int i = 0; i < rotations.GetSize(); ++i)
        rotations[i].lastTwistAngle = rotations[i].referenceAngle;
    for (int i = reference + 1; i < sections.GetSize(); ++i)
        AddTwistPointsFromSection(sections[i], m);
    for (int i = 0; i < rotations.GetSize(); ++i)
        rotations[i].RebuildTwistGraph();
    return true;
}

int CStlPart::CountTwistedFaces(const CStlSectionArray& sections) const
{
    int wanted = kFaceCountWanted;
    const int reference = ChooseReferenceSection(sections, wanted, 1);
    if (reference < 0)
        return kDefaultFaceCount;
    const CStlSliceSection& s = sections[reference];
    CPointList sides, vertices;
    GetSectionSides(s, sides, vertices);
    if (sides.IsEmpty())
        return kDefaultFaceCount;
    const auto perimeter = [](const StlContour& c) {
        double p = 0.0;
        for (int i = 0; i + 1 < c.GetSize(); ++i)
            p += std::hypot(c.GetAt(i + 1)->x - c.GetAt(i)->x, c.GetAt(i + 1)->y - c.GetAt(i)->y);
        return p;
    };
    double p = perimeter(s.mergedRegion);
    if (p < 1.0 && !s.regions.empty())
        p = perimeter(s.regions.front());
    const double threshold = p / sides.GetSize();
    int count = 0;
    for (const auto& side : sides) {
        if (side->x < threshold && side->x < kMinFaceSide)
            break;
        ++count;
    }
    return count;
}
