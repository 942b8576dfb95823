/*
 * Cuts a solid with horizontal planes and turns each cut into closed rings and, when asked, into
 * cleaned curves and filled regions. Compute chains the mesh cut into polylines, keeps the closed
 * ones as rings, and passes all chains on to the curve and then the region step, whose results
 * share one outlines object made on demand. Other functions prepare the rings of two slices for
 * joining: they are matched, turned the same way, and only then given start points, because
 * turning a ring renumbers its vertices. The list owns its slices and stores their settings, not
 * their geometry, in an ini file.
 */
#include "cam/parts3d/StlPartSections.h"
#include "cam/parts3d/CSliceStlOutlines.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/settings/IniBatch.h"
#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlSolid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A gap measure without a square root; it is never smaller than the straight distance, and at most
// about 1.41 times it.
double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// The ring's vertices without a repeated closing vertex.
int OpenCount(const StlContour& c)
{
    // A square stored as five points, the last on the first, counts 4. The loops below wrap round
    // with a modulo, so a counted closing vertex would give them an extra edge of almost no
    // length.
    const int n = c.GetSize();
    return (n >= 2 && IsContourClosed(c)) ? n - 1 : n;
}

}  // namespace

// The shoelace sum: positive for an anticlockwise ring, negative for a clockwise one. The unit
// square adds up to 2 and gives 1. Open and closed rings are treated alike, and fewer than three
// vertices give 0.
double ContourSignedArea(const StlContour& c)
{
    const int n = OpenCount(c);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const CPoint2D& p = *c.Points()[static_cast<std::size_t>(i)];
        const CPoint2D& q = *c.Points()[static_cast<std::size_t>((i + 1) % n)];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2.0;
}

// Three vertices are required so that two points close together do not pass for a ring.
bool IsContourClosed(const StlContour& c)
{
    return c.GetSize() >= 3 && Manhattan(*c.Points().front(), *c.Points().back()) < kStlSectionPointGap;
}

// Safe to repeat: a ring that is already closed, or an empty one, is left unchanged.
void CloseContour(StlContour& c)
{
    if (c.GetSize() >= 1 && !IsContourClosed(c))
        c.AddCopy(*c.Points().front());
}

// Works on a copy and returns a closed ring, or an empty contour when no hull can be made.
StlContour ContourConvexHull(const StlContour& c)
{
    StlContour hull(c);
    CloseContour(hull);  // the hull routine drops the closing vertex
    if (ConvexHullOfPoints(hull) == 0)
        return {};
    CloseContour(hull);
    return hull;
}

