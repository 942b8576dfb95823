#pragma once
// The one class of every drawing object: lines, arcs, circles, polylines,
// splines, ellipses, points, texts, regions, dimensions, inserts and the rest,
// told apart by a 16-bit kind code. The entity owns its paths, its cached
// drawing primitives and one kind-specific record.

#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/CSynchroPoint.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CKindRecord.h"
#include "core/model/entities/CPrimitiveList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMemFile;
class CQVKCurves;
struct CDrawContext;
class CLinePattern;
class IRenderDevice;
struct CViewMapping;
struct CDeviceRect;
class CUndoStep;
class CTransform2D;
class CCurve;
class CSnapCandidateList;
class CSelectedGripArray;
struct PathChain;
class CEdgeGraph;
struct GEOSGeom_t;
struct PathList;

// Owner of a path-library list of result regions (each freed with the list).
struct PathRegionListDeleter {
    void operator()(PathList* list) const;
};
using PathRegionListPtr = std::unique_ptr<PathList, PathRegionListDeleter>;

// Control points of the two halves of the Bezier segment of degree n starting
// at index first, appended to out: 2n + 1 points, the halves sharing the middle
// one. Weights (counted from the segment's first point) act on the first
// halving only. Nothing when the segment runs past the points.
void SplitBezierHalves(const std::vector<CPoint2D>& points, int first, const double* weights, int n,
                       std::vector<CPoint2D>& out, int level);

// Appends the arc of the given centre, radius, start angle and signed sweep to
// a polyline path ending at its start: through its middle point to the end
// point when long enough, else the end point alone.
void AppendArcToPath(PathObj* path, const CPoint2D& centre, const CPoint2D& end, double radius, double startAngle,
                     double sweep, int direction);
// The arc segment from start through middle to end, with its arc data; false
// when the points make no arc.
bool ArcSegmentFrom3Points(CSegment& out, const CPoint2D& start, const CPoint2D& middle, const CPoint2D& end);

// Reflects the point about the line through a and b (a and b distinct).
void MirrorPointAbout(CPoint2D& p, const CPoint2D& a, const CPoint2D& b);
// Turns the point about the centre by the angle (counter-clockwise).
void RotatePointAbout(CPoint2D& p, const CPoint2D& centre, double angle);
void ScalePointAbout(CPoint2D& p, const CPoint2D& centre, double f);

// One pick of the break commands: where on the entity's drawable path.
struct CBreakPick {
    PathParam param{};
    int32_t segment = 0;
    int32_t flags = 0;
    CSegment segmentData;
};

// A chamfer between this line and another: the picks choose the sides, the
// results say where the chamfer runs and which ends of the lines remain.
struct ChamferRequest {
    CCurve* other = nullptr;
    CPoint2D pick;        // on this line; replaced by its projection
    CPoint2D otherPick;   // on the other line; likewise
    double d1 = 0.0;      // along this line
    double d2 = 0.0;      // along the other line (two-distance mode)
    double angle = 0.0;   // chamfer angle (distance-and-angle mode)
    int32_t mode = 0;     // 0 two distances, 1 distance and angle
    CPoint2D point;       // chamfer point on this line
    CPoint2D otherPoint;  // chamfer point on the other line
    int32_t passesBeyond = 0;
    int32_t otherPassesBeyond = 0;
    int32_t keepStart = 0;  // 1: this line's start remains, 0: its end
    int32_t otherKeepStart = 0;
};

// What a grip move hands back to the view; each output may be null.
struct GripMoveOutputs {
    CCurve* guide = nullptr;        // receives a guide line (kind 1)
    std::string* status = nullptr;  // one line describing the new geometry
    CPoint2D* anchor = nullptr;     // the fixed point of the edit
    CPoint2D* reference = nullptr;  // circles write their centre; points read their guide's start
};

// Polylines with at least this many segments offer midpoint grips on their
// arc segments only (the "MaxNumLineePolilineaPerVT2PuntiMezzo" option, which
// the options page keeps here).
int& PolylineMidpointLimit();

// Kind codes, as stored.
namespace CurveKind {
inline constexpr int16_t Empty = 0;
inline constexpr int16_t Line = 1;
inline constexpr int16_t ConstructionLine = 2;
inline constexpr int16_t Ray = 3;
inline constexpr int16_t Arc = 4;
inline constexpr int16_t Circle = 5;
inline constexpr int16_t Polyline = 6;
inline constexpr int16_t Spline = 7;
inline constexpr int16_t Ellipse = 8;
inline constexpr int16_t EllipticalArc = 9;
inline constexpr int16_t Point = 10;
inline constexpr int16_t SmartShape = 11;
inline constexpr int16_t Region = 12;
inline constexpr int16_t Text = 13;
inline constexpr int16_t MultilineText = 14;
inline constexpr int16_t TextPicture = 15;
inline constexpr int16_t RasterImage = 16;
inline constexpr int16_t LinearDim = 17;
inline constexpr int16_t ArcLengthDim = 18;
inline constexpr int16_t OrdinateDim = 19;
inline constexpr int16_t AngularDim = 20;
inline constexpr int16_t RadialDim = 21;
inline constexpr int16_t Tolerance = 22;
inline constexpr int16_t Leader = 23;
inline constexpr int16_t Unused24 = 24;
inline constexpr int16_t Insert = 25;
inline constexpr int16_t Attribute = 26;
inline constexpr int16_t Xref = 27;
inline constexpr int16_t PrintSheet = 28;
}  // namespace CurveKind

