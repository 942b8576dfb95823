// Transforms of a whole collection (placing and rescaling drawings, blocks
// and references), the rectangular and polar arrays and the align command on
// the selection, and the stretch of picked vertices.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/DimChangeRecord.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/UndoHistory.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/SortedArrays.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace {

// Arrays and align leave at most this many entities showing grips.
constexpr int kGripsAfterCopy = 1;

std::vector<CCurve*> SelectedLive(const CQVKCurves& c)
{
    std::vector<CCurve*> out;
    for (int i = 0; i < c.GetSize(); ++i) {
        CCurve* e = c.GetAt(i);
        if (e->IsSelected())
            out.push_back(e);
    }
    return out;
}

// Runs of equal entity ids in a picked-grip list: the id and its grip numbers.
template <class Fn>
bool ForEachGripRun(const CSelectedGripArray& grips, Fn&& fn)
{
    int i = 0;
    while (i < grips.GetSize()) {
        const int32_t id = grips.GetAt(i)->entityId;
        std::vector<int> indexes;
        while (i < grips.GetSize() && grips.GetAt(i)->entityId == id)
            indexes.push_back(grips.GetAt(i++)->gripIndex);
        if (id > 0 && !fn(id, indexes))
            return false;
    }
    return true;
}

bool IsAssociated(const CCurve& c)
{
    return !GetKindOps(c.kind).AssociatedIds(c).empty();
}

// A dimension transformed together with the entities it measures keeps its
// associations: the change runs through the change record, which puts them
// back, where the dimension's own transform would drop them.
template <class Fn>
void TransformKeepingAssociation(CCurve& c, const CDimChangeRecord& change, Fn plain)
{
    if (!IsAssociated(c) || !GetKindOps(c.kind).FollowChange(c, change))
        plain(c);
}

CDimChangeRecord MoveRecord(double dx, double dy)
{
    CDimChangeRecord r;
    r.code = DimChangeCode::Move;
    r.dx = dx;
    r.dy = dy;
    return r;
}

CDimChangeRecord AboutRecord(DimChangeCode code, const CPoint2D& centre, double value)
{
    CDimChangeRecord r;
    r.code = code;
    r.centre = centre;
    r.value = value;
    return r;
}

// The dimensions left out of a transform of some entities that are associated
// with one of them: each is handed the change records in order, so that it
// follows the entities it measures.
void FollowTransformedEntities(CQVKCurves& curves, const std::unordered_set<int32_t>& transformed,
                               const std::vector<CDimChangeRecord>& changes, CUndoStep& step, int sizeHint)
{
    if (transformed.empty())
        return;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (c->IsErased() || transformed.count(c->id) != 0)
            continue;
        const CKindOps& ops = GetKindOps(c->kind);
        bool follows = false;
        for (const int32_t id : ops.AssociatedIds(*c))
            follows = follows || transformed.count(id) != 0;
        if (!follows)
            continue;
        // The dimension changes as a whole, so undo must bring it back as a whole.
        step.RecordCurve(*c, sizeHint);
        for (const CDimChangeRecord& change : changes)
            ops.FollowAssociated(*c, curves, change);
    }
}

}  // namespace

// --- whole collection --------------------------------------------------------------------------

void CQVKCurves::MoveAll(double dx, double dy)
{
    const CDimChangeRecord change = MoveRecord(dx, dy);
    for (CCurve* c : m_curves)
        TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.MoveCurve(dx, dy); });
}

void CQVKCurves::RotateAll(const CPoint2D& centre, double angle)
{
    const CDimChangeRecord change = AboutRecord(DimChangeCode::Rotate, centre, angle);
    for (CCurve* c : m_curves)
        TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.Rotate(centre, angle); });
}

void CQVKCurves::ScaleAll(const CPoint2D& centre, double factor)
{
    const CDimChangeRecord change = AboutRecord(DimChangeCode::Scale, centre, factor);
    for (CCurve* c : m_curves)
        TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.Scale(centre, factor); });
}

void CQVKCurves::ScaleXYAll(const CPoint2D& centre, double sx, double sy, CUndoStep* step)
{
    // Replacement pieces are appended behind; they are scaled already.
    const int n = GetSize();
    for (int i = 0; i < n; ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsErased())
            c->ScaleXY(centre, sx, sy, this, step, n);
    }
}

