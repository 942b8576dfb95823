#include "cad/commands/draw/DoubleLine.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/EntityContain.h"

#include <numbers>

namespace {

// The offset of the centre line, with the closing arc of a closed result put right.
void AddOffset(CCurve& centre, double distance, CQVKCurves& out)
{
    const int before = out.GetSize();
    centre.OffsetByDistance(out, distance, false);
    for (int i = before; i < out.GetSize(); ++i)
        if (CCurve* c = out.GetAt(i); c && c->IsClosed())
            NormalizeClosingArc(*c);
}

// A straight or half-circle terminator from a to b (the half circle turns
// counter-clockwise from a).
void AddTerminator(CQVKCurves& out, const CPoint2D& a, const CPoint2D& b, int32_t type)
{
    CCurve* c = out.AddNewCurve(nullptr);
    if (type == 0)
        c->MakeSegment(a, b, CurveKind::Line);
    else
        c->MakeArcStartEndAngle(a, b, std::numbers::pi);
}

}  // namespace

int BuildDoubleLine(CCurve& centre, const DoubleLineForm& form, CQVKCurves& out)
{
    out.RemoveAllCurves();
    // Positive offsets lie to the right of the path's direction: the side at
    // +left offset and the one at -right offset are the two walls.
    AddOffset(centre, form.left, out);
    const int leftCount = out.GetSize();
    AddOffset(centre, -form.right, out);
    if (out.GetSize() == 0)
        return 0;
    if (form.terminators != 0 && leftCount == 1 && out.GetSize() == 2 && !out.GetAt(0)->IsClosed() &&
        !out.GetAt(1)->IsClosed()) {
        CCurve& left = *out.GetAt(0);
        CCurve& right = *out.GetAt(1);
        CPoint2D leftStart, leftEnd, rightStart, rightEnd;
        left.GetEndPoint(0, leftStart);
        left.GetEndPoint(1, leftEnd);
        right.GetEndPoint(0, rightStart);
        right.GetEndPoint(1, rightEnd);
        if (form.terminators == 1 || form.terminators == 3)
            AddTerminator(out, rightStart, leftStart, form.terminatorType);
        if (form.terminators == 2 || form.terminators == 3)
            AddTerminator(out, leftEnd, rightEnd, form.terminatorType);
    }
    out.JoinCurves(geometry_tol::kLength, false);
    return out.GetSize();
}