// Counts the edges crossed by a ray towards larger X; an odd number means inside. An edge counts
// only when one end is above y and the other is not, so a vertex on the ray is not counted twice
// and a level edge never reaches the division.
bool ContourContainsPoint(const StlContour& c, double x, double y)
{
    const int n = OpenCount(c);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const CPoint2D& a = *c.Points()[static_cast<std::size_t>(i)];
        const CPoint2D& b = *c.Points()[static_cast<std::size_t>(j)];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The centre of the area, not of the vertices, so extra points along one side do not pull it. The
// winding does not matter, as the sign cancels in the quotient.
CPoint2D ContourCentroid(const StlContour& c)
{
    const int n = OpenCount(c);
    double a2 = 0.0, cx = 0.0, cy = 0.0;
    for (int i = 0; i < n; ++i) {
        const CPoint2D& p = *c.Points()[static_cast<std::size_t>(i)];
        const CPoint2D& q = *c.Points()[static_cast<std::size_t>((i + 1) % n)];
        const double cross = p.x * q.y - q.x * p.y;
        a2 += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
    }
    // Guards the division below. An empty contour also ends here and gives the origin.
    if (std::abs(a2) < std::numeric_limits<double>::epsilon()) {
        // A degenerate ring: the mean of its vertices.
        CPoint2D mean(0.0, 0.0);
        for (int i = 0; i < n; ++i) {
            mean.x += c.Points()[static_cast<std::size_t>(i)]->x / n;
            mean.y += c.Points()[static_cast<std::size_t>(i)]->y / n;
        }
        return mean;
    }
    // a2 is twice the area, hence 3 and not 6. For the unit square cx is 3 and a2 is 2, giving
    // 0.5.
    return CPoint2D(cx / (3.0 * a2), cy / (3.0 * a2));
}

// The hits come in the order of the path, not of the probe from a to b. A closed path crossed
// exactly at its closing vertex can report that point both first and last, since only neighbouring
// hits are compared.
std::vector<PathHit> IntersectPath(const CPointList& path, const CPoint2D& a, const CPoint2D& b)
{
    std::vector<PathHit> hits;
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (int k = 0; k + 1 < path.GetSize(); ++k) {
        const CPoint2D& p = *path.Points()[static_cast<std::size_t>(k)];
        const CPoint2D& q = *path.Points()[static_cast<std::size_t>(k + 1)];
        const double ex = q.x - p.x, ey = q.y - p.y;
        const double denom = dx * ey - dy * ex;
        // Also skips path segments of no length, for which the determinant is 0.
        if (std::abs(denom) < 1e-15)
            continue;  // parallel: touching along a line counts at its neighbours' ends
        // Probe (0,0) to (10,0) against segment (4,-2) to (4,2): denom is 40, s is 0.4 and t is
        // 0.5, so the hit lies at (4,0).
        const double s = ((p.x - a.x) * ey - (p.y - a.y) * ex) / denom;  // along the probe
        const double t = ((p.x - a.x) * dy - (p.y - a.y) * dx) / denom;  // along the path segment
        // The small tolerance keeps hits exactly at an end of either segment that rounding would
        // push just outside.
        if (s < -1e-12 || s > 1.0 + 1e-12 || t < -1e-12 || t > 1.0 + 1e-12)
            continue;
        const CPoint2D at(p.x + ex * t, p.y + ey * t);
        // A crossing at a vertex is found on both of its segments once.
        if (!hits.empty() && Manhattan(hits.back().point, at) < kStlSamePoint)
            continue;
        // The position is the segment number plus the share along it: 2.25 is a quarter of the way
        // along segment 2. Clamping removes the tolerance allowed above, so the position stays
        // within its segment.
        hits.push_back({at, k + std::clamp(t, 0.0, 1.0)});
    }
    return hits;
}

// --- CSliceStl --------------------------------------------------------------------------

CSliceStl::CSliceStl() = default;
// Defined here, where the outlines type is included, so that the owning pointer deletes a complete
// type.
CSliceStl::~CSliceStl() = default;

// Made on first use, so a slice that is only ever cut into rings does not carry one.
CSliceOutlines& CSliceStl::Outlines()
{
    if (!m_outlines)
        m_outlines = std::make_unique<CSliceOutlines>();
    return *m_outlines;
}

// Cuts at height + offset without changing the stored height. The state is judged by the closed
// rings, while the result for the fuller outputs is judged by the regions, so a slice can be
// Computed and still return false.
bool CSliceStl::Compute(const CStlSolid& solid, double offset, const CMeshHeightIndex* index, SectionOutput output)
{
    regions.clear();
    // A run for rings alone leaves the outlines of an earlier run as they are.
    if (output != SectionOutput::Rings) {
        Outlines().section.RemoveAllCurves();
        Outlines().sectionRegions.RemoveAllCurves();
    }
    C3DPolylineList polylines;
    CMeshPlaneSection cut(index);
    if (!cut.SectionToPolylines(solid, C3DPoint(0.0, 0.0, height + offset), polylines, false,
                                SectionChaining::General)) {
        state = SectionState::NoRegion;
        return false;
    }
    std::vector<StlContour> chains;
    for (const auto& polyline : polylines) {
        StlContour ring;
        for (const auto& p : *polyline)
            ring.AddPoint(p->x, p->y);
        // The ring is copied here because it may be moved into the chains just after. Open chains
        // go only there, where they can still be joined into closed curves.
        if (IsContourClosed(ring))
            regions.push_back(ring);
        if (output != SectionOutput::Rings)
            chains.push_back(std::move(ring));
    }
    state = regions.empty() ? SectionState::NoRegion : SectionState::Computed;
    if (output == SectionOutput::Rings)
        return !regions.empty();
    BuildSectionCurves(chains, output);
    return BuildSectionRegions(output);
}

namespace {

void AddPolyline(CQVKCurves& out, const StlContour& chain)
{
    if (chain.GetSize() < 2)
        return;
    CCurve& c = *out.AddNewCurve(nullptr);
    c.BeginPolyline(chain.GetAt(0)->x, chain.GetAt(0)->y);
    for (int k = 1; k < chain.GetSize(); ++k)
        c.AddPoint(chain.GetAt(k)->x, chain.GetAt(k)->y);
    c.UpdatePathBox();
}

// Snaps the closing vertex and thins the contour; false when it is still no
// simple closed curve, even after dropping repeated vertices.
bool CleanContour(CCurve& c, double tolerance)
{
    // The ends are snapped together before thinning, so the contour is already closed when its
    // vertices are judged.
    SnapClosingVertex(c);
    RemoveCollinearVertices(c, tolerance);
    if (IsSimpleClosed(c))
        return true;
    RemoveDuplicateVertices(c, tolerance);
    return IsSimpleClosed(c);
}

// The light clean-up of an inner section: no repair of a contour that fails.
bool CleanInnerContour(CCurve& c)
{
    SnapClosingVertex(c);
    RemoveCollinearVertices(c, CSliceStl::kInnerCollinearTolerance);
    return IsSimpleClosed(c);
}

}  // namespace

// Inner sections take the short way: no joining of pieces, a lighter clean-up, and no fallback
// when nothing closed is left.
void CSliceStl::BuildSectionCurves(const std::vector<StlContour>& chains, SectionOutput output)
{
    const bool inner = output == SectionOutput::InnerRegions;
    CQVKCurves& out = Outlines().section;
    for (const StlContour& chain : chains)
        AddPolyline(out, chain);
    if (!inner && out.GetSize() > 1)
        out.JoinCurves(kJoinGap, false);
    // Runs backwards because removing a curve shifts the ones after it.
    for (int k = out.GetSize() - 1; k >= 0; --k) {
        CCurve& c = *out.GetAt(k);
        if (!(inner ? CleanInnerContour(c) : CleanContour(c, kCollinearTolerance)))
            out.RemoveCurveAt(k);
    }
    if (inner || out.GetSize() > 0 || chains.empty())
        return;
    // Nothing closed survived: the faces around the middle of the pieces.
    CQVKCurves pieces;
    // The pieces are built afresh from the chains, since the curves in the output were joined,
    // thinned and removed above.
    for (const StlContour& chain : chains)
        AddPolyline(pieces, chain);
    CRect2D box;
    for (int k = 0; k < pieces.GetSize(); ++k) {
        const CRect2D e = pieces.GetAt(k)->GetExtents();
        // The first piece sets the box, so the default box does not enter the union.
        if (k == 0)
            box = e;
        else
            box.Union(box, e);
    }
    CPointList seeds;
    // Pieces spanning 0 to 100 by 0 to 40 give the seed (50, 20).
    seeds.AddPoint((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
    pieces.ExtractFacesAtSeeds(seeds, out, kFaceTolerance, false);
}

bool CSliceStl::BuildSectionRegions(SectionOutput output)
{
    CSliceOutlines& o = Outlines();
    if (o.section.GetSize() == 0)
        return false;
    CQVKCurves contours;
    // The regions are built from a copy, so the section keeps its own curves.
    contours.CopyFrom(o.section);
    contours.BuildRegionsFromContours(o.sectionRegions);
    // Read before small regions are dropped below: it tells that the contours gave regions, not
    // that some remain.
    const bool made = o.sectionRegions.GetSize() > 0;
    if (output == SectionOutput::InnerRegions)
        return made;
    for (int k = o.sectionRegions.GetSize() - 1; k >= 0; --k) {
        CCurve& r = *o.sectionRegions.GetAt(k);
        if (CCurve::GetPathArea(r.GetPath(1), true) < kMinRegionArea) {
            o.sectionRegions.RemoveCurveAt(k);
            continue;
        }
        // Small islands are removed on their own, again from the last, so the region around them
        // stays.
        for (int i = GetIslandCount(r) - 1; i >= 0; --i) {
            CCurve* island = GetIsland(r, i);
            if (island != nullptr && CCurve::GetPathArea(island->GetPath(1), true) < kMinRegionArea)
                RemoveIsland(r, i);
        }
        SetFillColor(r, kSectionFillColour);
        SetFillTransparency(r, kSectionTransparency);
    }
    return made;
}

// Pairs rings by nearest centroid, serving those of a in order, so an early ring may take the one
// a later ring is nearer to. Centres at x = 0 and 10 against 9 and 1 pair 0 with 1 and 10 with 9.
// The outputs are cleared first and so must not be the input lists.
bool CSliceStl::MatchContours(const StlContourList& a, const StlContourList& b, StlContourList& outA,
                              StlContourList& outB)
{
    outA.clear();
    outB.clear();
    if (a.empty() || a.size() != b.size())
        return false;
    std::vector<bool> taken(b.size(), false);
    for (const StlContour& ca : a) {
        const CPoint2D centre = ContourCentroid(ca);
        std::size_t best = b.size();
        double bestDistance = 0.0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (taken[j])
                continue;
            const CPoint2D other = ContourCentroid(b[j]);
            const double d = std::hypot(other.x - centre.x, other.y - centre.y);
            if (best == b.size() || d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        // The index is valid here: both lists have the same length, so a free ring is left for
        // each one of a.
        taken[best] = true;
        outA.push_back(ca);
        outB.push_back(b[best]);
    }
    return true;
}

// Makes both rings anticlockwise, so that walking them vertex by vertex goes the same way round. A
// closed ring stays closed when reversed.
void CSliceStl::OrientPair(StlContour& a, StlContour& b)
{
    for (StlContour* c : {&a, &b}) {
        if (ContourSignedArea(*c) < 0.0) {
            StlContour reversed;
            for (auto it = c->Points().rbegin(); it != c->Points().rend(); ++it)
                reversed.AddCopy(**it);
            *c = std::move(reversed);
        }
    }
}

// Finds the closest pair of vertices by trying them all, so two rings of 1000 vertices take a
// million distances. On a tie the first pair stays, and on false the start indexes are not set.
bool CSliceStl::FindStartPoints(const StlContour& a, const StlContour& b, int& startA, int& startB)
{
    const int na = OpenCount(a);
    const int nb = OpenCount(b);
    if (na == 0 || nb == 0)
        return false;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < na; ++i) {
        const CPoint2D& p = *a.Points()[static_cast<std::size_t>(i)];
        for (int j = 0; j < nb; ++j) {
            const CPoint2D& q = *b.Points()[static_cast<std::size_t>(j)];
            const double d = std::hypot(p.x - q.x, p.y - q.y);
            if (d < best) {
                best = d;
                startA = i;
                startB = j;
            }
        }
    }
    return true;
}

// Four vertices restarted at 2 come out as 2, 3, 0, 1 and then 2 again to close. The index must
// not be negative, as the modulo would then give a negative position.
StlContour CSliceStl::RestartAt(const StlContour& c, int i)
{
    const int n = OpenCount(c);
    StlContour out;
    for (int k = 0; k < n; ++k)
        out.AddCopy(*c.Points()[static_cast<std::size_t>((i + k) % n)]);
    CloseContour(out);
    return out;
}

// The count is rounded down: a thickness of 50 gives 2, 5 and 16 for kinds 1, 2 and 3. Any other
// kind gives none.
int CSliceStl::InnerSectionCount(double thickness, int kind)
{
    double perMM = 0.0;
    switch (kind) {
    case 1: perMM = 0.05; break;
    case 2: perMM = 0.1; break;
    case 3: perMM = 1.0 / 3.0; break;
    default: return 0;
    }
    return static_cast<int>(thickness * perMM);
}

// Counted from 0. Loading, saving and the stored check all go through this name, so changing it
// cuts off files already written.
std::string CSliceStl::SectionName(int i)
{
    return "SliceStl#" + std::to_string(i);
}

namespace {
constexpr const char* kThicknessKey = "ThicknessMM";
constexpr const char* kLocalOffsetKey = "OffsetMoreTaperedLocalMM";
constexpr const char* kForceKey = "ForceToUntapered";
constexpr const char* kListSection = "SlicesStl";
constexpr const char* kCountKey = "Num";
}  // namespace

// One key is enough; Load fills in for the others.
bool CSliceStl::IsStored(const IniBatch& ini, int i)
{
    const std::string name = SectionName(i);
    return ini.HasKey(name, kThicknessKey) || ini.HasKey(name, kLocalOffsetKey) || ini.HasKey(name, kForceKey);
}

// A missing key keeps the value the slice already has, which for a new slice is its default.
bool CSliceStl::Load(const IniBatch& ini, int i)
{
    const std::string name = SectionName(i);
    ThicknessMM = ini.ReadDouble(name, kThicknessKey, ThicknessMM);
    OffsetMoreTaperedLocalMM = ini.ReadDouble(name, kLocalOffsetKey, OffsetMoreTaperedLocalMM);
    ForceToUntapered = ini.ReadInt(name, kForceKey, ForceToUntapered);
    return true;
}

bool CSliceStl::Save(IniBatch& ini, int i) const
{
    const std::string name = SectionName(i);
    bool ok = ini.WriteDouble(name, kThicknessKey, ThicknessMM);
    // The write stands before ok, so the remaining values are still written after an earlier
    // failure.
    ok = ini.WriteDouble(name, kLocalOffsetKey, OffsetMoreTaperedLocalMM) && ok;
    return ini.WriteInt(name, kForceKey, ForceToUntapered) && ok;
}

// --- CSlicesStlArray -----------------------------------------------------------------------------

CSliceStl* CSlicesStlArray::AddNew()
{
    // Each slice is allocated on its own, so the pointer returned stays valid while the list
    // grows, until that slice is removed.
    m_sections.push_back(std::make_unique<CSliceStl>());
    m_sections.back()->number = GetSize() - 1;
    return m_sections.back().get();
}

CSliceStl* CSlicesStlArray::InsertNewAt(int i)
{
    // An index below 0 inserts at the front and one past the end appends.
    i = std::clamp(i, 0, GetSize());
    auto it = m_sections.insert(m_sections.begin() + i, std::make_unique<CSliceStl>());
    (*it)->number = i;
    return it->get();
}

void CSlicesStlArray::RemoveAt(int i)
{
    if (i >= 0 && i < GetSize())
        m_sections.erase(m_sections.begin() + i);
}

// The totals and the failure count go with the slices they were computed from.
void CSlicesStlArray::Swap(CSlicesStlArray& other)
{
    m_sections.swap(other.m_sections);
    std::swap(totalSectionArea, other.totalSectionArea);
    std::swap(totalCutRegionArea, other.totalCutRegionArea);
    std::swap(failedSections, other.failedSections);
}

// Reads into a separate list and swaps it in at the end, so a damaged file leaves the present
// slices untouched. A missing count reads as 0 and gives an empty list, which is a success.
bool CSlicesStlArray::Load(const IniBatch& ini)
{
    const int count = ini.ReadInt(kListSection, kCountKey, 0);
    if (count < 0 || count > kMaxStoredSlices)
        return false;
    CSlicesStlArray loaded;
    for (int i = 0; i < count; ++i) {
        // A count past the slices the file holds is a damaged list.
        if (!CSliceStl::IsStored(ini, i))
            return false;
        loaded.AddNew()->Load(ini, i);
    }
    m_sections.swap(loaded.m_sections);
    return true;
}

// Slices stored earlier beyond the new count are not erased here; Load does not look past the
// count.
bool CSlicesStlArray::Save(IniBatch& ini) const
{
    bool ok = ini.WriteInt(kListSection, kCountKey, GetSize());
    for (int i = 0; i < GetSize(); ++i)
        ok = (*this)[i].Save(ini, i) && ok;
    return ok;
}

// Each slice is cut at its own height. The results are not collected: a slice that failed is known
// by its state.
void CSlicesStlArray::ComputeAllSections(const CStlSolid& solid, const CMeshHeightIndex* index)
{
    for (auto& slice : m_sections)
        slice->Compute(solid, 0.0, index, SectionOutput::Regions);
}