void CQVKCurves::MirrorAll(const CPoint2D& a, const CPoint2D& b)
{
    CDimChangeRecord change;
    change.code = DimChangeCode::Mirror;
    change.mirror1 = a;
    change.mirror2 = b;
    for (CCurve* c : m_curves)
        if (!c->IsErased())
            TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.Mirror(a, b); });
}

void CQVKCurves::ExtendOpenEnds(double distance, int anyKind)
{
    for (CCurve* c : m_curves)
        if (!c->IsErased())
            ::ExtendOpenEnds(*c, distance, anyKind);
}

void CQVKCurves::TransformAll(const CTransform2D& transform)
{
    if (transform.IsIdentity())
        return;
    if (transform.IsTranslation()) {
        MoveAll(transform.GetElement(0, 2), transform.GetElement(1, 2));
        return;
    }
    const int n = GetSize();
    for (int i = 0; i < n; ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsErased())
            c->ApplyTransform(transform, this);
    }
}

namespace {
// Nesting of references followed by the layer refresh; deeper ones are
// left alone (a drawing that refers to itself would not end).
constexpr int kMaxXrefDepth = 50;

void RefreshXrefLayersAt(CQVKCurves& c, int depth)
{
    if (depth > kMaxXrefDepth)
        return;
    for (int i = 0; i < c.GetSize(); ++i) {
        CCurve* e = c.GetAt(i);
        if (e->GetKind() != CurveKind::Xref)
            continue;
        const CKindOps& ops = GetKindOps(e->kind);
        ops.RefreshReferenceLayers(*e);
        if (CQVKCurves* inner = ops.ReferenceCurves(*e))
            RefreshXrefLayersAt(*inner, depth + 1);
    }
}
}  // namespace

void CQVKCurves::RefreshXrefLayers()
{
    RefreshXrefLayersAt(*this, 0);
}

int CQVKCurves::RegenAssociatedDimensions(int flag, const CDrawContext* /*context*/)
{
    int count = 0;
    for (int i = 0; i < GetSize(); ++i) {
        CCurve* c = GetAt(i);
        if (c->IsErased() || c->GetKind() < CurveKind::LinearDim || c->GetKind() > CurveKind::RadialDim)
            continue;
        ++count;
        GetKindOps(c->kind).UpdateAssociation(*c, *this, flag);
    }
    return count;
}

void CQVKCurves::RebindAssociatedDimensions(int flag)
{
    for (int i = 0; i < GetSize(); ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsErased() && c->GetKind() >= CurveKind::LinearDim && c->GetKind() <= CurveKind::RadialDim)
            GetKindOps(c->kind).RebindAssociation(*c, *this, flag);
    }
}

// --- arrays and align ---------------------------------------------------------------------------

bool CQVKCurves::ArrayRectangular(int columns, int rows, double dx, double dy, double rowAngle, double columnAngle)
{
    const double tol = ModelLengthTolerance();
    if (columns <= 0 || rows <= 0 || (columns > 1 && std::fabs(dx) < tol) || (rows > 1 && std::fabs(dy) < tol))
        return false;
    const std::vector<CCurve*> sources = SelectedLive(*this);
    if (sources.empty())
        return false;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (i == 0 && j == 0)
                continue;
            const double ox = j * dx * std::cos(columnAngle) - i * dy * std::sin(rowAngle);
            const double oy = j * dx * std::sin(columnAngle) + i * dy * std::cos(rowAngle);
            for (const CCurve* s : sources) {
                CCurve* copy = AddNewCurve(nullptr);
                copy->Copy(*s);
                copy->MoveCurve(ox, oy);
            }
        }
    }
    LimitGrips(kGripsAfterCopy);
    RecalcExtents(false);
    return true;
}

