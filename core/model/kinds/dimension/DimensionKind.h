#pragma once
// The dimension kinds: linear, ordinate, radial, arc length and angular
// dimensions, tolerance frames and leaders. Their answers to every operation
// that depends on the kind live in this folder: DimensionKind.cpp those that
// need only the entity, DimensionKindCollection.cpp those that work through a
// collection. The records, their geometry and their association with the
// entities they measure stay in core/model/annotation. The kinds target
// registers the objects.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

// What the seven dimension kinds answer alike: their records transform, grip
// and carry a text style themselves, and they follow the entities they are
// associated with through a collection-wide change.
class CDimensionKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    std::vector<int32_t> AssociatedIds(const CCurve& c) const override;
    bool FollowChange(CCurve& c, const CDimChangeRecord& change) const override;
    void FollowAssociated(CCurve& c, CQVKCurves& curves, const CDimChangeRecord& change) const override;
};

// The five kinds that measure entities, rebuilt and rebound from them.
class CMeasuringDimKindOps : public CDimensionKindOps {
public:
    CMeasuringDimKindOps()
        : CDimensionKindOps({.filterBits = KindFilterBit::Dimensions,
                             .propertyRows = KindPropertyRows::Dimension,
                             .propertyGroup = CurveKind::LinearDim,
                             .offsettable = false})
    {
    }

    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
};

// Linear, ordinate and radial dimensions answer as their family does.
class CLinearDimKindOps : public CMeasuringDimKindOps {};

class COrdinateDimKindOps : public CMeasuringDimKindOps {};

class CRadialDimKindOps : public CMeasuringDimKindOps {};

// The two kinds measured along an arc, picked by their arc.
class CArcDimKindOps : public CMeasuringDimKindOps {
public:
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;
};

class CArcLengthDimKindOps : public CArcDimKindOps {};

class CAngularDimKindOps : public CArcDimKindOps {};

class CToleranceKindOps : public CDimensionKindOps {
public:
    CToleranceKindOps()
        : CDimensionKindOps({.filterBits = KindFilterBit::Dimensions,
                             .propertyRows = KindPropertyRows::ToleranceFrame,
                             .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
};

class CLeaderKindOps : public CDimensionKindOps {
public:
    CLeaderKindOps()
        : CDimensionKindOps({.filterBits = KindFilterBit::Dimensions,
                             .propertyRows = KindPropertyRows::Dimension,
                             .propertyGroup = CurveKind::LinearDim,
                             .selectableVertices = true,
                             .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
    bool IsClosed(CCurve& c, PathObj* p) const override;
};

class CDimensionCollectionOps : public CKindCollectionOps {
public:
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
};
