#pragma once
// The two kinds that show a picture in a rectangular frame, the text picture
// and the raster image. Their answers to every operation that depends on the
// kind live in this folder: FramedPictureKind.cpp those that need only the
// entity, FramedPictureKindCollection.cpp those that work through a
// collection. Their records are in core/model/entities/CFramedPicture.h. The
// kinds target registers the objects.

#include "core/geometry/CTransform2D.h"
#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

// They answer alike from the frame their records keep; each names its
// record, how its frame path is rebuilt and how it takes a reflection.
class CFramedPictureKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;

protected:
    // The frame a picture's record keeps: the centre, the size, the turn and
    // a further transform about the centre.
    struct Frame {
        CPoint2D& reference;
        double& width;
        double& height;
        double& angle;
        CTransform2D& transform;
    };
    // The frame of the entity's record; none when it has no record of the kind.
    virtual std::optional<Frame> FrameOf(CCurve& c) const = 0;
    // Rebuilds the entity's frame path from its record.
    virtual void RemakeFramePath(CCurve& c) const = 0;
    // Whether a reflection turns the picture half round instead of over, so
    // that it stays readable, upside down.
    virtual bool StaysReadableMirrored() const = 0;
};

class CTextPictureKindOps : public CFramedPictureKindOps {
public:
    CTextPictureKindOps()
        : CFramedPictureKindOps({.filterBits = KindFilterBit::Texts,
                                 .propertyRows = KindPropertyRows::TextPicture,
                                 .textCourse = TextCourse::OwnPath})
    {
    }

protected:
    std::optional<Frame> FrameOf(CCurve& c) const override;
    void RemakeFramePath(CCurve& c) const override;
    bool StaysReadableMirrored() const override { return true; }
};

class CRasterImageKindOps : public CFramedPictureKindOps {
public:
    CRasterImageKindOps()
        : CFramedPictureKindOps({.filterBits = KindFilterBit::RasterImage, .textCourse = TextCourse::OwnPath})
    {
    }

protected:
    std::optional<Frame> FrameOf(CCurve& c) const override;
    void RemakeFramePath(CCurve& c) const override;
    bool StaysReadableMirrored() const override { return false; }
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
