// The cut-part mesh of an STL part: horizontal sections of the part as the
// wires cut it, stitched into a band of triangles from the top down.

#include "cam/parts3d/CStlPart.h"
#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"

#include <cmath>

namespace {

// Ring points closer than this are merged before stitching.
constexpr double kStitchPointGap = 0.5;
// Cap triangles skip vertex pairs closer than this (Manhattan).
constexpr double kCapPointGap = 1e-7;
// The mesh's first and last slices stay this far inside the part.
constexpr double kMeshEndInset = 1.0;

// Both lists are taken by value, so the trimming below leaves the caller's rings as they were.
// Triangles come from pairs of equal index, so the two rings must start at matching points and run
// the same way round. No strip joins the last point to the first: the band closes only if each
// ring repeats its first point at the end.
void StitchRings(C3DTriangleArray& mesh, CPointList a, CPointList b, double za, double zb)
{
    a.RemoveClosePoints(kStitchPointGap);
    b.RemoveClosePoints(kStitchPointGap);
    // Index pairing needs equal counts, so the longer ring gives up its shortest segment, the
    // least visible loss, until the counts agree.
    while (a.GetSize() != b.GetSize()) {
        CPointList& longer = a.GetSize() > b.GetSize() ? a : b;
        longer.RemoveShortestSegment();
    }
    for (int i = 0; i + 1 < a.GetSize(); ++i) {
        const CPoint2D& a0 = *a.GetAt(i);
        const CPoint2D& a1 = *a.GetAt(i + 1);
        const CPoint2D& b0 = *b.GetAt(i);
        const CPoint2D& b1 = *b.GetAt(i + 1);
        mesh.AddTriangle(C3DPoint(a0.x, a0.y, za), C3DPoint(a1.x, a1.y, za), C3DPoint(b0.x, b0.y, zb));
        // The strip is split along a1-b0. This triangle runs that edge from b0 to a1 and the one
        // above from a1 to b0, so both face the same side.
        mesh.AddTriangle(C3DPoint(a1.x, a1.y, za), C3DPoint(b1.x, b1.y, zb), C3DPoint(b0.x, b0.y, zb));
    }
}

void FanCap(C3DTriangleArray& mesh, const CPointList& ring, double z, bool down)
{
    const CRect2D box = ring.GetBounds();
    const C3DPoint centre((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0, z);
    const int n = ring.GetSize();
    // All n vertices are visited so that open and closed rings both work. At k = 0 the pair is
    // first and last vertex: in an open ring that is the closing triangle, in a closed one the
    // points coincide and are skipped.
    for (int k = 0; k < n; ++k) {
        const CPoint2D& v = *ring.GetAt(k);
        const CPoint2D& w = *ring.GetAt(k - 1);  // wraps to the last vertex
        if (std::abs(v.x - w.x) + std::abs(v.y - w.y) <= kCapPointGap)
            continue;
        const C3DPoint pv(v.x, v.y, z), pw(w.x, w.y, z);
        if (down)
            mesh.AddTriangle(centre, pw, pv);
        else
            mesh.AddTriangle(centre, pv, pw);
    }
}

}  // namespace

bool CStlPart::ComputeCutSection(CSliceStl& s)
{
    if (allProfilesMonotone != 0)
        return ComputeSectionTangentCut(s);
    return ComputeSectionRegions(s, true) && !s.cutRegions.empty();
}

bool CStlPart::StitchSections(const CSliceStl& previous, const CSliceStl& current, bool first, bool last)
{
    // Working copies, because pairing and orienting change the contours while the current record
    // still serves as the upper section of the next slab.
    StlContourList p = previous.cutRegions, c = current.cutRegions;
    if (p.empty() || c.empty())
        return false;
    // One contour on each side pairs by itself. With other counts MatchContours sets up the pairs,
    // and mp[k] must belong to mc[k], since the loop below walks both lists with one index.
    if (p.size() != 1 || c.size() != 1) {
        StlContourList mp, mc;
        if (!CSliceStl::MatchContours(p, c, mp, mc))
            return false;
        p = std::move(mp);
        c = std::move(mc);
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
        CSliceStl::OrientPair(p[k], c[k]);
        int sp = 0, sc = 0;
        if (!CSliceStl::FindStartPoints(p[k], c[k], sp, sc))
            return false;
        const StlContour rp = CSliceStl::RestartAt(p[k], sp);
        const StlContour rc = CSliceStl::RestartAt(c[k], sc);
        StitchRings(cutMesh.triangles, rp, rc, previous.height, current.height);
        if (first || rotations.twisted == 0)
            FanCap(cutMesh.triangles, rc, current.height, false);
        if (last)
            FanCap(cutMesh.triangles, rp, previous.height, true);
    }
    return true;
}

bool CStlPart::BuildFinalSolid(const std::function<void(bool final)>& refresh, CancellationToken* stop)
{
    cutMesh.triangles.clear();
    cutMesh.Reset();
    const double h = GetHeight();
    const int n = GetMeshSliceCount();
    // A single slice bounds no slab, and n - 1 below would be zero.
    if (n < 2) {
        cutMeshBuilt = 1;
        return true;
    }
    // From 1 mm below the top to 1 mm above the bottom (where no cut-out
    // offset keeps the ends off the faces), evenly.
    const double top = h - cutoutOffset[1] - (cutoutOffset[1] < 1.0 ? kMeshEndInset : 0.0);
    const double bottom = cutoutOffset[0] + (cutoutOffset[0] < 1.0 ? kMeshEndInset : 0.0);
    // With h = 50, both offsets 0 and n = 5, top is 49, bottom is 1 and step is 12, giving slices
    // at 49, 37, 25, 13 and 1.
    const double step = (top - bottom) / (n - 1);
    ProgressRequest request;
    request.kind = ProgressKind::Working;
    request.text = StlPartText(IDS_STL_PART_XY_SECTIONS);
    request.stop = stop;
    const auto progress = OpenProgress(request);
    progress->SetProgress(0, n);

    CSliceStl records[2];
    records[0].step = records[1].step = step;
    records[0].height = top;
    // The result needs no test here: StitchSections adds nothing when either section has no
    // contours.
    ComputeCutSection(records[0]);
    for (int i = 1; i <= n - 1; ++i) {
        if (stop != nullptr && stop->IsCancelled())
            break;
        // The two records take turns. At i = 1 the current one is records[1] and the top slice in
        // records[0] is the previous; at i = 2 they swap.
        CSliceStl& current = records[i % 2];
        const CSliceStl& previous = records[1 - i % 2];
        // The last height is set to bottom itself, so rounding in i * step cannot shift the end
        // slice.
        current.height = i == n - 1 ? bottom : top - i * step;
        // The record still holds the contours of two slices higher up. Left in place, they could
        // be stitched at the wrong height after a failed section.
        current.cutRegions.clear();
        if (ComputeCutSection(current))
            StitchSections(previous, current, i == 1, i == n - 1);
        if (i % kMeshRefreshSlices == 0 && refresh)
            refresh(false);
        progress->SetProgress(i + 1, n);
        progress->Pump();
    }
    cutMesh.Reset();
    if (refresh)
        refresh(true);
    cutMeshBuilt = 1;
    return true;
}
