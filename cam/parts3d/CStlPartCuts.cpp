// Section contours, half profiles and cut paths of the rotations of an STL part.

#include "cam/hotwire/CheckedSettings.h"
#include "cam/parts3d/CStlPart.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "mesh/CMeshPlaneSection.h"
#include "mesh/CPolygonTessellator.h"
#include "platform/base/ProgressPort.h"
#include "raster/trace/CRegionRasterMask.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Points of a path closer than this are one.
constexpr double kSamePoint = 1e-7;
// A half profile that goes down by more than this is not monotone.
constexpr double kMonotoneDrop = 0.5;
// Probes reach this far beyond the extents they cross.
constexpr double kProbeMargin = 10.0;
// Twisted contours start and end this far on the other side of the axis.
constexpr double kTwistedBackX = -1.0;
// The first and last twisted sections lie this part of a step inside the solid.
constexpr double kTwistedEndInset = 0.2;
// A low part still gets enough sections for a usable contour: height 8 at a wanted step of 4 gives
// 2, which is raised to 5, so the real step becomes 1.6.
constexpr int kTwistedMinSections = 5;
// Caps the work on tall parts. At the finest wanted step of 0.5 the cap is reached at a height of
// 1000, and above that the step grows instead.
constexpr int kTwistedMaxSections = 2000;

