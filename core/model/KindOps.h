#pragma once
// What differs between entity kinds, answered by one object per kind. Every
// operation whose work depends on the kind asks the kind's object instead of
// switching over kind codes, so that a kind's behaviour can be found in one
// place and a new kind adds a class, not a case to every operation. Kinds that
// have no object of their own (and unknown codes read from a file) get the
// defaults of this class, which are what such a kind did before it had one.
//
// The objects are registered through the kind registry of CKindRecord.h.

#include <cstdint>
#include <memory>
#include <vector>

class CCurve;
class CQVKCurves;
struct CPoint2D;
struct PathParam;

class CKindOps {
public:
    virtual ~CKindOps() = default;

    // --- transforms, grips, pick, snap points and the collection's questions ---------------------

    // --- geometry queries and edits --------------------------------------------------------------
    // Whether the kind offsets the polyline of its drawn path (the offsets'
    // defaults do so only for such kinds and refuse the rest).
    virtual bool OffsetsDrawnPath() const;
    // The offset of the entity by a signed distance, added to result; true
    // when it added something (regions: when their offset succeeded).
    virtual bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const;
    // The offset pieces of the entity, added to result.
    virtual bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const;
    // The offset of the entity through a point, added to result; true when
    // it added something.
    virtual bool OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const;
    // Moves the picked grip vertices of the entity by (dx, dy).
    virtual void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const;
    // Adds a vertex on the entity near the point; true when it did.
    virtual bool InsertVertexNear(CCurve& c, const CPoint2D& point) const;
    // Whether the entity has a vertex to spare.
    virtual bool CanRemoveVertex(CCurve& c) const;
    // Removes vertex i of the entity; true when it did.
    virtual bool RemoveVertexAt(CCurve& c, int i) const;
    // Trims the entity at the position (the point (x, y) on it), keeping the part
    // after it (start) or before it; 1 when trimmed, 0 when the kind is not.
    virtual int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const;
    // Whether the entity can be trimmed.
    virtual bool CanBeTrimmed() const;
    // Adds the entity to the trim boundaries with its ends run on by about e;
    // 1 when added.
    virtual int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const;
};

// The operations object of the kind (the defaults for kinds without one).
CKindOps& GetKindOps(int16_t kind);
// Installs the operations object of a kind and returns the one it replaces
// (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops);
