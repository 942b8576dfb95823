/*
 * Gives eight classes that answer the questions of CKindOps for arcs, circles, polylines, splines,
 * ellipses, elliptical arcs and points. Each concrete constructor hands one row of facts to the
 * base, which stores it, and each override replaces a base default; whatever a class does not
 * override keeps the base answer. The overrides are const and take the entity as an argument, so
 * the objects hold no state but their facts, and changes land in the entity passed in. An object
 * takes effect once it is installed with RegisterKindOps, after which GetKindOps finds it by kind
 * code. The two elliptical kinds share a middle class that reaches their records through one
 * virtual accessor.
 */
#pragma once
// The operations object of each entity kind, made with the kind's facts.
// Otherwise only declarations live here: a kind's answer to one operation is
// defined beside that operation's other answers (CCurveTransform.cpp holds how
// each kind transforms), and kinds whose records live apart define the rest.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"

// A declaration is enough here because the classes below only pass pointers to it; code that reads
// the values needs the full type.
struct EllipseValues;

// The arc has two ends and one centre, so it answers both the questions about ends (direction,
// lengthening, moving an end) and those about a centre. It keeps the base answers for faces,
// centroid and region outline, so it bounds no face and gives no outline to a region. Its
// transforms are the default mapping of the main path.
class CArcKindOps : public CKindOps {
public:
    // The designated initialisers must follow the order of the members in KindFacts, and a member
    // left out keeps its default, so an arc can be offset although nothing here says so. The
    // filter bit is tested against a mask: 0x28 is 0x8 | 0x20 and lets arcs and polylines through
    // but not circles, whose bit is 0x10.
    CArcKindOps()
        : CKindOps({.filterBits = KindFilterBit::Arc,
                    .propertyRows = KindPropertyRows::OpenCurve,
                    .textCourse = TextCourse::OwnPath,
                    .dimensionable = true,
                    .patternable = true,
                    .trimmable = true,
                    .selectableVertices = true,
                    .gripMoveRebuilds = true})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // The facts set gripMoveRebuilds, so copy holds the arc as it was before the move. The old
    // geometry has to be read from copy, because the builder clears c before filling it again.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;

    // --- geometry queries and edits
    std::optional<double> EndDirection(CCurve& c) const override;
    // The segment matters to kinds made of several pieces; an arc is a single one.
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    // Reached for kinds whose facts say patternable; the answer 1 means the runs were added to the
    // entity's primitives, at the pattern's size times scale.
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    // Turning the arc round swaps which end counts as its start, so it changes the meaning of the
    // atEnd and start arguments in later calls to LengthenBy, MoveEndTo and TrimAt.
    void ReverseDirection(CCurve& c) const override;
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Area(CCurve& c) const override;
    bool CanLengthen(CCurve& c) const override;
    // The caller passes both the change and its result, and the two must agree: with L = 10 and d
    // = 2.5, target is 12.5. With atEnd false the start moves and the end stays.
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    // The caller works out the end point, its direction and the extension beforehand; the answer
    // is the new end point, and an empty one means that the arc could not be lengthened.
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    // The entity is named curve in this method and in DrawTransformed because c and s are taken by
    // the numbers of the turn. In the other overrides c is the entity, so take care when moving
    // code between them.
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    // Unlike OverlayGripPoints, this has no output list: the points go into the entity's own grip
    // list, so the call changes c.
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    // The result is a path the caller owns, or null. The reach runs the pieces on past their ends,
    // so that a tangent circle may touch the arc's course beyond the drawn part.
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    bool IsOpenPath(CCurve& c) const override;
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;
    // The flag names the end that is cut away: for an arc from A to B trimmed at P, start = true
    // keeps P to B and start = false keeps A to P.
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    // The grip number counts in the first family as AppendGrips lists it, while SpecialPointGuides
    // counts in the second list. A change to the order of the grips in AppendGrips must be carried
    // into MoveGrip and into both guide methods.
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake OpenProfileTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;
};

