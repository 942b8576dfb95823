#include "core/model/KindTransformChain.h"

#include "core/geometry/CTransform2D.h"
#include "core/model/CCurve.h"
#include "core/model/CurveGripHooks.h"
#include "core/model/CurveTransformHooks.h"

#include <utility>

void ChainKindTransforms(int16_t kind, std::function<void(CCurve&, const CTransform2D&)> apply,
                         std::function<void(CCurve&, double dx, double dy)> move)
{
    CCurveTransformHooks& h = GetCurveTransformHooks();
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
        if (index == 0 && point(c, p))
            c.MoveCurve(x - p.x, y - p.y);
    };
}