// Flag word bits.
namespace CurveFlag {
inline constexpr uint16_t Selected = 0x1;
inline constexpr uint16_t Drawn = 0x2;
inline constexpr uint16_t Edited = 0x4;
inline constexpr uint16_t Grips = 0x8;
inline constexpr uint16_t GeometryChanged = 0x10;
inline constexpr uint16_t SecondSelection = 0x20;
}  // namespace CurveFlag

// Working data of the hot-wire cutting code, constructed and copied here only.
struct CCutAttributes {
    int32_t w0 = 0;
    int32_t w1 = 0;
    int32_t partTag = -1;
    int32_t w3 = 0;
    int32_t penStyle = 0;
    int32_t penWidth = 0;
    int32_t words[4] = {0, 0, 0, 0};
    uint8_t byte1 = 1;
    int32_t minus[3] = {-1, -1, -1};
    int32_t w14 = 0;
    int32_t exclusion = 0;  // non-zero: left out of the collection extents
    int32_t w16 = 0;
    // A text's distance between letters as a factor of the font's own,
    // applied when the text is exploded into its letters.
    double letterSpacing = 1.0;
    int32_t w17 = 0;
    double sortKey = 0.0;
    int32_t w18 = 0;
    std::string cutLabel;
    int32_t w19 = 0;
    // What a cutting path element is (negative: a move that does not cut),
    // the bubble it belongs to and that bubble's level.
    int32_t role = -1;
    int32_t bubble = 0;
    int32_t level = 0;
};

// Grip hits as (entity id, grip index) pairs, one pair of lists per family.
struct CGripHitArrays {
    std::vector<int32_t> ids1, indexes1;
    std::vector<int32_t> ids2, indexes2;
    std::vector<int32_t> ids3, indexes3;
    void Clear()
    {
        ids1.clear();
        indexes1.clear();
        ids2.clear();
        indexes2.clear();
        ids3.clear();
        indexes3.clear();
    }
};

// The selection window of a grip pick: the rectangle, the toggle flag and
// the picked-grip set it fills.
struct CGripWindow {
    CRect2D rect;
    int32_t toggle = 0;
    CSelectedGripArray* set = nullptr;
};

// How a record read went: read and usable, read but unusable (dropped by the
// collection), read to its end but holding a value beyond the stored range
// (dropped and counted by the collection), or a format error (the stream is
// out of step).
enum class RecordStatus { Ok, Unusable, OutOfRange, FormatError };

// The main path of an entity. Ellipses and elliptical arcs keep the values
// they are made of in their kind record, and their path is made from those
// values by the first reader that asks for it: a drawing of many of them holds
// their values alone until something works on them. Every read (get, ->, *,
// a test for null) answers with the made path; reset, assignment and
// release behave as those of the owning pointer.
class CEntityPath {
public:
    CEntityPath(const CEntityPath&) = delete;
    CEntityPath& operator=(const CEntityPath&) = delete;

    PathObj* get() const
    {
        if (!m_path)
            MakeWaiting();
        return m_path.get();
    }
    PathObj* operator->() const { return get(); }
    PathObj& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset(PathObj* p = nullptr);
    PathObj* release()
    {
        get();
        return m_path.release();
    }
    CEntityPath& operator=(PathObjPtr&& p)
    {
        reset(p.release());
        return *this;
    }
    // Takes over another entity's path (made first when it waits).
    CEntityPath& operator=(CEntityPath&& other)
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    CEntityPath& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }
    // The made path handed over; the entity keeps none.
    PathObjPtr Take() { return PathObjPtr(release()); }
    // The path as it is now, without making one that waits.
    PathObj* Peek() const { return m_path.get(); }

private:
    friend class CCurve;
    CEntityPath() = default;
    void MakeWaiting() const;

    mutable PathObjPtr m_path;
};

// The members of an entity that few entities ever set.
struct CCurveExtras {
    CPointList gripPoints;
    CPointList markerPoints;
    std::vector<CSynchroPoint> syncPoints;
    std::unique_ptr<CDeviceOutline> deviceOutline;
    std::unique_ptr<CCutAttributes> cutAttributes;
    int32_t boxDisplay = 0;
};

class CCurve {
public:
    explicit CCurve(int32_t id = -1);
    virtual ~CCurve();
    CCurve(const CCurve&) = delete;
    CCurve& operator=(const CCurve&) = delete;

    // Entities come from a slab pool: drawings make and free them by the
    // hundred thousand.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // --- record ---------------------------------------------------------------------------
    void Clear(bool resetId, bool resetStyle);
    void Copy(const CCurve& source);
    void FreePaths();
    void FreeDerivedPath();
    void FreeCache();
    void InvalidateCache();
    void SetId(int32_t value) { id = value; }
    int16_t GetKind() const { return kind; }
    void SetLayer(int16_t value) { layer = value; }
    int16_t GetLayer() const { return layer; }
    // Below -2 or above 255 stores 7.
    void SetColor(int value);
    void CopyStyle(const CCurve& other);
    void ResetStyle();
    void SetSelected(bool on, int mode);
    bool IsSelected() const;
    bool IsSelectedWithGrips() const;
    void SetEdited(bool on);
    void SetGeometryChanged(bool on);
    int IsGeometryChanged() const { return (flags & CurveFlag::GeometryChanged) ? 1 : 0; }
    bool IsErased() const { return eraseMark > 0; }
    bool IsInfiniteLine() const { return kind == CurveKind::ConstructionLine || kind == CurveKind::Ray; }
    bool IsDimension() const { return kind >= CurveKind::LinearDim && kind <= CurveKind::Leader; }
    CPrimitiveList* GetPrimitives() const { return primitives.get(); }
    CKindRecord* GetRecord() const { return record.get(); }

