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
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/SortedArrays.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <unordered_set>

namespace {

// Arrays and align leave at most this many entities showing grips.
constexpr int kGripsAfterCopy = 1;

std::vector<CCurve*> SelectedLive(const CQVKCurves& c)
{
    // A snapshot taken before any copy is made, so the arrays do not copy their own copies. The
    // pointers stay valid while the collection grows, because it holds entities by pointer.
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
    // Only neighbouring entries form a run: ids 7, 7, 9, 7 give three calls, the first with two
    // grip numbers. A list that is not grouped by entity would split one entity's vertices over
    // several calls.
    while (i < grips.GetSize()) {
        const int32_t id = grips.GetAt(i)->entityId;
        std::vector<int> indexes;
        while (i < grips.GetSize() && grips.GetAt(i)->entityId == id)
            indexes.push_back(grips.GetAt(i++)->gripIndex);
        // Ids of zero or below are passed over. A false from the callback ends the walk and
        // becomes the result, while an empty list gives true.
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
    // FollowChange is tried only on an associated entity. When it declines by returning false, the
    // plain transform runs, so the entity is still carried along with the others.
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
        // Entities in the transformed set have had the change already; handing it to them again
        // would apply it twice.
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
        // Scale, rotate and move do not commute in general, so the records must arrive in the
        // order in which the entities were transformed.
        for (const CDimChangeRecord& change : changes)
            ops.FollowAssociated(*c, curves, change);
    }
}

// --- the stored range ----------------------------------------------------------------------------

// How a transform moves a point, and how it changes an entity (pieces it makes
// go into the given collection).
using PointMap = std::function<void(CPoint2D&)>;
using EntityMap = std::function<void(CCurve&, CQVKCurves&)>;

// Kinds whose checked stored values are all coordinates within the box of
// their path (radii and bulges included; a text's own fields are not range
// checked): the box carried by the transform bounds them.
bool BoxBoundsStoredValues(const CCurve& c)
{
    using namespace CurveKind;
    const PathObj* p = c.path.get();
    // An entity without a path has no box to judge by and gets false, which sends it to the copy
    // test in StaysStorable.
    return p && (p->kind == PATH_LINE || p->kind == PATH_ARC || p->kind == PATH_POLYLINE) &&
           (c.kind == Line || c.kind == Circle || c.kind == Polyline || c.kind == Arc || c.kind == Point ||
            c.kind == Text || c.kind == MultilineText || c.kind == Attribute);
}

// Half the range leaves room for a radius as large as the box.
bool BoxMapsWithinHalfRange(const PathBox& b, const PointMap& map)
{
    // Four corners are enough for moves, turns, scalings and mirrorings, because such maps carry
    // the box into the shape its mapped corners span. If the largest coordinate were 1000, corners
    // mapped to 500 would pass and 501 would fail.
    const double limit = geometry_tol::kLargestCoordinate / 2.0;
    for (CPoint2D q :
         {CPoint2D(b.xmin, b.ymin), CPoint2D(b.xmax, b.ymin), CPoint2D(b.xmax, b.ymax), CPoint2D(b.xmin, b.ymax)}) {
        map(q);
        // Written as a negated condition so that a NaN from the map counts as out of range;
        // comparing with > would let it through.
        if (!(std::fabs(q.x) <= limit && std::fabs(q.y) <= limit))
            return false;
    }
    return true;
}

// Whether the transform leaves every one of entities storable. Plain
// entities are decided by their box; the others, and those near the range's
// end, by a transformed copy.
bool StaysStorable(CQVKCurves& owner, const std::vector<const CCurve*>& entities, const PointMap& map,
                   const EntityMap& apply)
{
    std::unique_ptr<CQVKCurves> scratch;
    for (const CCurve* c : entities) {
        if (BoxBoundsStoredValues(*c) && BoxMapsWithinHalfRange(c->path->box, map))
            continue;
        if (!scratch)
            scratch = CQVKCurves::CreateSharingTables(&owner);
        CCurve* copy = scratch->AddNewCurve(nullptr);
        copy->Copy(*c);
        apply(*copy, *scratch);
        bool storable = true;
        // The transform may have added pieces and erased the copy, so the whole scratch list is
        // examined and erased entries are ignored.
        for (int i = 0; i < scratch->GetSize() && storable; ++i) {
            const CCurve* e = scratch->GetAt(i);
            storable = e->IsErased() || IsStorable(*e);
        }
        scratch->RemoveAllCurves();
        if (!storable)
            return false;
    }
    return true;
}

// Returns false so that callers can report and fail in one statement. They call it before changing
// anything, so a refused transform is not left half done.
bool RefuseTransform()
{
    ReportMessage(IDS_TRANSFORM_OUT_OF_RANGE, {geometry_tol::kLargestCoordinate}, MessageType::Warning);
    return false;
}

std::vector<const CCurve*> AllOf(const CQVKCurves& c, bool liveOnly)
{
    std::vector<const CCurve*> out;
    for (int i = 0; i < c.GetSize(); ++i)
        if (const CCurve* e = c.GetAt(i); !liveOnly || !e->IsErased())
            out.push_back(e);
    return out;
}

}  // namespace

