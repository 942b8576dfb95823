#include "cad/commands/draw/DoubleLine.h"

#include "cad/commands/CadViewCore.h"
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

int BuildDoubleLine(CCurve& centre, const CommandDefaults& values, CQVKCurves& out)
{
    out.RemoveAllCurves();
    // Positive offsets lie to the right of the path's direction: the side at
    // +left offset and the one at -right offset are the two walls.
    AddOffset(centre, values.dlineLeftOffset, out);
    const int leftCount = out.GetSize();
    AddOffset(centre, -values.dlineRightOffset, out);
    if (out.GetSize() == 0)
        return 0;
    if (values.dlineTerminators != 0 && leftCount == 1 && out.GetSize() == 2 && !out.GetAt(0)->IsClosed() &&
        !out.GetAt(1)->IsClosed()) {
        CCurve& left = *out.GetAt(0);
        CCurve& right = *out.GetAt(1);
        CPoint2D leftStart, leftEnd, rightStart, rightEnd;
        left.GetEndPoint(0, leftStart);
        left.GetEndPoint(1, leftEnd);
        right.GetEndPoint(0, rightStart);
        right.GetEndPoint(1, rightEnd);
        if (values.dlineTerminators == 1 || values.dlineTerminators == 3)
            AddTerminator(out, rightStart, leftStart, values.dlineTerminatorType);
        if (values.dlineTerminators == 2 || values.dlineTerminators == 3)
            AddTerminator(out, leftEnd, rightEnd, values.dlineTerminatorType);
    }
    out.JoinCurves(geometry_tol::kLength, false);
    return out.GetSize();
}