    // --- paths ----------------------------------------------------------------------------
    // Whether the main path waits to be made from the kind record (see
    // CEntityPath), and a new path made from the record as it would be.
    bool PathWaits() const { return pathWaits; }
    PathObjPtr NewPathFromRecord() const;
    // Mode 0: drawable path (derived path of kinds 2, 3, 7, 8, 9 built on
    // demand, smart-shape outline built on demand); 1: main path (a smart
    // shape's outline, built on demand as well); 2: derived path.
    PathObj* GetPath(int mode = 0);
    // Stores the path (or a clone), sets the kind unless -1, keeps the derived
    // path. The previous main path is freed unless it is the one given.
    void SetPath(PathObj* newPath, bool clone, int kindCode);
    PathObj* TakePath();
    PathObj* TakeDerivedPath();
    void SetDerivedPath(PathObj* newPath);
    int get_num_tratti_curve(PathObj* p = nullptr);
    void UpdatePathBox(PathObj* p = nullptr);

    void AddPoint(double x, double y);
    void AddVertexReserved(double x, double y);
    void AddVertexReservedBulge(double x, double y, double bulge);
    void InsertVertex(const CPoint2D& point, int after, int mode, PathObj* p = nullptr);
    void AddArc3(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c);
    void AddArcToPoint(double cx, double cy, double r, double startAngle, double sweep, int unused, double ex,
                       double ey);
    void AddTangentArc(double x, double y);
    void AddArc(double cx, double cy, double r, double startAngle, double sweep, int direction, bool reverse);
    void AddArcFromSegment(const CSegment& segment, bool reverse);
    void AddSegment(const CSegment& segment);

    void MakeLinePath(const CPoint2D& a, const CPoint2D& b);
    void SetArcPath(double cx, double cy, double r, double startAngle, double endAngle, int direction);
    // Centre, radius, start angle and signed sweep.
    void SetArcPathFwd(double cx, double cy, double r, double startAngle, double sweep, int direction);
    void MakeArcPathCenter(const CPoint2D& centre, const CPoint2D& start, const CPoint2D& end, int direction);
    void MakeCircle(double cx, double cy, double r);
    void MakeEllipse(double cx, double cy, double a, double b, double rotation);
    void MakeEllipticalArc(double cx, double cy, double a, double b, double rotation, double startAngle,
                           double endAngle, bool startParametric, bool endParametric);
    bool MakeSplineThroughPoints(CPointList* points);
    bool MakeClosedSpline(CPointList* points);
    bool MakeSplineWithTangents(CPointList* points, double stx, double sty, double etx, double ety);
    void SetAsPoint(double x, double y, int32_t displayMode, int32_t displayWord, double size, const std::string& label,
                    double value4);
    bool MakeSmartShapeRect(const CPoint2D& corner, double w, double h, int32_t shapeWord, double dx, double dy);
    void SetSmartShape(const CSmartShapeData& data);
    PathObj* BuildDerivedPath(const PathObj* from = nullptr);
    PathObj* BuildSmartShapePath() const;
    CPoint2D GetSmartShapeCenter() const;
    static void AppendPathToPath(const PathObj* source, PathObj*& target);

    // A polyline (kind 6) that follows the piecewise Bezier curve of the control
    // points with the given degree (1 to 8); weights may be null. Bit 0x4 of
    // the flags: the points are already Bezier segments sharing their ends and
    // each point has its own weight.
    bool MakePolylineFromBezier(const CPointList& points, const double* weights, int weightCount, int degree,
                                int flags);
    // Appends the flattened Bezier segment of degree + 1 control points from
    // index first to the polyline path.
    void FlattenBezierSegment(const std::vector<CPoint2D>& points, int first, const double* weights, int degree,
                              double tol, int depth);

    // --- kind records -----------------------------------------------------------------------
    void SetPointData(int32_t displayMode, int32_t displayWord, double size, const std::string& label);
    int32_t GetPointDisplayMode() const;
    int32_t GetPointDisplayWord() const;
    double GetPointSize() const;
    std::string GetPointLabel() const;
    CSplineData* GetSplineData() const;
    CCircleData* GetCircleData() const;
    CEllipseData* GetEllipseData() const;
    CEllipticalArcData* GetEllipticalArcData() const;
    // The ellipse of an ellipse or elliptical arc: the values it was made of
    // while its path agrees with them, else those the path gives back; nothing
    // for other kinds or without an elliptical path.
    std::optional<EllipseValues> GetEllipseValues() const;
    CPointData* GetPointData() const;
    CSmartShapeData* GetSmartShapeData() const;
    CTextData* GetTextData() const;
    CAttributeData* GetAttributeData() const;
    bool IsConstantAttribute() const;
    // Makes the entity an attribute (kind 26): the paths go, the record is made
    // or refilled (its confirmed and extra mode bytes stay), the style is copied
    // with the given height, or the default text height when that is below 1e-7;
    // the text layout gives it its box path and output point.
    void MakeAttribute(const std::string& tag, const std::string& prompt, const std::string& value, uint8_t invisible,
                       uint8_t constant, uint8_t preset, int16_t format, int16_t maxLength, const CPoint2D& insertPoint,
                       double angle, double width, int32_t alignment, const CTextStyle& style, double textHeight);

    // --- measures ---------------------------------------------------------------------------
    static double GetPathArea(const PathObj* p, bool absolute);
    static bool IsPathClockwise(const PathObj* p);
    static bool GetPathCentroid(const PathObj* p, CPoint2D& out, double* area);
    static bool CombineWeightedCentroids(const std::vector<CPoint2D>& points, const std::vector<double>& weights,
                                         CPoint2D& out);

