#pragma once
// What differs between entity kinds, answered by one object per kind. Every
// operation whose work depends on the kind asks the kind's object instead of
// switching over kind codes, so that a kind's behaviour can be found in one
// place and a new kind adds a class, not a case to every operation. Kinds that
// have no object of their own (and unknown codes read from a file) get the
// defaults of this class, which are what such a kind did before it had one.
//
// The objects are registered through the kind registry of CKindRecord.h.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <string>

class CBlockDef;
class CCurve;
class CEdgeGraph;
class CLinePattern;
class CPointList;
class CPrimitiveList;
struct CDrawContext;
class CQVKCurves;
class CUndoStep;
class CVisitTracker;
struct CPoint2D;
struct GripMoveOutputs;
struct PathParam;
struct PathObj;
struct PathPoint;

// One contour of an entity's face: the path on its owner (the entity or one
// of its islands), whether it is the outline, and whether it is curved and
// tessellated as its polyline approximation.
// How a section loader takes an entity as an open profile or a closed
// outline: not at all, as a two-point polyline between its ends, as a
// polyline of its one arc, as a copy, as a copy exploded into its pieces, or
// as the first piece of its explosion (a region's outline).
enum class ProfileTake { None, EndsAsPolyline, ArcAsPolyline, Copy, CopyExploded, FirstExplodedPiece };

// The rows the object properties sheet shows for a kind's group beyond the
// general ones: its geometry measures and its own records. Texts and
// multi-line texts share a group, the dimensions another.
enum class KindPropertyRows {
    None,
    Line,         // length and vertices
    OpenCurve,    // length, area when closed, vertices
    Circle,       // radius, diameter, circumference, area, centre
    Polyline,     // perimeter and area when closed, else length; vertices
    ClosedCurve,  // perimeter, area, vertices
    Point,        // point type, size and rotation
    Region,       // hatch and fill
    Text,         // content and text style
    TextPicture,  // rotation, margin, scale, background, text
    Dimension,    // measurement, forced text, dimension style
    ToleranceFrame,
};

// The course a text along an entity of the kind follows: none (the kind
// carries no such text), a polyline copy of the entity's own path, a copy of
// the path it is drawn along (the curves drawn through a polyline of their
// own, whose copy is fitted with arcs again), or a circle's full turn from its
// rightmost point, counter-clockwise.
enum class TextCourse { None, OwnPath, DrawnPath, FullCircle };

// The two families of an entity's grips: the first shapes it (its ends,
// vertices and defining points), the second moves or turns it by its handles
// (segment middles, centres, tangents, a text's turn).
enum class GripFamily { First, Second };

// A grip move: the grip's family and number, where it goes, how far it moved
// (the second family), the view it is dragged in, what the move writes out
// and the store of the midpoints kept over a drag.
struct GripMove {
    GripFamily family = GripFamily::First;
    int index = 0;
    CPoint2D to;
    double dx = 0.0;
    double dy = 0.0;
    CDrawContext* context = nullptr;
    const GripMoveOutputs& outputs;
    CVisitTracker* store = nullptr;
};

// The snaps an entity offers points for. The middle of its extents is
// offered under a key of its own, apart from the centres.
enum class SnapKind {
    End,
    Mid,
    Centre,
    ExtentsMiddle,
    Quadrant,
    Perpendicular,
    Tangent,
    Nearest,
    Node,
    Insertion,
    Vertex
};

// What a snap asks of an entity: the cursor, and the point a perpendicular or
// tangent is drawn from (none when the snap is deferred).
struct SnapQuery {
    CPoint2D cursor;
    std::optional<CPoint2D> base;
};

struct GuideWriter;

// The transforms that keep an entity's shape: a reflection in the line
// through two points, a turn about a centre and a scale about a centre.
enum class ShapeTransformKind { Mirror, Rotate, Scale };

// One such transform and what it takes.
struct ShapeTransform {
    ShapeTransformKind kind = ShapeTransformKind::Mirror;
    // The mirror line's two points.
    CPoint2D a{};
    CPoint2D b{};
    // The centre of a turn or scale.
    CPoint2D centre{};
    // The turn, in radians counter-clockwise.
    double angle = 0.0;
    // The scale factor.
    double factor = 1.0;
};

// Moves the point by the transform.
void TransformPoint(const ShapeTransform& t, CPoint2D& p);
// Maps the path p of the entity (its main path when null) by the transform.
void TransformPath(CCurve& c, const ShapeTransform& t, PathObj* p = nullptr);

