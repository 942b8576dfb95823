#pragma once
// The collection operations object of each entity kind that has answers of
// its own; only declarations live here, as in KindOpsClasses.h.

#include "core/model/collection/KindCollectionOps.h"

class CConstructionLineCollectionOps : public CKindCollectionOps {
public:
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
};

class CRayCollectionOps : public CKindCollectionOps {
public:
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
};

class CSmartShapeCollectionOps : public CKindCollectionOps {
public:
    CSmartShapeCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool CanBreakAtPoint(CCurve& c) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool PrepareForContour(CCurve& c) const override;
};

class CMultilineTextCollectionOps : public CKindCollectionOps {
public:
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};

class CTextPictureCollectionOps : public CKindCollectionOps {
public:
    CTextPictureCollectionOps() : CKindCollectionOps({.offsetsDrawnPath = true}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};

class CRasterImageCollectionOps : public CKindCollectionOps {
public:
    CRasterImageCollectionOps() : CKindCollectionOps({.offsetsDrawnPath = true, .geosClass = GeosGeometryClass::Point})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};

class CDimensionCollectionOps : public CKindCollectionOps {
public:
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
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

class CAttributeCollectionOps : public CKindCollectionOps {
public:
    CAttributeCollectionOps() : CKindCollectionOps({.offsetsDrawnPath = true}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};

class CXrefCollectionOps : public CKindCollectionOps {
public:
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
};

class CPrintSheetCollectionOps : public CKindCollectionOps {
public:
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};