    // Longer (d > 0) or shorter at the end or the start; false leaves the entity unchanged.
    bool Lengthen(double d, bool atEnd);
    bool LengthenByAngle(double delta, bool atEnd);
    bool SetEndSweep(double sweep, bool atEnd);
    // 1 when the end is meant, 0 for the start.
    int PickEnd(double t, double x, double y);
    // Moves the chosen end (0 start, 1 end) along the entity's own carrier to
    // the projection of (x, y).
    bool LengthenToPoint(double x, double y, int end, CPoint2D* newEnd = nullptr);

    // --- queries ----------------------------------------------------------------------------
    CRect2D GetExtents();
    double GetRelativeTolerance();
    bool IsClosed();
    bool GetEndPointXY(int which, double& x, double& y, PathObj* p = nullptr);
    bool GetEndPointOfPath(int which, PathPoint& out, PathObj* p = nullptr);
    bool GetEndPoint(int which, CPoint2D& out, PathObj* p = nullptr);
    bool GetEndTangent(int which, double& tx, double& ty, PathObj* p = nullptr);
    bool GetEndAngle(int which, double& angle, PathObj* p = nullptr);
    bool GetPointAtParam(const PathParam& param, double& x, double& y, PathObj* p = nullptr);
    bool ProjectPoint(int& segment, double& t, double x, double y, CSegment* segmentOut = nullptr,
                      PathObj* p = nullptr);
    int GetVertexSegmentCount();
    bool GetSegment(CSegment& out, int i, bool computeArc, PathObj* p = nullptr);
    bool GetSegments(std::vector<CSegment>& out, bool computeArc, PathObj* p = nullptr);
    bool GetVertices(CPointList& out, PathObj* p = nullptr, bool keep = false);
    bool FindNearestVertex(double x, double y, CPoint2D& out, int& index, PathObj* p = nullptr);

    // --- builders ---------------------------------------------------------------------------
    void BeginPolyline(double x, double y);
    PathObj* BeginPolylineSized(double x, double y, int n);
    PathObj* ResetPolylinePath(double x, double y, int n);
    void RemoveLastVertex();
    void MakeSegment(const CPoint2D& a, const CPoint2D& b, int16_t kindCode);
    void MakeTwoPointPolyline(const CPoint2D& a, const CPoint2D& b);
    bool MakeRegularPolygon(int n, const CPoint2D& centre, double radius, bool circumscribed, double startAngle);
    bool MakeRegularPolygonFromEdge(int n, const CPoint2D& p1, const CPoint2D& p2);
    bool MakeRectangle(const CPoint2D& corner, double w, double h, double c1, double c2);
    bool MakeRoundedRectangle(const CPoint2D& corner, double w, double h, double r);
    bool MakeSplineCorner(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2, const CPoint2D& p3, double d1,
                          double d2);

    // --- arc and circle constructions ----------------------------------------------------
    // Each clears the entity first; on failure it answers false and leaves the
    // entity cleared (kind 0). Null outputs are skipped.
    bool MakeArc3Points(const CPoint2D& first, const CPoint2D& second, const CPoint2D& third, double* chord = nullptr,
                        double* radius = nullptr, double* sweep = nullptr);
    bool MakeArcStartCenterEnd(const CPoint2D& start, const CPoint2D& centre, const CPoint2D& end,
                               double* radius = nullptr, double* sweep = nullptr, double* chord = nullptr);
    // Counter-clockwise when ccw is at least 1, clockwise otherwise.
    bool MakeArcStartCenterEndDirected(const CPoint2D& start, const CPoint2D& centre, const CPoint2D& end, int ccw,
                                       double* radius = nullptr, double* sweep = nullptr, double* chord = nullptr);
    bool MakeMinorArcStartCenterEnd(const CPoint2D& start, const CPoint2D& centre, const CPoint2D& end);
    bool MakeArcStartCenterAngle(const CPoint2D& start, const CPoint2D& centre, double angle, double* radius = nullptr,
                                 double* angleOut = nullptr, double* length = nullptr);
    bool MakeArcStartCenterChord(const CPoint2D& start, const CPoint2D& centre, double chordLength,
                                 double* radius = nullptr, double* sweep = nullptr, double* length = nullptr);
    bool MakeArcStartEndAngle(const CPoint2D& start, const CPoint2D& end, double angle, double* radius = nullptr,
                              double* angleOut = nullptr, double* chord = nullptr);
    bool MakeArcStartEndAngleLength(const CPoint2D& start, double angle, double length, double direction,
                                    double* radius = nullptr, double* angleOut = nullptr, double* chord = nullptr);
    bool MakeArcStartEndDirection(const CPoint2D& start, const CPoint2D& end, const CPoint2D& directionPoint,
                                  double* radius = nullptr, double* sweep = nullptr, double* chord = nullptr);
    bool MakeArcStartEndTangent(const CPoint2D& start, const CPoint2D& end, double tangentAngle,
                                double* radius = nullptr, double* sweep = nullptr, double* chord = nullptr);
    bool MakeArcStartEndRadius(const CPoint2D& start, const CPoint2D& end, double r, double* radius = nullptr,
                               double* sweep = nullptr);
    bool MakeArcCenterRadiusAngles(const CPoint2D& centre, double r, double startAngle, double sweep);
    // An arc can leave its end tangentially: lines, arcs, elliptical arcs, open polylines and splines.
    bool CanContinueFrom();
    bool MakeCircleCenterRadius(const CPoint2D& centre, double r, double* radius = nullptr);
    bool MakeCircle3Points(const CPoint2D& first, const CPoint2D& second, const CPoint2D& third,
                           double* radius = nullptr);
    bool MakeCircleTangentTangentRadius(CCurve* a, int segmentA, const PathParam& paramA, CCurve* b, int segmentB,
                                        const PathParam& paramB, double r, double* radius = nullptr);
    bool MakeCircleTangentTangentTangent(CCurve* a, int segmentA, const PathParam& paramA, CCurve* b, int segmentB,
                                         const PathParam& paramB, CCurve* c, int segmentC, const PathParam& paramC);