// --- whole collection --------------------------------------------------------------------------

bool CQVKCurves::MoveAll(double dx, double dy)
{
    // The check and the loop below cover the same entities, erased ones included. If the loop
    // reached more than was checked, an out-of-range value could be stored.
    if (!StaysStorable(
            *this, AllOf(*this, false),
            [&](CPoint2D& p) {
                p.x += dx;
                p.y += dy;
            },
            [&](CCurve& e, CQVKCurves&) { e.MoveCurve(dx, dy); }))
        return RefuseTransform();
    const CDimChangeRecord change = MoveRecord(dx, dy);
    for (CCurve* c : m_curves)
        TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.MoveCurve(dx, dy); });
    return true;
}

bool CQVKCurves::RotateAll(const CPoint2D& centre, double angle)
{
    if (!StaysStorable(
            *this, AllOf(*this, false), [&](CPoint2D& p) { CCurve::RotatePoint(p, centre, angle); },
            [&](CCurve& e, CQVKCurves&) { e.Rotate(centre, angle); }))
        return RefuseTransform();
    const CDimChangeRecord change = AboutRecord(DimChangeCode::Rotate, centre, angle);
    for (CCurve* c : m_curves)
        TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.Rotate(centre, angle); });
    return true;
}

bool CQVKCurves::ScaleAll(const CPoint2D& centre, double factor)
{
    if (!StaysStorable(
            *this, AllOf(*this, false), [&](CPoint2D& p) { CCurve::ScalePoint(p, centre, factor); },
            [&](CCurve& e, CQVKCurves&) { e.Scale(centre, factor); }))
        return RefuseTransform();
    const CDimChangeRecord change = AboutRecord(DimChangeCode::Scale, centre, factor);
    for (CCurve* c : m_curves)
        TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.Scale(centre, factor); });
    return true;
}

bool CQVKCurves::ScaleXYAll(const CPoint2D& centre, double sx, double sy, CUndoStep* step)
{
    const int n = GetSize();
    // Trial copies put their pieces in the scratch collection and pass no undo step, so the check
    // leaves neither entities nor undo records behind.
    if (!StaysStorable(
            *this, AllOf(*this, true), [&](CPoint2D& p) { CCurve::ScalePointXY(p, centre, sx, sy); },
            [&](CCurve& e, CQVKCurves& pieces) { e.ScaleXY(centre, sx, sy, &pieces, nullptr, 1); }))
        return RefuseTransform();
    // Replacement pieces are appended behind; they are scaled already.
    for (int i = 0; i < n; ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsErased())
            c->ScaleXY(centre, sx, sy, this, step, n);
    }
    return true;
}

bool CQVKCurves::MirrorAll(const CPoint2D& a, const CPoint2D& b)
{
    if (!StaysStorable(
            *this, AllOf(*this, true), [&](CPoint2D& p) { CCurve::MirrorPoint(p, a, b); },
            [&](CCurve& e, CQVKCurves&) { e.Mirror(a, b); }))
        return RefuseTransform();
    CDimChangeRecord change;
    change.code = DimChangeCode::Mirror;
    change.mirror1 = a;
    change.mirror2 = b;
    for (CCurve* c : m_curves)
        if (!c->IsErased())
            TransformKeepingAssociation(*c, change, [&](CCurve& e) { e.Mirror(a, b); });
    return true;
}

void CQVKCurves::ExtendOpenEnds(double distance, int anyKind)
{
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes no entity.
    for (CCurve* c : m_curves)
        if (!c->IsErased())
            ::ExtendOpenEnds(*c, distance, anyKind);
}

bool CQVKCurves::TransformAll(const CTransform2D& transform)
{
    if (transform.IsIdentity())
        return true;
    // A pure translation takes the MoveAll path with the offsets from the third column, which
    // keeps associations through the change record and moves erased entities too.
    if (transform.IsTranslation())
        return MoveAll(transform.GetElement(0, 2), transform.GetElement(1, 2));
    if (!StaysStorable(
            *this, AllOf(*this, true), [&](CPoint2D& p) { transform.TransformPoint(p); },
            [&](CCurve& e, CQVKCurves& pieces) { e.ApplyTransform(transform, &pieces); }))
        return RefuseTransform();
    // Fixed before the loop: pieces that ApplyTransform appends are already transformed and must
    // not be visited again.
    const int n = GetSize();
    for (int i = 0; i < n; ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsErased())
            c->ApplyTransform(transform, this);
    }
    return true;
}

