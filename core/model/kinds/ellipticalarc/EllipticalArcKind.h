#pragma once
// The elliptical arc kind: a part of an ellipse between two angles, kept by its
// record. It answers with the ellipse what CEllipticKindOps holds
// (kinds/elliptic); its own answers live in this folder: EllipticalArcKind.cpp
// those that need only the entity, EllipticalArcKindCollection.cpp those that
// work through a collection or build parts, EllipticalArcKindDimension.cpp what
// a dimension takes from an elliptical arc. The kinds target registers the
// objects.

#include "core/model/kinds/elliptic/EllipticKind.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

class CEllipticalArcKindOps : public CEllipticKindOps {
public:
    CEllipticalArcKindOps()
        : CEllipticKindOps({.filterBits = KindFilterBit::EllipticalArc,
                            .propertyRows = KindPropertyRows::OpenCurve,
                            .textCourse = TextCourse::DrawnPath,
                            .dimensionable = true,
                            .patternable = true,
                            .trimmable = true,
                            .gripMoveRebuilds = true})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<double> EndDirection(CCurve& c) const override;
    void ReverseDirection(CCurve& c) const override;
    bool CanLengthen(CCurve& c) const override;
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    bool IsOpenPath(CCurve& c) const override;
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;

    // --- snaps, guides, boxes and what other layers show
    ProfileTake OpenProfileTake(CCurve& c) const override;

protected:
    EllipseValues* EllipseRecord(CCurve& c) const override;
};

class CEllipticalArcCollectionOps : public CKindCollectionOps {
public:
    CEllipticalArcCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool CanBreakAtPoint(CCurve& c) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

class CEllipticalArcPartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