    // --- drawing on a drawing context -----------------------------------------------------
    void Draw(CDrawContext& dc);
    static void DrawPath(IRenderDevice& device, const CViewMapping& mapping, const PathObj* path);
    static void DrawArcPolyline(IRenderDevice& device, const CViewMapping& mapping, double cx, double cy, double r,
                                double start, double extent, int direction, bool moveFirst);
    static void DrawWorldLine(IRenderDevice& device, const CViewMapping& mapping, double x1, double y1, double x2,
                              double y2);
    // DrawPath of one of the entity's paths through its device outline: kept
    // from the last pass while the view mapping and the path are the same.
    void DrawPathCached(CDrawContext& dc, const PathObj* path);
    // Direction marks along the path: points with their direction in
    // milliradians in tag1. With onlyWhenEmpty a list that holds marks stays.
    void BuildDirectionMarks(CDrawContext& dc, const PathObj* p, CPointList& marks, bool onlyWhenEmpty);
    void DrawPointMarker(CDrawContext& dc);
    void DrawPointCached(CDrawContext& dc);
    // A copy of the geometry turned about the world origin by (c, s).
    void DrawRotated(CDrawContext& dc, double c, double s);
    // The geometry scaled by scale about the world origin, turned by (c, s) and
    // moved to the position.
    void DrawTransformed(CDrawContext& dc, const CPoint2D& position, double scale, double c, double s);
    void DrawDimensionPoint(CDrawContext& dc, const CPoint2D& point);
    static void AddPathToPrimitiveList(CPrimitiveList& list, const PathObj* p, double dx, double dy, double scale,
                                       double c, double s, const CPoint2D& rotationCentre, int16_t color,
                                       bool boundary);
    int DrawPatterned(CDrawContext& dc, const CLinePattern* pattern);
    int BuildPatternRuns(CDrawContext& dc, const CLinePattern* pattern);
    int AddPatternedPath(const PathObj* p, CDrawContext& dc, const CLinePattern* pattern, double scale);
    // --- GEOS ---------------------------------------------------------------------------
    // A new GEOS geometry of the thread's context (owned by the caller), or
    // null when the kind has none, the data is missing or unusable (a
    // coordinate that is not finite, a ring of fewer than 4 points) or GEOS
    // fails.
    GEOSGeom_t* ToGeos();
    // Rebuilds the entity from the geometry (id and style stay); false, with
    // the entity unchanged, for geometry kinds that make no one entity.
    bool FromGeos(const GEOSGeom_t* geometry);
    // This entity becomes a region whose outline is the source's.
    bool MakeRegionFromCurve(CCurve& source);
    // Appends the straight lines the entity breaks down into; false when
    // none result.
    bool ExplodeToLines(CQVKCurves& result, bool keepPattern);
    // This entity becomes the GEOS buffer of the source (positive width
    // outward) with that many segments per quarter circle; false, with the
    // entity unchanged, when no single polygon results.
    bool Buffer(CCurve& source, double width, int quadrantSegments);
    // --- planar edge graph ---------------------------------------------------------------
    // The straight segments of a polyline path as a chain of edges from the
    // entity's first point; false when Escape stops it.
    bool AddPathEdges(CEdgeGraph& graph, const PathObj* p);
    // --- breaking -----------------------------------------------------------------------
    bool CanBreak() const;
    bool CanBreakAtPoint();
    // Adds to target the pieces that remain when the part between the two
    // picks is taken out; the entity itself is unchanged. False when nothing
    // was added (unsuited kind, picks at one place).
    bool BreakBetween(CQVKCurves& target, const CBreakPick& first, const CBreakPick& second);

    // --- chamfer --------------------------------------------------------------------------
    // This entity becomes a copy of a line, or the line of a straight polyline
    // segment.
    bool LineFromSegment(CCurve& source, int i);
    bool ChamferLines(ChamferRequest& request);
    // Cuts the corner after segment i of the list (the last corner of a closed
    // polyline wraps to segment 0); false leaves the list as it was.
    bool ChamferPolylineCorner(CSegmentList& segments, int i, double d1, double d2, double angle, int mode);

    // --- fillet ---------------------------------------------------------------------------
    bool CanFillet() const;
    // Where the tangent arc of radius r between this piece (A) and b lies:
    // centre, tangent points, the corner and the end of each piece that stays
    // (1: its start). Neither piece is changed. Lines and arcs exactly; pieces
    // with polylines through offsets of working copies.
    bool ComputeFillet(CCurve& b, CPoint2D pickA, CPoint2D pickB, double r, int& tangentA, int& tangentB,
                       CPoint2D& centre, CPoint2D& pointA, CPoint2D& pointB, int& keepStartA, int& keepStartB,
                       CPoint2D& corner);
    // This entity becomes the piece of the source a fillet works on: a line
    // or arc as it is, a polyline's straight segment as a line, a spline or
    // elliptical arc as a polyline of its drawn path.
    bool MakeFilletPiece(CCurve& source, int segment);
    // Rounds the corner after straight segment i of this polyline's segment
    // list (the last corner wraps to segment 0); false leaves the list as it was.
    bool FilletPolylineVertex(CSegmentList& segments, int i, double r);