// What holds for every entity of a kind, whatever the entity: the facts a
// kind states once, as one row, when its operations object is made. The
// defaults are those of a kind without an object of its own.
struct KindFacts {
    // The selection filter's bits of the kind (a mask is tested against them).
    int32_t filterBits = 0;
    // The object properties rows of the kind's group.
    KindPropertyRows propertyRows = KindPropertyRows::None;
    // The kind whose group of the object properties sheet the kind's entities
    // join (the texts', the linear dimensions'); none when the kind has a
    // group of its own.
    std::optional<int16_t> propertyGroup = std::nullopt;
    // The course a text along an entity of the kind follows (its outline or frame).
    TextCourse textCourse = TextCourse::None;
    // Whether a dimension can measure the kind and take its anchor points.
    bool dimensionable = false;
    // Whether the kind draws with its line pattern's runs.
    bool patternable = false;
    // Whether entities of the kind can be trimmed.
    bool trimmable = false;
    // Whether the kind's vertices can be picked one by one.
    bool selectableVertices = false;
    // Whether entities of the kind can be offset.
    bool offsettable = true;
    // Whether a grip move rebuilds the entity through a builder that clears
    // it first, so that the move works from a copy taken before it and the
    // entity keeps its selection and erase state.
    bool gripMoveRebuilds = false;
};

struct CFaceContour {
    CCurve* owner = nullptr;
    PathObj* path = nullptr;
    bool outline = true;
    bool flatten = false;
};
class CDimensionStyle;
struct CDimChangeRecord;
struct CPoint2D;
class CPointList;
class CQVKCurves;
class CTextStyle;
class CTransform2D;
class CUndoStep;
class CVisitTracker;
struct CDrawContext;
struct GripMoveOutputs;

class CKindOps {
public:
    CKindOps() = default;
    explicit CKindOps(const KindFacts& facts) : m_facts(facts) {}
    virtual ~CKindOps() = default;

    // The kind's facts.
    const KindFacts& Facts() const { return m_facts; }

    // --- transforms, grips, pick, snap points and the collection's questions ---------------------
    // Changes the entity's own geometry and record by the transform; the
    // caller then drops its caches and marks its geometry changed. The
    // default maps the main path.
    virtual void TransformShape(CCurve& c, const ShapeTransform& t) const;
    // Translation of the record's points (the paths have moved already).
    virtual void MoveRecord(CCurve& c, double dx, double dy) const;
    // An entity rebuilt from those it is associated with (found in the
    // collection by id); true when it changed.
    virtual bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const;
    // An entity searching its associated entities again in the collection.
    virtual void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const;
    // The ids of the entities this one is associated with (none by default).
    virtual std::vector<int32_t> AssociatedIds(const CCurve& c) const;
    // An associated entity transformed together with what it is tied to takes
    // the change as a whole and keeps its associations; false when the kind
    // does not follow changes (the caller transforms it plainly).
    virtual bool FollowChange(CCurve& c, const CDimChangeRecord& change) const;
    // An associated entity left out of a change made to what it is tied to
    // follows it in the collection.
    virtual void FollowAssociated(CCurve& c, CQVKCurves& curves, const CDimChangeRecord& change) const;
    // A reference's own layer table becomes a copy of its drawing's.
    virtual void RefreshReferenceLayers(CCurve& c) const;

    // Appends the grips of the family to list; the entity has its path. The
    // second family goes to the entity's own second list, which is passed as
    // list and is empty when called; context is the view that asks (null
    // when none does). None by default.
    virtual void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const;
    // Whether a grip move rebuilds the entity (the kind's fact).
    bool GripMoveRebuilds() const { return m_facts.gripMoveRebuilds; }
    // Moves a grip of the entity; copy is the entity before the move when
    // GripMoveRebuilds answers true (else an empty entity). The default
    // leaves the entity as it is.
    virtual void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const;
    // Whether a click at (x, y) within tol hits the entity by its record (a
    // text on its letters, a dimension on its text box); the entity's own
    // path test has been made already. False by default.
    virtual bool HitsRecord(CCurve& c, double x, double y, double tol) const;

    // Whether the entity's vertices can be picked one by one; the kind's fact
    // unless an object answers otherwise.
    virtual bool HasSelectableVertices() const { return m_facts.selectableVertices; }
    // Whether a click at (x, y) within tol hits the entity by its kind's own
    // rule, asked past the path test (which texts, inserts and references
    // skip); a hit on a region's island sets segment and param when given.
    // The default asks the record.
    virtual bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const;

