#pragma once
// The block insert kind: a block's entities placed at a point, scaled and
// turned. Its answers to every operation that depends on the kind live in this
// folder: InsertKind.cpp those that need only the entity,
// InsertKindCollection.cpp those that work through a collection. The record
// and the block tables are in the collection layer (BlockInsert.h). The kinds
// target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

class CInsertKindOps : public CKindOps {
public:
    CInsertKindOps() : CKindOps({.filterBits = KindFilterBit::Insert, .offsettable = false}) {}

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    std::string InsertBlockName(const CCurve& c) const override;
    CBlockDef* InsertBlock(const CCurve& c) const override;
    void RebindInsertTables(CCurve& c, CQVKCurves& collection) const override;
    void ExpandInsert(CCurve& c) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
};

class CInsertCollectionOps : public CKindCollectionOps {
public:
    CInsertCollectionOps() : CKindCollectionOps({.geosClass = GeosGeometryClass::Point}) {}

    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
};

// The insert's placement takes the transform and its expansion is rebuilt
// (InsertKind.cpp); the entity and the collection answers share it.
void TransformInsert(CCurve& c, const CTransform2D& t);