// A closed curve without ends, so the questions about end direction, lengthening and open profiles
// keep their base answers, while those about faces, centroid, closure and region outline are
// answered here.
class CCircleKindOps : public CKindOps {
public:
    // FullCircle starts a text at the rightmost point and runs counter-clockwise: with centre (5,
    // 5) and radius 3 the course begins at (8, 5) and reaches (5, 8) after a quarter turn.
    // Vertices cannot be picked one by one, since selectableVertices is left at false.
    CCircleKindOps()
        : CKindOps({.filterBits = KindFilterBit::Circle,
                    .propertyRows = KindPropertyRows::Circle,
                    .textCourse = TextCourse::FullCircle,
                    .dimensionable = true,
                    .patternable = true,
                    .trimmable = true,
                    .gripMoveRebuilds = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // As for the arc, copy is the circle before the move and is the source to read from, since the
    // rebuild clears c.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    // Replaces the default, which maps just the main path. Dropping the caches and marking the
    // geometry changed stay with the caller.
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    // The circle answers this and SetStartPoint but keeps the base ReverseDirection, which leaves
    // the entity as it is; a caller that wants a circle turned round has to come through here.
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Measure(CCurve& c) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    // Serves the display until the editing code installs its own lists, so the points here should
    // agree with the first-family grips of AppendGrips.
    void OverlayGripPoints(CCurve& c, CPointList& out, const PathObj* p) const override;
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    // The outline has to come first in the list. The owner and path in each contour are plain
    // pointers into the entity, so they must not be used after the entity is rebuilt or destroyed.
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;
};

// A polyline may be open or closed, so many answers depend on the entity and not just on the kind:
// it replaces both profile questions, and its property rows show perimeter and area when closed
// but length when open.
class CPolylineKindOps : public CKindOps {
public:
    CPolylineKindOps()
        : CKindOps({.filterBits = KindFilterBit::Polyline,
                    .propertyRows = KindPropertyRows::Polyline,
                    .textCourse = TextCourse::OwnPath,
                    .dimensionable = true,
                    .patternable = true,
                    .trimmable = true,
                    .selectableVertices = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // The facts leave gripMoveRebuilds false, so copy is an empty entity here. The move has to
    // work from c itself; reading old vertices from copy would find none.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;

    // --- geometry queries and edits
    bool InsertVertexNear(CCurve& c, const CPoint2D& point) const override;
    bool CanRemoveVertex(CCurve& c) const override;
    // Removing a vertex shifts the numbers of those after it, so a caller removing several should
    // go from the highest index down: to remove 2 and 5, take 5 first. CanRemoveVertex tells
    // whether there is one to spare.
    bool RemoveVertexAt(CCurve& c, int i) const override;
    std::optional<double> EndDirection(CCurve& c) const override;
    // Here the segment selects the piece whose centre is wanted.
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    void ReverseDirection(CCurve& c) const override;
    // Acts on the boundary nearest to the point, where ReverseDirection takes no point; false
    // means nothing was turned.
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    bool CanLengthen(CCurve& c) const override;
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    // The picked segment decides which piece the circle must touch, so a stale segment number
    // gives a tangent to another piece.
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    bool IsOpenPath(CCurve& c) const override;
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake OpenProfileTake(CCurve& c) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;
};

// The spline keeps points in its record beside its drawn path, which is why it replaces MoveRecord
// and TransformShape: an edit that changed one without the other would leave them apart.
class CSplineKindOps : public CKindOps {
public:
    // DrawnPath makes a text follow a copy of the path the curve is drawn along, fitted with arcs
    // again, not the entity's own path. Dimensions cannot measure a spline, since dimensionable
    // stays false.
    CSplineKindOps()
        : CKindOps({.filterBits = KindFilterBit::Spline,
                    .propertyRows = KindPropertyRows::OpenCurve,
                    .textCourse = TextCourse::DrawnPath,
                    .patternable = true,
                    .trimmable = true,
                    .selectableVertices = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // The copy is empty for splines, as for polylines, because gripMoveRebuilds is false.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    // Called after the paths have moved, so it shifts the record's points alone; moving the path
    // here too would shift it twice. After a move by (10, 0) a record point at (2, 3) belongs at
    // (12, 3).
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool InsertVertexNear(CCurve& c, const CPoint2D& point) const override;
    bool CanRemoveVertex(CCurve& c) const override;
    bool RemoveVertexAt(CCurve& c, int i) const override;
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    std::optional<double> EndDirection(CCurve& c) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    void ReverseDirection(CCurve& c) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    bool IsOpenPath(CCurve& c) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<PathBox> GeometryBox(CCurve& c) const override;
    // An empty optional says that the kind takes no such snap, while an empty list says that it
    // takes it but has no point to offer. The order counts, since the first of equally near points
    // wins. Without query.base a perpendicular or tangent is deferred, so base must be checked
    // before it is read.
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    ProfileTake OpenProfileTake(CCurve& c) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;
};

// The ellipse and the elliptical arc: a path drawn on one ellipse that the
// entity's record keeps. They answer alike for grips, snaps, drawing and
// trimming; each answers its own transforms and names its record.
class CEllipticKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // Both elliptical kinds set gripMoveRebuilds, so copy holds the entity before the move for
    // either of them.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    // The path has moved by now, so the ellipse values must follow by the same (dx, dy); otherwise
    // the centre they give would no longer fit the drawn path.
    void MoveRecord(CCurve& c, double dx, double dy) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    // Shared by the closed ellipse and the open elliptical arc, so a change here must hold for
    // both.
    double Area(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<PathBox> GeometryBox(CCurve& c) const override;
    // The elliptical arc uses this answer as it stands, whereas the ellipse replaces it with its
    // own.
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;

protected:
    // The ellipse values of the entity's record; none when it has no record
    // of the kind.
    virtual EllipseValues* EllipseRecord(CCurve& c) const = 0;
};

// Adds to the shared elliptical answers what a closed curve needs: centroid, face, closure and
// region outline.
class CEllipseKindOps : public CEllipticKindOps {
public:
    // The facts pass through the constructor that CEllipticKindOps inherits from CKindOps by its
    // using declaration; without that declaration this call would not compile.
    CEllipseKindOps()
        : CEllipticKindOps({.filterBits = KindFilterBit::Ellipse,
                            .propertyRows = KindPropertyRows::ClosedCurve,
                            .textCourse = TextCourse::DrawnPath,
                            .dimensionable = true,
                            .patternable = true,
                            .trimmable = true,
                            .gripMoveRebuilds = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;

protected:
    // The shared methods reach the record through this, so the pointer stays the entity's and is
    // null when the entity has no ellipse record. They must test it before use.
    EllipseValues* EllipseRecord(CCurve& c) const override;
};

// Adds the answers of an open curve to the shared elliptical ones: end direction, reversal,
// lengthening and moving an end. Face, centroid and region outline keep the base answers.
class CEllipticalArcKindOps : public CEllipticKindOps {
public:
    CEllipticalArcKindOps()
        : CEllipticKindOps({.filterBits = KindFilterBit::EllipticalArc,
                            .propertyRows = KindPropertyRows::OpenCurve,
                            .textCourse = TextCourse::DrawnPath,
                            .dimensionable = true,
                            .patternable = true,
                            .trimmable = true,
                            .gripMoveRebuilds = true})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<double> EndDirection(CCurve& c) const override;
    void ReverseDirection(CCurve& c) const override;
    bool CanLengthen(CCurve& c) const override;
    // As for the arc, target must equal L + d; a length along an ellipse is not proportional to
    // the angle, so the new end cannot be found by scaling the sweep.
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    bool IsOpenPath(CCurve& c) const override;
    // The end moves along the arc's own course, so the given point sets how far the arc runs and
    // does not pull it off its ellipse.
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;

    // --- snaps, guides, boxes and what other layers show
    ProfileTake OpenProfileTake(CCurve& c) const override;

protected:
    EllipseValues* EllipseRecord(CCurve& c) const override;
};

class CPointKindOps : public CKindOps {
public:
    // Offsetting is on by default, so it has to be turned off by name here; the other abilities,
    // such as trimming, patterns and dimensions, are off by being left out.
    CPointKindOps()
        : CKindOps({.filterBits = KindFilterBit::Point, .propertyRows = KindPropertyRows::Point, .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // With gripMoveRebuilds false, copy is empty and the move changes c directly.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    // Shifts the position in the record once the paths have moved, so the two stay together.
    void MoveRecord(CCurve& c, double dx, double dy) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    double Measure(CCurve& c) const override;
    void OverlayGripPoints(CCurve& c, CPointList& out, const PathObj* p) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};