    // Name of the block an insert places ("" for other kinds) and its
    // definition (null).
    virtual std::string InsertBlockName(const CCurve& c) const;
    virtual CBlockDef* InsertBlock(const CCurve& c) const;
    // Gives an insert a new empty expansion sharing the collection's tables.
    virtual void RebindInsertTables(CCurve& c, CQVKCurves& collection) const;
    // Empties an insert's expansion and expands it again.
    virtual void ExpandInsert(CCurve& c) const;
    // Loads a reference's drawing again, relative to the path ("" its own).
    virtual void ReloadReference(CCurve& c, const std::string& base) const;
    // The collection of a reference's loaded drawing, or null.
    virtual CQVKCurves* ReferenceCurves(const CCurve& c) const;
    // Rebuilds a multi-line text from the record of a copy of it; false when
    // the kind cannot (the text stays as it is).
    virtual bool RebuildFromCopy(CCurve& target, const CCurve& source) const;
    // Hatch style index of a region (-1 none) and its setter.
    virtual int HatchStyle(const CCurve& c) const;
    virtual void SetHatchStyle(CCurve& c, int index) const;
    // The text style a dimension or leader carries, or null.
    virtual const CTextStyle* CarriedTextStyle(const CCurve& c) const;
    // Whether the kind takes a text style it carries in its record, and
    // applying one to such an entity, which rebuilds it.
    virtual bool AppliesTextStyle() const;
    virtual void ApplyTextStyle(CCurve& c, const CTextStyle& style) const;
    // Applies a dimension style to a dimension, tolerance or leader and rebuilds it.
    virtual void ApplyDimensionStyle(CCurve& c, const CDimensionStyle& style) const;
    // Brings the entities of the kind in a collection up to date after
    // entities were added to it (the print areas).
    virtual void RefreshInCollection(CQVKCurves& collection, const CDrawContext* context) const;
    // Paints what the kind draws beneath its outline (a region's fill or hatch).
    virtual void DrawUnderlay(CCurve& c, CDrawContext& dc) const;
    // Brings an entity up to date before it is drawn on top of a collection
    // (the active print sheet).
    virtual void RefreshBeforeOverlay(CCurve& c, CQVKCurves& collection, CDrawContext& dc) const;

