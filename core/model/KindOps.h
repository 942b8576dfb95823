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
#include <string>

class CBlockDef;
class CCurve;
class CDimensionStyle;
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
    virtual ~CKindOps() = default;

    // --- transforms, grips, pick, snap points and the collection's questions ---------------------
    // The transforms change the entity's own geometry and record; the caller
    // then drops its caches and marks its geometry changed. The defaults map
    // the main path.
    virtual void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const;
    virtual void Rotate(CCurve& c, const CPoint2D& centre, double angle) const;
    virtual void Scale(CCurve& c, const CPoint2D& centre, double factor) const;
    // Separate-axis scale; target receives replacement entities. The default
    // leaves the entity as it is.
    virtual void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                         int expectedCount) const;
    // Translation of the record's points (the paths have moved already).
    virtual void MoveRecord(CCurve& c, double dx, double dy) const;
    // General affine transform (a polyline, and a smart shape that loses its
    // axes, are mapped as polylines before the kind is asked); the default
    // leaves the entity as it is.
    virtual void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const;
    // An entity rebuilt from those it is associated with (found in the
    // collection by id); true when it changed.
    virtual bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const;
    // An entity searching its associated entities again in the collection.
    virtual void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const;
    // A reference's own layer table becomes a copy of its drawing's.
    virtual void RefreshReferenceLayers(CCurve& c) const;

    // Grips of the kinds that answer them outside the grip code: the first
    // family appended to the list, a first-family move, the entity's own
    // second list filled (it is empty when called) and a second-family move.
    // The defaults offer none and leave the entity as it is.
    virtual void AppendRecordGrips(CCurve& c, CPointList& list) const;
    virtual void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                                CVisitTracker* store) const;
    virtual void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const;
    virtual void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                         const GripMoveOutputs& outputs, CVisitTracker* store) const;
    // Whether a click at (x, y) within tol hits the entity by its record (a
    // text on its letters, a dimension on its text box); the entity's own
    // path test has been made already. False by default.
    virtual bool HitsRecord(CCurve& c, double x, double y, double tol) const;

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
};

// The operations object of the kind (the defaults for kinds without one).
CKindOps& GetKindOps(int16_t kind);
// Installs the operations object of a kind and returns the one it replaces
// (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops);
