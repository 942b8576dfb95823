#pragma once
// The point kind: one marked position, drawn by its display mode. Its answers
// to every operation that depends on the kind live in this folder: PointKind.cpp
// those that need only the entity, PointKindCollection.cpp those that work
// through a collection. The kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

class CPointKindOps : public CKindOps {
public:
    CPointKindOps()
        : CKindOps({.filterBits = KindFilterBit::Point, .propertyRows = KindPropertyRows::Point, .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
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

class CPointCollectionOps : public CKindCollectionOps {
public:
    CPointCollectionOps() : CKindCollectionOps({.geosClass = GeosGeometryClass::Point}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
};
