#pragma once
// What differs between entity kinds when an operation works through a
// collection: it adds pieces to a target, records an undo step or hands the
// entity to the geometry engine or the part builder. One object per kind
// answers them, as CKindOps answers what needs only the entity; the two are
// registered side by side by the kinds target, and a kind without an object
// of its own (an unknown code read from a file) gets the defaults below.

#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCurve;
class CQVKCurves;
class CTransform2D;
class CUndoStep;
struct CPoint2D;
struct PathParam;

// What an entity kind becomes in the geometry engine.
enum class GeosGeometryClass { None, Point, Linear, Polygon };

// What holds for every entity of a kind when an operation works through a
// collection: the facts a kind states once, as one row, when its collection
// operations object is made. The defaults are those of a kind without one.
struct KindCollectionFacts {
    // Whether the kind offsets the polyline of its drawn path (the offsets'
    // defaults do so only for such kinds and refuse the rest).
    bool offsetsDrawnPath = false;
    // Whether entities of the kind can be broken between two points.
    bool breakable = false;
    // Whether entities of the kind are kept when they are added to a symbol.
    bool drawsInSymbol = false;
    // What the entity becomes in the geometry engine: a point, a line string
    // or a polygon (none for the kinds it leaves out).
    GeosGeometryClass geosClass = GeosGeometryClass::None;
};

class CKindCollectionOps {
public:
    CKindCollectionOps() = default;
    explicit CKindCollectionOps(const KindCollectionFacts& facts) : m_facts(facts) {}
    virtual ~CKindCollectionOps() = default;

    // The kind's facts.
    const KindCollectionFacts& Facts() const { return m_facts; }

    // Separate-axis scale; target receives replacement entities. The default
    // leaves the entity as it is.
    virtual void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                         int expectedCount) const;
    // General affine transform (a polyline, and a smart shape that loses its
    // axes, are mapped as polylines before the kind is asked); the default
    // leaves the entity as it is.
    virtual void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const;
    // The offset of the entity by a signed distance, added to result; true
    // when it added something (regions: when their offset succeeded).
    virtual bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const;
    // The offset pieces of the entity, added to result.
    virtual bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const;
    // The offset of the entity through a point, added to result; true when
    // it added something.
    virtual bool OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const;
    // Adds the entity to the trim boundaries with its ends run on by about e;
    // 1 when added.
    virtual int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const;
    // Whether the entity can be exploded.
    virtual bool CanExplode(const CCurve& c) const;
    // Explodes the entity into target (or in place, recorded in step); the
    // explode result, 1 when the caller removes or erases the entity.
    virtual int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const;
    // Adds the entity's polyline form to target; false for kinds without one.
    virtual bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const;
    // Whether the entity can be broken at one point.
    virtual bool CanBreakAtPoint(CCurve& c) const;
    // Adds to target what is left of the entity (drawn along drawable) once
    // the stretch from p1 to p2 is taken out; true when something is left.
    virtual bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                              const PathParam& p2) const;
    // Splits the entity at the positions into pieces added to target; true
    // when it did.
    virtual bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                                  bool select) const;
    // Turns the entity into the piece a contour around a point is traced
    // through; false when it takes no part and is dropped.
    virtual bool PrepareForContour(CCurve& c) const;
    // Makes piece the part of source (its kind's object answers) that a fillet
    // runs from, picked on the segment; false when it has none.
    virtual bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const;

private:
    KindCollectionFacts m_facts;
};

// The collection operations object of the kind (the defaults for kinds without one).
CKindCollectionOps& GetKindCollectionOps(int16_t kind);
// Installs the collection operations object of a kind and returns the one it
// replaces (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindCollectionOps> RegisterKindCollectionOps(int16_t kind, std::unique_ptr<CKindCollectionOps> ops);

// Whether the entity can be exploded (its kind's object answers).
bool CanExplode(const CCurve& c);
// Explodes the entity through its kind's object. 1: pieces were appended to
// target (the caller removes or erases the entity); 0: converted in place into
// a polyline, or nothing done.
int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount);
