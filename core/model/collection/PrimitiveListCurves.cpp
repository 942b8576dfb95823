// Exploding a primitive list into entities of a collection: kept apart from
// the list itself, which sits below the collection.
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/collection/CQVKCurves.h"

// Walks the primitives in order, adding one entity to the target per arc, circle or non-degenerate
// line, and returns how many it made. Order matters: the pen position, color and weight carry over
// from one primitive to the next.
int CPrimitiveList::ToCurves(CQVKCurves& target, int16_t color, int16_t layer, int16_t lineweight) const
{
    int made = 0;
    int16_t currentColor = color;
    int16_t currentWeight = lineweight;
    double lastX = m_origin.x;
    double lastY = m_origin.y;
    // Captures by reference, so an entity takes the color and weight in force when it is made.
    const auto finish = [&](CCurve* c) {
        c->SetColor(currentColor);
        c->SetLayer(layer);
        c->lineweight = currentWeight;
        ++made;
    };
    for (const CDrawPrimitive& p : m_items) {
        const double x1 = m_origin.x + p.f1;
        const double y1 = m_origin.y + p.f2;
        const double x2 = m_origin.x + p.f3;
        const double y2 = m_origin.y + p.f4;
        switch (p.type) {
        case 0:
        case 4:
        case 1: {
            // Type 1 continues from the previous line's end, or from the origin if no line came
            // before.
            const double sx = p.type == 1 ? lastX : x1;
            const double sy = p.type == 1 ? lastY : y1;
            if (PointsDiffer(sx, sy, x2, y2)) {
                CCurve* c = target.AddNewCurve(nullptr);
                c->MakeSegment(CPoint2D(sx, sy), CPoint2D(x2, y2), CurveKind::Line);
                finish(c);
            }
            // The pen moves even when the line was skipped; arcs and circles leave it alone.
            lastX = x2;
            lastY = y2;
            break;
        }
        case 2:
        case 5: {
            CCurve* c = target.AddNewCurve(nullptr);
            // Here f3 and f4 are passed without the origin offset.
            c->SetArcPathFwd(x1, y1, p.f5, p.f3, p.f4, 1);
            c->kind = CurveKind::Arc;
            finish(c);
            break;
        }
        case 3: {
            CCurve* c = target.AddNewCurve(nullptr);
            c->MakeCircle(x1, y1, p.f5);
            finish(c);
            break;
        }
        case 7:
            // A negative value restores the caller's setting; a weight of 2.7 truncates to 2.
            currentColor = p.color < 0 ? color : p.color;
            currentWeight = p.f5 < 0.0f ? lineweight : static_cast<int16_t>(p.f5);
            break;
        default: break;
        }
    }
    return made;
}