    // --- offsets -------------------------------------------------------------------------
    // Signed distances: positive to the right of the entity's direction
    // (outward for counter-clockwise contours and circles). Results are
    // appended to the collection; the empty-first flag empties it before.
    // True when something was added (a region also when its offset vanished).
    bool OffsetByDistance(CQVKCurves& result, double distance, bool emptyFirst);
    // The pieces of the plain offset chained into one polyline; true when it ran.
    bool OffsetPiecesByDistance(CQVKCurves& result, double distance, bool emptyFirst);
    bool OffsetThroughPoint(CQVKCurves& result, const CPoint2D& point, bool emptyFirst);
    // The side (and with OffsetToClickPoint the distance) comes from the click.
    bool OffsetToClickSide(CQVKCurves& result, double distance, const CPoint2D& click, bool full);
    bool OffsetToClickPoint(CQVKCurves& result, const CPoint2D& click, bool full);
    // Both parallels of a line, circle or polyline segment; both results are cleared first.
    bool OffsetSegmentBothSides(CCurve& left, CCurve& right, int segment, double distance);
    // The offset loops of a polyline path, retried with repaired copies and
    // other tolerances while the library finds none; the library's tolerances
    // are as before on return.
    bool OffsetIntoCollection(CQVKCurves& result, double distance, const PathObj* p);
    bool OffsetPathPieces(CQVKCurves& result, double distance, const PathObj* p);
    bool OffsetPathThroughPoint(CQVKCurves& result, const CPoint2D& point, const PathObj* p);
    // How FromPathLoop reads a polyline edge: as the polyline it is (the
    // Booleans' pieces of drawn polylines), or as the line and arc edges it
    // stands for, each read as such an edge is (the runs of an offset's
    // results).
    enum class LoopRuns { AsPolylines, AsEdges };
    // The target becomes a polyline along the loop's edges.
    static bool FromPathLoop(const PathChain* loop, CCurve& target, LoopRuns runs = LoopRuns::AsPolylines);
    // Regions: positive distances grow them. The results take the source's
    // style; false only when this is no region.
    bool OffsetRegion(CQVKCurves& result, double distance);
    // The same offset appended as closed polylines: each result's islands, then its outline.
    bool OffsetRegionAsCurves(CQVKCurves& result, double distance);
    PathRegionListPtr OffsetRegionLoops(double distance);

    // --- extending and trimming ends ------------------------------------------------------
    // Open lines, arcs, elliptical arcs and polylines.
    bool CanExtend();
    // This entity becomes the prolongation of the source beyond the end the
    // pick (segment index and parameter) is nearer to; atEnd tells which.
    bool MakeExtension(CCurve& source, const CPoint2D& pick, int segment, double param, double length, bool& atEnd);
    // Moves the start (end 0) or the end (1) onto or towards the point along
    // the entity's own geometry: trims or extends it.
    bool MoveEndTo(const CPoint2D& point, int end);