bool CQVKCurves::ArrayPolar(const CPoint2D& centre, bool rotateItems, double baseX, double baseY, int mode, int count,
                            double fillAngle, double stepAngle)
{
    const std::vector<CCurve*> sources = SelectedLive(*this);
    if (sources.empty())
        return false;
    const double baseDirection = std::atan2(baseY - centre.y, baseX - centre.x);
    const double radius = std::hypot(baseX - centre.x, baseY - centre.y);
    double step = 0.0;
    switch (mode) {
    case 0:
        if (count == 0)
            return false;
        step = fillAngle / std::abs(count);
        break;
    case 1:
        if (std::fabs(stepAngle) < kModelGeomTolerance || count == 0)
            return false;
        count = std::abs(count);
        step = stepAngle;
        break;
    case 2:
        if (std::fabs(stepAngle) < kModelGeomTolerance || std::fabs(fillAngle) < kModelGeomTolerance)
            return false;
        count = static_cast<int>(std::fabs(fillAngle / stepAngle));
        step = fillAngle > 0.0 ? std::fabs(stepAngle) : -std::fabs(stepAngle);
        break;
    default: return false;
    }
    for (int k = 1; k < count; ++k) {
        const double angle = step * k;
        for (const CCurve* s : sources) {
            CCurve* copy = AddNewCurve(nullptr);
            copy->Copy(*s);
            if (rotateItems) {
                copy->Rotate(centre, angle);
            } else {
                // The base point lands on its turned place; the item keeps its direction.
                copy->MoveCurve(centre.x + radius * std::cos(baseDirection + angle) - baseX,
                                centre.y + radius * std::sin(baseDirection + angle) - baseY);
            }
        }
    }
    LimitGrips(kGripsAfterCopy);
    RecalcExtents(false);
    return true;
}

bool CQVKCurves::AlignSelection(const CPoint2D& s1, const CPoint2D& s2, const CPoint2D& t1, const CPoint2D& t2,
                                bool scaleToo, CUndoStep* step)
{
    const double tol = ModelLengthTolerance();
    const double sourceLength = std::hypot(s2.x - s1.x, s2.y - s1.y);
    const double targetLength = std::hypot(t2.x - t1.x, t2.y - t1.y);
    if (sourceLength < tol || targetLength < tol)
        return false;
    const double factor = targetLength / sourceLength;
    const double angle = std::atan2(t2.y - t1.y, t2.x - t1.x) - std::atan2(s2.y - s1.y, s2.x - s1.x);
    const double ox = t1.x - s1.x;
    const double oy = t1.y - s1.y;
    std::vector<CDimChangeRecord> changes;
    if (scaleToo)
        changes.push_back(AboutRecord(DimChangeCode::Scale, s1, factor));
    changes.push_back(AboutRecord(DimChangeCode::Rotate, s1, angle));
    changes.push_back(MoveRecord(ox, oy));
    auto place = [&](CCurve& c) {
        if (scaleToo)
            c.Scale(s1, factor);
        c.Rotate(s1, angle);
        c.MoveCurve(ox, oy);
    };
    int transformed = 0;
    const int n = GetSize();
    const int selected = CountSelected();
    std::unordered_set<int32_t> placedInPlace;
    if (step)
        for (int i = 0; i < n; ++i)
            if (GetAt(i)->IsSelected() && IsCurveEditable(i))
                placedInPlace.insert(GetAt(i)->id);
    // A dimension placed with every entity it measures keeps its associations.
    auto measuresOnlyPlaced = [&](const CCurve& c) {
        const std::vector<int32_t> ids = GetKindOps(c.kind).AssociatedIds(c);
        if (ids.empty())
            return false;
        for (const int32_t id : ids)
            if (placedInPlace.count(id) == 0)
                return false;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsSelected())
            continue;
        if (step) {
            if (!IsCurveEditable(i))
                continue;
            step->RecordCurve(c, selected);
            if (measuresOnlyPlaced(*c)) {
                for (const CDimChangeRecord& change : changes)
                    GetKindOps(c->kind).FollowChange(*c, change);
            } else {
                place(*c);
            }
        } else {
            CCurve* copy = AddNewCurve(nullptr);
            copy->Copy(*c);
            copy->SetSelected(false, 1);
            place(*copy);
        }
        ++transformed;
    }
    if (step) {
        // Dimensions left where they were follow the entities they measure,
        // the way those went; the rest read their anchors again.
        FollowTransformedEntities(*this, placedInPlace, changes, *step, selected);
        RegenAssociatedDimensions(1, nullptr);
    }
    LimitGrips(kGripsAfterCopy);
    RecalcExtents(false);
    return transformed > 0;
}

void CQVKCurves::MoveGripGroups(double dx, double dy, const CSelectedGripArray& grips)
{
    ForEachGripRun(grips, [&](int32_t id, const std::vector<int>& indexes) {
        if (CCurve* c = FindCurveById(id))
            c->MovePickedVertices(dx, dy, indexes);
        return true;
    });
}

bool CQVKCurves::CanMoveGripGroups(double dx, double dy, const CSelectedGripArray& grips)
{
    return ForEachGripRun(grips, [&](int32_t id, const std::vector<int>& indexes) {
        CCurve* c = FindCurveById(id);
        return !c || c->CanMovePickedVertices(dx, dy, indexes);
    });
}