namespace {
// Nesting of references followed by the layer refresh; deeper ones are
// left alone (a drawing that refers to itself would not end).
constexpr int kMaxXrefDepth = 50;

void RefreshXrefLayersAt(CQVKCurves& c, int depth)
{
    // The top call has depth 0, so levels 0 to 50 are refreshed and level 51 returns at once.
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
        // The range test relies on the dimension kinds being numbered together between these two;
        // a kind inserted there would be treated as a dimension.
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
    // A spacing matters only where there is more than one item along it: one row with dy 0 is
    // accepted, while two rows with dy 0 would put copies on top of each other and are refused.
    if (columns <= 0 || rows <= 0 || (columns > 1 && std::fabs(dx) < tol) || (rows > 1 && std::fabs(dy) < tol))
        return false;
    const std::vector<CCurve*> sources = SelectedLive(*this);
    if (sources.empty())
        return false;
    const auto offsetOf = [&](int i, int j) {
        // Columns step along columnAngle, rows at a right angle to rowAngle. With both angles 0,
        // dx 10 and dy 5, row 2 and column 3 lie at (30, 10).
        return CPoint2D(j * dx * std::cos(columnAngle) - i * dy * std::sin(rowAngle),
                        j * dx * std::sin(columnAngle) + i * dy * std::cos(rowAngle));
    };
    // The offsets grow with the row and column: the corner copies go furthest.
    const std::vector<const CCurve*> checked(sources.begin(), sources.end());
    // With a single row or column some corners coincide and are just tested twice. Since the
    // corners are checked before the first copy is made, a refusal adds nothing to the collection.
    for (const int i : {0, rows - 1}) {
        for (const int j : {0, columns - 1}) {
            const CPoint2D o = offsetOf(i, j);
            if (!StaysStorable(
                    *this, checked,
                    [&](CPoint2D& p) {
                        p.x += o.x;
                        p.y += o.y;
                    },
                    [&](CCurve& e, CQVKCurves&) { e.MoveCurve(o.x, o.y); }))
                return RefuseTransform();
        }
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Cell (0, 0) is the source itself, so 2 rows by 3 columns add five copies of each
            // source.
            if (i == 0 && j == 0)
                continue;
            const CPoint2D o = offsetOf(i, j);
            for (const CCurve* s : sources) {
                CCurve* copy = AddNewCurve(nullptr);
                copy->Copy(*s);
                copy->MoveCurve(o.x, o.y);
            }
        }
    }
    LimitGrips(kGripsAfterCopy);
    RecalcExtents(false);
    return true;
}

// Mode says what fixes the spacing: 0 takes count and fill angle, 1 count and step angle, 2 fill
// and step angle. Angles are in radians, and copies are made for k from 1 to count - 1, as the
// source holds place 0.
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
        // The fill angle is divided by the count, not by the gaps between items, so a full turn
        // does not put the last copy on the source: 360 degrees over 6 gives 60, with copies at 60
        // to 300.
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
        // The cast drops the fraction: a fill of 100 degrees at steps of 30 gives 3 items, the
        // source and copies at 30 and 60.
        count = static_cast<int>(std::fabs(fillAngle / stepAngle));
        // The direction comes from the sign of the fill angle alone; a fill of -90 degrees with a
        // step of 30 steps by -30.
        step = fillAngle > 0.0 ? std::fabs(stepAngle) : -std::fabs(stepAngle);
        break;
    default: return false;
    }
    // Without rotation an item shifts by the base point's own path round the centre. With centre
    // (0, 0), base (10, 0) and a quarter turn, the base point lands at (0, 10) and the item moves
    // by (-10, 10).
    const auto place = [&](CCurve& copy, double angle) {
        if (rotateItems) {
            copy.Rotate(centre, angle);
        } else {
            // The base point lands on its turned place; the item keeps its direction.
            copy.MoveCurve(centre.x + radius * std::cos(baseDirection + angle) - baseX,
                           centre.y + radius * std::sin(baseDirection + angle) - baseY);
        }
    };
    const std::vector<const CCurve*> checked(sources.begin(), sources.end());
    // Each angle is checked, since on a circle the copy that lies furthest out may be any of them.
    for (int k = 1; k < count; ++k) {
        const double angle = step * k;
        // Must describe the same motion as place, because the box test relies on this map instead
        // of a trial copy.
        const PointMap map = [&](CPoint2D& p) {
            if (rotateItems) {
                CCurve::RotatePoint(p, centre, angle);
            } else {
                p.x += centre.x + radius * std::cos(baseDirection + angle) - baseX;
                p.y += centre.y + radius * std::sin(baseDirection + angle) - baseY;
            }
        };
        if (!StaysStorable(*this, checked, map, [&](CCurve& e, CQVKCurves&) { place(e, angle); }))
            return RefuseTransform();
    }
    for (int k = 1; k < count; ++k) {
        const double angle = step * k;
        for (const CCurve* s : sources) {
            CCurve* copy = AddNewCurve(nullptr);
            copy->Copy(*s);
            place(*copy, angle);
        }
    }
    LimitGrips(kGripsAfterCopy);
    RecalcExtents(false);
    return true;
}

