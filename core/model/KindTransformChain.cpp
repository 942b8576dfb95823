/*
 * Lets one curve kind answer the shared transform and grip hooks, and handles the outline and
 * stored placement that go with it. Each hook is replaced by a closure that tests the kind, serves
 * its own curves and passes the rest to the hook it captured, so the latest installed is asked
 * first. Mirror, rotation and scaling are first turned into one matrix, so a kind needs a single
 * routine for them. Reading a placement must follow the field order used by writing.
 */
#include "core/model/KindTransformChain.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/CCurve.h"
#include "core/model/CQVKCurves.h"
#include "core/model/CurveGripHooks.h"
#include "core/model/CurveTransformHooks.h"
#include "core/model/ModelIO.h"

#include <cmath>

#include <utility>

void ChainKindTransforms(int16_t kind, std::function<void(CCurve&, const CTransform2D&)> apply,
                         std::function<void(CCurve&, double dx, double dy)> move)
{
    CCurveTransformHooks& h = GetCurveTransformHooks();
    // The capture copies the hook installed so far before the assignment replaces it; without that
    // copy the other kinds would lose their mirror. With no earlier hook, a curve of another kind
    // is left unchanged.
    h.mirror = [kind, apply, previous = h.mirror](CCurve& c, const CPoint2D& a, const CPoint2D& b) {
        if (c.kind != kind) {
            if (previous)
                previous(c, a, b);
            return;
        }
        CTransform2D t;
        t.MirrorAbout(a, b);
        apply(c, t);
    };
    h.rotate = [kind, apply, previous = h.rotate](CCurve& c, const CPoint2D& centre, double angle) {
        if (c.kind != kind) {
            if (previous)
                previous(c, centre, angle);
            return;
        }
        CTransform2D t;
        t.RotateAbout(centre, angle);
        apply(c, t);
    };
    h.scale = [kind, apply, previous = h.scale](CCurve& c, const CPoint2D& centre, double factor) {
        if (c.kind != kind) {
            if (previous)
                previous(c, centre, factor);
            return;
        }
        CTransform2D t;
        t.ScaleAbout(centre, factor, factor);
        apply(c, t);
    };
    // For its own kind the target is dropped, as apply takes just the curve and the matrix;
    // earlier hooks still receive it.
    h.scaleXY = [kind, apply, previous = h.scaleXY](CCurve& c, const CPoint2D& centre, double sx, double sy,
                                                    CQVKCurves* target) {
        if (c.kind != kind) {
            if (previous)
                previous(c, centre, sx, sy, target);
            return;
        }
        CTransform2D t;
        t.ScaleAbout(centre, sx, sy);
        apply(c, t);
    };
    h.slant = [kind, apply, previous = h.slant](CCurve& c, const CTransform2D& t, CQVKCurves* target) {
        if (c.kind != kind) {
            if (previous)
                previous(c, t, target);
            return;
        }
        apply(c, t);
    };
    // This hook alone uses move, so it can be moved in, whereas apply is copied into five
    // closures.
    h.move = [kind, move = std::move(move), previous = h.move](CCurve& c, double dx, double dy) {
        if (c.kind != kind) {
            if (previous)
                previous(c, dx, dy);
            return;
        }
        move(c, dx, dy);
    };
}

void ChainInsertionGrip(int16_t kind, std::function<bool(const CCurve&, CPoint2D&)> point)
{
    CCurveGripHooks& h = GetCurveGripHooks();
    h.gripPoints = [kind, point, previous = h.gripPoints](CCurve& c, CPointList& list) {
        if (c.kind != kind) {
            if (previous)
                previous(c, list);
            return;
        }
        CPoint2D p;
        if (point(c, p))
            list.AddCopy(p);
    };
    h.moveGripPoint = [kind, point, previous = h.moveGripPoint](CCurve& c, double x, double y, int index,
                                                                const GripMoveOutputs& outputs, CVisitTracker* store) {
        if (c.kind != kind) {
            if (previous)
                previous(c, x, y, index, outputs, store);
            return;
        }
        CPoint2D p;
        // The point is asked for again so that the shift starts from its present position: with
        // the point at (10, 5), dragging to (12, 9) moves the curve by (2, 4). Other indexes do
        // nothing, because this kind lists a single grip.
        if (index == 0 && point(c, p))
            c.MoveCurve(x - p.x, y - p.y);
    };
}

void SetContentOutline(CCurve& c, CQVKCurves& content)
{
    c.path.reset();
    c.derivedPath.reset();
    content.RecalcExtents(false);
    // Extents from (0, 0) to (4, 2) give (0, 0), (4, 0), (4, 2), (0, 2) and (0, 0) again; the
    // repeated corner closes the outline.
    const CRect2D r = content.GetExtents(false);
    // Made whole: adding vertices one by one would drop the content as a cache.
    const PathPoint corners[5] = {
        {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}, {r.left, r.bottom}};
    c.path.reset(path_poly_from_points(corners, 5));
    if (c.path)
        path_update_box(c.path.get());
}

namespace {
// Stored values beyond this are damage, not drawing.
constexpr double kMaxStoredMagnitude = 1e12;

bool Sane(double v)
{
    // NaN fails the comparison and infinity exceeds the limit, so both are refused; exactly 1e12
    // still passes.
    return std::fabs(v) <= kMaxStoredMagnitude;
}
}  // namespace

bool ReadStoredPlacement(CMemFile& file, StoredPlacement& values, CTransform2D& placement)
{
    // Reading goes into locals, so a refused record leaves the caller's values and placement as
    // they were.
    StoredPlacement v;
    v.offsetX = ReadValue<double>(file);
    v.offsetY = ReadValue<double>(file);
    v.scale = ReadValue<double>(file);
    if (file.Failed() || !Sane(v.offsetX) || !Sane(v.offsetY) || !Sane(v.scale))
        return false;
    CTransform2D t;
    if (!t.Read(file))
        return false;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            if (!Sane(t.GetElement(r, k)))
                return false;
    values = v;
    placement = t;
    return true;
}

void WriteStoredPlacement(CMemFile& file, const StoredPlacement& values, const CTransform2D& placement)
{
    WriteValue(file, values.offsetX);
    WriteValue(file, values.offsetY);
    WriteValue(file, values.scale);
    placement.Write(file);
}