    // --- geometry queries and edits --------------------------------------------------------------
    // Moves the picked grip vertices of the entity by (dx, dy).
    virtual void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const;
    // Adds a vertex on the entity near the point; true when it did.
    virtual bool InsertVertexNear(CCurve& c, const CPoint2D& point) const;
    // Whether the entity has a vertex to spare.
    virtual bool CanRemoveVertex(CCurve& c) const;
    // Removes vertex i of the entity; true when it did.
    virtual bool RemoveVertexAt(CCurve& c, int i) const;
    // The foot of the perpendicular from (qx, qy) on the drawn path p of the
    // entity nearest to (fx, fy); none when there is none.
    virtual std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                                      double fy) const;
    // The direction (radians) of the entity at its end; none for kinds without one.
    virtual std::optional<double> EndDirection(CCurve& c) const;
    // The centre of the entity (of its segment, for kinds of several).
    virtual std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const;
    // Trims the entity at the position (the point (x, y) on it), keeping the part
    // after it (start) or before it; 1 when trimmed, 0 when the kind is not.
    virtual int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const;
    // Adds the pattern runs of the entity's geometry to its primitives, the
    // pattern scaled by scale; 1 when done.
    virtual int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const;
    // Draws the entity's own geometry (past the checks every kind shares),
    // gathering the start points the context asks for.
    virtual void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const;
    // Turns the entity round (kinds without a direction stay as they are).
    virtual void ReverseDirection(CCurve& c) const;
    // Turns round the entity, or the boundary of it nearest to (x, y); true
    // when it did.
    virtual bool ReverseAt(CCurve& c, double x, double y) const;
    // Moves the start of the entity (or of its boundary nearest to the point)
    // to the point; true when it did.
    virtual bool SetStartPoint(CCurve& c, double x, double y) const;
    // The entity's measure: its length, a text's width, a dimension's value.
    virtual double Measure(CCurve& c) const;
    // The area the entity encloses (0 for kinds that enclose none).
    virtual double Area(CCurve& c) const;
    // The centre of the entity's area; none for kinds without one.
    virtual std::optional<CPoint2D> Centroid(CCurve& c) const;
    // Whether the entity can be lengthened.
    virtual bool CanLengthen(CCurve& c) const;
    // Lengthens the entity of length L by d (to target = L + d) at its end or
    // start; true when it did.
    virtual bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const;
    // Lengthens the entity's end (or start) whose point is end and direction
    // angle towards (x, y), ext along that direction; the new end point, none
    // when it could not.
    virtual std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                                     double angle, double ext) const;
    // Adds the entity, scaled, turned about the centre and moved by (dx, dy),
    // to the primitive list.
    virtual void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c,
                                    double s, const CPoint2D& rotationCentre) const;
    // Draws the entity scaled, turned by the angle of cosine c and sine s and
    // moved to the position (an insert's pieces).
    virtual void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                                 double s) const;
    // Adds the grip points the display shows for the entity of drawn path p
    // (until the editing code installs its own lists).
    virtual void OverlayGripPoints(CCurve& c, CPointList& out, const PathObj* p) const;
    // Adds the entity's special grip points (midpoints, centres) to its grip
    // list; p is its path.
    virtual void OverlaySpecialPoints(CCurve& c, const PathObj* p) const;
    // The contours of the entity's face, outline first; none for kinds without a face.
    virtual std::vector<CFaceContour> FaceContours(CCurve& c) const;
    // Whether the entity bounds a face that can be tessellated.
    virtual bool CanTessellate(CCurve& c) const;
    // Whether the entity, drawn along p, is closed.
    virtual bool IsClosed(CCurve& c, PathObj* p) const;
    // Adds the entity's node points (ends, centres, fit points, vertices) to out.
    virtual void NodePoints(CCurve& c, CPointList& out) const;
    // Whether the entity can be offset; the kind's fact unless an object
    // answers otherwise.
    virtual bool CanOffset() const { return m_facts.offsettable; }
    // What a circle tangent to the entity (drawn along p, picked on the
    // segment) must touch, pieces run on by reach; null when the kind has none.
    virtual PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const;
    // Whether the entity is an open path.
    virtual bool IsOpenPath(CCurve& c) const;
    // The outline a region made from the entity takes, as a new path; null
    // when the kind gives none (the default).
    virtual PathObjPtr RegionOutline(CCurve& c) const;
    // Moves the entity's end (or start) to the point along its own course;
    // true when it did.
    virtual bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const;

    // --- snaps, guides, boxes and what other layers show of the kind ----------------
    // The box of the entity from its own geometry, for kinds that compute it
    // without making their polyline; none by default (the path's box holds).
    virtual std::optional<PathBox> GeometryBox(CCurve& c) const;
    // The points the entity offers for a snap of the given kind, in the order
    // they are weighed (the nearest wins, the first of equal ones); none when
    // the kind takes no such snap. A perpendicular or tangent without a base
    // is deferred (placed later): the answer then says whether the kind takes
    // it, with the points it offers without one (the caller adds the cursor's
    // foot on the entity). The defaults offer the path's own points: its ends,
    // its vertices and segment middles, the cursor's foot on each boundary and
    // the perpendicular feet from the base; none of the other snaps.
    virtual std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const;
    // The smart guides through first-family grip `grip` of the entity; none
    // by default.
    virtual void GripGuides(CCurve& c, int grip, GuideWriter& w) const;
    // The smart guides through the entity's special point `index` at p (its
    // second grip list); none by default.
    virtual void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const;
    // How a section loader takes the entity as an open profile, and as a
    // closed outline; not at all by default.
    virtual ProfileTake OpenProfileTake(CCurve& c) const;
    virtual ProfileTake ClosedOutlineTake(CCurve& c) const;
    // The name a list of traced elements gives the entity ("Closed
    // Polyline"); null for kinds tracing does not make (the default).
    virtual const char* TracedElementName(CCurve& c) const;

private:
    KindFacts m_facts;
};

// The selection filter's bits of the kinds: one each for the kinds 1 to 12
// from the lowest bit, one group for the texts and one for the dimensions.
namespace KindFilterBit {
inline constexpr int32_t Line = 0x1;
inline constexpr int32_t ConstructionLine = 0x2;
inline constexpr int32_t Ray = 0x4;
inline constexpr int32_t Arc = 0x8;
inline constexpr int32_t Circle = 0x10;
inline constexpr int32_t Polyline = 0x20;
inline constexpr int32_t Spline = 0x40;
inline constexpr int32_t Ellipse = 0x80;
inline constexpr int32_t EllipticalArc = 0x100;
inline constexpr int32_t Point = 0x200;
inline constexpr int32_t SmartShape = 0x400;
inline constexpr int32_t Region = 0x800;
inline constexpr int32_t Texts = 0x7000;
inline constexpr int32_t RasterImage = 0x8000;
inline constexpr int32_t Dimensions = 0x7f0000;
inline constexpr int32_t Insert = 0x800000;
inline constexpr int32_t Attribute = 0x1000000;
inline constexpr int32_t Xref = 0x2000000;
inline constexpr int32_t PrintSheet = 0x4000000;
}  // namespace KindFilterBit

// The operations object of the kind (the defaults for kinds without one).
CKindOps& GetKindOps(int16_t kind);
// Installs the operations object of a kind and returns the one it replaces
// (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops);
