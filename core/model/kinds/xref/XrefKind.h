#pragma once
// The external reference kind: another drawing file's entities placed at a
// point, read again from the file on demand. Its answers to every operation
// that depends on the kind live in this folder: XrefKind.cpp those that need
// only the entity, XrefKindCollection.cpp those that work through a
// collection. The record and the reading of the file are in the drawing layer
// (ExternalReference.h). The kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

class CXrefKindOps : public CKindOps {
public:
    CXrefKindOps() : CKindOps({.filterBits = KindFilterBit::Xref, .offsettable = false}) {}

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void RefreshReferenceLayers(CCurve& c) const override;
    void ReloadReference(CCurve& c, const std::string& base) const override;
    CQVKCurves* ReferenceCurves(const CCurve& c) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
};

class CXrefCollectionOps : public CKindCollectionOps {
public:
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
};

// The reference's placement takes the transform and its file is read again
// (XrefKind.cpp); the entity and the collection answers share it.
void TransformReference(CCurve& c, const CTransform2D& t);