// Carries s1 onto t1 and turns the line from s1 to s2 into the direction from t1 to t2, scaling to
// its length if asked. With a step the selected entities are changed in place under undo; without
// one, copies are placed and the originals stay.
bool CQVKCurves::AlignSelection(const CPoint2D& s1, const CPoint2D& s2, const CPoint2D& t1, const CPoint2D& t2,
                                bool scaleToo, CUndoStep* step)
{
    const double tol = ModelLengthTolerance();
    const double sourceLength = std::hypot(s2.x - s1.x, s2.y - s1.y);
    const double targetLength = std::hypot(t2.x - t1.x, t2.y - t1.y);
    // Two points that nearly coincide give no usable direction, and a zero source length would
    // divide by zero below.
    if (sourceLength < tol || targetLength < tol)
        return false;
    const double factor = targetLength / sourceLength;
    // For s1 (0, 0), s2 (2, 0), t1 (5, 5) and t2 (5, 9) the factor is 2, the angle a quarter turn
    // and the offset (5, 5). With scaling, s2 goes to (4, 0), then (0, 4), then (5, 9), which is
    // t2.
    const double angle = std::atan2(t2.y - t1.y, t2.x - t1.x) - std::atan2(s2.y - s1.y, s2.x - s1.x);
    const double ox = t1.x - s1.x;
    const double oy = t1.y - s1.y;
    // The records must repeat the order used in place: scale and turn about s1 while it is still
    // where it was, then move.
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
    std::vector<const CCurve*> placed;
    for (int i = 0; i < n; ++i)
        if (GetAt(i)->IsSelected() && (!step || IsCurveEditable(i)))
            placed.push_back(GetAt(i));
    const PointMap map = [&](CPoint2D& p) {
        if (scaleToo)
            CCurve::ScalePoint(p, s1, factor);
        CCurve::RotatePoint(p, s1, angle);
        p.x += ox;
        p.y += oy;
    };
    if (!StaysStorable(*this, placed, map, [&](CCurve& e, CQVKCurves&) { place(e); }))
        return RefuseTransform();
    std::unordered_set<int32_t> placedInPlace;
    if (step)
        for (int i = 0; i < n; ++i)
            if (GetAt(i)->IsSelected() && IsCurveEditable(i))
                placedInPlace.insert(GetAt(i)->id);
    // A dimension placed with every entity it measures keeps its associations.
    auto measuresOnlyPlaced = [&](const CCurve& c) {
        const std::vector<int32_t> ids = GetKindOps(c.kind).AssociatedIds(c);
        // Without this test an entity that measures nothing would pass the loop below and go
        // through FollowChange, not place.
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

bool CQVKCurves::MoveGripGroups(double dx, double dy, const CSelectedGripArray& grips)
{
    std::unique_ptr<CQVKCurves> scratch = CreateSharingTables(this);
    // First pass: each group is tried on a copy, and the first result that cannot be stored stops
    // it. Real vertices move only in the second pass, once the groups have passed, so a refusal
    // does not leave some entities moved and others not.
    const bool storable = ForEachGripRun(grips, [&](int32_t id, const std::vector<int>& indexes) {
        const CCurve* c = FindCurveById(id);
        // An id that has no entity is skipped in both passes and does not block the rest.
        if (!c)
            return true;
        CCurve* copy = scratch->AddNewCurve(nullptr);
        copy->Copy(*c);
        copy->MovePickedVertices(dx, dy, indexes);
        const bool ok = IsStorable(*copy);
        scratch->RemoveAllCurves();
        return ok;
    });
    if (!storable)
        return RefuseTransform();
    ForEachGripRun(grips, [&](int32_t id, const std::vector<int>& indexes) {
        if (CCurve* c = FindCurveById(id))
            c->MovePickedVertices(dx, dy, indexes);
        return true;
    });
    return true;
}

bool CQVKCurves::CanMoveGripGroups(double dx, double dy, const CSelectedGripArray& grips)
{
    // A query that moves nothing. It is false as soon as one entity refuses its group; missing
    // entities and an empty list do not stand in the way.
    return ForEachGripRun(grips, [&](int32_t id, const std::vector<int>& indexes) {
        CCurve* c = FindCurveById(id);
        return !c || c->CanMovePickedVertices(dx, dy, indexes);
    });
}