    // --- snap points and distances -------------------------------------------------------
    // Adds this entity's object-snap candidates of the types in the mask (snap
    // type bits) near the cursor (x, y); the base point is the command's
    // previous point. True when any candidate was handed to the list.
    bool FindSnapPoints(double x, double y, double tol, int32_t mask, double baseX, double baseY,
                        CSnapCandidateList& list, bool deferred);
    bool SnapEndPoints(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapMidPoints(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapCenters(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapQuadrants(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapPerpendicular(double x, double y, double tol, double baseX, double baseY, CSnapCandidateList& list,
                           bool deferred);
    bool SnapTangents(double x, double y, double tol, double baseX, double baseY, CSnapCandidateList& list,
                      bool deferred);
    bool SnapNearest(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapNode(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapInsertion(double x, double y, double tol, CSnapCandidateList& list);
    bool SnapVertices(double x, double y, double tol, CSnapCandidateList& list);
    // The first or last piece of an open entity as a new path: an arc piece as
    // its full circle (arcFlag 1, its centre returned). None for closed
    // entities and points.
    PathObjPtr GetFirstSegmentPath(int& arcFlag, double& cx, double& cy);
    PathObjPtr GetLastSegmentPath(int& arcFlag, double& cx, double& cy);
    // Distance from the point to its projection on the drawable path;
    // kFarProjectionDistance when there is none.
    double DistanceToPath(double x, double y);
    double ManhattanDistanceToPath(double x, double y);
    // Whether the angle lies strictly inside the arc from start over the signed sweep.
    static bool IsAngleInArc(double startAngle, double sweep, double angle);
    // Whether purging should delete the entity.
    bool IsDegenerate(double minSize);

    // --- transforms -----------------------------------------------------------------------
    // Each changes the entity in place by kind, then drops its caches and sets
    // the geometry-changed flag.
    void Mirror(const CPoint2D& a, const CPoint2D& b);
    static void MirrorPoint(CPoint2D& p, const CPoint2D& a, const CPoint2D& b);
    static void MirrorAngle(double& angle, const CPoint2D& a, const CPoint2D& b);
    static void MirrorVector(double& dx, double& dy, const CPoint2D& a, const CPoint2D& b);
    // The drawable path when none is given.
    void MirrorPath(const CPoint2D& a, const CPoint2D& b, PathObj* p = nullptr);
    void Rotate(const CPoint2D& centre, double angle);
    static void RotatePoint(CPoint2D& p, const CPoint2D& centre, double angle);
    static void AddRotation(double& value, double angle);
    static void RotateVector(double& dx, double& dy, double angle);
    void RotatePath(const CPoint2D& centre, double angle, PathObj* p = nullptr);
    void Scale(const CPoint2D& centre, double factor);
    static void ScalePoint(CPoint2D& p, const CPoint2D& centre, double factor);
    void ScalePath(const CPoint2D& centre, double factor, PathObj* p = nullptr);
    // Separate factors along x and y. Kinds that cannot follow exactly change
    // (circle to ellipse, arc to elliptical arc); a polyline with arcs is
    // replaced by entities appended to target and is itself erased. The undo
    // step may be null.
    void ScaleXY(const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step, int expectedCount);
    void ScalePathXY(const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                     int expectedCount, PathObj* p = nullptr);
    static void ScalePointXY(CPoint2D& p, const CPoint2D& centre, double sx, double sy);
    static void ScaleAngleXY(double& angle, double sx, double sy);
    static void ScalePolarXY(double& length, double& angle, double sx, double sy);

    // --- grips ------------------------------------------------------------------------------
    // Moves first-family grip `index` to (x, y), without outputs.
    void MoveGripPoint(double x, double y, int index, CVisitTracker* store = nullptr);
    // Every grip drag and every replay of a grip edit: the first-family move,
    // then the second-family move (-1: none), then the caches go and the
    // geometry-changed flag is set. Nothing without a main path.
    void MoveGrip(double x, double y, int firstIndex, int secondIndex, CDrawContext* context,
                  const GripMoveOutputs& outputs, CVisitTracker* store);
    void MoveGripPoint(double x, double y, int index, const GripMoveOutputs& outputs, CVisitTracker* store);
    // The first family: empties the list when asked, then appends. False
    // without a main path.
    bool GetGripPoints(CPointList& list, bool clear);
    // Fills the second grip list (gripPoints) while it is empty.
    void GetSecondaryGripPoints(CDrawContext* context);
    void MoveSecondaryGripPoint(double x, double y, int index, CDrawContext* context, const GripMoveOutputs& outputs,
                                CVisitTracker* store);
    // The two radius grips of an arc, each carrying its direction in
    // thousandths of a radian in tag2.
    bool GetArcRadiusGripPoints(CPointList& list, bool clear);
    void MoveArcRadiusGrip(double x, double y, int index, CDrawContext* context, CCurve* guide, std::string* status,
                           CPoint2D* anchor, CPoint2D* centre);

    // The nearest active grip within tol over the three families: first,
    // second and third receive family indexes (each -1 unless set); the last
    // family set names the overall nearest. gx, gy receive its place.
    bool FindGripAtPoint(double x, double y, double tol, int* first, int* second, int* third, double* gx, double* gy,
                         CDrawContext* context);
    // Appends the grips within tol to the hit lists as (entity id, grip
    // index) pairs, one pair of lists per family; true when any was appended.
    bool CollectGripHits(double x, double y, double tol, CGripHitArrays& hits, double* gx, double* gy,
                         CDrawContext* context);
    // Picks the first-family grips inside the window (or the closed polygon
    // entity) into the set; with toggle a picked one is dropped instead.
    void SelectGripsInRect(const CGripWindow& window);
    void SelectGripsInPolygon(CCurve& polygon, bool toggle, CSelectedGripArray& set);

    // Makes sure a referenced drawing file exists and can be read, asking the
    // user to browse for it otherwise; path becomes the chosen file. True
    // when the file exists; browsed tells whether the user picked one.
    static bool LocateReferencedFile(std::string& path, int& browsed);

    // --- move and pick tests ---------------------------------------------------------------
    // Translates the paths, then the kind record's points; sets the
    // geometry-changed flag and drops the caches. Nothing without a main path.
    void MoveCurve(double dx, double dy);
    // Whether (x, y) hits the entity within tol, by kind (regions inside their
    // area, texts on their letters). wide tests the four points tol away
    // instead of (x, y). segment and param are reset to -1 and 0 and receive
    // the place of a hit on a path (islands numbered on after the outline).
    bool IsPointOnCurve(double x, double y, double tol, bool wide = false, int* segment = nullptr,
                        double* param = nullptr);
    // Whether the last painting drew the entity (selection and snaps only
    // consider those).
    bool IsDrawnInView() const { return (flags & CurveFlag::Drawn) != 0; }
    void SetDrawnInView(bool on);

    // --- general transform ----------------------------------------------------------------
    // Maps the entity by an affine transform, kind by kind; kinds that cannot
    // follow exactly change (arc to elliptical arc, circle to ellipse, smart
    // shape to polyline). A polyline with arcs under a transform that bends
    // circles is replaced by pieces appended to the collection and is erased
    // (through the step when one is given). The step, when given, records the
    // entity first. False, with the entity unchanged, when such a split has no
    // collection.
    bool ApplyTransform(const CTransform2D& transform, CQVKCurves* collection, CUndoStep* step = nullptr,
                        int undoFlag = 1);
    // The polyline case of the above on the given path (the main path when null).
    bool ApplyTransformToPolyline(const CTransform2D& transform, CQVKCurves* collection, CUndoStep* step, int undoFlag,
                                  PathObj* p = nullptr);

    // --- picked vertices ------------------------------------------------------------------
    // Moves the picked vertices (line ends 0 and 1, polyline vertices, spline
    // control points, region-wide vertex numbers, leader vertices) by (dx, dy)
    // by kind, then drops the caches and sets the geometry-changed flag.
    void MovePickedVertices(double dx, double dy, const std::vector<int>& picked);
    // Whether that move is acceptable (spline points kept apart, regions kept valid).
    bool CanMovePickedVertices(double dx, double dy, const std::vector<int>& picked);
    // The listed vertices of a polyline path by (dx, dy), then its box; nothing for other paths.
    void MovePathVertices(PathObj* p, double dx, double dy, const std::vector<int>& picked);
    void MovePathVertex(PathObj* p, double dx, double dy, int vertex);
    // The region part of the move; the result tells whether the region is still valid.
    bool MoveRegionVertices(double dx, double dy, const std::vector<int>& picked);

    // --- conversion and explode -----------------------------------------------------------
    // Appends to target the polyline-path entities equivalent to this one;
    // false for kinds that have none.
    bool ConvertToPolylines(CQVKCurves& target);

    // --- stored form ------------------------------------------------------------------------
    bool WriteToMemFile(CMemFile& file) const;
    // Reads a record in the layout of the collection's version ("V0.03" when
    // no collection is given).
    bool ReadFromMemFile(CMemFile& file, const CQVKCurves* collection, bool reload);
    RecordStatus ReadRecord(CMemFile& file, std::string_view version);
    void WritePathBlock(CMemFile& file) const;
    // Whether every value the path block stores is one its reader takes.
    bool IsStorablePathBlock() const;
    // False on a format error; the main path is then left empty. A block
    // holding a value beyond the stored range is a format error unless
    // outOfRange is given: the block is then read to its end, the path left
    // empty and *outOfRange set.
    bool ReadPathBlock(CMemFile& file, bool* outOfRange = nullptr);
    static int GetRecordHeaderSize(std::string_view version);

    // --- fields -----------------------------------------------------------------------------
    int32_t id = -1;
    int16_t kind = 0;
    int16_t layer = 0;
    int16_t linePattern = -1;
    int16_t lineweight = -1;
    int16_t color = -1;
    // The short words lie together: an opened drawing holds entities by the
    // hundred thousand.
    uint16_t flags = 0;
    float patternScale = 1.0f;
    int16_t eraseMark = 0;
    // Set while the main path waits to be made from the kind record.
    mutable bool pathWaits = false;
    CEntityPath path;
    PathObjPtr derivedPath;
    std::unique_ptr<CPrimitiveList> primitives;
    std::unique_ptr<CKindRecord> record;
    std::string name;

    // What few entities carry lies in a side record made on first write; the
    // readers below answer the constructed values (empty lists, 0) without one.
    // The cutting attributes: the constructed values until something writes them.
    const CCutAttributes& GetCutAttributes() const;
    CCutAttributes& CutAttributes();
    // Second-family grip points, computed on demand and kept on the entity.
    const CPointList& GetGripPoints() const;
    CPointList& GripPoints();
    // Direction marks along the path that the drawing fills when empty.
    const CPointList& GetMarkerPoints() const;
    CPointList& MarkerPoints();
    // Synchro points, ordered along the path.
    const std::vector<CSynchroPoint>& GetSyncPoints() const;
    std::vector<CSynchroPoint>& SyncPoints();
    // Non-zero: an ellipse is shown as its axis rectangle (a lightening hole's
    // frame); never stored in the drawing file.
    int32_t GetBoxDisplay() const;
    void SetBoxDisplay(int32_t value);
    // The device points of the last outline drawn (see DrawPathCached): null
    // until one is kept.
    CDeviceOutline* GetDeviceOutline() const;
    CDeviceOutline& DeviceOutline();

private:
    std::unique_ptr<CCurveExtras> extras;
    CCurveExtras& Extras();
    // The side record goes when it holds only constructed values (on
    // clearing, when no reference into it can be held).
    void DropEmptyExtras();

    friend class CEntityPath;
    // The main path of an ellipse or elliptical arc from its record's values
    // when it waits to be made.
    void MakeWaitingPath() const;
    // The main path is dropped and waits to be made from the record.
    void LetPathWait();

    // A region draws through its own routine below.
    friend class CRegionKindOps;

    // The fillet of pieces that are not all lines and arcs: through offsets
    // of working copies and their intersections.
    bool ComputeFilletOfPaths(CCurve& b, CPoint2D pickA, CPoint2D pickB, double r, int& tangentA, int& tangentB,
                              CPoint2D& centre, CPoint2D& pointA, CPoint2D& pointB, int& keepStartA, int& keepStartB,
                              CPoint2D& corner);
    void DrawGeometry(CDrawContext& dc, const CDeviceRect& box, const CLinePattern* pattern, CPointList& starts);
    void DrawInfiniteLine(CDrawContext& dc);
    void DrawGrips(CDrawContext& dc);
    void DrawOverlays(CDrawContext& dc, const CPointList& starts);
    void DrawRegion(CDrawContext& dc, const CLinePattern* pattern, CPointList& starts);
    // Sets the geometry-changed flag and drops the caches.
    void GeometryChanged();
    // With wait the path is left to be made when first asked for.
    bool MakeSplineFromRecord(int variant, bool wait = false);
    RecordStatus ReadGeometry(CMemFile& file);
    void WriteGeometry(CMemFile& file) const;
};

// What the entity's kind answers, asked of any entity: no state of the
// entity itself is kept or changed on the way.
//
// The filter bits of the kind that the mask holds.
int32_t MatchesFilter(const CCurve& c, int32_t mask);
bool CanOffset(const CCurve& c);
// The length of the entity (the perimeter of a closed one); 0 for a code
// that names no kind.
double GetMeasure(CCurve& c);
double GetArea(CCurve& c);
bool GetCentroid(CCurve& c, CPoint2D& out);
bool CanLengthen(CCurve& c);
// The defining points of the entity (vertices, centres, control points);
// false when it has none.
bool GetNodePoints(CCurve& c, CPointList& out);
// Kinds whose vertices a selection window can pick for stretching.
bool HasSelectableVertices(const CCurve& c);
bool IsOpenPathKind(CCurve& c);
bool IsPatternable(const CCurve& c);
// The geometry into the list: turned by (c, s) about the rotation centre,
// scaled about the origin, moved by (dx, dy); in the entity's colour.
void AddToPrimitiveList(CCurve& entity, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                        const CPoint2D& rotationCentre);

// Whether the entity's record holds only values its reader takes: every
// coordinate, radius, length and tangent within the stored range. Entities
// that fail it are refused where they would enter a drawing and are never
// written.
bool IsStorable(const CCurve& c);
