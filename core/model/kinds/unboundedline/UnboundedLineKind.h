#pragma once
// The construction line and the ray: a straight line through two points that
// runs on past both of them or past its second. They answer alike to every
// operation that needs only the entity (UnboundedLineKind.cpp) and offset alike
// (UnboundedLineKindCollection.cpp); each states
// only its facts, in its own folder beside its collection answers.

#include "core/model/entities/KindOps.h"

class CQVKCurves;

class CUnboundedLineKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<double> EndDirection(CCurve& c) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

// Infinite lines keep their kind and move sideways (UnboundedLineKindCollection.cpp).
bool OffsetInfiniteLine(CCurve& c, CQVKCurves& result, double distance);
