#pragma once
// The region kind: a filled area: an outline with its islands, its fill or hatch in its record (CRegion.h). Its answers to every operation
// that depends on the kind live in this folder: RegionKind.cpp those that need
// only the entity, RegionKindCollection.cpp those that work through a
// collection, RegionKindDimension.cpp what a dimension takes from a region.
// The kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

class CRegionKindOps : public CKindOps {
public:
    CRegionKindOps()
        : CKindOps({.filterBits = KindFilterBit::Region,
                    .propertyRows = KindPropertyRows::Region,
                    .textCourse = TextCourse::OwnPath,
                    .dimensionable = true,
                    .trimmable = true,
                    .selectableVertices = true})
    {
    }

    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    int HatchStyle(const CCurve& c) const override;
    void SetHatchStyle(CCurve& c, int index) const override;
    void DrawUnderlay(CCurve& c, CDrawContext& dc) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool InsertVertexNear(CCurve& c, const CPoint2D& point) const override;
    bool CanRemoveVertex(CCurve& c) const override;
    bool RemoveVertexAt(CCurve& c, int i) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Area(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    void OverlayGripPoints(CCurve& c, CPointList& out, const PathObj* p) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
};

class CRegionCollectionOps : public CKindCollectionOps {
public:
    CRegionCollectionOps() : CKindCollectionOps({.drawsInSymbol = true, .geosClass = GeosGeometryClass::Polygon}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
};

class CRegionPartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
};