// Sum of the X and Y differences, so (0,0) to (3,4) gives 7, not 5. It is never less than the true
// distance, which is enough for testing whether two points coincide.
double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// The path from param on (start cut) or up to param (end cut).
CPointList TrimStart(const CPointList& path, double param)
{
    // A param holds the segment index in its whole part and the place on that segment in its
    // fraction: 2.25 is a quarter of the way from vertex 2 to vertex 3. The path must have at
    // least two points.
    CPointList out;
    // The limit keeps k + 1 inside the path when param is the very last vertex. With 4 points and
    // param 3.0, k becomes 2 and t becomes 1, which yields the end point.
    const int k = std::min(static_cast<int>(param), path.GetSize() - 2);
    const double t = param - k;
    const CPoint2D& p = *path.Points()[static_cast<std::size_t>(k)];
    const CPoint2D& q = *path.Points()[static_cast<std::size_t>(k + 1)];
    out.AddPoint(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
    // A cut that falls on a vertex has already added that point, so the comparison keeps it from
    // appearing twice.
    for (int i = k + 1; i < path.GetSize(); ++i)
        if (Manhattan(*out.GetLast(), *path.Points()[static_cast<std::size_t>(i)]) >= kSamePoint)
            out.AddCopy(*path.Points()[static_cast<std::size_t>(i)]);
    return out;
}

// Counterpart of TrimStart with the same meaning of param: vertices 0 to k are kept whole and the
// interpolated end point follows them.
CPointList TrimEnd(const CPointList& path, double param)
{
    CPointList out;
    const int k = std::min(static_cast<int>(param), path.GetSize() - 2);
    const double t = param - k;
    for (int i = 0; i <= k; ++i)
        out.AddCopy(*path.Points()[static_cast<std::size_t>(i)]);
    const CPoint2D& p = *path.Points()[static_cast<std::size_t>(k)];
    const CPoint2D& q = *path.Points()[static_cast<std::size_t>(k + 1)];
    const CPoint2D end(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
    // When param falls exactly on vertex k, t is 0 and the end equals the vertex just added, so
    // nothing more is appended.
    if (out.IsEmpty() || Manhattan(*out.GetLast(), end) >= kSamePoint)
        out.AddCopy(end);
    return out;
}

// The part of a path between two places along it.
CPointList SubPath(const CPointList& path, double from, double to)
{
    // The result has at least two points even if both places coincide. Callers can then measure it
    // and take its bounds without a special case.
    CPointList out;
    const auto at = [&](double param) {
        const int k = std::min(static_cast<int>(param), path.GetSize() - 2);
        const double t = param - k;
        const CPoint2D& p = *path.Points()[static_cast<std::size_t>(k)];
        const CPoint2D& q = *path.Points()[static_cast<std::size_t>(k + 1)];
        return CPoint2D(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
    };
    out.AddCopy(at(from));
    // Takes the vertices strictly between the two places. From 1.5 to 3.0 only vertex 2 is added
    // here, because vertex 3 is the end point and is added below.
    for (int i = static_cast<int>(std::floor(from)) + 1; i < path.GetSize() && i < to; ++i)
        if (Manhattan(*out.GetLast(), *path.Points()[static_cast<std::size_t>(i)]) >= kSamePoint)
            out.AddCopy(*path.Points()[static_cast<std::size_t>(i)]);
    const CPoint2D end = at(to);
    if (Manhattan(*out.GetLast(), end) >= kSamePoint || out.GetSize() == 1)
        out.AddCopy(end);
    return out;
}

// Straight-line length over all segments, unlike Manhattan. A path with fewer than two points has
// length 0.
double PathLength(const CPointList& path)
{
    double length = 0.0;
    for (int i = 1; i < path.GetSize(); ++i)
        length += std::hypot(path.GetAt(i)->x - path.GetAt(i - 1)->x, path.GetAt(i)->y - path.GetAt(i - 1)->y);
    return length;
}

// Pieces no longer than this are dropped from a path kept off the axis.
constexpr double kMinAxisPiece = 0.01;

// A piece of a cut path kept where it runs beyond the wall at distance d from
// the axis, and replaced by the wall where it runs inside it.
void AppendAxisPiece(CPointList& c, const CPointList& piece, double d, double bottom, double top, bool last)
{
    // Splitting at crossings that lie almost on top of each other gives slivers. They are skipped
    // before they can start the path or add a wall point.
    if (PathLength(piece) <= kMinAxisPiece)
        return;
    const CRect2D e = piece.GetBounds();
    // The caller splits the path where it crosses X = d, so a piece lies on one side of the wall
    // and the middle of its extents tells which. A piece from X 5 to 9 has its middle at 7 and is
    // kept whole for d = 5.
    if ((e.left + e.right) / 2.0 > d) {
        for (const auto& p : piece)
            if (c.IsEmpty() || Manhattan(*c.GetLast(), *p) >= kSamePoint)
                c.AddCopy(*p);
        return;
    }
    // Only reached when no earlier piece was kept: the path then starts on the wall at the bottom
    // of the original extents.
    if (c.IsEmpty())
        c.AddPoint(d, bottom);
    // The wall ends at the height where the piece comes back out, so the next piece continues from
    // there. The last piece never comes back out and is led to the top instead.
    const CPoint2D wall(d, last ? top : piece.GetLast()->y);
    if (Manhattan(*c.GetLast(), wall) >= kSamePoint)
        c.AddCopy(wall);
}

// A closed ring restarted at a point on its segment `param`.
CPointList RestartRing(const CPointList& ring, const PathHit& hit)
{
    // The ring must be closed, with its last point repeating the first. With 5 stored points n is
    // 4, and a hit at param 2.3 gives the order hit, 3, 0, 1, 2, hit.
    const int n = ring.GetSize() - 1;  // vertices without the closing one
    const int k = static_cast<int>(hit.param);
    CPointList out;
    out.AddCopy(hit.point);
    for (int i = 1; i <= n; ++i) {
        const CPoint2D& v = *ring.Points()[static_cast<std::size_t>((k + i) % n)];
        if (Manhattan(*out.GetLast(), v) >= kSamePoint)
            out.AddCopy(v);
    }
    // Closes the new ring on its new start, unless the last vertex already lies there.
    if (Manhattan(*out.GetLast(), hit.point) >= kSamePoint)
        out.AddCopy(hit.point);
    return out;
}

CRect2D Extents(const CPointList& path)
{
    return path.GetBounds();
}

// Thins a path in place by dropping vertices that lie within the tolerance of the line between
// their neighbours. The first and last points are never removed, so a closed ring stays closed.
void RemoveCollinear(CPointList& path, double tolerance)
{
    for (int i = 1; i + 1 < path.GetSize();) {
        const CPoint2D& a = *path.GetAt(i - 1);
        const CPoint2D& b = *path.GetAt(i);
        const CPoint2D& c = *path.GetAt(i + 1);
        const double len = std::hypot(c.x - a.x, c.y - a.y);
        // The cross product divided by the base length is the distance of b from the line through
        // a and c. For (0,0), (5,0.1), (10,0) it is 1 / 10 = 0.1. If a and c coincide there is no
        // line, and the distance from a to b is used.
        const double off = len > 0.0 ? std::abs((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / len
                                     : std::hypot(b.x - a.x, b.y - a.y);
        // After a removal i stays put, so the next vertex is tested against the same kept
        // neighbour a.
        if (off <= tolerance)
            path.RemoveAt(i);
        else
            ++i;
    }
}

}  // namespace

// --- contours -------------------------------------------------------------------------------------

bool CStlRotation::RasterContour(const CStlSolid& turned, std::vector<CPointList>& out, int accuracy)
{
    // Draws the turned solid as seen along Y into a mask and traces the filled area. X stays X and
    // Z becomes the Y of the rings. The result is as fine as the mask's cells.
    out.clear();
    // Only X and Z are filled in, since the depth along Y plays no part in the silhouette.
    C3DBox box;
    bool first = true;
    for (const auto& t : turned.triangles) {
        for (const C3DPoint& v : t->vertices) {
            if (first) {
                box.minX = box.maxX = v.x;
                box.minZ = box.maxZ = v.z;
                first = false;
            }
            box.minX = std::min(box.minX, v.x), box.maxX = std::max(box.maxX, v.x);
            box.minZ = std::min(box.minZ, v.z), box.maxZ = std::max(box.maxZ, v.z);
        }
    }
    if (first)
        return false;
    // A border in proportion to the size keeps the drawn shape away from the edge of the mask, so
    // that its outline can be traced all the way round.
    const double mx = box.SizeX() * kStlRasterMargin, mz = box.SizeZ() * kStlRasterMargin;
    CRegionRasterMask mask;
    // The clamp keeps the index inside the table's three resolutions for whatever accuracy is
    // passed in.
    const int pixels = kStlRasterPixels[std::clamp(accuracy, 0, 2)];
    if (!mask.Create(pixels, CRect2D(box.minX - mx, box.maxZ + mz, box.maxX + mx, box.minZ - mz)))
        return false;
    IRenderDevice* dc = mask.GetDC();
    if (dc == nullptr)
        return false;
    dc->SetPen(Pen{PenStyle::Solid, 1, 0});
    dc->SetBrush(Brush::Solid(0));
    // Each triangle is stroked and filled, so that neighbours leave no seam.
    for (const auto& t : turned.triangles) {
        // The first vertex is given again at the end, so each triangle is a closed curve before it
        // is filled.
        CCurve triangle(-1);
        triangle.BeginPolyline(t->vertices[0].x, t->vertices[0].z);
        triangle.AddPoint(t->vertices[1].x, t->vertices[1].z);
        triangle.AddPoint(t->vertices[2].x, t->vertices[2].z);
        triangle.AddPoint(t->vertices[0].x, t->vertices[0].z);
        mask.FillCurve(triangle);
    }
    // Pinholes between many small triangles can keep the tracer from closing
    // the outline; grown by one cell they close, at the price of that cell.
    for (int grow = 0; grow <= 1; ++grow) {
        CQVKCurves curves;
        if (!mask.Vectorise(curves, grow, false))
            return false;
        out.clear();
        for (int i = 0; i < curves.GetSize(); ++i) {
            CPointList ring;
            // Fewer than three points enclose no area, so such traces are left out.
            if (curves.GetAt(i)->GetVertices(ring) && ring.GetSize() >= 3)
                out.push_back(std::move(ring));
        }
        const auto largest = std::max_element(out.begin(), out.end(), [](const CPointList& a, const CPointList& b) {
            return std::abs(ContourSignedArea(a)) < std::abs(ContourSignedArea(b));
        });
        // The second, grown pass runs only when the largest ring of the first is still open. If
        // that one stays open too, its rings are returned all the same and BuildContour tries to
        // close them.
        if (largest != out.end() && IsContourClosed(*largest))
            break;
    }
    return !out.empty();
}

// On success profileWork is one closed ring without doubled or nearly collinear points and with a
// signed area that is not negative. BuildProfile relies on that direction to find the right-hand
// side. On failure profileWork may already have been overwritten.
bool CStlRotation::BuildContour(const CStlSolid& turned, int accuracy)
{
    std::vector<CPointList> rings;
    if (accuracy < kStlMaxSectionAccuracy) {
        if (!RasterContour(turned, rings, accuracy))
            return false;
    } else {
        // The exact union of the triangles that face the viewer.
        C3DPolylineList polygons;
        for (const auto& t : turned.triangles) {
            const C3DPoint& a = t->vertices[0];
            const C3DPoint& b = t->vertices[1];
            const C3DPoint& c = t->vertices[2];
            // Y component of the cross product of two edges, that is, of the normal. For a
            // (0,0,0), b (0,0,1), c (1,0,0) it is 1 and the triangle counts; with b and c
            // exchanged it is -1 and it does not.
            const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
            const double len = std::hypot((b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y), ny,
                                          (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            // Leaves out triangles without area, those seen edge-on and those facing away. In a
            // closed solid the ones facing the viewer cover the whole silhouette by themselves.
            if (len <= 0.0 || ny / len < kSamePoint)
                continue;
            C3DPolyline* p = polygons.AddNewPolyline();
            for (const C3DPoint* v : {&a, &b, &c, &a})
                p->AddPoint(v->x, v->z, 0.0);
        }
        CPolygonTessellator tessellator;
        if (polygons.GetSize() == 0 || !tessellator.Outline(polygons))
            return false;
        for (const auto& outline : tessellator.outlines) {
            if (outline->GetSize() < 2)
                continue;
            CPointList ring;
            for (const auto& p : *outline)
                ring.AddPoint(p->x, p->y);
            rings.push_back(std::move(ring));
        }
    }
    if (rings.empty())
        return false;
    // Largest area first, whatever the direction of the ring. Only the first is used, so holes and
    // loose islands play no part in the outline.
    std::stable_sort(rings.begin(), rings.end(), [](const CPointList& a, const CPointList& b) {
        return std::abs(ContourSignedArea(a)) > std::abs(ContourSignedArea(b));
    });
    profileWork = rings.front();
    CloseContour(profileWork);
    if (!IsContourClosed(profileWork))
        return false;
    for (int i = 1; i < profileWork.GetSize();) {
        if (Manhattan(*profileWork.GetAt(i - 1), *profileWork.GetAt(i)) < kSamePoint)
            profileWork.RemoveAt(i);
        else
            ++i;
    }
    // Half the cutting tolerance is spent on thinning the outline, which leaves the other half for
    // later steps.
    RemoveCollinear(profileWork, CheckedCuttingToleranceMM() * 0.5);
    // A closed triangle needs four points, its closing point included; anything less is no
    // outline.
    if (profileWork.GetSize() < 4)
        return false;
    if (ContourSignedArea(profileWork) < 0.0) {
        CPointList reversed;
        for (auto it = profileWork.Points().rbegin(); it != profileWork.Points().rend(); ++it)
            reversed.AddCopy(**it);
        profileWork = std::move(reversed);
    }
    return true;
}

// Fills both profileWork and sectionContour with the outline of the part at this rotation's angle.
// Without force an outline that is already there is kept.
bool CStlRotation::ComputeSection(CStlPart& part, CStlRotationArray& list, int index, bool force)
{
    if (!force && profileWork.GetSize() > 1)
        return true;
    // Twisted contours are built for all rotations together in ComputeTwistedProfiles, so there is
    // nothing to do for a single one.
    if (list.twisted != 0)
        return true;
    const int n = list.GetSize();
    // The mirrored half needs its partner's outline first, so rotations must be computed in
    // ascending order. With 8 rotations, index 5 mirrors index 1. Custom lists are excluded
    // because their angles need not be half a turn apart.
    if (&list == &part.rotations && list.custom == 0 && n % 2 == 0 && index >= n / 2) {
        // Half a turn away: the front rotation's outline seen from behind.
        const CPointList& front = list[index - n / 2].profileWork;
        profileWork.RemoveAll();
        // Negating X turns the direction of the ring round. Walking the points backwards restores
        // it, as BuildProfile needs.
        for (auto it = front.Points().rbegin(); it != front.Points().rend(); ++it)
            profileWork.AddPoint(-(*it)->x, (*it)->y);
        sectionContour = profileWork;
        return true;
    }
    // The turn is applied to a copy, so that the part's own solid keeps its position for the next
    // rotation.
    CStlSolid turned;
    turned.triangles.CopyFrom(part.solid.triangles);
    CTransform3D t;
    t.RotateZ(angle, 0);
    turned.Transform(t);
    int a = part.sectionAccuracy;
    // If one accuracy fails, the others are tried in turn. With a highest accuracy of 3, a start
    // at 1 tries 1, 2, 3, 0, and a start at 3 tries 3, 2, 1, 0.
    const int step = a == kStlMaxSectionAccuracy ? -1 : 1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (BuildContour(turned, a)) {
            part.CountContourTraced();
            sectionContour = profileWork;
            return true;
        }
        a += step;
        if (a < 0)
            a = kStlMaxSectionAccuracy;
        if (a > kStlMaxSectionAccuracy)
            a = 0;
    }
    return false;
}

// Goes through the rotations from first to last, because the second half of an even list mirrors
// the first, and stops at the first one that fails.
bool CStlRotationArray::ComputeProfiles(CStlPart& part, bool force)
{
    UpdateTwistCurves();
    if (twisted != 0)
        return ComputeTwistedProfiles(part, force);
    const int n = GetSize();
    for (int i = 0; i < n; ++i)
        if (!(*this)[i].ComputeSection(part, *this, i, force))
            return false;
    return true;
}

// Cuts the solid at many heights and takes, for each rotation, the farthest X of the section after
// turning it by that rotation's angle at that height. These points stacked by height form the
// contour.
bool CStlRotationArray::ComputeTwistedProfiles(CStlPart& part, bool force)
{
    if (!force &&
        std::all_of(m_rotations.begin(), m_rotations.end(), [](const auto& r) { return r->profileWork.GetSize() > 1; }))
        return true;
    const double height = part.GetHeight();
    const double stepByAccuracy[] = {4.0, 2.0, 1.0};
    const double wanted =
        part.sectionAccuracy >= 0 && part.sectionAccuracy <= 2 ? stepByAccuracy[part.sectionAccuracy] : 0.5;
    // The step is then recomputed so that whole steps fill the height: 101 with a wanted step of 2
    // gives n = 50 and a step of 2.02.
    const int n = std::clamp(static_cast<int>(height / wanted), kTwistedMinSections, kTwistedMaxSections);
    const double step = height / n;
    CMeshPlaneSection cut(&part.SectionIndex());
    // There is one section more than there are steps, as both ends are cut. Heights run from 0 to
    // the part's height.
    for (int i = 0; i <= n; ++i) {
        double z = i * step;
        if (i == 0)
            z += kTwistedEndInset * step;
        if (i == n)
            z -= kTwistedEndInset * step;
        CPointList points;
        if (!cut.SectionToPoints(part.solid, C3DPoint(0.0, 0.0, z), points))
            return false;
        // The same points are turned on from one rotation to the next, so only the difference is
        // applied. Angles of 0, 45 and 90 turn them by 0, 45 and 45.
        double running = 0.0;
        for (auto& r : m_rotations) {
            const double d = r->GetAngleAt(z, height);
            points.Rotate(d - running, 0.0, 0.0);
            running = d;
            if (i == 0) {
                r->sectionContour.RemoveAll();
                r->sectionContour.AddPoint(kTwistedBackX, 0.0);
            }
            const CPoint2D* far = points.FindHighestX();
            // A height whose section has no points adds nothing, and the contour runs straight
            // past it.
            if (far != nullptr)
                r->sectionContour.AddPoint(far->x, z);
            // After the last section the contour goes back across the axis and down to its first
            // point. This closes the ring and makes it cross X = 0 at the bottom and the top, as
            // BuildProfile requires.
            if (i == n) {
                r->sectionContour.AddPoint(kTwistedBackX, z);
                r->sectionContour.AddPoint(kTwistedBackX, 0.0);
                RemoveCollinear(r->sectionContour, CheckedCuttingToleranceMM() * 0.5);
                r->profileWork = r->sectionContour;
            }
        }
    }
    return true;
}

// --- profiles and cut paths ------------------------------------------------------------------------

bool CStlRotation::BuildProfile()
{
    // Starts again from sectionContour because BuildCutPath shifts profileWork vertically. The
    // cuts can thus be recomputed without the shifts adding up.
    profileWork = sectionContour;
    if (profileWork.GetSize() < 4)
        return false;
    CloseContour(profileWork);
    const CRect2D e = Extents(profileWork);
    std::vector<PathHit> hits =
        IntersectPath(profileWork, CPoint2D(0.0, e.top + kProbeMargin), CPoint2D(0.0, e.bottom - kProbeMargin));
    // An outline that does not cross the axis twice has no half profile.
    if (hits.size() < 2)
        return false;
    std::sort(hits.begin(), hits.end(), [](const PathHit& a, const PathHit& b) { return a.point.y < b.point.y; });
    const CPoint2D low = hits.front().point;
    const CPoint2D high = hits.back().point;
    // The ring now begins at the lowest crossing. Its params are counted from there, so the
    // earlier hits no longer fit and the axis is probed again.
    CPointList path = RestartRing(profileWork, hits.front());
    // Up the side X >= 0 to the highest crossing.
    const std::vector<PathHit> again =
        IntersectPath(path, CPoint2D(0.0, e.top + kProbeMargin), CPoint2D(0.0, e.bottom - kProbeMargin));
    std::optional<double> endParam;
    for (const PathHit& h : again)
        if (h.param > 0.0 && Manhattan(h.point, high) < 1e-6) {
            endParam = h.param;
            break;
        }
    if (!endParam || Manhattan(low, high) < kSamePoint)
        return false;
    // The ring runs counter-clockwise, so the way from the lowest to the highest crossing is the
    // right-hand side of the outline.
    halfProfile = TrimEnd(path, *endParam);
    profileMonotone = 1;
    // Each point is compared with the one before it: a fall from 10 to 9.6 is tolerated, a fall
    // from 10 to 9.4 is not.
    for (int i = 1; i < halfProfile.GetSize(); ++i)
        if (halfProfile.GetAt(i)->y + kMonotoneDrop < halfProfile.GetAt(i - 1)->y) {
            profileMonotone = 0;
            break;
        }
    return halfProfile.GetSize() >= 2;
}

// 0 gives the first point of the cut path and any other value the last. Without a cut path the
// answer is the origin, which callers can't tell from a real end there.
CPoint2D CStlRotation::GetCutPathEnd(int which) const
{
    if (cutPath.IsEmpty())
        return CPoint2D(0.0, 0.0);
    return which == 0 ? *cutPath.Points().front() : *cutPath.Points().back();
}

// Moves the chosen end by the part's safe offset in the direction of its safe angle, in radians.
// An offset of 10 at angle 0 lies 10 further out in X. As which is used as an index here, it must
// be 0 or 1.
CPoint2D CStlRotation::GetSafePoint(int which, const CStlPart& part) const
{
    const CPoint2D end = GetCutPathEnd(which);
    const double d = part.safeOffset[static_cast<std::size_t>(which)];
    const double a = part.safeAngle[static_cast<std::size_t>(which)];
    return CPoint2D(end.x + d * std::cos(a), end.y + d * std::sin(a));
}

// Needs the half profile from BuildProfile. The steps work on a copy, and the rotation's members
// change only at the end, so a failure leaves them as they were.
bool CStlRotation::BuildCutPath(CStlPart& part)
{
    CPointList c = halfProfile;
    if (c.GetSize() < 2)
        return false;
    const CRect2D r = Extents(halfProfile);
    const C3DBox b = part.solid.GetExtents();
    const double tolerance = CheckedCuttingToleranceMM();
    // The highest point of the solid can lie off the axis, so the half profile may end below it.
    // It is then led up to the full height. Profile and solid still share one height scale here,
    // which the final shift ends.
    if (c.GetLast()->y < b.maxZ - kSamePoint && part.minAxisDistance[1] > kSamePoint)
        c.AddPoint(c.Points().front()->x, b.maxZ);
    if (c.Points().front()->y > b.minZ + kSamePoint)
        c.InsertPoint(0, c.GetLast()->x, b.minZ);
    const double h = r.top - part.cutoutOffset[1];
    // The two cutouts must leave some height between them: with the top at 100, a top cutout of 60
    // and a bottom cutout of 40, h is 40 and nothing remains.
    if (h - part.cutoutOffset[0] < tolerance)
        return false;
    // A profile with undercuts can pass one height several times. The crossing farthest along the
    // path is taken, so the top cut keeps all that comes before it and the bottom cut removes all
    // that comes before it.
    const auto farthest = [](const std::vector<PathHit>& hits) {
        return std::max_element(hits.begin(), hits.end(),
                                [](const PathHit& a, const PathHit& b) { return a.param < b.param; });
    };
    if (part.cutoutOffset[1] > tolerance) {
        const auto hits = IntersectPath(c, CPoint2D(r.right + kProbeMargin, h), CPoint2D(r.left - kProbeMargin, h));
        if (!hits.empty())
            c = TrimEnd(c, farthest(hits)->param);
    }
    if (part.cutoutOffset[0] > tolerance) {
        const double y = r.bottom + part.cutoutOffset[0];
        const auto hits = IntersectPath(c, CPoint2D(r.right + kProbeMargin, y), CPoint2D(r.left - kProbeMargin, y));
        if (!hits.empty())
            c = TrimStart(c, farthest(hits)->param);
    }
    // Kept off the axis at the top and at the bottom end.
    const CRect2D r2 = Extents(c);
    const double m1 = part.minAxisDistance[1];
    // With a distance of 5, a path ending on the axis at height 100 and crossing X = 5 at height
    // 92 is cut there and led straight up to (5, 100). Without a crossing the end stays as it is.
    if (m1 - kSamePoint > c.GetLast()->x && m1 > kSamePoint) {
        auto hits = IntersectPath(c, CPoint2D(m1, r2.top + kProbeMargin), CPoint2D(m1, r2.bottom));
        if (!hits.empty()) {
            const auto highest = std::max_element(
                hits.begin(), hits.end(), [](const PathHit& a, const PathHit& b) { return a.point.y < b.point.y; });
            c = TrimEnd(c, highest->param);
            if (Manhattan(*c.GetLast(), CPoint2D(m1, r2.top)) >= kSamePoint)
                c.AddPoint(m1, r2.top);
        }
    }
    const double m0 = part.minAxisDistance[0];
    // The same at the bottom, with the lowest crossing and a new first point at the bottom height.
    if (m0 - kSamePoint > c.Points().front()->x) {
        auto hits = IntersectPath(c, CPoint2D(m0, r2.bottom - kProbeMargin), CPoint2D(m0, r2.top));
        if (!hits.empty()) {
            const auto lowest = std::min_element(
                hits.begin(), hits.end(), [](const PathHit& a, const PathHit& b) { return a.point.y < b.point.y; });
            c = TrimStart(c, lowest->param);
            if (Manhattan(*c.Points().front(), CPoint2D(m0, r2.bottom)) >= kSamePoint)
                c.InsertPoint(0, m0, r2.bottom);
        }
    }
    if (part.applyFullMinAxisDistance != 0) {
        const double d = part.fullMinAxisDistance;
        const CRect2D r3 = Extents(c);
        auto hits = IntersectPath(c, CPoint2D(d, r3.top + kProbeMargin), CPoint2D(d, r3.bottom - kProbeMargin));
        // The crossings must be in path order, since each one ends a piece and starts the next.
        std::sort(hits.begin(), hits.end(), [](const PathHit& a, const PathHit& b) { return a.param < b.param; });
        // Without a crossing the whole path is on one side: inside the wall it becomes a straight
        // line at distance d, outside it is left alone.
        if (hits.empty()) {
            if ((r3.left + r3.right) / 2.0 <= d) {
                c.RemoveAll();
                c.AddPoint(d, r3.bottom);
                c.AddPoint(d, r3.top);
            }
        } else {
            const CPointList copy = c;
            const double end = copy.GetSize() - 1;
            c.RemoveAll();
            double from = 0.0;
            // There is one piece more than there are crossings: two of them give start to first,
            // first to second and second to end.
            for (std::size_t k = 0; k <= hits.size(); ++k) {
                const double to = k < hits.size() ? hits[k].param : end;
                AppendAxisPiece(c, SubPath(copy, from, to), d, r3.bottom, r3.top, k == hits.size());
                from = to;
            }
            if (c.GetSize() < 2)
                return false;
        }
    }
    // The cut path is set down on height 0, and both profiles move by the same amount to stay
    // aligned with it. sectionContour is not moved.
    const double bottom = Extents(c).bottom;
    c.Offset(0.0, -bottom);
    profileWork.Offset(0.0, -bottom);
    halfProfile.Offset(0.0, -bottom);
    cutPath = std::move(c);
    return true;
}

// --- the part ---------------------------------------------------------------------------------------

bool CStlPart::ComputeCuts()
{
    heightCache = solid.GetExtents().SizeZ();
    // Starts at 1 and is combined with each rotation's flag, so a single profile that is not
    // monotone clears it.
    allProfilesMonotone = 1;
    // The candidates' cut paths belong to the previous state and are emptied, not rebuilt.
    for (int i = 0; i < candidates.GetSize(); ++i)
        candidates[i].cutPath.RemoveAll();
    for (int i = 0; i < rotations.GetSize(); ++i) {
        CStlRotation& r = rotations[i];
        // BuildProfile must come first because BuildCutPath works on its half profile. If one
        // rotation fails, those before it keep their new paths.
        if (!r.BuildProfile() || !r.BuildCutPath(*this))
            return false;
        allProfilesMonotone &= r.profileMonotone;
    }
    ClearSectionCache();
    return true;
}

bool CStlPart::Compute()
{
    // The solid may have been edited in place since the last cut.
    m_sectionIndex.reset();
    heightCache = solid.GetExtents().SizeZ();
    cutMeshBuilt = 0;
    candidates.DeleteAll();
    // A custom list that has entries is kept with its angles. Otherwise an even, untwisted list is
    // made from rotationsNumber.
    if (rotations.custom == 0 || rotations.IsEmpty()) {
        rotations.custom = 0;
        rotations.twisted = 0;
        rotations.SetEven(rotationsNumber);
    }
    // Forced, because outlines kept from an earlier computation may not match the solid any more.
    if (!rotations.ComputeProfiles(*this, true))
        return false;
    return ComputeCuts();
}

// Greatest X reached by any cut path, so ComputeCuts must have run. Rotations without a path are
// skipped, and the result is 0 if none has one.
double CStlPart::GetMaxRadius() const
{
    double radius = 0.0;
    for (int i = 0; i < rotations.GetSize(); ++i)
        if (!rotations[i].cutPath.IsEmpty())
            radius = std::max(radius, rotations[i].cutPath.GetBounds().right);
    return radius;
}

// Like GetSafePoint, but for any path, with sx and sy scaling the direction. For an end at (20,
// 0), offset 10, angle 0 and sx = -1 the point is (10, 0). It becomes the new first or last point
// of the path.
bool CStlPart::AddSafePoint(CPointList& path, int which, double sx, double sy) const
{
    if (path.IsEmpty())
        return false;
    const std::size_t w = which == 0 ? 0 : 1;
    const double d = safeOffset[w];
    // No offset means no extra point, which still counts as success. Only an empty path gives
    // false.
    if (std::abs(d) < kSamePoint)
        return true;
    const double a = safeAngle[w];
    const CPoint2D end = w == 0 ? *path.Points().front() : *path.Points().back();
    const CPoint2D safe(end.x + sx * d * std::cos(a), end.y + sy * d * std::sin(a));
    if (w == 0)
        path.InsertCopy(0, safe);
    else
        path.AddCopy(safe);
    return true;
}
